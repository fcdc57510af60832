#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "driver/workers.h"
#include "field/field.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "nearzone/nearzone.h"
#include "optics/optics.h"
#include "residue/residue.h"

namespace terfld {

namespace {

static_assert(SGL(1.57E-7F) == 1.570000023320972e-07);

const Layout bannerLine{R"L((" ", "******TERFLD  (RELEASE 2 AT 23/10/1985 )********"))L"};
const Layout programLine{R"L((" ", "TERFLD GROUND-WAVE FIELD STRENGTH PROGRAM"))L"};
const Layout editionLine{R"L((" ", "C++ EDITION"))L"};
const Layout purposeLines{
    R"L((" ", /, " ", "TERFLD COMPUTES FIELD STRENGTH-DISTANCE VARIATIONS", /, " FOR A HOMOGENEOUS CURVED EARTH WITH EXPONENTIALLY", /, " DECREASING REFRACTIVE INDEX"))L"};
const Layout TERFLD_201{R"L(("1VERTICAL POLARISATION", " TERFLD-201"))L"};
const Layout TERFLD_203{R"L(("1HORIZONTAL POLARISATION", " TERFLD-203"))L"};
const Layout TERFLD_205{
    R"L((" FREQUENCY=", E15.7, "  MHZ", /, " GROUND CONSTANTS      EPSLON=", E15.7, "      SIGMA=", E15.7, "  S/M", " TERFLD-205"))L"};
const Layout groundBlock{
    R"L((/, 21X, "GROUND CONSTANTS", /, 25X, "RELATIVE PERMITTIVITY =", F10.3, /, 25X, "CONDUCTIVITY =", 1P, D10.4, 2X, "SIEMENS/METRE"))L"};
const Layout verticalLine{R"L((/, 21X, "VERTICAL POLARISATION"))L"};
const Layout horizontalLine{R"L((/, 21X, "HORIZONTAL POLARISATION"))L"};
const Layout TERFLD_219{R"L((" AK    =", E15.7, " TERFLD-219"))L"};
const Layout TERFLD_229{
    R"L((" NES   =(", E14.7, ",", E14.7, ")", /, " PSI0  =(", E14.7, ",", E14.7, ")", " TERFLD-229"))L"};
const Layout TERFLD_242{
    R"L(("0TERMINAL HEIGHTS IN METRES", /, " HRR=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-242"))L"};
const Layout TERFLD_245_259{R"L((" HTT=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-245,259"))L"};
const Layout TERFLD_256{
    R"L(("0MODIFIED TERMINAL HEIGHTS", /, " HR=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-256"))L"};
const Layout distanceBlock{
    R"L((/, 21X, "MINIMUM DISTANCE =", F10.3, 2X, "KILOMETRES", /, 21X, "MAXIMUM DISTANCE =", F10.3, 2X, "KILOMETRES", /, 21X, "DSTEP            =", F10.3, 2X, "KILOMETRES"))L"};
// The echo of POWER, in the plain listing and the diagnostic one alike, when
// the deck gives it.
const Layout powerLine{R"L((/, 21X, "TRANSMITTER POWER =", F10.3, 2X, "KILOWATTS"))L"};
const Layout pairHeader{
    R"L((/, /, 21X, "FREQUENCY =", F9.3, " MHZ", /, /, 21X, "TRANSMITTER HEIGHT =", F8.1, 2X, "METRES", /, 21X, "RECEIVER HEIGHT    =", F8.1, 2X, "METRES", /, /, 21X, "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS", /, 21X, "   KM            DB(UV/M)               DB"))L"};
const Layout residueMarker{R"L((" ", 73X, "(R)"))L"};
// A plain table left without a row: none of the methods that IG asks for
// gives a field at any distance of the run.
const Layout noRowsLine{R"L((" ", 20X, "*** NO ROWS: NO METHOD ASKED FOR (IG =", I3, ") HOLDS IN THIS RANGE"))L"};

struct TERFLD_SAVE {
  cplx PSI0;                // ground term handed to the field routines; set per run
  F1<double, 20> HRM, HTM;  // modified receiver and transmitter heights, m; set per run
  F2<double, 20, 20> DM;    // per pair, where the residue series takes over, km; DMAX, then RESIDH
  std::vector<ResidueRow> residueRows;  // the pair's residue rows, filled by RESIDH
  int4 ICALL = 1;           // 1 on the first height pair of a run (modes to find), then 2
  int4 LR = 0, LT = 0;      // current receiver and transmitter height index
  ServiceLevels LEVELS;     // the run's levels of LEVEL; set per run
};
thread_local TERFLD_SAVE terfld;  // per thread, like the shared areas

// The banner and the three lines that say what the program computes; every
// run prints them whatever its print level.
void printBanner() {
  WRITE(bannerLine);
  WRITE(programLine);
  WRITE(editionLine);
  WRITE(purposeLines);
}

// The debug echo of the run's parameters (IDEBUG 1 and above); over a
// mixed path the ground constants of each section in turn.
void printParameterEcho(const int4& IDEBUG, const int4& IG, const int4& IPOLRN,
                        const double& FREQ, const double& EPSLON, const double& SIGMA,
                        const double& DMIN, const double& DSTEP, const double& DMAX,
                        const int4& JR, const int4& JT, const int4& JHT, const GroundPath& PATH) {
  PRINT("IG", IG, "IDEBUG", IDEBUG, "IPOLRN", IPOLRN, "FREQ", FREQ, "EPSLON", EPSLON, "SIGMA",
        SIGMA, "DMIN", DMIN, "DSTEP", DSTEP, "DMAX", DMAX, "JR", JR, "JT", JT, "JHT", JHT,
        "TERFLD-198");
  if (IPOLRN == 1) WRITE(TERFLD_201);
  if (IPOLRN == 2) WRITE(TERFLD_203);
  if (PATH.count < 2) WRITE(TERFLD_205, FREQ, EPSLON, SIGMA);
  for (int4 k = 1; PATH.count >= 2 && k <= PATH.count; ++k)
    WRITE(TERFLD_205, FREQ, PATH.sections(k).EPSLON, PATH.sections(k).SIGMA);
}

// The ground constants (of each section, over a mixed path) and the
// polarisation of the plain listing (IDEBUG 0). A polarisation other than 1
// and 2 has no line of its own.
void printGroundListing(const int4& IPOLRN, const double& EPSLON, const double& SIGMA,
                        const GroundPath& PATH) {
  if (PATH.count >= 2) {
    printPathListing(PATH);
  } else {
    WRITE(groundBlock, EPSLON, SIGMA);
  }
  if (IPOLRN == 1) WRITE(verticalLine);
  if (IPOLRN == 2) WRITE(horizontalLine);
}

// The heights as read go to TERMCOM, their modified values to HRM and HTM.
void formModifiedHeights(const int4& JR, const int4& JT, const F1<double, 20>& HRR,
                         const F1<double, 20>& HTT) {
  for (int4 LR = 1; LR <= JR; ++LR) {
    TERMCOM.HRR(LR) = HRR(LR);
    terfld.HRM(LR) = modifiedHeight(HRR(LR));
  }
  for (int4 LT = 1; LT <= JT; ++LT) {
    TERMCOM.HTT(LT) = HTT(LT);
    terfld.HTM(LT) = modifiedHeight(HTT(LT));
  }
}

// Why the residue series gives no row at a distance beyond its start.
const char* const kResidueNotANumber = "RESIDUE SERIES GIVES NO NUMBER";

// The residue-series part of a pair's table: the marker "(R)" under the
// method column of the header when it has a row, then its rows and a line
// for the distances left out; the rows end at the first that is not a
// number.
void printResidueRows(const int4& IG) {
  std::vector<TableEntry> entries;
  for (const ResidueRow& row : terfld.residueRows)
    entries.push_back({row.DA, row.EDB, row.BL, row.held ? nullptr : kResidueNotANumber, false});
  if (anyRow(entries)) WRITE(residueMarker);
  static_cast<void>(printTableEntries(ResultMethod::residue, entries, IG == 0));
}

// The level lines of the pair (terfld.LR, terfld.LT), on the field its
// table gives at any distance (with the transmitter's power, as the rows
// print it): the residue series from where it takes over, the near zone
// below, on the modes the run has found.
void printPairLevels(const int4& IG, const double& DMIN, const double& DMAX) {
  GroundField ground;
  ground.useModes(terfld.PSI0, runResidueTables());
  ground.beginPair(TableRange{IG}, pairNearZone(terfld.HRM(terfld.LR), terfld.HTM(terfld.LT)),
                   terfld.LR, terfld.LT);
  const double POWER = resultRowContext().POWER;
  printLevelLines(terfld.LEVELS,
                  [&ground, POWER](double d) {
                    double E = 0.0;
                    return ground.field(d, false, E) ? fieldWithPower_dB(E, POWER) : std::nan("");
                  },
                  DMIN, DMAX);
}

// One height pair (terfld.LR, terfld.LT): the residue series unless IG is
// positive, then the near-zone methods unless IG is negative. GEOMOP may
// raise DMIN for its rays; it is put back for the next pair.
void computePair(const int4& IG, double& DMIN, const double& DMAX, const double& DSTEP,
                 const int4& LOGLIN, const int4& JR, const int4& JT) {
  const double savedDMIN = DMIN;
  beginResultPair(TERMCOM.HRR(terfld.LR), TERMCOM.HTT(terfld.LT));
  terfld.residueRows.clear();
  if (IG <= 0) {
    const NearZoneOfPair nearZone(pairNearZone(terfld.HRM(terfld.LR), terfld.HTM(terfld.LT)),
                                  terfld.PSI0);
    RESIDH(terfld.ICALL, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, terfld.PSI0, DMIN, DMAX, DSTEP,
           LOGLIN, JR, JT, terfld.LR, terfld.LT, terfld.HRM, terfld.HTM, terfld.DM,
           nearZone.comparedBy(IG), terfld.residueRows);
  }
  terfld.ICALL = 2;
  const bool residueAtDM = IG <= 0 && terfld.DM(terfld.LR, terfld.LT) <= DMAX;
  if (IG >= 0)
    GEOMOP(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, terfld.PSI0, DMIN, DMAX, DSTEP, LOGLIN, JR, JT,
           terfld.LR, terfld.LT, terfld.HRM, terfld.HTM, terfld.DM, residueAtDM, IG);
  if (IG < 0)
    WRITE(pairHeader, TERMCOM.FREQ, TERMCOM.HTT(terfld.LT), TERMCOM.HRR(terfld.LR));
  if (IG <= 0 && RUNCOM.IDEBUG == 0) printResidueRows(IG);
  if (RUNCOM.IDEBUG == 0 && tableLinesOfPair() == 0) WRITE(noRowsLine, IG);
  if (RUNCOM.IDEBUG == 0 && terfld.LEVELS.count > 0) printPairLevels(IG, DMIN, DMAX);
  DMIN = savedDMIN;
}

using Pair = std::pair<int4, int4>;  // (LR, LT)

// The state that a run's set-up and first pair leave and every later pair
// reads: the run areas, the mode areas and tables of the residue series,
// the driver's own arrays, and where the rows go. A later pair depends on
// nothing that an earlier one leaves behind (each sets the shared values it
// reads: M, P0 of the rays and of the near zone, CLOSS, its own DM(LR, LT)
// and its rows), so every thread that computes later pairs starts from this
// copy and gives the bytes and rows of the pairs as computed one by one.
struct RunState {
  RUNCOM_AREA runcom;
  ATMCOM_AREA atmcom;
  TERMCOM_AREA termcom;
  MODES_AREA modes;
  TURNPT_AREA turnpt;
  HCHAR_AREA hchar;
  QDERIV_AREA qderiv;
  RKSTEP_AREA rkstep;
  HGCOM_AREA hgcom;
  TERFLD_SAVE driver;
  ResidueTables residue;
  std::shared_ptr<const MIXED_SAVE> mixedPath;  // none when the run has one ground
  ResultRow rowContext;
  bool rowsWanted = false;
  bool discarded = false;
};

RunState captureRunState(bool mixedPath) {
  return {RUNCOM, ATMCOM,  TERMCOM, MODES,  TURNPT,
          HCHAR,  QDERIV,  RKSTEP,  HGCOM,  terfld,
          runResidueTables(), mixedPath ? mixedPathState() : nullptr, resultRowContext(),
          resultRowsWanted(), listingDiscarded()};
}

// The partner pairs kept by the memory of the residue series and the near
// zone belong to the run a thread worked on last; another run's state
// starts them afresh.
void installRunState(const RunState& s) {
  RUNCOM = s.runcom;
  ATMCOM = s.atmcom;
  TERMCOM = s.termcom;
  MODES = s.modes;
  TURNPT = s.turnpt;
  HCHAR = s.hchar;
  QDERIV = s.qderiv;
  RKSTEP = s.rkstep;
  HGCOM = s.hgcom;
  terfld = s.driver;
  useRunResidueTables(s.residue);
  if (s.mixedPath) useMixedPathState(*s.mixedPath);
  setResultRowContext(s.rowContext);
  setListingDiscarded(s.discarded);
  forgetKeptFields();
}

// Which later pairs one thread computes in turn: each pair with the later
// pair that has its two heights the other way round, if any, so that the
// partner memory of the series serves.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::vector<std::vector<std::size_t>> partnerGroups(const std::vector<Pair>& pairs) {
  std::vector<std::vector<std::size_t>> groups;
  std::vector<bool> grouped(pairs.size(), false);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (grouped[i]) continue;
    groups.push_back({i});
    const double hr = terfld.HRM(pairs[i].first), ht = terfld.HTM(pairs[i].second);
    for (std::size_t j = i + 1; j < pairs.size(); ++j) {
      if (!grouped[j] && sameBits(terfld.HRM(pairs[j].first), ht) &&
          sameBits(terfld.HTM(pairs[j].second), hr)) {
        groups.back().push_back(j);
        grouped[j] = true;
        break;
      }
    }
  }
  return groups;
}

