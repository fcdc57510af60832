// The prepared link: the run's areas, the modes of each ground and the
// near zone of the pair, made once; then fields at any distances, on the
// calling thread's own working storage, into which each call first copies
// the link's areas.

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "api/apiSupport.h"
#include "common/areas.h"
#include "driver/driver.h"
#include "field/field.h"
#include "field/levelCrossing.h"
#include "residue/residue.h"
#include "terfld/terfld.h"

namespace terfld {

// The link's run: the shared areas as its set-up left them, and the fields
// of its ground, or of each ground of its path with Millington's sums.
struct Link::State {
  RUNCOM_AREA runcom;
  ATMCOM_AREA atmcom;
  TERMCOM_AREA termcom;
  MODES_AREA modes;
  TURNPT_AREA turnpt;
  HCHAR_AREA hchar;
  bool mixed = false;
  GroundField ground;
  MixedPath path;
  double CLOSS = 0;  // the pair's loss constant, dB
  double power_kW = 0;  // the transmitter's power; 0 when not given
};

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The thread's areas hold the link's run while the call evaluates it.
void install(const Link::State& s) {
  RUNCOM = s.runcom;
  ATMCOM = s.atmcom;
  TERMCOM = s.termcom;
  MODES = s.modes;
  TURNPT = s.turnpt;
  HCHAR = s.hchar;
}

// The link's one height pair in the arrays of a run.
struct PairHeights {
  F1<double, 20> HRR, HTT, HRM, HTM;
};

PairHeights pairHeights(const LinkParameters& p) {
  PairHeights h;
  h.HRR(1) = p.receiverHeight_m;
  h.HTT(1) = p.transmitterHeight_m;
  h.HRM(1) = modifiedHeight(p.receiverHeight_m);
  h.HTM(1) = modifiedHeight(p.transmitterHeight_m);
  return h;
}

// The run check of a GO with these values and the link's pair, over the
// first section's ground on a path, then the other sections'.
void refuse(const LinkParameters& p, const GroundPath& PATH, const PairHeights& h) {
  const double DMIN = 0.0, DSTEP = 1.0;
  const double DMAX = shortestTableDistance(p.freq_MHz);
  const int4 one = 1;
  const RunCapture capture(nullptr);
  if (refuseGo(int4{0}, p.methods, p.polarisation, int4{0}, p.freq_MHz, p.epsilon, p.sigma_S_per_m,
               DMIN, DSTEP, DMAX, one, one, one, h.HRR, h.HTT, p.refractivity_N,
               p.scaleHeight_km, PATH, givenPower(p.power_kW)))
    throw std::invalid_argument(refusalText(capture.text()));
}

// The set-up of the run as TERFLD makes it for its first pair, printing
// nothing: the run areas, the atmosphere, the ground term of each ground,
// the modified heights, the modes and the pair's near zone.
void setUp(Link::State& s, const LinkParameters& p, const GroundPath& PATH, const PairHeights& h) {
  const RunCapture capture(nullptr);
  setListingDiscarded(true);
  RUNCOM.IDEBUG = 0;
  TERMCOM.IPOLRN = p.polarisation;
  TERMCOM.FREQ = p.freq_MHz;
  PROF(p.refractivity_N, p.scaleHeight_km, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);
  RUNCOM.AK = 0.02094395 * p.freq_MHz;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  TERMCOM.HRR(1) = h.HRR(1);
  TERMCOM.HTT(1) = h.HTT(1);
  const TableRange range{p.methods};
  const int4 one = 1;
  s.mixed = PATH.count >= 2;
  if (s.mixed) {
    // Every section's ground term with PROF's DEL and CURV; MODIFY corrects
    // them alike over every ground.
    const double profDEL = ATMCOM.DEL, profCURV = ATMCOM.CURV;
    F1<cplx, 6> PSI0;
    for (int4 k = 1; k <= PATH.count; ++k) {
      double DEL = profDEL, CURV = profCURV;
      PSI0(k) = groundTerm(p.polarisation, p.freq_MHz, PATH.sections(k).EPSLON,
                           PATH.sections(k).SIGMA, DEL, CURV);
      ATMCOM.DEL = DEL;
      ATMCOM.CURV = CURV;
    }
    s.path.setGrounds(PATH, PSI0);
    s.path.findModes(one, one, one, h.HRM, h.HTM);
    s.path.beginPair(range, one, one, h.HRM, h.HTM);
  } else {
    const auto [EPSLON, SIGMA] = runGround(PATH, p.epsilon, p.sigma_S_per_m);
    const cplx PSI0 = groundTerm(p.polarisation, p.freq_MHz, EPSLON, SIGMA, ATMCOM.DEL, ATMCOM.CURV);
    s.ground.findModes(PSI0, one, one, one, h.HRM, h.HTM);
    s.ground.beginPair(range, pairNearZone(h.HRM(1), h.HTM(1)), one, one);
  }
  s.CLOSS = TLCON(h.HTT(1), h.HRR(1), p.freq_MHz * 1.0E6, p.polarisation);
  s.power_kW = p.power_kW;
  s.runcom = RUNCOM;
  s.atmcom = ATMCOM;
  s.termcom = TERMCOM;
  s.modes = MODES;
  s.turnpt = TURNPT;
  s.hchar = HCHAR;
}

// The row at d km, the link's areas installed. No method holds at a
// distance not above 0 km, nor at one that is not a number.
Row rowAt(const Link::State& s, const double d) {
  if (!(d > 0.0)) return {'-', d, notANumber, notANumber};
  double E = 0.0;
  char method = '-';
  if (s.mixed) {
    const MillingtonSum sum = s.path.at(d);
    if (sum.holds) {
      E = sum.E;
      method = static_cast<char>(ResultMethod::mixedPath);
    }
  } else if (s.ground.field(d, false, E)) {
    method = static_cast<char>(s.ground.methodAt(d));
  }
  if (method == '-' || !std::isfinite(E)) return {'-', d, notANumber, notANumber};
  return {method, d, fieldWithPower_dB(E, s.power_kW), s.CLOSS - E};
}

// evaluate() of the link's run on this thread, its areas installed: the
// routines' prints go nowhere (a library call has no listing; the thread's
// listing is left as it was), and a fatal limit that ends a routine comes
// out as std::runtime_error naming it.
template <class Evaluate>
auto evaluated(const Link::State& s, const Evaluate& evaluate) {
  install(s);
  struct Quiet {
    bool wasDiscarded = listingDiscarded();
    Quiet() { setListingDiscarded(true); }
    ~Quiet() { setListingDiscarded(wasDiscarded); }
  } quiet;
  try {
    return evaluate();
  } catch (const ProgramStop& stop) {
    throw std::runtime_error(std::string("FIELD NOT FOUND AT AN ITERATION LIMIT: ") + stop.limit);
  }
}

// A search goes out from a distance above 0 km to a finite one: it steps
// outward by 1 % at most 1 km, which from 0 or below, or toward no end,
// would never end.
void checkSearch(const double from_km, const double to_km) {
  if (!(from_km > 0.0 && std::isfinite(from_km) && std::isfinite(to_km)))
    throw std::invalid_argument("*** SEARCH NOT MADE: IT GOES FROM " + std::to_string(from_km) +
                                " TO " + std::to_string(to_km) +
                                " KM; IT MUST START ABOVE 0 KM AND END AT A FINITE DISTANCE");
}

}  // namespace

