// The public interface: one run as a GO record with given values, and a
// whole deck as the command runs it. Both run on the calling thread's own
// working storage (the shared areas and every routine's saved state are per
// thread), so calls on several threads never meet and need no lock.

#include "terfld/terfld.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/types.h"
#include "driver/driver.h"
#include "input/input.h"
#include "input/reader.h"
#include "listing/listing.h"
#include "listing/results.h"

namespace terfld {

namespace {

// While alive, the listing of this thread goes to a string (or nowhere) and
// the result rows to sink (none: nowhere); afterwards it is as at program
// start again: standard output, no line open, no sink, every record made.
class RunCapture {
 public:
  explicit RunCapture(ResultSink sink) {
    setListingStream(text_);
    resetListing();
    setResultSink(std::move(sink));
  }
  ~RunCapture() {
    setListingDiscarded(false);
    setResultSink({});
    setListingStream(std::cout);
    resetListing();
  }
  RunCapture(const RunCapture&) = delete;
  RunCapture& operator=(const RunCapture&) = delete;

  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
};

// A height list of the deck: at most 20 values.
F1<double, 20> heightList(const std::vector<double>& heights, const char* keyword, int4& count) {
  if (heights.size() > 20)
    throw std::invalid_argument(std::string("*** RUN NOT MADE: ") + keyword + " HOLDS " +
                                std::to_string(heights.size()) + " HEIGHTS, AT MOST 20");
  F1<double, 20> list;
  count = static_cast<int4>(heights.size());
  for (int4 j = 1; j <= count; ++j) list(j) = heights[static_cast<std::size_t>(j - 1)];
  return list;
}

// The refusal line as the listing prints it, without its carriage control
// (the empty line before it) and its line end.
std::string refusalText(const std::string& printed) {
  const std::size_t start = printed.find_first_not_of('\n');
  const std::size_t end = printed.find_last_not_of('\n');
  return start == std::string::npos ? printed : printed.substr(start, end - start + 1);
}

// The tables of the run, one per height pair in the order of the run, still
// without rows.
std::vector<Table> emptyTables(const F1<double, 20>& HRR, const F1<double, 20>& HTT,
                               const int4& JR, const int4& JT, const int4& JHT) {
  std::vector<Table> tables;
  forEachHeightPair(JR, JT, JHT, [&](int4 LR, int4 LT) {
    tables.push_back({HRR(LR), HTT(LT), {}});
  });
  return tables;
}

// Each row straight into the table of its pair. The run's rows are not
// gathered first: at some 260 bytes a row, the 40,000 rows of a 20 x 20 grid
// would take a temporary of 10 MB, which the heap of the main thread grows
// for and gives back to the system on every call.
ResultSink intoTables(std::vector<Table>& tables) {
  return [&tables](const ResultRow& row) {
    tables[static_cast<std::size_t>(row.pair - 1)].rows.push_back(
        {static_cast<char>(row.method), row.D, row.E, row.loss});
  };
}

}  // namespace

// compute: the run a GO record makes with these values at print level 0,
// its listing dropped and its rows kept. A run the run check refuses makes
// nothing and throws with the refusal line; a run that an iteration limit
// ends returns the rows made so far and says which limit in the message.
Result compute(const Parameters& p) {
  int4 JR = 0, JT = 0;
  const F1<double, 20> HRR = heightList(p.receiverHeights_m, "HRR", JR);
  const F1<double, 20> HTT = heightList(p.transmitterHeights_m, "HTT", JT);
  const int4 IDEBUG = 0;
  const int4 IG = p.methods, IPOLRN = p.polarisation, LOGLIN = p.logLin, JHT = p.heightPairs;
  double DMIN = p.dmin_km;

  Result result;
  result.tables = emptyTables(HRR, HTT, JR, JT, JHT);
  const RunCapture capture(intoTables(result.tables));
  if (refuseRun(IDEBUG, IG, IPOLRN, LOGLIN, p.freq_MHz, p.epsilon, p.sigma_S_per_m, DMIN, p.dstep,
                p.dmax_km, JR, JT, JHT, HRR, HTT, p.refractivity_N, p.scaleHeight_km) ||
      (p.power_kW != 0.0 && refusePower(p.power_kW))) {
    throw std::invalid_argument(refusalText(capture.text()));
  }
  setTransmitterPower(p.power_kW);
  raiseDminToTwoWavelengths(p.freq_MHz, DMIN);
  setListingDiscarded(true);
  try {
    TERFLD(IDEBUG, IG, IPOLRN, LOGLIN, p.freq_MHz, p.epsilon, p.sigma_S_per_m, DMIN, p.dstep,
           p.dmax_km, JR, JT, JHT, HRR, HTT, p.refractivity_N, p.scaleHeight_km);
  } catch (const ProgramStop& stop) {
    result.message = std::string("RUN ENDED AT AN ITERATION LIMIT: ") + stop.limit +
                     "; THE TABLES HOLD THE ROWS MADE UP TO THERE";
  }
  return result;
}

// runDeck: the deck read from the string, the listing written to one, byte
// for byte as the command writes it to standard output.
DeckResult runDeck(std::string_view deck) {
  std::istringstream in{std::string(deck)};
  readDeckFrom(in);
  DeckResult result{};
  {
    const RunCapture capture({});
    result.exitStatus = exitStatus(MAIN());
    result.listing = capture.text();
  }
  readDeckFrom(std::cin);
  return result;
}

}  // namespace terfld
