#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/areas.h"
#include "listing/listing.h"
#include "optics/optics.h"
#include "support/listing_reading.h"
#include "support/run_setup.h"
#include "support/two_ray_sphere.h"

namespace terfld {
namespace {

using test::captureListing;
using test::exponentFields;
using test::listingLines;

// One height pair of a run, set up as the run driver does before it calls
// GEOMOP: heights as read in TERMCOM, modified heights, DM of the pair.
struct PairRun {
  test::RunParameters run;
  double HR = 100.0, HT = 50.0;
  double DMIN = 1.0, DSTEP = 1.0, DM = 100.0;
  int4 LOGLIN = 0;
  bool residueAtDM = true;
};

// The modified height of the driver: h (1 + X (X/3 - 0.5)), X = h/a.
double modified(double h) {
  const double X = h * SGL(1.57E-7F);
  return h * (1.0 + X * (X / 3.0 - 0.5));
}

struct Result {
  std::string listing;
  double DMIN;  // as GEOMOP left it
};

Result runGeomop(const PairRun& p) {
  const cplx PSI0 = test::setUpRun(p.run);
  TERMCOM.HRR(1) = p.HR;
  TERMCOM.HTT(1) = p.HT;
  F1<double, 20> HRM, HTM;
  HRM(1) = modified(p.HR);
  HTM(1) = modified(p.HT);
  F2<double, 20, 20> DM;
  DM(1, 1) = p.DM;
  double DMIN = p.DMIN;
  const double DMAX = p.DM;
  const std::string listing = captureListing([&] {
    GEOMOP(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, DMIN, DMAX, p.DSTEP, p.LOGLIN, 1, 1, 1, 1, HRM,
           HTM, DM, p.residueAtDM, int4{0});
  });
  return {listing, DMIN};
}

// 100 MHz over land, horizontal polarisation.
test::RunParameters vhfLand(int4 IDEBUG = 0) { return {100.0, 15.0, 0.005, 2, 315.0, 7.35, IDEBUG}; }

// The table header, by hand from its layout: two empty records, the
// frequency, an empty record, the two heights, an empty record and the two
// column lines, the method text in columns 74 to 77. The carriage-control
// blank of each record is not printed, so 21X shows 20 blanks.
std::string header(const char* frequency, const char* transmitter, const char* receiver,
                   const char* method) {
  const std::string in(20, ' ');
  return "\n\n" + in + "FREQUENCY =" + frequency + " MHZ\n\n" + in + "TRANSMITTER HEIGHT =" +
         transmitter + "  METRES\n" + in + "RECIEVER HEIGHT    =" + receiver + "  METRES\n\n" + in +
         "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS\n" + in +
         "   KM            DB(UV/M)               DB" + std::string(11, ' ') + method;
}

using Row = test::TableRow;
std::vector<Row> tableRows(const std::string& listing) {
  std::vector<Row> rows;
  for (const std::string& line : listingLines(listing))
    if (Row row; test::tableRow(line, row)) rows.push_back(row);
  return rows;
}

// HLIM = 120 AK^(-2/3) is about 73.3 m at 100 MHz: the 100 m terminal is
// above it, and rays take the whole near zone. They hold from where the
// reflected ray's slope (h1 + h2)/d falls to 0.5, 2 (49.9998 + 99.9992) m
// = 0.299998 km: the table's distances 0.1 and 0.2 km get one line that says
// so, and every distance from 0.3 km on gets its row, the table's own
// distances (DMIN stays as it was). The line of sight ends at DH + DL,
// about 41.8 + 29.6 km: with DM = 100 km beyond it, the rows stop at the
// last distance below it.
TEST(GEOMOP, ElevatedTerminalsTakeTheRayBranchFromTheirFirstDistance) {
  PairRun p{vhfLand()};
  p.DMIN = 0.1;
  p.DSTEP = 0.1;
  const Result r = runGeomop(p);
  EXPECT_EQ(r.DMIN, 0.1);
  const std::string leftOut = std::string(22, ' ') +
      "*** NO ROWS FROM      .10 TO      .20 KM (2 DISTANCES): SHORT OF THE FIRST RAY DISTANCE\n";
  EXPECT_TRUE(r.listing.starts_with(header("  100.000", "    50.0", "   100.0", "(G) ") + "\n" + leftOut))
      << r.listing.substr(0, 900);
  const std::vector<Row> rows = tableRows(r.listing);
  ASSERT_GT(rows.size(), 500u);
  EXPECT_NEAR(rows.front().D, 0.3, 1.0E-12);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i].D, rows[i - 1].D + 0.1, 0.011) << i;
  EXPECT_GT(rows.back().D, 70.0);
  EXPECT_LT(rows.back().D, 71.5);
}

