// Whole runs in-process, through the run driver, with the listing thrown
// away: the mode set-up of a 1 MHz run over sea (bench/decks/mode_setup.deck)
// and the elevated terminals at 100 MHz (bench/decks/elevated.deck). Besides
// the time they report how often the profile term was asked for and how
// often it was evaluated afresh (the rest were repeats of a height in the
// same state, which the profile term keeps). Each run starts with that
// table empty, as a fresh program does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <streambuf>

#include "driver/driver.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "support/run_arguments.h"

namespace terfld {
namespace {

// Accepts the listing and keeps none of it.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

using Run = RunArguments;

// Heights FROM first BY step, count of them, into both lists.
void bothHeightLists(Run& r, double first, double step, int4 count) {
  r.JR = r.JT = count;
  for (int4 j = 1; j <= count; ++j) r.HRR(j) = r.HTT(j) = first + step * (j - 1);
}

// bench/decks/mode_setup.deck: the residue series alone at one distance.
Run modeSetup() {
  Run r;
  r.IG = -1;
  r.DMIN = r.DMAX = 100.0;
  return r;
}

// bench/decks/elevated.deck: 20 x 20 heights from 100 to 2000 m, every pair.
Run elevated() {
  Run r;
  r.FREQ = 100.0;
  r.EPSLON = 15.0;
  r.SIGMA = 0.005;
  bothHeightLists(r, 100.0, 100.0, 20);
  r.JHT = 0;
  r.DMIN = 5.0;
  r.DSTEP = 5.0;
  r.DMAX = 500.0;
  return r;
}

void timeRun(benchmark::State& state, Run run) {
  Discard sink;
  std::ostream listing(&sink);
  setListingStream(listing);
  std::uint64_t calls = 0, evaluations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    forgetRecentEvaluations();
    const std::uint64_t calls0 = qprofCalls(), evaluations0 = qprofEvaluations();
    state.ResumeTiming();
    run.terfld();  // DMIN, raised within a pair, is put back after it
    calls = qprofCalls() - calls0;
    evaluations = qprofEvaluations() - evaluations0;
  }
  setListingStream(std::cout);
  state.counters["QPROF calls"] = static_cast<double>(calls);
  state.counters["evaluations"] = static_cast<double>(evaluations);
}

BENCHMARK_CAPTURE(timeRun, ModeSetUpAt1MHz, modeSetup())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(timeRun, ElevatedTerminalsAt100MHz, elevated())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace terfld
