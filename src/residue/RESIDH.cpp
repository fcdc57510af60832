#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "common/areas.h"
#include "common/source.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "modes/modes.h"
#include "residue/residue.h"

namespace terfld {

namespace {

const Layout RESIDH_1354{
    R"L(("0M", 20X, "P0", 35X, "SM1", 34X, "FID", 24X, "HCH", 9(/, 1X, I1, 3(6X, "(", E14.7, ",", E14.7, ")"), E17.7), /, " RESIDH-1354"))L"};
const Layout RESIDH_1413{
    R"L(("0LR", 7X, "HR(LR)", 3(17X, "HTGR(", I1, ",LR)", 7X), " RESIDH-1413"))L"};
const Layout RESIDH_1417_1425{
    R"L(((I3, E17.7, 3(3X, "(", E14.7, ",", E14.7, ")")), " RESIDH-1417,1425"))L"};
const Layout RESIDH_1421{
    R"L(("0LT", 7X, "HT(LT)", 3(17X, "HTGT(", I1, ",LT)", 7X), " RESIDH-1421"))L"};
const Layout RESIDH_1142{R"L((" DMAX=", E15.7, " IS LESS THAN DH=", E15.7, " RESIDH-1142"))L"};
const Layout RESIDH_1446{
    R"L((" M=", I2, " NAF=", I1, " NA=", I3, " DA  =", E14.7, " TERMLG=(", E14.7, ",", E14.7, ")", " RESIDH-1446"))L"};
const Layout RESIDH_1472{
    R"L((" M=", I2, 3X, "EPS6=", E14.7, " TERM  =(", E14.7, ",", E14.7, ") SERIES=(", E14.7, ",", E14.7, ")  RESIDH-1472"))L"};
const Layout RESIDH_1481{
    R"L((" M=", I2, 3X, "EPS =", E14.7, " AITKEN=(", E14.7, ",", E14.7, ") RESIDH-1481"))L"};
const Layout RESIDH_1520{
    R"L((" M=", I2, 13X, "EDB =", E14.7, " BC    =(", E14.7, ",", E14.7, ")", " RESIDH-1520"))L"};
const Layout RESIDH_1547{
    R"L((/, /, /, /, " RESIDUE SERIES ZONE      HT=", E15.7, 6X, "HR=", E15.7, /, 6X, "RANGE", 14X, " FIELD STRENGH", /, 8X, "KM", 15X, "DB ABOVE ", "1 MICROVOLT/M", /, (1X, E14.7, E24.7), " RESIDH-1547"))L"};
// Where the series takes over from the near zone.
const Layout RESIDH_1545{
    R"L((" RESIDUE SERIES HOLDS FROM", E15.7, " KM", " RESIDH-1545"))L"};

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// 20/ln 10: dB per neper of a field amplitude, at full precision.
constexpr double kDbPerNeper = 8.6858896380650365530;
// The mode sum spreads the field over the sphere as 1/sin(d 0.000157); the
// source's E0^2 (per km^2) enters it as E0^2 2 pi 10^6 m / a, a = 1/1.57E-7 m
// the earth radius of the profile: 2 pi 0.157. (For a perfect conductor the
// sum is then Fock's series E0 / d V(X), V tending to 1 as the distance
// does, which is the flat-earth series' E0 / d; without it the series stood
// a / (2 pi 10^6 m) = 1.0137 in power, 0.059 dB, above the other methods.)
constexpr double kSpreadingOverSphere = 2.0 * std::numbers::pi * 0.157;
// Half the circumference of the program's earth (radius 1/0.000157 km).
constexpr double kAntipode_km = std::numbers::pi / 0.000157;

// The mode tables of the run's ground: built on its first height pair, read
// by every later one.
struct RESIDH_SAVE {
  ResidueTables tables;  // rebuilt when ICALL is below 2
};
thread_local RESIDH_SAVE residh;  // per thread, like the shared areas

// How the set-up's tasks of one kind (one per mode) are run: in line, or shared out
// by the driver (--jobs); set per thread.
thread_local SharedTasks shareModes;

// task(M) for M = first..last, RUNCOM.M being M, as if one after the other.
// Shared out (unless not `shared`), each task runs on a thread of its own and
// writes only its mode's entries of the tables.
void forEachMode(const int4 first, const int4 last, const std::function<void(int4)>& task,
                 const bool shared = true) {
  if (!shareModes || !shared) {
    for (RUNCOM.M = first; RUNCOM.M <= last; ++RUNCOM.M) task(RUNCOM.M);
    return;
  }
  shareModes(static_cast<std::size_t>(last - first + 1), [&task, first](std::size_t k) {
    RUNCOM.M = first + static_cast<int4>(k);
    task(RUNCOM.M);
  });
  RUNCOM.M = last + 1;
}

// What the rest of the run reads in the shared areas of one mode's
// eigenvalue search.
struct FoundMode {
  cplx P0, FID, H1;
  double HCH = 0;
};

// The first NFIRST modes of a ground as a run finds them, and the height
// gains found with them, kept for later runs of the same thread over the
// same ground: the key holds every bit of what the search depends on (AK,
// DEL, SC, CURV and PSI0), so that a run that takes them has exactly the
// values it would find. A few grounds are kept, the one used longest ago
// giving way.
struct KeptModes {
  std::array<std::uint64_t, 6> key{};
  std::array<FoundMode, NFIRST> found;
  F1<cplx, MAXMOD> P0SAV, SM1, DENLG;
  std::vector<std::pair<std::uint64_t, std::array<cplx, NFIRST>>> gains;  // by the bits of a height
};
constexpr std::size_t keptGrounds = 16, keptHeights = 64;

struct RESIDH_KEPT {
  std::vector<KeptModes> grounds;  // the last used at the back
  KeptModes* current = nullptr;    // the ground of the run being set up
};
thread_local RESIDH_KEPT residhKept;  // per thread, like the shared areas

std::array<std::uint64_t, 6> groundKey(const cplx& PSI0, const double& DEL, const double& SC,
                                       const double& CURV) {
  return {bitsOf(RUNCOM.AK), bitsOf(DEL), bitsOf(SC), bitsOf(CURV), bitsOf(PSI0.real()),
          bitsOf(PSI0.imag())};
}

// The kept modes of the ground, moved to the back; none when not kept.
KeptModes* keptModesOf(const std::array<std::uint64_t, 6>& key) {
  std::vector<KeptModes>& grounds = residhKept.grounds;
  for (std::size_t i = 0; i < grounds.size(); ++i) {
    if (grounds[i].key != key) continue;
    std::rotate(grounds.begin() + static_cast<std::ptrdiff_t>(i),
                grounds.begin() + static_cast<std::ptrdiff_t>(i) + 1, grounds.end());
    return &grounds.back();
  }
  return nullptr;
}

void useFoundMode(const int4 M, const FoundMode& m) {
  MODES.P0(M) = m.P0;
  MODES.FID(M) = m.FID;
  TURNPT.H1(M) = m.H1;
  HCHAR.HCH(M) = m.HCH;
}

// Modes first..last of the ground of T (HR, with RUNCOM.M as the mode
// number) and the constants of each: SM1 without the cancellation of S - 1,
// and DENLG. Each mode's search depends on the run's constants and its
// number alone; shared out, the calling thread takes over what each left in
// the areas.
void searchModes(ResidueTables& T, const int4 first, const int4 last,
                 std::array<FoundMode, MAXMOD>& found, const bool shared = true) {
  forEachMode(first, last, [&](int4 M) {
    HR(M, T.PSI0, T.DEL, T.SC, T.CURV);
    T.P0SAV(M) = MODES.P0(M);
    const cplx delMinusP0(T.DEL - MODES.P0(M).real(), -MODES.P0(M).imag());
    T.SM1(M) = RUNCOM.IAK * delMinusP0 / (principalSqrt(delMinusP0 + 1.0) + 1.0);
    T.DENLG(M) = principalLog(-((T.SM1(M) / RUNCOM.IAK + 1.0) * (2.0 * MODES.FID(M))));
    found[static_cast<std::size_t>(M - 1)] = {MODES.P0(M), MODES.FID(M), TURNPT.H1(M), HCHAR.HCH(M)};
  }, shared);
  for (int4 M = first; M <= last; ++M) useFoundMode(M, found[static_cast<std::size_t>(M - 1)]);
}

// The first NFIRST modes of the ground of T. At print level 0 the modes of
// a ground found before on this thread are taken as they were found
// (nothing of the search is printed there); the other levels print the
// search, so they always make it.
void findFirstModes(ResidueTables& T) {
  const bool keeping = RUNCOM.IDEBUG == 0;
  residhKept.current = nullptr;
  const std::array<std::uint64_t, 6> key = groundKey(T.PSI0, T.DEL, T.SC, T.CURV);
  if (keeping) {
    if (KeptModes* kept = keptModesOf(key)) {
      T.P0SAV = kept->P0SAV;
      T.SM1 = kept->SM1;
      T.DENLG = kept->DENLG;
      for (int4 M = 1; M <= NFIRST; ++M) useFoundMode(M, kept->found[static_cast<std::size_t>(M - 1)]);
      residhKept.current = kept;
      return;
    }
  }
  std::array<FoundMode, MAXMOD> found;
  searchModes(T, 1, NFIRST, found);
  if (!keeping) return;
  std::vector<KeptModes>& grounds = residhKept.grounds;
  if (grounds.size() == keptGrounds) grounds.erase(grounds.begin());
  KeptModes kept{key, {}, T.P0SAV, T.SM1, T.DENLG, {}};
  std::copy_n(found.begin(), NFIRST, kept.found.begin());
  grounds.push_back(std::move(kept));
  residhKept.current = &grounds.back();
}

// The ln h of the first modes at the height h (m) that the ground's kept
// modes hold; none when they hold none for it, or no modes are kept.
const std::array<cplx, NFIRST>* keptGainsAt(const KeptModes* kept, const double h) {
  if (kept == nullptr) return nullptr;
  for (const auto& [height, gains] : kept->gains)
    if (height == bitsOf(h)) return &gains;
  return nullptr;
}

// The table of the first nine modes, as its layout holds them.
void printModeTable(const ResidueTables& T) {
  Values v;
  for (int4 M = 1; M <= 9; ++M) {
    listing_detail::add(v, M);
    listing_detail::add(v, MODES.P0(M));
    listing_detail::add(v, T.SM1(M));
    listing_detail::add(v, MODES.FID(M));
    listing_detail::add(v, HCHAR.HCH(M));
  }
  writeValues(RESIDH_1354, v);
}

// The ln h values of modes first..last at every terminal height of the run.
// Each mode starts at the ground with h = 1 and the impedance condition of
// the run, and each height is carried up from the ground on its own
// (through the states the mode keeps where its bands meet), so that a
// height's values depend on nothing but the mode and the height: not on the
// other heights of the run, nor on the list a height stands in or its place
// there. The first modes' gains at a height the ground's kept modes hold
// are taken from them.
void sweepHeightGains(ResidueTables& T, const int4 first, const int4 last) {
  // The distinct heights of both lists, each once, and where each entry
  // of the lists finds its height among them.
  std::vector<double> heights;
  const auto place = [&heights](const double h) {
    for (std::size_t k = 0; k < heights.size(); ++k)
      if (bitsOf(heights[k]) == bitsOf(h)) return k;
    heights.push_back(h);
    return heights.size() - 1;
  };
  F1<std::size_t, 20> atR, atT;
  for (int4 j = 1; j <= T.JR; ++j) atR(j) = place(T.HRM(j));
  for (int4 j = 1; j <= T.JT; ++j) atT(j) = place(T.HTM(j));
  KeptModes* kept = first == 1 ? residhKept.current : nullptr;
  std::vector<std::array<cplx, MAXMOD>> lnh(heights.size());
  std::vector<std::size_t> toFind;
  for (std::size_t k = 0; k < heights.size(); ++k) {
    if (const std::array<cplx, NFIRST>* gains = keptGainsAt(kept, heights[k])) {
      std::copy(gains->begin(), gains->end(), lnh[k].begin());
    } else {
      toFind.push_back(k);
    }
  }
  std::vector<double> newHeights;
  for (const std::size_t k : toFind) newHeights.push_back(heights[k]);
  if (!newHeights.empty()) {
    forEachMode(first, last, [&](int4 M) {
      HGCOM.HGY(1) = 1.0 - (2.0 * T.PSI0) / (principalSqrt(MODES.P0(M)) + T.PSI0);
      HGCOM.HGY(2) = cplx(0.0, 0.0);
      std::vector<cplx> found;
      heightGainsFromGround(M, newHeights, found);
      for (std::size_t j = 0; j < toFind.size(); ++j) lnh[toFind[j]][static_cast<std::size_t>(M - 1)] = found[j];
    });
  }
  if (kept != nullptr) {
    for (const std::size_t k : toFind) {
      if (kept->gains.size() >= keptHeights) break;
      std::array<cplx, NFIRST> gains;
      std::copy_n(lnh[k].begin(), NFIRST, gains.begin());
      kept->gains.push_back({bitsOf(heights[k]), gains});
    }
  }
  for (int4 M = first; M <= last; ++M) {
    const std::size_t m = static_cast<std::size_t>(M - 1);
    for (int4 j = 1; j <= T.JR; ++j) T.HTGR(M, j) = lnh[atR(j)][m];
    for (int4 j = 1; j <= T.JT; ++j) T.HTGT(M, j) = lnh[atT(j)][m];
  }
}

// Modes T.NMODE + 1 to count (at most MAXMOD) with their height gains, one
// by one in line. A mode whose search or height gains end at one of their
// iteration limits (in an atmosphere far from the earth's, or at a terminal
// far above the mode's turning point) is the end of the modes: no more are
// found, and the series is summed over those before it. A run its caller
// stops ends before each mode.
void findMoreModes(ResidueTables& T, const int4 count) {
  const int4 last = std::min(count, T.MODEND);
  for (int4 M = T.NMODE + 1; M <= last; ++M) {
    stopIfCancelled();  // a mode's search is some milliseconds
    try {
      std::array<FoundMode, MAXMOD> found;
      searchModes(T, M, M, found, false);
      sweepHeightGains(T, M, M);
    } catch (const ProgramStop&) {
      T.MODEND = T.NMODE;
      return;
    }
    T.NMODE = M;
  }
}

// Height-gain table of modes first..first+2 at the heights of one list.
void printHeightGains(const Layout& header, const int4 first, const int4 count,
                      const F1<double, 20>& heights, const F2<cplx, MAXMOD, 20>& gains) {
  WRITE(header, first, first + 1, first + 2);
  Values v;
  for (int4 j = 1; j <= count; ++j) {
    listing_detail::add(v, j);
    listing_detail::add(v, heights(j));
    for (int4 m = first; m <= first + 2; ++m) listing_detail::add(v, gains(m, j));
  }
  writeValues(RESIDH_1417_1425, v);
}

// How a mode sum ended: settled; its terms cancelling beyond what their
// accuracy allows; run out of the modes found (the search for the hand-over
// finds more); not settled over all MAXMOD modes.
enum class SumEnd { Converged, Cancelled, OutOfModes, NoConvergence };

// The part of mode M's exponent that the distance D (km) gives.
inline cplx distanceExponent(const ResidueTables& T, const double& D, const int4& M) {
  return -1000.0 * (D * T.SM1(M));
}

// The exponent of mode M's term at the distance D (km).
cplx exponentOf(const ResidueTables& T, const TerminalGains& gains, const double& D,
                const int4& M) {
  cplx TERMLG = distanceExponent(T, D, M) + gains.rx(M) + gains.tx(M) - T.DENLG(M);
  TERMLG.real(TERMLG.real() + T.CNORM);
  return TERMLG;
}

// The level 2 print of a term against the sum so far (EPS6: their squared
// moduli's quotient) and of the sum's Aitken value (EPS: its squared change),
// shown for the reader of the sum's progress; neither decides the sum.
void printTermProgress(const int4& M, const cplx& TERM, const cplx& previousTerm,
                       const cplx& SERIES, F1<cplx, MAXMOD>& AITKEN) {
  WRITE(RESIDH_1472, M, CABSQ(TERM / SERIES), TERM, SERIES);
  if (M < 2) return;
  AITKEN(M) = SERIES - TERM * TERM / (TERM - previousTerm);
  WRITE(RESIDH_1481, M, CABSQ(1.0 - AITKEN(M - 1) / AITKEN(M)), AITKEN(M));
}

// The relative size, squared, of what the terms after the last leave out
// when they keep falling as the last fell from the one before it: the tail
// |TERM| r / (1 - r), r = |TERM / previousTerm|, over |SERIES|. Infinite
// while the terms do not fall.
double tailSquared(const cplx& TERM, const cplx& previousTerm, const cplx& SERIES) {
  const double r2 = CABSQ(TERM) / CABSQ(previousTerm);
  if (!(r2 < 1.0)) return std::numeric_limits<double>::infinity();
  const double r = std::sqrt(r2);
  return CABSQ(TERM) * (r2 / ((1.0 - r) * (1.0 - r))) / CABSQ(SERIES);
}

// The sum is taken when the tail left out is below 1.0E-3 of it (squared
// 1.0E-6, 0.0087 dB) after two successive terms, and the moduli of its
// terms add up to no more than 1000 times its own (squared 1.0E6): where
// the terms cancel further, as between elevated terminals well within the
// line of sight, the terms' own errors (height gains and phases to about
// 1E-5) would decide the sum.
constexpr double tailLimitSquared = 1.0E-6, cancellationLimitSquared = 1.0E6;
// Where the near zone's series gives no row short of where the sum settles
// so, the sum fills the distances down to the near zone's last row when its
// tail there is below 1.0E-2 of it (squared 1.0E-4, 0.086 dB).
constexpr double fillingTailLimitSquared = 1.0E-4;

// The mode sum at one distance: its value BC (the partial sum, over the
// modes its tail needs, or over all it may take where it does not settle)
// times exp(shift), shift being 0 unless a term's exponent lay beyond
// +-500, where the terms are taken relative to the first one's magnitude so
// that none of them overflows or vanishes; and the modes it took.
struct ModeSum {
  SumEnd end = SumEnd::NoConvergence;
  cplx BC;
  double shift = 0;
  int4 modes = 0;
};

// One pass of the sum at the distance D (km), mode by mode (RUNCOM.M), over
// at most the pair's gains.NMODE modes, until its tail settles; scaled, each
// exponent less the shift. False (nothing summed) when, unscaled, an
// exponent's real part lies beyond +-500. The sum of table row NA prints its
// terms at print level 2 (NAF 1 when scaled); the sums of the search for
// the hand-over print nothing (NA 0).
bool sumPass(const ResidueTables& T, const TerminalGains& gains, const double& D, const int4 NA,
             const bool scaled, const double shift, const double tailLimit, ModeSum& sum) {
  cplx TERM, previousTerm, SERIES;
  F1<cplx, MAXMOD> AITKEN;
  double moduli = 0.0;  // the sum of the terms' moduli
  bool tailSmall = false;
  const bool IDEBUG2 = RUNCOM.IDEBUG == 2 && NA > 0;
  for (RUNCOM.M = 1; RUNCOM.M <= gains.NMODE; ++RUNCOM.M) {
    const int4 M = RUNCOM.M;
    cplx TERMLG = exponentOf(T, gains, D, M);
    if (scaled) TERMLG.real(TERMLG.real() - shift);
    if (IDEBUG2) WRITE(RESIDH_1446, M, int4{scaled ? 1 : 0}, NA, D, TERMLG);
    if (!scaled && !(std::abs(TERMLG.real()) < 500.0)) return false;
    previousTerm = TERM;
    TERM = complexExp(TERMLG);
    SERIES = M == 1 ? TERM : SERIES + TERM;
    moduli += std::sqrt(CABSQ(TERM));
    if (IDEBUG2) printTermProgress(M, TERM, previousTerm, SERIES, AITKEN);
    if (M < 2) continue;
    const bool wasSmall = tailSmall;
    tailSmall = tailSquared(TERM, previousTerm, SERIES) < tailLimit;
    if (wasSmall && tailSmall) {
      const bool cancelled = !(moduli * moduli < cancellationLimitSquared * CABSQ(SERIES));
      sum = {cancelled ? SumEnd::Cancelled : SumEnd::Converged, SERIES, shift, M};
      return true;
    }
  }
  RUNCOM.M = gains.NMODE;
  sum = {gains.NMODE < MAXMOD ? SumEnd::OutOfModes : SumEnd::NoConvergence, SERIES, shift,
         gains.NMODE};
  return true;
}

// The mode sum at the distance D (km); a term beyond exp(+-500) makes it
// start again relative to the first term, the real part of whose exponent
// is then the shift.
ModeSum sumModes(const ResidueTables& T, const TerminalGains& gains, const double& D,
                 const int4 NA, const double tailLimit = tailLimitSquared) {
  ModeSum sum;
  if (sumPass(T, gains, D, NA, false, 0.0, tailLimit, sum)) return sum;
  sumPass(T, gains, D, NA, true, exponentOf(T, gains, D, 1).real(), tailLimit, sum);
  return sum;
}

// sin(D 0.000157) of a distance D (km). Every pair of a run asks for the same
// distances, so the sines are kept in a small table keyed by every bit of D
// and each is taken once.
double distanceSine(const double& D) {
  struct Slot {
    bool used = false;
    std::uint64_t bits = 0;
    double sine = 0;
  };
  thread_local std::array<Slot, 256> recent;
  const std::uint64_t bits = bitsOf(D);
  Slot& slot = recent[(bits * 0x9E3779B97F4A7C15ULL) >> 56];
  if (!slot.used || slot.bits != bits) slot = {true, bits, std::sin(D * 0.000157)};
  return slot.sine;
}

// E = 10 log10(|BC|^2 / sin(D 0.000157)), the sine of the distance angle
// (0.000157 per km is the reciprocal earth radius), and the shift of a sum
// taken relative to its first term, in dB.
double residueFieldDb(const ModeSum& sum, const double& D) {
  const double E = 10.0 * std::log10(CABSQ(sum.BC) / distanceSine(D));
  return E + sum.shift * kDbPerNeper;
}

// The distance at which the ninth mode's term has fallen 5.7565 nepers
// (50 dB) below the first mode's at this height pair, km.
double modeSeparationDistance(const ResidueTables& T, const TerminalGains& gains) {
  const cplx spread =
      gains.rx(9) + gains.tx(9) - gains.rx(1) - gains.tx(1) - T.DENLG(9) + T.DENLG(1);
  return (spread.real() + 5.7565) / (1000.0 * (T.SM1(9) - T.SM1(1)).real());
}

// The field of the residue series at the distance D (km), as table row NA
// prints it at level 2 (0: a field asked for alone, no prints).
bool residueRowField(const ResidueTables& T, const TerminalGains& gains, const double& D,
                     const int4 NA, double& EDB) {
  const ModeSum sum = sumModes(T, gains, D, NA);
  EDB = residueFieldDb(sum, D);
  if (RUNCOM.IDEBUG == 2 && NA > 0) WRITE(RESIDH_1520, RUNCOM.M, EDB, sum.BC);
  return std::isfinite(EDB);
}

// The sums of the search for where the series takes over, at any distance,
// over as many modes as each needs: a sum that runs out of the modes found
// makes the tables find the next (up to the end of the modes, MAXMOD) and is
// taken again. With the search stopped at 40 modes the series settled only
// further out at 10 kHz (the flat-earth series there up to 0.29 dB off at
// the hand-over, seven hand-overs at the edge of a gap) and between
// elevated terminals; all the modes cost the decks of the benchmark at most
// a few milliseconds. `needed` is the most modes a settled sum of the
// search took.
class SearchSums {
 public:
  SearchSums(ResidueTables& T, const int4& LR, const int4& LT, const bool& exchanged)
      : T_(T), LR_(LR), LT_(LT), exchanged_(exchanged) {
    takeGains();
  }