// The set-up's tasks for the first nine modes on the threads of --jobs, one task
// to a thread at a time; a helper starts from the state the set-up has
// reached.
void shareModeTasks(std::size_t count, const std::function<void(std::size_t)>& task) {
  const RunState state = captureRunState(false);
  // The last modes first: a higher mode's integrations are the longer ones
  // (the ninth takes about five times the steps of the first), so that the
  // thread that is free first takes up the shortest ones.
  std::vector<std::vector<std::size_t>> oneEach(count);
  for (std::size_t i = 0; i < count; ++i) oneEach[i] = {count - 1 - i};
  shareOut(oneEach, count, [&state] { installRunState(state); }, task);
}

// What every pair of a run is computed with.
struct PairArguments {
  int4 IG, LOGLIN, JR, JT;
  double DMIN, DMAX, DSTEP;
  bool mixedPath;
};

// One height pair of the run, the table of a mixed path or the residue
// series and the near zone of one ground, with a DMIN of its own.
void computeOnePair(const Pair& pair, const PairArguments& a) {
  terfld.LR = pair.first;
  terfld.LT = pair.second;
  double DMIN = a.DMIN;
  if (a.mixedPath) {
    beginResultPair(TERMCOM.HRR(pair.first), TERMCOM.HTT(pair.second));
    mixedPathTable(terfld.ICALL, a.IG, DMIN, a.DMAX, a.DSTEP, a.LOGLIN, a.JR, a.JT, pair.first,
                   pair.second, terfld.HRM, terfld.HTM, terfld.LEVELS);
    terfld.ICALL = 2;
  } else {
    computePair(a.IG, DMIN, a.DMAX, a.DSTEP, a.LOGLIN, a.JR, a.JT);
  }
}

