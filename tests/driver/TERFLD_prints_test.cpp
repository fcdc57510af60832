#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "support/run_arguments.h"

namespace terfld {
namespace {

// The listing of one driver run, from a fresh listing (no line open), with
// the last line left open as the driver leaves it.
std::string listingOf(RunArguments& run) {
  std::ostringstream out;
  setListingStream(out);
  resetListing();
  run.terfld();
  setListingStream(std::cout);
  return out.str();
}

// Printed lines joined by line ends. Each record ends the line before it,
// so the text has no line end after its last line; a record with control 0
// shows as an empty line before its text, one with 1 as a form feed at the
// start of its line.
std::string lines(std::initializer_list<std::string> text) {
  std::string all;
  for (const std::string& line : text) {
    if (&line != text.begin()) all += '\n';
    all += line;
  }
  return all;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Every expected line below is derived by hand from the layouts of the
// driver, PROF and MODIFY: nX after the carriage control shows n - 1 blanks,
// so "21X, text" starts the text in column 21; E15.7 of 315 is three blanks
// and .3150000E+03; numbers are the formulas evaluated by hand (K0 =
// 1/(1 + DEL (1 - SC)) = 1.3743249, MODIFY's DEL = 6.3001329E-4 and K0 =
// 1.3743357, PSI0 = sqrt(69 - 90000 i)/(70 - 90000 i) = (2.357952E-3,
// 2.356092E-3) less 2.045E-6 i, HRM(100 m) = 99.999215008).
const std::string kBanner = lines({
    "******TERFLD  (RELEASE 2 AT 23/10/1985 )********",
    "TERFLD GROUND-WAVE FIELD STRENGTH PROGRAM",
    "C++ EDITION",
    "",
    "TERFLD COMPUTES FIELD STRENGTH-DISTANCE VARIATIONS",
    "FOR A HOMOGENEOUS CURVED EARTH WITH EXPONENTIALLY",
    "DECREASING REFRACTIVE INDEX",
});

const std::string kPlainBlocks = lines({
    "",
    "",
    blanks(20) + "ATMOSPHERIC CONSTANTS",
    blanks(24) + "REFRACTIVITY =315.00  (N-UNITS)",
    blanks(24) + "SCALE HEIGHT = 7.350  KM",
    "",
    blanks(20) + "GROUND CONSTANTS",
    blanks(24) + "RELATIVE PERMITTIVITY =    70.000",
    blanks(24) + "CONDUCTIVITY =5.0000D+00  SIEMENS/METRE",
});

const std::string kDistances = lines({
    "",
    blanks(20) + "MINIMUM DISTANCE =    10.000  KILOMETRES",
    blanks(20) + "MAXIMUM DISTANCE =   200.000  KILOMETRES",
    blanks(20) + "DSTEP            =    10.000  KILOMETRES",
});

const std::string kVertical = lines({"", blanks(20) + "VERTICAL POLARISATION"});

// The default run without height pairs (JR = 0), so that the listing is the
// driver's alone.
RunArguments withoutPairs(int4 IDEBUG) {
  RunArguments run;
  run.IDEBUG = IDEBUG;
  run.JR = 0;
  return run;
}

TEST(TERFLDListing, PlainRunOfTheDefaults) {
  RunArguments run = withoutPairs(0);
  EXPECT_EQ(listingOf(run), kBanner + "\n" + kPlainBlocks + "\n" + kVertical + "\n" + kDistances);
}

TEST(TERFLDListing, PolarisationLine) {
  // Design: 2 prints HORIZONTAL POLARISATION, any value other than 1 and 2
  // no polarisation line at all.
  struct PolarisationCase { int4 IPOLRN; std::string line; const char* source; };
  const PolarisationCase cases[] = {
      {2, "\n" + lines({"", blanks(20) + "HORIZONTAL POLARISATION"}), "design: horizontal"},
      {3, "", "design: IPOLRN 3 has no polarisation line"},
      {0, "", "hand: IPOLRN 0 neither"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    RunArguments run = withoutPairs(0);
    run.IPOLRN = c.IPOLRN;
    EXPECT_EQ(listingOf(run), kBanner + "\n" + kPlainBlocks + c.line + "\n" + kDistances);
  }
}

TEST(TERFLDListing, NegativePrintLevelShowsOnlyTheBanner) {
  // Design: the banner is printed always; a negative IDEBUG gives neither
  // the listing blocks nor the debug prints.
  for (const int4 ipol : {1, 2}) {
    RunArguments run = withoutPairs(-1);
    run.IPOLRN = ipol;
    run.JR = 3;
    run.JT = 0;
    EXPECT_EQ(listingOf(run), kBanner);
  }
}

// The debug prints of the defaults with one receiver height (100 m) and no
// transmitter height, at level 1; level 2 adds the TERFLD-219 and
// TERFLD-229 lines at their places.
std::string debugListing(int4 level) {
  const std::string echo = lines({
      "",
      "NS=   .3150000E+03   HSCALE=   .7350000E+01   DEL=   .6300000E-03   SC=   "
      ".4333333E+03   K0=   .1374325E+01",
      "PROF-329",
      // The list-directed echo: 79 columns a line; FREQ's 24-column value
      // does not fit after FREQ (22 left), SIGMA's after SIGMA (17 left) ...
      "IG           0 IDEBUG           " + std::to_string(level) + " IPOLRN           1 FREQ",
      "       1.000000000000000 EPSLON       70.000000000000000 SIGMA",
      "       5.000000000000000 DMIN       10.000000000000000 DSTEP",
      "      10.000000000000000 DMAX      200.000000000000000 JR           1 JT",
      "          0 JHT           1 TERFLD-198",
      "\fVERTICAL POLARISATION TERFLD-201",
      "FREQUENCY=   .1000000E+01  MHZ",
      "GROUND CONSTANTS      EPSLON=   .7000000E+02      SIGMA=   .5000000E+01  S/M TERFLD-205",
  });
  const std::string ak = lines({"AK    =   .2094395E-01 TERFLD-219"});
  const std::string modify = lines({
      "MODIFIED VALUES FOR VERTICAL POLARISATION   DEL=   .6300133E-03   K0=   .1374336E+01 "
      "MODIFY-368",
  });
  const std::string groundTerm = lines({
      "NES   =(  .7000000E+02, -.9000000E+05)",
      "PSI0  =(  .2357952E-02,  .2354047E-02) TERFLD-229",
  });
  // The height prints stop at the first field without a value: no tags.
  const std::string heights = lines({
      "",
      "TERMINAL HEIGHTS IN METRES",
      "HRR=   .1000000E+03",
      "HTT=",
      "",
      "MODIFIED TERMINAL HEIGHTS",
      "HR=   .9999922E+02",
      "HTT=",
  });
  std::string all = kBanner + "\n" + echo + "\n";
  if (level == 2) all += ak + "\n";
  all += modify + "\n";
  if (level == 2) all += groundTerm + "\n";
  return all + heights;
}

TEST(TERFLDListing, DebugPrints) {
  for (const int4 level : {1, 2}) {
    SCOPED_TRACE(level);
    RunArguments run;
    run.IDEBUG = level;
    run.JT = 0;
    EXPECT_EQ(listingOf(run), debugListing(level));
  }
}

TEST(TERFLDListing, GroundTermAtLevelTwo) {
  // Design: IPOLRN 2 prints TERFLD-203 on a new page and IPOLRN 3 neither 201
  // nor 203; both keep the horizontal term PSI0 = sqrt(NES - 1) = (212.2134,
  // -212.0507) by hand and call no MODIFY. Vertically, with ANS 0 MODIFY
  // changes nothing, so PSI0 is sqrt(NES - 1)/NES itself: (2.357952E-3,
  // 2.356092E-3).
  struct GroundCase {
    int4 IPOLRN;
    double ANS;
    const char* polarisationLine;  // empty: none of 201 and 203
    bool modify;
    const char* psi0;
    const char* source;
  };
  const GroundCase cases[] = {
      {2, 315.0, "\fHORIZONTAL POLARISATION TERFLD-203\n", false,
       "PSI0  =(  .2122134E+03, -.2120507E+03) TERFLD-229", "design: horizontal"},
      {3, 315.0, "", false, "PSI0  =(  .2122134E+03, -.2120507E+03) TERFLD-229",
       "design: IPOLRN 3 uses the horizontal ground term"},
      {1, 0.0, "\fVERTICAL POLARISATION TERFLD-201\n", true,
       "PSI0  =(  .2357952E-02,  .2356092E-02) TERFLD-229",
       "design: sqrt(NES - 1)/NES, which MODIFY leaves alone without refractivity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    RunArguments run = withoutPairs(2);
    run.IPOLRN = c.IPOLRN;
    run.ANS = c.ANS;
    const std::string text = listingOf(run);
    EXPECT_EQ(text.find("MODIFY-368") != std::string::npos, c.modify);
    EXPECT_EQ(text.find("POLARISATION TERFLD-20") != std::string::npos, *c.polarisationLine != 0);
    if (*c.polarisationLine) {
      EXPECT_NE(text.find(c.polarisationLine), std::string::npos);
    }
    EXPECT_NE(text.find(std::string("\n") + c.psi0 + "\n"), std::string::npos) << text;
  }
}

TEST(TERFLDListing, HeightPrintsSpreadOverLines) {
  // Design: seven heights a line, later lines start with 4X (three visible
  // blanks); nine heights fill the first line and two of the second, and
  // the output stops before the closing tag. Heights 1 to 9 m, E15.7 each.
  RunArguments run = withoutPairs(1);
  run.JR = 9;
  run.JT = 0;
  for (int j = 1; j <= 9; ++j) run.HRR(j) = j;
  const std::string text = listingOf(run);
  std::string first = "\nHRR=";
  for (int j = 1; j <= 7; ++j) first += "   ." + std::to_string(j) + "000000E+01";
  const std::string second = "\n   " + std::string("   .8000000E+01   .9000000E+01") + "\nHTT=";
  EXPECT_NE(text.find(first + second), std::string::npos) << text;
  EXPECT_EQ(text.find("TERFLD-242"), std::string::npos);
}

// The receiver and transmitter heights of the table headers, in order.
std::vector<std::string> headerHeights(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("TRANSMITTER HEIGHT =") != std::string::npos ||
        line.find("RECEIVER HEIGHT    =") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

TEST(TERFLDListing, ResidueSeriesHeaderPerPair) {
  // Design: IG negative prints the driver's own header per pair, with the
  // heights as read (not the modified ones), then the (R) marker line in
  // columns 74 to 76. JHT 0 with two heights each walks (1,1), (1,2), (2,1),
  // (2,2). F9.3 of 1 MHz is four blanks and 1.000, F8.1 of 2500 is 2500.0.
  RunArguments run;
  run.IG = -1;
  run.JHT = 0;
  run.JR = 2;
  run.JT = 2;
  run.HRR(1) = 10.0;
  run.HRR(2) = 2500.0;
  run.HTT(1) = 0.0;
  run.HTT(2) = 333.0;
  const std::string text = listingOf(run);
  const std::string header = lines({
      "",
      "",
      blanks(20) + "FREQUENCY =    1.000 MHZ",
      "",
  });
  EXPECT_NE(text.find(kDistances + "\n" + header), std::string::npos);
  const auto pair = [](const char* t, const char* r) {
    return std::vector<std::string>{blanks(20) + "TRANSMITTER HEIGHT =" + t + "  METRES",
                                    blanks(20) + "RECEIVER HEIGHT    =" + r + "  METRES"};
  };
  std::vector<std::string> want;
  for (const auto& p : {pair("      .0", "    10.0"), pair("   333.0", "    10.0"),
                        pair("      .0", "  2500.0"), pair("   333.0", "  2500.0")})
    want.insert(want.end(), p.begin(), p.end());
  EXPECT_EQ(headerHeights(text), want);
  const std::string tail = lines({
      blanks(20) + "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS",
      blanks(20) + "   KM            DB(UV/M)               DB",
      blanks(73) + "(R)",
  });
  EXPECT_NE(text.find(tail), std::string::npos);
}

}  // namespace
}  // namespace terfld
