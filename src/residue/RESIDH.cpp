#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/areas.h"
#include "listing/listing.h"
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
const Layout RESIDH_1451{R"L(("0TERM OF RESIDUE SERIES TOO BIG.DECREASE DSTEP", " RESIDH-1451"))L"};
const Layout RESIDH_1472{
    R"L((" M=", I2, 3X, "EPS6=", E14.7, " TERM  =(", E14.7, ",", E14.7, ") SERIES=(", E14.7, ",", E14.7, ")  RESIDH-1472"))L"};
const Layout RESIDH_1481{
    R"L((" M=", I2, 3X, "EPS =", E14.7, " AITKEN=(", E14.7, ",", E14.7, ") RESIDH-1481"))L"};
const Layout RESIDH_1520{
    R"L((" M=", I2, 13X, "EDB =", E14.7, " BC    =(", E14.7, ",", E14.7, ")", " RESIDH-1520"))L"};
const Layout RESIDH_1547{
    R"L((/, /, /, /, " RESIDUE SERIES ZONE      HT=", E15.7, 6X, "HR=", E15.7, /, 6X, "RANGE", 14X, " FIELD STRENGH", /, 8X, "KM", 15X, "DB ABOVE ", "1 MICROVOLT/M", /, (1X, E14.7, E24.7), " RESIDH-1547"))L"};
// The two ends of a walk that would otherwise never finish.
const Layout RESIDH_1460{
    R"L(("0RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=", E15.7, " KM", " RESIDH-1460"))L"};
const Layout RESIDH_1461{
    R"L(("0RESIDUE SERIES ENDED AFTER", I8, " MODE SUMS AT DA=", E15.7, " KM", " RESIDH-1461"))L"};

// Mode sums allowed in one call. A walk of 100 rows needs a few sums per
// row; only a long run of too-small terms lowered by a step far below the
// range needs many. A million sums take well under a second.
constexpr int4 kMaxSums = 1000000;

// The mode tables of the run's ground: built on its first height pair, read
// by every later one.
struct RESIDH_SAVE {
  ResidueTables tables;  // rebuilt when ICALL is below 2
};
thread_local RESIDH_SAVE residh;  // per thread, like the shared areas

// How the set-up's nine tasks of one kind are run: in line, or shared out
// by the driver (--jobs); set per thread.
thread_local SharedTasks shareModes;

// task(M) for M = 1..9, RUNCOM.M being M, as if one after the other. Shared
// out, each task runs on a thread of its own and writes only its mode's
// entries of the tables.
void forEachMode(const std::function<void(int4)>& task) {
  if (!shareModes) {
    for (RUNCOM.M = 1; RUNCOM.M <= 9; ++RUNCOM.M) task(RUNCOM.M);
    return;
  }
  shareModes(9, [&task](std::size_t k) {
    RUNCOM.M = static_cast<int4>(k) + 1;
    task(RUNCOM.M);
  });
  RUNCOM.M = 10;
}

// What the rest of the run reads in the shared areas of one mode's
// eigenvalue search.
struct FoundMode {
  cplx P0, FID, H1;
  double HCH = 0;
};

// The nine modes of the ground (HR, with RUNCOM.M as the mode number) and
// the constants of each: SM1 without the cancellation of S - 1, and DENLG.
// Each mode's search depends on the run's constants and its number alone;
// shared out, the calling thread takes over what each left in the areas.
void findModes(ResidueTables& T, const cplx& PSI0, const double& DEL, const double& SC,
               const double& CURV) {
  std::array<FoundMode, 9> found;
  forEachMode([&](int4 M) {
    HR(M, PSI0, DEL, SC, CURV);
    T.P0SAV(M) = MODES.P0(M);
    const cplx delMinusP0(DEL - MODES.P0(M).real(), -MODES.P0(M).imag());
    T.SM1(M) = RUNCOM.IAK * delMinusP0 / (principalSqrt(delMinusP0 + 1.0) + 1.0);
    T.DENLG(M) = principalLog(-((T.SM1(M) / RUNCOM.IAK + 1.0) * (2.0 * MODES.FID(M))));
    found[static_cast<std::size_t>(M - 1)] = {MODES.P0(M), MODES.FID(M), TURNPT.H1(M), HCHAR.HCH(M)};
  });
  for (int4 M = 1; M <= 9; ++M) {
    const FoundMode& m = found[static_cast<std::size_t>(M - 1)];
    MODES.P0(M) = m.P0;
    MODES.FID(M) = m.FID;
    TURNPT.H1(M) = m.H1;
    HCHAR.HCH(M) = m.HCH;
  }
}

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

