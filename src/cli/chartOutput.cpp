#include "cli/chartOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/csvOutput.h"

extern char** environ;

namespace terfld {

namespace {

// Ten colours that stay apart on screen and on paper, and twelve marker
// shapes, so that curves that nearly coincide can still be told apart;
// beyond the tenth and twelfth curve they come round again.
constexpr std::array<std::string_view, 10> curveColours{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                                        "#9467bd", "#8c564b", "#e377c2", "#17becf",
                                                        "#bcbd22", "#7f7f7f"};
constexpr std::array<int, 12> curveMarkers{6, 4, 8, 12, 10, 14, 7, 5, 9, 13, 11, 15};

// About this many markers along a stretch of rows, however many rows it has.
constexpr std::size_t markersPerStretch = 12;

// The picture's size in pixels with a key of up to keyRowsInBaseHeight
// rows; each row beyond adds its height below, so that the plot keeps its
// size however large the family.
constexpr int chartWidth_px = 1100, baseHeight_px = 780;
constexpr int keyRowsInBaseHeight = 8, keyRow_px = 25;

// The terminal line of each kind of chart, the same picture in each.
std::string terminalLine(ChartTerminal terminal, int height_px = baseHeight_px) {
  const std::string size = " size " + std::to_string(chartWidth_px) + "," + std::to_string(height_px);
  switch (terminal) {
    case ChartTerminal::svg:
      return "set terminal svg" + size + R"S( fixed noenhanced font "sans,13" rounded background "white")S";
    case ChartTerminal::pngcairo:
      return "set terminal pngcairo" + size + R"S( noenhanced font "sans,13" rounded background "white")S";
    case ChartTerminal::png:
      return "set terminal png" + size + R"S( noenhanced font "sans,13" rounded background "white")S";
  }
  return "";
}

const char* const defaultTitle = "Ground-wave field strength over a smooth spherical earth";

const char* const chartSettings = R"S(set xlabel "distance (km)"
set ylabel "field strength (dB above 1 µV/m)"
set logscale x 10
set format x "%g"
set mxtics 10
set mytics 2
set grid back xtics mxtics ytics mytics lt 1 lw 1 lc rgb "#b4b4b4", lt 1 lw 0.5 lc rgb "#e0e0e0"
)S";

// The key under the plot, in columns as wide as its longest entry: with
// the font of 13 pixels gnuplot reckons a character at about 8 pixels, so
// 8.5 keeps the count of columns at or below what it finds room for, and
// the rows are as many as counted here. Beside the text an entry holds its
// sample (samplen 5) and some space, about 9 characters.
struct KeyLayout {
  std::size_t columns, rows;
};

KeyLayout keyLayout(const std::vector<std::string>& titles) {
  std::size_t longest = 0;
  for (const std::string& title : titles) {
    std::size_t characters = 0;  // UTF-8: the bytes that begin a character
    for (const char c : title) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    longest = std::max(longest, characters);
  }
  const double entry_px = 8.5 * static_cast<double>(longest + 9);
  const std::size_t columns =
      std::max<std::size_t>(1, static_cast<std::size_t>((chartWidth_px - 60) / entry_px));
  return {columns, (titles.size() + columns - 1) / columns};
}

std::string keyLine(const KeyLayout& key) {
  return "set key outside below center Left reverse samplen 5 spacing 1.2 height 1 maxcols " +
         std::to_string(key.columns) + " maxrows " + std::to_string(key.rows) + "\n";
}

int chartHeight_px(const KeyLayout& key) {
  const std::size_t extraRows =
      key.rows > keyRowsInBaseHeight ? key.rows - keyRowsInBaseHeight : 0;
  return baseHeight_px + keyRow_px * static_cast<int>(extraRows);
}

constexpr std::array<ResultMethod, 4> methods{ResultMethod::residue, ResultMethod::flatEarth,
                                              ResultMethod::rays, ResultMethod::mixedPath};

// The dash pattern of a method: solid residue series, dashed flat earth,
// dotted rays, dash-dotted mixed path.
std::string_view dashOf(ResultMethod method) {
  switch (method) {
    case ResultMethod::residue:
      return "solid";
    case ResultMethod::flatEarth:
      return "(12,7)";
    case ResultMethod::rays:
      return "(1,5)";
    case ResultMethod::mixedPath:
      return "(16,5,2,5)";
  }
  return "solid";
}

std::string_view methodTitle(ResultMethod method) {
  switch (method) {
    case ResultMethod::residue:
      return "residue series (R)";
    case ResultMethod::flatEarth:
      return "flat earth (F)";
    case ResultMethod::rays:
      return "rays (G)";
    case ResultMethod::mixedPath:
      return "mixed path, Millington (M)";
  }
  return "";
}

std::string groundLabel(const double& EPSLON, const double& SIGMA) {
  return "εᵣ = " + shortestDecimal(EPSLON) + ", σ = " + shortestDecimal(SIGMA) + " S/m";
}

// A mixed path's section k from where it begins; the last runs on.
std::string sectionLabel(const GroundPath& path, int4 k) {
  double from = 0.0;
  for (int4 j = 1; j < k; ++j) from += path.sections(j).length_km;
  const PathSection& s = path.sections(k);
  const std::string where = k < path.count ? shortestDecimal(from) + "-" +
                                                 shortestDecimal(from + s.length_km) + " km"
                                           : "beyond " + shortestDecimal(from) + " km";
  return where + ": " + groundLabel(s.EPSLON, s.SIGMA);
}

// The key text of a curve; the run number only when the chart holds more
// than one run. The subscripts are characters of their own (U+1D63, U+209C),
// so that the text needs no markup. A mixed path's sections have key lines
// of their own.
std::string curveLabel(const ResultRow& row, bool manyRuns) {
  std::string label = manyRuns ? "run " + std::to_string(row.run) + ": " : "";
  label += "f = " + shortestDecimal(row.FREQ) + " MHz, " +
           (row.path.count >= 2 ? "mixed path" : groundLabel(row.EPSLON, row.SIGMA)) + ", " +
           polarisationName(row.IPOLRN) + ", hₜ = " + shortestDecimal(row.HTT) +
           " m, hᵣ = " + shortestDecimal(row.HRR) + " m";
  return label;
}

// The plot's elements, and the titles of its key entries in their order.
struct PlotElements {
  std::vector<std::string> elements;
  std::vector<std::string> keyTitles;

