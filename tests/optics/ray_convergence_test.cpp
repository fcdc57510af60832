#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "optics/optics.h"
#include "support/exponential_profile.h"
#include "support/listing_reading.h"
#include "support/program_run.h"
#include "support/run_setup.h"
#include "support/two_ray_sphere.h"

namespace terfld {
namespace {

using test::captureListing;

// The rays of one height pair (heights as read, m) of a run, with the
// geometry the table uses: modified heights, DC, DH, DL, DZ.
RayPair pairOfRun(const test::RunParameters& run, double h1, double h2, cplx& PSI0) {
  PSI0 = test::setUpRun(run);
  const cplx HLO(modifiedHeight(std::min(h1, h2)), 0.0), HHI(modifiedHeight(std::max(h1, h2)), 0.0);
  return raysOfPair(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, HLO, HHI);
}

// The VHF grid of the ray rows: 30, 100 and 300 MHz over land and sea, every
// pair of the heights below, 1 to 100 km by 0.2 km, vertical polarisation
// as the deck's default.
const double kFrequencies[] = {30.0, 100.0, 300.0};
const double kHeights[] = {10.0, 30.0, 60.0, 80.0, 200.0, 1000.0, 2000.0};
struct Ground {
  double EPSLON, SIGMA;
};
const Ground kGrounds[] = {{15.0, 0.005}, {70.0, 5.0}};

TEST(RayConvergence, EveryDistanceOfTheVhfGridShortOfTheLineOfSightEndHasItsRays) {
  // Every distance from the first ray distance to the line-of-sight end DZ
  // (or to where the flat-earth series takes over) finds both rays, with no
  // not-converged line, in the standard atmosphere and without one; a pair
  // whose rays hold over a distance or two of the grid alone may have them
  // all in nulls. Those before included the distances within about a
  // kilometre of DC, where the direct ray is horizontal at the lower
  // terminal. physics: without an atmosphere (ANS 0) the rays are straight
  // lines over the sphere and the field is the exact two-ray sum of the
  // reference with Norton's surface wave; away from its nulls (where a
  // phase error of 0.001 rad moves the field by more than 0.02 dB) it holds
  // to 0.015 dB, 0.15 dB being the bound of a trusted row, as over the
  // ranges the rays always held.
  for (double ANS : {315.0, 0.0}) {
    for (double FREQ : kFrequencies) {
      for (const Ground& g : kGrounds) {
        for (std::size_t i = 0; i < std::size(kHeights); ++i) {
          for (std::size_t j = i; j < std::size(kHeights); ++j) {
            const double h1 = kHeights[i], h2 = kHeights[j];
            SCOPED_TRACE(testing::Message() << "ANS " << ANS << ", " << FREQ << " MHz, ground " << g.EPSLON
                                            << "/" << g.SIGMA << ", " << h1 << "/" << h2 << " m");
            cplx PSI0;
            RayPair r = pairOfRun({FREQ, g.EPSLON, g.SIGMA, 1, ANS, 7.35, 0}, h1, h2, PSI0);
            const double first = firstRayDistance(r.HLO.real(), r.HHI.real());
            const double flatFrom = flatEarthFrom(r.HLO.real(), r.HHI.real());
            std::vector<double> distances{first};
            for (int k = 0; k < 496; ++k) distances.push_back(1.0 + 0.2 * k);
            int missing = 0, traced = 0, compared = 0, off = 0;
            const std::string listing = captureListing([&] {
              for (double D : distances) {
                if (D < first || D >= r.DZ || D >= flatFrom) continue;  // not a ray row
                double E = 0.0;
                ++traced;
                if (!rayField(r, D, E) || !std::isfinite(E)) {
                  ++missing;
                  ADD_FAILURE() << "no rays at " << D << " km (DC " << r.DC << ", DZ " << r.DZ << ")";
                  continue;
                }
                if (ANS != 0.0) continue;
                const test::TwoRayField want = test::twoRayField({FREQ, g.EPSLON, g.SIGMA, 1, h1, h2, D});
                if (std::abs(want.phaseSensitivity) > 20.0) continue;
                ++compared;
                if (std::abs(E - want.withSurfaceWave) > 0.15) {
                  ++off;
                  ADD_FAILURE() << D << " km: " << E << " dB, the two rays and the surface wave "
                                << want.withSurfaceWave << " dB";
                }
              }
            });
            EXPECT_EQ(listing, "");
            EXPECT_EQ(missing, 0);
            EXPECT_EQ(off, 0);
            if (ANS == 0.0 && traced > 2) {
              EXPECT_GT(compared, 0);
            }
          }
        }
      }
    }
  }
}

// The range (m) of the straight ray of parameter P from the lower modified
// height zlo to the higher zhi without an atmosphere, where q = exp(2cz) - 1
// + P: S times the integral of dz/sqrt(q) over its path, from the closed
// forms of the reference, rising from zlo (kind 1) or through its turning
// point below zlo (kind 2). S = sqrt(1 - P).
double rangeOfRay(bool throughVertex, double P, double zlo, double zhi, double AK) {
  const cplx iAK(0.0, AK);
  const cplx upper = test::fromTurningPoint(2, P, zhi, AK), lower = test::fromTurningPoint(2, P, zlo, AK);
  const cplx integral = (throughVertex ? upper + lower : upper - lower) * 2.0 / iAK;
  return std::sqrt(1.0 - P) * integral.real();
}

TEST(RayConvergence, DirectRayIsFoundOnEitherSideOfTheRayHorizontalAtTheLowerTerminal) {
  // The direct ray that is horizontal at the lower terminal reaches the
  // higher one at DC; nearer it rises from the lower terminal (kind 1),
  // farther it first dips to a vertex (kind 2). At distances from DC (1 -
  // 1E-2) to DC (1 + 1E-2), down to 1E-8 of DC from it and at DC itself,
  // the ray is found, its range is the distance (the stationary phase), and
  // its field is that of the straight ray without an atmosphere. The range
  // comes from the closed forms of the reference (the branch by the range
  // of the horizontal ray in closed form, which lies beyond DC by the
  // factor sqrt(1 - P) against 1 + DEL/2 of DC, some 1E-7 per metre of the
  // lower terminal: there the caller's kind 2 finds a rising ray). The
  // field of the direct ray is 150000/R uV/m at the ray's length R, from
  // the reference, within 0.01 dB, and the rows within 0.15 dB of the two
  // rays' field away from nulls. Without the leg between the turning point
  // and a lower terminal just above it, which the phase integral takes as
  // of no length, the second derivative of the phase misses its largest
  // part, and rows off by 30 dB were printed where the ray was not found
  // as missing.
  struct Case {
    double FREQ, h1, h2;
  };
  const Case cases[] = {{100.0, 60.0, 80.0}, {300.0, 10.0, 2000.0}, {300.0, 1000.0, 2000.0}, {30.0, 80.0, 200.0}};
  for (const Case& c : cases) {
    cplx PSI0;
    RayPair r = pairOfRun({c.FREQ, 15.0, 0.005, 2, 0.0, 7.35, 0}, c.h1, c.h2, PSI0);
    const double zlo = r.HLO.real(), zhi = r.HHI.real();
    const double Pc = -std::expm1(2.0 * 1.57E-7 * zlo);  // the ray horizontal at zlo
    const double horizontalRange = rangeOfRay(false, Pc, zlo, zhi, RUNCOM.AK);
    for (double offset : {-1.0E-2, -1.0E-3, -1.0E-4, -1.0E-5, -1.0E-6, -1.0E-7, -1.0E-8, 0.0, 1.0E-8, 1.0E-7,
                          1.0E-6, 1.0E-5, 1.0E-4, 1.0E-3, 1.0E-2}) {
      const double D = r.DC * (1.0 + offset);
      SCOPED_TRACE(testing::Message() << c.FREQ << " MHz, " << c.h1 << "/" << c.h2 << " m, D = DC (1 + "
                                      << offset << ") = " << D << " km");
      double E = 0.0;
      bool found = false;
      const std::string listing = captureListing([&] { found = rayField(r, D, E); });
      ASSERT_TRUE(found);
      EXPECT_EQ(listing, "");
      const int4 M = D <= r.DC ? 1 : 2;
      const double P = MODES.P0(M).real();
      EXPECT_EQ(MODES.P0(M).imag(), 0.0);
      const double x = 1000.0 * D;
      EXPECT_NEAR(rangeOfRay(x > horizontalRange, P, zlo, zhi, RUNCOM.AK), x, 1.0E-7 * x);

      const test::TwoRayField want = test::twoRayField({c.FREQ, 15.0, 0.005, 2, c.h1, c.h2, D});
      const double amplitude =
          std::sqrt(std::abs(r.G(M) * r.G(M) * RUNCOM.AK * 5625000000000.0 / (r.FDD(M) * D)));
      EXPECT_NEAR(20.0 * std::log10(amplitude), want.direct, 0.01);
      if (std::abs(want.phaseSensitivity) <= 20.0) {
        EXPECT_NEAR(E, want.E, 0.15);
      }
    }
  }
}

// The table rows of one height pair in a plain listing.
struct PairTable {
  std::string heights;               // the two height lines
  bool byRays = false;               // the near zone by rays, "(G) "
  std::vector<test::TableRow> rays;  // the near-zone rows
  double residueStart = -1.0;        // first residue row, if any
};

std::vector<PairTable> rayTables(const std::string& listing) {
  std::vector<PairTable> tables;
  bool residue = false;
  for (const std::string& line : test::listingLines(listing)) {
    test::TableRow row;
    if (line.find("TRANSMITTER HEIGHT =") != std::string::npos) {
      tables.push_back({line, false, {}, -1.0});
      residue = false;
    } else if (!tables.empty() && line.find("RECIEVER HEIGHT") != std::string::npos) {
      tables.back().heights += line;
    } else if (!tables.empty() && line.find("DB(UV/M)") != std::string::npos) {
      tables.back().byRays = line.ends_with("(G) ");
    } else if (!tables.empty() && line.ends_with("(R)")) {
      residue = true;
    } else if (!tables.empty() && test::tableRow(line, row)) {
      if (!residue) tables.back().rays.push_back(row);
      if (residue && tables.back().residueStart < 0.0) tables.back().residueStart = row.D;
    }
  }
  return tables;
}

TEST(RayConvergence, PlainListingsHaveARayRowAtEveryStep) {
  // The deck that lost its rows at 17.80 and 18.80 km (near DC, 18.69 km,
  // for 60 and 80 m at 100 MHz), and the VHF grid as one deck of six runs:
  // no not-converged line, and the ray rows of each pair follow one another
  // by the table's step (0.01 for the printed two decimals), and reach to
  // within a step of the start of the residue series where the table's
  // limit of 100 rows does not end them first.
  std::string grid = "HRR 10 30 60 80 200 1000 2000\nHTT 10 30 60 80 200 1000 2000\nJHT 0\n"
                     "DMIN 1 DSTEP 0.2 DMAX 100\n";
  for (double FREQ : kFrequencies) {
    for (const Ground& g : kGrounds) {
      grid += "FREQ " + std::to_string(FREQ) + " EPSLON " + std::to_string(g.EPSLON) + " SIGMA " +
              std::to_string(g.SIGMA) + "\nGO\n";
    }
  }
  struct Case {
    std::string deck;
    double DSTEP;
    const char* source;
  };
  const Case cases[] = {
      {"FREQ 100 EPSLON 15 SIGMA 0.005 HTT 80 HRR 60 DMIN 1 DSTEP 1 DMAX 100\nGO\n", 1.0, "100 MHz, 80/60 m"},
      {grid, 0.2, "the VHF grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const test::ProgramRun run = test::runTerfld(c.deck);
    // Distances short of the first ray distance have no row, and say so:
    // the status is 1 for them; no distance lacks a row for want of a ray.
    EXPECT_EQ(run.status, run.listing.find("*** NO ROW") == std::string::npos ? 0 : 1);
    EXPECT_EQ(run.listing.find("NO RAY FOUND"), std::string::npos);
    EXPECT_EQ(run.listing.find("HAS NOT CONVERGED"), std::string::npos);
    int withRays = 0;
    for (const PairTable& t : rayTables(run.listing)) {
      SCOPED_TRACE(t.heights);
      if (!t.byRays || t.rays.empty()) continue;
      ++withRays;
      for (std::size_t i = 1; i < t.rays.size(); ++i) {
        EXPECT_LE(t.rays[i].D - t.rays[i - 1].D, c.DSTEP + 0.0101) << t.rays[i].D;
      }
      if (t.residueStart > 0.0 && t.rays.size() < 100) {
        EXPECT_GE(t.rays.back().D, t.residueStart - c.DSTEP - 0.0101);
      }
    }
    EXPECT_GT(withRays, 0);
  }
}

}  // namespace
}  // namespace terfld