TEST(GEOMOP, RowsStopExactlyAtTheStartOfTheResidueSeries) {
  PairRun p{vhfLand()};
  p.DM = 50.0;
  const std::vector<Row> rows = tableRows(runGeomop(p).listing);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().D, 50.0);
  EXPECT_EQ(rows[rows.size() - 2].D, 49.0);
}

TEST(GEOMOP, LossIsTheLossConstantLessTheField) {
  // Field plus loss is the loss constant of the pair, to the rounding of the
  // two printed values (0.005 each). The constant, written out here:
  // 10 log10(k^2 g(2kh1) g(2kh2)) + 169.542 for horizontal dipoles with
  // g(x) = 1 + 1.5 ((1 - x^2) sin x - x cos x)/x^3, k = f 2.094395E-8.
  const PairRun p{vhfLand()};
  const std::vector<Row> rows = tableRows(runGeomop(p).listing);
  const double k = 100.0E6 * 2.094395E-8;
  const auto g = [](double x) { return 1.0 + 1.5 * ((1.0 - x * x) * std::sin(x) - x * std::cos(x)) / (x * x * x); };
  const double CLOSS = 10.0 * std::log10(k * k * g(2.0 * k * 50.0) * g(2.0 * k * 100.0)) + 169.542;
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) EXPECT_NEAR(row.E + row.loss, CLOSS, 0.0101) << row.D;
}

TEST(GEOMOP, SwappedHeightsGiveTheSameRows) {
  PairRun p{vhfLand()};
  const std::vector<Row> a = tableRows(runGeomop(p).listing);
  std::swap(p.HR, p.HT);
  const std::vector<Row> b = tableRows(runGeomop(p).listing);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].D, b[i].D);
    EXPECT_EQ(a[i].E, b[i].E);
    EXPECT_EQ(a[i].loss, b[i].loss);
  }
}

// The ray table of print level 1: D, E, EFS, ED, ER, EMAX, EMIN, PHDIFF.
std::vector<std::vector<double>> rayTable(const std::string& listing) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : listingLines(listing))
    if (line.ends_with(" GEOMOP-2304")) rows.push_back(exponentFields(line));
  return rows;
}

TEST(GEOMOP, DirectRayIsTheFreeSpaceFieldAtShortRange) {
  // physics: close in, the direct ray is a straight line of nearly the
  // distance, so its field is the free-space 150000/D uV/m; within 10 km
  // refraction and curvature change it by far less than 0.1 dB. The sum
  // with the reflected ray lies between EMIN and EMAX.
  const PairRun p{vhfLand(1)};
  const std::vector<std::vector<double>> rows = rayTable(runGeomop(p).listing);
  ASSERT_GT(rows.size(), 5u);
  for (const auto& v : rows) {
    ASSERT_EQ(v.size(), 8u);
    const double D = v[0], E = v[1], EFS = v[2], ED = v[3], EMAX = v[5], EMIN = v[6];
    // E16.7: seven digits, four decimals above 100 dB.
    EXPECT_NEAR(EFS, 20.0 * std::log10(150000.0 / D), 5.0E-5);
    if (D <= 10.0) {
      EXPECT_NEAR(ED, EFS, 0.1) << D;
    }
    EXPECT_LE(E, EMAX + 1.0E-5) << D;
    EXPECT_GE(E, EMIN - 1.0E-5) << D;
  }
}

