// Time of the mode solver: the eigenvalues of the default run
// (1 MHz over sea, EPSLON 70, SIGMA 5, vertical, ANS 315, HSCALE 7.35), as
// the residue series asks for them on the first height pair, each pass
// starting with an empty table of recent profile evaluations.
#include <benchmark/benchmark.h>

#include "common/areas.h"
#include "driver/driver.h"
#include "modes/modes.h"

namespace terfld {
namespace {

// The run areas of the default deck and its surface term PSI0, as the run
// driver forms them (vertical polarisation, with its corrections).
cplx defaultRun() {
  const double FREQ = 1.0, EPSLON = 70.0, SIGMA = 5.0, ANS = 315.0, HSCALE = 7.35;
  RUNCOM.IDEBUG = -1;  // PROF and MODIFY print nothing
  PROF(ANS, HSCALE, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);
  RUNCOM.AK = 0.02094395 * FREQ;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  const cplx NES(EPSLON, -(18000.0 * SIGMA / FREQ));
  cplx PSI0 = principalSqrt(NES - 1.0) / NES;
  MODIFY(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, ATMCOM.DEL, ATMCOM.CURV, PSI0);
  RUNCOM.IDEBUG = 0;
  return PSI0;
}

// The first state.range(0) modes: nine, as the series once summed, and the
// MAXMOD that a run finds now.
void ModesOfTheDefaultRun(benchmark::State& state) {
  const cplx PSI0 = defaultRun();
  const int4 count = static_cast<int4>(state.range(0));
  std::uint64_t calls = 0, evaluations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    forgetRecentEvaluations();
    const std::uint64_t calls0 = qprofCalls(), evaluations0 = qprofEvaluations();
    state.ResumeTiming();
    for (int4 M = 1; M <= count; ++M) {
      RUNCOM.M = M;
      HR(M, PSI0, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);
    }
    calls = qprofCalls() - calls0;
    evaluations = qprofEvaluations() - evaluations0;
    benchmark::DoNotOptimize(MODES.P0);
  }
  state.counters["QPROF calls"] = static_cast<double>(calls);
  state.counters["evaluations"] = static_cast<double>(evaluations);
}
BENCHMARK(ModesOfTheDefaultRun)->Arg(9)->Arg(17)->Arg(MAXMOD)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace terfld
