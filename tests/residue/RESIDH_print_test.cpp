// The prints of the residue series at each print level, with their layouts
// and tags. Expected texts are built by hand from the layouts and the field
// rules; where a printed number is a computed field strength, the test reads
// it back and compares it with the row it belongs to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "residue_run.h"

namespace terfld {
namespace {

using test::ListingCapture;
using test::ResidueRun;
using test::RunParameters;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

RunParameters atLevel(int4 IDEBUG, double FREQ = 10.0) {
  RunParameters run;
  run.FREQ = FREQ;
  run.IDEBUG = IDEBUG;
  return run;
}

bool hasTag(const std::string& line, const std::string& tag) {
  return line.size() >= tag.size() && line.compare(line.size() - tag.size(), tag.size(), tag) == 0;
}

std::vector<std::string> tagged(const std::vector<std::string>& lines, const std::string& tag) {
  std::vector<std::string> v;
  for (const auto& l : lines)
    if (hasTag(l, tag)) v.push_back(l);
  return v;
}

bool startsWith(const std::string& line, const std::string& head) {
  return line.compare(0, head.size(), head) == 0;
}

std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// E14.7 and E15.7 of a value the test knows by hand, written out.
const std::string kZero14 = "  .0000000E+00";
const std::string kZero17 = blanks(5) + ".0000000E+00";

TEST(ResiduePrints, PlainLevelPrintsNothing) {
  ResidueRun r(atLevel(0), {0.0}, {0.0});
  r.walk(100.0, 200.0, 30.0, 0);
  ListingCapture listing;
  r.pair(1, 1, 1);
  ASSERT_EQ(r.distances().size(), 5u);
  EXPECT_EQ(listing.text(), "");
}

// Level 1: the DH line and the zone table, and none of the level-2 lines.
TEST(ResiduePrints, LevelOneGivesDhLineAndZoneTable) {
  ResidueRun r(atLevel(1), {0.0}, {0.0});
  r.walk(100.0, 200.0, 30.0, 0);
  ListingCapture listing;
  r.pair(1, 1, 1);
  ASSERT_EQ(r.distances().size(), 5u);
  const auto lines = listing.lines();
  const auto dh = tagged(lines, "RESIDH-1140");
  ASSERT_EQ(dh.size(), 1u);
  // "DH", a double in F24.15 (DH is some tens of km here) and the tag.
  EXPECT_TRUE(startsWith(dh[0], "DH ")) << dh[0];
  EXPECT_EQ(dh[0].size(), 2u + 25u + 12u);
  EXPECT_NEAR(std::atof(dh[0].substr(2, 25).c_str()), 60.0, 40.0) << dh[0];

  // The record's first character is its carriage control, so " RESIDUE" loses its blank.
  const std::size_t head = indexOf(lines, "RESIDUE SERIES ZONE      HT=" + blanks(3) + ".0000000E+00" +
                                              blanks(6) + "HR=" + blanks(3) + ".0000000E+00");
  ASSERT_LT(head, lines.size()) << listing.text();
  ASSERT_GE(head, 4u);
  for (std::size_t i = head - 4; i < head; ++i) EXPECT_EQ(lines[i], "") << i;
  ASSERT_EQ(lines.size(), head + 3 + 5);
  EXPECT_EQ(lines[head + 1], blanks(5) + "RANGE" + blanks(14) + " FIELD STRENGH");
  EXPECT_EQ(lines[head + 2], blanks(7) + "KM" + blanks(15) + "DB ABOVE 1 MICROVOLT/M");
  const char* range[] = {".1000000E+03", ".1300000E+03", ".1600000E+03", ".1900000E+03",
                         ".2000000E+03"};
  const std::vector<double> fields = r.fields();
  for (std::size_t n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    const std::string& row = lines[head + 3 + n];
    ASSERT_EQ(row.size(), 14u + 24u + 12u);
    EXPECT_TRUE(startsWith(row, blanks(2) + range[n])) << row;
    // E24.7 keeps seven digits of the field strength (5E-7 of it at worst).
    EXPECT_NEAR(std::atof(row.substr(14, 24).c_str()), fields[n], 5e-7 * std::fabs(fields[n]));
    EXPECT_EQ(row.substr(38), " RESIDH-1547");
  }
  // Before the table, the distance where the series takes over.
  const auto from = tagged(lines, "RESIDH-1545");
  ASSERT_EQ(from.size(), 1u);
  EXPECT_NEAR(std::atof(from[0].substr(26, 15).c_str()), r.DM(1, 1), 5e-7 * r.DM(1, 1));
  for (const char* tag : {"RESIDH-1354", "RESIDH-1413", "RESIDH-1421", "RESIDH-1417,1425",
                          "RESIDH-1446", "RESIDH-1472", "RESIDH-1481", "RESIDH-1520",
                          "RESIDH-1142"})
    EXPECT_TRUE(tagged(lines, tag).empty()) << tag;
}

// DMAX at or below DH: the RESIDH-1142 line with both distances.
TEST(ResiduePrints, DmaxBelowDhIsReported) {
  ResidueRun r(atLevel(1, 1.0), {0.0}, {0.0});
  r.walk(50.0, 50.0, 10.0, 0);
  ListingCapture listing;
  r.pair(1, 1, 1);
  const auto line = tagged(listing.lines(), "RESIDH-1142");
  ASSERT_EQ(line.size(), 1u);
  const std::string head = "DMAX=   .5000000E+02 IS LESS THAN DH=";
  ASSERT_EQ(line[0].size(), head.size() + 15u + 12u);
  EXPECT_TRUE(startsWith(line[0], head)) << line[0];
  EXPECT_GT(std::atof(line[0].substr(head.size(), 15).c_str()), 50.0);
}

// Level 2 adds the mode table, the height-gain tables of the first pair and
// a line per term, Aitken step and row.
TEST(ResiduePrints, LevelTwoTables) {
  ResidueRun r(atLevel(2), {0.0, 0.0}, {0.0});
  r.walk(200.0, 200.0, 10.0, 0);
  ListingCapture listing;
  r.pair(1, 1, 1);
  const auto lines = listing.lines();

  const std::string modeHead =
      "M" + blanks(20) + "P0" + blanks(35) + "SM1" + blanks(34) + "FID" + blanks(24) + "HCH";
  const std::size_t at = indexOf(lines, modeHead);
  ASSERT_LT(at + 10, lines.size()) << listing.text();
  EXPECT_EQ(lines[at - 1], "");
  for (int4 M = 1; M <= 9; ++M) {
    SCOPED_TRACE(M);
    const std::string& line = lines[at + static_cast<std::size_t>(M)];
    ASSERT_EQ(line.size(), 1u + 3u * 37u + 17u);
    EXPECT_TRUE(startsWith(line, std::to_string(M) + blanks(6) + "(")) << line;
    // Seven digits of each part of P0 and of HCH: half a unit of the
    // seventh digit of a mantissa of at least .1 is 5E-7 of the value.
    const double re = MODES.P0(M).real(), im = MODES.P0(M).imag();
    EXPECT_NEAR(std::atof(line.substr(8, 14).c_str()), re, 5e-7 * std::fabs(re));
    EXPECT_NEAR(std::atof(line.substr(23, 14).c_str()), im, 5e-7 * std::fabs(im));
    EXPECT_NEAR(std::atof(line.substr(112).c_str()), HCHAR.HCH(M), 5e-7 * HCHAR.HCH(M));
  }
  EXPECT_EQ(lines[at + 10], "RESIDH-1354");

  // Heights of 0 m: ln h = 0 at every one, so each table is known by hand.
  const std::string zeroGains = "   (" + kZero14 + "," + kZero14 + ")";
  for (int4 KK = 1; KK <= 3; ++KK) {
    SCOPED_TRACE(KK);
    std::string receivers = "LR" + blanks(7) + "HR(LR)";
    std::string transmitters = "LT" + blanks(7) + "HT(LT)";
    for (int4 m = 3 * KK - 2; m <= 3 * KK; ++m) {
      receivers += blanks(17) + "HTGR(" + std::to_string(m) + ",LR)" + blanks(7);
      transmitters += blanks(17) + "HTGT(" + std::to_string(m) + ",LT)" + blanks(7);
    }
    const std::size_t rh = indexOf(lines, receivers + " RESIDH-1413");
    ASSERT_LT(rh + 6, lines.size()) << listing.text();
    EXPECT_EQ(lines[rh - 1], "");
    for (int4 j = 1; j <= 2; ++j)
      EXPECT_EQ(lines[rh + static_cast<std::size_t>(j)],
                " " + std::to_string(j) + kZero17 + zeroGains + zeroGains + zeroGains +
                    " RESIDH-1417,1425");
    EXPECT_EQ(lines[rh + 3], "");
    EXPECT_EQ(lines[rh + 4], transmitters + " RESIDH-1421");
    EXPECT_EQ(lines[rh + 5],
              " 1" + kZero17 + zeroGains + zeroGains + zeroGains + " RESIDH-1417,1425");
  }

  // The first term of the first row: M, NAF (0: not scaled), the row
  // number NA and DA by hand; the sums of the search for the hand-over print
  // nothing.
  const auto terms = tagged(lines, "RESIDH-1446");
  ASSERT_GE(terms.size(), 2u);
  EXPECT_TRUE(startsWith(terms[0], "M= 1 NAF=0 NA=  1 DA  =  .2000000E+03 TERMLG=(")) << terms[0];
  EXPECT_TRUE(startsWith(terms[1], "M= 2 NAF=0 NA=  1 DA  =  .2000000E+03 TERMLG=(")) << terms[1];
  // At M = 1 the term is the whole sum, and at M = 2 the Aitken test
  // compares with AITKEN(1) = 0: both ratios are 1.
  const auto eps6 = tagged(lines, "RESIDH-1472");
  ASSERT_GE(eps6.size(), 2u);
  EXPECT_TRUE(startsWith(eps6[0], "M= 1   EPS6=  .1000000E+01 TERM  =(")) << eps6[0];
  const auto aitken = tagged(lines, "RESIDH-1481");
  ASSERT_GE(aitken.size(), 1u);
  EXPECT_TRUE(startsWith(aitken[0], "M= 2   EPS =  .1000000E+01 AITKEN=(")) << aitken[0];
  const auto row = tagged(lines, "RESIDH-1520");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].substr(0, 2), "M=");
  EXPECT_EQ(row[0].substr(4, 18), blanks(13) + "EDB =");
  const double EDB = r.fields().at(0);
  EXPECT_NEAR(std::atof(row[0].substr(22, 14).c_str()), EDB, 5e-7 * std::fabs(EDB));
  EXPECT_EQ(tagged(lines, "RESIDH-1547").size(), 1u);
}