TEST(GEOMOP, RayRowsAgreeWithTheExactTwoRayFieldOverTheSphere) {
  // physics: without an atmosphere (ANS 0) rays are straight lines over the
  // sphere, and the field is the exact two-ray sum of the reference (exact
  // reflection point, spherical divergence, exact Fresnel coefficient) with
  // Norton's surface wave, which matters only over sea in vertical
  // polarisation at 30 MHz (0.8-0.9 dB at 200/50 m; there the exact residue
  // series, where it converges at 5-25 km, is within 0.09 dB of the rays
  // with it and 0.9 dB above the two rays alone).
  // Terminals of up to 2000 m at 30 to 300 MHz, both polarisations, land
  // and sea. At 30 MHz the lowest pair is 200/50 m: below HLIM (164 m
  // there) the flat-earth series takes the pair. The rays meet the
  // reference to 0.015 dB: the program spreads the field across the plane
  // of the ray over the flat ground distance (a few 0.001 dB at 2000 m) and
  // its ground term takes cos^2 of the grazing angle as 1; 0.15 dB is the
  // bound of a trusted row. Rows in a null are left out: where a phase
  // error of 0.001 rad moves the field by more than 0.02 dB (20 dB/rad) the
  // printed value is the difference of two nearly equal rays. The direct
  // ray alone is its free-space field 150000/R at the length R of the ray,
  // within 0.01 dB (the same flat spreading, 0.004 dB at 2000 m).
  struct Pair {
    double FREQ, HR, HT;
  };
  const Pair pairs[] = {
      {30.0, 200.0, 50.0},    {30.0, 500.0, 1000.0},  {30.0, 2000.0, 100.0},  {30.0, 2000.0, 2000.0},
      {100.0, 100.0, 50.0},   {100.0, 500.0, 1000.0}, {100.0, 2000.0, 100.0}, {100.0, 2000.0, 2000.0},
      {300.0, 100.0, 50.0},   {300.0, 500.0, 1000.0}, {300.0, 2000.0, 100.0}, {300.0, 2000.0, 2000.0},
  };
  struct Ground {
    double EPSLON, SIGMA;
  };
  const Ground grounds[] = {{15.0, 0.01}, {70.0, 5.0}};
  for (const Pair& pair : pairs) {
    for (const Ground& ground : grounds) {
      for (int4 IPOLRN : {1, 2}) {
        SCOPED_TRACE(testing::Message() << pair.FREQ << " MHz, " << pair.HT << "/" << pair.HR << " m, ground "
                                        << ground.EPSLON << "/" << ground.SIGMA << ", polarisation " << IPOLRN);
        PairRun p{{pair.FREQ, ground.EPSLON, ground.SIGMA, IPOLRN, 0.0, 7.35, 1}, pair.HR, pair.HT};
        p.DSTEP = 2.0;
        p.DM = 1000.0;
        const std::vector<std::vector<double>> rows = rayTable(runGeomop(p).listing);
        ASSERT_GT(rows.size(), 20u);
        std::size_t compared = 0;
        for (const auto& v : rows) {
          const double D = v[0], E = v[1], ED = v[3];
          const test::TwoRayField want =
              test::twoRayField({pair.FREQ, ground.EPSLON, ground.SIGMA, IPOLRN, pair.HT, pair.HR, D});
          EXPECT_NEAR(ED, want.direct, 0.01) << D;
          if (std::abs(want.phaseSensitivity) > 20.0) continue;
          ++compared;
          EXPECT_NEAR(E, want.withSurfaceWave, 0.15) << D;
        }
        EXPECT_GT(compared, rows.size() / 2);
      }
    }
  }
}