// The ln h values of every mode at every terminal height. Each mode starts
// at the ground with h = 1 and the impedance condition of the run, and is
// carried upward once through the merged sorted lists; a height that both
// lists hold is reached once and filed under both. The values at a height
// do not depend on the list it stands in.
void sweepHeightGains(ResidueTables& T, const cplx& PSI0, const int4& JR, const int4& JT,
                      const F1<double, 20>& HRM, const F1<double, 20>& HTM) {
  F1<double, 20> HRS, HTS;  // the heights in ascending order
  F1<int4, 20> IXR, IXT;    // where each sorted height stands in its list
  HSORT(HRM, HRS, IXR, JR);
  HSORT(HTM, HTS, IXT, JT);
  forEachMode([&](int4 M) {
    HGCOM.HGY(1) = 1.0 - (2.0 * PSI0) / (principalSqrt(MODES.P0(M)) + PSI0);
    HGCOM.HGY(2) = cplx(0.0, 0.0);
    double HCUR = 0.0;
    int4 jr = 1;
    int4 jt = 1;
    while (jr <= JR || jt <= JT) {
      const bool receiver = jt > JT || (jr <= JR && HTS(jt) >= HRS(jr));
      const double z = receiver ? HRS(jr) : HTS(jt);
      if (z != HCUR) {
        HGSTEP(M, HCUR, z);
        HCUR = z;
      }
      if (receiver) {
        T.HTGR(M, IXR(jr)) = HGCOM.HGY(2);
        ++jr;
      } else {
        T.HTGT(M, IXT(jt)) = HGCOM.HGY(2);
        ++jt;
      }
    }
  });
}

// Height-gain table of modes first..first+2 at the heights of one list.
void printHeightGains(const Layout& header, const int4 first, const int4 count,
                      const F1<double, 20>& heights, const F2<cplx, 9, 20>& gains) {
  WRITE(header, first, first + 1, first + 2);
  Values v;
  for (int4 j = 1; j <= count; ++j) {
    listing_detail::add(v, j);
    listing_detail::add(v, heights(j));
    for (int4 m = first; m <= first + 2; ++m) listing_detail::add(v, gains(m, j));
  }
  writeValues(RESIDH_1417_1425, v);
}

enum class SumEnd { Converged, TooBig, TooSmall, NoConvergence };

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

// The sum has settled when the last term is below 1.0E-5 of it (squared
// moduli: EPS6). Only the print of level 2 needs EPS6 itself.
bool termSettles(const int4& M, const int4& IDEBUG, const cplx& TERM, const cplx& SERIES) {
  if (IDEBUG != 2) return quotientBelow(TERM, SERIES, 1.0E-5);
  const double EPS6 = CABSQ(TERM / SERIES);
  WRITE(RESIDH_1472, M, EPS6, TERM, SERIES);
  return EPS6 < 1.0E-5;
}

// The Aitken value has settled when it changed by less than 1.0E-5 of
// itself (squared: EPS). After the ninth mode, where the sum cannot go on,
// the walk moves back by EPS, so EPS is formed there; before, only its
// print at level 2 needs it.
bool aitkenSettles(const int4& M, const int4& IDEBUG, const F1<cplx, 9>& AITKEN, double& EPS) {
  if (M < 9 && IDEBUG != 2) return changeBelow(AITKEN(M - 1), AITKEN(M), 1.0E-5);
  EPS = CABSQ(1.0 - AITKEN(M - 1) / AITKEN(M));
  if (IDEBUG == 2) WRITE(RESIDH_1481, M, EPS, AITKEN(M));
  return EPS < 1.0E-5;
}

