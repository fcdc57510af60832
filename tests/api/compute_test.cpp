// The public interface against the command: compute() gives the rows the
// command writes to its CSV file for the same deck, the same doubles, in the
// same order; runDeck() gives its listing byte for byte. Refusals and a run
// ended at an iteration limit come back as the interface says.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/program_run.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

using test::runTerfldWith;
using test::ScratchDir;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

double number(const std::string& text) {
  double x = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
  EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
  return x;
}

// A CSV row with the height pair it belongs to.
struct CsvRow {
  double HRR, HTT;
  Row row;
};

// The rows of the command's CSV file for the deck (one run), which ends with
// the exit status given (1 for a run ended at an iteration limit).
std::vector<CsvRow> csvRows(const std::string& deck, int status = 0) {
  const ScratchDir dir;
  const test::CommandRun run = runTerfldWith({"--csv", dir.file("rows.csv")}, deck);
  EXPECT_EQ(run.status, status) << run.err;
  std::vector<std::string> lines = split(test::readFile(dir.file("rows.csv")), '\n');
  std::vector<CsvRow> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> f = split(lines[i], ',');
    rows.push_back({number(f[5]), number(f[6]), {f[7][0], number(f[8]), number(f[9]), number(f[10])}});
  }
  return rows;
}

// Doubles equal bit for bit, NaN with NaN.
bool same(double a, double b) { return a == b || (a != a && b != b); }

struct DeckCase {
  const char* name;
  std::string deck;
  Parameters p;
};

std::vector<DeckCase> deckCases() {
  std::vector<DeckCase> cases;
  cases.push_back({"defaults", "GO\n", Parameters{}});
  Parameters sea;
  sea.receiverHeights_m = {10, 100, 500};
  sea.transmitterHeights_m = {10, 300};
  sea.heightPairs = 0;
  cases.push_back({"sea, all pairs", "HRR 10 100 500\nHTT 10 300\nJHT 0\nGO\n", sea});
  Parameters vhf;
  vhf.freq_MHz = 100;
  vhf.epsilon = 15;
  vhf.sigma_S_per_m = 0.005;
  vhf.receiverHeights_m = {100};
  vhf.transmitterHeights_m = {50, 200};
  vhf.dmin_km = 5;
  vhf.dstep = 1;
  vhf.dmax_km = 100;
  cases.push_back({"rays at 100 MHz",
                   "FREQ 100 EPSLON 15 SIGMA 0.005 HRR 100 HTT 50 200 DMIN 5 DSTEP 1 DMAX 100\nGO\n",
                   vhf});
  Parameters geometric;
  geometric.logLin = 1;
  geometric.dmin_km = 1;
  geometric.dstep = 1.2;
  geometric.dmax_km = 2000;
  geometric.polarisation = 2;
  geometric.refractivity_N = 250;
  geometric.scaleHeight_km = 5;
  cases.push_back({"geometric, horizontal, another atmosphere",
                   "LOGLIN 1 DMIN 1 DSTEP 1.2 DMAX 2000 IPOLRN 2 ANS 250 HSCALE 5\nGO\n", geometric});
  Parameters nearOnly;
  nearOnly.methods = 1;
  nearOnly.receiverHeights_m = {0, 20};
  nearOnly.transmitterHeights_m = {0, 20};
  nearOnly.heightPairs = 2;
  nearOnly.dmin_km = 0.1;
  cases.push_back({"near zone only, JHT 2, DMIN raised",
                   "IG 1 HRR 0 20 HTT 0 20 JHT 2 DMIN 0.1\nGO\n", nearOnly});
  Parameters residueOnly;
  residueOnly.methods = -1;
  residueOnly.freq_MHz = 0.2;
  residueOnly.epsilon = 15;
  residueOnly.sigma_S_per_m = 0.01;
  cases.push_back({"residue series only", "IG -1 FREQ 0.2 EPSLON 15 SIGMA 0.01\nGO\n", residueOnly});
  Parameters mixed;
  mixed.path = {{30, 15, 0.001}, {50, 70, 5}, {1, 15, 0.001}};
  mixed.receiverHeights_m = {0, 100};
  mixed.transmitterHeights_m = {0, 50};
  mixed.heightPairs = 0;
  mixed.dmin_km = 2;
  mixed.dstep = 2;
  cases.push_back({"mixed path of three sections, all pairs",
                   "PATH 30 15 0.001 50 70 5 1 15 0.001\nHRR 0 100 HTT 0 50 JHT 0 DMIN 2 DSTEP 2\nGO\n",
                   mixed});
  Parameters oneSection;
  oneSection.path = {{5, 15, 0.005}};
  cases.push_back({"path of one section: the run over its ground", "PATH 5 15 0.005\nGO\n",
                   oneSection});
  Parameters vhfOf5kW = vhf;
  vhfOf5kW.power_kW = 5;
  cases.push_back({"rays at 100 MHz, POWER 5",
                   "FREQ 100 EPSLON 15 SIGMA 0.005 HRR 100 HTT 50 200 DMIN 5 DSTEP 1 DMAX 100\n"
                   "POWER 5 GO\n",
                   vhfOf5kW});
  Parameters seaOfQuarterKW = sea;
  seaOfQuarterKW.power_kW = 0.25;
  cases.push_back({"sea, all pairs, POWER 0.25", "HRR 10 100 500\nHTT 10 300\nJHT 0\nPOWER 0.25 GO\n",
                   seaOfQuarterKW});
  return cases;
}

