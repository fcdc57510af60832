#include "listing/results.h"

#include <utility>

#include "listing/listing.h"

namespace terfld {

namespace {

// Distance in columns 23 to 29, field strength in 37 to 43, loss in 58 to 64.
const Layout resultRowLayout{R"L((" ", 22X, F7.2, 7X, F7.2, 14X, F7.2))L"};

struct ResultContext {
  ResultSink sink;  // set from the command line; empty: rows are only printed
  ResultRow row;    // run and pair of the next row; updated by beginResult*
  int rowsOfPair = 0;  // rows printed for the current pair; reset by beginResultPair
};
thread_local ResultContext resultContext;  // per thread, like the shared areas

}  // namespace

void setResultSink(ResultSink sink) {
  resultContext.sink = std::move(sink);
  resultContext.row = ResultRow{};
}

void beginResultRun(const double& FREQ, const int4& IPOLRN, const double& EPSLON,
                    const double& SIGMA, const double& ANS, const double& HSCALE) {
  ResultRow& row = resultContext.row;
  row.run = row.run + 1;
  row.pair = 0;
  row.FREQ = FREQ;
  row.IPOLRN = IPOLRN;
  row.EPSLON = EPSLON;
  row.SIGMA = SIGMA;
  row.ANS = ANS;
  row.HSCALE = HSCALE;
}

void beginResultPair(const double& HRR, const double& HTT) {
  resultContext.row.pair = resultContext.row.pair + 1;
  resultContext.row.HRR = HRR;
  resultContext.row.HTT = HTT;
  resultContext.rowsOfPair = 0;
}

// The row goes to the listing first, so that a sink sees only what the
// listing shows.
void printResultRow(ResultMethod method, const double& D, const double& E, const double& loss) {
  WRITE(resultRowLayout, D, E, loss);
  resultContext.rowsOfPair = resultContext.rowsOfPair + 1;
  if (!resultContext.sink) return;
  ResultRow& row = resultContext.row;
  row.method = method;
  row.D = D;
  row.E = E;
  row.loss = loss;
  resultContext.sink(row);
}

int resultRowsOfPair() { return resultContext.rowsOfPair; }

const char* polarisationName(const int4& IPOLRN) { return IPOLRN == 1 ? "vertical" : "horizontal"; }

}  // namespace terfld
