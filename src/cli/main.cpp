// The terfld command: the options, the files they ask for, and the run of
// the deck.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/chartOutput.h"
#include "cli/commandLine.h"
#include "cli/csvOutput.h"
#include "cli/descriptorBuffer.h"
#include "cli/outputFile.h"
#include "driver/workers.h"
#include "listing/results.h"
#include "input/input.h"

namespace {

using namespace terfld;

// The exit status of a wrong command line and of an output that could not
// be made.
constexpr int outputFault = 2;

void complain(const std::string& message) { std::cerr << message << '\n'; }

const char* const noGnuplot =
    "terfld: --plot needs gnuplot, which is not installed (Debian package gnuplot-nox)";

// The release of the method, as the banner of every run names it.
const char* const methodRelease = "the method of release 2, 23/10/1985";

// Text for standard output outside a run (help, version); a write that
// fails is reported.
int printText(std::string_view text) {
  std::cout << text << std::flush;
  if (std::cout) return 0;
  complain(std::string("terfld: writing standard output failed: ") + std::strerror(errno));
  return outputFault;
}

// A deck file takes the place of standard input, which MAIN reads.
bool openDeck(const std::string& path) {
  if (path.empty() || path == "-") return true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  struct stat info;
  if (error == 0 && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
  if (error == 0 && dup2(fd, STDIN_FILENO) < 0) error = errno;
  if (fd >= 0) close(fd);
  if (error == 0) return true;
  complain("terfld: cannot read the deck '" + printable(path) + "': " + std::strerror(error));
  return false;
}

// The files asked for, checked before any is opened: false, with the
// message out, when one may not be written or both name the same file.
bool checkOutputs(const std::vector<OutputFile*>& files) {
  std::vector<OutputFile*> named;
  for (OutputFile* file : files) {
    if (file->path.empty()) continue;
    const std::string refusal = targetRefusal(*file);
    if (!refusal.empty()) {
      complain(refusal);
      return false;
    }
    named.push_back(file);
  }
  if (named.size() == 2 && sameTarget(*named[0], *named[1])) {
    complain("terfld: --csv and --plot name the same file");
    return false;
  }
  return true;
}

// The temporary file of each one; none is left when one cannot be made.
bool openOutputs(const std::vector<OutputFile*>& files) {
  for (OutputFile* file : files) {
    if (file->path.empty()) continue;
    const std::string refusal = openTemporary(*file);
    if (refusal.empty()) continue;
    complain(refusal);
    for (OutputFile* opened : files) discardOutput(*opened);
    return false;
  }
  return true;
}

// A complete file takes its name; an incomplete one is removed.
bool finishOutput(OutputFile& file, bool complete) {
  if (!complete || file.temporary.empty()) {
    discardOutput(file);
    return complete;
  }
  const std::string refusal = commitOutput(file);
  if (refusal.empty()) return true;
  complain(refusal);
  return false;
}

// Flushes and closes the CSV file; a write that failed on the way (a full
// disk) is reported here. The flush is tried even then, as it leaves the
// cause of the failure in errno.
bool finishCsv(std::FILE* csv, OutputFile& file) {
  const bool flushed = std::fflush(csv) == 0;
  const bool written = flushed && !std::ferror(csv);
  const int writeError = errno;
  const bool closed = std::fclose(csv) == 0;
  file.fd = -1;
  if (written && closed) return finishOutput(file, true);
  complain("terfld: writing the " + describe(file) +
           " failed: " + std::strerror(written ? errno : writeError));
  return finishOutput(file, false);
}

// The terminal for the chart file: SVG or PNG by the name's extension (the
// command line has checked it), a PNG only when the installed gnuplot can
// draw one. False, with the message out, when gnuplot does not allow it.
bool chooseChartTerminal(const std::string& path, ChartTerminal& terminal) {
  if (!gnuplotOnPath()) {
    complain(noGnuplot);
    return false;
  }
  if (chartKindOf(path) == ChartTerminal::svg) return true;
  const std::optional<ChartTerminal> png = pngTerminal();
  if (!png) {
    complain("terfld: the installed gnuplot cannot write PNG; name the chart file .svg");
    return false;
  }
  terminal = *png;
  return true;
}

bool reportChart(const ChartOutcome& outcome, bool closed, const OutputFile& file) {
  switch (outcome.kind) {
    case ChartOutcome::Kind::drawn:
      if (closed) return true;
      complain("terfld: writing the " + describe(file) + " failed: " + std::strerror(errno));
      return false;
    case ChartOutcome::Kind::noGnuplot:
      complain(noGnuplot);
      return false;
    case ChartOutcome::Kind::startFailed:
      complain(std::string("terfld: cannot start gnuplot: ") + std::strerror(outcome.detail));
      return false;
    case ChartOutcome::Kind::gnuplotFailed:
      complain("terfld: gnuplot failed (" +
               (outcome.detail >= 0 ? "exit status " + std::to_string(outcome.detail)
                                    : "signal " + std::to_string(-outcome.detail)) +
               "); the " + describe(file) + " is not complete");
      return false;
    case ChartOutcome::Kind::scriptNotRead:
      complain("terfld: gnuplot stopped before the end of the chart; the " + describe(file) +
               " is not complete");
      return false;
  }
  return false;
}

bool finishChart(const std::vector<ResultRow>& rows, ChartTerminal terminal,
                 const ChartOptions& options, OutputFile& file) {
  const ChartOutcome outcome = drawChart(chartScript(rows, terminal, options), file.fd);
  const bool closed = close(file.fd) == 0;
  file.fd = -1;
  return finishOutput(file, reportChart(outcome, closed, file));
}

// What the listing alone would not tell a script: one warning per record
// cut at column 80, then the summary line.
void reportOutcome(const DeckOutcome& outcome) {
  for (const std::int64_t record : outcome.recordsCut) complain(cutRecordWarning(record));
  const std::string summary = outcomeSummary(outcome);
  if (!summary.empty()) complain(summary);
}

// With helper threads, each takes a heap of its own from the C library at
// its first allocation, and the library grows such a heap a page at a time,
// each step a change of the address space that holds up the page faults of
// every other thread: a grid run with 8 threads made about 110 of them. A
// top pad of 1 MB makes each heap once large enough for what a thread keeps
// (some hundred KB); the pages are still touched only when used.
void padThreadHeaps() { mallopt(M_TOP_PAD, 1 << 20); }

// What a deck came to, and the errno of the first write of the listing
// that failed (0 when none did).
struct DeckRun {
  DeckOutcome outcome;
  int listingError = 0;
};

// MAIN with the listing through a buffer of its own on listingFd, which is
// emptied and put back before the messages of the run and the files are
// written.
DeckRun runDeck(int listingFd) {
  DescriptorBuffer listing(listingFd);
  std::streambuf* const coutBuffer = std::cout.rdbuf(&listing);
  DeckRun run{MAIN()};
  listing.pubsync();
  std::cout.rdbuf(coutBuffer);
  run.listingError = listing.error();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  openStandardDescriptors();
  // Nothing here writes standard output through C stdio, so the streams keep
  // buffers of their own instead of handing every record to the C library.
  std::ios_base::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command = parseCommandLine(args);
  switch (command.action) {
    case CommandLine::Action::help:
      return printText(helpText());
    case CommandLine::Action::version:
      return printText("terfld " TERFLD_VERSION " (" + std::string(methodRelease) + ")\n");
    case CommandLine::Action::refuse:
      complain(command.error);
      return outputFault;
    case CommandLine::Action::run:
      break;
  }
  if (!openDeck(command.deckPath)) return outputFault;
  const bool csvOnStandardOutput = csvToStandardOutput(command);
  OutputFile csvFile{"CSV file", csvOnStandardOutput ? "" : command.csvPath};
  OutputFile chartFile{"chart", command.plotPath};
  if (!checkOutputs({&csvFile, &chartFile})) return outputFault;
  ChartTerminal chartTerminal = ChartTerminal::svg;
  if (!command.plotPath.empty() && !chooseChartTerminal(command.plotPath, chartTerminal))
    return outputFault;
  if (!openOutputs({&csvFile, &chartFile})) return outputFault;
  removeTemporariesOnSignals();
  if (command.jobs != 1) padThreadHeaps();
  setJobs(command.jobs);

  // With --csv -, the CSV takes standard output and the listing goes nowhere.
  if (csvOnStandardOutput) {
    csvFile = OutputFile("CSV", "-");
    csvFile.fd = dup(STDOUT_FILENO);
  }
  const int listingFd =
      csvOnStandardOutput ? open("/dev/null", O_WRONLY | O_CLOEXEC) : STDOUT_FILENO;
  std::FILE* const csv = csvFile.fd >= 0 ? fdopen(csvFile.fd, "w") : nullptr;
  if ((!command.csvPath.empty() && csv == nullptr) || listingFd < 0) {
    complain("terfld: cannot write the " + describe(csvFile) + ": " + std::strerror(errno));
    discardOutput(csvFile);
    discardOutput(chartFile);
    return outputFault;
  }
  std::vector<ResultRow> chartRows;
  if (csv != nullptr) writeCsvHeader(csv);
  if (csv != nullptr || chartFile.fd >= 0) {
    setResultSink([&](const ResultRow& row) {
      if (csv != nullptr) writeCsvRow(csv, row);
      if (chartFile.fd >= 0) chartRows.push_back(row);
    });
  }

  const DeckRun run = runDeck(listingFd);

  bool complete = run.listingError == 0;
  if (!complete)
    complain(std::string("terfld: writing the listing (standard output) failed: ") +
             std::strerror(run.listingError));
  if (csv != nullptr) complete = finishCsv(csv, csvFile) && complete;
  if (chartFile.fd >= 0)
    complete = finishChart(chartRows, chartTerminal, command.chart, chartFile) && complete;
  reportOutcome(run.outcome);
  return complete ? exitStatus(run.outcome) : outputFault;
}