// The mode sum at the distance D (km), mode by mode (RUNCOM.M), until the
// partial sum or its Aitken value settles. At least two modes are always
// taken: at M = 1 the term is the whole sum, and at M = 2 the Aitken test
// compares with AITKEN(1) = 0. NAF and NA only label the level-2 prints.
// Of the terms and partial sums only the last ones are read: TERM and
// SERIES are those of mode M, previousTerm is TERM(M - 1).
SumEnd sumModes(const ResidueTables& T, const TerminalGains& gains, const double& D,
                const int4& NAF, const int4& NA, F1<cplx, 9>& AITKEN, double& EPS, cplx& BC) {
  cplx TERM, previousTerm, SERIES;
  const int4 IDEBUG = RUNCOM.IDEBUG;
  AITKEN(1) = cplx(0.0, 0.0);
  for (RUNCOM.M = 1; RUNCOM.M <= 9; ++RUNCOM.M) {
    const int4 M = RUNCOM.M;
    const cplx TERMLG = exponentOf(T, gains, D, M);
    if (IDEBUG == 2) WRITE(RESIDH_1446, M, NAF, NA, D, TERMLG);
    if (TERMLG.real() >= 500.0) {
      if (IDEBUG >= 1) WRITE(RESIDH_1451);
      return SumEnd::TooBig;
    }
    if (TERMLG.real() <= -500.0) {
      if (IDEBUG >= 1) PRINT("TERMS OF THE RESIDUE SERIES IS TOO SMALL   DECREASE DA", "RESIDH-1459");
      return SumEnd::TooSmall;
    }
    previousTerm = TERM;
    TERM = complexExp(TERMLG);
    SERIES = M == 1 ? TERM : SERIES + TERM;
    if (termSettles(M, IDEBUG, TERM, SERIES)) {
      BC = SERIES;
      return SumEnd::Converged;
    }
    if (M >= 2) {
      AITKEN(M) = SERIES - TERM * TERM / (TERM - previousTerm);
      if (aitkenSettles(M, IDEBUG, AITKEN, EPS)) {
        BC = AITKEN(M);
        return SumEnd::Converged;
      }
    }
  }
  RUNCOM.M = 9;
  return SumEnd::NoConvergence;
}

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// sin(D 0.000157) of a distance D (km). Every pair of a run walks the same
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
// (0.000157 per km is the reciprocal earth radius).
double residueFieldDb(const cplx& BC, const double& D) {
  return 10.0 * std::log10(CABSQ(BC) / distanceSine(D));
}

// How one mode sum of a walk ended, with what the walk reads of it
// afterwards: its value and the row's field when it converged, EPS and
// AITKEN(9) when nine modes did not settle, nothing else.
struct SumOutcome {
  double D = 0;  // the distance of the sum, km
  cplx value;    // BC when it converged, AITKEN(9) when nine modes did not settle
  double EPSorEDB = 0;  // EDB, the field of BC in dB, when it converged; else EPS
  int4 modes = 0;  // the exponents it formed; RUNCOM.M when it ended
  SumEnd end = SumEnd::NoConvergence;
};

// The mode sums of one walk of RESIDH, kept for the pair of the run whose
// terminals are the same two heights the other way round (a grid of one
// list of heights has its pairs twice). A sum's outcome depends on the
// exponents TERMLG of the modes it took and on nothing else; the partner's
// are the same sums of the same numbers in another order, (a + gR) + gT
// against (a + gT) + gR, and have the same bits for most modes. A sum at the
// same distance where (a + gR) + gT has the bits of the partner's for every
// mode (formed again from the partner's gains: the same operations on the
// same numbers) has the partner's exponents, which the same operations
// finish, and takes the kept outcome; any other is formed.
struct KeptWalk {
  std::uint64_t receiver = 0, transmitter = 0;  // bits of the pair's HRM(LR), HTM(LT)
  TerminalGains gains;
  std::vector<SumOutcome> sums;  // in the order of the walk
};

// Sums kept of one walk: 100 rows take a few hundred; only a walk lowered
// by a step far below its range takes more, and keeps the first ones.
constexpr std::size_t keptSums = 1000;

struct RESIDH_KEPT {
  std::vector<KeptWalk> walks;  // made by the first pair of two, taken by the second
};
thread_local RESIDH_KEPT residhKept;  // per thread, like the shared areas

