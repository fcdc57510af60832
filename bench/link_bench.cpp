// The prepared link: building it (the modes of its ground found), the
// fields of 10,000 random distances of 1 to 1000 km through it (1 MHz over
// land, vertical, terminals at 1.5 and 10 m), and a compute() of one
// distance over a ground whose modes the thread has found before, with a
// new receiver height each time (0.5 to 100 m).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "residue/residue.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

LinkParameters landLink() {
  LinkParameters p;
  p.freq_MHz = 1.0;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.receiverHeight_m = 1.5;
  p.transmitterHeight_m = 10.0;
  return p;
}

void BuildALink(benchmark::State& state) {
  for (auto _ : state) {
    forgetKeptModes();
    benchmark::DoNotOptimize(Link(landLink()));
  }
}
BENCHMARK(BuildALink)->Unit(benchmark::kMillisecond);

void TenThousandRandomDistances(benchmark::State& state) {
  const Link link(landLink());
  std::mt19937 random(1);
  std::uniform_real_distribution<double> distance(1.0, 1000.0);
  std::vector<double> distances(10000);
  for (double& d : distances) d = distance(random);
  for (auto _ : state) benchmark::DoNotOptimize(link.fields(distances));
}
BENCHMARK(TenThousandRandomDistances)->Unit(benchmark::kMillisecond);

void ComputeOverAKnownGroundWithNewHeights(benchmark::State& state) {
  Parameters p;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.dmin_km = p.dmax_km = 100.0;
  static_cast<void>(compute(p));
  long count = 0;
  for (auto _ : state) {
    ++count;  // heights of 0.5 to 100 m, never twice the same
    p.receiverHeights_m = {0.5 * static_cast<double>(1 + count % 200) + 1.0E-9 * static_cast<double>(count)};
    benchmark::DoNotOptimize(compute(p));
  }
}
BENCHMARK(ComputeOverAKnownGroundWithNewHeights)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace terfld
