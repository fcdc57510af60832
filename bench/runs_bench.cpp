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
#include "driver/listing.h"
#include "modes/modes.h"

namespace terfld {
namespace {

// Accepts the listing and keeps none of it.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The 17 parameters of a GO record, as a deck leaves them: the defaults of
// program start, then what the deck sets.
struct Run {
  int4 IDEBUG = 0, IG = 0, IPOLRN = 1, LOGLIN = 0;
  double FREQ = 1.0, EPSLON = 70.0, SIGMA = 5.0, DMIN = 10.0, DSTEP = 10.0, DMAX = 200.0;
  int4 JR = 1, JT = 1, JHT = 1;
  F1<double, 20> HRR, HTT;
  double ANS = 315.0, HSCALE = 7.35;

  Run() {
    HRR(1) = 100.0;
    HTT(1) = 50.0;
  }
  // Heights FROM first BY step, count of them, into both lists.
  void bothHeightLists(double first, double step, int4 count) {
    JR = JT = count;
    for (int4 j = 1; j <= count; ++j) HRR(j) = HTT(j) = first + step * (j - 1);
  }
  void go() {
    double dmin = DMIN;  // TERFLD may raise it during a pair and puts it back
    TERFLD(IDEBUG, IG, IPOLRN, LOGLIN, FREQ, EPSLON, SIGMA, dmin, DSTEP, DMAX, JR, JT, JHT, HRR,
           HTT, ANS, HSCALE);
  }
};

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
  r.bothHeightLists(100.0, 100.0, 20);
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
    run.go();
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
