// Regression guard of the benchmark decks and of two decks at print level 2:
// each listing was recorded before the speed work on the numerical routines,
// and every later build must print the same bytes; so must the CSV files of
// the benchmark decks, which hold every double of every row. The four grid
// decks (about 2.8 MB of listing each) are held as SHA-256 digests of their
// listing and CSV, recorded from commit 4a07af2 before their speed work;
// tests/optics/expected/grid_listings.sh prints the full files of any commit. A faster evaluation that
// changed the order of a single floating-point operation would show here as
// a changed digit; one that left the shared areas otherwise than before would
// show in the diagnostic prints that read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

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

const RecordedDigests kDigests[] = {
    {"default", nullptr, "e04ae5db869059856099846dbaf12c0e38c0ce027078392eb63856843a85b9f5"},
    {"mode_setup", nullptr, "97cff48141757c0638ae1306331f974640743f5fddf9346cd246eb31f84a492a"},
    {"curve_family", nullptr, "c07f83a2640e850dcf2d42089f87e0be0c9d017e93ddac59c6c9e09862bcaf19"},
    {"height_grid", nullptr, "97451aa0c53a3ce4512ec20806ded00265629ac723d2396e3be69810cb8a85ef"},
    {"elevated", nullptr, "c8391a4f93b0bf0c93455e72dc002b66e7cf2648cdcabcab70c23e5b6a66bc1c"},
    {"grid_land_v_linear", "1dedea4bf014b9b358cedd28ed0fdd5fc45b2016e267a1a38e8c01d00627c705",
     "55cfcc46f1439e99660bb32044eda03f261f1969b27f753136bc86b08f3e44cb"},
    {"grid_land_v_geometric", "00a3c3249252fdbd9a20ef6a8e338c3e8392f21c9dd49e0e91e9c4fa96b5e1e1",
     "556b08d9b89e7be6ba47eaab7d5e88edc1387fbb9ad59cdea4d0723187447c65"},
    {"grid_sea_v_geometric", "29092b06c7211aae558a168639f36b8b4d0012fce277afc5fb2b083b95d6f900",
     "ed16e5efbac4d410e9941dec348deb057bedd61eb26f111b084eba73fbe0dfd8"},
    {"grid_land_h_geometric", "411b562a1ad8ec00bbe92849885ac32e748b2665cac247b359053bcc20303b7b",
     "b55b5ffdb10de1d1da6f43a68596fdf22f0371fb5c35d67e97b27bce6c75ac2e"},
};

void PrintTo(const RecordedDigests& deck, std::ostream* os) { *os << deck.name; }

class RecordedDigest : public testing::TestWithParam<RecordedDigests> {};

// A listing that differs is left in the test's working folder, to be
// compared with the recorded one that grid_listings.sh prints.
TEST_P(RecordedDigest, ListingAndCsvAreTheRecordedBytes) {
  const RecordedDigests& deck = GetParam();
  const test::ScratchDir dir;
  const std::string csvPath = dir.file("rows.csv");
  const test::CommandRun run = test::runTerfldWith(
      {"--csv", csvPath}, readFile(std::string(TERFLD_SOURCE_DIR) + "/bench/decks/" + deck.name + ".deck"));
  EXPECT_EQ(run.status, 0);
  const std::string csv = readFile(csvPath);
  if (deck.listing != nullptr && test::sha256Hex(run.out) != deck.listing) {
    test::writeFile(std::string(deck.name) + ".got.lst", run.out);
    ADD_FAILURE() << "the listing differs: " << deck.name << ".got.lst";
  }
  if (test::sha256Hex(csv) != deck.csv) {
    test::writeFile(std::string(deck.name) + ".got.csv", csv);
    ADD_FAILURE() << "the CSV differs: " << deck.name << ".got.csv";
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, RecordedDigest, testing::ValuesIn(kDigests),
                         [](const testing::TestParamInfo<RecordedDigests>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace terfld
