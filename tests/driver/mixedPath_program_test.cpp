// Mixed paths (PATH) through the whole program: a path of one section is the
// homogeneous run; rows within the first section of a longer path are that
// ground's homogeneous table; reversing the path and exchanging the
// terminal heights gives the same field; the listing, the CSV file and the
// lines of rows without a value; the recovery of the field over the sea
// after a coast, from the example deck's own homogeneous tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_rows.h"
#include "support/listing_reading.h"
#include "support/program_run.h"

namespace terfld {
namespace {

using test::CsvRow;
using test::CsvRun;
using test::runWithCsv;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The rows of one printed table and the method text of its header.
struct PrintedTable {
  std::string method;
  std::vector<test::TableRow> rows;
};

std::vector<PrintedTable> printedTables(const std::string& listing) {
  const std::string units = blanks(20) + "   KM            DB(UV/M)               DB";
  std::vector<PrintedTable> tables;
  for (const std::string& line : test::listingLines(listing)) {
    test::TableRow row;
    if (line.starts_with(units)) {
      tables.push_back({line.substr(units.size()), {}});
    } else if (!tables.empty() && test::tableRow(line, row)) {
      tables.back().rows.push_back(row);
    }
  }
  return tables;
}

TEST(MixedPath, OneSectionIsTheHomogeneousRun) {
  struct Case {
    const char* settings;
    const char* path;
    const char* ground;
  };
  const Case cases[] = {
      {"", "PATH 20 15 0.01", "EPSLON 15 SIGMA 0.01"},
      {"FREQ 3 IPOLRN 2 HRR 0 10 HTT 0 10 JHT 0", "PATH 1 70 5", "EPSLON 70 SIGMA 5"},
      {"FREQ 100 HRR 100 HTT 50 200 DMIN 1 DSTEP 1 DMAX 100", "PATH 500 15 0.005",
       "EPSLON 15 SIGMA 0.005"},
      {"IG -1 FREQ 0.2", "PATH 50 4 0.001", "EPSLON 4 SIGMA 0.001"},
      // The run uses the section's ground, not EPSLON, which the run check
      // would refuse.
      {"EPSLON 0.5", "PATH 50 70 5", "EPSLON 70 SIGMA 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const test::ProgramRun onPath = test::runTerfld(std::string(c.settings) + "\n" + c.path + "\nGO\n");
    const test::ProgramRun homogeneous =
        test::runTerfld(std::string(c.settings) + "\n" + c.ground + "\nGO\n");
    EXPECT_EQ(onPath.status, homogeneous.status);
    EXPECT_EQ(onPath.listing, homogeneous.listing);
  }
}

// The distances of a table: from DMIN by DSTEP km to DMAX (whole numbers of
// km here, so exact in the doubles).
std::vector<double> tableDistances(double DMIN, double DSTEP, double DMAX) {
  std::vector<double> d;
  for (double x = DMIN; x <= DMAX; x += DSTEP) d.push_back(x);
  return d;
}

TEST(MixedPath, RowsWithinTheFirstSectionAreItsHomogeneousTable) {
  struct Case {
    const char* name;
    std::string settings;
    double DMIN, DSTEP, DMAX;
    const char* ground;  // the first section's; a second of other ground follows beyond DMAX
    const char* other;
  };
  const Case cases[] = {
      {"1 MHz vertical over land: flat earth, then the residue series", "", 10, 10, 200,
       "15 0.01", "70 5"},
      {"3 MHz horizontal, 10 m terminals", "FREQ 3 IPOLRN 2 HRR 10 HTT 10", 5, 5, 150, "15 0.01",
       "70 5"},
      {"100 MHz, elevated terminals: rays, then the residue series", "FREQ 100 HRR 100 HTT 50", 5,
       5, 100, "15 0.005", "70 5"},
      {"the near zone alone (IG 1), as far as its series holds (99.75 km at 10 MHz over sea)",
       "IG 1 FREQ 10", 10, 10, 300, "70 5", "15 0.01"},
      {"the residue series alone (IG -1)", "IG -1", 10, 10, 200, "70 5", "15 0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream range;
    range << c.settings << " DMIN " << c.DMIN << " DSTEP " << c.DSTEP << " DMAX " << c.DMAX << "\n";
    std::istringstream ground(c.ground);
    double EPSLON = 0, SIGMA = 0;
    ground >> EPSLON >> SIGMA;
    const CsvRun homogeneous =
        runWithCsv(range.str() + "EPSLON " + std::to_string(EPSLON) + " SIGMA " +
                   std::to_string(SIGMA) + "\nGO\n");
    const CsvRun onPath =
        runWithCsv(range.str() + "PATH 1000 " + c.ground + " 1 " + c.other + "\nGO\n");
    ASSERT_EQ(homogeneous.status, 0);
    ASSERT_EQ(onPath.status, 0);
    // The homogeneous table's row at a distance; the residue row where the
    // near zone hands over at that very distance, as the later one.
    std::map<double, CsvRow> tableRow;
    for (const CsvRow& r : homogeneous.rows) tableRow[r.D] = r;
    std::map<double, CsvRow> pathRow;
    for (const CsvRow& r : onPath.rows) pathRow[r.D] = r;
    int rowsCompared = 0, distancesWithoutValue = 0;
    for (const double d : tableDistances(c.DMIN, c.DSTEP, c.DMAX)) {
      SCOPED_TRACE("d = " + std::to_string(d));
      ASSERT_EQ(tableRow.count(d), pathRow.count(d)) << "a row where the table has one, only there";
      if (tableRow.count(d) == 0) {
        ++distancesWithoutValue;
        continue;
      }
      // The two directions add the two terminals' height gains in the other
      // order, which rounds the last bit or two differently.
      EXPECT_NEAR(pathRow[d].E, tableRow[d].E, 1e-9);
      EXPECT_NEAR(pathRow[d].loss, tableRow[d].loss, 1e-9);
      EXPECT_EQ(pathRow[d].method, 'M');
      ++rowsCompared;
    }
    EXPECT_GT(rowsCompared, 5);
    const std::string line = "*** NO VALUE AT";
    std::size_t lines = 0;
    for (std::size_t at = onPath.listing.find(line); at != std::string::npos;
         at = onPath.listing.find(line, at + 1))
      ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(distancesWithoutValue))
        << "one line for each distance without a value";
  }
}

TEST(MixedPath, ReversedPathWithExchangedHeightsGivesTheSameField) {
  struct Case {
    const char* name;
    const char* settings;  // one distance, where the path ends
    const char* HRR;
    const char* HTT;
    std::vector<std::string> sections;  // from the transmitter; they add up to the distance
  };
  const Case cases[] = {
      {"land-sea-land, 1 MHz", "DMIN 100 DMAX 100", "100", "10",
       {"20 15 0.01", "50 70 5", "30 15 0.01"}},
      {"dry-sea-land, 0.2 MHz, a transmitter at 300 m", "FREQ 0.2 DMIN 200 DMAX 200", "0", "300",
       {"60 4 0.001", "90 70 5", "50 15 0.01"}},
      {"land-sea, 3 MHz horizontal", "FREQ 3 IPOLRN 2 DMIN 100 DMAX 100", "10", "30",
       {"25 15 0.01", "75 70 5"}},
      {"land-sea-land, 100 MHz, rays and the residue series", "FREQ 100 DMIN 60 DMAX 60", "100",
       "50", {"20 15 0.005", "30 70 5", "10 15 0.005"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string forward = "PATH", reversed = "PATH";
    for (std::size_t k = 0; k < c.sections.size(); ++k) {
      forward += " " + c.sections[k];
      reversed += " " + c.sections[c.sections.size() - 1 - k];
    }
    const CsvRun a = runWithCsv(std::string(c.settings) + " HRR " + c.HRR + " HTT " + c.HTT + "\n" +
                                forward + "\nGO\n");
    const CsvRun b = runWithCsv(std::string(c.settings) + " HRR " + c.HTT + " HTT " + c.HRR + "\n" +
                                reversed + "\nGO\n");
    ASSERT_EQ(a.rows.size(), 1u) << a.listing;
    ASSERT_EQ(b.rows.size(), 1u) << b.listing;
    // Exact: the sum from the transmitter of one run is, term for term and
    // in the same order, the sum from the receiver of the other (the
    // section lengths are whole km, so the distances are too), and the
    // field and the loss constant are formed alike from them.
    EXPECT_EQ(a.rows[0].E, b.rows[0].E);
    EXPECT_EQ(a.rows[0].loss, b.rows[0].loss);
  }
}

// g(x) of a vertical short dipole at height h over a perfect conductor,
// x = 2 k h, and the loss constant of the pair: 10 log10(k^2 g g) + 169.542.
double lossConstant(double FREQ, double h1, double h2) {
  const double k = FREQ * 1.0E6 * 2.094395E-8;
  auto g = [&](double h) {
    const double x = 2.0 * k * h;
    return 1.0 + 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
  };
  return 10.0 * std::log10(k * k * g(h1) * g(h2)) + 169.542;
}

TEST(MixedPath, ListingShowsTheSectionsAndTheRowsCarryTheGroundUnderTheReceiver) {
  const CsvRun run =
      runWithCsv("PATH 30 15 0.01  50 70 5  1 4 0.001\nDMIN 10 DSTEP 10 DMAX 100\nGO\n");
  ASSERT_EQ(run.status, 0);
  // By hand from the layouts: 21X and 25X after the carriage control show
  // 20 and 24 blanks; then I7, two F10.3, F14.3 and 1P D14.4 (F10.3 of 0 is
  // ".000"; 1P D14.4 of 0.01 is 1.0000D-02 after four blanks). The last
  // section's end is the word ONWARD in the second F10.3's columns.
  const std::string sections =
      "\n" + blanks(20) + "GROUND CONSTANTS OF A MIXED PATH, FROM THE TRANSMITTER\n" + blanks(24) +
      "SECTION      FROM        TO      RELATIVE  CONDUCTIVITY\n" + blanks(39) +
      "KM        KM  PERMITTIVITY SIEMENS/METRE\n" + blanks(30) + "1      .000    30.000" +
      blanks(8) + "15.000    1.0000D-02\n" + blanks(30) + "2    30.000    80.000" + blanks(8) +
      "70.000    5.0000D+00\n" + blanks(30) + "3    80.000    ONWARD" + blanks(9) +
      "4.000    1.0000D-03\n\n" + blanks(20) + "VERTICAL POLARISATION\n";
  EXPECT_NE(run.listing.find("DECREASING REFRACTIVE INDEX\n\n\n" + blanks(20) +
                             "ATMOSPHERIC CONSTANTS\n"),
            std::string::npos);
  EXPECT_NE(run.listing.find(sections), std::string::npos) << run.listing;
  EXPECT_EQ(run.listing.find("RELATIVE PERMITTIVITY ="), std::string::npos)
      << "no homogeneous ground constants";
  // The pair's header: "(M) " in the method columns 74 to 77, after 11X.
  const std::string header = blanks(20) + "TRANSMITTER HEIGHT =    50.0  METRES\n" + blanks(20) +
                             "RECEIVER HEIGHT    =   100.0  METRES\n\n" + blanks(20) +
                             "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS\n" +
                             blanks(20) + "   KM            DB(UV/M)               DB" +
                             blanks(11) + "(M) \n";
  EXPECT_NE(run.listing.find(header), std::string::npos);

  ASSERT_EQ(run.rows.size(), 10u);
  const double CLOSS = lossConstant(1.0, 50.0, 100.0);
  for (const CsvRow& r : run.rows) {
    SCOPED_TRACE("d = " + std::to_string(r.D));
    EXPECT_EQ(r.method, 'M');
    // The receiver stands on the section that reaches it: at 30 and 80 km,
    // where a section ends, on that section.
    const bool first = r.D <= 30.0, second = !first && r.D <= 80.0;
    EXPECT_EQ(r.EPSLON, first ? 15.0 : second ? 70.0 : 4.0);
    EXPECT_EQ(r.SIGMA, first ? 0.01 : second ? 5.0 : 0.001);
    // The loss constant by hand (ten digits of the closed form of g).
    EXPECT_NEAR(r.E + r.loss, CLOSS, 1e-7);
  }
}

TEST(MixedPath, DistancesWithoutAValueSaySoInOneLine) {
  // 100 MHz, both terminals at 1000 m (modified 999.92 m): rays hold where
  // the reflected ray's slope (h1 + h2)/d is at most 0.5, from 3.9997 km
  // on, so just past a coast the field from the receiver's end over the
  // next ground, 1 to 3 km long, has no value; from 4 km past it, it has.
  const CsvRun run = runWithCsv(
      "FREQ 100 HRR 1000 HTT 1000 PATH 20 15 0.005  30 70 5  1 15 0.005\nDMIN 18 DSTEP 1 DMAX 25\nGO\n");
  ASSERT_EQ(run.status, 1) << "distances left out";
  for (int x = 1; x <= 3; ++x) {
    // (" ", 22X, "*** NO VALUE AT", F9.2, " KM: NO METHOD GIVES THE FIELD
    // OVER SECTION", I2, " AT", F10.3, " KM")
    const std::string line = blanks(22) + "*** NO VALUE AT    " + std::to_string(20 + x) +
                             ".00 KM: NO METHOD GIVES THE FIELD OVER SECTION 2 AT     " +
                             std::to_string(x) + ".000 KM\n";
    EXPECT_NE(run.listing.find(line), std::string::npos) << line;
  }
  std::vector<double> distances;
  for (const CsvRow& r : run.rows) distances.push_back(r.D);
  EXPECT_EQ(distances, (std::vector<double>{18, 19, 20, 24, 25}));

  // The residue series alone: past the coast the sea's field over a few km
  // is never a residue-series value.
  const CsvRun residueOnly =
      runWithCsv("IG -1 PATH 150 15 0.01  1 70 5\nDMIN 140 DSTEP 10 DMAX 160\nGO\n");
  ASSERT_EQ(residueOnly.rows.size(), 2u) << residueOnly.listing;
  EXPECT_NE(residueOnly.listing.find("*** NO VALUE AT   160.00 KM: NO METHOD GIVES THE FIELD "
                                     "OVER SECTION 2 AT    10.000 KM"),
            std::string::npos);
}

// Regression: the table ended after 100 distances, with a line. Every
// distance of the table has its row now, however many.
TEST(MixedPath, EveryDistanceOfTheTableHasItsRow) {
  const CsvRun run = runWithCsv("PATH 30 15 0.01 1 70 5\nDMIN 1 DSTEP 1 DMAX 150\nGO\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.rows.size(), 150u);
  for (std::size_t i = 0; i < run.rows.size(); ++i) EXPECT_EQ(run.rows[i].D, 1.0 + static_cast<double>(i));
  EXPECT_EQ(run.listing.find("*** THE TABLE ENDS"), std::string::npos);
}

TEST(MixedPath, PathIsKeptFromRunToRunUntilAnEmptyList) {
  const CsvRun run = runWithCsv(
      "PATH 30 15 0.01 1 70 5\nDMIN 10 DSTEP 10 DMAX 50\nGO\nFREQ 0.5\nGO\nPATH\nGO\n");
  ASSERT_EQ(run.status, 0);
  std::map<int, std::string> methods;
  for (const CsvRow& r : run.rows) methods[r.run] += r.method;
  EXPECT_EQ(methods[1], "MMMMM");
  EXPECT_EQ(methods[2], "MMMMM");
  EXPECT_EQ(methods[3].find('M'), std::string::npos) << "the homogeneous run: " << methods[3];
  EXPECT_EQ(run.rows.back().EPSLON, 70.0) << "EPSLON as the deck left it";
}

TEST(MixedPath, PrintLevelsOtherThanZeroPrintNoTable) {
  const std::string path = "PATH 30 15 0.01 20 70 5 1 4 0.001\nDMIN 10 DSTEP 10 DMAX 60\n";
  for (const int IDEBUG : {1, 2, -1}) {
    SCOPED_TRACE(IDEBUG);
    const test::ProgramRun run = test::runTerfld(path + "IDEBUG " + std::to_string(IDEBUG) + "\nGO\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.listing.ends_with("\nStop - Program terminated.\n"));
    EXPECT_EQ(run.listing.find("DB(UV/M)"), std::string::npos) << "no table header";
    EXPECT_EQ(run.listing.find("NaN"), std::string::npos);
    // The ground constants of each section in the echo of the run.
    std::size_t echoes = 0;
    for (std::size_t at = run.listing.find("GROUND CONSTANTS      EPSLON="); at != std::string::npos;
         at = run.listing.find("GROUND CONSTANTS      EPSLON=", at + 1))
      ++echoes;
    EXPECT_EQ(echoes, IDEBUG >= 1 ? 3u : 0u);
  }
}

// Millington by hand from the printed homogeneous tables of the same deck:
// examples/mixed_path.deck holds, before the path, the same table over its
// land and over its sea, and every distance its sums need (a boundary, the
// distance itself, the distance past a boundary) is a distance of those
// tables. Then the recovery: past the land-to-sea boundary at 30 km the
// field rises with distance over the sea, as the sums predict, because the
// sea's field gains on the land's ever more over the first kilometres from
// the coast.
TEST(MixedPath, RecoveryOverTheSeaAfterTheCoast) {
  const test::ProgramRun run = test::runTerfld(test::exampleDeck("mixed_path"));
  ASSERT_EQ(run.status, 0);
  const std::vector<PrintedTable> tables = printedTables(run.listing);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[2].method, blanks(11) + "(M) ");
  // The later row at a distance, the residue series' where both print one.
  std::map<double, double> land, sea, mixed;
  for (const test::TableRow& r : tables[0].rows) land[r.D] = r.E;
  for (const test::TableRow& r : tables[1].rows) sea[r.D] = r.E;
  for (const test::TableRow& r : tables[2].rows) mixed[r.D] = r.E;
  ASSERT_EQ(mixed.size(), 100u);
  auto E = [&](int section, double x) {
    const std::map<double, double>& table = section == 2 ? sea : land;
    EXPECT_EQ(table.count(x), 1u) << x;
    return table.at(x);
  };
  const double b1 = 30.0, b2 = 80.0;
  std::map<double, double> hand;
  for (const auto& [d, printed] : mixed) {
    double ET = 0, ER = 0;
    if (d <= b1) {
      ET = ER = E(1, d);
    } else if (d <= b2) {
      ET = E(1, b1) - E(2, b1) + E(2, d);
      ER = E(2, d - b1) - E(1, d - b1) + E(1, d);
    } else {
      ET = E(1, b1) - E(2, b1) + E(2, b2) - E(3, b2) + E(3, d);
      ER = E(3, d - b2) - E(2, d - b2) + E(2, d - b1) - E(1, d - b1) + E(1, d);
    }
    hand[d] = (ET + ER) / 2.0;
    // Six printed fields of 0.005 rounding each in ET and in ER, halved,
    // and the row's own rounding.
    EXPECT_NEAR(printed, hand[d], 0.0301) << d;
  }
  for (double d = 32.0; d <= 44.0; d += 2.0) {
    EXPECT_GT(hand[d], hand[d - 2.0]) << "the sums rise at " << d;
    EXPECT_GT(mixed[d], mixed[d - 2.0]) << "the rows rise at " << d;
  }
  EXPECT_GT(mixed[44.0] - mixed[30.0], 4.0) << "a rise of several dB over the sea";
  EXPECT_LT(mixed[82.0], mixed[80.0]) << "and a fall past the sea-to-land boundary";
}

}  // namespace
}  // namespace terfld