// Each row's sum BC is the partial sum of its last term line (the SERIES
// printed with the term where the tail settled), the Aitken value beside it
// being shown only; M is that term's mode. Far out the sum settles within
// the first modes, near the limit of the series it takes more than nine.
TEST(ResiduePrints, RowSumIsTheSeriesWhereTheTailSettled) {
  ResidueRun r(atLevel(2, 1.0), {0.0}, {0.0});
  int mostModes = 0, fewestModes = MAXMOD;
  for (double dmax : {1000.0, 100.0}) {
    r.walk(dmax / 10.0, dmax, dmax / 20.0, 0);
    ListingCapture listing;
    r.pair(dmax == 1000.0 ? 1 : 2, 1, 1);
    std::string last;
    for (const auto& line : listing.lines()) {
      if (hasTag(line, "RESIDH-1472")) last = line;
      if (!hasTag(line, "RESIDH-1520")) continue;
      SCOPED_TRACE(line);
      ASSERT_FALSE(last.empty());
      EXPECT_EQ(line.substr(45, 29), last.substr(74, 29)) << last;
      EXPECT_EQ(line.substr(0, 4), last.substr(0, 4)) << last;
      const int modes = std::atoi(line.substr(2, 2).c_str());
      mostModes = std::max(mostModes, modes);
      fewestModes = std::min(fewestModes, modes);
    }
  }
  EXPECT_GT(mostModes, 9);
  EXPECT_LT(fewestModes, 9);
}

// Later pairs of the run print no height-gain tables, and ICALL 0 (a set-up
// that is not the driver's first call) prints none either.
TEST(ResiduePrints, HeightGainTablesOnlyOnTheDriversFirstCall) {
  ResidueRun r(atLevel(2), {0.0}, {0.0});
  r.walk(200.0, 200.0, 10.0, 0);
  for (int4 ICALL : {0, 2}) {
    SCOPED_TRACE(ICALL);
    ListingCapture listing;
    r.pair(ICALL, 1, 1);
    const auto lines = listing.lines();
    EXPECT_TRUE(tagged(lines, "RESIDH-1413").empty());
    EXPECT_TRUE(tagged(lines, "RESIDH-1417,1425").empty());
    EXPECT_EQ(tagged(lines, "RESIDH-1520").size(), 1u);
  }
}

}  // namespace
}  // namespace terfld