  void addKeyEntry(const std::string& style, const std::string& title) {
    elements.push_back("keyentry with " + style + " title \"" + title + "\"");
    keyTitles.push_back(title);
  }
};

// Key lines of text alone, one per section of a mixed path, under its
// curve's line.
void addSectionKeyEntries(const GroundPath& path, PlotElements& plot) {
  for (int4 k = 1; path.count >= 2 && k <= path.count; ++k)
    plot.addKeyEntry("lines lt nodraw", "    " + sectionLabel(path, k));
}

// The style of the vertical lines at the boundaries of a mixed path.
const char* const boundaryStyle = "lw 1 dt (6,4) lc rgb \"#505050\"";

// The distances (km) where a section of a mixed path of the rows ends and
// the next begins, each once, in the order met; those outside the rows'
// distances are left out, as they lie off the chart.
std::vector<double> sectionBoundaries(const std::vector<ResultRow>& rows) {
  double lowest = INFINITY, highest = -INFINITY;
  for (const ResultRow& row : rows) {
    if (!std::isfinite(row.D)) continue;
    lowest = std::min(lowest, row.D);
    highest = std::max(highest, row.D);
  }
  std::vector<double> boundaries;
  for (const ResultRow& row : rows) {
    double end = 0.0;
    for (int4 k = 1; k < row.path.count; ++k) {
      end += row.path.sections(k).length_km;
      if (end > lowest && end < highest &&
          std::find(boundaries.begin(), boundaries.end(), end) == boundaries.end())
        boundaries.push_back(end);
    }
  }
  return boundaries;
}

std::string boundaryLines(const std::vector<double>& boundaries) {
  std::string lines;
  for (const double end : boundaries)
    lines += "set arrow from " + shortestDecimal(end) + ", graph 0 to " + shortestDecimal(end) +
             ", graph 1 nohead back " + boundaryStyle + "\n";
  return lines;
}

// A value of a data line; gnuplot leaves NaN out of the curve.
std::string dataValue(double x) { return std::isfinite(x) ? shortestDecimal(x) : "NaN"; }

// Rows [first, last) of one curve (one run and height pair) and one method.
struct Stretch {
  std::size_t curve, first, last;
  ResultMethod method;
};

std::vector<Stretch> stretchesOf(const std::vector<ResultRow>& rows) {
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool newCurve =
        i == 0 || rows[i].run != rows[i - 1].run || rows[i].pair != rows[i - 1].pair;
    if (newCurve || rows[i].method != rows[i - 1].method) {
      const std::size_t curve = stretches.empty() ? 0 : stretches.back().curve + (newCurve ? 1 : 0);
      stretches.push_back({curve, i, i, rows[i].method});
    }
    stretches.back().last = i + 1;
  }
  return stretches;
}

