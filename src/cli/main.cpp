// The terfld command: the options, the files they ask for, and the run of
// the deck on standard input.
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
#include "driver/workers.h"
#include "listing/results.h"
#include "input/input.h"

namespace {

using namespace terfld;

// The exit status of a wrong command line and of an output that could not
// be made.
constexpr int outputFault = 2;

// A file asked for on the command line, opened for writing.
struct OutputFile {
  const char* what = "";  // "CSV file" or "chart" in messages
  std::string path;
  int fd = -1;
  bool created = false;  // made by this run, so removed again when another file fails
};

void complain(const std::string& message) { std::cerr << message << '\n'; }

const char* const noGnuplot =
    "terfld: --plot needs gnuplot, which is not installed (Debian package gnuplot-nox)";

std::string describe(const OutputFile& file) {
  return std::string(file.what) + " '" + printable(file.path) + "'";
}

// Opens the file for writing without emptying it yet, so that a wrong
// second file leaves the first one as it was.
bool openOutput(OutputFile& file) {
  file.fd = open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  file.created = file.fd >= 0;
  if (file.fd < 0 && errno == EEXIST) file.fd = open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (file.fd >= 0) return true;
  complain("terfld: cannot write the " + describe(file) + ": " + std::strerror(errno));
  return false;
}

bool sameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void discard(std::vector<OutputFile*>& files) {
  for (OutputFile* file : files) {
    if (file->fd >= 0) close(file->fd);
    if (file->created) unlink(file->path.c_str());
  }
}

// Every file asked for, open and emptied; false, with the message out and
// nothing left behind that was not there before, when one cannot be written.
bool openOutputs(std::vector<OutputFile*> files) {
  std::vector<OutputFile*> opened;
  for (OutputFile* file : files) {
    if (file->path.empty()) continue;
    if (!openOutput(*file)) {
      discard(opened);
      return false;
    }
    opened.push_back(file);
  }
  if (opened.size() == 2 && sameFile(opened[0]->fd, opened[1]->fd)) {
    complain("terfld: --csv and --plot name the same file");
    discard(opened);
    return false;
  }
  for (OutputFile* file : opened) {
    struct stat info;
    if (fstat(file->fd, &info) == 0 && S_ISREG(info.st_mode)) (void)ftruncate(file->fd, 0);
  }
  return true;
}

// Flushes and closes the CSV file; a write that failed on the way (a full
// disk) is reported here. The flush is tried even then, as it leaves the
// cause of the failure in errno.
bool finishCsv(std::FILE* csv, const OutputFile& file) {
  const bool flushed = std::fflush(csv) == 0;
  const bool written = flushed && !std::ferror(csv);
  const int writeError = errno;
  const bool closed = std::fclose(csv) == 0;
  if (written && closed) return true;
  complain("terfld: writing the " + describe(file) +
           " failed: " + std::strerror(written ? errno : writeError));
  return false;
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

bool finishChart(const std::vector<ResultRow>& rows, ChartTerminal terminal, OutputFile& file) {
  const ChartOutcome outcome = drawChart(chartScript(rows, terminal), file.fd);
  const bool closed = close(file.fd) == 0;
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

// MAIN with standard output through a buffer of its own, which is put back
// and emptied before the messages of the run and the files are written.
DeckOutcome runDeck() {
  DescriptorBuffer standardOutput(STDOUT_FILENO);
  std::streambuf* const coutBuffer = std::cout.rdbuf(&standardOutput);
  const DeckOutcome outcome = MAIN();
  std::cout.rdbuf(coutBuffer);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing here writes standard output through C stdio, so the streams keep
  // buffers of their own instead of handing every record to the C library.
  std::ios_base::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command = parseCommandLine(args);
  switch (command.action) {
    case CommandLine::Action::help:
      std::cout << helpText();
      return 0;
    case CommandLine::Action::version:
      std::cout << "terfld " << TERFLD_VERSION << '\n';
      return 0;
    case CommandLine::Action::refuse:
      complain(command.error);
      return outputFault;
    case CommandLine::Action::run:
      break;
  }
  if (command.jobs != 1) padThreadHeaps();
  setJobs(command.jobs);
  ChartTerminal chartTerminal = ChartTerminal::svg;
  if (!command.plotPath.empty() && !chooseChartTerminal(command.plotPath, chartTerminal))
    return outputFault;
  OutputFile csvFile{"CSV file", command.csvPath};
  OutputFile chartFile{"chart", command.plotPath};
  if (!openOutputs({&csvFile, &chartFile})) return outputFault;

  std::FILE* csv = csvFile.fd >= 0 ? fdopen(csvFile.fd, "w") : nullptr;
  if (csvFile.fd >= 0 && csv == nullptr) {
    complain("terfld: cannot write the " + describe(csvFile) + ": " + std::strerror(errno));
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

  const DeckOutcome outcome = runDeck();

  bool complete = true;
  if (csv != nullptr) complete = finishCsv(csv, csvFile) && complete;
  if (chartFile.fd >= 0) complete = finishChart(chartRows, chartTerminal, chartFile) && complete;
  reportOutcome(outcome);
  return complete ? exitStatus(outcome) : outputFault;
}
