// The residue series summed over as many modes as its tail needs: its rows
// make a smooth curve (an acceptance that stops at a few modes where just
// inward it took twice as many steps the curve by a tenth of a decibel),
// its rows agree with the exact residue series of the same model, and where
// the flat-earth series stops short of where the residue series settles,
// the residue series fills the table: no distance is without a row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "support/residue_reference.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

std::vector<Row> rowsOf(const Parameters& p) {
  const Result result = compute(p);
  EXPECT_TRUE(result.message.empty()) << result.message;
  EXPECT_EQ(result.tables.size(), 1u);
  return result.tables.empty() ? std::vector<Row>{} : result.tables[0].rows;
}

// 0.5 MHz over land, 2000/100 m, the residue series alone, 90 to 100 km in
// steps of 0.5 %: the second differences of the rows (all on the table's
// geometric grid, DMAX itself left out) stay within 0.01 dB, and each row is
// within 0.01 dB of the exact series (the tail left out is below 0.0087 dB).
TEST(ResidueSeriesSmooth, SecondDifferencesOfTheRowsWithinAHundredthOfADecibel) {
  Parameters p;
  p.freq_MHz = 0.5;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.refractivity_N = 0.0;
  p.receiverHeights_m = {2000.0};
  p.transmitterHeights_m = {100.0};
  p.methods = -1;
  p.logLin = 1;
  p.dmin_km = 90.0;
  p.dstep = 1.005;
  p.dmax_km = 100.0;
  std::vector<Row> rows = rowsOf(p);
  ASSERT_GE(rows.size(), 20u);
  rows.pop_back();  // 100 km itself, off the grid
  const test::ResidueReference exact({0.5, 15.0, 0.005, 1, 2000.0, 100.0, 0.0}, {.minDistance_km = 90.0});
  double worst = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].method, 'R');
    const test::ReferenceField f = exact.field(rows[i].distance_km);
    ASSERT_EQ(f.status, test::ReferenceStatus::Converged);
    EXPECT_NEAR(rows[i].field_dBuV_per_m, f.E_dBuV_per_m, 0.01) << rows[i].distance_km << " km";
    if (i == 0 || i + 1 == rows.size()) continue;
    const double d2 = rows[i + 1].field_dBuV_per_m - 2.0 * rows[i].field_dBuV_per_m +
                      rows[i - 1].field_dBuV_per_m;
    worst = std::max(worst, std::abs(d2));
    EXPECT_LT(std::abs(d2), 0.01) << rows[i].distance_km << " km";
  }
  std::printf("largest second difference %.5f dB\n", worst);
}

// 10 kHz, horizontal, with the atmosphere, 0.5 to 2000 km in steps of 9 %:
// the flat-earth series stops at 168.8 km (its last term above 5 % of its
// field) and the residue series settles within its forty modes only from
// 169.8 km; it fills in down to the flat-earth series' last distance, so
// that every distance of the table has a row, those it fills within 0.01 dB
// of the exact series with the program's atmosphere.
TEST(ResidueSeriesSmooth, TheTenKilohertzHorizontalTableHasARowAtEveryDistance) {
  Parameters p;
  p.freq_MHz = 0.01;
  p.polarisation = 2;
  p.receiverHeights_m = {0.0};
  p.transmitterHeights_m = {0.0};
  p.logLin = 1;
  p.dmin_km = 0.5;
  p.dstep = 1.09;
  p.dmax_km = 2000.0;
  const std::vector<Row> rows = rowsOf(p);
  ASSERT_FALSE(rows.empty());
  const test::ResidueReference exact({0.01, 70.0, 5.0, 2, 0.0, 0.0, 315.0}, {.minDistance_km = 150.0});
  int checked = 0;
  for (const Row& r : rows) {
    EXPECT_NE(r.method, '-') << r.distance_km << " km";
    EXPECT_TRUE(std::isfinite(r.field_dBuV_per_m)) << r.distance_km << " km";
    if (r.method != 'R' || r.distance_km > 200.0) continue;
    const test::ReferenceField f = exact.field(r.distance_km);
    ASSERT_EQ(f.status, test::ReferenceStatus::Converged);
    EXPECT_NEAR(r.field_dBuV_per_m, f.E_dBuV_per_m, 0.01) << r.distance_km << " km";
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

}  // namespace
}  // namespace terfld
