// The prepared link against the tables: its rows are the rows that compute()
// (and so the deck) gives at the same distances, bit for bit, in any order
// and from any thread; its service distance is where one-distance tables
// say the field falls to the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "residue/residue.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct LinkCase {
  const char* name;
  LinkParameters link;
};

LinkParameters linkOf(double freq, double epsilon, double sigma, int polarisation, double rx,
                      double tx) {
  LinkParameters p;
  p.freq_MHz = freq;
  p.epsilon = epsilon;
  p.sigma_S_per_m = sigma;
  p.polarisation = polarisation;
  p.receiverHeight_m = rx;
  p.transmitterHeight_m = tx;
  return p;
}

std::vector<LinkCase> linkCases() {
  std::vector<LinkCase> cases = {
      {"1 MHz land V, 1.5/10 m", linkOf(1.0, 15.0, 0.005, 1, 1.5, 10.0)},
      {"1 MHz land H, 0/1.5 m", linkOf(1.0, 15.0, 0.005, 2, 0.0, 1.5)},
      {"1 MHz sea V, 10/300 m", linkOf(1.0, 70.0, 5.0, 1, 10.0, 300.0)},
      {"100 MHz land, rays, 60/80 m", linkOf(100.0, 15.0, 0.005, 1, 60.0, 80.0)},
  };
  LinkParameters path = linkOf(1.0, 15.0, 0.005, 1, 0.0, 0.0);
  path.path = {{30.0, 15.0, 0.001}, {50.0, 70.0, 5.0}, {1.0, 15.0, 0.001}};
  cases.push_back({"three sections: land, sea, land", path});
  LinkParameters powered = linkOf(1.0, 15.0, 0.005, 1, 1.5, 10.0);
  powered.power_kW = 50.0;
  cases.push_back({"1 MHz land V, 50 kW", powered});
  path.power_kW = 0.25;
  cases.push_back({"three sections, 0.25 kW", path});
  return cases;
}

// The table of the link's values from DMIN in DSTEP km steps to DMAX.
Parameters tableOf(const LinkParameters& l, double dmin, double dstep, double dmax) {
  Parameters p;
  p.freq_MHz = l.freq_MHz;
  p.epsilon = l.epsilon;
  p.sigma_S_per_m = l.sigma_S_per_m;
  p.path = l.path;
  p.polarisation = l.polarisation;
  p.refractivity_N = l.refractivity_N;
  p.scaleHeight_km = l.scaleHeight_km;
  p.receiverHeights_m = {l.receiverHeight_m};
  p.transmitterHeights_m = {l.transmitterHeight_m};
  p.methods = l.methods;
  p.power_kW = l.power_kW;
  p.dmin_km = dmin;
  p.dstep = dstep;
  p.dmax_km = dmax;
  return p;
}

// The table's row at each distance: where it prints a distance twice (the
// hand-over), the later row, the residue series'.
std::map<std::uint64_t, Row> tableRows(const Parameters& p) {
  const Result result = compute(p);
  std::map<std::uint64_t, Row> rows;
  for (const Row& r : result.tables.at(0).rows) rows[bits(r.distance_km)] = r;
  return rows;
}

TEST(Link, RowsAreTheTablesRowsBitForBit) {
  for (const LinkCase& c : linkCases()) {
    SCOPED_TRACE(c.name);
    const Link link(c.link);
    const std::map<std::uint64_t, Row> table = tableRows(tableOf(c.link, 1.0, 1.0, 400.0));
    std::vector<double> distances;
    for (const auto& [key, row] : table) distances.push_back(row.distance_km);
    std::shuffle(distances.begin(), distances.end(), std::mt19937(7));  // any order
    const std::vector<Row> rows = link.fields(distances);
    ASSERT_EQ(rows.size(), distances.size());
    for (const Row& r : rows) {
      const Row& want = table.at(bits(r.distance_km));
      EXPECT_EQ(r.method, want.method) << r.distance_km;
      EXPECT_EQ(bits(r.field_dBuV_per_m), bits(want.field_dBuV_per_m)) << r.distance_km;
      EXPECT_EQ(bits(r.loss_dB), bits(want.loss_dB)) << r.distance_km;
    }
    const Row one = link.field(distances.front());
    EXPECT_EQ(bits(one.field_dBuV_per_m), bits(rows.front().field_dBuV_per_m));
  }
}

