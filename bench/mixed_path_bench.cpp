// A mixed path in-process, through the run driver, with the listing thrown
// away: three sections (bench/decks/mixed_path.deck), one height pair and
// 100 distances, each row two Millington sums of up to five homogeneous
// fields. The run includes the nine modes of each of the three grounds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>

#include "driver/driver.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "support/run_arguments.h"

namespace terfld {
namespace {

void ThreeSectionPathOnePairHundredDistances(benchmark::State& state) {
  RunArguments r;
  r.DMIN = 2.0;
  r.DSTEP = 2.0;
  r.DMAX = 200.0;
  GroundPath path;
  path.count = 3;
  path.sections(1) = {30.0, 15.0, 0.001};
  path.sections(2) = {50.0, 70.0, 5.0};
  path.sections(3) = {1.0, 15.0, 0.001};
  std::ofstream listing("/dev/null");  // the listing is made, and thrown away
  setListingStream(listing);
  for (auto _ : state) {
    state.PauseTiming();
    forgetRecentEvaluations();  // as a fresh program starts
    state.ResumeTiming();
    TERFLD(r.IDEBUG, r.IG, r.IPOLRN, r.LOGLIN, r.FREQ, r.EPSLON, r.SIGMA, r.DMIN, r.DSTEP, r.DMAX,
           r.JR, r.JT, r.JHT, r.HRR, r.HTT, r.ANS, r.HSCALE, path);
  }
  setListingStream(std::cout);
}

BENCHMARK(ThreeSectionPathOnePairHundredDistances)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace terfld
