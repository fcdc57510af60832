// The options of the terfld command. The deck comes from the file named,
// or from standard input, and the listing goes to standard output; the
// options ask for more outputs besides (or for the CSV in place of the
// listing), for the look of the chart, or for more threads to compute on.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/chartOutput.h"

namespace terfld {

struct CommandLine {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  std::string deckPath;  // DECK; empty (or "-") for standard input
  std::string csvPath;   // --csv FILE; empty when not given; "-" for standard output
  std::string plotPath;  // --plot FILE; empty when not given
  ChartOptions chart;    // --title TEXT, --ylim LOW:HIGH
  std::string error;     // refuse: one line for standard error, without its end
  int jobs = 1;          // --jobs N: threads that compute at once; 0 for one per core
};

// Whether the CSV goes to standard output, in place of the listing.
inline bool csvToStandardOutput(const CommandLine& command) { return command.csvPath == "-"; }

// Reads the arguments after the program name, left to right. --help (-h)
// and --version end the reading; an unknown option, a second deck, an
// option without its value or one given twice refuses the command, and so
// do --title and --ylim without --plot. A value is the next argument or
// follows '=' in the same argument. The next argument is no file name when
// it begins with '-' (but --csv takes "-"), and no text or range when it
// begins with "--". The count of --jobs is a whole number from 0 to 1024;
// the range of --ylim two numbers of dB, the lower first.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// The text of --help, with its line ends.
std::string_view helpText();

// Text from outside made safe for a one-line message: every control
// character becomes '?'.
std::string printable(std::string_view text);

}  // namespace terfld