std::string colourOf(std::size_t curve) {
  return "lc rgb \"" + std::string(curveColours[curve % curveColours.size()]) + "\"";
}

std::string markerOf(std::size_t curve) {
  return "pt " + std::to_string(curveMarkers[curve % curveMarkers.size()]) + " ps 0.9";
}

// The distance axis spans the rows exactly; besides the decades, the tics at
// 2 and 5 times a power of ten inside it are labelled.
std::string distanceAxis(const std::vector<ResultRow>& rows) {
  double lowest = INFINITY, highest = 0.0;
  for (const ResultRow& row : rows) {
    if (!(std::isfinite(row.D) && row.D > 0.0)) continue;
    lowest = std::min(lowest, row.D);
    highest = std::max(highest, row.D);
  }
  if (!(lowest < highest)) return "";
  std::string axis =
      "set xrange [" + shortestDecimal(lowest) + ":" + shortestDecimal(highest) + "]\n";
  std::string tics;
  for (int decade = static_cast<int>(std::floor(std::log10(lowest)));
       decade <= static_cast<int>(std::ceil(std::log10(highest))); ++decade) {
    for (const double step : {2.0, 5.0}) {
      const double tic = step * std::pow(10.0, decade);
      if (tic >= lowest && tic <= highest)
        tics += (tics.empty() ? "" : ", ") + shortestDecimal(tic);
    }
  }
  if (!tics.empty()) axis += "set xtics add (" + tics + ")\n";
  return axis;
}

// Per curve a key entry with its colour and marker; per stretch an inline
// data block drawn in the curve's colour with the method's dashes (a
// stretch of one row as its marker alone); then a key entry in black for
// each method met, and one for the boundaries of a mixed path.
PlotElements plotOf(const std::vector<ResultRow>& rows, bool boundariesDrawn, std::string& data) {
  bool manyRuns = false;
  for (const ResultRow& row : rows) manyRuns = manyRuns || row.run != rows.front().run;
  PlotElements plot;
  std::array<bool, methods.size()> methodMet{};
  const std::vector<Stretch> stretches = stretchesOf(rows);
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    const Stretch& s = stretches[k];
    if (k == 0 || s.curve != stretches[k - 1].curve) {
      plot.addKeyEntry("linespoints lw 1.5 " + colourOf(s.curve) + " " + markerOf(s.curve),
                       curveLabel(rows[s.first], manyRuns));
      addSectionKeyEntries(rows[s.first].path, plot);
    }
    const std::string name = "$rows" + std::to_string(k + 1);
    data += name + " << EOD\n";
    for (std::size_t i = s.first; i < s.last; ++i)
      data += dataValue(rows[i].D) + " " + dataValue(rows[i].E) + "\n";
    data += "EOD\n";
    const std::size_t count = s.last - s.first;
    const std::string style =
        count == 1 ? "points"
                   : "linespoints lw 1.5 dt " + std::string(dashOf(s.method)) + " pi " +
                         std::to_string(std::max<std::size_t>(1, count / markersPerStretch));
    plot.elements.push_back(name + " using 1:2 with " + style + " " + colourOf(s.curve) + " " +
                            markerOf(s.curve) + " notitle");
    for (std::size_t m = 0; m < methods.size(); ++m)
      methodMet[m] = methodMet[m] || methods[m] == s.method;
  }
  for (std::size_t m = 0; m < methods.size(); ++m)
    if (methodMet[m])
      plot.addKeyEntry("lines lw 1.5 lc rgb \"black\" dt " + std::string(dashOf(methods[m])),
                       std::string(methodTitle(methods[m])));
  if (boundariesDrawn) plot.addKeyEntry(std::string("lines ") + boundaryStyle, "section boundary");
  return plot;
}

