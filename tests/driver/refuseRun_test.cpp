#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "common/areas.h"
#include "driver/driver.h"
#include "listing/listing.h"
#include "support/run_arguments.h"

namespace terfld {
namespace {

// NaN compares false with every number, so a range test such as "below 0" lets it pass; the cases
// built on it expect a refusal all the same, with the wording for values that are not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Plus infinity satisfies lower limits such as FREQ above 0 or EPSLON at least 1. For DMIN the
// minus sign is the telling case, since a finite negative DMIN is accepted and merely raised.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Atmospheres whose earth-radius factor is exactly infinite, found by hand
// (walking the scale height, and the frequency, ulp by ulp) and written
// with the digits that read back as those doubles:
// - ANS 553, HSCALE 3.5187182886888: DEL = 553 x 1.9999999949504854e-06 and
//   SC = 3185 / HSCALE make DEL (1 - SC) round to -1 exactly;
// - ANS 275, HSCALE 2, FREQ 0.04473473833183: the DEL that MODIFY forms for
//   vertical polarisation does the same, while PROF's DEL (SC - 1) is 0.875325.
constexpr double kDuctANS = 553.0, kDuctHSCALE = 3.5187182886888;
// FREQ belongs to this set because the vertical DEL depends on it; ANS 275 and HSCALE 2 by
// themselves do not reach the zero.
constexpr double kVerticalANS = 275.0, kVerticalHSCALE = 2.0, kVerticalFREQ = 0.04473473833183;

// Guards the constants themselves: if they stopped giving an exact zero, the infinite-factor cases
// in the tables below would no longer exercise that condition.
TEST(RefuseRun, TheChosenAtmospheresMakeAnExactZero) {
  // Hand check in double arithmetic, as the atmosphere constants form them.
  const double c = 1.9999999949504854e-06;
  // DEL is about 0.001106 and SC about 905.159, so DEL (1 - SC) is about 0.001106 x -904.159,
  // which rounds to -1.
  const double del = kDuctANS * c, sc = 3185.0 / kDuctHSCALE;
  // The comparison is exact on purpose: a sum that is only close to zero gives a large but finite
  // factor, and DecisionTable expects such a run to be accepted one ulp away.
  EXPECT_EQ(1.0 + del * (1.0 - sc), 0.0);

  // By hand: DEL is 0.00055 and SC 1592.5, so DEL (1 - SC) is -0.875325 before the frequency term
  // comes in.
  const double delV = kVerticalANS * c, scV = 3185.0 / kVerticalHSCALE;
  const double ak = 0.02094395 * kVerticalFREQ, ak2 = ak * ak;
  // SC squared is 2536056.25 and the divisor about 1.7805E7, so the bracket is about 1.14243. It
  // lifts DEL from 0.00055 to about 0.00062834, and that times -1591.5 is -1. Regrouping the
  // factors may change the last bit and lose the exact zero.
  const double delM = delV * (1.0 + scV * scV / (ak2 * 20283450720256.0));
  EXPECT_EQ(1.0 + delM * (1.0 - scV), 0.0);
  EXPECT_NEAR(1.0 + delV * (1.0 - scV), 0.124675, 1e-6);  // PROF's own factor is finite
}

// The check's verdict and what it prints, from a fresh listing.
struct Verdict {
  bool refused;
  std::string message;
};
// The reset follows the redirection and precedes the check, so that nothing left over from an
// earlier case can alter the line breaks; MessageLine compares the text from its first character.
Verdict check(const RunArguments& run) {
  std::ostringstream out;
  setListingStream(out);
  resetListing();
  const bool refused = run.refused();
  // The string stream ends with this function, so the listing must not stay directed at it.
  setListingStream(std::cout);
  return {refused, out.str()};
}

struct RefusalCase {
  std::function<void(RunArguments&)> change;
  bool refused;
  // Shown only when an expectation fails, through SCOPED_TRACE; "hand" marks an expected result
  // worked out by hand.
  const char* source;
};

TEST(RefuseRun, DecisionTable) {
  const RefusalCase cases[] = {
      {[](RunArguments&) {}, false, "the defaults run"},
      {[](RunArguments& r) { r.FREQ = 0.0; }, true, "FREQ 0 would divide by zero"},
      {[](RunArguments& r) { r.FREQ = -1.0; }, true, "negative FREQ"},
      {[](RunArguments& r) { r.FREQ = 1e-300; r.DMAX = 1e300; }, true,
       "a tiny but positive FREQ: two wavelengths, and any DMAX not below them, lie beyond "
       "the antipode"},
      {[](RunArguments& r) { r.DMAX = 20010.144; }, false,
       "DMAX short of the antipode, pi/0.000157 = 20010.14429 km (hand)"},
      {[](RunArguments& r) { r.DMAX = 20010.145; }, true, "DMAX beyond the antipode"},
      {[](RunArguments& r) { r.HSCALE = 0.0; }, true, "HSCALE 0 would divide by zero"},
      {[](RunArguments& r) { r.HSCALE = -7.35; }, true, "negative HSCALE"},
      {[](RunArguments& r) { r.ANS = -1.0; }, true, "negative ANS"},
      {[](RunArguments& r) { r.ANS = 0.0; }, false, "ANS 0 is the bare earth"},
      {[](RunArguments& r) { r.EPSLON = 0.999; }, true, "EPSLON below 1"},
      {[](RunArguments& r) { r.EPSLON = 1.0; r.SIGMA = 0.0; }, true,
       "mended fault: EPSLON 1 with SIGMA 0, a ground of air, gave the perfect conductor's field"},
      {[](RunArguments& r) { r.EPSLON = 1.0001; r.SIGMA = 0.0; }, true,
       "mended fault: EPSLON 1.0001 gave exactly the field of EPSLON 1E4"},
      {[](RunArguments& r) { r.EPSLON = 1.999; r.SIGMA = 0.0; }, true, "hand: |NES| 1.999"},
      {[](RunArguments& r) { r.EPSLON = 2.0; r.SIGMA = 0.0; }, false, "hand: |NES| 2"},
      {[](RunArguments& r) { r.EPSLON = 1.0; r.SIGMA = 1e-6; }, true,
       "hand: |1 - 0.018 i| is below 2"},
      {[](RunArguments& r) { r.EPSLON = 1.0; r.SIGMA = 1e-4; }, false,
       "hand: |1 - 1.8 i| = 2.06 at 1 MHz"},
      {[](RunArguments& r) { r.EPSLON = 1e5; }, false, "EPSLON at its bound"},
      {[](RunArguments& r) { r.EPSLON = 1.00001e5; }, true, "EPSLON above 1E5"},
      {[](RunArguments& r) { r.FREQ = 0.01; r.DMAX = 100.0; }, false, "the lowest frequency"},
      {[](RunArguments& r) { r.FREQ = 0.0099; r.DMAX = 100.0; }, true, "below 0.01 MHz"},
      {[](RunArguments& r) { r.FREQ = 300.0; }, false, "the highest frequency"},
      {[](RunArguments& r) { r.FREQ = 300.001; }, true, "above 300 MHz"},
      {[](RunArguments& r) { r.ANS = 999.99; }, false, "ANS at its bound"},
      {[](RunArguments& r) { r.ANS = 999.995; }, true, "ANS that F6.2 prints as 1000.00"},
      {[](RunArguments& r) { r.HSCALE = 99.999; }, false, "HSCALE at its bound"},
      {[](RunArguments& r) { r.HSCALE = 100.0; }, true, "HSCALE above 99.999 km"},
      {[](RunArguments& r) { r.DSTEP = 20010.14; }, false, "a step short of the antipode"},
      {[](RunArguments& r) { r.DSTEP = 20010.15; }, true, "a step beyond the antipode"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 1e5; }, false, "a factor of 1E5"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 1.00001e5; }, true, "a factor above 1E5"},
      {[](RunArguments& r) { r.HRR(1) = 30000.0; }, false, "a terminal at the top, 30 km"},
      {[](RunArguments& r) { r.HTT(1) = 30000.1; }, true, "a terminal above 30 km"},
      {[](RunArguments& r) { r.IPOLRN = 2; r.SIGMA = 1e9; }, false,
       "horizontal polarisation over a ground of any conductivity"},
      {[](RunArguments& r) { r.SIGMA = -0.001; }, true, "negative SIGMA"},
      {[](RunArguments& r) { r.SIGMA = -0.0; }, false, "SIGMA -0 is not below 0"},
      {[](RunArguments& r) { r.LOGLIN = 2; }, true, "LOGLIN 2"},
      {[](RunArguments& r) { r.LOGLIN = -1; }, true, "LOGLIN -1"},
      {[](RunArguments& r) { r.DSTEP = 0.0; }, true, "arithmetic step 0 does not advance"},
      {[](RunArguments& r) { r.DSTEP = -10.0; }, true, "negative arithmetic step"},
      {[](RunArguments& r) { r.DSTEP = 2.0e-4; }, false,
       "hand: (200 - 10) / 2E-4 + 1 = 950001 distances, within the bound"},
      {[](RunArguments& r) { r.DSTEP = 1.8e-4; }, true,
       "hand: 1055557 distances from 10 to 200 km: more than a million"},
      {[](RunArguments& r) { r.DSTEP = 1e-320; }, true,
       "a step that does not change DMAX does not advance the distances near it"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 1.0000000000000002; }, true,
       "the smallest factor above 1: far more than a million distances"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 1.0; }, true, "geometric factor 1"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 0.5; }, true, "geometric factor below 1"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 1.5; }, false, "geometric factor 1.5"},
      {[](RunArguments& r) { r.DMAX = 9.99; }, true, "DMAX below DMIN"},
      {[](RunArguments& r) { r.DMAX = 10.0; }, false, "DMAX equal to DMIN gives one distance"},
      {[](RunArguments& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 59.0; }, true,
       "hand: at 0.01 MHz DMIN is raised to 60.0000024 km, beyond DMAX 59"},
      {[](RunArguments& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 60.000003; }, false,
       "hand: DMAX just above the raised DMIN of 60.0000024 km"},
      {[](RunArguments& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 60.000002; }, true,
       "hand: DMAX just below the raised DMIN"},
      {[](RunArguments& r) { r.DMIN = -5.0; r.DMAX = 0.7; }, false,
       "hand: a negative DMIN is raised to 0.6 km (two wavelengths at 1 MHz)"},
      {[](RunArguments& r) { r.HRR(1) = -0.5; }, true, "a negative receiver height"},
      {[](RunArguments& r) { r.JT = 3; r.HTT(2) = 10.0; r.HTT(3) = -1.0; }, true,
       "a negative third transmitter height"},
      {[](RunArguments& r) { r.JT = 1; r.HTT(2) = -1.0; }, false,
       "a negative height beyond the count is not used"},
      {[](RunArguments& r) { r.JR = 0; }, false, "JR 0 runs (no pair, no table)"},
      {[](RunArguments& r) { r.HRR(1) = 0.0; }, false, "a terminal on the ground"},
      {[](RunArguments& r) { r.IPOLRN = 3; }, true,
       "mended fault: IPOLRN 3 ran as horizontal with the vertical loss constant"},
      {[](RunArguments& r) { r.IPOLRN = 0; }, true, "IPOLRN 0"},
      {[](RunArguments& r) { r.IPOLRN = 2; }, false, "IPOLRN 2, horizontal"},
      {[](RunArguments& r) { r.ANS = 400.0; r.HSCALE = 2.0; }, false,
       "a ducting layer, 1 + DEL (1 - SC) = -0.27, is the mode solver's business"},
      {[](RunArguments& r) { r.ANS = kDuctANS; r.HSCALE = kDuctHSCALE; }, true,
       "hand: 1 + DEL (1 - SC) exactly 0"},
      {[](RunArguments& r) { r.ANS = kDuctANS; r.HSCALE = std::nextafter(kDuctHSCALE, 0.0); },
       false, "hand: one ulp of HSCALE off the exact zero"},
      {[](RunArguments& r) {
         r.ANS = kVerticalANS; r.HSCALE = kVerticalHSCALE; r.FREQ = kVerticalFREQ;
       },
       true, "hand: vertical polarisation, MODIFY's 1 + DEL (1 - SC) exactly 0"},
      {[](RunArguments& r) {
         r.ANS = kVerticalANS; r.HSCALE = kVerticalHSCALE; r.FREQ = kVerticalFREQ; r.IPOLRN = 2;
       },
       false, "hand: the same atmosphere horizontally polarised is finite"},
      {[](RunArguments& r) { r.FREQ = kNaN; }, true, "FREQ NaN"},
      {[](RunArguments& r) { r.FREQ = kInf; }, true, "FREQ infinite"},
      {[](RunArguments& r) { r.EPSLON = kInf; }, true, "EPSLON infinite"},
      {[](RunArguments& r) { r.SIGMA = kNaN; }, true, "SIGMA NaN"},
      {[](RunArguments& r) { r.DMIN = kNaN; }, true, "DMIN NaN"},
      {[](RunArguments& r) { r.DMIN = -kInf; }, true, "DMIN minus infinity"},
      {[](RunArguments& r) { r.DSTEP = kNaN; }, true, "DSTEP NaN"},
      {[](RunArguments& r) { r.DMAX = kInf; }, true, "DMAX infinite"},
      {[](RunArguments& r) { r.ANS = kNaN; }, true, "ANS NaN"},
      {[](RunArguments& r) { r.HSCALE = kInf; }, true, "HSCALE infinite"},
      {[](RunArguments& r) { r.HTT(1) = kNaN; }, true, "HTT(1) NaN"},
      {[](RunArguments& r) { r.HRR(1) = kInf; }, true, "HRR(1) infinite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    RunArguments run;
    c.change(run);
    const Verdict v = check(run);
    EXPECT_EQ(v.refused, c.refused);
    EXPECT_EQ(v.message.empty(), !c.refused) << "one line exactly when refused: " << v.message;
  }
}

