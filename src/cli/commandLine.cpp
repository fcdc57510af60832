#include "cli/commandLine.h"

#include <array>

#include "cli/chartOutput.h"

namespace terfld {

namespace {

const char* const helpMessage =
    R"(Usage: terfld [--csv FILE] [--plot FILE.svg] < DECK > LISTING
Computes the ground-wave field strength against distance for every run of
the keyword deck read on standard input, and writes the listing on standard
output.

Options:
  --csv FILE        also write every result row of the listing to FILE as
                    comma-separated values, with a header line
  --plot FILE.svg   also draw field strength against distance as an SVG
                    chart in FILE (needs gnuplot: Debian package gnuplot-nox)
  -h, --help        print this help and exit
  --version         print the version and exit

Exit status: 0 when the listing has been written to its closing line (also
when a run was refused or ended by a fatal limit); 2 when an option is
wrong, a file cannot be written or the chart cannot be drawn.
)";

const char* const helpHint = " (terfld --help lists the options)";

// The options that take a file name, and where each one keeps it.
struct FileOption {
  std::string_view name;
  std::string CommandLine::*path;
};
constexpr std::array<FileOption, 2> fileOptions{
    {{"--csv", &CommandLine::csvPath}, {"--plot", &CommandLine::plotPath}}};

CommandLine refusal(std::string message) {
  CommandLine refused;
  refused.action = CommandLine::Action::refuse;
  refused.error = "terfld: " + message + helpHint;
  return refused;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string safe(text);
  for (char& c : safe)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return safe;
}

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  CommandLine command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") return {CommandLine::Action::help, {}, {}, {}};
    if (arg == "--version") return {CommandLine::Action::version, {}, {}, {}};
    const FileOption* option = nullptr;
    std::string_view value;
    bool hasValue = false;
    for (const FileOption& candidate : fileOptions) {
      if (arg == candidate.name) {
        option = &candidate;
        hasValue = i + 1 < args.size() && !args[i + 1].starts_with('-');
        if (hasValue) value = args[++i];
        break;
      }
      if (arg.starts_with(candidate.name) && arg.size() > candidate.name.size() &&
          arg[candidate.name.size()] == '=') {
        option = &candidate;
        value = arg.substr(candidate.name.size() + 1);
        hasValue = true;
        break;
      }
    }
    if (option == nullptr) {
      if (arg.starts_with('-')) return refusal("unknown option '" + printable(arg) + "'");
      return refusal("unexpected argument '" + printable(arg) +
                     "': the deck is read from standard input");
    }
    const std::string name(option->name);
    if (!hasValue || value.empty()) return refusal("option " + name + " needs a file name");
    if (!(command.*option->path).empty()) return refusal("option " + name + " given twice");
    command.*option->path = std::string(value);
  }
  if (!command.plotPath.empty() && !chartKindOf(command.plotPath))
    return refusal("the chart file '" + printable(command.plotPath) + "' must end in .svg or .png");
  return command;
}

std::string_view helpText() { return helpMessage; }

}  // namespace terfld
