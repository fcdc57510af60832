#include <cmath>
#include <memory>

#include "common/areas.h"
#include "driver/driver.h"
#include "field/field.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "residue/residue.h"

namespace terfld {

struct MIXED_SAVE {
  GroundPath PATH;   // the sections of the run; set with their ground terms
  MixedPath fields;  // their homogeneous fields: modes on the first pair, the rest per pair
};

namespace {

// Per thread, like the shared areas; made at a thread's first mixed path,
// so that every other thread (and every new one at its start) has no
// 50 KB of grounds to set up.
thread_local std::unique_ptr<MIXED_SAVE> mixedSave;

MIXED_SAVE& mixedState() {
  if (!mixedSave) mixedSave = std::make_unique<MIXED_SAVE>();
  return *mixedSave;
}

// The ground constants of the listing, section by section, in place of the
// homogeneous ground's; the last section has no end.
const Layout pathHeading{
    R"L((/, 21X, "GROUND CONSTANTS OF A MIXED PATH, FROM THE TRANSMITTER", /, 25X, "SECTION      FROM        TO      RELATIVE  CONDUCTIVITY", /, 40X, "KM        KM  PERMITTIVITY SIEMENS/METRE"))L"};
const Layout pathSection{R"L((25X, I7, 2F10.3, F14.3, 1P, D14.4))L"};
const Layout lastPathSection{R"L((25X, I7, F10.3, "    ONWARD", F14.3, 1P, D14.4))L"};
// The table header of a height pair, "(M)" under the method column.
const Layout mixedPairHeader{
    R"L((/, /, 21X, "FREQUENCY =", F9.3, " MHZ", /, /, 21X, "TRANSMITTER HEIGHT =", F8.1, 2X, "METRES", /, 21X, "RECEIVER HEIGHT    =", F8.1, 2X, "METRES", /, /, 21X, "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS", /, 21X, "   KM            DB(UV/M)               DB", 11X, "(M) "))L"};
// A distance whose sums need a field that no method asked for gives.
const Layout noValueLine{
    R"L((" ", 22X, "*** NO VALUE AT", F9.2, " KM: NO METHOD GIVES THE FIELD OVER SECTION", I2, " AT", F10.3, " KM"))L"};

// One row of the table at d km: the mean of the two sums, or the line that
// says which field has no value (a distance left out, when the run asks for
// every method). False when the table ends here, at a field that is not a
// number.
bool mixedRow(const double& d, const int4& IG) {
  MIXED_SAVE& mixed = mixedState();
  const MillingtonSum sum = mixed.fields.at(d);
  if (RUNCOM.IDEBUG != 0) return true;
  if (!sum.holds) {
    WRITE(noValueLine, d, sum.section, sum.x);
    if (IG == 0) noteRowsLeftOut(1);
    return true;
  }
  const PathSection& under = mixed.PATH.sections(mixed.fields.sectionAt(d));
  setResultGround(under.EPSLON, under.SIGMA);
  return printResultRow(ResultMethod::mixedPath, d, sum.E, TERMCOM.CLOSS - sum.E);
}

}  // namespace

void printPathListing(const GroundPath& PATH) {
  WRITE(pathHeading);
  double from = 0.0;
  for (int4 k = 1; k < PATH.count; ++k) {
    const PathSection& s = PATH.sections(k);
    const double to = from + s.length_km;
    WRITE(pathSection, k, from, to, s.EPSLON, s.SIGMA);
    from = to;
  }
  const PathSection& last = PATH.sections(PATH.count);
  WRITE(lastPathSection, PATH.count, from, last.EPSLON, last.SIGMA);
}

// Each section's ground term with PROF's DEL and CURV; MODIFY corrects them
// alike over every ground (its correction does not depend on the ground),
// so the corrected values stay in ATMCOM for the run.
void formPathGroundTerms(const int4& IPOLRN, const double& FREQ, const GroundPath& PATH) {
  const double profDEL = ATMCOM.DEL;
  const double profCURV = ATMCOM.CURV;
  F1<cplx, 6> PSI0;
  for (int4 k = 1; k <= PATH.count; ++k) {
    double DEL = profDEL;
    double CURV = profCURV;
    PSI0(k) = groundTerm(IPOLRN, FREQ, PATH.sections(k).EPSLON, PATH.sections(k).SIGMA, DEL, CURV);
    ATMCOM.DEL = DEL;
    ATMCOM.CURV = CURV;
  }
  MIXED_SAVE& mixed = mixedState();
  mixed.PATH = PATH;
  mixed.fields.setGrounds(PATH, PSI0);
}

// The table of the height pair (LR, LT) over the mixed path: the modes of
// every ground on the first pair of the run (ICALL 1), then for every
// distance from DMIN in the run's steps up to DMAX the row of the
// Millington sums, or the line that says it has no value.
// Print level 0 gives the table; other levels only the prints of the
// routines that form the fields.
void mixedPathTable(const int4& ICALL, const int4& IG, const double& DMIN, const double& DMAX,
                    const double& DSTEP, const int4& LOGLIN, const int4& JR, const int4& JT,
                    const int4& LR, const int4& LT, const F1<double, 20>& HRM,
                    const F1<double, 20>& HTM, const ServiceLevels& LEVELS) {
  const TableRange range{IG};
  MIXED_SAVE& mixed = mixedState();
  if (ICALL == 1) mixed.fields.findModes(ICALL, JR, JT, HRM, HTM);
  mixed.fields.beginPair(range, LR, LT, HRM, HTM);
  TERMCOM.CLOSS = TLCON(TERMCOM.HTT(LT), TERMCOM.HRR(LR), TERMCOM.FREQ * 1.0E6, TERMCOM.IPOLRN);
  if (RUNCOM.IDEBUG == 0)
    WRITE(mixedPairHeader, TERMCOM.FREQ, TERMCOM.HTT(LT), TERMCOM.HRR(LR));
  for (const double& d : tableDistances(DMIN, DSTEP, DMAX, LOGLIN))
    if (!mixedRow(d, IG)) return;
  if (RUNCOM.IDEBUG != 0 || LEVELS.count == 0) return;
  const double POWER = resultRowContext().POWER;
  printLevelLines(LEVELS,
                  [&mixed, POWER](double d) {
                    const MillingtonSum sum = mixed.fields.at(d);
                    return sum.holds ? fieldWithPower_dB(sum.E, POWER) : std::nan("");
                  },
                  DMIN, DMAX);
}

std::shared_ptr<const MIXED_SAVE> mixedPathState() {
  return std::make_shared<const MIXED_SAVE>(mixedState());
}

void useMixedPathState(const MIXED_SAVE& state) { mixedState() = state; }

}  // namespace terfld