bool holdsHeight(const F1<double, 20>& heights, const int4& count, double h) {
  for (int4 j = 1; j <= count; ++j)
    if (bitsOf(heights(j)) == bitsOf(h)) return true;
  return false;
}

// The kept walk of the partner of the pair of heights (hr, ht), taken out of
// the store; none when no earlier pair left one.
std::optional<KeptWalk> takeKeptWalk(double hr, double ht) {
  std::vector<KeptWalk>& walks = residhKept.walks;
  for (KeptWalk& candidate : walks) {
    if (candidate.receiver != bitsOf(ht) || candidate.transmitter != bitsOf(hr)) continue;
    KeptWalk found = std::move(candidate);
    if (&candidate != &walks.back()) candidate = std::move(walks.back());
    walks.pop_back();
    return found;
  }
  return std::nullopt;
}

// The distance walk of one height pair: from DMAX down toward DMIN, one row
// of DA, EDB, BL per distance, filled from row 100 downward.
class DistanceWalk {
 public:
  DistanceWalk(const ResidueTables& T, const TerminalGains& gains, const double& DMIN,
               const double& DMAX, const double& DSTEP, const int4& LOGLIN, const int4& LR,
               const int4& LT, const F1<double, 20>& HRM, const F1<double, 20>& HTM,
               double& DM, F1<double, 100>& DA, F1<double, 100>& EDB, F1<double, 100>& BL,
               int4& NA)
      : T(T), gains(gains), DMIN(DMIN), DMAX(DMAX), DSTEP(DSTEP), LOGLIN(LOGLIN), LR(LR),
        LT(LT), HRM(HRM), HTM(HTM), DM(DM), DA(DA), EDB(EDB), BL(BL), NA(NA) {}

  // Takes the partner's kept sums, or keeps this walk's for a partner to
  // come (JR receiver and JT transmitter heights in the run).
  void pairWithPartner(const int4& JR, const int4& JT);
  void run();
  void keepForPartner();

 private:
  enum class Next { SumAgain, ZoneTable, ReturnNow };

  double modeSeparationDistance() const;
  SumEnd sum(cplx& BC);
  const SumOutcome* keptSum(std::size_t s) const;
  Next tooBig();
  Next tooSmall();
  Next noConvergence();
  Next moveTowardPreviousRow();
  Next result(const cplx& BC);
  double lowered(const double d) const;
  void clampToDmin();
  void dropCurrentRow();
  Next endNotDecreasing(double from);
  void printZoneTable() const;

  const ResidueTables& T;
  const TerminalGains& gains;
  const double& DMIN;
  const double& DMAX;
  const double& DSTEP;
  const int4& LOGLIN;
  const int4& LR;
  const int4& LT;
  const F1<double, 20>& HRM;
  const F1<double, 20>& HTM;
  double& DM;  // DM(LR, LT) of the driver: where the near zone hands over
  F1<double, 100>& DA;
  F1<double, 100>& EDB;
  F1<double, 100>& BL;
  int4& NA;
  int4 NAF = 0;         // 0 stepping, 1 last distance, 2 moved back after a failure
  double DH = 0;        // km beyond which mode 9 is 50 dB below mode 1
  double EPS = 0;       // last Aitken test value of the current sum
  F1<cplx, 9> AITKEN;   // Aitken values of the current sum's partial sums
  std::optional<KeptWalk> partner;  // the partner's sums, when it came first
  KeptWalk mine;                    // this walk's sums, when a partner is to come
  bool keeping = false;
  std::size_t sumsMade = 0;
  const double* takenField = nullptr;  // EDB of the partner's sum just taken, when it converged
  bool fieldToKeep = false;            // the sum just kept converged: its EDB is to come
};

// Print levels from 1 on print inside the sums: nothing is kept there.
void DistanceWalk::pairWithPartner(const int4& JR, const int4& JT) {
  if (RUNCOM.IDEBUG > 0) return;
  const double hr = HRM(LR), ht = HTM(LT);
  partner = takeKeptWalk(hr, ht);
  keeping = !partner && bitsOf(hr) != bitsOf(ht) && holdsHeight(HRM, JR, ht) &&
            holdsHeight(HTM, JT, hr);
  if (!keeping) return;
  mine.receiver = bitsOf(hr);
  mine.transmitter = bitsOf(ht);
  mine.gains = gains;
  mine.sums.reserve(128);  // a walk of 100 rows
}