// The pairs after the first on the threads of --jobs, in the order of the
// run; the first pair, which finds the modes, is made before. A helper
// starts from the run's state as the first pair left it.
void computeLaterPairs(const std::vector<Pair>& pairs, const PairArguments& a) {
  const RunState state = captureRunState(a.mixedPath);
  const int pairsBefore = state.rowContext.pair;
  shareOut(partnerGroups(pairs), pairs.size(), [&state] { installRunState(state); },
           [&](std::size_t i) {
             ResultRow context = resultRowContext();
             context.pair = pairsBefore + static_cast<int>(i);
             setResultRowContext(context);
             computeOnePair(pairs[i], a);
           });
}

}  // namespace

// The complex permittivity NES = EPSLON - i 60 SIGMA lambda (lambda = 300/FREQ
// m) and the ground term PSI0 = sqrt(NES - 1), divided by NES for vertical
// polarisation and then corrected, with DEL and CURV, by MODIFY. Any
// polarisation other than 1 keeps the horizontal term.
cplx groundTerm(const int4& IPOLRN, const double& FREQ, const double& EPSLON,
                const double& SIGMA, double& DEL, double& CURV) {
  const cplx NES(EPSLON, -(18000.0 * SIGMA / FREQ));
  cplx PSI0 = principalSqrt(NES - 1.0);
  if (IPOLRN == 1) {
    PSI0 = PSI0 / NES;
    MODIFY(DEL, ATMCOM.SC, CURV, PSI0, DEL, CURV, PSI0);
  }
  if (RUNCOM.IDEBUG == 2) WRITE(TERFLD_229, NES, PSI0);
  return PSI0;
}

