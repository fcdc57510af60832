// The options of the terfld command. The deck always comes on standard
// input and the listing goes to standard output; the options ask for more
// outputs besides, or for more threads to compute on.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace terfld {

struct CommandLine {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  std::string csvPath;   // --csv FILE; empty when not given
  std::string plotPath;  // --plot FILE; empty when not given
  std::string error;     // refuse: one line for standard error, without its end
  int jobs = 1;          // --jobs N: threads that compute at once; 0 for one per core
};

// Reads the arguments after the program name, left to right. --help (-h)
// and --version end the reading; an unknown option, an argument that is no
// option, an option without its file name or one given twice refuses the
// command. A file name is the next argument (unless it begins with '-') or
// follows '=' in the same argument; so does the count of --jobs, a whole
// number from 0 to 1024.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// The text of --help, with its line ends.
std::string_view helpText();

// Text from outside made safe for a one-line message: every control
// character becomes '?'.
std::string printable(std::string_view text);

}  // namespace terfld
