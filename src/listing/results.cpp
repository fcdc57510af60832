#include "listing/results.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/source.h"
#include "listing/listing.h"

namespace terfld {

namespace {

// Distance in columns 23 to 29, field strength in 37 to 43, loss in 58 to 64.
const Layout resultRowLayout{R"L((" ", 22X, F7.2, 7X, F7.2, 14X, F7.2))L"};
// A row whose distance, field or loss does not fit its seven columns (10,000
// km and more, a field of -1000 dB or less): that field takes the columns it
// needs, to the left of its usual place, so that the number is printed
// whole; the other fields keep their columns.
struct WideRow {
  std::string text;
  Layout layout;
  explicit WideRow(std::string t) : text(std::move(t)), layout(text) {}
};

// The columns a value needs in Fw.2, at least 7.
int widthFor(const double& x) {
  int w = 7;
  while (editF(x, w, 2, 0).front() == '*') ++w;
  return w;
}

const Layout& rowLayoutFor(const double& D, const double& E, const double& loss) {
  const int wD = widthFor(D), wE = widthFor(E), wL = widthFor(loss);
  if (wD == 7 && wE == 7 && wL == 7) return resultRowLayout;
  thread_local std::map<std::tuple<int, int, int>, std::unique_ptr<WideRow>> wide;
  std::unique_ptr<WideRow>& row = wide[{wD, wE, wL}];
  if (!row) {
    const auto blanks = [](int n) { return std::to_string(n < 1 ? 1 : n) + "X"; };
    const auto field = [](int w) { return "F" + std::to_string(w) + ".2"; };
    row = std::make_unique<WideRow>("(\" \", " + blanks(29 - wD) + ", " + field(wD) + ", " +
                                    blanks(14 - wE) + ", " + field(wE) + ", " + blanks(21 - wL) +
                                    ", " + field(wL) + ")");
  }
  return row->layout;
}

// Distances without a row: one of them, or a run of them.
const Layout leftOutOne{R"L((" ", 22X, "*** NO ROW AT", F9.2, " KM: ", A))L"};
const Layout leftOutRun{
    R"L((" ", 22X, "*** NO ROWS FROM", F9.2, " TO", F9.2, " KM (", A, " DISTANCES): ", A))L"};

// The line that ends a table at a distance where its method gave no number.
const Layout methodFailedLayout{
    R"L((" ", 22X, "*** THE ", A, " FAILED AT", F9.2, " KM: THE TABLE ENDS HERE"))L"};

const char* methodName(ResultMethod method) {
  switch (method) {
    case ResultMethod::flatEarth: return "FLAT-EARTH SERIES";
    case ResultMethod::rays: return "GEOMETRICAL OPTICS";
    case ResultMethod::mixedPath: return "MIXED-PATH SUM";
    case ResultMethod::residue: break;
  }
  return "RESIDUE SERIES";
}

struct ResultContext {
  ResultSink sink;  // set from the command line; empty: rows are only printed
  std::vector<ResultRow>* kept = nullptr;  // set by keepResultRowsIn: rows go there instead
  ResultRow row;    // run and pair of the next row; updated by beginResult*
  int linesOfPair = 0;  // rows and failure lines of the current pair; 0 at beginResultPair
};

thread_local ResultContext resultContext;  // per thread, like the shared areas

// Whether a row goes anywhere besides the listing.
bool rowsWanted(const ResultContext& context) {
  return context.kept != nullptr || bool(context.sink);
}

// A row to the rows kept on this thread, or else to the sink.
void deliver(const ResultRow& row) {
  if (resultContext.kept != nullptr) {
    resultContext.kept->push_back(row);
  } else if (resultContext.sink) {
    resultContext.sink(row);
  }
}

}  // namespace

void setResultSink(ResultSink sink) {
  resultContext.sink = std::move(sink);
  resultContext.row = ResultRow{};
}

void beginResultRun(const double& FREQ, const int4& IPOLRN, const double& EPSLON,
                    const double& SIGMA, const double& ANS, const double& HSCALE,
                    const GroundPath& PATH) {
  stopIfCancelled();
  ResultRow& row = resultContext.row;
  row.run = row.run + 1;
  row.pair = 0;
  row.FREQ = FREQ;
  row.IPOLRN = IPOLRN;
  row.EPSLON = EPSLON;
  row.SIGMA = SIGMA;
  row.ANS = ANS;
  row.HSCALE = HSCALE;
  row.path = PATH;
}

double fieldWithPower_dB(const double& E, const double& POWER) {
  return POWER > 0.0 ? E + 10.0 * std::log10(POWER / normalisationPower_kW) : E;
}

void setTransmitterPower(const double& POWER) { resultContext.row.POWER = POWER; }

double transmitterPower() { return resultContext.row.POWER; }

void setResultGround(const double& EPSLON, const double& SIGMA) {
  resultContext.row.EPSLON = EPSLON;
  resultContext.row.SIGMA = SIGMA;
}

void beginResultPair(const double& HRR, const double& HTT) {
  stopIfCancelled();
  resultContext.row.pair = resultContext.row.pair + 1;
  resultContext.row.HRR = HRR;
  resultContext.row.HTT = HTT;
  resultContext.linesOfPair = 0;
}

// The row goes to the listing first, so that a sink sees only what the
// listing shows.
bool printResultRow(ResultMethod method, const double& D, const double& E, const double& loss) {
  ResultContext& context = resultContext;
  context.linesOfPair = context.linesOfPair + 1;  // the row, or the line instead
  if (!std::isfinite(E) || !std::isfinite(loss)) {
    WRITE(methodFailedLayout, methodName(method), D);
    return false;
  }
  ResultRow& row = context.row;
  const double field = fieldWithPower_dB(E, row.POWER);
  WRITE(rowLayoutFor(D, field, loss), D, field, loss);
  if (!rowsWanted(context)) return true;
  row.method = method;
  row.D = D;
  row.E = field;
  row.loss = loss;
  deliver(row);
  return true;
}

bool resultRowsWanted() { return rowsWanted(resultContext); }

std::vector<ResultRow>* keepResultRowsIn(std::vector<ResultRow>* rows) {
  return std::exchange(resultContext.kept, rows);
}

void passResultRows(const std::vector<ResultRow>& rows) {
  for (const ResultRow& row : rows) deliver(row);
}

const ResultRow& resultRowContext() { return resultContext.row; }

void setResultRowContext(const ResultRow& row) { resultContext.row = row; }

int tableLinesOfPair() { return resultContext.linesOfPair; }

std::vector<double> tableDistances(const double& DMIN, const double& DSTEP, const double& DMAX,
                                   const int4& LOGLIN) {
  std::vector<double> distances;
  double D = DMIN;
  for (;;) {
    distances.push_back(D);
    if (D >= DMAX) return distances;
    const double next = LOGLIN == 0 ? DSTEP + D : DSTEP * D;
    if (!(next > D)) return distances;
    D = next >= DMAX ? DMAX : next;
  }
}

bool anyRow(const std::vector<TableEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const TableEntry& e) { return e.isRow(); });
}