TEST(GEOMOP, DebugPrintsOfTheRayBranch) {
  const PairRun p{vhfLand(1)};
  const std::vector<std::string> lines = listingLines(runGeomop(p).listing);
  // GEOMOP-2238: four empty records, the title, the geometry with the
  // modified heights (hand: h (1 - X/2), X = h/a: 49.999804 m, 99.999215 m) and the
  // column heads.
  ASSERT_GT(lines.size(), 12u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], "");
  EXPECT_EQ(lines[4], "GEOMETRICAL OPTICS FIELD FROM GEOMOP");
  EXPECT_TRUE(lines[5].starts_with(" HT=  .4999980E+02M  HR=  .9999922E+02M  DC=")) << lines[5];
  const std::string e14(14, '#');
  EXPECT_TRUE(test::fitsTemplate(lines[5], " HT=" + e14 + "M  HR=" + e14 + "M  DC=" + e14 + "KM  DH=" + e14 +
                                               "KM  DL=" + e14 + "KM  DZ=" + e14 + "KM"))
      << lines[5];
  const std::vector<double> g = exponentFields(lines[5]);
  // physics: the ranges against the parabolic estimate
  // 0.002 sqrt(dh/CURV) (1 + DEL/2) km with the ground gradient CURV. Aloft
  // the refractivity falls off, its share of the gradient of q weakens and
  // the gradient grows (by 0.4 % at 75 m), so the true ranges are shorter,
  // by up to 0.2 % for rays between 50 and 100 m.
  const double curv = ATMCOM.CURV, del = ATMCOM.DEL;
  const auto range = [&](double dh) { return 0.002 * std::sqrt(dh / curv) * (1.0 + del / 2.0); };
  const double parabolic[] = {range(modified(100.0) - modified(50.0)), range(modified(100.0)),
                              range(modified(50.0))};
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(g[2 + i], parabolic[i]) << i;
    EXPECT_GT(g[2 + i], parabolic[i] * (1.0 - 3.0E-3)) << i;
  }
  EXPECT_NEAR(g[5], g[3] + g[4], 1.0E-6 * g[5]);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "      D               E              EFS              ED              ER             EMAX            EMIN           PHDIFF");
  EXPECT_EQ(lines[8], "      KM              DB              DB              DB              DB              DB              DB              2*PI");
  EXPECT_EQ(lines[9], "GEOMOP-2238");
  // GEOMOP-2253, list-directed: names as text, DMIN, DZ and DM as doubles
  // (F24.15), N, LR, LT as integers (I11), each after one blank. The item
  // after "LR" no longer fits in the 79 columns: it starts the next line,
  // its separating blank serving as carriage control.
  EXPECT_TRUE(test::fitsTemplate(lines[10], "DMIN        1.000000000000000 DZ       71.############### N           1 LR"))
      << lines[10];
  EXPECT_EQ(lines[11], "          1 LT           1 DM      100.000000000000000 GEOMOP-2253");
  // GEOMOP-2304 rows: E15.7 (its first blank the carriage control) and
  // seven E16.7, then the tag.
  EXPECT_TRUE(lines[12].starts_with("  .1000000E+01")) << lines[12];
  EXPECT_TRUE(lines[12].ends_with(" GEOMOP-2304")) << lines[12];
  EXPECT_EQ(lines[12].size(), 14u + 7u * 16u + 12u);
  EXPECT_EQ(exponentFields(lines[12]).size(), 8u)
      << lines[12];
}

// Where the residue series takes over short of DMIN the near zone has no
// distance of the table: the header alone, without a method text, as no
// row of rays follows it.
TEST(GEOMOP, APairCoveredByTheResidueSeriesFromDminHasOnlyItsHeader) {
  PairRun p{vhfLand()};
  p.DMIN = 5.0;
  p.DM = 4.0;
  EXPECT_EQ(runGeomop(p).listing, header("  100.000", "    50.0", "   100.0", "    ") + "\n");
}

// Every distance of the table from the first ray distance to the end of
// the line of sight gets its row, however many: steps of 0.01 km from
// 0.01 km, the first row at 0.30 km (the first beyond 0.299998 km).
TEST(GEOMOP, EveryDistanceOfTheTableGetsARow) {
  PairRun p{vhfLand()};
  p.DMIN = 0.01;
  p.DSTEP = 0.01;
  const std::vector<Row> rows = tableRows(runGeomop(p).listing);
  ASSERT_GT(rows.size(), 6000u);
  EXPECT_NEAR(rows.front().D, 0.3, 1.0E-9);
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_NEAR(rows[i].D - rows[i - 1].D, 0.01, 0.0011) << rows[i].D;
}