TEST(Compute, RowsAreTheCommandsCsvRows) {
  for (const DeckCase& c : deckCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<CsvRow> csv = csvRows(c.deck);
    const Result result = compute(c.p);
    EXPECT_EQ(result.message, "");
    std::size_t next = 0;
    for (const Table& table : result.tables) {
      for (const Row& row : table.rows) {
        ASSERT_LT(next, csv.size()) << "compute gave more rows than the CSV holds";
        const CsvRow& want = csv[next++];
        EXPECT_EQ(table.receiverHeight_m, want.HRR);
        EXPECT_EQ(table.transmitterHeight_m, want.HTT);
        EXPECT_EQ(row.method, want.row.method);
        EXPECT_TRUE(same(row.distance_km, want.row.distance_km)) << row.distance_km;
        EXPECT_TRUE(same(row.field_dBuV_per_m, want.row.field_dBuV_per_m)) << row.distance_km;
        EXPECT_TRUE(same(row.loss_dB, want.row.loss_dB)) << row.distance_km;
      }
    }
    EXPECT_EQ(next, csv.size()) << "compute gave fewer rows than the CSV holds";
  }
}

// One table per height pair, with the heights as given, in the order of the
// pairing rule: JHT 1 the transmitter index not below the receiver index,
// 2 not above (up to the last transmitter height), any other value all.
TEST(Compute, OneTablePerHeightPairInTheListingsOrder) {
  Parameters p;
  p.receiverHeights_m = {1, 2, 3};
  p.transmitterHeights_m = {4, 5};
  struct Pairs {
    int JHT;
    std::vector<std::pair<double, double>> want;  // (receiver, transmitter)
  };
  for (const Pairs& c : {Pairs{1, {{1, 4}, {1, 5}, {2, 5}}},
                         Pairs{2, {{1, 4}, {2, 4}, {2, 5}, {3, 4}, {3, 5}}},
                         Pairs{0, {{1, 4}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}}}}) {
    SCOPED_TRACE(c.JHT);
    p.heightPairs = c.JHT;
    const Result r = compute(p);
    ASSERT_EQ(r.tables.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(r.tables[i].receiverHeight_m, c.want[i].first);
      EXPECT_EQ(r.tables[i].transmitterHeight_m, c.want[i].second);
      EXPECT_FALSE(r.tables[i].rows.empty());
    }
  }
}

