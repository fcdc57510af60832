// The run driver and the atmosphere constants.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/types.h"
#include "listing/results.h"

namespace terfld {

// TERFLD: one run with the parameters in force at a GO record.
void TERFLD(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
            const double& FREQ, const double& EPSLON, const double& SIGMA, double& DMIN,
            const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
            const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
            const double& ANS, const double& HSCALE);

// TERFLD over the ground of PATH: with two or more sections the tables are
// those of the mixed path by Millington's method (EPSLON and SIGMA are then
// not used); with fewer, the homogeneous run over EPSLON and SIGMA.
void TERFLD(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
            const double& FREQ, const double& EPSLON, const double& SIGMA, double& DMIN,
            const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
            const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
            const double& ANS, const double& HSCALE, const GroundPath& PATH,
            const ServiceLevels& LEVELS = {});

// The lines that end a table for the levels of LEVEL: where the field, as
// a function of the distance (km), first falls to each level between DMIN
// and DMAX, or that it stays above it, or is below it from DMIN on.
void printLevelLines(const ServiceLevels& LEVELS, const std::function<double(double)>& field,
                     const double& DMIN, const double& DMAX);

// The ground term PSI0 of the ground EPSLON, SIGMA at FREQ (MHz); for
// vertical polarisation MODIFY corrects it, and DEL and CURV in place.
cplx groundTerm(const int4& IPOLRN, const double& FREQ, const double& EPSLON,
                const double& SIGMA, double& DEL, double& CURV);

// The mixed path of a run: the ground constants of its sections in the
// listing; the ground term of each section, PROF's DEL and CURV in ATMCOM
// corrected as for one ground; the table of one height pair.
void printPathListing(const GroundPath& PATH);
void formPathGroundTerms(const int4& IPOLRN, const double& FREQ, const GroundPath& PATH);
// The mixed path of a run and its grounds' fields as the first height pair
// left them: taken from this thread, for the threads that compute the
// later pairs.
struct MIXED_SAVE;
std::shared_ptr<const MIXED_SAVE> mixedPathState();
void useMixedPathState(const MIXED_SAVE& state);

void mixedPathTable(const int4& ICALL, const int4& IG, const double& DMIN, const double& DMAX,
                    const double& DSTEP, const int4& LOGLIN, const int4& JR, const int4& JT,
                    const int4& LR, const int4& LT, const F1<double, 20>& HRM,
                    const F1<double, 20>& HTM, const ServiceLevels& LEVELS);

// The height pairs (LR, LT) of a run in the order they are computed, for JR
// receiver and JT transmitter heights under the pairing rule JHT.
void forEachHeightPair(const int4& JR, const int4& JT, const int4& JHT,
                       const std::function<void(int4 LR, int4 LT)>& visit);

// The modified height (m) of a terminal at height H (m) above the earth.
double modifiedHeight(const double& H);

// The distance rule of a GO record: DMIN (km) becomes two wavelengths,
// 2 x 0.3 / FREQ, when it is not larger.
void raiseDminToTwoWavelengths(const double& FREQ, double& DMIN);

// Checks the parameters of a GO before anything is changed: when the run
// would be meaningless or numerically undefined, prints one "0***" line
// naming the keyword and its value and returns true (the run is not made).
bool refuseRun(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
               const double& FREQ, const double& EPSLON, const double& SIGMA, const double& DMIN,
               const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
               const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
               const double& ANS, const double& HSCALE);

// The grounds of a mixed path's sections after the first under the check
// of refuseRun that depends on the frequency; prints the refusal line and
// returns true when one fails.
bool refusePathGrounds(const double& FREQ, const GroundPath& PATH);

// The first value of a path (by its place in the PATH list, from 1) that a
// run could not use, and why, e.g. "A SECTION LENGTH IS NOT ABOVE 0"; an
// empty reason when the run can use the whole path.
struct PathFault {
  int4 value = 0;
  std::string reason;
};
PathFault pathFault(const GroundPath& PATH);

// POWER, checked at every GO that gives one, after refuseRun: a power that
// is not a finite number above 0 kW prints the refusal line in the form of
// the others and returns true (the run is not made).
bool refusePower(const double& POWER);

// The ground of a run over PATH, or over EPSLON and SIGMA: a path's first
// section (the run check looks at it, and a path of one section is the
// homogeneous run over it), else EPSLON and SIGMA themselves.
struct RunGround {
  double EPSLON = 0, SIGMA = 0;
};
RunGround runGround(const GroundPath& PATH, const double& EPSLON, const double& SIGMA);

// The whole check of a GO, in order: refuseRun over the run's ground, the
// other sections of a path (refusePathGrounds), and POWER when one is given.
// True, with the refusal line printed, when the run is not made.
bool refuseGo(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
              const double& FREQ, const double& EPSLON, const double& SIGMA, const double& DMIN,
              const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
              const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
              const double& ANS, const double& HSCALE, const GroundPath& PATH,
              const std::optional<double>& POWER);

// A GO after NERR input errors: the run is not made, and one "0***" line in
// the form of the other refusals gives the count; always true.
bool refuseRunAfterInputErrors(const int4& NERR);

// PROF: atmosphere constants DEL, SC, CURV from refractivity and scale height.
void PROF(const double& ANS, const double& HSCALE, double& DEL, double& SC, double& CURV);

// MODIFY: vertical-polarisation corrections; the driver passes DEL, CURV and
// PSI0 both as inputs and as outputs.
void MODIFY(const double& DEL, const double& SC, const double& CURV, const cplx& PSI0,
            double& DELOUT, double& CURVOUT, cplx& PSIOUT);

}  // namespace terfld
