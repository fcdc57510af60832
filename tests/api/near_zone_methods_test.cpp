// The near zone's two methods each where it holds: the flat-earth series
// from where its parabolic paths hold, the phase they leave out,
// AK (h1 + h2)^4 / (8 d^3), at most 0.003 rad, and the reflected ray's
// slope (h1 + h2)/d at most 0.1; rays closer in, from where that slope
// falls to 0.5.
// Every expected field comes from the exact references: the two-ray field
// over the sphere (where two rays are the field) and the residue series
// summed over as many modes as it needs (where it converges). No
// atmosphere (ANS 0), as both references have it.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/residue_reference.h"
#include "support/two_ray_sphere.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

constexpr double kLandEpsilon = 15.0, kLandSigma = 0.005;

test::ReferenceCase referenceCase(double freq, int polarisation, double h1, double h2) {
  return {.FREQ_MHz = freq, .EPSLON = kLandEpsilon, .SIGMA_S_per_m = kLandSigma,
          .IPOLRN = polarisation, .hr_m = h1, .ht_m = h2, .ANS_N = 0.0};
}

// The exact residue series where it converges at d km, none elsewhere.
std::optional<double> exactResidueField(const test::ResidueReference& ref, double d) {
  const test::ReferenceField f = ref.field(d);
  if (f.status != test::ReferenceStatus::Converged) return std::nullopt;
  return f.E_dBuV_per_m;
}

// The exact two-ray field with Norton's surface wave, which the rays carry.
double twoRays(double freq, int polarisation, double h1, double h2, double d) {
  return test::twoRayField({freq, kLandEpsilon, kLandSigma, polarisation, h1, h2, d}).withSurfaceWave;
}

struct HighPair {
  double freq_MHz, hr_m, ht_m, dmin_km, dmax_km;
  double firstRay_km;   // the first table distance at or beyond 2 (h1 + h2), by hand
  double flatFrom_km;   // where the flat-earth series takes over, by hand
};

// 1000/1000 m (modified 999.92 m): rays from 3.9997 km, the first table
// distance beyond it 0.6 x 1.05^39 = 4.0228 km at 1 MHz, 1.2 x 1.05^25 =
// 4.0636 km at 0.5 MHz (DMIN raised to two wavelengths); the table's
// distances are those of its single-precision DMIN and DSTEP, within 1E-7
// of these. The flat-earth series from the larger of
// cbrt(AK (h1 + h2)^4 / 0.024) and (h1 + h2)/0.1: 19.11 and 19.998 km at
// 0.5 MHz, 24.08 and 19.998 km at 1 MHz. 100/50 m at 30 MHz: rays from
// 0.299998 km, the first table distance beyond it 0.02 x 1.05^56 =
// 0.3072 km; flat earth from cbrt(0.628319 x 150^4 / 0.024) = 2.366 km (the
// slope's bound 1.5 km).
const HighPair kHighPairs[] = {
    {0.5, 1000.0, 1000.0, 0.6, 300.0, 1.2 * std::pow(1.05, 25), 19.998},
    {1.0, 1000.0, 1000.0, 0.6, 300.0, 0.6 * std::pow(1.05, 39), 24.08},
    {30.0, 100.0, 50.0, 0.02, 60.0, 0.02 * std::pow(1.05, 56), 2.366},
};

TEST(NearZoneMethods, EveryRowOfHighTerminalsFollowsTheExactField) {
  // Every printed row of the near zone, out to the hand-over to the residue
  // series, within 0.15 dB: a ray row of the exact two-ray field, a
  // flat-earth row of the exact residue series where that converges (from
  // 10 km, or from the first flat-earth row when it is farther) and of the
  // two-ray field closer in. The flat-earth series chosen for these pairs
  // before swung between 82 and 113 dB over 0.6 to 3 km at 1 MHz where the
  // field varies by a few dB (91.41 dB at 0.637 km against 109.07 dB).
  for (const HighPair& c : kHighPairs) {
    SCOPED_TRACE(testing::Message() << c.freq_MHz << " MHz, " << c.hr_m << "/" << c.ht_m << " m");
    Parameters p;
    p.freq_MHz = c.freq_MHz;
    p.epsilon = kLandEpsilon;
    p.sigma_S_per_m = kLandSigma;
    p.refractivity_N = 0.0;
    p.receiverHeights_m = {c.hr_m};
    p.transmitterHeights_m = {c.ht_m};
    p.logLin = 1;
    p.dmin_km = c.dmin_km;
    p.dstep = 1.05;
    p.dmax_km = c.dmax_km;
    const Result result = compute(p);
    ASSERT_EQ(result.tables.size(), 1u);
    const std::vector<Row>& rows = result.tables[0].rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().method, 'G');
    EXPECT_NEAR(rows.front().distance_km, c.firstRay_km, 1.0E-7 * c.firstRay_km);

    test::ReferenceOptions options;
    options.minDistance_km = std::max(10.0, c.flatFrom_km);
    options.maxModes = 1500;
    const test::ResidueReference ref(referenceCase(c.freq_MHz, 1, c.hr_m, c.ht_m), options);
    int rays = 0, flat = 0;
    for (const Row& row : rows) {
      if (row.method == 'R') break;  // the residue series from its hand-over on
      const double d = row.distance_km;
      SCOPED_TRACE(testing::Message() << row.method << " row at " << d << " km");
      const double rayField = twoRays(c.freq_MHz, 1, c.hr_m, c.ht_m, d);
      if (row.method == 'G') {
        ++rays;
        EXPECT_LT(d, c.flatFrom_km);
        EXPECT_NEAR(row.field_dBuV_per_m, rayField, 0.15);
        continue;
      }
      ASSERT_EQ(row.method, 'F');
      ++flat;
      EXPECT_GE(d, c.flatFrom_km - 0.005);
      const std::optional<double> exact = exactResidueField(ref, d);
      EXPECT_NEAR(row.field_dBuV_per_m, exact ? *exact : rayField, 0.15);
    }
    EXPECT_GT(rays, 10);
    EXPECT_GT(flat, 10);
  }
}

