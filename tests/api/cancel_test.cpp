// A call stopped from another thread: once the flag it watches is set,
// compute() and runDeck() throw terfld::Cancelled within moments, wherever
// the run stands, and the next call on the thread is the same as a fresh one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/program_run.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

using Clock = std::chrono::steady_clock;

// 400 height pairs of rays at 100 MHz, some 0.5 s a run: long enough that
// a flag set after 50 ms finds the call under way.
Parameters longRun() {
  Parameters p;
  p.freq_MHz = 100;
  p.epsilon = 15;
  p.sigma_S_per_m = 0.005;
  p.heightPairs = 0;
  p.dmin_km = 5;
  p.dstep = 5;
  p.dmax_km = 500;
  p.receiverHeights_m.clear();
  for (int h = 100; h <= 2000; h += 100) p.receiverHeights_m.push_back(h);
  p.transmitterHeights_m = p.receiverHeights_m;
  return p;
}

const std::string longDeck =
    "FREQ 100 EPSLON 15 SIGMA 0.005\nHRR FROM 100 TO 2000 BY 100\nHTT FROM 100 TO 2000 BY 100\n"
    "JHT 0 DMIN 5 DSTEP 5 DMAX 500\nGO\nGO\nGO\nGO\n";

// The time from setting the flag, 50 ms into the call, to the call's end;
// fails unless the call ends with Cancelled.
template <class Call>
Clock::duration timeToStop(Call call) {
  std::atomic<bool> cancel{false};
  Clock::time_point set;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    set = Clock::now();
    cancel.store(true);
  });
  bool cancelled = false;
  try {
    call(&cancel);
  } catch (const Cancelled&) {
    cancelled = true;
  }
  const Clock::time_point ended = Clock::now();
  stopper.join();
  EXPECT_TRUE(cancelled);
  return ended - set;
}

// A row or a record is some microseconds of work; 100 ms (the bound a
// user's Ctrl-C must meet) leaves room for a machine loaded by builds,
// where 20 ms was seen to be missed.
constexpr auto promptly = std::chrono::milliseconds(100);

TEST(Cancel, ComputeStopsPromptlyAndTheNextCallIsAFreshOne) {
  const Parameters p = longRun();
  const Result fresh = compute(Parameters{});
  EXPECT_LT(timeToStop([&](const std::atomic<bool>* cancel) { compute(p, cancel); }), promptly);
  const Result after = compute(Parameters{});
  ASSERT_EQ(after.tables.size(), fresh.tables.size());
  ASSERT_EQ(after.tables[0].rows.size(), fresh.tables[0].rows.size());
  for (std::size_t i = 0; i < fresh.tables[0].rows.size(); ++i)
    EXPECT_EQ(after.tables[0].rows[i].loss_dB, fresh.tables[0].rows[i].loss_dB);
}

TEST(Cancel, RunDeckStopsPromptlyAndTheNextDeckIsReadFromItsStart) {
  EXPECT_LT(timeToStop([](const std::atomic<bool>* cancel) { runDeck(longDeck, cancel); }),
            promptly);
  const std::string deck = test::exampleDeck("default");
  EXPECT_EQ(runDeck(deck).listing, runDeck(deck, nullptr).listing);
  EXPECT_EQ(runDeck(deck).exitStatus, 0);
}

TEST(Cancel, AFlagSetBeforeTheCallStopsItAtOnceAndAnUnsetOneChangesNothing) {
  const std::atomic<bool> set{true};
  EXPECT_THROW(compute(Parameters{}, &set), Cancelled);
  Parameters refused;
  refused.freq_MHz = 0;
  EXPECT_THROW(compute(refused, &set), std::invalid_argument) << "refused before it is begun";
  EXPECT_THROW(runDeck("GO\n", &set), Cancelled);
  const std::atomic<bool> unset{false};
  EXPECT_EQ(runDeck("GO\n", &unset).listing, runDeck("GO\n").listing);
}

}  // namespace
}  // namespace terfld