TEST(RefuseRun, ChangesNothing) {
  // The check only reads: the run areas and the parameters stay as they were.
  RUNCOM.AK = 1.25;
  // This value and the one in RUNCOM are arbitrary markers in shared areas and are not put back
  // afterwards, so another test must set what it needs itself.
  ATMCOM.DEL = -3.0;
  RunArguments run;
  // At this frequency the first distance is raised from 1 km to 60.0000024 km. A check that stored
  // the raised value in the arguments would fail the DMIN comparison below.
  run.FREQ = 0.01;
  run.DMIN = 1.0;
  EXPECT_FALSE(check(run).refused);
  EXPECT_EQ(run.DMIN, 1.0);
  EXPECT_EQ(RUNCOM.AK, 1.25);
  EXPECT_EQ(ATMCOM.DEL, -3.0);
}

struct MessageCase {
  std::function<void(RunArguments&)> change;
  // The text from the keyword to the end of the line, without the common prefix. Blanks count: in
  // I13 the value 2 takes twelve blanks and a digit, in A13 NAN takes ten blanks.
  std::string line;
  const char* source;
};

TEST(RefuseRun, MessageLine) {
  // Hand, from the layouts ("0*** RUN NOT MADE: ", A, " =", 1P, E13.5, 2X, A)
  // and the same with I13 or A13 for the value: the control 0 gives one
  // empty line (none is open before it here), 1P E13.5 shows one digit
  // before the point and five after. Only the first reason, in the order of
  // the keyword table, is printed; an accepted run prints nothing.
  const MessageCase cases[] = {
      {[](RunArguments& r) { r.FREQ = 0.0; }, "FREQ =  0.00000E+00  IS NOT ABOVE 0", "FREQ 0"},
      {[](RunArguments& r) { r.HSCALE = 0.0; }, "HSCALE =  0.00000E+00  IS NOT ABOVE 0",
       "HSCALE 0"},
      {[](RunArguments& r) { r.ANS = -1.0; }, "ANS = -1.00000E+00  IS NEGATIVE", "negative ANS"},
      {[](RunArguments& r) { r.EPSLON = 0.5; }, "EPSLON =  5.00000E-01  IS BELOW 1", "EPSLON 0.5"},
      {[](RunArguments& r) { r.SIGMA = -0.01; }, "SIGMA = -1.00000E-02  IS NEGATIVE",
       "negative SIGMA"},
      {[](RunArguments& r) { r.LOGLIN = 2; }, "LOGLIN =            2  IS NEITHER 0 NOR 1",
       "LOGLIN 2 in I13"},
      {[](RunArguments& r) { r.IPOLRN = -1; }, "IPOLRN =           -1  IS NEITHER 1 NOR 2",
       "IPOLRN -1 in I13"},
      {[](RunArguments& r) { r.DSTEP = 0.0; },
       "DSTEP =  0.00000E+00  DOES NOT ADVANCE THE DISTANCE", "arithmetic step 0"},
      {[](RunArguments& r) { r.LOGLIN = 1; r.DSTEP = 1.0; },
       "DSTEP =  1.00000E+00  DOES NOT ADVANCE THE DISTANCE", "geometric factor 1"},
      {[](RunArguments& r) { r.DMAX = 5.0; },
       "DMAX =  5.00000E+00  IS BELOW THE FIRST DISTANCE OF THE TABLE", "DMAX below DMIN"},
      {[](RunArguments& r) { r.FREQ = 0.01; r.DMIN = 1.0; r.DMAX = 59.0; },
       "DMAX =  5.90000E+01  IS BELOW THE FIRST DISTANCE OF THE TABLE: DMIN IS RAISED TO TWO "
       "WAVELENGTHS, 6.00000E+01 KM",
       "mended fault: the raised DMIN is named (2 x 0.3 / 0.01 = 60.0000024 km)"},
      {[](RunArguments& r) { r.FREQ = 1e5; }, "FREQ =  1.00000E+05  IS ABOVE 300 MHZ, THE HIGHEST "
       "FREQUENCY OF THE METHOD", "FREQ 1E5"},
      {[](RunArguments& r) { r.FREQ = 0.001; r.DMAX = 1000.0; }, "FREQ =  1.00000E-03  IS BELOW "
       "0.01 MHZ, THE LOWEST FREQUENCY OF THE METHOD", "FREQ 0.001"},
      {[](RunArguments& r) { r.EPSLON = 1.0; r.SIGMA = 0.0; },
       "EPSLON =  1.00000E+00  WITH THIS SIGMA MAKES A GROUND TOO CLOSE TO AIR: |EPSLON - I 60 "
       "SIGMA LAMBDA| IS BELOW 2", "a ground of air"},
      {[](RunArguments& r) { r.HRR(1) = 1e6; },
       "HRR(1) =  1.00000E+06  IS ABOVE 30000 M, THE TOP OF THE ATMOSPHERE MODEL", "1E6 m"},
      {[](RunArguments& r) { r.ANS = 1000.0; }, "ANS =  1.00000E+03  IS ABOVE 999.99 N-UNITS",
       "ANS 1000"},
      {[](RunArguments& r) { r.HSCALE = 1e300; }, "HSCALE =  1.00000+300  IS ABOVE 99.999 KM",
       "HSCALE 1E300, a three-digit exponent"},
      {[](RunArguments& r) { r.EPSLON = 1e6; }, "EPSLON =  1.00000E+06  IS ABOVE 1.0E5",
       "EPSLON 1E6"},
      {[](RunArguments& r) { r.HRR(1) = -3.0; }, "HRR(1) = -3.00000E+00  IS NEGATIVE",
       "negative receiver height"},
      {[](RunArguments& r) { r.JT = 2; r.HTT(2) = -0.5; }, "HTT(2) = -5.00000E-01  IS NEGATIVE",
       "the second transmitter height"},
      {[](RunArguments& r) { r.ANS = kDuctANS; r.HSCALE = kDuctHSCALE; },
       "HSCALE =  3.51872E+00  MAKES THE EARTH-RADIUS FACTOR INFINITE WITH THIS ANS",
       "exact zero of 1 + DEL (1 - SC)"},
      {[](RunArguments& r) {
         r.ANS = kVerticalANS; r.HSCALE = kVerticalHSCALE; r.FREQ = kVerticalFREQ;
       },
       "HSCALE =  2.00000E+00  MAKES THE EARTH-RADIUS FACTOR INFINITE FOR VERTICAL POLARISATION",
       "exact zero with MODIFY's DEL"},
      {[](RunArguments& r) { r.FREQ = kNaN; }, "FREQ =          NAN  IS NOT A FINITE NUMBER",
       "NaN in A13"},
      {[](RunArguments& r) { r.DMIN = -kInf; }, "DMIN =    -INFINITY  IS NOT A FINITE NUMBER",
       "minus infinity in A13"},
      {[](RunArguments& r) { r.FREQ = 0.0; r.HSCALE = 0.0; },
       "FREQ =  0.00000E+00  IS NOT ABOVE 0", "FREQ stands before HSCALE"},
      {[](RunArguments& r) { r.LOGLIN = 5; r.FREQ = -1.0; },
       "LOGLIN =            5  IS NEITHER 0 NOR 1", "LOGLIN stands before FREQ"},
      {[](RunArguments& r) { r.EPSLON = 0.5; r.SIGMA = -1.0; },
       "EPSLON =  5.00000E-01  IS BELOW 1", "EPSLON stands before SIGMA"},
      {[](RunArguments& r) { r.HRR(1) = -1.0; r.DMAX = 1.0; },
       "DMAX =  1.00000E+00  IS BELOW THE FIRST DISTANCE OF THE TABLE",
       "DMAX stands before HRR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    RunArguments run;
    c.change(run);
    EXPECT_EQ(check(run).message, "\n*** RUN NOT MADE: " + c.line);
  }
  EXPECT_EQ(check(RunArguments{}).message, "") << "the defaults are accepted without a word";
}

}  // namespace
}  // namespace terfld