Link::Link(const LinkParameters& parameters) {
  const GroundPath PATH = groundPath(parameters.path);
  const PairHeights heights = pairHeights(parameters);
  refuse(parameters, PATH, heights);
  auto state = std::make_shared<State>();
  try {
    setUp(*state, parameters, PATH, heights);
  } catch (const ProgramStop& stop) {
    throw std::runtime_error(std::string("LINK NOT MADE AT AN ITERATION LIMIT: ") + stop.limit);
  }
  state_ = std::move(state);
}

Row Link::field(double distance_km) const {
  return evaluated(*state_, [&] { return rowAt(*state_, distance_km); });
}

std::vector<Row> Link::fields(const double* distances_km, std::size_t count) const {
  return evaluated(*state_, [&] {
    std::vector<Row> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) rows.push_back(rowAt(*state_, distances_km[i]));
    return rows;
  });
}

std::vector<Row> Link::fields(const std::vector<double>& distances_km) const {
  return fields(distances_km.data(), distances_km.size());
}

double Link::shortestDistance_km() const { return shortestTableDistance(state_->termcom.FREQ); }

Link::ServiceDistance Link::serviceDistance(double level, double from_km, double to_km) const {
  checkSearch(from_km, to_km);
  const State& s = *state_;
  const LevelFall fall = evaluated(s, [&] {
    return firstFall([&s](double d) { return rowAt(s, d).field_dBuV_per_m; }, level, from_km,
                     to_km);
  });
  return {fall.distance_km, fall.belowFromStart};
}

std::vector<double> Link::levelCrossings_km(double level, double from_km, double to_km) const {
  checkSearch(from_km, to_km);
  const State& s = *state_;
  return evaluated(s, [&] {
    return crossings([&s](double d) { return rowAt(s, d).field_dBuV_per_m; }, level, from_km,
                     to_km);
  });
}

}  // namespace terfld