std::string plotCommand(const std::vector<std::string>& elements) {
  std::string plot = "plot ";
  for (std::size_t i = 0; i < elements.size(); ++i)
    plot += (i == 0 ? "" : ", \\\n     ") + elements[i];
  return plot + "\n";
}

// The title and, under it, the normalisation of the fields.
std::string titleLine(const std::vector<ResultRow>& rows, const ChartOptions& options) {
  const std::string title = options.title.empty() ? defaultTitle : options.title;
  return "set title " + gnuplotString(title + "\n" + fieldNormalisationText(rows)) + "\n";
}

std::string fieldAxis(const ChartOptions& options) {
  if (!options.fieldRange_dB) return "";
  const auto [low, high] = *options.fieldRange_dB;
  return "set yrange [" + shortestDecimal(low) + ":" + shortestDecimal(high) + "]\n";
}

// A directory of PATH, or of the default search path, holds an executable
// regular file of that name.
bool executableIn(std::string_view directory, std::string_view name) {
  std::string path(directory.empty() ? "." : directory);
  path += '/';
  path += name;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Writes all of text to fd; false when the reader went away or a write failed.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The script goes down a pipe. Should gnuplot end before reading it all, the
// write fails with EPIPE instead of killing this program: SIGPIPE is ignored
// here for the duration, and set back to its default in gnuplot itself.
bool sendScript(int fd, const std::string& script) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  const bool sent = writeAll(fd, script);
  close(fd);
  sigaction(SIGPIPE, &previous, nullptr);
  return sent;
}

ChartOutcome waitForGnuplot(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {ChartOutcome::Kind::gnuplotFailed, -1};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {ChartOutcome::Kind::drawn, 0};
  if (WIFEXITED(status)) return {ChartOutcome::Kind::gnuplotFailed, WEXITSTATUS(status)};
  return {ChartOutcome::Kind::gnuplotFailed, WIFSIGNALED(status) ? -WTERMSIG(status) : -1};
}

}  // namespace

std::optional<ChartTerminal> chartKindOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "svg") return ChartTerminal::svg;
  if (extension == "png") return ChartTerminal::png;
  return std::nullopt;
}

std::string fieldNormalisationText(const std::vector<ResultRow>& rows) {
  const std::string normalised = "normalised to E0² = 9.0E10 (µV/m)² at 1 km";
  const auto powered = std::find_if(rows.begin(), rows.end(),
                                    [](const ResultRow& r) { return r.POWER != 0; });
  if (powered == rows.end()) return "fields for a source " + normalised;
  const bool onePower = std::all_of(rows.begin(), rows.end(),
                                    [&](const ResultRow& r) { return r.POWER == powered->POWER; });
  if (!onePower) return "fields for each run's transmitter power, 1 kW " + normalised;
  char power[32];
  std::snprintf(power, sizeof power, "%g", powered->POWER);
  return std::string("fields for a transmitter of ") + power + " kW, 1 kW " + normalised;
}

