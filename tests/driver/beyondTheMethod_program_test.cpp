// Decks beyond what the program's methods compute right: each is refused
// with one line naming the keyword, its value and the reason, the summary on
// standard error and status 1, where before it printed wrong fields, or
// asterisks, with status 0. Values at the bounds run and print as numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/listing_reading.h"

namespace terfld {
namespace {

const std::string kClosing = "\nStop - Program terminated.\n";
const std::string kOneRefusal = "terfld: 1 run not made; see the listing\n";

struct RefusedDeck {
  const char* deck;
  std::string line;  // after "*** RUN NOT MADE: "
  const char* source;
};

TEST(BeyondTheMethod, RunsAreRefusedWithTheirReason) {
  // The lines by hand from ("0*** RUN NOT MADE: ", A, " =", 1P, E13.5, 2X, A):
  // an empty line first (control 0, no line open), one digit before the
  // point, a three-digit exponent without its letter.
  const std::string air =
      "WITH THIS SIGMA MAKES A GROUND TOO CLOSE TO AIR: |EPSLON - I 60 SIGMA LAMBDA| IS BELOW 2";
  const RefusedDeck cases[] = {
      {"EPSLON 1 SIGMA 0 HRR 0 HTT 0", "EPSLON =  1.00000E+00  " + air,
       "regression: a ground of air gave the perfect conductor's 89.45 dB at 10 km"},
      {"EPSLON 1.0001 SIGMA 0", "EPSLON =  1.00010E+00  " + air,
       "regression: exactly the fields of EPSLON 1E4"},
      {"EPSLON 1 SIGMA 1E-6", "EPSLON =  1.00000E+00  " + air, "|1 - 0.018 i| at 1 MHz"},
      {"FREQ 1E5", "FREQ =  1.00000E+05  IS ABOVE 300 MHZ, THE HIGHEST FREQUENCY OF THE METHOD",
       "regression: asterisks for the frequency, a ray's P0 not converged, -490 dB"},
      {"FREQ 0.005 DMAX 1000",
       "FREQ =  5.00000E-03  IS BELOW 0.01 MHZ, THE LOWEST FREQUENCY OF THE METHOD",
       "the residue series 15.6 dB from an independent mode sum"},
      {"EPSLON 1E6", "EPSLON =  1.00000E+06  IS ABOVE 1.0E5",
       "regression: asterisks for the permittivity"},
      {"HRR 1E6", "HRR(1) =  1.00000E+06  IS ABOVE 30000 M, THE TOP OF THE ATMOSPHERE MODEL",
       "regression: asterisks for the height, and no rows without a word"},
      {"HTT 50 30000.5", "HTT(2) =  3.00005E+04  IS ABOVE 30000 M, THE TOP OF THE ATMOSPHERE MODEL",
       "just above the top"},
      {"ANS 1000", "ANS =  1.00000E+03  IS ABOVE 999.99 N-UNITS",
       "regression: asterisks for the refractivity"},
      {"HSCALE 1E300", "HSCALE =  1.00000+300  IS ABOVE 99.999 KM",
       "regression: asterisks for the scale height"},
      {"DSTEP 1E300", "DSTEP =  1.00000+300  IS BEYOND THE ANTIPODE, 20010.14 KM",
       "asterisks for the step"},
      {"LOGLIN 1 DSTEP 1E6", "DSTEP =  1.00000E+06  IS ABOVE 1.0E5", "asterisks for the factor"},
      {"PATH 20 15 0.01 50 1 0", "EPSLON OF SECTION 2 =  1.00000E+00  " + air,
       "a section after the first"},
  };
  for (const RefusedDeck& c : cases) {
    SCOPED_TRACE(std::string(c.source) + ": " + c.deck);
    const test::CommandRun run = test::runTerfldWith({}, std::string(c.deck) + "\nGO\n");
    EXPECT_EQ(run.out, "\n*** RUN NOT MADE: " + c.line + kClosing);
    EXPECT_EQ(run.err, kOneRefusal);
    EXPECT_EQ(run.status, 1);
  }
}

TEST(BeyondTheMethod, APathSectionEndingBeyondTheAntipodeIsAnInputError) {
  // Regression: a PATH length of 1E300 printed asterisks in the sections'
  // table. A section that is not the last may not end beyond the antipode
  // (the last runs on whatever its length); the marker stands under the
  // length.
  const test::CommandRun run = test::runTerfldWith({}, "PATH 1E300 15 0.01 50 70 5\nGO\n");
  EXPECT_EQ(run.out,
            "\n***NUMBER IN ERROR AFTER KEY PATH (A SECTION ENDS BEYOND THE ANTIPODE, 20010.14 KM)"
            ".RECORD READS:\n\n===> PATH 1E300 15 0.01 50 70 5" + std::string(54, ' ') +
                "\n===>" + std::string(10, ' ') + "***" + std::string(69, ' ') +
                "\n\n\n*** RUN NOT MADE: INPUT ERRORS =            1  BEFORE THIS GO: LATER VALUES "
                "WERE NOT STORED\n**       1ERRORS FOUND IN INPUT -PROGRAM NOT RUN" + kClosing);
  EXPECT_EQ(run.err, "terfld: 1 input error, 1 run not made; see the listing\n");
  EXPECT_EQ(run.status, 1);
}

TEST(BeyondTheMethod, ValuesAtTheBoundsRunAndPrintAsNumbers) {
  // Every header field by hand from its layout: F9.3, F10.3, F6.2, F6.3,
  // F8.1. The largest values the run check accepts fill their fields.
  struct Case {
    const char* deck;
    std::vector<std::string> lines;  // each a whole line of the listing
  };
  const std::string b20(20, ' '), b24(24, ' ');
  const Case cases[] = {
      {"FREQ 300 EPSLON 1E5 ANS 999.99 HSCALE 99.999 HRR 30000 HTT 30000\n"
       "DMAX 20010.14 DSTEP 20010.14 IG 1",
       {b24 + "REFRACTIVITY =999.99  (N-UNITS)", b24 + "SCALE HEIGHT =99.999  KM",
        b24 + "RELATIVE PERMITTIVITY =100000.000",
        b20 + "MAXIMUM DISTANCE = 20010.140  KILOMETRES",
        b20 + "DSTEP            = 20010.140  KILOMETRES", b20 + "FREQUENCY =  300.000 MHZ",
        b20 + "TRANSMITTER HEIGHT = 30000.0  METRES", b20 + "RECIEVER HEIGHT    = 30000.0  METRES"}},
      {"FREQ 0.01 LOGLIN 1 DSTEP 1E5 DMAX 20000 IG 1",
       {b20 + "DSTEP            =100000.000  KILOMETRES", b20 + "FREQUENCY =     .010 MHZ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const test::CommandRun run = test::runTerfldWith({}, std::string(c.deck) + "\nGO\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = test::listingLines(run.out);
    for (const std::string& want : c.lines) {
      bool found = false;
      for (const std::string& line : lines) found = found || line == want;
      EXPECT_TRUE(found) << want << "\n" << run.out.substr(0, 1500);
    }
  }
}

// The field (dB above 1 uV/m) of every row at distance d km of the plain
// listing of a deck of runs, one value per run, in the order of the runs:
// the first row at d of each table.
std::vector<double> fieldsAt(const std::string& listing, const std::string& d) {
  std::vector<double> fields;
  bool taken = true;
  for (const std::string& line : test::listingLines(listing)) {
    if (line.find("TRANSMITTER HEIGHT") != std::string::npos) taken = false;
    std::istringstream row(line);
    std::string distance;
    double field, loss;
    if (!taken && row >> distance >> field >> loss && distance == d) {
      fields.push_back(field);
      taken = true;
    }
  }
  return fields;
}

TEST(BeyondTheMethod, TheFieldIsContinuousInEpslonDownToTheGroundNearestAir) {
  // Regression: at 1E-6 S/m the field jumped by 15.7 dB between EPSLON 1
  // with SIGMA 0 and 1E-6 S/m, and EPSLON 1.0001 gave the field of 1E4.
  // Below |EPSLON - i 60 SIGMA lambda| = 2 the run is refused;
  // from EPSLON 2 to 1E4 at 1E-6 S/m, both terminals on the ground, the
  // field at 10 km (flat-earth series) and at 100 km (residue series) rises
  // with EPSLON, towards the perfect conductor's, by at most 1 dB for each
  // step of 10 % (measured: 0.71 and 0.83 dB at most; the flat-earth field
  // itself rises by about 0.7 dB per 10 % where it changes fastest, between
  // 10 and 50). A fall of 0.02 dB is allowed for the rounding of two
  // printed values and the changeover of the methods at a distance.
  std::string deck = "SIGMA 1E-6 HRR 0 HTT 0 DMIN 10 DSTEP 10 DMAX 100\n"
                     "EPSLON 1 GO EPSLON 1.0001 GO EPSLON 1.999 GO\n";
  int runs = 0;
  for (double e = 2.0; e <= 1.0E4; e *= 1.1, ++runs) {
    std::ostringstream record;
    record.precision(17);
    record << "EPSLON " << e << "\nGO\n";
    deck += record.str();
  }
  const test::CommandRun run = test::runTerfldWith({}, deck);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "terfld: 3 runs not made; see the listing\n");
  const std::string air = "  WITH THIS SIGMA MAKES A GROUND TOO CLOSE TO AIR";
  for (const char* e : {"1.00000E+00", "1.00010E+00", "1.99900E+00"})
    EXPECT_NE(run.out.find("\n*** RUN NOT MADE: EPSLON =  " + std::string(e) + air),
              std::string::npos)
        << e;
  for (const char* d : {"10.00", "100.00"}) {
    SCOPED_TRACE(std::string(d) + " km");
    const std::vector<double> fields = fieldsAt(run.out, d);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(runs));
    for (std::size_t i = 1; i < fields.size(); ++i) {
      SCOPED_TRACE("EPSLON " + std::to_string(2.0 * std::pow(1.1, static_cast<double>(i))));
      EXPECT_GE(fields[i] - fields[i - 1], -0.02);
      EXPECT_LE(fields[i] - fields[i - 1], 1.0);
    }
  }
}

// Without refractivity (ANS 0) the profile is exp(2z/a) - 1 + P0 whatever
// the scale height, so HSCALE changes no row. Regression: with HSCALE
// 0.012372 km the refractivity's exponential overflowed at the complex
// heights below the ground that a ray's turning point search visits, 0
// times infinity made the profile NaN, and the run ended at an iteration
// limit after three rows.
TEST(BeyondTheMethod, WithoutRefractivityTheScaleHeightChangesNoRow) {
  const std::string deck =
      "FREQ 0.309742 EPSLON 4.03855 SIGMA 360.942 IPOLRN 2 ANS 0\n"
      "HRR 1000 HTT 50 DMIN 6.9196 DSTEP 38.303 DMAX 1539.04\n";
  std::vector<std::vector<test::TableRow>> tables;
  for (const char* HSCALE : {"7.35", "0.012372", "99.999"}) {
    SCOPED_TRACE(HSCALE);
    const test::CommandRun run = test::runTerfldWith({}, deck + "HSCALE " + HSCALE + "\nGO\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<test::TableRow> rows;
    for (const std::string& line : test::listingLines(run.out)) {
      test::TableRow row;
      if (test::tableRow(line, row)) rows.push_back(row);
    }
    EXPECT_GE(rows.size(), 41u);  // every distance, the hand-over's twice
    tables.push_back(rows);
  }
  for (std::size_t t = 1; t < tables.size(); ++t) {
    ASSERT_EQ(tables[t].size(), tables[0].size());
    for (std::size_t n = 0; n < tables[0].size(); ++n) {
      EXPECT_EQ(tables[t][n].D, tables[0][n].D);
      EXPECT_EQ(tables[t][n].E, tables[0][n].E);
      EXPECT_EQ(tables[t][n].loss, tables[0][n].loss);
    }
  }
}

}  // namespace
}  // namespace terfld