// The pairs of a run: for every receiver index LR from 1 to JR the
// transmitter indices LT from LO to HI, LT varying fastest. JHT 1 takes the
// pairs with LT not below LR, JHT 2 those with LT not above LR, any other
// value all pairs. Under JHT 2 the upper index is LR but never beyond JT, so
// that with fewer transmitter than receiver heights no pair reaches a
// transmitter height this run did not read.
void forEachHeightPair(const int4& JR, const int4& JT, const int4& JHT,
                       const std::function<void(int4 LR, int4 LT)>& visit) {
  int4 LO = 1;
  int4 HI = JT;
  for (int4 LR = 1; LR <= JR; ++LR) {
    if (JHT == 1) LO = LR;
    if (JHT == 2) HI = std::min(LR, JT);
    for (int4 LT = LO; LT <= HI; ++LT) visit(LR, LT);
  }
}

// The height of a terminal above the flat earth onto which the spherical one
// is mapped: the first terms of a ln(1 + H/a), H (1 + X (X/3 - 1/2)) with
// X = H/a and 1/a = 1.57E-7 per metre (single precision on purpose). 0 gives
// 0; 1000 m gives 999.9215 m.
double modifiedHeight(const double& H) {
  const double X = H * SGL(1.57E-7F);
  return H * (1.0 + X * (X / 3.0 - 0.5));
}

