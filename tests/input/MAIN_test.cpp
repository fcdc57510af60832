// The main program on whole decks: the listing of input errors, byte for
// byte, the end of the program, and decks that must not break the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/deck_support.h"
#include "driver/driver.h"
#include "input/reader.h"
#include "support/program_run.h"

namespace terfld {
namespace {

using namespace std::string_literals;
using test::echoRecords;
using test::joined;
using test::listingBytes;
using test::messageRecords;
using test::padded;

const std::string kUnrecognised = "0*** UNRECOGNISED KEY  ";   // then the key in A8
const std::string kMisplaced = "0***MISPLACED NUMBER";         // then the number in 1P G10.3
const std::string kInError = "0***NUMBER IN ERROR AFTER KEY ";  // then the key in A4
const std::string kReads = "IN INPUT.RECORD READS:";

std::string unrecognised(const std::string& key) { return kUnrecognised + padded(key, 8) + kReads; }
std::string misplaced(const std::string& g10_3) { return kMisplaced + g10_3 + kReads; }
std::string inError(const std::string& key) { return kInError + padded(key, 4) + ".RECORD READS:"; }
std::string errorCount(const std::string& i8) {
  return "***" + i8 + "ERRORS FOUND IN INPUT -PROGRAM NOT RUN";
}

std::string inError(const std::string& key, const std::string& reason) {
  return kInError + padded(key, 4) + " (" + reason + ").RECORD READS:";
}
// The line of a deck whose last values no GO ran.
const std::string kNotRun = "0*** VALUES AFTER THE LAST GO WERE NOT RUN";

// The listing of a deck with one input error: the message, the record read
// with the marker under the reading column, and the count of one error.
std::vector<std::string> oneError(const std::string& message, const std::string& record,
                                  int column) {
  return joined({messageRecords(message, record, column), {errorCount("       1")}});
}
// The same for a deck that sets values after its last GO (or has none).
std::vector<std::string> oneErrorNotRun(const std::string& message, const std::string& record,
                                        int column) {
  return joined({messageRecords(message, record, column), {kNotRun, errorCount("       1")}});
}

TEST(MAIN, EmptyInputPrintsOnlyTheClosingLine) {
  const test::ProgramRun r = test::runTerfld("");
  EXPECT_EQ(r.listing, "Stop - Program terminated.\n");
  EXPECT_EQ(r.status, 0);
}

struct DeckCase {
  const char* name;
  std::string deck;
  std::vector<std::string> records;  // the listing before the closing line
  const char* source;
};

// Columns: the reading column after a token is the blank that ended it.
const DeckCase kDecks[] = {
    {"stop", "STOP\nXYZ\n", {}, "run control: nothing after STOP is read"},
    {"lower_case", "freq 2\nhrr 10 20\nSTOP\n", {kNotRun},
     "run control: lower-case keys are accepted; no GO runs their values"},
    {"hrr_then_key", "HRR XYZ\n",
     oneErrorNotRun(unrecognised("XYZ"), "HRR XYZ", 8),
     "run control: HRR followed by a key is no error; the key is obeyed next"},
    {"unrecognised", "XYZ\n",
     oneError(unrecognised("XYZ"), "XYZ", 4),
     "run control: unrecognised key; A8 pads the key with five blanks"},
    {"frequency", "FREQUENCY 2\n",
     joined({messageRecords(unrecognised("FREQUENC"), "FREQUENCY 2", 10),
             messageRecords(misplaced("  2.00    "), "FREQUENCY 2", 12), {errorCount("       2")}}),
     "run control: FREQUENCY becomes FREQUENC, unrecognised; its value is misplaced (G10.3 of "
     "2.0 is F6.2 and 4 blanks)"},
    {"misplaced", "15\n",
     oneError(misplaced("  15.0    "), "15", 3),
     "hand: 1P G10.3 of 15.0 is F6.1 plus 4 blanks"},
    {"misplaced_large", "12345 -0.05\n",
     joined({messageRecords(misplaced(" 1.235E+04"), "12345 -0.05", 6),
             messageRecords(misplaced("-5.000E-02"), "12345 -0.05", 12),
             {errorCount("       2")}}),
     "hand: 1P G10.3 in E form at and above 10^3 and below 0.1"},
    {"misplaced_malformed", "1.5KM\n",
     oneError(misplaced("  .000    "), "1.5KM", 6),
     "run control: a malformed misplaced number shows as 0.0, F6.3 of zero"},
    {"freq_abc", "FREQ ABC\n",
     joined({messageRecords(inError("FREQ"), "FREQ ABC", 5),
             messageRecords(unrecognised("ABC"), "FREQ ABC", 9), {kNotRun, errorCount("       2")}}),
     "run control: FREQ ABC; the marker stands before ABC, which is then a key"},
    {"epslon_after_error", "FREQ 2 XYZ EPSLON 15\n",
     oneErrorNotRun(unrecognised("XYZ"), "FREQ 2 XYZ EPSLON 15", 11),
     "mended fault: after an error EPSLON reads 15 without storing it; 15 was reported as a "
     "second, misplaced number"},
    {"idebug_range", "IDEBUG 3.0E9\n",
     oneErrorNotRun(inError("IDEBUG"), "IDEBUG 3.0E9", 13),
     "run control: an integer beyond 4 bytes; A4 of IDEBUG is IDEB"},
    {"hrr_at_end", "HRR 10 20\n",
     oneErrorNotRun(inError("HRR"), "HRR 10 20", 0),
     "run control: a list at the very end of the input; the record has ended, column 0"},
    {"hrr_21", "HRR " + std::string("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 STOP\n"),
     oneErrorNotRun(inError("HRR", "AT MOST 20 HEIGHTS"),
                    "HRR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 STOP", 58),
     "mended fault: 21 heights; the message names the limit and the marker stands under the "
     "21st (it stood under STOP)"},
    {"path", "PATH 20 15 0.01 1 70 5 STOP\nPATH STOP\n", {kNotRun},
     "run control: two sections of three numbers, then an empty list, are no error"},
    {"path_count", "PATH 20 15 0.01 50 70 STOP\n",
     oneErrorNotRun(inError("PATH", "PATH NEEDS LENGTH, EPSLON, SIGMA FOR EACH SECTION"),
                    "PATH 20 15 0.01 50 70 STOP", 22),
     "mended fault: five numbers are not sections of three; the marker stands after the last"},
    {"path_zero_length", "PATH 0 15 0.01 1 70 5 STOP\n",
     oneErrorNotRun(inError("PATH", "A SECTION LENGTH IS NOT ABOVE 0"),
                    "PATH 0 15 0.01 1 70 5 STOP", 7),
     "run control: a length of 0 km"},
    {"path_negative_length", "PATH 20 15 0.01 -5 70 5 STOP\n",
     oneErrorNotRun(inError("PATH", "A SECTION LENGTH IS NOT ABOVE 0"),
                    "PATH 20 15 0.01 -5 70 5 STOP", 19),
     "run control: a negative length"},
    {"path_permittivity", "PATH 20 0.5 0.01 1 70 5 STOP\n",
     oneErrorNotRun(inError("PATH", "A SECTION'S EPSLON IS BELOW 1"),
                    "PATH 20 0.5 0.01 1 70 5 STOP", 12),
     "run control: a permittivity the run check refuses for EPSLON (below 1)"},
    {"path_conductivity", "PATH 20 15 -0.01 1 70 5 STOP\n",
     oneErrorNotRun(inError("PATH", "A SECTION'S SIGMA IS NEGATIVE"),
                    "PATH 20 15 -0.01 1 70 5 STOP", 17),
     "run control: a conductivity the run check refuses for SIGMA (negative)"},
    {"path_19", "PATH 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0 1 STOP\n",
     oneErrorNotRun(inError("PATH", "PATH HAS AT MOST 6 SECTIONS"),
                    "PATH 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0 1 1 0 1 STOP", 43),
     "run control: 19 numbers, more than six sections; the marker stands under the 19th"},
    {"path_malformed", "PATH 20 15 1.5KM 1 70 5 STOP\n",
     oneErrorNotRun(inError("PATH"), "PATH 20 15 1.5KM 1 70 5 STOP", 17),
     "reader: a malformed number in the list, marked; the rest is skipped up to STOP"},
    {"path_at_end", "PATH 20 15 0.01\n",
     oneErrorNotRun(inError("PATH"), "PATH 20 15 0.01", 0),
     "run control: a PATH list at the very end of the input, as for HRR"},
    {"path_after_error", "XYZ PATH 20 15 0.01 STOP\n",
     oneErrorNotRun(unrecognised("XYZ"), "XYZ PATH 20 15 0.01 STOP", 4),
     "run control: PATH is read after an error, like the height lists: its numbers are no misplaced "
     "numbers"},
    {"htt_range", "HTT FROM 10 TO 100\nSTOP\n",
     oneErrorNotRun(inError("HTT"), "STOP", 5),
     "reader: a range without its second word takes STOP as that word, marked there"},
    {"comment", "// Deck Title\nXYZ\n",
     joined({{" +++ Comment: " + padded(" Deck Title", 78)},
             messageRecords(unrecognised("XYZ"), "XYZ", 4), {errorCount("       1")}}),
     "reader: a comment line, then the message"},
    {"crlf", "FREQ 2\r\nXYZ\r\nSTOP\r\n",
     oneErrorNotRun(unrecognised("XYZ"), "XYZ", 4),
     "mended fault: CR LF records; the CR is no part of the key nor of the echo"},
    {"many_errors", std::string(10, '\n') + "A B C D E F G H I J K L\n",
     [] {
       std::vector<std::string> records;
       const std::string record = "A B C D E F G H I J K L";
       for (int i = 0; i < 12; ++i) {
         for (std::string& r : messageRecords(unrecognised(std::string(1, 'A' + i)), record, 2 * i + 2)) {
           records.push_back(std::move(r));
         }
       }
       records.push_back(errorCount("      12"));
       return records;
     }(),
     "run control: the error count in I8 with two digits"},
};

TEST(MAIN, ListingOfInputErrors) {
  for (const auto& c : kDecks) {
    SCOPED_TRACE(std::string(c.source) + " [" + c.name + "]");
    const test::ProgramRun r = test::runTerfld(c.deck);
    EXPECT_EQ(r.status, c.records.empty() ? 0 : 1) << "1 for a deck with input errors";
    EXPECT_EQ(r.listing, listingBytes(c.records));
  }
}

// The reader must come through any deck: it ends with the closing line and
// status 0 or 1 (input errors, records cut at column 80), within the time
// limit.
struct HostileCase {
  const char* name;
  std::string deck;
  const char* source;
};

std::string allBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(MAIN, ComesThroughHostileDecks) {
  const std::string megabyte(1 << 20, 'A');
  const HostileCase cases[] = {
      {"all_bytes", allBytes() + "\n" + allBytes() + allBytes(), "every byte 0x00 to 0xFF"},
      {"high_bytes", "FREQ \xe9\xff\x80 \x80\x81 HRR \xfe 5\n", "bytes 0x80-0xFF as keys and values"},
      {"nul", "FREQ\0 2\n\0\0\0\nHRR 1\0 2\n"s, "NUL characters"},
      {"long_line", megabyte + "\n" + megabyte + " 5\nFREQ 2 " + megabyte, "lines of 1 MB"},
      {"no_newline", std::string(1 << 20, ' ') + "FREQ", "1 MB of blanks, a key without line end"},
      {"huge_exponents", "FREQ 1E400 DMIN 1E-400 HRR 1E400 1E-400 FROM 1E-400 TO 1E400 BY 1\n",
       "exponents beyond the range of doubles"},
      {"digits", "FREQ " + std::string(80, '9') + "\nIDEBUG\n" + std::string(80, '1') + "\n",
       "tokens of 80 digits"},
      {"unterminated", "FREQ 2\nHRR 10 20", "an unterminated last line"},
      {"slashes", "////////\n/\n//\nFREQ/2//\n", "slashes everywhere"},
      {"ranges", "HRR FROM 0 TO 1 BY 1E-300 HTT FROM 0 TO 1E308 BY 1E308 HRR TO BY STEP FROM\n",
       "degenerate ranges"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " [" + c.name + "]");
    const test::ProgramRun r = test::runTerfld(c.deck);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    const std::string& out = r.listing;
    ASSERT_GE(out.size(), test::kClosing.size());
    EXPECT_EQ(out.substr(out.size() - test::kClosing.size()), test::kClosing);
  }
}

struct DminCase {
  double FREQ, DMIN, want;
  const char* source;
};

TEST(MAIN, GoRaisesDminToTwoWavelengths) {
  const DminCase cases[] = {
      {0.1, 1.0, 6.0000002384185791, "run control: FREQ 0.1, DMIN 1.0; 0.3 is single precision"},
      {0.1, 6.0000002384185791, 6.0000002384185791, "hand: equal to two wavelengths stays"},
      {0.1, 6.0000003, 6.0000003, "hand: larger than two wavelengths stays"},
      {1.0, 0.5, 0.60000002384185791, "hand: 2 x 0.30000001192092896"},
      {1.0, 10.0, 10.0, "run control: the default DMIN is left alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    double DMIN = c.DMIN;
    raiseDminToTwoWavelengths(c.FREQ, DMIN);
    EXPECT_EQ(DMIN, c.want) << "exact: one division and one doubling";
  }
}

// The raised DMIN stays in the store for later runs. At print level 1 the
// run driver's list-directed line shows DMIN in F24.15: 6.0000002384185791
// has the 16 digits 6.000000238418579, right-justified after 7 blanks. The
// second run, at FREQ 1 (two wavelengths 0.6 km), keeps it. Empty height
// lists keep the runs to their prints of the parameters.
TEST(MAIN, RaisedDminIsKeptForLaterRuns) {
  const test::ProgramRun r = test::runTerfld("FREQ 0.1 DMIN 1.0 IDEBUG 1 HRR HTT\nGO\nFREQ 1\nGO\n");
  EXPECT_EQ(r.status, 0);
  const std::string item = "DMIN " + std::string(7, ' ') + "6.000000238418579";
  int runs = 0;
  for (std::size_t at = r.listing.find(item); at != std::string::npos;
       at = r.listing.find(item, at + 1)) {
    ++runs;
  }
  EXPECT_EQ(runs, 2) << r.listing;
}

// A run that a fatal iteration limit ends (here the turning point of a ray
// at 10 MHz in a 1 km scale-height atmosphere, TPOINT's Newton limit) ends
// the program. The limit's own message prints from print level 1 up, so a
// plain listing says in one line of its own why the table stops; at print
// level 1 the limit's message stands instead, and a negative level prints
// neither. The exit status is 1 at every level.
TEST(MAIN, RunEndedAtAnIterationLimitIsToldInThePlainListing) {
  const std::string deck =
      " IG 0 ANS 100 HSCALE 1 FREQ 10\nHRR 0 5000 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX 500\nGO\n"
      "FREQ 1\nGO\n";
  const std::string notice =
      "\n*** RUN ENDED AT AN ITERATION LIMIT: THE TABLE IS INCOMPLETE. IDEBUG 1 PRINTS THE LIMIT "
      "REACHED\nStop - Program terminated.\n";
  struct Level {
    const char* idebug;
    bool notice, limitMessage;
  };
  for (const Level& l : {Level{"IDEBUG 0", true, false}, Level{"IDEBUG 1", false, true},
                         Level{"IDEBUG -1", false, false}}) {
    SCOPED_TRACE(l.idebug);
    const test::ProgramRun r = test::runTerfld(l.idebug + deck);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.listing.ends_with(notice), l.notice) << r.listing;
    EXPECT_EQ(r.listing.find(" TPOINT-528") != std::string::npos, l.limitMessage);
    EXPECT_EQ(r.listing.find("FREQUENCY =    1.000"), std::string::npos) << "no later run";
  }
}

}  // namespace
}  // namespace terfld
