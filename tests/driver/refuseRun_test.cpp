#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/areas.h"
#include "driver/driver.h"
#include "driver/runParameters.h"

namespace terfld {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Atmospheres whose earth-radius factor is exactly infinite, found by hand
// (walking the scale height, and the frequency, ulp by ulp) and written
// with the digits that read back as those doubles:
// - ANS 553, HSCALE 3.5187182886888: DEL = 553 x 1.9999999949504854e-06 and
//   SC = 3185 / HSCALE make DEL (1 - SC) round to -1 exactly;
// - ANS 275, HSCALE 2, FREQ 0.04473473833183: the DEL that MODIFY forms for
//   vertical polarisation does the same, while PROF's DEL (SC - 1) is 0.875325.
constexpr double kDuctANS = 553.0, kDuctHSCALE = 3.5187182886888;
constexpr double kVerticalANS = 275.0, kVerticalHSCALE = 2.0, kVerticalFREQ = 0.04473473833183;

TEST(RefuseRun, TheChosenAtmospheresMakeAnExactZero) {
  // Hand check in double arithmetic, as the atmosphere constants form them.
  const double c = 1.9999999949504854e-06;
  const double del = kDuctANS * c, sc = 3185.0 / kDuctHSCALE;
  EXPECT_EQ(1.0 + del * (1.0 - sc), 0.0);

  const double delV = kVerticalANS * c, scV = 3185.0 / kVerticalHSCALE;
  const double ak = 0.02094395 * kVerticalFREQ, ak2 = ak * ak;
  const double delM = delV * (1.0 + scV * scV / (ak2 * 20283450720256.0));
  EXPECT_EQ(1.0 + delM * (1.0 - scV), 0.0);
  EXPECT_NEAR(1.0 + delV * (1.0 - scV), 0.124675, 1e-6);  // PROF's own factor is finite
}

struct RefusalCase {
  std::function<void(RunParameters&)> change;
  bool refused;
  const char* source;
};

TEST(RefuseRun, DecisionTable) {
  const RefusalCase cases[] = {
      {[](RunParameters&) {}, false, "the defaults run"},
      {[](RunParameters& r) { r.FREQ = 0.0; }, true, "FREQ 0 would divide by zero"},
      {[](RunParameters& r) { r.FREQ = -1.0; }, true, "negative FREQ"},
      {[](RunParameters& r) { r.FREQ = 1e-300; r.DMAX = 1e300; }, false,
       "a tiny but positive FREQ with a DMAX beyond two wavelengths"},
      {[](RunParameters& r) { r.HSCALE = 0.0; }, true, "HSCALE 0 would divide by zero"},
      {[](RunParameters& r) { r.HSCALE = -7.35; }, true, "negative HSCALE"},
      {[](RunParameters& r) { r.ANS = -1.0; }, true, "negative ANS"},
      {[](RunParameters& r) { r.ANS = 0.0; }, false, "ANS 0 is the bare earth"},
      {[](RunParameters& r) { r.EPSLON = 0.999; }, true, "EPSLON below 1"},
      {[](RunParameters& r) { r.EPSLON = 1.0; r.SIGMA = 0.0; }, false,
       "EPSLON 1 with SIGMA 0: NES - 1 = 0, a zero ground term, no division"},
      {[](RunParameters& r) { r.SIGMA = -0.001; }, true, "negative SIGMA"},
      {[](RunParameters& r) { r.SIGMA = -0.0; }, false, "SIGMA -0 is not below 0"},
      {[](RunParameters& r) { r.LOGLIN = 2; }, true, "LOGLIN 2"},
      {[](RunParameters& r) { r.LOGLIN = -1; }, true, "LOGLIN -1"},
      {[](RunParameters& r) { r.DSTEP = 0.0; }, true, "arithmetic step 0 does not advance"},
      {[](RunParameters& r) { r.DSTEP = -10.0; }, true, "negative arithmetic step"},
      {[](RunParameters& r) { r.DSTEP = 1e-9; }, false, "any positive arithmetic step advances"},
      {[](RunParameters& r) { r.LOGLIN = 1; r.DSTEP = 1.0; }, true, "geometric factor 1"},
      {[](RunParameters& r) { r.LOGLIN = 1; r.DSTEP = 0.5; }, true, "geometric factor below 1"},
      {[](RunParameters& r) { r.LOGLIN = 1; r.DSTEP = 1.5; }, false, "geometric factor 1.5"},
      {[](RunParameters& r) { r.DMAX = 9.99; }, true, "DMAX below DMIN"},
      {[](RunParameters& r) { r.DMAX = 10.0; }, false, "DMAX equal to DMIN gives one distance"},
      {[](RunParameters& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 59.0; }, true,
       "hand: at 0.01 MHz DMIN is raised to 60.0000024 km, beyond DMAX 59"},
      {[](RunParameters& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 60.000003; }, false,
       "hand: DMAX just above the raised DMIN of 60.0000024 km"},
      {[](RunParameters& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 60.000002; }, true,
       "hand: DMAX just below the raised DMIN"},
      {[](RunParameters& r) { r.DMIN = -5.0; r.DMAX = 0.7; }, false,
       "hand: a negative DMIN is raised to 0.6 km (two wavelengths at 1 MHz)"},
      {[](RunParameters& r) { r.HRR(1) = -0.5; }, true, "a negative receiver height"},
      {[](RunParameters& r) { r.JT = 3; r.HTT(2) = 10.0; r.HTT(3) = -1.0; }, true,
       "a negative third transmitter height"},
      {[](RunParameters& r) { r.JT = 1; r.HTT(2) = -1.0; }, false,
       "a negative height beyond the count is not used"},
      {[](RunParameters& r) { r.JR = 0; }, false, "JR 0 runs (no pair, no table)"},
      {[](RunParameters& r) { r.HRR(1) = 0.0; }, false, "a terminal on the ground"},
      {[](RunParameters& r) { r.IPOLRN = 3; }, false, "IPOLRN 3 is treated as horizontal"},
      {[](RunParameters& r) { r.ANS = 400.0; r.HSCALE = 2.0; }, false,
       "a ducting layer, 1 + DEL (1 - SC) = -0.27, is the mode solver's business"},
      {[](RunParameters& r) { r.ANS = kDuctANS; r.HSCALE = kDuctHSCALE; }, true,
       "hand: 1 + DEL (1 - SC) exactly 0"},
      {[](RunParameters& r) { r.ANS = kDuctANS; r.HSCALE = std::nextafter(kDuctHSCALE, 0.0); },
       false, "hand: one ulp of HSCALE off the exact zero"},
      {[](RunParameters& r) {
         r.ANS = kVerticalANS; r.HSCALE = kVerticalHSCALE; r.FREQ = kVerticalFREQ;
       },
       true, "hand: vertical polarisation, MODIFY's 1 + DEL (1 - SC) exactly 0"},
      {[](RunParameters& r) {
         r.ANS = kVerticalANS; r.HSCALE = kVerticalHSCALE; r.FREQ = kVerticalFREQ; r.IPOLRN = 2;
       },
       false, "hand: the same atmosphere horizontally polarised is finite"},
      {[](RunParameters& r) { r.FREQ = kNaN; }, true, "FREQ NaN"},
      {[](RunParameters& r) { r.FREQ = kInf; }, true, "FREQ infinite"},
      {[](RunParameters& r) { r.EPSLON = kInf; }, true, "EPSLON infinite"},
      {[](RunParameters& r) { r.SIGMA = kNaN; }, true, "SIGMA NaN"},
      {[](RunParameters& r) { r.DMIN = kNaN; }, true, "DMIN NaN"},
      {[](RunParameters& r) { r.DMIN = -kInf; }, true, "DMIN minus infinity"},
      {[](RunParameters& r) { r.DSTEP = kNaN; }, true, "DSTEP NaN"},
      {[](RunParameters& r) { r.DMAX = kInf; }, true, "DMAX infinite"},
      {[](RunParameters& r) { r.ANS = kNaN; }, true, "ANS NaN"},
      {[](RunParameters& r) { r.HSCALE = kInf; }, true, "HSCALE infinite"},
      {[](RunParameters& r) { r.HTT(1) = kNaN; }, true, "HTT(1) NaN"},
      {[](RunParameters& r) { r.HRR(1) = kInf; }, true, "HRR(1) infinite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    RunParameters run;
    c.change(run);
    EXPECT_EQ(run.refused(), c.refused);
  }
}

TEST(RefuseRun, ChangesNothing) {
  // The check only reads: the run areas and the parameters stay as they were.
  RUNCOM.AK = 1.25;
  ATMCOM.DEL = -3.0;
  RunParameters run;
  run.FREQ = 0.01;
  run.DMIN = 1.0;
  EXPECT_FALSE(run.refused());
  EXPECT_EQ(run.DMIN, 1.0);
  EXPECT_EQ(RUNCOM.AK, 1.25);
  EXPECT_EQ(ATMCOM.DEL, -3.0);
}

}  // namespace
}  // namespace terfld
