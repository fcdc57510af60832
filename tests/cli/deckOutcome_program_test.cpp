// What the command tells its caller besides the listing: the exit status and
// the lines on standard error, for decks that ran as written and decks that
// did not; decks that read as their plain form (tabs, a byte-order mark,
// records beyond column 80); the chart names; and what --help says the
// numbers mean.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/deck_support.h"
#include "support/command_run.h"
#include "support/program_run.h"
#include "support/source_field.h"

namespace terfld {
namespace {

using test::CommandRun;
using test::exampleNames;
using test::runTerfldWith;
using test::ScratchDir;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The run of IG 0 that ends the program at TPOINT's Newton limit (a ray at
// 10 MHz in a 1 km scale-height atmosphere).
const std::string limitDeck =
    "ANS 100 HSCALE 1 FREQ 10\nHRR 0 5000 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX 500\nGO\n";

// A record whose 81st column holds the last digit of DMAX 1000.
const std::string acrossColumn80 = blanks(72) + "DMAX 1000";

std::string cutWarning(int record) {
  return "terfld: warning: record " + std::to_string(record) +
         " is longer than 80 columns; columns 81 on were ignored\n";
}

TEST(ExitStatus, TableOfDecks) {
  struct Case {
    std::string deck;
    int status;
    std::string err;
    const char* source;
  };
  const Case cases[] = {
      {"GO\n", 0, "", "the default run"},
      {"", 0, "", "an empty deck"},
      {"GO\nSTOP\nXYZ\n", 0, "", "nothing after STOP is read"},
      {"STOP\n", 0, "", "a deck of STOP alone"},
      {"FREQ 2\nSTOP\nXYZ\n", 1, "terfld: values after the last GO not run; see the listing\n",
       "a value that no GO ran"},
      {"HRR\nGO\n", 0, "", "a run without height pairs"},
      {"FREQ 1 EPSLON 15 SIGMA 0.01 DMIN 10 DMAX 20 IG -1\nGO\n", 0, "",
       "a table where no method asked for holds: the deck ran as written"},
      {"FREQ 30 DMIN 15000 DMAX 20000\nGO\n", 0, "",
       "a residue walk that ends by itself (RESIDH-1460)"},
      {blanks(80) + "   \t\r\nGO\n", 0, "", "only blanks and a tab beyond column 80"},
      {"FREQQ 2\nGO\n", 1, "terfld: 2 input errors, 1 run not made; see the listing\n",
       "the typo deck: FREQQ unrecognised, 2 misplaced, GO refused"},
      {"XYZ\n", 1, "terfld: 1 input error; see the listing\n", "an input error and no GO"},
      {"GO\nXYZ\n", 1, "terfld: 1 input error; see the listing\n", "an input error after the run"},
      {"FREQ 0\nGO\nFREQ 1 HRR\nGO\n", 1, "terfld: 1 run not made; see the listing\n",
       "a refused run, the next one made"},
      {limitDeck, 1, "terfld: a run ended at an iteration limit; see the listing\n",
       "an iteration limit"},
      {"IDEBUG -1 " + limitDeck, 1, "terfld: a run ended at an iteration limit; see the listing\n",
       "an iteration limit at a print level that prints nothing of it"},
      {acrossColumn80 + "\nHRR\nGO\n", 1,
       cutWarning(1) + "terfld: 1 record cut at column 80; see the warnings above\n",
       "a record cut at column 80"},
      {"HRR\n" + acrossColumn80 + "\nGO\n" + std::string(81, 'X') + "\nGO\n", 1,
       cutWarning(2) + cutWarning(4) +
           "terfld: 1 input error, 1 run not made, 2 records cut at column 80; see the listing "
           "and the warnings above\n",
       "everything: two cut records, the second an unrecognised key of 80 X's, and the GO after "
       "it refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CommandRun run = runTerfldWith({}, c.deck);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out.ends_with("Stop - Program terminated.\n")) << "the listing is complete";
  }
}

// An output that fails is the worse news: status 2, with the summary of the
// deck after its message.
TEST(ExitStatus, AFailingOutputOutranksTheDeck) {
  const CommandRun run = test::runShell("\"$TERFLD\" > /dev/full", "FREQQ 2\nGO\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "terfld: writing the listing (standard output) failed: No space left on device\n"
            "terfld: 2 input errors, 1 run not made; see the listing\n");
}

// Regression: after the typo FREQQ the values of later keywords were not
// stored, yet the GO ran on the default 1 MHz, and the listing ended with
// "ERRORS FOUND IN INPUT -PROGRAM NOT RUN" after complete tables, with
// status 0. The listing by hand from the layouts: the unrecognised key
// (A8), its value as a misplaced number (1P G10.3 of 2.0 is F6.2 and four
// blanks), each with its record and a marker under the reading column, the
// refusal (I13 of the count), then the count (I8).
TEST(ExitStatus, TheTypoDeckIsRefused) {
  const CommandRun run = runTerfldWith({}, "FREQQ 2\nGO\n");
  const std::string reads = "IN INPUT.RECORD READS:";
  EXPECT_EQ(run.out,
            test::listingBytes(test::joined(
                {test::messageRecords("0*** UNRECOGNISED KEY  FREQQ   " + reads, "FREQQ 2", 6),
                 test::messageRecords("0***MISPLACED NUMBER  2.00    " + reads, "FREQQ 2", 8),
                 {"0*** RUN NOT MADE: INPUT ERRORS =" + blanks(12) +
                      "2  BEFORE THIS GO: LATER VALUES WERE NOT STORED",
                  "***       2ERRORS FOUND IN INPUT -PROGRAM NOT RUN"}})));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "terfld: 2 input errors, 1 run not made; see the listing\n");
}

// Columns 81 on are ignored as ever: the listing is that of the first 80
// columns, DMAX 100, whatever followed.
TEST(CutRecords, ListingOfTheFirstEightyColumnsAndAWarning) {
  const std::string cut = acrossColumn80.substr(0, 80);
  ASSERT_TRUE(cut.ends_with("DMAX 100"));
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const CommandRun run = runTerfldWith({}, "GO\n" + acrossColumn80 + end + "GO");
    const CommandRun plain = runTerfldWith({}, "GO\n" + cut + end + "GO");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(run.out, plain.out);
    EXPECT_NE(run.out.find("MAXIMUM DISTANCE =   100.000  KILOMETRES"), std::string::npos);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              cutWarning(2) + "terfld: 1 record cut at column 80; see the warnings above\n");
  }
}

