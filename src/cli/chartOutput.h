// The chart of the result rows: field strength against distance on a
// logarithmic distance axis, drawn as SVG or PNG by gnuplot.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/results.h"

namespace terfld {

// The gnuplot terminals a chart is drawn with: SVG, and PNG through cairo or
// through libgd, whichever the installed gnuplot has.
enum class ChartTerminal { svg, pngcairo, png };

// The kind of chart a file name asks for by its extension, .svg or .png in
// any case: the terminal svg, or png for either PNG terminal; none for any
// other name.
std::optional<ChartTerminal> chartKindOf(std::string_view path);

// What the command line says of the chart's look.
struct ChartOptions {
  std::string title;                                 // in place of the usual title; empty: that
  std::optional<std::array<double, 2>> fieldRange_dB;  // the field axis, lower end first
};

// The line under the chart's title that says for what source the fields
// of the rows stand: the normalisation, and the transmitter power where the
// runs were given one (POWER), so that a chart of 5 kW does not pass for 1 kW.
std::string fieldNormalisationText(const std::vector<ResultRow>& rows = {});

// A text from the user as a gnuplot string constant: in double quotes, every
// byte but a letter, a digit or a blank written as an octal escape, so that
// gnuplot reads no quote, backslash, backquote or macro in it; a line end
// stays a line end, any other control character becomes '?'. A digit 0-7
// right after an escape is escaped too: gnuplot reads up to four octal
// digits, and would take "\0560" ("." then "0") as one byte, 'p'.
std::string gnuplotString(std::string_view text);

// The gnuplot script of the chart, with the rows inline: one curve per run
// and height pair, its colour and label its own, the method of each stretch
// of rows shown by the line style (solid residue series, dashed flat earth,
// dotted rays), the boundaries of a mixed path as vertical lines. The key
// stands under the plot, in as many columns as its entries need, and the
// picture grows downward to hold it. The chart goes to gnuplot's standard
// output. Every text in the script is made here, from fixed words and the
// numbers of the rows, but the title of the options, which goes in as
// gnuplotString makes it.
std::string chartScript(const std::vector<ResultRow>& rows,
                        ChartTerminal terminal = ChartTerminal::svg,
                        const ChartOptions& options = {});

// Whether an executable file named gnuplot lies on PATH (/bin:/usr/bin when
// PATH is not set), as posix_spawnp would look for it.
bool gnuplotOnPath();

struct ChartOutcome {
  // scriptNotRead: gnuplot ended well but before it had read the whole script.
  enum class Kind { drawn, noGnuplot, startFailed, gnuplotFailed, scriptNotRead };
  Kind kind = Kind::drawn;
  int detail = 0;  // startFailed: errno; gnuplotFailed: exit status, or -signal
};

// Runs gnuplot with no shell and no file name: the script on its standard
// input, chartFd as its standard output (and errorFd as its standard error,
// unless it is -1), the user's start-up files skipped.
ChartOutcome drawChart(const std::string& script, int chartFd, int errorFd = -1);

// The PNG terminal of the installed gnuplot, asked of gnuplot itself: cairo's
// when it has one, else libgd's; none when it has neither or cannot be run.
std::optional<ChartTerminal> pngTerminal();

}  // namespace terfld