// TERFLD: one run with the parameters in force at a GO record. It fills the
// run areas (RUNCOM, TERMCOM, ATMCOM by PROF and MODIFY), prints the banner
// and the echo of the run, forms the ground term PSI0 and the modified
// heights, and for every height pair has the residue series (far range) and
// the near-zone methods (short range) compute and print the table. IDEBUG 0
// gives the plain listing, 1 and above the diagnostic prints instead, 2 the
// finest ones, a negative value neither. DMIN is changed by the routines of a
// pair and put back after it; no other argument is written.
void TERFLD(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
            const double& FREQ, const double& EPSLON, const double& SIGMA, double& DMIN,
            const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
            const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
            const double& ANS, const double& HSCALE) {
  TERFLD(IDEBUG, IG, IPOLRN, LOGLIN, FREQ, EPSLON, SIGMA, DMIN, DSTEP, DMAX, JR, JT, JHT, HRR, HTT,
         ANS, HSCALE, GroundPath{}, ServiceLevels{});
}

// The run over a mixed path (PATH of two or more sections) differs in the
// ground constants it lists, in a ground term per section, and in the
// tables, which hold the Millington sums of the sections' homogeneous
// fields.
void TERFLD(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
            const double& FREQ, const double& EPSLON, const double& SIGMA, double& DMIN,
            const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
            const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
            const double& ANS, const double& HSCALE, const GroundPath& PATH,
            const ServiceLevels& LEVELS) {
  const bool mixedPath = PATH.count >= 2;
  terfld.LEVELS = LEVELS;
  RUNCOM.IDEBUG = IDEBUG;
  TERMCOM.IPOLRN = IPOLRN;
  TERMCOM.FREQ = FREQ;
  beginResultRun(FREQ, IPOLRN, EPSLON, SIGMA, ANS, HSCALE, mixedPath ? PATH : GroundPath{});
  printBanner();
  PROF(ANS, HSCALE, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);
  if (IDEBUG >= 1)
    printParameterEcho(IDEBUG, IG, IPOLRN, FREQ, EPSLON, SIGMA, DMIN, DSTEP, DMAX, JR, JT, JHT,
                       PATH);
  if (IDEBUG == 0) printGroundListing(IPOLRN, EPSLON, SIGMA, PATH);

  RUNCOM.AK = 0.02094395 * FREQ;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  if (IDEBUG == 2) WRITE(TERFLD_219, RUNCOM.AK);
  if (mixedPath) {
    formPathGroundTerms(IPOLRN, FREQ, PATH);
  } else {
    terfld.PSI0 = groundTerm(IPOLRN, FREQ, EPSLON, SIGMA, ATMCOM.DEL, ATMCOM.CURV);
  }

  for (int4 LT = 1; LT <= JT; ++LT)
    for (int4 LR = 1; LR <= JR; ++LR) terfld.DM(LR, LT) = DMAX;
  if (IDEBUG >= 1) {
    WRITE(TERFLD_242, HRR.span(1, JR));
    WRITE(TERFLD_245_259, HTT.span(1, JT));
  }
  formModifiedHeights(JR, JT, HRR, HTT);
  if (IDEBUG >= 1) {
    WRITE(TERFLD_256, terfld.HRM.span(1, JR));
    WRITE(TERFLD_245_259, terfld.HTM.span(1, JT));
  }
  if (IDEBUG == 0) WRITE(distanceBlock, DMIN, DMAX, DSTEP);
  if (IDEBUG >= 0 && transmitterPower() > 0.0) WRITE(powerLine, transmitterPower());

  // The first pair finds the modes of the run; with --jobs the later ones
  // are shared out once it is made.
  terfld.ICALL = 1;
  shareModeTasksWith(jobs() > 1 ? SharedTasks(shareModeTasks) : SharedTasks());
  std::vector<Pair> later;
  forEachHeightPair(JR, JT, JHT, [&](int4 LR, int4 LT) { later.push_back({LR, LT}); });
  if (later.empty()) return;
  const PairArguments arguments{IG, LOGLIN, JR, JT, DMIN, DMAX, DSTEP, mixedPath};
  computeOnePair(later.front(), arguments);
  later.erase(later.begin());
  if (jobs() > 1 && later.size() > 1) return computeLaterPairs(later, arguments);
  for (const Pair& pair : later) computeOnePair(pair, arguments);
}

}  // namespace terfld
