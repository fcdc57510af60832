#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/areas.h"
#include "common/source.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"
#include "optics/optics.h"
#include "residue/residue.h"

namespace terfld {

namespace {

// The table header of a height pair; the last field holds the method text
// under which the driver later prints "(R)". The misspelt label is kept:
// scripts that read the listings look for it.
const Layout TABLE_HEADER{
    R"L((/, /, 21X, "FREQUENCY =", F9.3, " MHZ", /, /, 21X, "TRANSMITTER HEIGHT =", F8.1, 2X, "METRES", /, 21X, "RECIEVER HEIGHT    =", F8.1, 2X, "METRES", /, /, 21X, "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS", /, 21X, "   KM            DB(UV/M)               DB", 11X, A4))L"};
const Layout GEOMOP_2238{
    R"L((/, /, /, /, " GEOMETRICAL OPTICS FIELD FROM GEOMOP", /, "  HT=", E14.7, "M  HR=", E14.7, "M  DC=", E14.7, "KM  DH=", E14.7, "KM  DL=", E14.7, "KM  DZ=", E14.7, "KM", /, /, 7X, "D", 15X, "E", 14X, "EFS", 14X, "ED", 14X, "ER", 13X, "EMAX", 12X, "EMIN", 11X, "PHDIFF", /, 7X, "KM", 6(14X, "DB"), 14X, "2*PI", /, " GEOMOP-2238"))L"};
const Layout GEOMOP_2304{R"L((E15.7, 7E16.7, " GEOMOP-2304"))L"};
// Under the method column: the flat-earth rows that follow the ray rows.
const Layout flatEarthMarker{R"L((" ", 73X, "(F)"))L"};

// Rays hold where the reflected ray's grazing angle has a tangent of at
// most 0.5, (h1 + h2)/d <= 0.5: steeper, the ray iteration and the ground's
// reflection at grazing drift from the exact two-ray field.
constexpr double kSteepestRaySlope = 0.5;
// The flat-earth series holds where its parabolic paths do: the phase its
// parabolic path difference leaves out, AK (h1 + h2)^4 / (8 d^3), at most
// 0.003 rad. At two wavelengths and beyond that keeps the reflected ray's
// slope (h1 + h2)/d below 0.21.
constexpr double kFlatEarthPhase = 0.003;
// Nor does it hold the rays' amplitudes at steep incidence: where the phase
// bound alone let it start, at slopes (h1 + h2)/d of 0.14-0.2, its first
// rows stood 0.11-0.25 dB below the exact field (about the square of the
// slope, horizontal polarisation most), where the rays met it within
// 0.002 dB. From a slope of 0.1 the steps between the two are within
// 0.14 dB, 5 of 192 over 0.1 dB (0.07: 8, rays at LF drifting further
// out).
constexpr double kFlatEarthSlope = 0.1;
// 20/ln 10: dB per neper of a field amplitude, at full precision.
constexpr double kDbPerNeper = 8.6858896380650365530;

// The distance (km) at which the reflected ray's grazing angle falls to
// raysEndAtFockAngles Fock angles. In the parabolic geometry of the rays a
// leg from the ground to the terminal of horizon distance DT (km), grazing
// at the angle psi, is d long with psi = ANGF (DT^2 / d - d), ANGF =
// CURV 250 / (1 + DEL/2) = 1/(2a), a the effective radius in km; so
// d = 2 DT^2 / (b + sqrt(b^2 + 4 DT^2)) with b = psi / ANGF, and the end is
// the sum of the two legs (DZ at psi = 0). The bound, measured against the
// exact residue series without atmosphere (1-300 MHz, sea, land and dry
// ground, V and H, terminals 50-2000 m): from 4 Fock angles up the ray rows
// are within 0.1 dB of it except in the nulls of the lobes; at 3 they part
// by up to 0.46 dB (30 MHz, 1000/1000 m), at 1 by 1.4 dB.
double raysEnd(const RayPair& r) {
  const double ANGF = r.CURV * 250.0 / (r.DEL * 0.5 + 1.0);
  const double radius_m = 500.0 / ANGF;
  const double psi = raysEndAtFockAngles * std::cbrt(1.0 / (RUNCOM.AK * radius_m));
  const double b = psi / ANGF;
  const auto leg = [&](double DT) { return 2.0 * DT * DT / (b + std::sqrt(b * b + 4.0 * DT * DT)); };
  return leg(r.DH) + leg(r.DL);
}

// Ranges (km) of rays that are horizontal where their profile term
// vanishes: DC for the ray horizontal at the lower terminal, reaching the
// higher one; DH and DL for the ray grazing the ground, reaching the higher
// and the lower terminal. A kind-2 integral from the turning point, times
// DFAC, is such a range.
void rayRanges(RayPair& r) {
  const cplx DFAC = cplx(0.002 * (r.DEL * 0.5 + 1.0), 0.0) / RUNCOM.IAK;
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(0.0, 0.0);
  QPROF(0, r.HLO);
  MODES.P0(1) = -QDERIV.Q;
  r.H1(1) = r.HLO;
  r.DC = (DFAC * PINT(2, r.HHI, RUNCOM.M, r.H1)).real();
  MODES.P0(1) = cplx(0.0, 0.0);
  r.H1(1) = cplx(0.0, 0.0);
  r.DH = (DFAC * PINT(2, r.HHI, RUNCOM.M, r.H1)).real();
  r.DL = (DFAC * PINT(2, r.HLO, RUNCOM.M, r.H1)).real();
  r.DZ = r.DL + r.DH;
  r.DEND = raysEnd(r);
}

bool traced(RayPair& r, const double& D) {
  return RAY(r.DEL, r.SC, r.CURV, RUNCOM.M, MODES.P0, r.HLO, r.HHI, D, r.DC, r.DH, r.DL, r.H1,
             r.F, r.FDD, r.G) == 0;
}

// The ray table's line of one distance D (km), print level 1 and above:
// beside the field E and the direct ray's ED, the free-space field of one
// ray E0 / (2 D) (150000 / D uV/m, D for the ray's length R), the
// reflected ray's field, the in-phase and anti-phase sums (dB above 1 uV/m)
// and the phase difference of the two rays in cycles. Formed only for this
// print: the plain table needs none of them.
void printRayTerms(const double& D, const double& E, const double& ED, const cplx& DIR,
                   const cplx& REF) {
  const double EFS = 20.0 * std::log10(std::sqrt(sourceFieldSquared) / 2.0 / D);
  const double ER = REF.real() * kDbPerNeper;
  const double X = std::exp(REF.real() - DIR.real());
  const double EMAX = 20.0 * std::log10(X + 1.0) + ED;
  const double EMIN = 20.0 * std::log10(std::abs(1.0 - X)) + ED;
  const double PHDIFF = (REF.imag() - DIR.imag()) / (2.0 * std::numbers::pi);
  WRITE(GEOMOP_2304, D, E, EFS, ED, ER, EMAX, EMIN, PHDIFF);
}

// The flat-earth series' height expansion allows a terminal whose modified
// height (m) is at or below HLIM = 120 AK^(-2/3) m, the scale of the
// earth's curvature in height.
bool belowCurvatureHeight(const double& H) {
  return H <= 120.0 * std::pow(RUNCOM.AK, -0.6666666666666666);
}

// Why rays give no row at a distance.
const char* const kShortOfRays = "SHORT OF THE FIRST RAY DISTANCE";
const char* const kBeyondSight = "BEYOND THE LINE OF SIGHT";
const char* const kNoRay = "NO RAY FOUND";

// The ray table at the distances of the table from DMIN up to DLIM (km):
// rays are printed from their first distance FIRST (km) to the
// line-of-sight end DZ, where both rays are found; elsewhere the entry says
// why there is no row, except at DLIM when the residue series takes over
// there. Rows beyond DEND are two rays where they are no longer the field:
// they fill the table only until the residue series takes over.
std::vector<TableEntry> rayEntries(RayPair& r, const double& FIRST, const double& DMIN,
                                   const double& DLIM, const double& DSTEP, const int4& LOGLIN,
                                   const bool& residueAtDLIM) {
  std::vector<TableEntry> entries;
  if (DLIM < DMIN) return entries;
  for (const double& D : tableDistances(DMIN, DSTEP, DLIM, LOGLIN)) {
    TableEntry entry{D, 0.0, 0.0, nullptr, false};
    if (D < FIRST) {
      entry.leftOut = kShortOfRays;
    } else if (D >= r.DZ) {
      entry.leftOut = kBeyondSight;
    } else if (!rayField(r, D, entry.E)) {
      entry.leftOut = kNoRay;
    }
    entry.loss = TERMCOM.CLOSS - entry.E;
    if (D == DLIM && residueAtDLIM) entry.coverByResidueSeries();
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

// GEOMOP: the table header and the near-zone rows of the height pair
// (LR, LT) at the distances of the table from DMIN up to DLIM, the smaller
// of DM(LR, LT) (where the residue series takes over, km) and DMAX. The
// flat-earth series takes the distances from flatEarthFrom on; closer in
// each distance gets the sum of a direct and a ground-reflected ray, from
// firstRayDistance (closer in, the rays do not hold) to the line-of-sight
// end DZ. Ray rows come first; flat-earth rows after them are marked "(F)"
// under the method column. A distance where the near zone's method does not
// hold gets a line that says so instead of a row, unless the residue series
// covers it (the hand-over distance DLIM itself, when residueAtDM), or the
// run asks for the near zone alone (IG positive: such distances are not in
// its table). Stores the pair's loss constant CLOSS; leaves RUNCOM.M at the
// last ray kind and P0(1..3) of MODES changed. Print level 0 gives the
// plain table, whose header names the method of its first row; 1 and above
// the ray table with every field term.
void GEOMOP(const double& DEL, const double& SC, const double& CURV, const cplx& PSI0,
            double& DMIN, const double& DMAX, const double& DSTEP, const int4& LOGLIN,
            const int4& /*JR*/, const int4& /*JT*/, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, const F2<double, 20, 20>& DM,
            const bool& residueAtDM, const int4& IG) {
  TERMCOM.CLOSS = TLCON(TERMCOM.HTT(LT), TERMCOM.HRR(LR), TERMCOM.FREQ * 1000000.0, TERMCOM.IPOLRN);
  const cplx HLO(std::min(HTM(LT), HRM(LR)), 0.0);
  const cplx HHI(std::max(HTM(LT), HRM(LR)), 0.0);
  const bool printTable = RUNCOM.IDEBUG == 0;
  const double DLIM = std::min(DM(LR, LT), DMAX);
  const bool covered = residueAtDM && DLIM == DM(LR, LT);

  const double FLAT = flatEarthFrom(HLO.real(), HHI.real());
  const std::vector<double> distances =
      DLIM < DMIN ? std::vector<double>{} : tableDistances(DMIN, DSTEP, DLIM, LOGLIN);
  const auto flatStart = std::find_if(distances.begin(), distances.end(),
                                      [&](const double& D) { return D >= FLAT; });
  std::vector<TableEntry> rayRows;
  if (flatStart != distances.begin()) {
    const double FIRST = firstRayDistance(HLO.real(), HHI.real());
    RayPair r = raysOfPair(DEL, SC, CURV, PSI0, HLO, HHI);
    if (RUNCOM.IDEBUG >= 1) WRITE(GEOMOP_2238, HTM(LT), HRM(LR), r.DC, r.DH, r.DL, r.DZ);
    if (RUNCOM.IDEBUG >= 1)
      PRINT("DMIN", std::max(FIRST, DMIN), "DZ", r.DZ, "N", int4{1}, "LR", LR, "LT", LT, "DM",
            DLIM, "GEOMOP-2253");
    const double last = flatStart == distances.end() ? DLIM : *(flatStart - 1);
    rayRows = rayEntries(r, FIRST, DMIN, last, DSTEP, LOGLIN, covered && last == DLIM);
  }
  const std::vector<TableEntry> flatEntries =
      flatStart == distances.end()
          ? std::vector<TableEntry>{}
          : FLATX3(DEL, PSI0, *flatStart, DLIM, DSTEP, LOGLIN, HLO, HHI, covered);
  if (!printTable) return;
  const bool raysPrinted = anyRow(rayRows);
  WRITE(TABLE_HEADER, TERMCOM.FREQ, TERMCOM.HTT(LT), TERMCOM.HRR(LR),
        raysPrinted ? "(G) " : (anyRow(flatEntries) ? "(F) " : "    "));
  if (!printTableEntries(ResultMethod::rays, rayRows, IG == 0)) return;
  if (raysPrinted && anyRow(flatEntries)) WRITE(flatEarthMarker);
  static_cast<void>(printTableEntries(ResultMethod::flatEarth, flatEntries, IG == 0));
}

// The distance (km) from which the flat-earth series holds for the
// modified heights HLO <= HHI (m): where its parabolic paths do (the bound
// above); infinite for a pair above HLIM.
double flatEarthFrom(const double& HLO, const double& HHI) {
  if (!belowCurvatureHeight(HHI)) return std::numeric_limits<double>::infinity();
  const double H = HLO + HHI;
  const double phaseBound = std::cbrt(RUNCOM.AK * H * H * H * H / (8.0 * kFlatEarthPhase));
  return std::max(phaseBound, H / kFlatEarthSlope) / 1000.0;
}

// The first distance (km) at which rays hold between the modified heights
// HLO <= HHI (m).
double firstRayDistance(const double& HLO, const double& HHI) {
  return (HLO + HHI) / kSteepestRaySlope / 1000.0;
}

// The ray geometry of the pair of terminals HLO <= HHI over the ground of
// PSI0: the ranges DC, DH, DL, the line-of-sight end DZ and the rays' end
// DEND.
RayPair raysOfPair(const double& DEL, const double& SC, const double& CURV, const cplx& PSI0,
                   const cplx& HLO, const cplx& HHI) {
  RayPair r{DEL, SC, CURV, PSI0, HLO, HHI, 0.0, 0.0, 0.0, 0.0, 0.0, {}, {}, {}, {}};
  rayRanges(r);
  return r;
}

// The amplitude constant of a ray, (uV/m)^2 km: a ray's squared field is
// |G^2 AK rayConstant / (FDD D)|. Over straight rays in free space (q = P0
// along the height difference z, S^2 = 1 - P0, x = 1000 D m) the stationary
// ray has sine z/R and cosine x/R, so G^2 = R^3 / (z^2 x) and
// |FDD| = AK R^5 / (4 x^2 z^2) (AK per m, R, x, z in m), and
// G^2 AK / (|FDD| D) = 4000 / R^2 = 0.004 / R^2 with R in km: the factor
// 250 = 1000 / 4 makes it 1 / R^2, and the ray's field is E0 / (2 R) =
// 150000 / R uV/m, half the source's image-doubled field, so that the two
// rays over a perfect conductor at grazing add to the E0 / R of the residue
// and flat-earth series. (150000)^2 250 = 5.625E12.
constexpr double rayConstant = sourceFieldSquared / 4.0 * 250.0;

namespace {

// The surface wave of Norton's field over a plane ground, relative to the
// direct ray: the reflected ray's spreading and phase times (1 - R) F(w).
// reflected is that ray relative to the direct one, R its reflection
// coefficient (S - PSI0) / (S + PSI0), with S = N0 sin(psi) (the minus
// sign of the program's (PSI0 - S) / (PSI0 + S) is in the reflected ray's
// quarter periods), so the term is reflected 2 PSI0 / (S - PSI0) F(w). The
// numerical distance along the reflected path L is
// w = -i AK L (S + PSI0)^2 / (2 N0^2): Norton's -i k L (sin psi + delta)^2
// / 2 for the wave number AK N0 and the ground's normalised impedance
// PSI0 / N0 at the index N0 of the ground, L being the ray's optical length
// (the phase AK (S x + integral of sqrt(q) dz) of the reflected ray, less
// that of F(3), N0 x - im F(3) / AK with x = 1000 D m). It matters at LF
// and MF between elevated terminals, where the two rays nearly cancel over
// a ground of finite impedance; at high frequency |w| grows as AK and the
// term falls as 1/w, and over a perfect conductor (PSI0 = 0) it vanishes.
cplx surfaceWave(const RayPair& r, const cplx& S, const cplx& reflected, const double& D) {
  const double N0sq = 1.0 + r.DEL;
  const double L = std::sqrt(N0sq) * (D * 1000.0) - r.F(3).imag() / RUNCOM.AK;
  const cplx w = cplx(0.0, -RUNCOM.AK * L / (2.0 * N0sq)) * (S + r.PSI0) * (S + r.PSI0);
  return reflected * (2.0 * r.PSI0 / (S - r.PSI0)) * surfaceWaveFactor(w);
}

}  // namespace

// The field E at the distance D (km), in dB above 1 uV/m: the direct ray
// (kind 1 up to DC, kind 2 beyond) and the ray reflected at the ground, each
// as the natural logarithm of its field in uV/m, the phase in the imaginary
// part, and the surface wave that the reflected ray carries. The ground
// reflects with (PSI0 - S) / (PSI0 + S), where S = sqrt(P0(3)) = sqrt(q(0))
// is the sine of the grazing angle times the index at the ground. False
// when either ray is not found. A logarithm of zero (D = 0, or rays of
// equal strength in EMIN) is not guarded: it gives an infinite value, which
// the ray table (print level 1 and above) shows as such.
bool rayField(RayPair& r, const double& D, double& E) {
  RUNCOM.M = D <= r.DC ? 1 : 2;
  if (!traced(r, D)) return false;
  const int4 M = RUNCOM.M;
  const cplx T1 = r.G(M) * r.G(M) * RUNCOM.AK * rayConstant;
  const cplx T2 = r.FDD(M) * D;
  const cplx L = principalLog(T1 / T2);
  const cplx DIR(L.real() / 2.0 + r.F(M).real(),
                 L.imag() / 2.0 + r.F(M).imag() + (2 - M) * (std::numbers::pi / 2.0));

  RUNCOM.M = 3;
  if (!traced(r, D)) return false;
  const cplx S = principalSqrt(MODES.P0(3));
  const cplx LR3 = principalLog(((r.PSI0 - S) * r.G(3)) / (r.PSI0 + S));
  const cplx L3 = principalLog(cplx(rayConstant * RUNCOM.AK, 0.0) / (r.FDD(3) * D));
  const cplx REF(L3.real() / 2.0 + r.F(3).real() + LR3.real() + 0.0,
                 L3.imag() / 2.0 + r.F(3).imag() + LR3.imag() + 3.0 * std::numbers::pi / 2.0);

  const cplx reflected = std::exp(REF - DIR);
  const cplx surface = surfaceWave(r, S, reflected, D);
  const double ED = DIR.real() * kDbPerNeper;
  E = 10.0 * std::log10(CABSQ(1.0 + reflected + surface)) + ED;
  if (RUNCOM.IDEBUG >= 1) printRayTerms(D, E, ED, DIR, REF);
  return true;
}

}  // namespace terfld