// The kept sums at their own size: a grid keeps about a hundred walks at a
// time, and each page they touch costs a page fault.
void DistanceWalk::keepForPartner() {
  if (!keeping) return;
  mine.sums.shrink_to_fit();
  residhKept.walks.push_back(std::move(mine));
}

// The sum at the current distance: the partner's when it serves, else
// formed (and kept when a partner is to come).
SumEnd DistanceWalk::sum(cplx& BC) {
  const std::size_t s = sumsMade++;
  if (const SumOutcome* kept = keptSum(s)) {
    RUNCOM.M = kept->modes;
    if (kept->end == SumEnd::NoConvergence) {
      EPS = kept->EPSorEDB;
      AITKEN(9) = kept->value;
    } else {
      BC = kept->value;
      if (kept->end == SumEnd::Converged) takenField = &kept->EPSorEDB;
    }
    return kept->end;
  }
  const SumEnd end = sumModes(T, gains, DA(NA), NAF, NA, AITKEN, EPS, BC);
  if (keeping && mine.sums.size() < keptSums) {
    const bool nine = end == SumEnd::NoConvergence;
    mine.sums.push_back({DA(NA), nine ? AITKEN(9) : BC, nine ? EPS : 0.0, RUNCOM.M, end});
    fieldToKeep = end == SumEnd::Converged;
  }
  return end;
}

// The partner's sum s, when this walk's distance and exponents have its bits.
const SumOutcome* DistanceWalk::keptSum(std::size_t s) const {
  if (!partner || s >= partner->sums.size()) return nullptr;
  const SumOutcome& kept = partner->sums[s];
  if (bitsOf(kept.D) != bitsOf(DA(NA))) return nullptr;
  for (int4 M = 1; M <= kept.modes; ++M) {
    const cplx a = distanceExponent(T, DA(NA), M);
    const cplx mineM = a + gains.rx(M) + gains.tx(M);
    const cplx theirs = a + partner->gains.rx(M) + partner->gains.tx(M);
    if (bitsOf(mineM.real()) != bitsOf(theirs.real()) || bitsOf(mineM.imag()) != bitsOf(theirs.imag()))
      return nullptr;
  }
  return &kept;
}

// The distance at which the ninth mode's term has fallen 5.7565 nepers
// (50 dB) below the first mode's at this height pair, km.
double DistanceWalk::modeSeparationDistance() const {
  const cplx spread =
      gains.rx(9) + gains.tx(9) - gains.rx(1) - gains.tx(1) - T.DENLG(9) + T.DENLG(1);
  return (spread.real() + 5.7565) / (1000.0 * (T.SM1(9) - T.SM1(1)).real());
}

void DistanceWalk::run() {
  TERMCOM.CLOSS = TLCON(TERMCOM.HTT(LT), TERMCOM.HRR(LR), TERMCOM.FREQ * 1.0E6, TERMCOM.IPOLRN);
  NAF = 0;
  NA = 100;
  DA(100) = DMAX;
  DH = modeSeparationDistance();
  if (RUNCOM.IDEBUG >= 1) PRINT("DH", DH, "RESIDH-1140");
  if (DMAX <= DH && RUNCOM.IDEBUG >= 1) WRITE(RESIDH_1142, DMAX, DH);

  for (int4 sums = 1;; ++sums) {
    if (sums > kMaxSums) {
      if (RUNCOM.IDEBUG >= 0) WRITE(RESIDH_1461, kMaxSums, DA(NA));
      dropCurrentRow();
      break;
    }
    cplx BC;
    Next next = Next::SumAgain;
    switch (sum(BC)) {
      case SumEnd::TooBig: next = tooBig(); break;
      case SumEnd::TooSmall: next = tooSmall(); break;
      case SumEnd::NoConvergence: next = noConvergence(); break;
      case SumEnd::Converged: next = result(BC); break;
    }
    if (next == Next::ReturnNow) return;
    if (next == Next::ZoneTable) break;
  }
  printZoneTable();
}

