#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/areas.h"
#include "common/source.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"

namespace terfld {

namespace {

const Layout FLATX3_1911{
    R"L(("0TAUD=(", E14.7, ",", E14.7, ")   TAUR=(", E14.7, ",", E14.7, ")   TAUP=(", E14.7, ",", E14.7, ")", /, " FLATX3-1911"))L"};
const Layout FLATX3_1921{
    R"L((15X, "FS", 34X, "TERMS", /, 1X, 2("(", E14.7, ",", E14.7, ")", 6X), /, " FLATX3-1921"))L"};
const Layout FLATX3_1936{R"L((1X, 2("(", E14.7, ",", E14.7, ")", 6X), " FLATX3-1936"))L"};
const Layout FLATX3_1947{
    R"L((17X, "FD", 30X, "TERMD", 29X, "FR", 30X, "TERMR", " FLATX3-1947"))L"};
const Layout FLATX3_1954{R"L((1X, 4(2X, "(", E14.7, ",", E14.7, ")"), /, " FLATX3-1954"))L"};
const Layout FLATX3_1965{
    R"L(("0F=(", E12.5, ",", E12.5, ") TERM=(", E12.5, ",", E12.5, ") U=(", E12.5, ",", E12.5, ") D=", E14.7, " EDB=", E14.7, /, " FLATX3-1965"))L"};
const Layout FLATX3_1992{
    R"L((/, /, " NEAR ZONE USING FLATX3   TERMINAL HEIGHTS=", 2E15.7, " M", /, 6X, "RANGE", 14X, "FIELD STRENGTH", /, 8X, "KM", 15X, "DB ABOVE 1 MICROVOLT/M", /, (1X, E14.7, E24.7), "FLATX3-1992"))L"};

// The limit on |TERM/F|^2: 5 % on |TERM/F|. Beyond it the series in U,
// truncated after its sixth power, no longer gives the field.
constexpr double truncationLimit = 0.0025;
// A field below 1e-10 of the largest of the terms it is summed from (a
// squared ratio of 1e-20) is rounding noise rather than a field: the terms
// carry rounding errors of about 1e-15 of themselves (w, the J recurrence,
// the sums), and the printed field, good to 0.001 dB, needs them below 1e-4
// of it. Over a very good conductor in horizontal polarisation the surface
// wave is such a difference of terms near 1.
constexpr double roundingFloor = 1.0E-20;

bool debugLevel2() { return RUNCOM.IDEBUG == 2; }

// The near-zone field at one distance, with the last terms of its three
// series: F and TERM, and the variable U of the series; largest is the
// squared modulus of the largest term summed into F, and EDB the field in
// dB above 1 uV/m.
struct Field {
  cplx F, TERM, U;
  double largest;
  double EDB;
};

// The field E0 |F| / D of the program's source (E0 = 300 mV/m at 1 km).
double fieldDb(const cplx& F, const double& D) {
  return 10.0 * std::log10(CABSQ(F) * sourceFieldSquared / (D * D));
}

void noteLargest(double& largest, const cplx& term) { largest = std::max(largest, CABSQ(term)); }

// The surface wave: E (YR(1,1) JRP(2,7) + sum over M = 1..6 of U^M times
// the alternating sum of YR and JRP products of order M). TERMS is left as
// the M = 6 term. The first term is E YR(1,1) (1 + h f(TAUP)), JRP(2,7)
// being that sum: its two parts count among the largest terms.
cplx surfaceWave(const F2<cplx, 3, 7>& YR, const F2<cplx, 4, 7>& JRP, const cplx& E,
                 const cplx& U, cplx& TERMS, double& largest, const bool debug) {
  cplx FS = (YR(1, 1) * JRP(2, 7)) * E;
  largest = CABSQ(YR(1, 1) * E) * std::max(CABSQ(JRP(1, 1)), CABSQ(JRP(2, 7) - JRP(1, 1)));
  cplx EU = E;
  if (debug) WRITE(FLATX3_1921, FS, FS);
  for (int4 M = 1; M <= 6; ++M) {
    EU = EU * U;
    cplx SUMS(0.0, 0.0);
    double SGN = -1.0;
    const int4 L = M / 3 + 1;
    for (int4 N = 1; N <= L; ++N) {
      SGN = -SGN;
      SUMS = SUMS + (YR(N, M - 3 * N + 4) * JRP(N + 1, M - N + 1)) * SGN;
    }
    TERMS = EU * SUMS;
    FS = FS + TERMS;
    noteLargest(largest, TERMS);
    if (debug) WRITE(FLATX3_1936, FS, TERMS);
  }
  return FS;
}

// The direct and the reflected wave, seven terms each from U^0; FD and FR
// are their sums and TERMD, TERMR their U^6 terms. Skipped (all zero) when
// the lower terminal is on the ground, where the two cancel.
void directAndReflected(const cplx& HLO, const F1<cplx, 7>& YD, const F2<cplx, 3, 7>& YR,
                        const F1<cplx, 17>& JD, const F2<cplx, 4, 7>& JRP, const cplx& TAUD,
                        const cplx& E, const cplx& U, cplx& FD, cplx& TERMD, cplx& FR,
                        cplx& TERMR, double& largest, const bool debug) {
  FD = FR = TERMD = TERMR = cplx(0.0, 0.0);
  if (HLO.real() == 0.0) return;
  cplx CD = complexExp(TAUD * TAUD) * 0.5;
  cplx CR = -(E * 0.5);
  if (debug) WRITE(FLATX3_1947);
  for (int4 M = 1; M <= 7; ++M) {
    TERMD = (YD(M) * JD(M)) * CD;
    TERMR = (YR(1, M) * JRP(1, M)) * CR;
    FD = FD + TERMD;
    FR = FR + TERMR;
    noteLargest(largest, TERMD);
    noteLargest(largest, TERMR);
    if (debug) WRITE(FLATX3_1954, FD, TERMD, FR, TERMR);
    CD = CD * U;
    CR = CR * U;
  }
}

// F = FS + FD + FR at the distance D (km), for terminal heights HLO <= HHI
// (m), with the series variables formed from the reduced distance DS (m).
Field nearField(const double& DEL, const cplx& PSI0, const cplx& HLO, const cplx& HHI,
                const F1<cplx, 7>& YD, const F2<cplx, 3, 7>& YR, const double& D) {
  const double DS = (D * 1000.0) / (DEL * 0.5 + 1.0);
  const cplx P = cplx(std::sqrt(RUNCOM.AK * DS), 0.0) * cplx(0.5, -0.5);
  const cplx TAUD = -(((HHI - HLO) * P) / DS);
  const cplx TAUR = -(((HHI + HLO) * P) / DS);
  const cplx TAUP = TAUR - PSI0 * P;
  const cplx U = P * 0.0004;
  const bool debug = debugLevel2();
  if (debug) WRITE(FLATX3_1911, TAUD, TAUR, TAUP);

  F2<cplx, 4, 7> JRP;
  JRPCAL(TAUP, TAUR, JRP);
  F1<cplx, 17> JD;
  JCALC(7, TAUD, JD);
  cplx E(1.0, 0.0);
  if (HHI.real() > 0.0) E = complexExp(TAUR * TAUR);

  cplx TERMS;
  double largest = 0.0;
  const cplx FS = surfaceWave(YR, JRP, E, U, TERMS, largest, debug);
  cplx FD, TERMD, FR, TERMR;
  directAndReflected(HLO, YD, YR, JD, JRP, TAUD, E, U, FD, TERMD, FR, TERMR, largest, debug);
  const cplx F = (FS + FD) + FR;
  return {F, (TERMS + TERMD) + TERMR, U, largest, fieldDb(F, D)};
}

// The field of one distance in dB above 1 uV/m, with what decides whether
// a row keeps it: whether it is rounding noise, and how R = |TERM/F|^2, the
// squared size of the last terms against the field (0 for noise), stands
// against a limit. R itself is formed only where a row moves back by it.
struct NearPoint {
  double EDB;
  bool noise;
  cplx F, TERM;
  bool atLeast(const double& limit) const { return !noise && quotientAtLeast(TERM, F, limit); }
  bool below(const double& limit) const { return noise || quotientBelow(TERM, F, limit); }
  double R() const { return noise ? 0.0 : CABSQ(TERM / F); }
};

NearPoint pointOf(const Field& f, const double& D) {
  if (debugLevel2()) WRITE(FLATX3_1965, f.F, f.TERM, f.U, D, f.EDB);
  return {f.EDB, CABSQ(f.F) < roundingFloor * f.largest, f.F, f.TERM};
}

NearPoint nearPoint(const double& DEL, const cplx& PSI0, const cplx& HLO, const cplx& HHI,
                    const F1<cplx, 7>& YD, const F2<cplx, 3, 7>& YR, const double& D) {
  return pointOf(nearField(DEL, PSI0, HLO, HHI, YD, YR, D), D);
}

// The fields of one pair of terminal heights, kept for a later pair of the
// same two heights (a grid of one list of heights has its pairs twice, the
// terminals the other way round). YD, YR and every field are functions of
// the heights, the distance and the run's constants DEL, SC, AK and PSI0
// alone, so a field is taken over bit for bit wherever the distance at the
// same place of the walk has the same bits, and formed afresh elsewhere.
// Print level 2 prints inside the series, so nothing is kept there.
struct PairFields {
  using Key = std::array<std::uint64_t, 9>;  // bits of HLO, HHI, DEL, SC, AK, PSI0
  Key key{};
  F1<cplx, 7> YD;
  F2<cplx, 3, 7> YR;
  std::vector<double> D;     // the distances of the walk, in order
  std::vector<Field> field;  // their fields
};

// At most this many pairs are kept; beyond, nothing more is kept until one
// is taken. A 20 x 20 grid has 190 pairs whose partner is still to come,
// about a hundred of them at a time, 72 bytes for each of their rows.
constexpr std::size_t keptPairs = 256;

struct FLATX3_SAVE {
  std::vector<PairFields> kept;  // recorded by the first of two pairs, taken by the second
};
thread_local FLATX3_SAVE flatx3;  // per thread, like the shared areas

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

PairFields::Key keyOf(const double& DEL, const cplx& PSI0, const cplx& HLO, const cplx& HHI) {
  return {bitsOf(HLO.real()), bitsOf(HLO.imag()), bitsOf(HHI.real()), bitsOf(HHI.imag()),
          bitsOf(DEL),        bitsOf(ATMCOM.SC),  bitsOf(RUNCOM.AK),  bitsOf(PSI0.real()),
          bitsOf(PSI0.imag())};
}

// The kept fields of the same heights and run constants, taken out of the
// store; none when no earlier pair left them.
std::optional<PairFields> takeKept(const PairFields::Key& key) {
  std::vector<PairFields>& kept = flatx3.kept;
  for (PairFields& candidate : kept) {
    if (candidate.key != key) continue;
    PairFields found = std::move(candidate);
    if (&candidate != &kept.back()) candidate = std::move(kept.back());
    kept.pop_back();
    return found;
  }
  return std::nullopt;
}

// At their own size: a grid keeps about a hundred pairs at a time, and each
// page they touch costs a page fault.
void keep(PairFields&& fields) {
  if (flatx3.kept.size() >= keptPairs) return;
  fields.D.shrink_to_fit();
  fields.field.shrink_to_fit();
  flatx3.kept.push_back(std::move(fields));
}

// YD and YR of the heights, from the kept pair or by YCALC. A kept pair
// leaves the shared state as YCALC leaves it: mode 1 with P0(1) = 0, and
// QDERIV from q and its derivatives at the ground.
void heightCoefficients(const std::optional<PairFields>& partner, const cplx& HLO, const cplx& HHI,
                        F1<cplx, 7>& YD, F2<cplx, 3, 7>& YR) {
  if (!partner) return YCALC(HLO, HHI, YD, YR);
  YD = partner->YD;
  YR = partner->YR;
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(0.0, 0.0);
  QPROF(4, cplx(0.0, 0.0));
}

// Why the flat-earth series gives no row at a distance.
const char* const kNotConverged = "FLAT-EARTH SERIES DOES NOT CONVERGE";
const char* const kRoundingNoise = "FLAT-EARTH FIELD BELOW ITS ROUNDING";

// The table: at print level 1 and above the near-zone table of its rows with
// both heights, at level 0 nothing (the caller prints the entries under its
// header), at a negative level nothing.
void printDebugTable(const std::vector<TableEntry>& entries, const cplx& HLO, const cplx& HHI) {
  if (RUNCOM.IDEBUG < 1) return;
  std::vector<double> rows;
  for (const TableEntry& entry : entries) {
    if (!entry.isRow()) continue;
    rows.push_back(entry.D);
    rows.push_back(entry.E);
  }
  WRITE(FLATX3_1992, HHI.real(), HLO.real(), std::span<const double>(rows));
}

}  // namespace

// FLATX3: the near-zone table of one pair of low terminals, HLO <= HHI (m,
// imaginary parts zero), at the distances of the table from DMIN up to DLIM
// (km), stepping by DSTEP (added when LOGLIN is 0, a factor otherwise), the
// last one DLIM itself. The field is E0 |F| / d with F the flat-earth
// attenuation function corrected for curvature and refraction by series in
// U: surface wave, direct wave and reflected wave, each truncated after its
// U^6 term. DEL and PSI0 are the atmosphere and ground terms of the run; the
// loss of a row is TERMCOM.CLOSS less its field. A distance has a row where
// the series holds there: its last terms below 5 % of |F|, and the field
// not below 1e-10 of the largest term summed into it (rounding noise, not a
// field). Elsewhere the entry says why it has none, except at DLIM when the
// residue series takes over there (residueAtDLIM), which then covers it.
// Every row depends on its distance alone. The entries are returned for the
// caller's table; print level 1 and above print the near-zone table here.
std::vector<TableEntry> FLATX3(const double& DEL, const cplx& PSI0, const double& DMIN,
                               const double& DLIM, const double& DSTEP, const int4& LOGLIN,
                               const cplx& HLO, const cplx& HHI, const bool& residueAtDLIM) {
  std::vector<TableEntry> entries;
  if (DLIM < DMIN) return entries;
  const bool keeping = RUNCOM.IDEBUG < 2;
  PairFields mine;
  mine.key = keyOf(DEL, PSI0, HLO, HHI);
  const std::optional<PairFields> partner = keeping ? takeKept(mine.key) : std::nullopt;
  heightCoefficients(partner, HLO, HHI, mine.YD, mine.YR);
  std::size_t at = 0;  // place in the table, for the partner's fields
  for (const double& D : tableDistances(DMIN, DSTEP, DLIM, LOGLIN)) {
    const Field f = partner && at < partner->D.size() && bitsOf(partner->D[at]) == bitsOf(D)
                        ? partner->field[at]
                        : nearField(DEL, PSI0, HLO, HHI, mine.YD, mine.YR, D);
    ++at;
    if (keeping && !partner) {
      mine.D.push_back(D);
      mine.field.push_back(f);
    }
    const NearPoint p = pointOf(f, D);
    TableEntry entry{D, p.EDB, TERMCOM.CLOSS - p.EDB, nullptr, false};
    if (p.noise) entry.leftOut = kRoundingNoise;
    if (!p.noise && p.atLeast(truncationLimit)) entry.leftOut = kNotConverged;
    if (D == DLIM && residueAtDLIM) entry.coverByResidueSeries();
    entries.push_back(entry);
  }
  if (keeping && !partner) keep(std::move(mine));
  printDebugTable(entries, HLO, HHI);
  return entries;
}

// The flat-earth field at the one distance D (km) between the terminals
// HLO <= HHI (m), YD and YR from YCALC for them, in dB above 1 uV/m. It
// holds where FLATX3 keeps a row that is not its last: the last terms of
// the series below 5 % of the field, and the field not rounding noise.
bool flatEarthField(const double& DEL, const cplx& PSI0, const cplx& HLO, const cplx& HHI,
                    const F1<cplx, 7>& YD, const F2<cplx, 3, 7>& YR, const double& D,
                    double& EDB) {
  const NearPoint p = nearPoint(DEL, PSI0, HLO, HHI, YD, YR, D);
  EDB = p.EDB;
  return !p.noise && p.below(truncationLimit) && std::isfinite(p.EDB);
}

void forgetKeptFields() { flatx3.kept.clear(); }

}  // namespace terfld