  // The field (dB) at D km, when the sum settles there.
  bool settles(const double& D, double& EDB) {
    for (;;) {
      gains_.NMODE = T_.NMODE;
      const ModeSum sum = sumModes(T_, gains_, D, 0);
      if (sum.end == SumEnd::OutOfModes && T_.NMODE < T_.MODEND) {
        findMoreModes(T_, T_.NMODE + 1);
        takeGains();
        continue;
      }
      if (sum.end != SumEnd::Converged) return false;
      needed_ = std::max(needed_, sum.modes);
      EDB = residueFieldDb(sum, D);
      return std::isfinite(EDB);
    }
  }

  // Whether the sum over every mode there is (up to MAXMOD) fills in at D
  // km where the near zone gives no row: it settles, or the tail of the
  // sum's first terms falls below 1.0E-2 of it; the pair's rows then take
  // every mode.
  bool fills(const double& D) {
    findMoreModes(T_, MAXMOD);
    takeGains();
    gains_.NMODE = T_.NMODE;
    const ModeSum sum = sumModes(T_, gains_, D, 0);
    if (sum.end == SumEnd::Converged) {
      needed_ = std::max(needed_, sum.modes);
      return true;
    }
    if (sumModes(T_, gains_, D, 0, fillingTailLimitSquared).end != SumEnd::Converged) return false;
    needed_ = T_.NMODE;
    return true;
  }