// A term too big to exponentiate: the step went too far below the last row.
// At the first distance the walk ends with no row (NA = 101): row 100 holds
// no field of this pair, and the driver would print it. DM stays as it is.
DistanceWalk::Next DistanceWalk::tooBig() {
  if (NA == 100) {
    NA = 101;
    return Next::ReturnNow;
  }
  NA = NA + 1;
  return Next::ZoneTable;
}

// A term too small to matter before the sum settled: try a shorter distance.
// A distance that cannot be lowered (clamped at DMIN, or a step that does
// not decrease) would give the same sum again for ever. When the terms are
// too small all the way down to DMIN itself, with no row found, the field
// is negligible over the whole range (a term below exp(-500)): DM becomes
// DMIN, so that the near-zone methods are not asked for distances far
// beyond their validity, where they would print fields of no meaning.
DistanceWalk::Next DistanceWalk::tooSmall() {
  const double from = DA(NA);
  DA(NA) = lowered(from);
  clampToDmin();
  if (DA(NA) < from) return Next::SumAgain;
  if (from == DMIN && NA == 100) DM = DMIN;
  return endNotDecreasing(from);
}

// Nine modes did not settle at DA(NA).
DistanceWalk::Next DistanceWalk::noConvergence() {
  if (DA(NA) == DMIN) {
    // No convergence at the last distance: the walk ends at the row before.
    dropCurrentRow();
    if (NA <= 100 && RUNCOM.IDEBUG >= 1)
      PRINT("DA", DA(NA), "DM=", DM, "LR", LR, "LT", LT, "RESIDH-1541");
    return Next::ZoneTable;
  }
  if (DA(NA) < DH && DMAX < DH) {
    // Short of the distance where the modes separate: the walk ends without
    // a row here, and the near zone takes this distance.
    DM = DA(NA);
    NA = NA + 1;
    return Next::ZoneTable;
  }
  // The last distance is answered with the Aitken value of nine modes.
  if (NAF == 1) return result(AITKEN(9));
  // The first distance has no row above it to move back toward.
  if (NA == 100) {
    dropCurrentRow();
    return Next::ZoneTable;
  }
  return moveTowardPreviousRow();
}

// Moves the current distance up toward the previous row: by DSHIFT, the
// distance over which EPS would fall to 1.0E-5, when that is nearly there
// and fits in the gap (the last distance then), otherwise by half of it or
// of the gap, to be tried again. A half move that is not a number (EPS or
// the spread of the modes not finite) or no move at all would try the same
// failed sum again and again: the walk then ends at the previous row.
DistanceWalk::Next DistanceWalk::moveTowardPreviousRow() {
  const double DSHIFT = std::log(1.0E5 * EPS) / (2000.0 * (T.SM1(9) - T.SM1(1)).real());
  const double gap = DA(NA + 1) - DA(NA);
  if (EPS < 2.0E-5 && gap > DSHIFT) {
    DA(NA) = DA(NA) + DSHIFT;
    if (DMAX < DH && DA(NA) >= DMAX) return Next::ReturnNow;
    DM = DA(NA);
    NAF = 1;
  } else {
    const double moved = DA(NA) + 0.5 * std::min(DSHIFT, gap);
    if (std::isnan(moved) || moved == DA(NA)) return endNotDecreasing(DA(NA + 1));
    DA(NA) = moved;
    if (DMAX < DH && DA(NA) >= DMAX) return Next::ReturnNow;
    NAF = 2;
    if (RUNCOM.IDEBUG >= 1)
      PRINT("NA", NA, "DA", DA(NA), "NAF", NAF, "DA(NA+1)", DA(NA + 1), "RESIDH-1504");
  }
  clampToDmin();
  return Next::SumAgain;
}

