/*
 * Turns the argument list into one CommandLine: what to do, which files to use and how the chart
 * should look. A single left-to-right pass takes help, version and the thread count itself, and
 * looks other options up in a table that says where each text is kept. A fault met on the way
 * returns at once with a one-line message, so the first one found is the one reported. Rules that
 * join two options wait until the pass is over, since options may come in either order. The texts
 * stay plain strings until then, and an empty one means that its option was not given.
 */
#include "cli/commandLine.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "cli/chartOutput.h"

namespace terfld {

namespace {

// Printed as it stands, line ends included. It is separate from the option table below, so a new
// option or a changed limit has to be entered here by hand.
const char* const helpMessage =
    R"(Usage: terfld [--csv FILE|-] [--plot FILE.svg|FILE.png] [--title TEXT]
              [--ylim LOW:HIGH] [--jobs N] [DECK] > LISTING
Computes the ground-wave field strength against distance for every run of
the keyword deck read from the file DECK (from standard input when DECK is
not given, or is -), and writes the listing on standard output.

Options:
  --csv FILE        also write every result row of the listing to FILE as
                    comma-separated values, with a header line
  --csv -           write the CSV on standard output, in place of the
                    listing
  --plot FILE.svg   also draw field strength against distance in FILE, as
  --plot FILE.png   SVG or PNG by the name (needs gnuplot: Debian package
                    gnuplot-nox; PNG when that gnuplot can write it)
  --title TEXT      the chart's title, in place of the usual one
  --ylim LOW:HIGH   the chart's field axis, from LOW to HIGH dB(uV/m)
  --jobs N          compute on N threads at once (0: one per core; default
                    1): the height pairs of a run and the runs of a deck;
                    the listing, the CSV file and the chart stay the same
  -h, --help        print this help and exit
  --version         print the version and the release of the method, and
                    exit

The CSV file and the chart are written under a temporary name beside them
and take their names only when complete: a run that fails or is stopped
leaves the file that was there before, or none. Each must be a regular
file or a new name, and neither may be the listing or the deck.

The deck: keywords and values, separated by blanks or tabs, in records of up
to 80 columns; a value stays in force until it is set again.

