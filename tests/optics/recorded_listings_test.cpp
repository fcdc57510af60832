// Regression guard of the benchmark decks and of two decks at print level 2:
// each listing was recorded before the speed work on the numerical routines,
// and every later build must print the same bytes. A faster evaluation that
// changed the order of a single floating-point operation would show here as
// a changed digit; one that left the shared areas otherwise than before would
// show in the diagnostic prints that read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "support/program_run.h"

namespace terfld {
namespace {

using test::readFile;
using test::runTerfld;

// Line number (from 1) and both texts of the first line where two listings
// part, so that a failure names the spot instead of printing megabytes.
std::string firstDifference(const std::string& got, const std::string& want) {
  const auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first;
  const std::size_t line = static_cast<std::size_t>(std::count(got.begin(), at, '\n')) + 1;
  const std::size_t offset = static_cast<std::size_t>(at - got.begin());
  const std::size_t from = offset == 0 ? 0 : got.rfind('\n', offset - 1) + 1;  // npos + 1 is 0
  auto lineAt = [from](const std::string& s) {
    if (from >= s.size()) return std::string("<end of listing>");
    return s.substr(from, s.find('\n', from) - from);
  };
  return "line " + std::to_string(line) + "\n  got:  " + lineAt(got) + "\n  want: " + lineAt(want);
}

struct RecordedDeck {
  const char* name;    // the listing is tests/optics/expected/bench/NAME.lst
  const char* deck;    // the deck, from the source tree's root
  const char* source;  // what the deck exercises
};

const RecordedDeck kDecks[] = {
    {"default", "bench/decks/default.deck", "the default deck, GO alone"},
    {"mode_setup", "bench/decks/mode_setup.deck",
     "nine modes and height gains at 1 MHz, one residue distance"},
    {"curve_family", "bench/decks/curve_family.deck",
     "30 runs: five frequencies, three grounds, both polarisations"},
    {"height_grid", "bench/decks/height_grid.deck",
     "400 low height pairs at 1 MHz: flat-earth and residue rows"},
    {"elevated", "bench/decks/elevated.deck",
     "400 elevated height pairs at 100 MHz: ray and residue rows"},
    {"debug_default", "tests/optics/expected/bench/debug_default.deck",
     "print level 2: mode solver, height gains, residue walk, flat earth"},
    {"debug_rays", "tests/optics/expected/bench/debug_rays.deck",
     "print level 2: ray tracing, complex and phase integrals"},
};

// How a row appears in the test's name and log: by its deck.
void PrintTo(const RecordedDeck& deck, std::ostream* os) { *os << deck.name; }

class RecordedListing : public testing::TestWithParam<RecordedDeck> {};

TEST_P(RecordedListing, IsPrintedByteForByte) {
  const RecordedDeck& deck = GetParam();
  SCOPED_TRACE(deck.source);
  const std::string root = TERFLD_SOURCE_DIR;
  const std::string want = readFile(root + "/tests/optics/expected/bench/" + deck.name + ".lst");
  const test::ProgramRun run = runTerfld(readFile(root + "/" + deck.deck));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.listing.size(), want.size());
  EXPECT_TRUE(run.listing == want) << firstDifference(run.listing, want);
}

INSTANTIATE_TEST_SUITE_P(Decks, RecordedListing, testing::ValuesIn(kDecks),
                         [](const testing::TestParamInfo<RecordedDeck>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace terfld