  const TerminalGains& gains() const { return gains_; }
  int4 needed() const { return needed_; }

 private:
  // The pair's gains of every mode the tables have found.
  void takeGains() { gains_ = terminalGains(T_, LR_, LT_, exchanged_); }

  ResidueTables& T_;
  const int4 LR_, LT_;
  const bool exchanged_;
  TerminalGains gains_;
  int4 needed_ = 0;
};

// The near zone's field at D km for the search, its prints held back: the
// search asks at distances the listing does not show, and beyond where the
// near zone's series end in their iteration limits.
bool quietNearZone(const NearZoneField& nearZone, const double& D, double& E) {
  if (!nearZone) return false;
  const int4 level = RUNCOM.IDEBUG;
  RUNCOM.IDEBUG = 0;
  bool held = false;
  try {
    held = nearZone(D, E);
  } catch (const ProgramStop&) {
    held = false;  // an iteration limit of the near zone: it does not hold there
  }
  RUNCOM.IDEBUG = level;
  return held;
}

// The two methods give the same field when they differ by at most 0.02 dB.
constexpr double agreement_dB = 0.02;

// The shortest distance between `failed` (where the sum does not settle) and
// `settled` (where it does) at which it settles, by halving the interval
// to 1.0E-5 of the distance.
double shortestSettled(SearchSums& sums, double failed, double settled) {
  double EDB = 0.0;
  while (settled - failed > 1.0E-5 * settled) {
    const double middle = 0.5 * (settled + failed);
    if (!(middle > failed && middle < settled)) break;
    if (sums.settles(middle, EDB)) {
      settled = middle;
    } else {
      failed = middle;
    }
  }
  return settled;
}

// Where the near zone gives no row just short of `from` (the shortest
// distance at which the sum settles), the sum over every mode fills inward,
// in steps of 5 % while it fills (SearchSums::fills), to the first distance
// where the near zone holds again; the near zone's last distance is then
// found by halving to 1.0E-5 of it, and the series takes over there; where
// the near zone holds nowhere inward, from `lowest` if the sum fills down to
// it. `from` where the near zone holds just short of it, or the sum does not
// reach it.
double reachNearZone(SearchSums& sums, const NearZoneField& nearZone, const double& from,
                     const double& lowest) {
  double EN = 0.0;
  const double justShort = from * (1.0 - 1.0E-5);
  if (!nearZone || !(justShort > lowest) || quietNearZone(nearZone, justShort, EN)) return from;
  double noRow = justShort;
  for (;;) {
    const double inward = noRow / 1.05;
    if (!(inward > lowest)) return sums.fills(lowest) ? lowest : from;
    if (!sums.fills(inward)) return from;
    if (quietNearZone(nearZone, inward, EN)) {
      double held = inward;
      while (noRow - held > 1.0E-5 * noRow) {
        const double middle = 0.5 * (held + noRow);
        if (!(middle > held && middle < noRow)) break;
        if (quietNearZone(nearZone, middle, EN)) {
          held = middle;
        } else {
          noRow = middle;
        }
      }
      return sums.fills(noRow) ? noRow : from;
    }
    noRow = inward;
  }
}

}  // namespace
// The first NFIRST modes of the ground of PSI0 and their tables for a run:
// the eigenvalues by HR (left in MODES.P0 afterwards), the propagation
// constants SM1, the residue denominators DENLG, the normalising constant
// CNORM, and the ln h of every mode at every receiver and transmitter
// height; the ground and the heights, for the modes found later. At print
// level 2 it prints the mode table, and with ICALL 1 the height gains.
void findResidueTables(ResidueTables& T, const int4& ICALL, const double& DEL, const double& SC,
                       const double& CURV, const cplx& PSI0, const int4& JR, const int4& JT,
                       const F1<double, 20>& HRM, const F1<double, 20>& HTM) {
  T.PSI0 = PSI0;
  T.DEL = DEL;
  T.SC = SC;
  T.CURV = CURV;
  T.JR = JR;
  T.JT = JT;
  T.HRM = HRM;
  T.HTM = HTM;
  findFirstModes(T);
  if (RUNCOM.IDEBUG == 2) printModeTable(T);
  for (int4 M = 1; M <= NFIRST; ++M) MODES.P0(M) = T.P0SAV(M);
  T.CNORM = 0.5 * std::log(RUNCOM.AK * RUNCOM.AK2 * (sourceFieldSquared * kSpreadingOverSphere));
  sweepHeightGains(T, 1, NFIRST);
  T.NMODE = NFIRST;
  T.MODEND = MAXMOD;
  if (RUNCOM.IDEBUG == 2 && ICALL == 1) {
    for (int4 KK = 1; KK <= 3; ++KK) {
      printHeightGains(RESIDH_1413, 3 * KK - 2, JR, HRM, T.HTGR);
      printHeightGains(RESIDH_1421, 3 * KK - 2, JT, HTM, T.HTGT);
    }
  }
}

// The ln h of every mode found at the two terminals of the pair (LR, LT);
// with the roles exchanged, the transmitter stands at the receiver's height
// HRM(LR) and the receiver at the transmitter's height HTM(LT).
TerminalGains terminalGains(const ResidueTables& T, const int4& LR, const int4& LT,
                            const bool& exchanged) {
  TerminalGains g;
  for (int4 M = 1; M <= T.NMODE; ++M) {
    g.rx(M) = exchanged ? T.HTGT(M, LT) : T.HTGR(M, LR);
    g.tx(M) = exchanged ? T.HTGR(M, LR) : T.HTGT(M, LT);
  }
  g.NMODE = std::min(T.NMODE, NFIRST);
  return g;
}

// The residue series at the one distance D (km): the settled sum, or, where
// the pair's modes do not settle, the sum of them all. False where the field
// is not a number (a term that overflows even relative to the first).
bool residueField(const ResidueTables& T, const TerminalGains& gains, const double& D,
                  double& EDB) {
  return residueRowField(T, gains, D, 0, EDB);
}

// Where the residue series of the pair takes over from the near zone, by a
// search that depends on nothing but the ground, the frequency, the
// atmosphere and the two terminals, so that every table, and every question
// asked at one distance, finds the same distance. It starts where the ninth
// mode has fallen 50 dB below the first (at most the antipode; outward from
// there by doubling while the sum does not settle) and goes inward in steps
// of 5 % while the sum settles, comparing it with the near zone: where the
// two have agreed within 0.02 dB at two steps running, the second is the
// hand-over (inward of it the near zone holds as well as the series, which
// needs more modes there); where they do not, the shortest distance at
// which the sum settles (found by halving to 1.0E-5 of the distance), since
// a settled series is the field of the model wherever it settles. Infinite where no sum
// settles out to the antipode; `lowest` where the sums settle all the way
// in to it. The rows of the pair take as many modes as the search needed.
HandOver residueHandOver(ResidueTables& T, const int4& LR, const int4& LT, const bool& exchanged,
                         const double& lowest, const NearZoneField& nearZone) {
  SearchSums sums(T, LR, LT, exchanged);
  const auto result = [&sums](const double& distance) {
    HandOver h{distance, sums.gains()};
    h.gains.NMODE = std::max(NFIRST, sums.needed());
    return h;
  };
  double settled = modeSeparationDistance(T, sums.gains());
  if (!(settled <= kAntipode_km)) settled = kAntipode_km;
  if (settled < lowest) settled = lowest;
  double EDB = 0.0, failed = 0.0;
  while (!sums.settles(settled, EDB)) {
    if (settled >= kAntipode_km) return result(std::numeric_limits<double>::infinity());
    failed = settled;
    settled = std::min(2.0 * settled, kAntipode_km);
  }
  if (failed > 0.0) return result(shortestSettled(sums, failed, settled));
  bool agreedOutward = false;
  for (double D = settled;;) {
    double EN = 0.0;
    const bool agrees = quietNearZone(nearZone, D, EN) && std::abs(EN - EDB) <= agreement_dB;
    if (agrees && agreedOutward) return result(D);
    agreedOutward = agrees;
    settled = D;
    if (D <= lowest) break;
    D = std::max(D / 1.05, lowest);
    if (!sums.settles(D, EDB)) {
      failed = D;
      break;
    }
  }
  if (failed == 0.0) return result(lowest);
  return result(reachNearZone(sums, nearZone, shortestSettled(sums, failed, settled), lowest));
}

// The shortest distance (km) a table of the run at FREQ (MHz) can hold: two
// wavelengths, to which GO raises DMIN.
double shortestTableDistance(const double& FREQ) { return 2.0 * (SGL(0.3F) / FREQ); }

// RESIDH: the residue series of one height pair (LR, LT). On the first pair
// of a run (ICALL below 2) it finds the first modes with HR, their
// propagation constants SM1, residue denominators DENLG and the ln h of
// every mode at every terminal height; every pair then finds where the
// series takes over from its near zone (residueHandOver, which finds more
// modes where its sums need them), which goes to DM(LR, LT), and sums the
// modes at that distance and at every distance of the table beyond it,
//   TERM(M) = exp(-1000 d SM1(M) + HTGR(M, LR) + HTGT(M, LT) - DENLG(M) + CNORM),
// giving the field E = 10 log10(|sum|^2 / sin(d 0.000157)) in dB above
// 1 uV/m and the loss CLOSS - E (distances in km, increasing). The
// hand-over distance is a row of its own when it lies inside the table
// (DMIN to DMAX), and the near zone gives it too; every row depends on its
// distance alone, so a distance has the same row in any table that holds
// it. A row whose field is not a number is kept as not held.
void RESIDH(const int4& ICALL, const double& DEL, const double& SC, const double& CURV,
            const cplx& PSI0, const double& DMIN, const double& DMAX, const double& DSTEP,
            const int4& LOGLIN, const int4& JR, const int4& JT, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, F2<double, 20, 20>& DM,
            const NearZoneField& nearZone, std::vector<ResidueRow>& rows) {
  if (ICALL < 2) findResidueTables(residh.tables, ICALL, DEL, SC, CURV, PSI0, JR, JT, HRM, HTM);
  ResidueTables& T = residh.tables;
  TERMCOM.CLOSS = TLCON(TERMCOM.HTT(LT), TERMCOM.HRR(LR), TERMCOM.FREQ * 1.0E6, TERMCOM.IPOLRN);
  if (RUNCOM.IDEBUG >= 1) {
    const double DH = modeSeparationDistance(T, terminalGains(T, LR, LT, false));
    PRINT("DH", DH, "RESIDH-1140");
    if (DMAX <= DH) WRITE(RESIDH_1142, DMAX, DH);
  }
  const HandOver found =
      residueHandOver(T, LR, LT, false, shortestTableDistance(TERMCOM.FREQ), nearZone);
  const double handOver = found.distance_km;
  const TerminalGains& gains = found.gains;
  DM(LR, LT) = handOver;
  if (RUNCOM.IDEBUG >= 1) WRITE(RESIDH_1545, handOver);

  rows.clear();
  const auto row = [&](const double& D) {
    double EDB = 0.0;
    const bool held = residueRowField(T, gains, D, static_cast<int4>(rows.size()) + 1, EDB);
    rows.push_back({D, EDB, TERMCOM.CLOSS - EDB, held});
  };
  for (const double& D : tableDistances(DMIN, DSTEP, DMAX, LOGLIN)) {
    if (D < handOver) continue;
    if (rows.empty() && D > handOver && handOver >= DMIN) row(handOver);
    row(D);
  }
  if (RUNCOM.IDEBUG < 1) return;
  Values v;
  listing_detail::add(v, HTM(LT));
  listing_detail::add(v, HRM(LR));
  for (const ResidueRow& r : rows) {
    if (!r.held) continue;
    listing_detail::add(v, r.DA);
    listing_detail::add(v, r.EDB);
  }
  writeValues(RESIDH_1547, v);
}

const ResidueTables& runResidueTables() { return residh.tables; }

void useRunResidueTables(const ResidueTables& tables) { residh.tables = tables; }

void shareModeTasksWith(SharedTasks share) { shareModes = std::move(share); }

void forgetKeptModes() {
  residhKept.grounds.clear();
  residhKept.current = nullptr;
}

}  // namespace terfld