// Where no method holds the row says so: rays are short of their first
// distance at 0.2 km for terminals at 60 and 80 m at 100 MHz (the
// reflected ray's slope 140/200 above 0.5).
TEST(Link, ARowWhereNoMethodHoldsIsNotANumber) {
  const Link link(linkOf(100.0, 15.0, 0.005, 1, 60.0, 80.0));
  const Row r = link.field(0.2);
  EXPECT_EQ(r.method, '-');
  EXPECT_TRUE(std::isnan(r.field_dBuV_per_m));
  EXPECT_TRUE(std::isnan(r.loss_dB));
}

// Regression: a distance not above 0 km, or not a number, ended the link's
// call in an iteration limit of the flat-earth series (an exception of no
// standard type, its message printed on standard output); no method holds
// there.
TEST(Link, NoMethodHoldsAtOrBelowTheTransmitter) {
  const Link link(linkOf(1.0, 15.0, 0.005, 1, 1.5, 10.0));
  testing::internal::CaptureStdout();
  const std::vector<Row> rows = link.fields({-1.0, 0.0, NAN, 10.0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].method, '-') << i;
    EXPECT_TRUE(std::isnan(rows[i].field_dBuV_per_m)) << i;
    EXPECT_TRUE(std::isnan(rows[i].loss_dB)) << i;
  }
  EXPECT_EQ(rows[3].method, 'F');
}