std::string gnuplotString(std::string_view text) {
  std::string quoted = "\"";
  bool afterOctal = false;  // gnuplot would read an octal digit here as a fourth digit
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool octalDigit = c >= '0' && c <= '7';
    if ((std::isalnum(byte) || c == ' ') && !(afterOctal && octalDigit)) {
      quoted += c;
      afterOctal = false;
    } else if (c == '\n') {
      quoted += "\\n";
      afterOctal = false;
    } else {
      const unsigned char shown = byte < 0x20 || byte == 0x7f ? '?' : byte;
      const char octal[] = {'\\', static_cast<char>('0' + (shown >> 6)),
                            static_cast<char>('0' + ((shown >> 3) & 7)),
                            static_cast<char>('0' + (shown & 7)), '\0'};
      quoted += octal;
      afterOctal = true;
    }
  }
  return quoted + "\"";
}

std::string chartScript(const std::vector<ResultRow>& rows, ChartTerminal terminal,
                        const ChartOptions& options) {
  const std::string settings = titleLine(rows, options) + chartSettings + fieldAxis(options);
  if (rows.empty()) {
    return "set encoding utf8\n" + terminalLine(terminal) + "\n" + settings +
           "set xrange [1:1000]\n" + (options.fieldRange_dB ? "" : "set yrange [0:100]\n") +
           "set label 1 \"no result rows\" at graph 0.5, 0.5 center\n"
           "plot NaN notitle\n";
  }
  const std::vector<double> boundaries = sectionBoundaries(rows);
  std::string data;
  const PlotElements plot = plotOf(rows, !boundaries.empty(), data);
  const KeyLayout key = keyLayout(plot.keyTitles);
  return "set encoding utf8\n" + terminalLine(terminal, chartHeight_px(key)) + "\n" + settings +
         keyLine(key) + distanceAxis(rows) + boundaryLines(boundaries) + data +
         plotCommand(plot.elements);
}

bool gnuplotOnPath() {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/bin:/usr/bin";
  for (;;) {
    const std::size_t colon = directories.find(':');
    if (executableIn(directories.substr(0, colon), "gnuplot")) return true;
    if (colon == std::string_view::npos) return false;
    directories.remove_prefix(colon + 1);
  }
}

ChartOutcome drawChart(const std::string& script, int chartFd, int errorFd) {
  int toGnuplot[2];
  if (pipe2(toGnuplot, O_CLOEXEC) != 0) return {ChartOutcome::Kind::startFailed, errno};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toGnuplot[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, chartFd, STDOUT_FILENO);
  if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  char program[] = "gnuplot";
  char skipStartupFiles[] = "--default-settings";
  char* argv[] = {program, skipStartupFiles, nullptr};
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(toGnuplot[0]);
  if (started != 0) {
    close(toGnuplot[1]);
    return {started == ENOENT ? ChartOutcome::Kind::noGnuplot : ChartOutcome::Kind::startFailed,
            started};
  }
  const bool sent = sendScript(toGnuplot[1], script);
  const ChartOutcome outcome = waitForGnuplot(pid);
  if (!sent && outcome.kind == ChartOutcome::Kind::drawn)
    return {ChartOutcome::Kind::scriptNotRead, 0};
  return outcome;
}

// gnuplot ends with a failure at a terminal it does not have; a script of
// that one line draws nothing, and its messages are thrown away.
std::optional<ChartTerminal> pngTerminal() {
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return std::nullopt;
  std::optional<ChartTerminal> found;
  for (const ChartTerminal terminal : {ChartTerminal::pngcairo, ChartTerminal::png}) {
    const std::string probe = terminalLine(terminal) + "\n";
    if (drawChart(probe, nowhere, nowhere).kind == ChartOutcome::Kind::drawn) {
      found = terminal;
      break;
    }
  }
  close(nowhere);
  return found;
}

}  // namespace terfld