  Keyword  Default  Unit       Meaning
  FREQ     1.0      MHz        frequency
  EPSLON   70.0     -          relative permittivity of the ground
  SIGMA    5.0      S/m        conductivity of the ground
  DMIN     10.0     km         first distance (at GO raised to 2 wavelengths)
  DSTEP    10.0     km/factor  step: km for LOGLIN 0, a factor for LOGLIN 1
  DMAX     200.0    km         last distance
  ANS      315.0    N-units    surface refractivity
  HSCALE   7.35     km         scale height of the refractivity profile
  HRR      100.0    m          receiver heights, a list of up to 20
  HTT      50.0     m          transmitter heights, a list of up to 20
  PATH     none     km,-,S/m   mixed path: length, EPSLON, SIGMA of up to 6
                               sections from the transmitter (the last runs on)
  POWER    none     kW         radiated power; every field + 10 log10(P/1 kW)
  LEVEL    none     dB(uV/m)   levels, a list of up to 20: each table ends
                               with where its field first falls to each
  IPOLRN   1        -          polarisation: 1 vertical, 2 horizontal
  LOGLIN   0        -          distances: 0 arithmetic, 1 geometric
  JHT      1        -          pairs: 1 HTT index >= HRR index, 2 <=, else all
  IG       0        -          methods: 0 all, >0 near zone, <0 residue series
  IDEBUG   0        -          print level: 0 tables, 1 and 2 diagnostics
  GO                           make a run with the values in force
  STOP                         end the program, as the end of the input does

Field strength is in dB above 1 uV/m for a fixed transmitter: the field
constant E0^2 = 9.0E10 (uV/m)^2 at 1 km (E0 = 300 mV/m, 109.54 dB) of every
method is the field of a short vertical monopole on a perfectly conducting
plane radiating P0 = 1 kW (such a monopole gives E*r = sqrt(90*P) volts, P
in watts). Every table is for a short dipole of that current moment, vertical
for IPOLRN 1, horizontal otherwise; at a height h it radiates P0*g(2kh)/2,
g being the ground factor of the loss constant below (2 on the ground for a
vertical dipole, 1 far above the ground). For a transmitter radiating P,
add 10*log10(P/P0) dB to every field (with P0*g(2kh)/2 in place of P0 for
one above the ground); the losses do not change.

Field plus loss is the pair's loss constant,
10*log10(k^2*g(2k*hT)*g(2k*hR)) + 169.542 dB with k = 2*pi/wavelength in
rad/m: it depends on the frequency and on both terminal heights (for two
vertical terminals on the ground it is 142.0 + 20*log10(f/MHz) dB), and the
loss column is the basic transmission loss.
Under LOGLIN 1 the listing's "DSTEP ... KILOMETRES" line shows the factor.

Exit status: 0 when the deck ran as written; 1 when it had input errors, a
run was not made, a run ended at an iteration limit or a record had text
beyond column 80 (standard error says which, in one line); 2 when an option
is wrong, the deck cannot be read, the listing or a file cannot be written
or the chart cannot be drawn.
)";

// The leading blank joins it to the end of a refusal, which stays one line.
const char* const helpHint = " (terfld --help lists the options)";

// The texts of the options that take one, as read.
struct OptionValues {
  // Empty until the option is read. Since an empty value is refused, a non-empty string also
  // serves as the mark that the option was given.
  std::string csv, plot, title, ylim;
};

// The options that take a value, where each keeps it, and whether the
// next argument may begin with '-': a text or a range may ("-20:80"), so
// long as it is not an option of its own ("--..."); a file name may not,
// but for the "-" of --csv.
struct ValueOption {
  std::string_view name;
  // A pointer to member, so that one loop can store the value of whichever option it found without
  // a branch for each.
  std::string OptionValues::*value;
  std::string_view what;  // in "option --csv needs a file name"
  bool textValue;
};
// A row here is enough for an option to be recognised, stored and refused when repeated;
// withValues must still carry its text into the CommandLine.
constexpr std::array<ValueOption, 4> valueOptions{
    {{"--csv", &OptionValues::csv, "a file name", false},
     {"--plot", &OptionValues::plot, "a file name", false},
     {"--title", &OptionValues::title, "a text", true},
     {"--ylim", &OptionValues::ylim, "a range LOW:HIGH", true}}};

// Applies only to a value in an argument of its own. In the '=' form the value is taken whatever
// it begins with, so --csv=-x names the file "-x" while "--csv -x" lacks a value.
bool takesNextArgument(const ValueOption& option, std::string_view next) {
  if (option.textValue) return !next.starts_with("--");
  return !next.starts_with('-') || (option.name == "--csv" && next == "-");
}

// Starts from a fresh CommandLine, so nothing read before the fault reaches the caller. The
// message gets no line end, as the caller adds it.
CommandLine refusal(std::string message) {
  CommandLine refused;
  refused.action = CommandLine::Action::refuse;
  refused.error = "terfld: " + message + helpHint;
  return refused;
}

CommandLine only(CommandLine::Action action) {
  CommandLine command;
  command.action = action;
  return command;
}

// The count of --jobs: a whole number of at most four digits, 1024 at most.
bool jobCount(std::string_view text, int& jobs) {
  // Four digits keep n at 9999 or below, so the sum cannot overflow. Leading zeros count as
  // digits: "0008" gives 8, "00008" is refused.
  if (text.empty() || text.size() > 4) return false;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = 10 * n + (c - '0');
  }
  if (n > 1024) return false;
  // Written only after every check, so a refused text leaves the caller's count as it was.
  jobs = n;
  return true;
}

// A finite number and nothing else.
bool finiteNumber(std::string_view text, double& x) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
  // The end test refuses trailing text such as "80dB". The finite test is needed because
  // from_chars also reads "inf" and "nan".
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(x);
}

// The range of --ylim: LOW:HIGH in dB, LOW below HIGH.
std::optional<std::array<double, 2>> fieldRange(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::array<double, 2> range{};
  // "-20:80" splits at index 3 into -20 and 80. An empty side fails as a number, and so does
  // "2:3", the rest of "1:2:3" after its first colon. Equal ends are refused too, as they leave
  // the axis no length.
  if (!finiteNumber(text.substr(0, colon), range[0]) ||
      !finiteNumber(text.substr(colon + 1), range[1]) || !(range[0] < range[1]))
    return std::nullopt;
  return range;
}

// The option an argument is, with its value when the argument holds it
// after '=' or the next argument is the value (i then moves on to it).
struct ValueOptionFound {
  // Points into the constant table, so it stays valid after the search; null means that the
  // argument is none of its options.
  const ValueOption* option = nullptr;
  // A view into the argument, not a copy; parseCommandLine copies it into OptionValues.
  std::string_view value;
  bool hasValue = false;
};