// Field strength and loss of row NA from the sum BC (for a sum taken from
// the partner, the field of the partner's row: the same operations on the
// same BC and distance); then the next distance, unless this was the last
// one or the rows are used up.
DistanceWalk::Next DistanceWalk::result(const cplx& BC) {
  EDB(NA) = takenField != nullptr ? *takenField : residueFieldDb(BC, DA(NA));
  takenField = nullptr;
  if (fieldToKeep) mine.sums.back().EPSorEDB = EDB(NA);
  fieldToKeep = false;
  if (RUNCOM.IDEBUG == 2) WRITE(RESIDH_1520, RUNCOM.M, EDB(NA), BC);
  BL(NA) = TERMCOM.CLOSS - EDB(NA);
  if (NAF >= 1 || NA <= 1 || DA(NA) <= DMIN) {
    DM = DA(NA);
    return Next::ZoneTable;
  }
  NA = NA - 1;
  DA(NA) = lowered(DA(NA + 1));
  clampToDmin();
  if (!(DA(NA) < DA(NA + 1))) return endNotDecreasing(DA(NA + 1));
  return Next::SumAgain;
}

// The distance one step below d: DSTEP km less, or DSTEP times less. With
// any other LOGLIN there is no step and d stays.
double DistanceWalk::lowered(const double d) const {
  if (LOGLIN == 0) return d - DSTEP;
  if (LOGLIN == 1) return d / DSTEP;
  return d;
}

// Below DMIN the walk takes DMIN itself as its last distance.
void DistanceWalk::clampToDmin() {
  if (DA(NA) < DMIN) {
    DA(NA) = DMIN;
    NAF = 1;
  }
}

// Gives up the current row: the walk ends at the row above it, which sets
// DM, or with no row at all (NA = 101), which leaves DM as it was.
void DistanceWalk::dropCurrentRow() {
  NA = NA + 1;
  if (NA <= 100) DM = DA(NA);
}

// The walk cannot get below the distance `from` (km): the same sum would
// come again, or the rows would not go inward.
DistanceWalk::Next DistanceWalk::endNotDecreasing(double from) {
  if (RUNCOM.IDEBUG >= 0) WRITE(RESIDH_1460, from);
  dropCurrentRow();
  return Next::ZoneTable;
}

void DistanceWalk::printZoneTable() const {
  if (RUNCOM.IDEBUG < 1) return;
  Values v;
  listing_detail::add(v, HTM(LT));
  listing_detail::add(v, HRM(LR));
  for (int4 n = NA; n <= 100; ++n) {
    listing_detail::add(v, DA(n));
    listing_detail::add(v, EDB(n));
  }
  writeValues(RESIDH_1547, v);
}

}  // namespace

// The nine modes of the ground of PSI0 and their tables for a run: the
// eigenvalues by HR (left in MODES.P0 afterwards), the propagation constants
// SM1, the residue denominators DENLG, the normalising constant CNORM, and
// the ln h of every mode at every receiver and transmitter height. At print
// level 2 it prints the mode table, and with ICALL 1 the height gains.
void findResidueTables(ResidueTables& T, const int4& ICALL, const double& DEL, const double& SC,
                       const double& CURV, const cplx& PSI0, const int4& JR, const int4& JT,
                       const F1<double, 20>& HRM, const F1<double, 20>& HTM) {
  findModes(T, PSI0, DEL, SC, CURV);
  if (RUNCOM.IDEBUG == 2) printModeTable(T);
  for (int4 M = 1; M <= 9; ++M) MODES.P0(M) = T.P0SAV(M);
  T.CNORM = 0.5 * std::log(RUNCOM.AK * RUNCOM.AK2 * 8.877E10);
  sweepHeightGains(T, PSI0, JR, JT, HRM, HTM);
  if (RUNCOM.IDEBUG == 2 && ICALL == 1) {
    for (int4 KK = 1; KK <= 3; ++KK) {
      printHeightGains(RESIDH_1413, 3 * KK - 2, JR, HRM, T.HTGR);
      printHeightGains(RESIDH_1421, 3 * KK - 2, JT, HTM, T.HTGT);
    }
  }
}

// The ln h of every mode at the two terminals of the pair (LR, LT); with the
// roles exchanged, the transmitter stands at the receiver's height HRM(LR)
// and the receiver at the transmitter's height HTM(LT).
TerminalGains terminalGains(const ResidueTables& T, const int4& LR, const int4& LT,
                            const bool& exchanged) {
  TerminalGains g;
  for (int4 M = 1; M <= 9; ++M) {
    g.rx(M) = exchanged ? T.HTGT(M, LT) : T.HTGR(M, LR);
    g.tx(M) = exchanged ? T.HTGR(M, LR) : T.HTGT(M, LT);
  }
  return g;
}

