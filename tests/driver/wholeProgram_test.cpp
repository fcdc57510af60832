#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"

namespace terfld {
namespace {

// The listing of the program for the deck; the program must end with status 0.
std::string runProgram(const std::string& deck) {
  const test::ProgramRun run = test::runTerfld(deck);
  EXPECT_EQ(run.status, 0);
  return run.listing;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The banner and the plain blocks of a run (IDEBUG 0) up to the end of the
// distance block, line by line as the layouts put them (each record starts
// a new line; 21X after the carriage control shows 20 blanks). The fields
// are given as printed: F6.2, F6.3, F10.3, 1P D10.4 and three F10.3.
struct PlainFields {
  const char* refractivity = "315.00";
  const char* scaleHeight = " 7.350";
  const char* permittivity = "    70.000";
  const char* conductivity = "5.0000D+00";
  const char* polarisation = "VERTICAL POLARISATION";
  const char* dmin = "    10.000";
  const char* dmax = "   200.000";
  const char* dstep = "    10.000";
};

std::string plainListing(const PlainFields& f) {
  std::string text =
      "******TERFLD  (RELEASE 2 AT 23/10/1985 )********\n"
      "TERFLD GROUND-WAVE FIELD STRENGTH PROGRAM\n"
      "C++ EDITION\n"
      "\n"
      "TERFLD COMPUTES FIELD STRENGTH-DISTANCE VARIATIONS\n"
      "FOR A HOMOGENEOUS CURVED EARTH WITH EXPONENTIALLY\n"
      "DECREASING REFRACTIVE INDEX\n"
      "\n"
      "\n" +
      blanks(20) + "ATMOSPHERIC CONSTANTS\n" +
      blanks(24) + "REFRACTIVITY =" + f.refractivity + "  (N-UNITS)\n" +
      blanks(24) + "SCALE HEIGHT =" + f.scaleHeight + "  KM\n"
      "\n" +
      blanks(20) + "GROUND CONSTANTS\n" +
      blanks(24) + "RELATIVE PERMITTIVITY =" + f.permittivity + "\n" +
      blanks(24) + "CONDUCTIVITY =" + f.conductivity + "  SIEMENS/METRE\n";
  if (*f.polarisation) text += std::string("\n") + blanks(20) + f.polarisation + "\n";
  return text + "\n" + blanks(20) + "MINIMUM DISTANCE =" + f.dmin + "  KILOMETRES\n" +
         blanks(20) + "MAXIMUM DISTANCE =" + f.dmax + "  KILOMETRES\n" + blanks(20) +
         "DSTEP            =" + f.dstep + "  KILOMETRES";
}

const std::string kClosing = "\nStop - Program terminated.\n";

TEST(WholeProgram, DeckOfJustGo) {
  // The defaults: 315 N-units, 7.35 km, permittivity 70, 5 S/m, vertical,
  // 10 to 200 km by 10 km. The table that follows is the field routines'.
  const std::string out = runProgram("GO\n");
  const std::string want = plainListing({});
  EXPECT_EQ(out.substr(0, want.size()), want);
  EXPECT_EQ(out.substr(want.size(), 1), "\n") << "the distance block ends its line";
}

struct RefusalDeck {
  const char* deck;
  std::string message;  // the text after "*** RUN NOT MADE: "
  PlainFields later;    // the run made after the refusal, with no height pair
  const char* source;
};

TEST(WholeProgram, RefusedRunsAndTheDeckGoesOn) {
  // Each deck has a GO that is refused, then changes a keyword and runs
  // again with no receiver height (HRR directly followed by GO), so that
  // the second run prints its blocks and no table. The refusal is one line
  // after an empty one (control 0); the keyword after it takes effect; the
  // error count is not touched, so the listing ends with the closing line
  // alone. Field texts by hand: F6.3 of 9.5 is " 9.500", 1P D10.4 of 0.01
  // is 1.0000D-02, two wavelengths at 0.04473473833183 MHz are 13.4124 km.
  auto fields = [](auto change) {
    PlainFields f;
    change(f);
    return f;
  };
  const RefusalDeck cases[] = {
      {"FREQ 0\nGO\nFREQ 1 EPSLON 15\nHRR\nGO\n", "FREQ =  0.00000E+00  IS NOT ABOVE 0",
       fields([](PlainFields& f) { f.permittivity = "    15.000"; }), "FREQ 0"},
      {"HSCALE 0 GO HSCALE 9.5 HRR GO", "HSCALE =  0.00000E+00  IS NOT ABOVE 0",
       fields([](PlainFields& f) { f.scaleHeight = " 9.500"; }), "HSCALE 0"},
      {"ANS 553 HSCALE 3.5187182886888 GO ANS 300 HRR GO",
       "HSCALE =  3.51872E+00  MAKES THE EARTH-RADIUS FACTOR INFINITE WITH THIS ANS",
       fields([](PlainFields& f) {
         f.refractivity = "300.00";
         f.scaleHeight = " 3.519";
       }),
       "hand: 1 + DEL (1 - SC) exactly 0"},
      {"ANS 275 HSCALE 2 FREQ 0.04473473833183 GO IPOLRN 2 HRR GO",
       "HSCALE =  2.00000E+00  MAKES THE EARTH-RADIUS FACTOR INFINITE FOR VERTICAL POLARISATION",
       fields([](PlainFields& f) {
         f.refractivity = "275.00";
         f.scaleHeight = " 2.000";
         f.polarisation = "HORIZONTAL POLARISATION";
         f.dmin = "    13.412";
       }),
       "hand: MODIFY's 1 + DEL (1 - SC) exactly 0; horizontally it runs"},
      {"EPSLON 0.5 GO EPSLON 4 HRR GO", "EPSLON =  5.00000E-01  IS BELOW 1",
       fields([](PlainFields& f) { f.permittivity = "     4.000"; }), "EPSLON below 1"},
      {"SIGMA -1 GO SIGMA 0.01 HRR GO", "SIGMA = -1.00000E+00  IS NEGATIVE",
       fields([](PlainFields& f) { f.conductivity = "1.0000D-02"; }), "negative SIGMA"},
      {"ANS -5 GO ANS 0 HRR GO", "ANS = -5.00000E+00  IS NEGATIVE",
       fields([](PlainFields& f) { f.refractivity = "   .00"; }), "negative ANS"},
      {"DMAX 5 GO DMAX 300 HRR GO",
       "DMAX =  5.00000E+00  IS BELOW THE FIRST DISTANCE OF THE TABLE",
       fields([](PlainFields& f) { f.dmax = "   300.000"; }), "DMAX below DMIN"},
      {"LOGLIN 1 DSTEP 1 GO DSTEP 2 HRR GO", "DSTEP =  1.00000E+00  DOES NOT ADVANCE THE DISTANCE",
       fields([](PlainFields& f) { f.dstep = "     2.000"; }), "geometric factor 1"},
      {"DSTEP -10 GO DSTEP 5 HRR GO", "DSTEP = -1.00000E+01  DOES NOT ADVANCE THE DISTANCE",
       fields([](PlainFields& f) { f.dstep = "     5.000"; }), "negative arithmetic step"},
      {"LOGLIN 2 GO LOGLIN 0 DMIN 20 HRR GO", "LOGLIN =            2  IS NEITHER 0 NOR 1",
       fields([](PlainFields& f) { f.dmin = "    20.000"; }), "LOGLIN 2"},
      {"HTT 50 -20 GO HTT 50 HRR GO", "HTT(2) = -2.00000E+01  IS NEGATIVE", PlainFields{},
       "a negative second transmitter height"},
      {"HRR -1 GO HRR GO", "HRR(1) = -1.00000E+00  IS NEGATIVE", PlainFields{},
       "a negative receiver height"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(runProgram(c.deck),
              "\n*** RUN NOT MADE: " + c.message + "\n" + plainListing(c.later) + kClosing);
  }
}

TEST(WholeProgram, RunWithoutHeightPairs) {
  // Design: HRR directly followed by another keyword sets JR to 0 without an
  // error; the run prints its blocks and no table. IPOLRN 3 has no
  // polarisation line.
  PlainFields f;
  f.polarisation = "";
  EXPECT_EQ(runProgram("IPOLRN 3\nHRR\nGO\nSTOP\n"), plainListing(f) + kClosing);
}

}  // namespace
}  // namespace terfld
