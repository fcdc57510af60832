#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "support/listing_reading.h"

namespace terfld {
namespace {

using test::captureListing;
using test::listingLines;

// A run of the driver with the near-zone methods alone (IG 1): 100 MHz,
// default ground and heights 100 m and 50 m (the ray branch), 1 to 40 km
// in 1 km steps, at the print level given.
std::vector<std::string> rayRun(int4 IDEBUG) {
  F1<double, 20> HRR, HTT;
  HRR(1) = 100.0;
  HTT(1) = 50.0;
  double DMIN = 1.0;
  const std::string listing = captureListing([&] {
    TERFLD(IDEBUG, 1, 1, 0, 100.0, 70.0, 5.0, DMIN, 1.0, 40.0, 1, 1, 1, HRR, HTT, 315.0, 7.35);
  });
  return listingLines(listing);
}

int count(const std::vector<std::string>& lines, const std::string& tag) {
  int n = 0;
  for (const std::string& line : lines) n += line.ends_with(tag) ? 1 : 0;
  return n;
}

const std::string e14(14, '#'), e9(9, '#');

// Each print of the ray branch with the level it needs and the template of
// its record ('#' any character), from its layout; the carriage-control
// blank is not printed.
struct Print {
  const char* tag;
  int4 level;
  std::string pattern;  // the record ending in the tag, or the line before it
  bool tagOnNextLine;
};
const Print kPrints[] = {
    {"COMINT-2053", 2, "COMINT(#)=(" + e14 + "," + e14 + ") COMINT-2053", false},
    {"RAY-2143", 2, "D=" + e14 + "   P0(#)=(" + e14 + "," + e14 + ") RAY-2143", false},
    {"RAY-2153", 2,
     "ITER=#   DP0=(" + e14 + "," + e14 + ")   P0(#)=(" + e14 + "," + e14 + ")   H1=(" + e14 + "," + e14 + ")",
     true},
    {"RAY-2171", 2,
     "M=# P0=(" + e9 + "," + e9 + ") H1=(" + e9 + "," + e9 + ") F=(" + e9 + "," + e9 + ") FDD=(" + e9 + "," +
         e9 + ") G=(" + e9 + "," + e9 + ")",
     true},
    {"GEOMOP-2238", 1, "GEOMOP-2238", false},
    {"GEOMOP-2253", 1, std::string(10, ' ') + "1 LT           1 DM       40.000000000000000 GEOMOP-2253", false},
    {"GEOMOP-2304", 1, std::string(14 + 7 * 16, '#') + " GEOMOP-2304", false},
};

TEST(DebugPrints, RayBranchPrintsAppearWithTheirLayoutsAtTheirLevels) {
  for (int4 level : {0, 1, 2}) {
    SCOPED_TRACE("IDEBUG " + std::to_string(level));
    const std::vector<std::string> lines = rayRun(level);
    for (const Print& p : kPrints) {
      SCOPED_TRACE(p.tag);
      int seen = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].ends_with(p.tag)) continue;
        ++seen;
        const std::string& record = p.tagOnNextLine ? lines.at(i - 1) : lines[i];
        EXPECT_TRUE(test::fitsTemplate(record, p.pattern)) << record;
        if (p.tagOnNextLine) {
          EXPECT_EQ(lines[i], p.tag);
        }
      }
      if (level >= p.level) {
        EXPECT_GT(seen, 0);
      } else {
        EXPECT_EQ(seen, 0);
      }
    }
  }
}

TEST(DebugPrints, EveryDistanceGetsOneRayTableRow) {
  // hand: the table's distances from 1 km in 1 km steps; rays hold from
  // 0.3 km, so 1 to 39 km, 39 distances, and the last at DM = DMAX =
  // 40 km, those on either side of DC (29.5 km), where the direct ray is
  // horizontal at the lower terminal, included.
  for (int4 level : {0, 1, 2}) {
    SCOPED_TRACE("IDEBUG " + std::to_string(level));
    const std::vector<std::string> lines = rayRun(level);
    EXPECT_EQ(count(lines, "HAS NOT CONVERGED IN RAY"), 0);
    if (level >= 1) {
      EXPECT_EQ(count(lines, "GEOMOP-2304"), 39 + 1);
    }
  }
}

}  // namespace
}  // namespace terfld
