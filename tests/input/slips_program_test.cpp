// The user's slips on whole decks: each gets its words in the listing, the
// summary on standard error and the exit status 1, where before the deck
// ran, or was dropped, without a word and with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/deck_support.h"
#include "support/command_run.h"

namespace terfld {
namespace {

using test::joined;
using test::listingBytes;
using test::messageRecords;
using test::padded;

const std::string kNotRun = "0*** VALUES AFTER THE LAST GO WERE NOT RUN";
const std::string kNotRunErr = "terfld: values after the last GO not run; see the listing\n";
const std::string kOneErrorErr = "terfld: 1 input error, 1 run not made; see the listing\n";
const std::string kOneError = "***       1ERRORS FOUND IN INPUT -PROGRAM NOT RUN";
const std::string kRefusedAfterOneError =
    "0*** RUN NOT MADE: INPUT ERRORS =            1  BEFORE THIS GO: LATER VALUES WERE NOT STORED";

std::string inError(const std::string& key) {
  return "0***NUMBER IN ERROR AFTER KEY " + padded(key, 4) + ".RECORD READS:";
}
std::string inError(const std::string& key, const std::string& reason) {
  return "0***NUMBER IN ERROR AFTER KEY " + padded(key, 4) + " (" + reason + ").RECORD READS:";
}

// A deck with one input error in `record`, marked at `column`, and a GO
// after it: the message, the echo, the refused GO and the count.
std::vector<std::string> errorThenGo(const std::string& message, const std::string& record,
                                     int column) {
  return joined({messageRecords(message, record, column), {kRefusedAfterOneError, kOneError}});
}

struct SlipCase {
  const char* name;
  std::string deck;
  std::vector<std::string> records;  // the whole listing before the closing line
  std::string err;                   // standard error; status 1 when it has a line
  const char* source;
};

void expectSlips(const std::vector<SlipCase>& cases) {
  for (const SlipCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " [" + c.name + "]");
    const test::CommandRun run = test::runTerfldWith({}, c.deck);
    EXPECT_EQ(run.out, listingBytes(c.records));
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
  }
}

TEST(Slips, ValuesThatNoGoRunsAreTold) {
  // Regression: a deck without GO, or with keywords after the last GO, was
  // dropped without a word, status 0. The line comes after an empty one
  // (control 0; with no line open, one line end first).
  expectSlips({
      {"no_go", "FREQ 2 HRR 10 STOP\n", {kNotRun}, kNotRunErr, "values and no GO"},
      {"no_go_stop", "EPSLON 15\nSTOP\nGO\n", {kNotRun}, kNotRunErr,
       "STOP ends the deck before its GO"},
      {"path", "PATH 20 15 0.01 1 70 5 STOP\n", {kNotRun}, kNotRunErr, "a path and no GO"},
      {"empty", "", {}, "", "an empty deck stays silent"},
      {"stop", "STOP\n", {}, "", "a deck of STOP alone stays silent"},
      {"comment", "// a note\nSTOP\n", {" +++ Comment: " + padded(" a note", 78)}, "",
       "a comment sets no value"},
      {"unrecognised", "XYZ\n",
       joined({messageRecords("0*** UNRECOGNISED KEY  XYZ     IN INPUT.RECORD READS:", "XYZ", 4),
               {kOneError}}),
       "terfld: 1 input error; see the listing\n", "an unknown key sets no value"},
  });
}

TEST(Slips, ValuesAfterTheLastGoAreTold) {
  // The runs are made and printed; the line follows the last of them. A GO
  // after the values runs them and nothing is said.
  struct Case {
    std::string deck;
    bool told;
  };
  for (const Case& c : {Case{"HRR\nGO\nFREQ 2\n", true}, Case{"HRR\nGO\nHTT 10\nSTOP\n", true},
                        Case{"HRR\nGO\nIDEBUG 0\nGO\nSIGMA 0.01\n", true},
                        Case{"HRR\nGO\nFREQ 2\nGO\n", false}}) {
    SCOPED_TRACE(c.deck);
    const test::CommandRun run = test::runTerfldWith({}, c.deck);
    const std::string end = "\n\n*** VALUES AFTER THE LAST GO WERE NOT RUN\nStop - Program terminated.\n";
    EXPECT_EQ(run.out.ends_with(end), c.told) << run.out;
    EXPECT_EQ(run.out.find("******TERFLD  (RELEASE"), 0u) << "the run is made";
    EXPECT_EQ(run.err, c.told ? kNotRunErr : "");
    EXPECT_EQ(run.status, c.told ? 1 : 0);
  }
}

TEST(Slips, ACommaInANumberIsAnInputError) {
  // Regression: a comma ended the number, so SIGMA 0,005 read as 0 (land
  // became a perfect dielectric) and DMAX 1,000 as 1 km, status 0. The
  // marker stands under the end of the number, as for any malformed one.
  expectSlips({
      {"sigma", "SIGMA 0,005\nGO\n", errorThenGo(inError("SIGMA"), "SIGMA 0,005", 12),
       kOneErrorErr, "a decimal comma"},
      {"dmax", "DMAX 1,000\nGO\n", errorThenGo(inError("DMAX"), "DMAX 1,000", 11), kOneErrorErr,
       "a thousands separator"},
      {"trailing", "FREQ 2,\nGO\n", errorThenGo(inError("FREQ"), "FREQ 2,", 8), kOneErrorErr,
       "a comma at the end of a number"},
      {"list", "HRR 10,5 20\nGO\n", errorThenGo(inError("HRR"), "HRR 10,5 20", 9), kOneErrorErr,
       "a comma in a height list: the marker under that height, not the end of the list"},
  });
}

TEST(Slips, IpolrnOtherThanOneOrTwoIsAnInputError) {
  // Regression: IPOLRN 3 (or 0, -1) ran as horizontal polarisation with the
  // vertical loss constant, and no polarisation line. The value is not
  // stored.
  const std::string reason = "IPOLRN IS 1, VERTICAL, OR 2, HORIZONTAL";
  expectSlips({
      {"three", "IPOLRN 3\nGO\n", errorThenGo(inError("IPOLRN", reason), "IPOLRN 3", 9),
       kOneErrorErr, "IPOLRN 3; A4 of IPOLRN is IPOL"},
      {"zero", "IPOLRN 0 GO\n", errorThenGo(inError("IPOLRN", reason), "IPOLRN 0 GO", 9),
       kOneErrorErr, "IPOLRN 0"},
      {"negative", "IPOLRN -1\nGO\n", errorThenGo(inError("IPOLRN", reason), "IPOLRN -1", 10),
       kOneErrorErr, "IPOLRN -1"},
  });
}

TEST(Slips, AListTooLongOrAPathNotInTriplesSaysSo) {
  // Regression: 25 heights, or a PATH without its last length, gave "NUMBER
  // IN ERROR AFTER KEY HRR" with the marker on the next record, the limit
  // or the rule never named, and the next keyword's value was reported as a
  // second, misplaced number. Now the message names the rule, the marker
  // stands where the number at fault ends (the 21st height; the last number
  // of a path short of a section; the 19th number of a path), and the next
  // keyword reads its value (not stored, after the error) without a word.
  const std::string heights25 =
      "HRR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25";
  const std::string path7 = "PATH 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0";
  expectSlips({
      {"heights", heights25 + "\nFREQ 2\nGO\n",
       errorThenGo(inError("HRR", "AT MOST 20 HEIGHTS"), heights25, 58), kOneErrorErr,
       "hand: the 21st height ends at column 57"},
      {"path_short", "PATH 20 15 0.01 50 70\nFREQ 2\nGO\n",
       errorThenGo(inError("PATH", "PATH NEEDS LENGTH, EPSLON, SIGMA FOR EACH SECTION"),
                   "PATH 20 15 0.01 50 70", 22),
       kOneErrorErr, "hand: 70 ends at column 21"},
      {"path_long", path7 + "\nGO\n",
       errorThenGo(inError("PATH", "PATH HAS AT MOST 6 SECTIONS"), path7, 43), kOneErrorErr,
       "hand: the 19th number ends at column 42"},
  });
}

TEST(Slips, ARefusalAfterTheRaiseOfDminSaysWhatDminBecame) {
  // Regression: at 0.01 MHz GO raises DMIN 1 to two wavelengths, 60.0000024
  // km, and the refusal read "DMAX ... IS BELOW THE FIRST DISTANCE" without
  // a word of the raise. 1P E12.5 of 60.0000024 is " 6.00000E+01".
  expectSlips({
      {"raised", "FREQ 0.01 DMIN 1 DMAX 59\nGO\n",
       {"0*** RUN NOT MADE: DMAX =  5.90000E+01  IS BELOW THE FIRST DISTANCE OF THE TABLE: DMIN IS "
        "RAISED TO TWO WAVELENGTHS, 6.00000E+01 KM"},
       "terfld: 1 run not made; see the listing\n", "the raise named"},
      {"not_raised", "DMIN 50 DMAX 40\nGO\n",
       {"0*** RUN NOT MADE: DMAX =  4.00000E+01  IS BELOW THE FIRST DISTANCE OF THE TABLE"},
       "terfld: 1 run not made; see the listing\n", "a DMIN as the deck set it: no raise to name"},
});
}

}  // namespace
}  // namespace terfld
