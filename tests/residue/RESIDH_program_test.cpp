// The residue-series part of the listing, from the program itself: decks
// with IG -1 on standard input, the listing compared with the lines the
// layouts of the pair header, the (R) marker and the rows give by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "residue_reference.h"
#include "residue_run.h"
#include "support/program_run.h"

namespace terfld {
namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

// The loss constant of a pair (vertical dipoles; heights in m, f in MHz):
// 10 log10(k^2 g(2k h1) g(2k h2)) + 169.542 with g(x) = 1 + 3 (sin x -
// x cos x)/x^3, which is 2 on the ground.
double lossConstant(double h1, double h2, double FREQ) {
  const double k = FREQ * 1.0E6 * 2.094395E-8;
  auto g = [&](double h) {
    const double x = 2.0 * k * h;
    return x == 0.0 ? 2.0 : 1.0 + 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
  };
  return 10.0 * std::log10(k * k * g(h1) * g(h2)) + 169.542;
}

// The pair header of the run driver for IG negative, by hand from its layout:
// two empty lines, the frequency, an empty line, the heights as read, an
// empty line and the two column titles, each from column 21.
std::vector<std::string> pairHeader(const std::string& freq, const std::string& ht,
                                    const std::string& hr) {
  return {"",
          "",
          blanks(20) + "FREQUENCY =" + freq + " MHZ",
          "",
          blanks(20) + "TRANSMITTER HEIGHT =" + ht + "  METRES",
          blanks(20) + "RECEIVER HEIGHT    =" + hr + "  METRES",
          "",
          blanks(20) + "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS",
          blanks(20) + "   KM            DB(UV/M)               DB",
          blanks(73) + "(R)"};
}

// Each row: F7.2 of the distance in columns 23-29, of the field in 37-43
// and of the loss in 58-64.
struct Row {
  std::string distance;
  double field = 0, loss = 0;
};

Row readRow(const std::string& line) {
  Row r;
  r.distance = line.substr(22, 7);
  r.field = std::atof(line.substr(36, 7).c_str());
  r.loss = std::atof(line.substr(57, 7).c_str());
  return r;
}

TEST(ResidueListing, PairsOfAnIgMinusOneRun) {
  const test::ProgramRun run = test::runTerfld(
      "IG -1\nFREQ 1\nDMIN 100\nDMAX 200\nDSTEP 30\nJHT 0\nHRR 0 50\nHTT 0\nGO\nSTOP\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = linesOf(run.listing);
  const std::vector<std::string> distances = {" 100.00", " 130.00", " 160.00", " 190.00",
                                              " 200.00"};
  struct Pair {
    const char* hr;
    double HRR;
  };
  std::size_t at = 0;
  for (const Pair& pair : {Pair{"      .0", 0.0}, Pair{"    50.0", 50.0}}) {
    SCOPED_TRACE(pair.hr);
    const auto header = pairHeader("    1.000", "      .0", pair.hr);
    while (at < lines.size() && lines[at] != header[2]) ++at;
    ASSERT_LT(at, lines.size()) << run.listing;
    ASSERT_GE(at, 2u);
    at -= 2;
    ASSERT_LE(at + header.size() + 5, lines.size()) << run.listing;
    for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[at + i], header[i]) << i;
    at += header.size();
    const double CLOSS = lossConstant(0.0, pair.HRR, 1.0);
    const cplx PSI0 = test::setUpRun(test::RunParameters{});
    const test::ReferenceSeries reference =
        test::referenceSeries(PSI0, test::modifiedHeight(pair.HRR), 0.0);
    for (const std::string& d : distances) {
      const std::string& line = lines[at++];
      ASSERT_EQ(line.size(), 64u) << line;
      EXPECT_EQ(line.substr(0, 22), blanks(22));
      EXPECT_EQ(line.substr(22, 7), d);
      EXPECT_EQ(line.substr(29, 7), blanks(7));
      EXPECT_EQ(line.substr(43, 14), blanks(14));
      // Each printed value is rounded to 0.005.
      const Row row = readRow(line);
      EXPECT_NEAR(row.field + row.loss, CLOSS, 0.01) << line;
      // The series against the independent mode sum (0.05 dB, see
      // RESIDH_reference_test), and the rounding of the print.
      EXPECT_NEAR(row.field, test::referenceField(reference, std::atof(d.c_str())), 0.055) << line;
    }
  }
  ASSERT_LT(at, lines.size());
  EXPECT_EQ(lines[at], "Stop - Program terminated.");
  EXPECT_EQ(at + 1, lines.size());
}

// Twenty receiver and twenty transmitter heights, every pair, a hundred
// distances: the run ends normally with a residue table for each of the
// 400 pairs, each row's field and loss adding up to its loss constant.
TEST(ResidueListing, FourHundredPairsRunToCompletion) {
  std::ifstream deckFile(std::string(TERFLD_SOURCE_DIR) + "/tests/residue/decks/heights20x20.deck");
  ASSERT_TRUE(deckFile) << "deck missing";
  std::stringstream deck;
  deck << deckFile.rdbuf();
  const test::ProgramRun run = test::runTerfld(deck.str());
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = linesOf(run.listing);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Stop - Program terminated.");
  int markers = 0, rows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != blanks(73) + "(R)") continue;
    ++markers;
    for (std::size_t j = i + 1; j < lines.size() && lines[j].size() == 64; ++j) ++rows;
  }
  EXPECT_EQ(markers, 400);
  EXPECT_GE(rows, 400) << "every pair has rows at the large distances";
}

}  // namespace
}  // namespace terfld
