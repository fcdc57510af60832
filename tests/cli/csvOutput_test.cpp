// The CSV form of the result rows: the header, the shortest decimal form of
// every number, and one line per row.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "cli/csvOutput.h"

namespace terfld {
namespace {

// Checks the CSV writer from its smallest part up: the text of a single number, then a line built
// from a row, then header and row written to a stream, where the line feeds are added. Most
// expected texts are spelled out in full, so a changed column order, name or number format shows
// as a plain string difference. The round-trip test instead measures the number format against
// strtod and printf.
TEST(CsvHeader, NamesTheFourteenColumns) {
  EXPECT_EQ(csvHeader,
            "run,frequency_mhz,polarisation,epsilon,sigma_s_per_m,receiver_height_m,"
            "transmitter_height_m,method,distance_km,field_dbuv_per_m,basic_loss_db,"
            "refractivity_n,scale_height_km,power_kw");
}

// One value with its exact expected text; source says where the expectation comes from and is
// traced when the case fails.
struct DecimalCase {
  double x;
  const char* want;
  const char* source;
};
const double inf = std::numeric_limits<double>::infinity();
const DecimalCase kDecimals[] = {
    {10.0, "10", "hand: an integer value has no point"},
    {0.1, "0.1", "hand: the double nearest 0.1 reads back from one digit"},
    {0.005, "0.005", "hand: fixed form is shorter than 5e-03"},
    {1.0e-5, "1e-05", "hand: scientific form is shorter than 0.00001"},
    {1.0 / 3.0, "0.3333333333333333", "hand: sixteen digits needed, seventeen not"},
    {33.23663849228764, "33.23663849228764", "a distance of a listing, all its digits kept"},
    {-171.82, "-171.82", "hand: a negative field"},
    {-0.0, "-0", "hand: the sign of a negative zero is kept"},
    {1.0e21, "1e+21", "hand: a large value in scientific form"},
    {5e-324, "5e-324", "hand: the smallest subnormal"},
    {std::numeric_limits<double>::quiet_NaN(), "nan", "not a number"},
    {inf, "inf", "infinity"},
    {-inf, "-inf", "minus infinity"},
};

TEST(ShortestDecimal, Table) {
  for (const DecimalCase& c : kDecimals) {
    SCOPED_TRACE(c.source);
    // Comparing text rather than values lets NaN be checked, which equals nothing, and tells -0
    // from 0, which are equal as doubles.
    EXPECT_EQ(shortestDecimal(c.x), c.want);
  }
}

// Every finite value reads back exactly through strtod, and no form with one
// digit fewer (printf %.*g, independent of the writer) would.
TEST(ShortestDecimal, ReadsBackExactlyAndCannotBeShorter) {
  // The last two values are the smallest normal magnitude, taken negative, and the largest finite
  // double.
  const double values[] = {0.1,
                           2.0 / 3.0,
                           89.43754764883454,
                           1.0e-300,
                           6.0000002384185791,
                           123456.789,
                           -2.2250738585072014e-308,
                           1.7976931348623157e308};
  for (const double x : values) {
    const std::string text = shortestDecimal(x);
    SCOPED_TRACE(text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), x);
    // Without an exponent find gives npos, and substr then takes the whole text as mantissa.
    const std::size_t exponent = text.find('e');
    const std::string mantissa = text.substr(0, exponent);
    // Counts significant digits: sign, point and leading zeros are passed over, so 0.1 counts one
    // and 123456.789 counts nine, to be tried again with eight as 123456.79.
    int digits = 0;
    bool leading = true;
    for (const char c : mantissa) {
      if (c < '0' || c > '9') continue;
      if (c != '0') leading = false;
      if (!leading) ++digits;
    }
    // One digit cannot be shortened: printf treats a %g precision of 0 as 1 and would give the
    // same digit again.
    if (digits > 1) {
      char shorter[400];  // %g of a double never needs more
      std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, x);
      EXPECT_NE(std::strtod(shorter, nullptr), x) << shorter;
    }
  }
}

TEST(CsvLine, OneRowInTheColumnOrder) {
  struct Case {
    ResultRow row;
    const char* want;
    const char* source;
  };
  // The initialisers stop before POWER, so the last column is empty and each line ends in a comma.
  // In the second case 12, 3, 100.0, 2 becomes 12,100,horizontal: the 3 is dropped and the code 2
  // is written as a word.
  const Case cases[] = {
      {{1, 1, 1.0, 1, 70.0, 5.0, 10.0, 300.0, ResultMethod::flatEarth, 33.23663849228764,
        78.83278028831965, 63.074934265087464, 315.0, 7.35},
       "1,1,vertical,70,5,10,300,F,33.23663849228764,78.83278028831965,63.074934265087464,315,"
       "7.35,",
       "hand: receiver height before transmitter height, method letter F; the atmosphere, then "
       "the power, empty without POWER"},
      {{12, 3, 100.0, 2, 15.0, 0.005, 100.0, 50.0, ResultMethod::rays, 3.5, -0.25, 1000.0, 0.0,
        1.0e-300},
       "12,100,horizontal,15,0.005,100,50,G,3.5,-0.25,1000,0,1e-300,",
       "hand: horizontal, rays (G); the pair number is not a column"},
      {{2, 1, 0.1, 3, 4.0, 0.001, 0.0, 0.0, ResultMethod::residue, 6.0000002384185791, 0.0, 0.0,
        400.0, 2.0},
       "2,0.1,horizontal,4,0.001,0,0,R,6.000000238418579,0,0,400,2,",
       "hand: IPOLRN 3 is horizontal; residue series (R); the DMIN raised for 0.1 MHz needs 16 "
       "digits (the round-trip test checks that 15 do not do)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(csvLine(c.row), c.want);
  }
}

// The header and the rows go out with their line ends, in order.
TEST(CsvFile, HeaderThenRowsEachEndedByALineFeed) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  writeCsvHeader(out);
  writeCsvRow(out,
              {1, 1, 1.0, 1, 70.0, 5.0, 10.0, 10.0, ResultMethod::residue, 40.0, 77.25, 64.5, 315.0,
               7.35});
  // The stream must be closed before text and size are read, since open_memstream brings them up
  // to date only on a flush or close.
  ASSERT_EQ(std::fclose(out), 0);
  const std::string written(text, size);
  // The buffer of open_memstream belongs to the caller and outlives the stream, so it is freed
  // once copied.
  std::free(text);
  EXPECT_EQ(written,
            std::string(csvHeader) + "\n1,1,vertical,70,5,10,10,R,40,77.25,64.5,315,7.35,\n");
}

// The power column is empty for a run without POWER, and the power in kW
// for one with it.
TEST(CsvLine, ThePowerColumnLast) {
  ResultRow row{1, 1, 1.0, 1, 70.0, 5.0, 10.0, 10.0, ResultMethod::residue, 40.0, 77.25, 64.5,
                315.0, 7.35};
  EXPECT_TRUE(csvLine(row).ends_with(",7.35,"));
  // Only POWER changes between the two checks, so the added 2.5 can come from nothing else.
  row.POWER = 2.5;
  EXPECT_TRUE(csvLine(row).ends_with(",7.35,2.5"));
}

}  // namespace
}  // namespace terfld