// Regression: a fatal iteration limit inside a call (the turning point of a
// mode at a 5000 m terminal under a 1 km scale height, as the deck of the
// same values ends at) came out as an exception of no standard type, with
// the routine's message on standard output. It is std::runtime_error naming
// the limit, nothing is printed, and the thread's listing is as it was:
// a deck run afterwards prints its listing.
TEST(Link, AnIterationLimitInACallThrowsARuntimeError) {
  LinkParameters p = linkOf(10.0, 70.0, 5.0, 1, 5000.0, 10.0);
  p.refractivity_N = 100.0;
  p.scaleHeight_km = 1.0;
  const Link link(p);
  testing::internal::CaptureStdout();
  try {
    static_cast<void>(link.field(100.0));
    ADD_FAILURE() << "the turning point does not converge at 100 km";
  } catch (const std::runtime_error& stop) {
    EXPECT_NE(std::string(stop.what()).find("(TPOINT-528)"), std::string::npos) << stop.what();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const DeckResult deck = runDeck("FREQ 1\nDMIN 10 DSTEP 10 DMAX 20\nGO\n");
  EXPECT_NE(deck.listing.find("FIELD STRENGTH"), std::string::npos) << deck.listing;
}

// Regression: a search from 0 km or below went inward for ever (its steps
// are 1 % of the distance), and one toward an infinite distance never ended.
TEST(Link, ASearchFromZeroOrToNoEndIsRefused) {
  const Link link(linkOf(1.0, 15.0, 0.005, 1, 1.5, 0.0));
  EXPECT_THROW(static_cast<void>(link.serviceDistance(60.0, 0.0, 1000.0)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(link.serviceDistance(60.0, -5.0, 1000.0)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(link.levelCrossings_km(60.0, 1.0, INFINITY)),
               std::invalid_argument);
  EXPECT_THROW(static_cast<void>(link.levelCrossings_km(60.0, NAN, 100.0)), std::invalid_argument);
}

// Many threads evaluate one link at once and get the rows of one thread.
TEST(Link, ManyThreadsEvaluateOneLink) {
  const Link link(linkOf(1.0, 15.0, 0.005, 1, 1.5, 10.0));
  std::vector<double> distances;
  for (double d = 1.0; d <= 1000.0; d += 3.7) distances.push_back(d);
  const std::vector<Row> serial = link.fields(distances);
  std::vector<std::vector<Row>> shared(8);
  std::vector<std::thread> threads;
  for (auto& rows : shared) threads.emplace_back([&] { rows = link.fields(distances); });
  for (std::thread& t : threads) t.join();
  for (const auto& rows : shared) {
    ASSERT_EQ(rows.size(), serial.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(bits(rows[i].field_dBuV_per_m), bits(serial[i].field_dBuV_per_m)) << i;
  }
}

TEST(Link, RefusedValuesThrowTheRefusalLine) {
  LinkParameters p;
  p.freq_MHz = 0.0;
  try {
    const Link link(p);
    FAIL() << "a frequency of 0 is refused";
  } catch (const std::invalid_argument& refused) {
    EXPECT_EQ(std::string(refused.what()).rfind("*** RUN NOT MADE: FREQ", 0), 0u) << refused.what();
  }
}

// The field of a one-distance table at d km.
double oneDistanceField(const LinkParameters& l, double d) {
  const std::vector<Row> rows = compute(tableOf(l, d, 1.0, d)).tables.at(0).rows;
  return rows.empty() ? NAN : rows.back().field_dBuV_per_m;
}

// 1 MHz over land (15, 0.005 S/m), terminals at 0 and 1.5 m: the field
// falls to 60 dB within 1 m of where a bisection on one-distance tables
// finds it (to 0.1 m).
TEST(Link, ServiceDistanceIsWhereOneDistanceTablesCrossTheLevel) {
  const LinkParameters l = linkOf(1.0, 15.0, 0.005, 1, 1.5, 0.0);
  const Link link(l);
  const Link::ServiceDistance s = link.serviceDistance(60.0, link.shortestDistance_km(), 1000.0);
  ASSERT_TRUE(s.distance_km);
  EXPECT_FALSE(s.belowFromStart);
  double above = 1.0, below = 1000.0;
  ASSERT_GT(oneDistanceField(l, above), 60.0);
  ASSERT_LE(oneDistanceField(l, below), 60.0);
  while (below - above > 1.0E-4) {
    const double middle = 0.5 * (above + below);
    (oneDistanceField(l, middle) > 60.0 ? above : below) = middle;
  }
  EXPECT_NEAR(*s.distance_km, below, 0.001);
  EXPECT_NEAR(*s.distance_km, 43.09, 0.5) << "the figure users found by hand (on 986.33 W)";
}

TEST(Link, LevelsNeverReachedAndReachedFromTheStart) {
  const Link link(linkOf(1.0, 70.0, 5.0, 1, 10.0, 10.0));
  const Link::ServiceDistance never = link.serviceDistance(-50.0, 1.0, 500.0);
  EXPECT_FALSE(never.distance_km) << "over sea the field stays far above -50 dB to 500 km";
  EXPECT_FALSE(never.belowFromStart);
  const Link::ServiceDistance start = link.serviceDistance(150.0, 1.0, 500.0);
  ASSERT_TRUE(start.distance_km);
  EXPECT_TRUE(start.belowFromStart) << "150 dB is above the field everywhere";
  EXPECT_EQ(*start.distance_km, 1.0);
}

// Land, 50 km of sea and land again: past the first coast the field
// recovers above a level it fell to over the land, then falls again past
// the second coast; the first fall is the service distance.
TEST(Link, AMixedPathCanCrossALevelThreeTimes) {
  LinkParameters l = linkOf(1.0, 15.0, 0.001, 1, 0.0, 0.0);
  l.path = {{30.0, 15.0, 0.001}, {50.0, 70.0, 5.0}, {1.0, 15.0, 0.001}};
  const Link link(l);
  // At 30 km the field is 52.1 dB, at 46 km 57.1 dB (the recovery), and past
  // 80 km it falls: 54 dB is crossed down before the coast, up over the sea
  // and down again over the second land.
  const std::vector<double> crossings = link.levelCrossings_km(54.0, 2.0, 200.0);
  ASSERT_EQ(crossings.size(), 3u);
  EXPECT_LT(crossings[0], 30.0);
  EXPECT_GT(crossings[1], 30.0);
  EXPECT_LT(crossings[1], 46.0);
  EXPECT_GT(crossings[2], 80.0);
  const Link::ServiceDistance s = link.serviceDistance(54.0, 2.0, 200.0);
  ASSERT_TRUE(s.distance_km);
  EXPECT_EQ(*s.distance_km, crossings[0]);
  for (const double x : crossings) EXPECT_NEAR(link.field(x).field_dBuV_per_m, 54.0, 0.05) << x;
}

// compute() with an explicit list of distances gives each pair the rows of
// its link at those distances, in the order given.
TEST(Link, ComputeAtGivenDistancesGivesTheLinksRows) {
  Parameters p = tableOf(linkOf(1.0, 15.0, 0.005, 1, 1.5, 10.0), 1.0, 1.0, 1.0);
  p.receiverHeights_m = {1.5, 30.0};
  p.transmitterHeights_m = {10.0};
  p.heightPairs = 0;
  p.distances_km = {500.0, 7.5, 55.0, 1000.0};
  const Result result = compute(p);
  ASSERT_EQ(result.tables.size(), 2u);
  for (const Table& t : result.tables) {
    LinkParameters l = linkOf(1.0, 15.0, 0.005, 1, t.receiverHeight_m, t.transmitterHeight_m);
    const std::vector<Row> want = Link(l).fields(p.distances_km);
    ASSERT_EQ(t.rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(t.rows[i].distance_km, p.distances_km[i]);
      EXPECT_EQ(bits(t.rows[i].field_dBuV_per_m), bits(want[i].field_dBuV_per_m));
    }
  }
  p.distances_km = {10.0, -1.0};
  EXPECT_THROW(compute(p), std::invalid_argument);
}

// A run over a ground whose modes this thread found before takes them, and
// the height gains found with them, as they were found: every row has the
// bits of a run that searches afresh, and so does a link.
TEST(ModeCache, ARunOverAKnownGroundHasTheBitsOfAFreshSearch) {
  Parameters p;
  p.freq_MHz = 1.0;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.receiverHeights_m = {1.5, 30.0};
  p.transmitterHeights_m = {10.0};
  p.heightPairs = 0;
  p.dmin_km = 1.0;
  p.dstep = 7.0;
  p.dmax_km = 600.0;
  forgetKeptModes();
  const Result fresh = compute(p);
  const Result kept = compute(p);  // the ground and its heights as found
  p.receiverHeights_m = {30.0, 1.5, 2.0};  // one height new, the others kept
  const Result mixedHeights = compute(p);
  forgetKeptModes();
  const Result freshMixed = compute(p);
  ASSERT_EQ(kept.tables.size(), fresh.tables.size());
  for (const auto& [a, b] : {std::pair{&kept, &fresh}, std::pair{&mixedHeights, &freshMixed}}) {
    for (std::size_t t = 0; t < a->tables.size(); ++t) {
      ASSERT_EQ(a->tables[t].rows.size(), b->tables[t].rows.size());
      for (std::size_t i = 0; i < a->tables[t].rows.size(); ++i)
        EXPECT_EQ(bits(a->tables[t].rows[i].field_dBuV_per_m),
                  bits(b->tables[t].rows[i].field_dBuV_per_m));
    }
  }
  const LinkParameters l = linkOf(1.0, 15.0, 0.005, 1, 2.0, 10.0);
  const Row known = Link(l).field(123.0);
  forgetKeptModes();
  EXPECT_EQ(bits(Link(l).field(123.0).field_dBuV_per_m), bits(known.field_dBuV_per_m));
}

}  // namespace
}  // namespace terfld