// Every blank of a deck as a tab, or a byte-order mark before it: the same
// listing, byte for byte, as the deck itself, and the same status. A tab in
// an echoed record shows as a blank, so the marker under it stays in place.
TEST(DeckText, TabsAndAByteOrderMarkReadAsTheDeck) {
  std::vector<std::string> decks{"FREQ 2 XYZ GO\n", "  HRR 10  20\nHTT 5 GO\n"};
  for (const char* name : exampleNames) decks.push_back(test::exampleDeck(name));
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck.substr(0, 40));
    std::string tabbed = deck;
    std::replace(tabbed.begin(), tabbed.end(), ' ', '\t');
    const CommandRun plain = runTerfldWith({}, deck);
    for (const std::string& variant : {tabbed, "\xEF\xBB\xBF" + deck, "\xEF\xBB\xBF" + tabbed}) {
      const CommandRun run = runTerfldWith({}, variant);
      EXPECT_EQ(run.out, plain.out);
      EXPECT_EQ(run.status, plain.status);
      EXPECT_EQ(run.err, plain.err);
    }
  }
  // Regression: "FREQ<TAB>2<TAB>GO" was one unrecognised key, and a mark
  // made the first keyword unrecognised.
  EXPECT_EQ(runTerfldWith({}, "\xEF\xBB\xBFGO\n").out, test::reviewedListing("default"));
  EXPECT_EQ(runTerfldWith({}, "FREQ\t1\tGO\n").out, test::reviewedListing("default"));
}

