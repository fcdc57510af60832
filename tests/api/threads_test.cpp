// Runs on several threads at once give exactly the results of the same runs
// made one after another on one thread: every thread has its own shared
// areas, saved storage, table of recent profile evaluations and listing.
// The sanitizer build runs this test under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "driver/workers.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

// Runs of every method and branch: the flat-earth series, rays, the residue
// series, both polarisations, sea and land, two atmospheres, geometric
// distances, several pairs.
std::vector<Parameters> varied() {
  std::vector<Parameters> runs;
  for (double freq : {0.5, 1.0, 3.0, 30.0, 100.0}) {
    for (int polarisation : {1, 2}) {
      Parameters p;
      p.freq_MHz = freq;
      p.polarisation = polarisation;
      p.epsilon = polarisation == 1 ? 70.0 : 15.0;
      p.sigma_S_per_m = polarisation == 1 ? 5.0 : 0.01;
      p.receiverHeights_m = {0.0, 100.0};
      p.transmitterHeights_m = {50.0, 300.0};
      p.heightPairs = 0;
      p.dmin_km = 2.0;
      p.dstep = freq >= 30.0 ? 5.0 : 20.0;
      p.dmax_km = 300.0;
      if (freq == 3.0) {
        p.logLin = 1;
        p.dstep = 1.5;
        p.refractivity_N = 250;
        p.scaleHeight_km = 5;
      }
      runs.push_back(p);
    }
  }
  return runs;
}

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameResult(const Result& a, const Result& b) {
  if (a.message != b.message || a.tables.size() != b.tables.size()) return false;
  for (std::size_t t = 0; t < a.tables.size(); ++t) {
    const Table& x = a.tables[t];
    const Table& y = b.tables[t];
    if (!sameDouble(x.receiverHeight_m, y.receiverHeight_m) ||
        !sameDouble(x.transmitterHeight_m, y.transmitterHeight_m) ||
        x.rows.size() != y.rows.size())
      return false;
    for (std::size_t r = 0; r < x.rows.size(); ++r) {
      if (x.rows[r].method != y.rows[r].method ||
          !sameDouble(x.rows[r].distance_km, y.rows[r].distance_km) ||
          !sameDouble(x.rows[r].field_dBuV_per_m, y.rows[r].field_dBuV_per_m) ||
          !sameDouble(x.rows[r].loss_dB, y.rows[r].loss_dB))
        return false;
    }
  }
  return true;
}

// Eight threads, each making every run of the list, each thread starting
// at another place in it, so that different runs overlap in time.
TEST(Threads, EightThreadsGiveTheSerialResults) {
  const std::vector<Parameters> runs = varied();
  std::vector<Result> serial;
  for (const Parameters& p : runs) serial.push_back(compute(p));

  constexpr int threads = 8;
  std::vector<std::vector<Result>> results(threads, std::vector<Result>(runs.size()));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(t)) % runs.size();
        results[static_cast<std::size_t>(t)][i] = compute(runs[i]);
      }
    });
  }
  for (std::thread& thread : pool) thread.join();
  for (int t = 0; t < threads; ++t) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_TRUE(sameResult(results[static_cast<std::size_t>(t)][i], serial[i]))
          << "thread " << t << ", run " << i;
    }
  }
}

// Whole decks on several threads, a mixed path among them: each listing is
// the serial one, and a deck that ends at an iteration limit ends only its
// own thread's run.
TEST(Threads, DecksOnSeveralThreadsGiveTheSerialListings) {
  const std::vector<std::string> decks = {
      "GO\n",
      "PATH 30 15 0.001 50 70 5 1 15 0.001\nHRR 0 10 HTT 0 JHT 0 DMIN 2 DSTEP 4 DMAX 150\nGO\n",
      "FREQ 100 EPSLON 15 SIGMA 0.005 HRR 100 HTT 50 200 DMIN 1 DSTEP 1 DMAX 100\nGO\n",
      "ANS 100 HSCALE 1 FREQ 10 HRR 0 5000 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX 500\nGO\nFREQ 1\nGO\n",
      "FREQQ 2\nIPOLRN 2\nGO\n",
  };
  std::vector<DeckResult> serial;
  for (const std::string& deck : decks) serial.push_back(runDeck(deck));
  constexpr int threads = 8;
  std::vector<DeckResult> results(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] { results[static_cast<std::size_t>(t)] = runDeck(decks[t % decks.size()]); });
  }
  for (std::thread& thread : pool) thread.join();
  for (int t = 0; t < threads; ++t) {
    EXPECT_EQ(results[static_cast<std::size_t>(t)].listing, serial[t % decks.size()].listing)
        << "thread " << t;
    EXPECT_EQ(results[static_cast<std::size_t>(t)].exitStatus, serial[t % decks.size()].exitStatus);
  }
}

// --jobs 4 in process: the pairs of a run, the nine modes of its set-up and
// the runs of a deck shared out among four threads give the listing of one
// thread, also when a later pair ends the program at an iteration limit.
// Under ThreadSanitizer this checks the copies of the run's state and the
// hand-over of every listing piece.
TEST(Threads, JobsGiveTheListingOfOneThread) {
  const std::vector<std::string> decks = {
      "FREQ 1 EPSLON 15 SIGMA 0.01 HRR FROM 5 TO 30 BY 5 HTT FROM 5 TO 30 BY 5 JHT 0\n"
      "DMIN 10 DSTEP 20 DMAX 400\nGO\n",
      "HRR 10 100 HTT 10 50 JHT 0 DMAX 100\nGO\nFREQ 3 IPOLRN 2\nGO\nBOGUS\nFREQ 10\nGO\n",
      "IG 0 ANS 100 HSCALE 1 FREQ 10\nHRR 0 5000 20 30 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX 500\n"
      "GO\nFREQ 1\nGO\n",
  };
  std::vector<DeckResult> serial;
  for (const std::string& deck : decks) serial.push_back(runDeck(deck));
  setJobs(4);
  std::vector<DeckResult> shared;
  for (const std::string& deck : decks) shared.push_back(runDeck(deck));
  setJobs(1);
  for (std::size_t d = 0; d < decks.size(); ++d) {
    EXPECT_TRUE(shared[d].listing == serial[d].listing) << "deck " << d;
    EXPECT_EQ(shared[d].exitStatus, serial[d].exitStatus) << "deck " << d;
  }
  EXPECT_NE(serial[2].listing.find("RUN ENDED AT AN ITERATION LIMIT"), std::string::npos);
}

}  // namespace
}  // namespace terfld
