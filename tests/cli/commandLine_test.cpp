// The options of the command: what each argument list asks for, and the
// one-line message of each one refused.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/commandLine.h"

namespace terfld {
namespace {

using Action = CommandLine::Action;

// Arguments go in without the program name: an empty list stands for the bare command.
CommandLine parse(const std::vector<std::string_view>& args) { return parseCommandLine(args); }

struct AcceptedCase {
  std::vector<std::string_view> args;
  Action action;
  const char* csvPath;
  const char* plotPath;
  const char* source;
  // Last and with a default, so that a row may leave it out: such a row expects 1, the count when
  // --jobs is not given.
  int jobs = 1;
};
// The --jobs rows take both ends of the range, 0 and 1024. In the last row --csv a.csv is read
// before --version, yet the expected path is empty: a command that asks for the version carries no
// file name from the options before it.
const AcceptedCase kAccepted[] = {
    {{}, Action::run, "", "", "no option: the listing alone"},
    {{"--csv", "rows.csv"}, Action::run, "rows.csv", "", "file name as the next argument"},
    {{"--csv=rows.csv"}, Action::run, "rows.csv", "", "file name after '='"},
    {{"--plot", "chart.svg"}, Action::run, "", "chart.svg", "the chart alone"},
    {{"--plot=chart.svg", "--csv", "a.csv"}, Action::run, "a.csv", "chart.svg", "both, any order"},
    {{"--csv=-x"}, Action::run, "-x", "", "after '=' a name may begin with '-'"},
    {{"--jobs", "8"}, Action::run, "", "", "the count as the next argument", 8},
    {{"--jobs=0", "--csv", "a.csv"}, Action::run, "a.csv", "", "0: one thread per core", 0},
    {{"--jobs", "1024"}, Action::run, "", "", "the largest count", 1024},
    {{"--help"}, Action::help, "", "", "help"},
    {{"-h"}, Action::help, "", "", "short help"},
    {{"--version"}, Action::version, "", "", "version"},
    {{"--csv", "a.csv", "--version", "--bogus"},
     Action::version,
     "",
     "",
     "--version ends the reading: what follows is not looked at"},
};

TEST(CommandLine, Accepted) {
  for (const AcceptedCase& c : kAccepted) {
    // The rows share the same check lines, so the trace is what tells which row failed.
    SCOPED_TRACE(c.source);
    const CommandLine command = parse(c.args);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.csvPath, c.csvPath);
    EXPECT_EQ(command.plotPath, c.plotPath);
    EXPECT_EQ(command.jobs, c.jobs);
    EXPECT_EQ(command.error, "");
  }
}

// Must stay above kRefused: the rows join it to their messages while the globals are initialised,
// which goes in order of definition within a file.
const std::string hint = " (terfld --help lists the options)";

// There is no action here because each row expects Action::refuse; the error is a std::string
// because the rows build it by joining hint.
struct RefusedCase {
  std::vector<std::string_view> args;
  std::string error;
  const char* source;
};
// The messages tell a missing value from a bad one. --jobs= has nothing to quote and gets "needs",
// while --jobs -2 takes -2 as its value and quotes it after "not". For --csv a following --plot
// counts as no value at all. 1025 is the first count above the range, and a repeated option is
// refused even when both values agree.
const RefusedCase kRefused[] = {
    {{"--bogus"}, "terfld: unknown option '--bogus'" + hint, "unknown option"},
    {{"-x"}, "terfld: unknown option '-x'" + hint, "unknown short option"},
    {{"--csvx=a"}, "terfld: unknown option '--csvx=a'" + hint, "a longer name is another option"},
    {{"deck.txt"},
     "terfld: unexpected argument 'deck.txt': the deck is read from standard input" + hint,
     "the deck is no argument"},
    {{"--csv"}, "terfld: option --csv needs a file name" + hint, "missing at the end"},
    {{"--plot"}, "terfld: option --plot needs a file name" + hint, "missing at the end"},
    {{"--csv", "--plot", "a.svg"},
     "terfld: option --csv needs a file name" + hint,
     "an option is not taken as a file name"},
    {{"--csv="}, "terfld: option --csv needs a file name" + hint, "empty after '='"},
    {{"--csv", "a.csv", "--csv", "b.csv"},
     "terfld: option --csv given twice" + hint,
     "two CSV files"},
    {{"--plot=a.svg", "--plot=a.svg"},
     "terfld: option --plot given twice" + hint,
     "the same chart twice"},
    {{"--jobs"}, "terfld: option --jobs needs a number of threads (0 to 1024)" + hint, "no count"},
    {{"--jobs="}, "terfld: option --jobs needs a number of threads (0 to 1024)" + hint, "empty count"},
    {{"--jobs", "-2"},
     "terfld: option --jobs takes a number of threads from 0 to 1024, not '-2'" + hint,
     "no negative count"},
    {{"--jobs", "1025"},
     "terfld: option --jobs takes a number of threads from 0 to 1024, not '1025'" + hint,
     "too many threads"},
    {{"--jobs=4x"}, "terfld: option --jobs takes a number of threads from 0 to 1024, not '4x'" + hint,
     "not a whole number"},
    {{"--jobs", "2", "--jobs", "2"}, "terfld: option --jobs given twice" + hint, "given twice"},
    {{"--bad\nline"},
     "terfld: unknown option '--bad?line'" + hint,
     "a control character cannot break the message into two lines"},
};

TEST(CommandLine, RefusedWithOneLine) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.source);
    const CommandLine command = parse(c.args);
    EXPECT_EQ(command.action, Action::refuse);
    EXPECT_EQ(command.error, c.error);
    // Guards the table too: a line feed written into an expected message by mistake would pass the
    // comparison above.
    EXPECT_EQ(command.error.find('\n'), std::string::npos);
  }
}

TEST(Printable, ControlCharactersBecomeQuestionMarks) {
  // One question mark stands for each control byte: the tab, the escape (0x1b) and the delete
  // (0x7f). The "[2J" after the escape is plain text and stays, so nine bytes give nine.
  EXPECT_EQ(printable("a\tb\x1b[2Jc\x7f"), "a?b?[2Jc?");
  // In UTF-8 é is the bytes C3 A9. Where char is signed both are negative, so a bare comparison
  // with the blank would take them for control characters.
  EXPECT_EQ(printable("résumé.csv"), "résumé.csv") << "bytes of UTF-8 text are kept";
}

TEST(HelpText, NamesEveryOption) {
  const std::string_view help = helpText();
  EXPECT_TRUE(help.starts_with("Usage: terfld"));
  EXPECT_TRUE(help.ends_with("\n"));
  // The argument names are part of the search, so changing FILE.svg or N in the help fails here as
  // well. A new option has to be added to this list by hand.
  for (const char* option : {"--csv FILE", "--plot FILE.svg", "--jobs N", "-h, --help", "--version"})
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
}

}  // namespace
}  // namespace terfld
