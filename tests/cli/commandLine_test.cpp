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

// Feeds one argument list, without the program's name, to parseCommandLine. The tests go through
// it and then compare the fields of the result: a request that is accepted has an empty error, one
// that is refused has the action refuse and a message of one line. Nothing is opened or run, so
// the file names in the tables need not exist.
CommandLine parse(const std::vector<std::string_view>& args) { return parseCommandLine(args); }

// jobs and deckPath come last and have defaults, so a row of the table names them only when its
// arguments set them. The defaults are themselves expected values: one thread and no deck file.
struct AcceptedCase {
  std::vector<std::string_view> args;
  Action action;
  const char* csvPath;
  const char* plotPath;
  const char* source;
  int jobs = 1;
  const char* deckPath = "";
};
// A lone "-" is taken as a value after --csv, while other names that begin with '-' have to follow
// '='. In the last row csvPath is expected to be empty although "--csv a.csv" was read before
// --version: the result for --version does not carry it.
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
    {{"land.deck"}, Action::run, "", "", "the deck file", 1, "land.deck"},
    {{"--csv", "a.csv", "land.deck", "--jobs", "2"}, Action::run, "a.csv", "",
     "the deck among the options", 2, "land.deck"},
    {{"-"}, Action::run, "", "", "'-' for standard input", 1, "-"},
    {{"--csv", "-"}, Action::run, "-", "", "the CSV on standard output"},
    {{"--csv=-", "--plot", "c.svg"}, Action::run, "-", "c.svg", "'-' after '=' too"},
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
  // Each case compares all the fields, so an option that also changed a field it has no business
  // with would be noticed.
  for (const AcceptedCase& c : kAccepted) {
    SCOPED_TRACE(c.source);
    const CommandLine command = parse(c.args);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.csvPath, c.csvPath);
    EXPECT_EQ(command.plotPath, c.plotPath);
    EXPECT_EQ(command.jobs, c.jobs);
    EXPECT_EQ(command.deckPath, c.deckPath);
    EXPECT_EQ(command.error, "");
  }
}

// The look of the chart: a title may hold anything, and begin with '-'; the
// range of the field axis is two numbers, the lower first.
TEST(CommandLine, ChartTitleAndFieldRange) {
  // Both values begin with '-' and are still taken from the next argument, unlike a file name. In
  // kRefused below, "--ylim" in the same place is not taken as a title.
  const CommandLine command =
      parse({"--plot", "c.svg", "--title", "-3 dB \"sea\"\n`x`", "--ylim", "-20.5:1e2"});
  EXPECT_EQ(command.action, Action::run) << command.error;
  EXPECT_EQ(command.chart.title, "-3 dB \"sea\"\n`x`");
  // Has to stop the test here: the next two lines read the range, and reading an empty optional is
  // undefined.
  ASSERT_TRUE(command.chart.fieldRange_dB.has_value());
  // Equality without a tolerance is right here, since -20.5 and 100 have exact binary values. The
  // upper end was given as 1e2, so the exponent form is read too.
  EXPECT_EQ((*command.chart.fieldRange_dB)[0], -20.5);
  EXPECT_EQ((*command.chart.fieldRange_dB)[1], 100.0);
  // Without the options the title is empty and the range absent, which leaves the chart its usual
  // title and axis.
  const CommandLine plain = parse({"--plot=c.svg"});
  EXPECT_EQ(plain.chart.title, "");
  EXPECT_FALSE(plain.chart.fieldRange_dB.has_value());
}

// Has to stay above kRefused, which adds it to its messages while the table is being built: within
// one source file such objects are initialised in the order they are defined.
const std::string hint = " (terfld --help lists the options)";

