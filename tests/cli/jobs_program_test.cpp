// --jobs N computes the height pairs of a run and the runs of a deck on N
// threads; whatever N, the command writes the listing, the CSV file, the
// chart, standard error and the exit status that it writes on one thread.
// Every benchmark and example deck is run so, and decks that end at a fatal
// iteration limit in a later pair or a later run, with input errors, refused
// runs, records cut at column 80 and every print level.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/program_run.h"

namespace terfld {
namespace {

using test::CommandRun;
using test::readFile;
using test::runTerfldWith;
using test::ScratchDir;

// What the command gives for a deck: its streams, status and CSV file.
struct Outputs {
  CommandRun run;
  std::string csv;
};

Outputs runWith(const std::vector<std::string>& options, const std::string& deck) {
  const ScratchDir dir;
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--csv", dir.file("rows.csv")});
  Outputs o{runTerfldWith(args, deck), ""};
  o.csv = readFile(dir.file("rows.csv"));
  return o;
}

void expectSameOutputs(const std::string& deck, const std::string& name) {
  const Outputs one = runWith({}, deck);
  for (const char* jobs : {"2", "3", "8", "0"}) {
    SCOPED_TRACE(name + " with --jobs " + jobs);
    const Outputs many = runWith({"--jobs", jobs}, deck);
    EXPECT_EQ(many.run.status, one.run.status);
    EXPECT_EQ(many.run.err, one.run.err);
    EXPECT_TRUE(many.run.out == one.run.out) << "the listings differ";
    EXPECT_TRUE(many.csv == one.csv) << "the CSV files differ";
  }
}

std::vector<std::filesystem::path> decksIn(const std::string& folder) {
  std::vector<std::filesystem::path> decks;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TERFLD_SOURCE_DIR) + folder))
    if (entry.path().extension() == ".deck") decks.push_back(entry.path());
  return decks;
}

TEST(JobsOption, EveryBenchAndExampleDeckGivesTheOutputsOfOneThread) {
  std::vector<std::filesystem::path> decks = decksIn("/bench/decks");
  const std::vector<std::filesystem::path> examples = decksIn("/examples");
  decks.insert(decks.end(), examples.begin(), examples.end());
  EXPECT_GE(decks.size(), 15u) << "ten benchmark decks and five examples";
  for (const auto& deck : decks) expectSameOutputs(readFile(deck), deck.filename().string());
}

// The second pair of a run ends the program at TPOINT's Newton limit (the
// turning point of a ray at 10 MHz in a 1 km scale-height atmosphere):
// nothing of the later pairs and runs may appear, whichever thread computed
// them first.
const std::string kLimitAtSecondPair =
    "IG 0 ANS 100 HSCALE 1 FREQ 10\nHRR 0 5000 20 30 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX 500\nGO\n"
    "FREQ 1\nGO\n";

struct DeckCase {
  std::string deck;
  const char* what;
};

TEST(JobsOption, DecksThatEndEarlyOrHaveErrorsGiveTheOutputsOfOneThread) {
  const std::string pairs = "HRR 10 20 30 HTT 10 20 JHT 0 DMAX 60\n";
  const std::string cut(90, 'X');
  const DeckCase cases[] = {
      {kLimitAtSecondPair, "a fatal limit at the second pair of the first run"},
      {"IDEBUG 1\n" + kLimitAtSecondPair, "the same at print level 1: the limit's message"},
      {"IDEBUG 2\n" + kLimitAtSecondPair, "the same at print level 2, every diagnostic print"},
      {"IDEBUG -1\n" + kLimitAtSecondPair, "the same at print level -1"},
      {pairs + "GO\nFREQ 2\nGO\n" + kLimitAtSecondPair + "// " + cut + "\nBOGUS\nGO\n",
       "a fatal limit in the third run: the records after its GO are not obeyed"},
      {pairs + "GO\nBOGUS 5\nFREQ 2\nGO\nHRR 1 2 3\nGO\n", "an input error between runs"},
      {pairs + "GO\nFREQ 0\nGO\nFREQ 3 DMAX 80\nGO\n12.5\nGO\n", "a refused run, a misplaced number"},
      {pairs + "GO\n// " + cut + "\nFREQ 2\nGO\n", "a record cut at column 80"},
      {"HRR\nGO\nGO\n", "a run without a receiver height"},
      {"STOP\nGO\n", "STOP first"},
      {"FREQ 100 HRR 100 200 HTT 50 200 JHT 0 DMIN 1 DSTEP 1 DMAX 60\nGO\nGO\n"
       "FREQ 0.01 IPOLRN 2 HRR 0 HTT 0 LOGLIN 1 DMIN 181 DSTEP 1.05 DMAX 300\nGO\n",
       "distances left without a row, counted for the exit status from every thread"},
  };
  for (const DeckCase& c : cases) expectSameOutputs(c.deck, c.what);
  const CommandRun limited = runTerfldWith({}, kLimitAtSecondPair);
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.out.find("RUN ENDED AT AN ITERATION LIMIT"), std::string::npos)
      << "the deck must still reach the limit at its second pair";
  EXPECT_EQ(limited.out.find("RECIEVER HEIGHT    =    20.0"), std::string::npos)
      << "and no pair after it";
}

TEST(JobsOption, TheChartIsTheChartOfOneThread) {
  // gnuplot draws from the rows alone, in the order the listing prints them.
  const std::string deck = test::exampleDeck("sea_1mhz") + "FREQ 3\nGO\n";
  const ScratchDir dir;
  const CommandRun one = runTerfldWith({"--plot", dir.file("one.svg")}, deck);
  const CommandRun many = runTerfldWith({"--jobs", "4", "--plot", dir.file("many.svg")}, deck);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_TRUE(many.out == one.out);
  const std::string chart = readFile(dir.file("one.svg"));
  EXPECT_NE(chart.find("<svg"), std::string::npos);
  EXPECT_TRUE(readFile(dir.file("many.svg")) == chart) << "the charts differ";
}

}  // namespace
}  // namespace terfld
