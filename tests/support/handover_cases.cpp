#include "support/handover_cases.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>

#include <terfld/terfld.h>

#include "common/source.h"
#include "support/source_field.h"
#include "support/two_ray_sphere.h"

namespace terfld::test {

// The reference's source is the program's: fields compared without a constant.
static_assert(kMonopoleFieldSquared == sourceFieldSquared);

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kEarthRadius_m = 1.0 / 1.57E-7;  // of the profile without atmosphere

const HandOverGround kGrounds[] = {{"sea", 70.0, 5.0}, {"land", 15.0, 0.005}, {"dry", 4.0, 0.001}};
const double kFrequencies_MHz[] = {0.01, 0.1, 1.0, 3.0, 10.0, 30.0, 100.0, 300.0};
struct Pair {
  double ht_m, hr_m;
};
const Pair kPairs[] = {{0.0, 0.0}, {1.5, 10.0}, {10.0, 30.0}, {100.0, 50.0}, {1000.0, 1000.0}, {2000.0, 100.0}};

// The scan for changes of the method letter over the tables' range of
// distances, in steps of 0.5 %: a method that held over a shorter stretch
// would be missed.
constexpr double kScanRatio = 1.005, kScanEnd_km = 2000.0;
constexpr double kBisectionTolerance = 1.0E-6;  // relative, of a hand-over distance

// The three links of a case: the field as a table prints it, the near zone
// alone and the residue series alone.
struct CaseLinks {
  Link all, nearZone, residue;
  explicit CaseLinks(const HandOverCase& c)
      : all(parameters(c, 0)), nearZone(parameters(c, 1)), residue(parameters(c, -1)) {}

  static LinkParameters parameters(const HandOverCase& c, int methods) {
    LinkParameters p;  // the program's default atmosphere unless switched off
    p.freq_MHz = c.FREQ_MHz;
    p.epsilon = c.ground.EPSLON;
    p.sigma_S_per_m = c.ground.SIGMA;
    p.polarisation = c.IPOLRN;
    p.receiverHeight_m = c.hr_m;
    p.transmitterHeight_m = c.ht_m;
    if (!c.atmosphere) p.refractivity_N = 0.0;
    p.methods = methods;
    return p;
  }
  char letter(double d_km) const { return all.field(d_km).method; }
  // The row of the method that gives `letter`: the near zone's for F and G,
  // the residue series' for R.
  Row methodRow(char letter, double d_km) const {
    if (letter == 'R') return residue.field(d_km);
    if (letter == 'F' || letter == 'G') return nearZone.field(d_km);
    return {'-', d_km, kNaN, kNaN};
  }
};

// The first distance of [lo, hi] whose letter is not that of lo, to 1E-6
// relative.
double bisectLetterChange(const CaseLinks& links, double lo, double hi) {
  const char below = links.letter(lo);
  while (hi / lo - 1.0 > kBisectionTolerance) {
    const double mid = std::sqrt(lo * hi);
    (links.letter(mid) == below ? lo : hi) = mid;
  }
  return hi;
}

// The rows of the two sides' methods at the hand-over distance where each
// gives its own letter there, else each just inside its side; the step is
// the lower less the upper.
void measureStep(const CaseLinks& links, HandOver& h) {
  const double d = h.distance_km, lo = d / (1.0 + kBisectionTolerance);
  h.lower = links.methodRow(h.below, d);
  h.upper = links.methodRow(h.above, d);
  if (h.lower.method != h.below) {
    h.lower = links.methodRow(h.below, lo);
    h.justInside = true;
  }
  if (h.upper.method != h.above) {
    h.upper = links.methodRow(h.above, d * (1.0 + kBisectionTolerance));
    h.justInside = true;
  }
  h.step_dB = h.lower.field_dBuV_per_m - h.upper.field_dBuV_per_m;
}

// The distance (km) out to which the reflection point on the sphere is in
// sight of both terminals.
double lineOfSight_km(double h1_m, double h2_m) {
  const double a = kEarthRadius_m;
  return a * (std::acos(a / (a + h1_m)) + std::acos(a / (a + h2_m))) / 1000.0;
}

// The reference field at one distance: the converged residue series, else,
// without the atmosphere and in line of sight, the exact two rays with
// Norton's surface wave (which close to the source, where the series does
// not converge, is most of the field of low terminals); none where neither
// holds.
struct ReferenceValue {
  std::optional<double> E_dBuV_per_m;
  bool byTwoRay = false;
  int modes = 0;
};
ReferenceValue referenceField(const HandOverCase& c, const ResidueReference& ref, double d_km) {
  const ReferenceField f = ref.field(d_km);
  if (f.status == ReferenceStatus::Converged) return {f.E_dBuV_per_m, false, f.modes};
  if (!c.atmosphere && c.hr_m > 0.0 && c.ht_m > 0.0 && d_km < lineOfSight_km(c.ht_m, c.hr_m)) {
    const TwoRayField rays = twoRayField({c.FREQ_MHz, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, c.ht_m, c.hr_m, d_km});
    return {rays.withSurfaceWave, true, 0};
  }
  return {};
}

// The rows at 41 distances from 0.8 to 1.2 of the hand-over distance.
RowErrors measureRowErrors(const HandOverCase& c, const CaseLinks& links, const ResidueReference& ref,
                           double handOver_km) {
  RowErrors e;
  for (int k = 0; k <= 40; ++k) {
    const double d = handOver_km * (0.8 + 0.01 * k);
    const Row row = links.all.field(d);
    const ReferenceValue want = referenceField(c, ref, d);
    if (!want.E_dBuV_per_m) {
      ++e.noReference;
      continue;
    }
    (want.byTwoRay ? e.byTwoRay : e.byResidue) += 1;
    e.referenceModes = std::max(e.referenceModes, want.modes);
    if (row.method == '-') {
      ++e.noRow;
      continue;
    }
    const double error = std::abs(row.field_dBuV_per_m - *want.E_dBuV_per_m);
    if (error > e.worst_dB) {
      e.worst_dB = error;
      e.worstAt_km = d;
      e.worstMethod = row.method;
    }
  }
  return e;
}

std::string format(const char* layout, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, layout, values...);
  return text;
}

}  // namespace

