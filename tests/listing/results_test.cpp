// The result rows: one function prints a row with the table layout and hands
// the same values, with the run and height pair they belong to, to the sink.
// Expected bytes are built by hand from (" ", 22X, F7.2, 7X, F7.2, 14X, F7.2).

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "listing/results.h"
#include "support/listing_reading.h"

namespace terfld {
namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Every test starts with no sink and the run count at 0, and leaves it so.
class ResultRows : public ::testing::Test {
 protected:
  void SetUp() override { setResultSink({}); }
  void TearDown() override { setResultSink({}); }
};

TEST_F(ResultRows, PrintsTheTableRowWithoutASink) {
  // hand: carriage control blank, 22 blanks, then 10.0 in F7.2 is "  10.00",
  // 7 blanks, 75.3 is "  75.30", 14 blanks, 120.456 rounds to " 120.46".
  const std::string want =
      blanks(22) + "  10.00" + blanks(7) + "  75.30" + blanks(14) + " 120.46" + "\n";
  const std::string bytes =
      test::captureListing([] {
        EXPECT_TRUE(printResultRow(ResultMethod::residue, 10.0, 75.3, 120.456));
      });
  EXPECT_EQ(bytes, want);
}

TEST_F(ResultRows, SinkGetsTheValuesWithTheirRunAndPair) {
  std::vector<ResultRow> seen;
  setResultSink([&](const ResultRow& row) { seen.push_back(row); });
  const std::string bytes = test::captureListing([] {
    beginResultRun(1.0, 1, 70.0, 5.0, 315.0, 7.35);
    beginResultPair(10.0, 50.0);
    EXPECT_TRUE(printResultRow(ResultMethod::flatEarth, 12.5, 80.25, 60.75));
    beginResultPair(100.0, 50.0);
    EXPECT_TRUE(printResultRow(ResultMethod::residue, 200.0, 40.0, 101.5));
    beginResultRun(10.0, 2, 15.0, 0.005, 0.0, 2.5);
    beginResultPair(30.0, 1000.0);
    EXPECT_TRUE(printResultRow(ResultMethod::rays, 9.75, -3.5, 150.125));
  });
  EXPECT_EQ(test::listingLines(bytes).size(), 3u) << "every handed row is also printed";
  ASSERT_EQ(seen.size(), 3u);
  struct Want {
    int run, pair;
    double FREQ;
    int4 IPOLRN;
    double EPSLON, SIGMA, HRR, HTT;
    ResultMethod method;
    double D, E, loss, ANS, HSCALE;
  };
  // Each row carries exactly what was passed in (copies, so EXPECT_EQ).
  const Want want[] = {
      {1, 1, 1.0, 1, 70.0, 5.0, 10.0, 50.0, ResultMethod::flatEarth, 12.5, 80.25, 60.75, 315.0, 7.35},
      {1, 2, 1.0, 1, 70.0, 5.0, 100.0, 50.0, ResultMethod::residue, 200.0, 40.0, 101.5, 315.0, 7.35},
      {2, 1, 10.0, 2, 15.0, 0.005, 30.0, 1000.0, ResultMethod::rays, 9.75, -3.5, 150.125, 0.0, 2.5},
  };
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    const ResultRow& r = seen[i];
    const Want& w = want[i];
    EXPECT_EQ(r.run, w.run);
    EXPECT_EQ(r.pair, w.pair);
    EXPECT_EQ(r.FREQ, w.FREQ);
    EXPECT_EQ(r.IPOLRN, w.IPOLRN);
    EXPECT_EQ(r.EPSLON, w.EPSLON);
    EXPECT_EQ(r.SIGMA, w.SIGMA);
    EXPECT_EQ(r.HRR, w.HRR);
    EXPECT_EQ(r.HTT, w.HTT);
    EXPECT_EQ(r.method, w.method);
    EXPECT_EQ(r.D, w.D);
    EXPECT_EQ(r.E, w.E);
    EXPECT_EQ(r.loss, w.loss);
    EXPECT_EQ(r.ANS, w.ANS);
    EXPECT_EQ(r.HSCALE, w.HSCALE);
  }
}

TEST_F(ResultRows, ANewSinkCountsRunsFromOneAgain) {
  std::vector<int> runs;
  setResultSink([&](const ResultRow& row) { runs.push_back(row.run); });
  test::captureListing([] {
    beginResultRun(1.0, 1, 70.0, 5.0, 315.0, 7.35);
    beginResultRun(1.0, 1, 70.0, 5.0, 315.0, 7.35);
    beginResultPair(10.0, 10.0);
    EXPECT_TRUE(printResultRow(ResultMethod::residue, 20.0, 60.0, 80.0));
  });
  setResultSink([&](const ResultRow& row) { runs.push_back(row.run); });
  test::captureListing([] {
    beginResultRun(1.0, 1, 70.0, 5.0, 315.0, 7.35);
    beginResultPair(10.0, 10.0);
    EXPECT_TRUE(printResultRow(ResultMethod::residue, 20.0, 60.0, 80.0));
  });
  EXPECT_EQ(runs, (std::vector<int>{2, 1}));
}

// A field or loss that is not a number is no row: one line names the
// method and the distance, the sink gets nothing, and the caller is told to
// end the table.
TEST_F(ResultRows, AFieldThatIsNotANumberEndsTheTableWithOneLine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    ResultMethod method;
    double D, E, loss;
    const char* want;  // hand: 22 blanks, the text, the distance in F9.2
    const char* source;
  };
  const Case cases[] = {
      {ResultMethod::flatEarth, 54.76, nan, nan,
       "*** THE FLAT-EARTH SERIES FAILED AT    54.76 KM: THE TABLE ENDS HERE", "NaN field"},
      {ResultMethod::rays, 3.5, inf, -inf,
       "*** THE GEOMETRICAL OPTICS FAILED AT     3.50 KM: THE TABLE ENDS HERE", "infinite field"},
      {ResultMethod::residue, 19000.0, 20.0, nan,
       "*** THE RESIDUE SERIES FAILED AT 19000.00 KM: THE TABLE ENDS HERE", "NaN loss alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    int handed = 0;
    setResultSink([&](const ResultRow&) { ++handed; });
    bool printed = true;
    const std::string bytes =
        test::captureListing([&] { printed = printResultRow(c.method, c.D, c.E, c.loss); });
    EXPECT_FALSE(printed);
    EXPECT_EQ(bytes, blanks(22) + c.want + "\n");
    EXPECT_EQ(handed, 0);
  }
}

TEST(PolarisationName, AnyValueButOneIsHorizontal) {
  struct Case {
    int4 IPOLRN;
    const char* want;
    const char* source;
  };
  const Case cases[] = {
      {1, "vertical", "1 is vertical polarisation"},
      {2, "horizontal", "2 is horizontal polarisation"},
      {3, "horizontal", "the ground term of any value but 1 is the horizontal one"},
      {0, "horizontal", "the same for 0"},
      {-1, "horizontal", "the same for a negative value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_STREQ(polarisationName(c.IPOLRN), c.want);
  }
}

}  // namespace
}  // namespace terfld