TEST(NearZoneMethods, DistancesShortOfBothMethodsSaySoInOneLine) {
  // 1000/1000 m at 1 MHz from 0.6 to 3 km: the reflected ray is steeper
  // than a slope of 0.5 (2000 m over at most 3 km) and the flat-earth
  // series' paths are far from parabolic there: no row, and one line for
  // the 34 distances (0.6 x 1.05^k, k = 0..33, the last 3 km itself).
  const DeckResult run = runDeck(
      "FREQ 1 EPSLON 15 SIGMA 0.005 HRR 1000 HTT 1000 ANS 0\n"
      "LOGLIN 1 DMIN 0.6 DSTEP 1.05 DMAX 3\nGO\n");
  EXPECT_EQ(run.exitStatus, 1) << "distances left out";
  const std::string line = std::string(22, ' ') +
      "*** NO ROWS FROM      .60 TO     3.00 KM (34 DISTANCES): SHORT OF THE FIRST RAY DISTANCE";
  EXPECT_NE(run.listing.find(line), std::string::npos) << run.listing;
}

// One distance of a link each side of the bounds, with its method and the
// exact field the row must meet. A ray row is two rays with Norton's
// surface wave.
enum class Exact { twoRays, residueSeries, none };
struct SideCase {
  const char* source;
  double freq_MHz;
  int polarisation;
  double hr_m, ht_m, d_km;
  char method;
  Exact reference;
  double tolerance_dB;
};

const SideCase kSides[] = {
    {"low terminals keep the flat-earth series up to the hand-over (41.48 km)", 1.0, 1, 0.0, 1.5, 38.0,
     'F', Exact::residueSeries, 0.05},
    {"low terminals, just short of the hand-over", 1.0, 1, 0.0, 1.5, 41.4, 'F', Exact::residueSeries,
     0.05},
    {"low terminals, horizontal", 1.0, 2, 0.0, 1.5, 40.0, 'F', Exact::residueSeries, 0.07},
    {"1000/1000 m at 1 MHz inside 24.08 km: rays", 1.0, 1, 1000.0, 1000.0, 23.9, 'G', Exact::twoRays,
     0.05},
    {"1000/1000 m at 1 MHz beyond 24.08 km: flat earth", 1.0, 1, 1000.0, 1000.0, 24.3, 'F',
     Exact::residueSeries, 0.1},
    {"1000/1000 m at 0.5 MHz inside 19.998 km (a slope of 0.1): rays", 0.5, 1, 1000.0, 1000.0, 19.9,
     'G', Exact::twoRays, 0.05},
    {"1000/1000 m at 0.5 MHz beyond 19.998 km: flat earth", 0.5, 1, 1000.0, 1000.0, 20.1, 'F',
     Exact::residueSeries, 0.1},
    {"1000/1000 m at 0.1 MHz beyond 19.998 km: flat earth", 0.1, 1, 1000.0, 1000.0, 20.1, 'F',
     Exact::residueSeries, 0.05},
    {"1000/1000 m at 0.1 MHz inside 19.998 km, beyond the phase's bound 11.18 km: rays", 0.1, 1,
     1000.0, 1000.0, 19.9, 'G', Exact::twoRays, 0.05},
    {"100/50 m at 30 MHz inside 2.366 km: rays", 30.0, 1, 100.0, 50.0, 2.3, 'G', Exact::twoRays, 0.05},
    {"100/50 m at 30 MHz beyond 2.366 km: flat earth", 30.0, 1, 100.0, 50.0, 2.5, 'F', Exact::twoRays,
     0.1},
    {"100/50 m at 100 MHz, above HLIM (73 m): rays", 100.0, 1, 100.0, 50.0, 5.0, 'G', Exact::twoRays,
     0.05},
    {"1000/1000 m at 1 MHz at 3.9 km, steeper than a slope of 0.5: no method", 1.0, 1, 1000.0, 1000.0,
     3.9, '-', Exact::none, 0.0},
};

TEST(NearZoneMethods, EachSideOfTheBoundsTheMethodThatHoldsThere) {
  for (const SideCase& c : kSides) {
    SCOPED_TRACE(c.source);
    LinkParameters p;
    p.freq_MHz = c.freq_MHz;
    p.epsilon = kLandEpsilon;
    p.sigma_S_per_m = kLandSigma;
    p.polarisation = c.polarisation;
    p.refractivity_N = 0.0;
    p.receiverHeight_m = c.hr_m;
    p.transmitterHeight_m = c.ht_m;
    const Row row = Link(p).field(c.d_km);
    EXPECT_EQ(row.method, c.method);
    if (c.reference == Exact::none) {
      EXPECT_TRUE(std::isnan(row.field_dBuV_per_m));
      continue;
    }
    double exact = twoRays(c.freq_MHz, c.polarisation, c.hr_m, c.ht_m, c.d_km);
    if (c.reference == Exact::residueSeries) {
      test::ReferenceOptions options;
      options.minDistance_km = c.d_km;
      options.maxModes = 1500;
      const test::ResidueReference ref(referenceCase(c.freq_MHz, c.polarisation, c.hr_m, c.ht_m), options);
      const std::optional<double> field = exactResidueField(ref, c.d_km);
      ASSERT_TRUE(field);
      exact = *field;
    }
    EXPECT_NEAR(row.field_dBuV_per_m, exact, c.tolerance_dB);
  }
}

}  // namespace
}  // namespace terfld