std::string HandOverCase::name() const {
  return format("%g MHz %s %s %g/%g %s", FREQ_MHz, ground.name, IPOLRN == 1 ? "V" : "H", ht_m, hr_m,
                atmosphere ? "atm" : "ANS0");
}

std::vector<HandOverCase> handOverCases() {
  std::vector<HandOverCase> cases;
  for (double f : kFrequencies_MHz)
    for (const HandOverGround& g : kGrounds)
      for (int pol : {1, 2})
        for (const Pair& p : kPairs)
          for (bool atmosphere : {true, false}) cases.push_back({f, g, pol, p.hr_m, p.ht_m, atmosphere});
  return cases;
}

ReferenceOptions handOverReferenceOptions() { return {.tolerance = 1.0E-4, .maxModes = 300}; }

// A hand-over across a gap has no step and a distance without a row no
// error: both count as infinitely wrong.
double HandOverMeasurement::worstStep_dB() const {
  double worst = 0.0;
  for (const HandOver& h : handOvers)
    worst = std::max(worst, std::isnan(h.step_dB) ? kInfinity : std::abs(h.step_dB));
  return worst;
}

double HandOverMeasurement::worstRowError_dB() const {
  double worst = 0.0;
  for (const HandOver& h : handOvers)
    if (h.hasRowErrors) worst = std::max(worst, h.rows.noRow > 0 ? kInfinity : h.rows.worst_dB);
  return worst;
}

std::string HandOverMeasurement::line() const {
  std::string s = format("%-28s rows from %.4g km", c.name().c_str(), firstRow_km);
  if (!refusal.empty()) return s + "  refused: " + refusal;
  if (!error.empty()) return s + "  failed: " + error;
  for (const HandOver& h : handOvers) {
    s += format("  %c-%c %.6g km step %+.3f dB%s (sides %+.3f %+.3f from the reference)", h.below, h.above,
                h.distance_km, h.step_dB, h.justInside ? " just inside" : "", h.lowerError_dB, h.upperError_dB);
    if (h.hasRowErrors)
      s += format(" rows %.3f dB at %.5g km (%c) [%d res %d rays %d none %d no row, %d modes]", h.rows.worst_dB,
                  h.rows.worstAt_km, h.rows.worstMethod, h.rows.byResidue, h.rows.byTwoRay, h.rows.noReference,
                  h.rows.noRow, h.rows.referenceModes);
  }
  if (referenceSearchStopped) s += "  (the reference's mode search stopped short)";
  return s + format("  (%.1f s)", seconds);
}

HandOverMeasurement measureHandOvers(const HandOverCase& c) {
  const auto start = std::chrono::steady_clock::now();
  HandOverMeasurement m{c, kNaN, {}, false, 0.0, {}, {}};
  try {
    const CaseLinks links(c);
    // The letter changes on the scan, each bisected; no row short of the first.
    double d = links.all.shortestDistance_km();
    char previous = links.letter(d);
    if (previous != '-') m.firstRow_km = d;
    for (d *= kScanRatio; d <= kScanEnd_km; d *= kScanRatio) {
      const char now = links.letter(d);
      if (now == previous) continue;
      const double at = bisectLetterChange(links, d / kScanRatio, d);
      if (std::isnan(m.firstRow_km)) {
        m.firstRow_km = at;
      } else {
        m.handOvers.push_back({at, previous, now});
        measureStep(links, m.handOvers.back());
      }
      previous = now;
    }
    if (!m.handOvers.empty()) {
      const LinkParameters defaults;
      ReferenceOptions o = handOverReferenceOptions();
      o.minDistance_km = 0.8 * m.handOvers.front().distance_km;
      const ResidueReference ref({c.FREQ_MHz, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, c.hr_m, c.ht_m,
                                  c.atmosphere ? defaults.refractivity_N : 0.0, defaults.scaleHeight_km},
                                 o);
      m.referenceSearchStopped = ref.searchFailed();
      auto error = [&](const Row& row) {
        return row.field_dBuV_per_m - referenceField(c, ref, row.distance_km).E_dBuV_per_m.value_or(kNaN);
      };
      for (HandOver& h : m.handOvers) {
        h.lowerError_dB = error(h.lower);
        h.upperError_dB = error(h.upper);
        if (c.atmosphere) continue;
        h.rows = measureRowErrors(c, links, ref, h.distance_km);
        h.hasRowErrors = true;
      }
    }
  } catch (const std::invalid_argument& e) {
    m.refusal = e.what();
  } catch (const std::exception& e) {
    m.error = e.what();
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return m;
}

std::vector<HandOverMeasurement> measureHandOvers(const std::vector<HandOverCase>& cases, unsigned threads) {
  std::vector<HandOverMeasurement> out(cases.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < cases.size(); i = next++) out[i] = measureHandOvers(cases[i]);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::min<unsigned>(threads, cases.size())); ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  return out;
}

}  // namespace terfld::test
