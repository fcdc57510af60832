// LEVEL: every table ends with where its field first falls to each level,
// which a bisection on one-distance tables of the same run finds too; a level
// above the field from DMIN, or one the field stays above to DMAX, says so.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "support/csv_rows.h"
#include "support/program_run.h"

namespace terfld {
namespace {

const std::string kLand = "FREQ 1 EPSLON 15 SIGMA 0.005 HRR 1.5 HTT 0\n";

std::string number(double x) {
  std::ostringstream text;
  text.precision(17);
  text << x;
  return text.str();
}

// The field of the table of the one distance d km.
double fieldAt(const std::string& run, double d) {
  const test::CsvRun one = test::runWithCsv(run + "DMIN " + number(d) + " DMAX " + number(d) + "\nGO\n");
  EXPECT_FALSE(one.rows.empty());
  return one.rows.empty() ? NAN : one.rows.back().E;
}

// The distance (km) where one-distance tables of the run cross the level,
// by bisection to 0.1 m between a distance above it and one below.
double bisection(const std::string& run, double level, double above, double below) {
  while (below - above > 1.0E-4) {
    const double middle = 0.5 * (above + below);
    (fieldAt(run, middle) > level ? above : below) = middle;
  }
  return below;
}

std::string twoDecimals(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", x);
  return text;
}

TEST(Level, EachTableEndsWithWhereItsFieldFallsToEachLevel) {
  const test::ProgramRun run =
      test::runTerfld(kLand + "DMIN 1 DSTEP 1 DMAX 500\nLEVEL 60 40 200 -100\nGO\n");
  EXPECT_EQ(run.status, 0);
  const std::string in(20, ' ');
  for (const double level : {60.0, 40.0}) {
    const double d = bisection(kLand, level, 1.0, 500.0);
    const std::string line = in + "FIELD FALLS TO " + twoDecimals(level) + " DB(UV/M) AT " +
                             twoDecimals(d) + " KM\n";
    EXPECT_NE(run.listing.find(line), std::string::npos) << line << run.listing.substr(run.listing.size() - 400);
  }
  EXPECT_NE(run.listing.find(in + "FIELD IS AT OR BELOW 200.00 DB(UV/M) FROM 1.00 KM\n"), std::string::npos);
  EXPECT_NE(run.listing.find(in + "FIELD STAYS ABOVE -100.00 DB(UV/M) TO 500.00 KM\n"), std::string::npos);
}

// Users bisected by hand to 43.09 km on the field constant of 986.33 W
// (E0^2 = 8.877E10 against 9.0E10 for 1 kW): that power gives their figure.
TEST(Level, TheFigureUsersFoundByHandUnderTheirFieldConstant) {
  const test::ProgramRun run =
      test::runTerfld(kLand + "POWER 0.98633\nDMIN 1 DSTEP 1 DMAX 500\nLEVEL 60\nGO\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.listing.find("FIELD FALLS TO 60.00 DB(UV/M) AT 43.09 KM\n"), std::string::npos)
      << run.listing.substr(run.listing.size() - 200);
}

// Over a mixed path the line is the path's own: land, 50 km of sea, land.
// 54 dB is reached over the first land, before the coast at 30 km (the
// field recovers above it over the sea, which the line does not follow).
TEST(Level, AMixedPathsLineIsItsFirstFall) {
  const std::string path = "FREQ 1 HRR 0 HTT 0 PATH 30 15 0.001 50 70 5 1 15 0.001\n";
  const test::ProgramRun run = test::runTerfld(path + "DMIN 2 DSTEP 2 DMAX 200\nLEVEL 54\nGO\n");
  EXPECT_EQ(run.status, 0);
  const double d = bisection(path, 54.0, 2.0, 30.0);
  EXPECT_LT(d, 30.0);
  EXPECT_NE(run.listing.find("FIELD FALLS TO 54.00 DB(UV/M) AT " + twoDecimals(d) + " KM\n"),
            std::string::npos);
}

TEST(Level, AListTooLongOrANumberInErrorIsAnInputError) {
  std::string levels = "LEVEL";
  for (int k = 0; k < 21; ++k) levels += " 50";
  for (const std::string& deck : {levels + "\nGO\n", std::string("LEVEL 50 6O\nGO\n")}) {
    SCOPED_TRACE(deck);
    const test::ProgramRun run = test::runTerfld(deck);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.listing.find("ERRORS FOUND IN INPUT"), std::string::npos);
  }
}

}  // namespace
}  // namespace terfld