ValueOptionFound findValueOption(std::span<const std::string_view> args, std::size_t& i) {
  const std::string_view arg = args[i];
  for (const ValueOption& candidate : valueOptions) {
    if (arg == candidate.name) {
      // The index moves on only when the next argument is accepted as the value. Otherwise that
      // argument is left unread and the caller refuses the option for want of one.
      if (i + 1 < args.size() && takesNextArgument(candidate, args[i + 1]))
        return {&candidate, args[++i], true};
      return {&candidate, {}, false};
    }
    // The character after the name must be '=', so "--csvfile" is not taken for --csv. Only that
    // first '=' separates: "--title=a=b" gives the title "a=b".
    if (arg.starts_with(candidate.name) && arg.size() > candidate.name.size() &&
        arg[candidate.name.size()] == '=')
      return {&candidate, arg.substr(candidate.name.size() + 1), true};
  }
  return {};
}

// The values read, checked together: a chart's name and look, and nothing
// of the look without a chart.
CommandLine withValues(CommandLine command, const OptionValues& values) {
  command.csvPath = values.csv;
  command.plotPath = values.plot;
  command.chart.title = values.title;
  if (!values.plot.empty() && !chartKindOf(values.plot))
    return refusal("the chart file '" + printable(values.plot) + "' must end in .svg or .png");
  // Tested before the range is parsed, so a malformed --ylim without a chart is told that it needs
  // --plot.
  for (const auto& [name, value] : {std::pair{"--title", &values.title}, {"--ylim", &values.ylim}})
    if (!value->empty() && values.plot.empty())
      return refusal("option " + std::string(name) + " needs --plot");
  if (!values.ylim.empty()) {
    // The optional is stored first and tested after; when it is empty, the refusal returned below
    // replaces the whole command.
    command.chart.fieldRange_dB = fieldRange(values.ylim);
    if (!command.chart.fieldRange_dB)
      return refusal("option --ylim takes LOW:HIGH, two numbers of dB with LOW below HIGH, not '" +
                     printable(values.ylim) + "'");
  }
  return command;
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
  OptionValues values;
  bool jobsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes effect only when the pass gets this far: "--title X --help" prints the help, though
    // --title lacks its --plot, but an unknown option before --help is refused first.
    if (arg == "--help" || arg == "-h") return only(CommandLine::Action::help);
    if (arg == "--version") return only(CommandLine::Action::version);
    if (arg == "--jobs" || arg.starts_with("--jobs=")) {
      std::string_view count;
      // "--jobs" has 6 characters, so a longer argument here is the '=' form and its count begins
      // at index 7. "--jobs=" leaves the count empty, as does a --jobs that ends the line.
      if (arg.size() > 6) {
        count = arg.substr(7);
      } else if (i + 1 < args.size()) {
        // Taken without a look at how it begins: in "--jobs --csv" the count is "--csv", which
        // jobCount then refuses.
        count = args[++i];
      }
      // A flag of its own is needed, because a count of 1 cannot be told from the default.
      if (jobsGiven) return refusal("option --jobs given twice");
      if (count.empty()) return refusal("option --jobs needs a number of threads (0 to 1024)");
      if (!jobCount(count, command.jobs))
        return refusal("option --jobs takes a number of threads from 0 to 1024, not '" +
                       printable(count) + "'");
      jobsGiven = true;
      continue;
    }
    const ValueOptionFound found = findValueOption(args, i);
    if (found.option == nullptr) {
      // A lone "-" is let through as a deck name. It is kept as text, so a further deck after it
      // is still refused as a second one.
      if (arg.starts_with('-') && arg != "-") return refusal("unknown option '" + printable(arg) + "'");
      if (!command.deckPath.empty())
        return refusal("a second deck '" + printable(arg) + "' after '" +
                       printable(command.deckPath) + "': one deck is read");
      command.deckPath = std::string(arg);
      continue;
    }
    const ValueOption& option = *found.option;
    const std::string name(option.name);
    if (!found.hasValue || found.value.empty())
      return refusal("option " + name + " needs " + std::string(option.what));
    // Tested after the check for an empty value, which is what lets a non-empty string stand for
    // an option already read.
    if (!(values.*option.value).empty()) return refusal("option " + name + " given twice");
    values.*option.value = std::string(found.value);
  }
  return withValues(command, values);
}

// A view of a string literal, so it stays valid for the whole run.
std::string_view helpText() { return helpMessage; }

}  // namespace terfld