// The message is a std::string, not a const char* as in the other table, because it is put
// together with the hint.
struct RefusedCase {
  std::vector<std::string_view> args;
  std::string error;
  const char* source;
};
// A missing value and a wrong one have different messages. "--csv -x.csv" counts as having no file
// name, while "--jobs -2" is read as a value, refused for its range and quoted. An empty value
// after '=' counts as missing. Giving an option twice is refused even when both values are the
// same, as with "--jobs 2 --jobs 2".
const RefusedCase kRefused[] = {
    {{"--bogus"}, "terfld: unknown option '--bogus'" + hint, "unknown option"},
    {{"-x"}, "terfld: unknown option '-x'" + hint, "unknown short option"},
    {{"--csvx=a"}, "terfld: unknown option '--csvx=a'" + hint, "a longer name is another option"},
    {{"a.deck", "b.deck"},
     "terfld: a second deck 'b.deck' after 'a.deck': one deck is read" + hint,
     "one deck"},
    {{"--csv", "-x.csv"}, "terfld: option --csv needs a file name" + hint,
     "a name beginning with '-' is no file name but for '-'"},
    {{"--title", "sea"}, "terfld: option --title needs --plot" + hint, "a title without a chart"},
    {{"--ylim", "0:100", "--csv", "a.csv"}, "terfld: option --ylim needs --plot" + hint,
     "a range without a chart"},
    {{"--plot", "c.svg", "--title"}, "terfld: option --title needs a text" + hint, "no title"},
    {{"--plot", "c.svg", "--title", "--ylim", "0:1"},
     "terfld: option --title needs a text" + hint, "an option is no title"},
    {{"--plot", "c.svg", "--title", "a", "--title=b"}, "terfld: option --title given twice" + hint,
     "two titles"},
    {{"--plot", "c.svg", "--ylim"}, "terfld: option --ylim needs a range LOW:HIGH" + hint,
     "no range"},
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

// Ranges of --ylim that are refused, each with the same message.
TEST(CommandLine, FieldRangesRefused) {
  // The list covers both orders that are not "low below high" (100:0 and the equal 5:5), a missing
  // half, a third part, text that is no number, a blank before the number or a letter after it,
  // and values that are not finite. 1e999 belongs to the last group: it is well formed but too
  // large for a double.
  for (const char* range : {"100:0", "5:5", "0", "0:", ":100", "a:b", "0:100:200", "0:1e999",
                            "nan:1", "0:inf", " 0:1", "0:1x"}) {
    SCOPED_TRACE(range);
    const CommandLine command = parse({"--plot", "c.svg", "--ylim", range});
    EXPECT_EQ(command.action, Action::refuse);
    // The range is quoted as it was typed, so the user can see which text was meant.
    EXPECT_EQ(command.error, "terfld: option --ylim takes LOW:HIGH, two numbers of dB with LOW "
                             "below HIGH, not '" + std::string(range) + "'" + hint);
  }
}

TEST(CommandLine, RefusedWithOneLine) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.source);
    const CommandLine command = parse(c.args);
    EXPECT_EQ(command.action, Action::refuse);
    EXPECT_EQ(command.error, c.error);
    // The comparison above already fixes the text; this states the rule for the whole table, so
    // that a new row expecting a message of two lines fails.
    EXPECT_EQ(command.error.find('\n'), std::string::npos);
  }
}

TEST(Printable, ControlCharactersBecomeQuestionMarks) {
  // One '?' stands for each control byte: the tab, the escape 0x1b and the delete 0x7f. The "[2J"
  // after the escape is ordinary text and stays, though without the escape a terminal no longer
  // obeys it.
  EXPECT_EQ(printable("a\tb\x1b[2Jc\x7f"), "a?b?[2Jc?");
  // The bytes of "é" in UTF-8 lie above 0x7f and are negative where char is signed, so a plain
  // "less than a blank" comparison would take them for control characters.
  EXPECT_EQ(printable("résumé.csv"), "résumé.csv") << "bytes of UTF-8 text are kept";
}

TEST(HelpText, NamesEveryOption) {
  const std::string_view help = helpText();
  EXPECT_TRUE(help.starts_with("Usage: terfld"));
  EXPECT_TRUE(help.ends_with("\n"));
  // Each option is looked for together with the placeholder of its value, so renaming a
  // placeholder in the help needs a change here too.
  for (const char* option : {"--csv FILE", "--csv -", "--plot FILE.svg", "--title TEXT", "--ylim LOW:HIGH",
                             "--jobs N", "-h, --help", "--version", "[DECK]"})
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
}

}  // namespace
}  // namespace terfld
