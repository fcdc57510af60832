// The chart of the result rows: field strength against distance on a
// logarithmic distance axis, drawn as SVG by gnuplot.
#pragma once

#include <string>
#include <vector>

#include "listing/results.h"

namespace terfld {

// The gnuplot script of the chart, with the rows inline: one curve per run
// and height pair, its colour and label its own, the method of each stretch
// of rows shown by the line style (solid residue series, dashed flat earth,
// dotted rays). The SVG goes to gnuplot's standard output. Every text in the
// script is made here, from fixed words and the numbers of the rows.
std::string chartScript(const std::vector<ResultRow>& rows);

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
// input, svgFd as its standard output, the user's start-up files skipped.
ChartOutcome drawChart(const std::string& script, int svgFd);

}  // namespace terfld
