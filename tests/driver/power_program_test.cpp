// The transmitter power (POWER) through the whole program: every field of
// every method is the field of the run without POWER plus
// 10 log10(POWER / 1 kW), and every loss is unchanged; the header
// shows the power; a power that is not above 0 is refused like the other
// values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "support/csv_rows.h"
#include "support/listing_reading.h"
#include "support/program_run.h"

namespace terfld {
namespace {

// 10 log10(P / 1 kW) by hand (Python's math.log10), for the powers below:
// the fields stand for the 1 kW short monopole (300 mV/m at 1 km).
struct PowerCase {
  const char* power;
  double shift_dB;
};
const PowerCase kPowers[] = {
    {"5", 6.9897000434},      // a transmitter above the normalisation's 1 kW
    {"0.25", -6.0205999133},  // one below it: the fields fall
    {"1", 0.0},               // the normalisation itself: the fields as without POWER
};

// Decks whose tables use every method: the residue and flat-earth series
// over land in both polarisations, geometrical optics at 100 MHz, and the
// mixed path's sums. POWER goes after them.
const char* const kDecks[] = {
    "FREQ 1 EPSLON 15 SIGMA 0.005 HRR 0 1.5 HTT 0 10 JHT 0\nDMIN 1 DSTEP 1.2 LOGLIN 1 DMAX 1000\n",
    "FREQ 3 IPOLRN 2 EPSLON 15 SIGMA 0.01 HRR 10 HTT 30 DMIN 5 DSTEP 5 DMAX 300\n",
    "FREQ 100 EPSLON 15 SIGMA 0.005 HRR 100 HTT 50 200 DMIN 5 DSTEP 1 DMAX 100\n",
    "FREQ 1 HRR 1.5 HTT 10 DMIN 10 DSTEP 10 DMAX 200\nPATH 20 15 0.01 50 70 5 1 15 0.01\n",
};

// Full precision through the CSV file, and the printed rows: the printed
// field of each row is the plain field plus the shift within the rounding
// of the two printed values (0.005 each), the printed loss the same text.
TEST(Power, EveryFieldShiftsByTenLogOfThePowerRatioAndNoLossChanges) {
  for (const char* deck : kDecks) {
    const test::CsvRun plain = test::runWithCsv(std::string(deck) + "GO\n");
    ASSERT_EQ(plain.status, 0) << deck;
    ASSERT_FALSE(plain.rows.empty()) << deck;
    for (const PowerCase& p : kPowers) {
      SCOPED_TRACE(std::string(deck) + "POWER " + p.power);
      const test::CsvRun given =
          test::runWithCsv(std::string(deck) + "POWER " + p.power + "\nGO\n");
      ASSERT_EQ(given.status, 0);
      ASSERT_EQ(given.rows.size(), plain.rows.size());
      for (std::size_t i = 0; i < plain.rows.size(); ++i) {
        const test::CsvRow &a = plain.rows[i], &b = given.rows[i];
        EXPECT_EQ(b.method, a.method);
        EXPECT_EQ(b.D, a.D);
        EXPECT_EQ(b.loss, a.loss) << "the loss does not depend on the power";
        // The hand value's ten decimals, and the last bit of a field near 100 dB.
        EXPECT_NEAR(b.E - a.E, p.shift_dB, 1e-9) << "at " << a.D << " km";
      }
      const std::vector<std::string> plainLines = test::listingLines(plain.listing);
      const std::vector<std::string> givenLines = test::listingLines(given.listing);
      std::vector<test::TableRow> plainRows, givenRows;
      test::TableRow row;
      for (const std::string& line : plainLines)
        if (test::tableRow(line, row)) plainRows.push_back(row);
      for (const std::string& line : givenLines)
        if (test::tableRow(line, row)) givenRows.push_back(row);
      ASSERT_EQ(givenRows.size(), plainRows.size());
      for (std::size_t i = 0; i < plainRows.size(); ++i) {
        EXPECT_NEAR(givenRows[i].E, plainRows[i].E + p.shift_dB, 0.0100001);
        EXPECT_EQ(givenRows[i].loss, plainRows[i].loss);
      }
    }
  }
}

// The listing with POWER is the listing without it and one line more: after
// the distances, an empty line (the layout's slash) and the power in F10.3,
// as (/, 21X, "TRANSMITTER POWER =", F10.3, 2X, "KILOWATTS") prints it, the
// first of the 21 blanks being the carriage control.
TEST(Power, TheHeaderShowsThePower) {
  const std::string deck = "FREQ 1 EPSLON 15 SIGMA 0.005 HRR 1.5 HTT 0 DMIN 10 DSTEP 10 DMAX 30\n";
  const std::string indent(20, ' ');
  struct Shown {
    const char* power;
    const char* field;  // F10.3 by hand: no zero before the point
  };
  for (const Shown& s : {Shown{"5", "     5.000"}, Shown{"0.25", "      .250"},
                         Shown{"12345.6789", " 12345.679"}}) {
    SCOPED_TRACE(s.power);
    const test::ProgramRun plain = test::runTerfld(deck + "GO\n");
    const test::ProgramRun given = test::runTerfld(deck + "POWER " + s.power + "\nGO\n");
    std::vector<std::string> want = test::listingLines(plain.listing);
    std::size_t dstep = 0;
    while (dstep < want.size() && !want[dstep].starts_with(indent + "DSTEP ")) ++dstep;
    ASSERT_LT(dstep, want.size()) << plain.listing;
    want.insert(want.begin() + static_cast<std::ptrdiff_t>(dstep) + 1,
                {"", indent + "TRANSMITTER POWER =" + s.field + "  KILOWATTS"});
    std::vector<std::string> got = test::listingLines(given.listing);
    // Up to the table's rows, whose fields the power shifts (the test above).
    std::size_t header = 0;
    while (header < want.size() && !want[header].ends_with("DB           (F) ")) ++header;
    ASSERT_LT(header, want.size());
    got.resize(std::min(got.size(), header + 1));
    want.resize(header + 1);
    EXPECT_EQ(got, want);
  }
}

// POWER not above 0 is refused at GO with one line, like every value of the
// run check, and the deck goes on; it is checked after the others, so a run
// refused for another value names that one.
TEST(Power, APowerNotAbove0IsRefused) {
  struct Refusal {
    const char* deck;
    const char* line;
  };
  const Refusal cases[] = {
      {"POWER 0\nGO\n", "*** RUN NOT MADE: POWER =  0.00000E+00  IS NOT ABOVE 0"},
      {"POWER -2.5\nGO\n", "*** RUN NOT MADE: POWER = -2.50000E+00  IS NOT ABOVE 0"},
      {"POWER -2.5 FREQ 0\nGO\n", "*** RUN NOT MADE: FREQ =  0.00000E+00  IS NOT ABOVE 0"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.deck);
    const test::ProgramRun run = test::runTerfld(std::string(c.deck) + "POWER 1 FREQ 1\nGO\n");
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = test::listingLines(run.listing);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], c.line);
    EXPECT_NE(run.listing.find("TRANSMITTER POWER =     1.000  KILOWATTS"), std::string::npos)
        << "the next run is made, with the power it gives";
  }
}

}  // namespace
}  // namespace terfld
