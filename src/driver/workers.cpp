#include "driver/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace terfld {

namespace {

std::atomic<int> jobsAllowed{1};

// The helpers and the jobs that wait for them. Made at the first job and
// closed at program end, after every job given has run: the jobs use the
// program's layouts and tables, which outlive it.
class Pool {
 public:
  ~Pool() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
  }

  void submit(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      waiting_.push_back(std::move(job));
      const std::size_t wanted = static_cast<std::size_t>(std::max(jobs() - 1, 0));
      if (helpers_.size() < wanted) helpers_.emplace_back([this] { serve(); });
    }
    wake_.notify_one();
  }

  bool runOne() {
    std::function<void()> job;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (waiting_.empty()) return false;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    job();
    return true;
  }

 private:
  void serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        job = std::move(waiting_.front());
        waiting_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::thread> helpers_;
  bool closing_ = false;
};

Pool& pool() {
  static Pool helpers;
  return helpers;
}

}  // namespace

void setJobs(int jobs) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  jobsAllowed = jobs > 0 ? jobs : std::max(cores, 1);
}

int jobs() { return jobsAllowed; }

void submitJob(std::function<void()> job) { pool().submit(std::move(job)); }

bool runWaitingJob() { return pool().runOne(); }

}  // namespace terfld