// The residue series at the one distance D (km), as a walk answers its last
// distance: the settled sum, or, where nine modes do not settle, the Aitken
// value of nine. False when a term is too big or too small to exponentiate,
// or the field is not a number.
bool residueField(const ResidueTables& T, const TerminalGains& gains, const double& D,
                  double& EDB) {
  F1<cplx, 9> AITKEN;
  double EPS = 0.0;
  cplx BC;
  const SumEnd end = sumModes(T, gains, D, int4{0}, int4{100}, AITKEN, EPS, BC);
  if (end == SumEnd::TooBig || end == SumEnd::TooSmall) return false;
  if (end == SumEnd::NoConvergence) BC = AITKEN(9);
  EDB = residueFieldDb(BC, D);
  return std::isfinite(EDB);
}

// The walk of one height pair over the ground of T, with the gains of its
// two terminals; DM is the pair's DM(LR, LT).
void walkResidueSeries(const ResidueTables& T, const TerminalGains& gains, const double& DMIN,
                       const double& DMAX, const double& DSTEP, const int4& LOGLIN,
                       const int4& LR, const int4& LT, const F1<double, 20>& HRM,
                       const F1<double, 20>& HTM, double& DM, F1<double, 100>& DA,
                       F1<double, 100>& EDB, F1<double, 100>& BL, int4& NA) {
  DistanceWalk(T, gains, DMIN, DMAX, DSTEP, LOGLIN, LR, LT, HRM, HTM, DM, DA, EDB, BL, NA).run();
}

// RESIDH: the residue series of one height pair (LR, LT). On the first pair
// of a run (ICALL below 2) it finds the nine modes with HR, their
// propagation constants SM1, residue denominators DENLG and the ln h of
// every mode at every terminal height; every pair then walks down from DMAX
// toward DMIN with the run's step, sums the modes at each distance,
//   TERM(M) = exp(-1000 d SM1(M) + HTGR(M, LR) + HTGT(M, LT) - DENLG(M) + CNORM),
// and gives the field E = 10 log10(|sum|^2 / sin(d 0.000157)) in dB above
// 1 uV/m and the loss CLOSS - E in rows NA..100 of DA, EDB, BL (distances in
// km, increasing). Where the sum no longer settles the walk moves the
// distance back toward the last row, or ends; DM(LR, LT) receives the
// smallest distance reached, where the near zone takes over.
//
// Ends of the walk beyond the usual ones: a sum that does not settle short
// of the distance where the modes separate, with DMAX short of it too, ends
// the walk above that distance and leaves it to the near zone (DM); a sum
// that does not settle at the first distance, which has no row above it,
// ends with no row (NA = 101, DM as it was); a distance that does not
// decrease (a too-small term at DMIN, or a step that does not lower the
// distance) ends the walk at the row above, with a message, as does a walk
// of more than a million mode sums.
void RESIDH(const int4& ICALL, const double& DEL, const double& SC, const double& CURV,
            const cplx& PSI0, const double& DMIN, const double& DMAX, const double& DSTEP,
            const int4& LOGLIN, const int4& JR, const int4& JT, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, F2<double, 20, 20>& DM,
            F1<double, 100>& DA, F1<double, 100>& EDB, F1<double, 100>& BL, int4& NA) {
  if (ICALL < 2) {
    forgetKeptWalks();
    findResidueTables(residh.tables, ICALL, DEL, SC, CURV, PSI0, JR, JT, HRM, HTM);
  }
  const TerminalGains gains = terminalGains(residh.tables, LR, LT, false);
  DistanceWalk walk(residh.tables, gains, DMIN, DMAX, DSTEP, LOGLIN, LR, LT, HRM, HTM,
                    DM(LR, LT), DA, EDB, BL, NA);
  walk.pairWithPartner(JR, JT);
  walk.run();
  walk.keepForPartner();
}

const ResidueTables& runResidueTables() { return residh.tables; }

void useRunResidueTables(const ResidueTables& tables) { residh.tables = tables; }

void shareModeTasksWith(SharedTasks share) { shareModes = std::move(share); }

void forgetKeptWalks() { residhKept.walks.clear(); }

}  // namespace terfld
