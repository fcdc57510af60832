// Regression guard of the benchmark decks and of two decks at print level 2:
// each listing was recorded before the speed work on the numerical routines,
// and every later build must print the same bytes; so must the CSV files of
// the benchmark decks, which hold every double of every row. The four grid
// decks (about 2.8 MB of listing each) are held as SHA-256 digests of their
// listing and CSV, recorded from commit 0c6ce0d, before their speed work
// (with the deck comments that print first as they stand now).
// tests/optics/expected/grid_listings.sh prints the full files of any commit. A faster evaluation that
// changed the order of a single floating-point operation would show here as
// a changed digit; one that left the shared areas otherwise than before would
// show in the diagnostic prints that read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/program_run.h"
#include "support/sha256.h"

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

TEST(Sha256, StandardTestVectors) {
  // The examples of the Secure Hash Standard (FIPS 180-2): one block, the
  // 56-byte message whose padding takes a second block, and a million bytes.
  EXPECT_EQ(test::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(test::sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(test::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(test::sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct RecordedDigests {
  const char* name;     // the deck is bench/decks/NAME.deck
  const char* listing;  // SHA-256 of the listing; nullptr where kDecks holds it in full
  const char* csv;      // SHA-256 of the file --csv writes
};
// The CSV digests are of the files with the power column at the end: the
// files recorded before it, with ",power_kw" after the header and "," after
// every row (the decks give no POWER), and otherwise byte for byte.

const RecordedDigests kDigests[] = {
    {"default", nullptr, "9e48f42a4eb8c1d1372cf0b9d3d7a0f62ebd88f6cc2f6f3c6fd0dc621e19d87b"},
    {"mode_setup", nullptr, "4fb6994632c21b20a661947df84f894a744dd93abd03b160c17f042817c4ef94"},
    {"curve_family", nullptr, "34eae1ed467955cb10d7b77a683f31fa028708e212171425d63dce2a66d9e1f7"},
    {"height_grid", nullptr, "d88ef874134c872fad564bde3e79c34f9fdfd92baf25179821ddc8bd7f81bf24"},
    {"elevated", nullptr, "818db21b024f11a09518b6ed08be6880a8e5006a948b490df8abe3df5caa34af"},
    {"grid_land_v_linear", "584546b0602db85ea26c7573d223a79c429ecfbaf69709ae24189fad5b7ad213",
     "07adc355b9cf7c36ef694d919708334afa12aa44187c49c9906f0677e01e4e5b"},
    {"grid_land_v_geometric", "086986368f12a5ff4ef0ce24e9e92883d91e23a437ca15b616be0fd227df3756",
     "2297e15232838bdbe5c6931cdde8d721735bd1f4c762282dc4b797979357d76d"},
    {"grid_sea_v_geometric", "776f13feb22fdc6f25706467c66484bfac499c7304a0aa90044ce013f26a958d",
     "08f56714966a6a386fcd34251aee7a0a2f4b931dccc3de9573635382104cf9b4"},
    {"grid_land_h_geometric", "5b7af4957295dcd7c9aee20c68cd71f048cbfa15507269dbf717bbd4d48ad4c9",
     "7a35dd0945901b053ebbb0ae7caf4671e76ab9e06b39d6d2f699a73f35bb5a16"},
};

void PrintTo(const RecordedDigests& deck, std::ostream* os) { *os << deck.name; }

class RecordedDigest : public testing::TestWithParam<RecordedDigests> {};

// A listing that differs is left in the test's working folder, to be
// compared with the recorded one that grid_listings.sh prints. The same
// bytes must come on one thread and with --jobs 3.
TEST_P(RecordedDigest, ListingAndCsvAreTheRecordedBytes) {
  const RecordedDigests& deck = GetParam();
  const std::string text =
      readFile(std::string(TERFLD_SOURCE_DIR) + "/bench/decks/" + deck.name + ".deck");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--jobs", "3"}}) {
    SCOPED_TRACE(options.empty() ? "one thread" : "--jobs 3");
    const test::ScratchDir dir;
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--csv", dir.file("rows.csv")});
    const test::CommandRun run = test::runTerfldWith(args, text);
    EXPECT_EQ(run.status, 0);
    const std::string csv = readFile(dir.file("rows.csv"));
    if (deck.listing != nullptr && test::sha256Hex(run.out) != deck.listing) {
      test::writeFile(std::string(deck.name) + ".got.lst", run.out);
      ADD_FAILURE() << "the listing differs: " << deck.name << ".got.lst";
    }
    if (test::sha256Hex(csv) != deck.csv) {
      test::writeFile(std::string(deck.name) + ".got.csv", csv);
      ADD_FAILURE() << "the CSV differs: " << deck.name << ".got.csv";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, RecordedDigest, testing::ValuesIn(kDigests),
                         [](const testing::TestParamInfo<RecordedDigests>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace terfld
