#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/listing_reading.h"
#include "support/program_run.h"

namespace terfld {
namespace {

using test::listingLines;
using test::runTerfld;

const std::string kMarker = std::string(73, ' ') + "(R)";

using Row = test::TableRow;

// One height pair's table of a plain listing: the method text of its
// header, the near-zone rows, and the residue rows after the (R) line.
struct Table {
  std::string method;
  std::vector<Row> nearZone, residue;
  bool marker = false;
};

// The tables of a plain listing, in order, each begun by its column line.
std::vector<Table> tablesOf(const std::string& listing) {
  const std::string columns = std::string(20, ' ') + "   KM            DB(UV/M)               DB" + std::string(11, ' ');
  std::vector<Table> tables;
  for (const std::string& line : listingLines(listing)) {
    Row r;
    if (line.starts_with(columns)) {
      tables.push_back({line.substr(columns.size()), {}, {}, false});
    } else if (!tables.empty() && line == kMarker) {
      tables.back().marker = true;
    } else if (!tables.empty() && test::tableRow(line, r)) {
      (tables.back().marker ? tables.back().residue : tables.back().nearZone).push_back(r);
    }
  }
  return tables;
}

void expectCleanEnd(const test::ProgramRun& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.listing.ends_with("\nStop - Program terminated.\n"));
  EXPECT_EQ(run.listing.find("NaN"), std::string::npos);
  EXPECT_EQ(run.listing.find("Inf"), std::string::npos);
}

// Field strength falls with distance in the residue rows, and every row's
// loss is the pair's loss constant less its field, to the rounding of the
// two printed values.
void expectSaneRows(const Table& t) {
  const std::vector<Row>* parts[] = {&t.nearZone, &t.residue};
  double CLOSS = 0.0;
  bool first = true;
  for (const auto* rows : parts) {
    for (const Row& r : *rows) {
      if (first) CLOSS = r.E + r.loss;
      first = false;
      EXPECT_NEAR(r.E + r.loss, CLOSS, 0.0201) << r.D;
    }
  }
  for (std::size_t i = 1; i < t.residue.size(); ++i) {
    EXPECT_GT(t.residue[i].D, t.residue[i - 1].D);
    EXPECT_LT(t.residue[i].E, t.residue[i - 1].E) << t.residue[i].D;
  }
}

TEST(Program, DefaultDeckPrintsTheCompleteTable) {
  const test::ProgramRun run = runTerfld("GO\n");
  expectCleanEnd(run);
  const std::vector<Table> tables = tablesOf(run.listing);
  ASSERT_EQ(tables.size(), 1u);
  const Table& t = tables[0];
  EXPECT_EQ(t.method, "(F) ");
  EXPECT_TRUE(t.marker);
  ASSERT_FALSE(t.nearZone.empty());
  ASSERT_FALSE(t.residue.empty());
  EXPECT_EQ(t.nearZone.front().D, 10.0);
  for (std::size_t i = 1; i + 1 < t.nearZone.size(); ++i) EXPECT_NEAR(t.nearZone[i].D - t.nearZone[i - 1].D, 10.0, 1.0E-9);
  EXPECT_EQ(t.residue.back().D, 200.0);
  // The near zone ends at the first residue distance; there the flat-earth
  // series and the mode sum describe the same field.
  EXPECT_EQ(t.nearZone.back().D, t.residue.front().D);
  EXPECT_NEAR(t.nearZone.back().E, t.residue.front().E, 0.3);
  expectSaneRows(t);
}

TEST(Program, VhfDeckTakesTheRayBranch) {
  const test::ProgramRun run = runTerfld("FREQ 100 DMIN 4 DSTEP 1 DMAX 100\nGO\n");
  expectCleanEnd(run);
  const std::vector<Table> tables = tablesOf(run.listing);
  ASSERT_EQ(tables.size(), 1u);
  const Table& t = tables[0];
  EXPECT_EQ(t.method, "(G) ");
  ASSERT_FALSE(t.nearZone.empty());
  EXPECT_EQ(t.nearZone.front().D, 4.0);  // the rays hold from 0.0012 sqrt(67946.67 x 99.999215) km = 3.128 km
  EXPECT_TRUE(t.marker);
  ASSERT_FALSE(t.residue.empty());
  // Rows up to the start of the residue series, printed there by both
  // methods, or up to the end of the line of sight (about 71.4 km).
  if (t.residue.front().D < 71.4) {
    EXPECT_EQ(t.nearZone.back().D, t.residue.front().D);
  } else {
    EXPECT_LT(t.nearZone.back().D, 71.43);
  }
  EXPECT_EQ(t.residue.back().D, 100.0);
  expectSaneRows(t);
}

// Where both methods print the boundary distance, their fields agree: in
// the decks here the flat-earth series comes within 0.1 dB of the mode sum
// (0.15 allows for the printed rounding), the rays within 0.51 dB (0.52
// with the rounding). There the mode sum is at the edge of its convergence
// and the rays graze the ground at some 0.007 rad: without an atmosphere
// the exact two-ray field over the sphere, which the rays then meet to
// 0.001 dB, stands 0.473 dB below the mode sum at that distance (50 and
// 100 m at 100 MHz, 19.14 km: rays 76.093 dB, the exact residue-series
// reference 76.566 dB, both for the 1 kW monopole); vhf_elevated's pair of
// the same heights parts by 0.504 dB.
void expectMethodsMeet(const Table& t) {
  if (t.nearZone.empty() || t.residue.empty()) return;
  const Row& nearZone = t.nearZone.back();
  const Row& residue = t.residue.front();
  if (nearZone.D != residue.D) return;
  EXPECT_NEAR(nearZone.E, residue.E, t.method == "(F) " ? 0.15 : 0.52) << nearZone.D;
}

TEST(Program, ExampleDecksRunCleanAndMatchTheirReviewedListings) {
  for (const char* name : test::exampleNames) {
    SCOPED_TRACE(name);
    const test::ProgramRun run = runTerfld(test::exampleDeck(name));
    expectCleanEnd(run);
    const std::vector<Table> tables = tablesOf(run.listing);
    EXPECT_FALSE(tables.empty());
    for (const Table& t : tables) {
      EXPECT_TRUE(t.marker || t.method == "(M) ") << "residue rows, but on a mixed path";
      expectSaneRows(t);
      expectMethodsMeet(t);
    }
    // Each listing was read through for sense before it was kept: fields
    // falling with distance, near-zone and residue rows meeting, losses the
    // loss constant less the field, ray rows near free space close in; on
    // the mixed path, the rows of its first section those of its land, the
    // rows beyond the sums of the land's and the sea's tables printed after
    // it (tests/driver/mixedPath_program_test.cpp).
    EXPECT_EQ(run.listing, test::reviewedListing(name));
  }
}

}  // namespace
}  // namespace terfld
