// compute() on the main thread against compute() on a helper thread, the
// same run on each: the two should take the same time. The C library keeps
// the main thread's heap apart from the helpers' and hands its top back to
// the system whenever enough of it is free, so a large temporary made and
// freed by every call cost the main thread fresh pages (page faults) on
// every call, and a helper not. Two runs: 1 MHz over land, 20 x 20 heights
// of 2.5 to 50 m at 10 to 1000 km (40,000 rows, as
// bench/decks/grid_land_v_linear.deck), and one height pair at one distance.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "terfld/terfld.h"

namespace terfld {
namespace {

Parameters landGrid() {
  Parameters p;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.01;
  p.receiverHeights_m.clear();
  for (int j = 1; j <= 20; ++j) p.receiverHeights_m.push_back(2.5 * j);
  p.transmitterHeights_m = p.receiverHeights_m;
  p.heightPairs = 0;
  p.dmin_km = 10.0;
  p.dstep = 10.0;
  p.dmax_km = 1000.0;
  return p;
}

Parameters onePoint() {
  Parameters p;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.receiverHeights_m = {1.5};
  p.transmitterHeights_m = {10.0};
  p.dmin_km = p.dmax_km = 10.0;
  return p;
}

// The page faults of the calling thread so far.
double pageFaultsOfThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// One thread besides the main one that runs a call when asked and times it
// in its own clock, so that the hand-over is not counted.
class Helper {
 public:
  Helper() : thread_([this] { serve(); }) {}
  ~Helper() {
    ask([] {}, true);
    thread_.join();
  }

  double seconds(const std::function<void()>& call) { return ask(call, false); }

 private:
  double ask(const std::function<void()>& call, bool last) {
    std::unique_lock<std::mutex> hold(mutex_);
    call_ = &call;
    last_ = last;
    done_ = false;
    changed_.notify_all();
    changed_.wait(hold, [this] { return done_; });
    return seconds_;
  }

  void serve() {
    for (;;) {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [this] { return call_ != nullptr; });
      const auto start = std::chrono::steady_clock::now();
      (*call_)();
      seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      call_ = nullptr;
      done_ = true;
      const bool last = last_;
      changed_.notify_all();
      if (last) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* call_ = nullptr;
  bool last_ = false, done_ = false;
  double seconds_ = 0;
  std::thread thread_;
};

// Both report the page faults of a call, on the thread that computes.
void computeOnMainThread(benchmark::State& state, const Parameters& p) {
  const double faults = pageFaultsOfThread();
  for (auto _ : state) benchmark::DoNotOptimize(compute(p));
  state.counters["faults/call"] = benchmark::Counter(
      pageFaultsOfThread() - faults, benchmark::Counter::kAvgIterations);
}

void computeOnHelperThread(benchmark::State& state, const Parameters& p) {
  Helper helper;
  double faults = 0;
  const std::function<void()> call = [&p, &faults] {
    const double before = pageFaultsOfThread();
    benchmark::DoNotOptimize(compute(p));
    faults += pageFaultsOfThread() - before;
  };
  for (auto _ : state) state.SetIterationTime(helper.seconds(call));
  state.counters["faults/call"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(computeOnMainThread, LandGrid20x20, landGrid())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(computeOnHelperThread, LandGrid20x20, landGrid())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(computeOnMainThread, OnePoint, onePoint())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(computeOnHelperThread, OnePoint, onePoint())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace terfld