// ------------------------------------------------------------ chart names

bool startsWithPngSignature(const std::string& bytes) {
  return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

TEST(ChartNames, SvgAndPngByTheName) {
  struct Case {
    const char* name;
    bool png;
  };
  const ScratchDir dir;
  for (const Case& c : {Case{"sea.svg", false}, Case{"sea.SVG", false}, Case{"sea.png", true},
                        Case{"sea.Png", true}}) {
    SCOPED_TRACE(c.name);
    const std::string chart = dir.file(c.name);
    const CommandRun run =
        runTerfldWith({"--plot", chart}, test::exampleDeck("sea_1mhz"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, test::reviewedListing("sea_1mhz"));
    const std::string bytes = test::fileExists(chart) ? test::readFile(chart) : "";
    EXPECT_EQ(startsWithPngSignature(bytes), c.png) << bytes.substr(0, 16);
    EXPECT_EQ(bytes.starts_with("<?xml"), !c.png);
  }
}

// A stand-in gnuplot that draws SVG only, and records what it is asked:
// a .png chart is refused before the deck is read, no file is made, and
// gnuplot was asked by a script of the terminal line alone, with no file
// name anywhere.
TEST(ChartNames, PngIsRefusedWhenGnuplotCannotWriteIt) {
  const ScratchDir dir;
  test::writeFile(dir.file("gnuplot"),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + dir.file("args") + "\ncat >> " +
                      dir.file("asked") +
                      "\ngrep -q 'set terminal svg' " + dir.file("asked") + " || exit 1\n",
                  true);
  const std::string chart = dir.file("chart.png");
  const CommandRun run = runTerfldWith({"--plot", chart}, "GO\n", dir.path() + ":/usr/bin:/bin");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "terfld: the installed gnuplot cannot write PNG; name the chart file .svg\n");
  EXPECT_FALSE(test::fileExists(chart));
  const std::string asked = test::readFile(dir.file("asked"));
  EXPECT_TRUE(asked.starts_with("set terminal pngcairo ")) << asked;
  EXPECT_NE(asked.find("\nset terminal png "), std::string::npos) << "libgd's terminal next";
  EXPECT_EQ(asked.find(dir.path()), std::string::npos);
  EXPECT_EQ(asked.find("plot"), std::string::npos) << "nothing is drawn";
  EXPECT_EQ(test::readFile(dir.file("args")), "--default-settings\n--default-settings\n");
}

// ------------------------------------------------------------ --help

// The lines of text from the line that starts with `first` up to the next
// empty line.
std::string blockFrom(const std::string& text, const std::string& first) {
  const std::size_t at = text.find(first);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find("\n\n", at) - at);
}