// Each refusal of the run check comes back as std::invalid_argument with
// the refusal line the listing would print; nothing is computed.
TEST(Compute, RefusedParametersThrowTheRefusalText) {
  struct Refusal {
    const char* what;
    Parameters p;
  };
  std::vector<Refusal> cases;
  const auto with = [](auto change) {
    Parameters p;
    change(p);
    return p;
  };
  cases.push_back({"*** RUN NOT MADE: FREQ =  0.00000E+00  IS NOT ABOVE 0",
                   with([](Parameters& p) { p.freq_MHz = 0; })});
  cases.push_back({"*** RUN NOT MADE: EPSLON =  5.00000E-01  IS BELOW 1",
                   with([](Parameters& p) { p.epsilon = 0.5; })});
  cases.push_back({"*** RUN NOT MADE: SIGMA = -1.00000E+00  IS NEGATIVE",
                   with([](Parameters& p) { p.sigma_S_per_m = -1; })});
  cases.push_back({"*** RUN NOT MADE: DSTEP =  1.00000E+00  DOES NOT ADVANCE THE DISTANCE",
                   with([](Parameters& p) {
                     p.logLin = 1;
                     p.dstep = 1;
                   })});
  cases.push_back({"*** RUN NOT MADE: LOGLIN =            2  IS NEITHER 0 NOR 1",
                   with([](Parameters& p) { p.logLin = 2; })});
  cases.push_back({"*** RUN NOT MADE: IPOLRN =            3  IS NEITHER 1 NOR 2",
                   with([](Parameters& p) { p.polarisation = 3; })});
  cases.push_back({"*** RUN NOT MADE: FREQ =  1.00000E+05  IS ABOVE 300 MHZ, THE HIGHEST "
                   "FREQUENCY OF THE METHOD",
                   with([](Parameters& p) { p.freq_MHz = 1e5; })});
  cases.push_back({"*** RUN NOT MADE: HTT(2) = -5.00000E+00  IS NEGATIVE",
                   with([](Parameters& p) { p.transmitterHeights_m = {1, -5}; })});
  cases.push_back({"*** RUN NOT MADE: POWER = -1.00000E+00  IS NOT ABOVE 0",
                   with([](Parameters& p) { p.power_kW = -1; })});
  cases.push_back({"*** RUN NOT MADE: POWER =          NAN  IS NOT A FINITE NUMBER",
                   with([](Parameters& p) { p.power_kW = std::nan(""); })});
  cases.push_back({"*** RUN NOT MADE: POWER =     INFINITY  IS NOT A FINITE NUMBER",
                   with([](Parameters& p) { p.power_kW = HUGE_VAL; })});
  cases.push_back({"*** RUN NOT MADE: HRR HOLDS 21 HEIGHTS, AT MOST 20",
                   with([](Parameters& p) { p.receiverHeights_m.assign(21, 10.0); })});
  cases.push_back({"*** RUN NOT MADE: PATH HOLDS 7 SECTIONS, AT MOST 6",
                   with([](Parameters& p) { p.path.assign(7, {10, 15, 0.01}); })});
  cases.push_back({"*** RUN NOT MADE: PATH SECTION 2 (0 KM, EPSLON 70, SIGMA 5): A SECTION LENGTH "
                   "IS NOT ABOVE 0",
                   with([](Parameters& p) { p.path = {{10, 15, 0.01}, {0, 70, 5}}; })});
  // Over a path the run check looks at the first section's ground, as GO
  // does, and at the other values as for any run.
  cases.push_back({"*** RUN NOT MADE: FREQ =  0.00000E+00  IS NOT ABOVE 0",
                   with([](Parameters& p) {
                     p.path = {{10, 15, 0.01}, {5, 70, 5}};
                     p.freq_MHz = 0;
                   })});
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      compute(c.p);
      ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& refusal) {
      EXPECT_STREQ(refusal.what(), c.what);
    }
  }
  EXPECT_EQ(compute(Parameters{}).tables.size(), 1u) << "a refusal leaves nothing behind";
}

// A run that an iteration limit ends (the turning point of a ray at 10 MHz
// in a 1 km scale-height atmosphere, at the second pair) gives the rows of
// the first pair, as the command's CSV does, and says which limit.
TEST(Compute, IterationLimitGivesTheRowsSoFarAndTheLimit) {
  Parameters p;
  p.refractivity_N = 100;
  p.scaleHeight_km = 1;
  p.freq_MHz = 10;
  p.receiverHeights_m = {0, 5000};
  p.transmitterHeights_m = {10};
  p.heightPairs = 0;
  p.dmin_km = 1;
  p.dstep = 20;
  p.dmax_km = 500;
  const Result r = compute(p);
  EXPECT_EQ(r.message,
            "RUN ENDED AT AN ITERATION LIMIT: THE TURNING POINT HAS NOT CONVERGED (TPOINT-528); "
            "THE TABLES HOLD THE ROWS MADE UP TO THERE");
  const std::vector<CsvRow> csv = csvRows(
      "ANS 100 HSCALE 1 FREQ 10 HRR 0 5000 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX 500\nGO\n", 1);
  ASSERT_EQ(r.tables.size(), 2u);
  std::size_t rows = 0;
  for (const Table& t : r.tables) rows += t.rows.size();
  EXPECT_EQ(rows, csv.size());
  EXPECT_FALSE(r.tables[0].rows.empty()) << "the first pair is complete";
  // The next call on this thread starts afresh.
  EXPECT_EQ(compute(Parameters{}).message, "");
}

// A deck's listing and exit status, as the command gives them.
TEST(RunDeck, ListingIsTheCommandsStandardOutput) {
  for (const char* name : test::exampleNames) {
    SCOPED_TRACE(name);
    const std::string deck = test::exampleDeck(name);
    const test::CommandRun command = runTerfldWith({}, deck);
    const DeckResult r = runDeck(deck);
    EXPECT_EQ(r.listing, command.out);
    EXPECT_EQ(r.exitStatus, command.status);
  }
  const std::string errors = "FREQQ 2\nGO\n";
  const DeckResult r = runDeck(errors);
  const test::CommandRun command = runTerfldWith({}, errors);
  EXPECT_EQ(r.listing, command.out);
  EXPECT_EQ(r.exitStatus, 1) << "input errors and a run not made";
  EXPECT_EQ(r.exitStatus, command.status);
}

}  // namespace
}  // namespace terfld