TEST(GEOMOP, GeometricProgressionMultipliesTheDistance) {
  PairRun p{vhfLand()};
  p.LOGLIN = 1;
  p.DSTEP = 2.0;
  const std::vector<Row> rows = tableRows(runGeomop(p).listing);
  // hand: 1 to 64, beyond the rays' first 0.3 km; DMAX = 100 beyond the
  // line of sight (71 km), where the residue series takes over
  const double want[] = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0};
  ASSERT_EQ(rows.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rows[i].D, want[i]);
}

TEST(GEOMOP, LowTerminalsGoToTheFlatEarthSeries) {
  // 1 MHz: HLIM is about 1579 m, so 100 m and 50 m take the flat-earth
  // branch, whose header carries "(F) "; with DM at DMIN the one row is the
  // hand-over distance, which the residue series gives too.
  PairRun p{test::defaultDeck()};
  p.DMIN = 10.0;
  p.DM = 10.0;
  const Result r = runGeomop(p);
  EXPECT_TRUE(r.listing.starts_with(header("    1.000", "    50.0", "   100.0", "(F) ") + "\n"));
  const std::vector<Row> rows = tableRows(r.listing);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].D, 10.0);
  EXPECT_EQ(r.DMIN, 10.0);
}

// 1000/1000 m at 1 MHz: rays from 3.9997 km, the flat-earth series from
// cbrt(AK (h1 + h2)^4 / 0.024) = 24.08 km (hand, modified heights 999.92 m).
// From 20 to 30 km the rays have 20 to 24 km under the header's "(G) ", a
// line "(F)" under the method column follows, then the flat-earth rows
// from 25 km; one table of eleven rows.
TEST(GEOMOP, RaysThenTheFlatEarthSeriesInOneTable) {
  PairRun p{{1.0, 15.0, 0.005, 1, 315.0, 7.35, 0}, 1000.0, 1000.0};
  p.DMIN = 20.0;
  p.DM = 30.0;
  const Result r = runGeomop(p);
  EXPECT_TRUE(r.listing.starts_with(header("    1.000", "  1000.0", "  1000.0", "(G) ") + "\n"))
      << r.listing;
  const std::vector<std::string> lines = listingLines(r.listing);
  const auto marker = std::find(lines.begin(), lines.end(), std::string(73, ' ') + "(F)");
  ASSERT_NE(marker, lines.end()) << r.listing;
  std::vector<Row> rays, flat;
  for (auto it = lines.begin(); it != lines.end(); ++it)
    if (Row row; test::tableRow(*it, row)) (it < marker ? rays : flat).push_back(row);
  ASSERT_EQ(rays.size(), 5u);
  ASSERT_EQ(flat.size(), 6u);
  EXPECT_EQ(rays.front().D, 20.0);
  EXPECT_EQ(rays.back().D, 24.0);
  EXPECT_EQ(flat.front().D, 25.0);
  EXPECT_EQ(flat.back().D, 30.0);
}

// A pair whose boundary DM stands at DMIN without a residue row there (a
// table of one distance that the residue series leaves, or IG 1) gets its
// one row from the near zone, by rays or by the flat-earth series.
TEST(GEOMOP, OneDistanceWithoutAResidueRowGetsItsRow) {
  struct Case {
    PairRun pair;
    const char* frequency;  // F9.3
    const char* method;
    const char* source;
  };
  PairRun rays{vhfLand()};
  PairRun flat{test::defaultDeck()};
  for (PairRun* p : {&rays, &flat}) {
    p->DMIN = 10.0;
    p->DM = 10.0;
    p->residueAtDM = false;
  }
  const Case cases[] = {{rays, "  100.000", "(G) ", "100 MHz: rays"},
                        {flat, "    1.000", "(F) ", "1 MHz: flat earth"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Result r = runGeomop(c.pair);
    EXPECT_TRUE(r.listing.starts_with(header(c.frequency, "    50.0", "   100.0", c.method)));
    const std::vector<Row> rows = tableRows(r.listing);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].D, 10.0);
  }
}

}  // namespace
}  // namespace terfld