TEST(Help, TheKeywordTableIsTheReadmes) {
  const std::string help = runTerfldWith({"--help"}, "").out;
  const std::string table = blockFrom(help, "  Keyword  Default  Unit       Meaning\n");
  ASSERT_FALSE(table.empty()) << help;
  for (const char* keyword : {"FREQ", "EPSLON", "SIGMA", "DMIN", "DSTEP", "DMAX", "ANS", "HSCALE",
                              "HRR", "HTT", "PATH", "POWER", "IPOLRN", "LOGLIN", "JHT", "IG", "IDEBUG", "GO",
                              "STOP"})
    EXPECT_NE(table.find("\n  " + std::string(keyword) + " "), std::string::npos) << keyword;
  const std::string readme = test::readFile(std::string(TERFLD_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find("```\n" + table + "\n```\n"), std::string::npos)
      << "the README's table, as a block of its own";
}

// The manual page keeps step with --help: every option and every keyword
// of the help stands in it, its header names the version of the build,
// and groff reads it without a warning.
TEST(ManPage, HoldsEveryOptionAndKeywordOfTheHelp) {
  const std::string source = std::string(TERFLD_SOURCE_DIR) + "/man/terfld.1";
  std::string page = test::readFile(source);
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  const std::string help = runTerfldWith({"--help"}, "").out;
  const std::string options = blockFrom(help, "Options:\n");
  std::vector<std::string> names;
  for (std::size_t at = 0; (at = options.find("\n  -", at)) != std::string::npos; ++at) {
    const std::size_t from = at + 3;
    names.push_back(options.substr(from, options.find_first_of(" ,\n", from) - from));
  }
  ASSERT_GE(names.size(), 8u) << options;
  for (const std::string& name : names) EXPECT_NE(page.find(name), std::string::npos) << name;
  const std::string table = blockFrom(help, "  Keyword  Default  Unit       Meaning\n");
  for (std::size_t at = 0; (at = table.find("\n  ", at)) != std::string::npos; ++at) {
    const std::string keyword = table.substr(at + 3, table.find(' ', at + 3) - at - 3);
    if (keyword.empty()) continue;  // a continued meaning
    EXPECT_NE(page.find("\n  " + keyword + " "), std::string::npos) << keyword;
  }
  const std::string version = runTerfldWith({"--version"}, "").out;
  EXPECT_NE(page.find("\"" + version.substr(0, version.find(' ', 7)) + "\""), std::string::npos)
      << version;
  const CommandRun groff = test::runShell("groff -man -ww -z " + source);
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
}

// What help and README say of the field constant, checked against the
// physics: a short monopole on a perfect plane has E r = sqrt(90 P) (volts,
// watts), so 1 kW gives E0^2 = 9.0E10 (uV/m)^2 at 1 km, E0 = 300 mV/m,
// 109.54 dB. For two vertical terminals on the ground (g = 2 each) the loss
// constant is 10 log10(4 k^2) + 169.542 with k = 2 pi f / c, 142.0 dB plus
// 20 log10(f/MHz).
TEST(Help, TheFieldNormalisationIsStatedAsThePhysicsGivesIt) {
  const double E0squared = test::kMonopoleFieldSquared;     // (uV/m)^2 at 1 km
  const double Er2 = E0squared * 1.0E-12 * 1000.0 * 1000.0;  // V^2
  char E0[16], dB[16], P0[16], loss[16];
  std::snprintf(E0, sizeof E0, "%g", std::sqrt(E0squared) / 1000.0);
  std::snprintf(dB, sizeof dB, "%.2f", 10.0 * std::log10(E0squared));
  std::snprintf(P0, sizeof P0, "%g", Er2 / 90.0 / 1000.0);
  const double k = 2.0 * 3.14159265358979323846 * 1.0E6 / 299792458.0;  // at 1 MHz
  std::snprintf(loss, sizeof loss, "%.1f", 10.0 * std::log10(4.0 * k * k) + 169.542);
  ASSERT_EQ(std::string(E0), "300");
  ASSERT_EQ(std::string(dB), "109.54");
  ASSERT_EQ(std::string(P0), "1");
  ASSERT_EQ(std::string(loss), "142.0");
  const std::string help = runTerfldWith({"--help"}, "").out;
  const std::string readme = test::readFile(std::string(TERFLD_SOURCE_DIR) + "/README.md");
  for (std::string text : {help, readme}) {
    std::replace(text.begin(), text.end(), '\n', ' ');  // a phrase may wrap
    const std::vector<std::string> parts{"9.0E10", std::string(E0) + " mV/m",
                                         std::string(dB) + " dB", "P0 = " + std::string(P0) + " kW",
                                         "perfectly conducting plane", "/P0) dB", "loss constant",
                                         std::string(loss) + " + 20", "LOGLIN", "KILOMETRES"};
    for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace terfld