bool printTableEntries(ResultMethod method, const std::vector<TableEntry>& entries,
                       bool reportLeftOut) {
  RowsLeftOut leftOut;
  for (const TableEntry& entry : entries) {
    if (entry.covered) continue;
    if (entry.leftOut != nullptr) {
      if (reportLeftOut) leftOut.add(entry.D, entry.leftOut);
      continue;
    }
    leftOut.flush();
    if (!printResultRow(method, entry.D, entry.E, entry.loss)) return false;
  }
  leftOut.flush();
  return true;
}

void RowsLeftOut::add(const double& D, const char* reason) {
  if (count_ > 0 && reason != reason_) flush();
  if (count_ == 0) first_ = D;
  reason_ = reason;
  last_ = D;
  ++count_;
}

void RowsLeftOut::flush() {
  if (count_ == 0) return;
  if (count_ == 1) {
    WRITE(leftOutOne, first_, reason_);
  } else {
    WRITE(leftOutRun, first_, last_, std::to_string(count_), reason_);
  }
  resultContext.linesOfPair = resultContext.linesOfPair + 1;
  noteRowsLeftOut(count_);
  count_ = 0;
}

const char* polarisationName(const int4& IPOLRN) { return IPOLRN == 1 ? "vertical" : "horizontal"; }

}  // namespace terfld
