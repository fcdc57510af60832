// The public interface: one run as a GO record with given values, and a
// whole deck as the command runs it. Both run on the calling thread's own
// working storage (the shared areas and every routine's saved state are per
// thread), so calls on several threads never meet and need no lock.

#include "terfld/terfld.h"

#include <charconv>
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
#include "api/apiSupport.h"

namespace terfld {

namespace {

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

// Reads the deck from `in` while alive, then from standard input again, as
// at program start.
class DeckSource {
 public:
  explicit DeckSource(std::istream& in) { readDeckFrom(in); }
  ~DeckSource() { readDeckFrom(std::cin); }
  DeckSource(const DeckSource&) = delete;
  DeckSource& operator=(const DeckSource&) = delete;
};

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

// The tables of the run at the distances asked for: a link per height pair,
// the pairs as the deck's JHT takes them. A distance that no table could
// hold (not a positive number, or beyond the antipode) is refused.
Result tablesAtDistances(const Parameters& p) {
  for (const double d : p.distances_km)
    if (!(d > 0.0 && d <= 20010.14))
      throw std::invalid_argument("*** RUN NOT MADE: DISTANCE " + std::to_string(d) +
                                  " KM IS NOT ABOVE 0 OR IS BEYOND THE ANTIPODE, 20010.14 KM");
  int4 JR = 0, JT = 0;
  const F1<double, 20> HRR = heightList(p.receiverHeights_m, "HRR", JR);
  const F1<double, 20> HTT = heightList(p.transmitterHeights_m, "HTT", JT);
  Result result;
  forEachHeightPair(JR, JT, p.heightPairs, [&](int4 LR, int4 LT) {
    LinkParameters l;
    l.freq_MHz = p.freq_MHz;
    l.epsilon = p.epsilon;
    l.sigma_S_per_m = p.sigma_S_per_m;
    l.path = p.path;
    l.polarisation = p.polarisation;
    l.refractivity_N = p.refractivity_N;
    l.scaleHeight_km = p.scaleHeight_km;
    l.receiverHeight_m = HRR(LR);
    l.transmitterHeight_m = HTT(LT);
    l.methods = p.methods;
    l.power_kW = p.power_kW;
    result.tables.push_back({HRR(LR), HTT(LT), Link(l).fields(p.distances_km)});
  });
  return result;
}

}  // namespace

// compute: the run a GO record makes with these values at print level 0,
// its listing dropped and its rows kept. A run the run check refuses makes
// nothing and throws with the refusal line; a run that an iteration limit
// ends returns the rows made up to there and says which limit in the message.
// Over a path the run check looks at the first section's ground, as the
// deck's GO does.
Result compute(const Parameters& p, const std::atomic<bool>* cancel) {
  if (!p.distances_km.empty()) return tablesAtDistances(p);
  int4 JR = 0, JT = 0;
  const F1<double, 20> HRR = heightList(p.receiverHeights_m, "HRR", JR);
  const F1<double, 20> HTT = heightList(p.transmitterHeights_m, "HTT", JT);
  const GroundPath PATH = groundPath(p.path);
  const auto [EPSLON, SIGMA] = runGround(PATH, p.epsilon, p.sigma_S_per_m);
  const int4 IDEBUG = 0;
  const int4 IG = p.methods, IPOLRN = p.polarisation, LOGLIN = p.logLin, JHT = p.heightPairs;
  double DMIN = p.dmin_km;

  Result result;
  result.tables = emptyTables(HRR, HTT, JR, JT, JHT);
  const RunCapture capture(intoTables(result.tables));
  if (refuseGo(IDEBUG, IG, IPOLRN, LOGLIN, p.freq_MHz, p.epsilon, p.sigma_S_per_m, DMIN, p.dstep,
               p.dmax_km, JR, JT, JHT, HRR, HTT, p.refractivity_N, p.scaleHeight_km, PATH,
               givenPower(p.power_kW))) {
    throw std::invalid_argument(refusalText(capture.text()));
  }
  const CancelOn watch(cancel);
  setTransmitterPower(p.power_kW);
  raiseDminToTwoWavelengths(p.freq_MHz, DMIN);
  setListingDiscarded(true);
  try {
    TERFLD(IDEBUG, IG, IPOLRN, LOGLIN, p.freq_MHz, EPSLON, SIGMA, DMIN, p.dstep, p.dmax_km, JR,
           JT, JHT, HRR, HTT, p.refractivity_N, p.scaleHeight_km, PATH);
  } catch (const ProgramStop& stop) {
    result.message = std::string("RUN ENDED AT AN ITERATION LIMIT: ") + stop.limit +
                     "; THE TABLES HOLD THE ROWS MADE UP TO THERE";
  } catch (const RunCancelled&) {
    throw Cancelled();
  }
  return result;
}

// runDeck: the deck read from the string, the listing written to one, byte
// for byte as the command writes it to standard output.
DeckResult runDeck(std::string_view deck, const std::atomic<bool>* cancel) {
  std::istringstream in{std::string(deck)};
  const DeckSource source(in);
  const RunCapture capture(nullptr);
  const CancelOn watch(cancel);
  DeckResult result{};
  try {
    result.exitStatus = exitStatus(MAIN());
  } catch (const RunCancelled&) {
    throw Cancelled();
  }
  result.listing = capture.text();
  return result;
}

}  // namespace terfld
