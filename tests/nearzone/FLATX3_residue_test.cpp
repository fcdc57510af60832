// The near zone against the residue series where both hold. The two are
// independent ways to the same field: the flat-earth series with curvature
// and refraction terms, and the sum of the nine modes of the curved earth.
// Regression: a term 2.5 A(1)^2 in the ground derivative A(3) once put the
// near zone 0.5 to 1.5 dB above the residue series at 35 to 50 km (1 MHz,
// sea, terminals on the ground).

#include <cstdio>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/listing_reading.h"
#include "support/program_run.h"

namespace terfld {
namespace {

// The rows of a one-pair listing after the line that holds the marker:
// field strength by printed distance (km, to the printed two decimals).
std::map<double, double> rowsAfter(const std::string& listing, const std::string& marker) {
  std::map<double, double> rows;
  bool inTable = false;
  for (const std::string& line : test::listingLines(listing)) {
    if (line.find(marker) != std::string::npos) {
      inTable = true;
      continue;
    }
    test::TableRow row;
    if (inTable && test::tableRow(line, row)) rows[row.D] = row.E;
  }
  return rows;
}

struct OverlapCase {
  const char* deck;  // a run's keywords, before IG and GO
  const char* source;
};

const OverlapCase kOverlap[] = {
    {"HRR 0 HTT 0 DMIN 5 DSTEP 5 DMAX 150", "sea at 1 MHz, terminals on the ground"},
    {"DMIN 5 DSTEP 5 DMAX 150", "sea at 1 MHz, terminals at 100 m and 50 m"},
    {"FREQ 3 HRR 0 HTT 0 DMIN 2 DSTEP 2 DMAX 100", "sea at 3 MHz"},
    {"FREQ 10 HRR 0 HTT 0 DMIN 2 DSTEP 2 DMAX 100", "sea at 10 MHz"},
    {"EPSLON 15 SIGMA 0.01 HRR 0 HTT 0 DMIN 5 DSTEP 5 DMAX 300", "land at 1 MHz"},
    {"FREQ 0.1 EPSLON 15 SIGMA 0.01 HRR 0 HTT 0 DMIN 10 DSTEP 10 DMAX 1000", "land at 0.1 MHz"},
    {"IPOLRN 2 EPSLON 15 SIGMA 0.01 HRR 10 HTT 10 DMIN 5 DSTEP 5 DMAX 300",
     "land at 1 MHz, horizontal, terminals at 10 m"},
    {"FREQ 0.5 EPSLON 4 SIGMA 0.001 HRR 0 HTT 0 DMIN 10 DSTEP 10 DMAX 500", "dry ground at 0.5 MHz"},
};

// From the first residue-series distance (where its sum settles) to 1.5
// times it, the near zone (run alone with IG 1, so that it goes on past that
// distance) and the residue series (IG -1) give the same field: both are
// normalised to the one source, so at the first distance they differ by
// the printed rounding and little more (0.035 dB), and beyond it by the
// flat-earth series' truncation, which grows with the distance (0.1 dB).
TEST(NearZoneAndResidueSeries, AgreeWhereBothHold) {
  for (const OverlapCase& c : kOverlap) {
    SCOPED_TRACE(c.source);
    const auto nearZone = rowsAfter(test::runTerfld(std::string(c.deck) + " IG 1 GO\n").listing, "(F)");
    const auto residue = rowsAfter(test::runTerfld(std::string(c.deck) + " IG -1 GO\n").listing, "(R)");
    ASSERT_FALSE(residue.empty());
    const double first = residue.begin()->first;
    int compared = 0;
    for (const auto& [D, E] : residue) {
      if (D > 1.5 * first || !nearZone.contains(D)) continue;
      std::printf("%s, %g km: near zone less residue series %.2f dB\n", c.source, D, nearZone.at(D) - E);
      EXPECT_NEAR(nearZone.at(D), E, compared == 0 ? 0.035 : 0.1) << "d = " << D << " km";
      ++compared;
    }
    EXPECT_GE(compared, 2) << "the two tables share too few distances";
  }
}

// The rows of a full run's table (IG 0): the near-zone rows between "(F)"
// and "(R)", and the residue-series rows after "(R)", by printed distance.
struct FullTable {
  std::map<double, double> nearZone, residue;
};

FullTable fullTable(const std::string& listing) {
  FullTable t;
  std::map<double, double>* part = nullptr;
  for (const std::string& line : test::listingLines(listing)) {
    if (line.find("(F)") != std::string::npos) part = &t.nearZone;
    if (line.find("(R)") != std::string::npos) part = &t.residue;
    test::TableRow row;
    if (part != nullptr && test::tableRow(line, row)) (*part)[row.D] = row.E;
  }
  return t;
}

// Regression: with sqrt(pi) and 1/sqrt(pi) held to seven digits the near
// zone over sea in horizontal polarisation sat on a rounding floor and
// handed over to the residue series with a jump of 22 dB (1 MHz, 54.76 km:
// -63.87 against -86.32 dB). In a full run the distance where the residue
// series takes over is printed by both methods; in horizontal polarisation
// over sea and land, 0.1 to 3 MHz, terminals on the ground and at 1.5 m,
// the two rows agree within 0.3 dB: the 0.15 dB above, and the near zone's
// last row, which is computed where its last terms reach 5 % of the field.
TEST(NearZoneAndResidueSeries, HorizontalPolarisationMeetsAtTheHandOver) {
  int pairs = 0;
  for (const char* ground : {"EPSLON 70 SIGMA 5", "EPSLON 15 SIGMA 0.01"}) {
    for (const char* freq : {"0.1", "1", "3"}) {
      for (const char* height : {"0", "1.5"}) {
        const std::string deck = std::string("IPOLRN 2 ") + ground + " FREQ " + freq + "\nHRR " +
                                 height + " HTT " + height +
                                 "\nDMIN 1 LOGLIN 1 DSTEP 1.1 DMAX 1000\nGO\n";
        SCOPED_TRACE(deck);
        const FullTable t = fullTable(test::runTerfld(deck).listing);
        ASSERT_FALSE(t.residue.empty());
        int shared = 0;
        for (const auto& [D, E] : t.residue) {
          if (!t.nearZone.contains(D)) continue;
          EXPECT_NEAR(t.nearZone.at(D), E, 0.3) << "d = " << D << " km";
          ++shared;
        }
        EXPECT_EQ(shared, 1) << "the hand-over distance is printed by both methods";
        ++pairs;
      }
    }
  }
  EXPECT_EQ(pairs, 12);
}

}  // namespace
}  // namespace terfld
