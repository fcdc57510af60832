// The command's outputs as a user's shell connects them: a listing that
// cannot be written, files that are the listing or the deck or no regular
// file, files written whole or not at all (also when the run is killed),
// the deck as an argument and the CSV in place of the listing.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/program_run.h"

namespace terfld {
namespace {

using test::CommandRun;
using test::runShell;
using test::runTerfldWith;
using test::ScratchDir;

std::set<std::string> namesIn(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

std::string readIfThere(const std::string& path) {
  return test::fileExists(path) ? test::readFile(path) : "";
}

const std::string csvHeader =
    "run,frequency_mhz,polarisation,epsilon,sigma_s_per_m,receiver_height_m,"
    "transmitter_height_m,method,distance_km,field_dbuv_per_m,basic_loss_db,refractivity_n,"
    "scale_height_km,power_kw\n";

// Regression: with the listing on a full device, or standard output closed,
// the status was 0 and nothing was said; with standard output closed the
// CSV file took descriptor 1 and the listing was written into it.
TEST(Streams, AListingThatCannotBeWrittenGivesStatusTwoAndOneLine) {
  const ScratchDir dir;
  const std::string csv = dir.file("rows.csv");
  const std::string listing = "terfld: writing the listing (standard output) failed: ";
  struct Case {
    std::string redirection;
    std::string err;
    const char* source;
  };
  const Case cases[] = {
      {"> /dev/full", listing + "No space left on device\n", "a full device"},
      {">&-", listing + "Bad file descriptor\n", "standard output closed"},
      {"--csv " + csv + " >&-", listing + "Bad file descriptor\n",
       "standard output closed, with a CSV file"},
      {"--csv - > /dev/full",
       "terfld: writing the CSV on standard output failed: No space left on device\n",
       "the CSV on a full standard output"},
      {"--help > /dev/full", "terfld: writing standard output failed: No space left on device\n",
       "the help"},
      {"--version >&-", "terfld: writing standard output failed: Bad file descriptor\n",
       "the version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CommandRun run = runShell("\"$TERFLD\" " + c.redirection, test::exampleDeck("default"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_TRUE(readIfThere(csv).starts_with(csvHeader)) << "the CSV file holds the CSV";
  EXPECT_EQ(readIfThere(csv).find("TERFLD"), std::string::npos) << "and none of the listing";
}

// Regression: --csv naming the listing's file overwrote the listing with
// the CSV, status 0; a FIFO with no reader held the run before the deck.
// Each is refused before the deck is read, and the file is left as it was.
TEST(Streams, AFileThatIsTheListingTheDeckOrNoRegularFileIsRefused) {
  const ScratchDir dir;
  const std::string lst = dir.file("x.lst"), deck = dir.file("land.deck"), fifo = dir.file("fifo");
  mkfifo(fifo.c_str(), 0644);
  mkdir(dir.file("folder.svg").c_str(), 0755);
  struct Case {
    std::string line;
    std::string err;
    const char* source;
  };
  const Case cases[] = {
      {"--csv " + lst + " > " + lst,
       "terfld: the CSV file '" + lst + "' is standard output, where the listing goes",
       "the listing's file"},
      {"--csv " + lst + " >> " + lst,
       "terfld: the CSV file '" + lst + "' is standard output, where the listing goes",
       "the listing's file, appended to"},
      {"--csv /dev/stdout > " + lst,
       "terfld: the CSV file '/dev/stdout' is standard output, where the listing goes",
       "the listing by another name"},
      {"--plot " + dir.file("x.svg") + " >> " + dir.file("x.svg"),
       "terfld: the chart '" + dir.file("x.svg") + "' is standard output, where the listing goes",
       "the chart"},
      {"--csv " + deck + " " + deck + " > " + lst,
       "terfld: the CSV file '" + deck + "' is the deck being read", "the deck file"},
      {"--csv " + deck + " < " + deck + " > " + lst,
       "terfld: the CSV file '" + deck + "' is the deck being read", "the deck on standard input"},
      {"--csv " + fifo + " > " + lst, "terfld: the CSV file '" + fifo + "' is not a regular file",
       "a FIFO without a reader"},
      {"--csv /dev/full > " + lst, "terfld: the CSV file '/dev/full' is not a regular file",
       "a device"},
      {"--plot " + dir.file("folder.svg") + " > " + lst,
       "terfld: the chart '" + dir.file("folder.svg") + "' is not a regular file", "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    test::writeFile(lst, "old listing\n");
    test::writeFile(deck, "GO\n");
    test::writeFile(dir.file("x.svg"), "old chart\n");
    const CommandRun run = runShell("timeout 20 \"$TERFLD\" " + c.line, "GO\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err + "\n");
    EXPECT_TRUE(test::readFile(lst) == "old listing\n" || test::readFile(lst).empty())
        << "nothing of a run: " << test::readFile(lst).substr(0, 100);
    EXPECT_EQ(test::readFile(deck), "GO\n");
    EXPECT_EQ(test::readFile(dir.file("x.svg")), "old chart\n");
  }
}

// A file is written under another name and renamed over its own when
// complete: a file there before keeps its permissions, a new one has those
// of the umask, a link is followed (the file it names is replaced, the link
// stays), and no temporary file is left.
TEST(Streams, FilesTakeTheirNamesWhenComplete) {
  const ScratchDir dir;
  test::writeFile(dir.file("old.csv"), "earlier rows\n");
  chmod(dir.file("old.csv").c_str(), 0600);
  mkdir(dir.file("real").c_str(), 0755);
  test::writeFile(dir.file("real/target.csv"), "earlier rows\n");
  std::filesystem::create_symlink(dir.file("real/target.csv"), dir.file("link.csv"));
  const std::string deck = test::exampleDeck("default");
  const std::string csv = runTerfldWith({"--csv", "-"}, deck).out;
  ASSERT_TRUE(csv.starts_with(csvHeader));
  for (const char* name : {"old.csv", "new.csv", "link.csv"}) {
    SCOPED_TRACE(name);
    const CommandRun run =
        runShell("umask 027; \"$TERFLD\" --csv " + dir.file(name) + " > /dev/null", deck);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readIfThere(dir.file(name)), csv);
  }
  struct stat info;
  ASSERT_EQ(stat(dir.file("old.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the permissions of the file replaced";
  ASSERT_EQ(stat(dir.file("new.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "0666 less the umask 027";
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.csv")));
  EXPECT_EQ(readIfThere(dir.file("real/target.csv")), csv);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"old.csv", "new.csv", "link.csv", "real"}));
}

// A deck of 8 runs of 400 pairs each (some 22 MB of listing, seconds of
// work), so that a run killed after its first bytes of listing is in the
// middle of its rows.
std::string longDeck() {
  std::string deck;
  for (int i = 0; i < 8; ++i)
    deck += test::readFile(std::string(TERFLD_SOURCE_DIR) + "/bench/decks/elevated.deck");
  return deck;
}

// Regression: killed by a broken pipe (| head), the run left the CSV file
// and the chart as files of 0 bytes, and an older CSV file cut short. Now
// a broken pipe leaves the older file whole (or none) and no temporary file;
// so does SIGKILL, which can leave a temporary file beside it.
TEST(Streams, AnInterruptedRunLeavesTheOldFileOrNone) {
  const std::string deck = longDeck();
  struct Case {
    std::string command;  // $1: the CSV file; the status of terfld goes to its standard output
    int status;
    const char* source;
  };
  const Case cases[] = {
      {"\"$TERFLD\" --csv \"$1\" | head -c 100 > /dev/null; echo ${PIPESTATUS[0]}", 128 + 13,
       "SIGPIPE"},
      {"\"$TERFLD\" --csv \"$1\" <&0 > \"$1.lst\" & pid=$!; "
       "while [ ! -s \"$1.lst\" ]; do sleep 0.01; done; kill -KILL $pid; "
       "{ wait $pid; } 2> /dev/null; echo $?",
       128 + 9, "SIGKILL"},
  };
  for (const Case& c : cases) {
    for (const bool old : {true, false}) {
      SCOPED_TRACE(std::string(c.source) + (old ? ", over an older file" : ", a new file"));
      const ScratchDir dir;
      const std::string csv = dir.file("rows.csv");
      if (old) test::writeFile(csv, "earlier rows\n");
      const CommandRun run = runShell("set -- " + csv + "; " + c.command, deck);
      EXPECT_EQ(run.out, std::to_string(c.status) + "\n") << "killed by the signal";
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(test::fileExists(csv), old);
      EXPECT_EQ(readIfThere(csv), old ? "earlier rows\n" : "");
      if (c.status == 128 + 13) {
        std::set<std::string> expected;
        if (old) expected.insert("rows.csv");
        EXPECT_EQ(namesIn(dir), expected) << "the temporary file is removed";
      }
    }
  }
}

// Regression: `terfld land.deck` was refused (status 2), and `--csv -` too.
TEST(Streams, TheDeckAsAnArgumentAndTheCsvInPlaceOfTheListing) {
  const ScratchDir dir;
  const std::string deck = test::exampleDeck("sea_1mhz");
  test::writeFile(dir.file("sea.deck"), deck);
  const CommandRun fromFile = runTerfldWith({dir.file("sea.deck")}, "");
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(fromFile.out, test::reviewedListing("sea_1mhz"));
  EXPECT_EQ(runTerfldWith({"-"}, deck).out, test::reviewedListing("sea_1mhz"))
      << "'-' reads standard input";

  const CommandRun toFile = runTerfldWith({"--csv", dir.file("sea.csv")}, deck);
  const CommandRun toOutput = runTerfldWith({"--csv", "-", dir.file("sea.deck")}, "");
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.err, "");
  ASSERT_TRUE(toOutput.out.starts_with(csvHeader));
  EXPECT_EQ(toOutput.out, test::readFile(dir.file("sea.csv"))) << "the CSV alone, no listing";
}

}  // namespace
}  // namespace terfld
