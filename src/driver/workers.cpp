#include "driver/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "listing/listing.h"
#include "listing/results.h"

namespace terfld {

namespace {

std::atomic<int> jobsAllowed{1};

// The helpers and the jobs that wait for them, made when --jobs asks for
// helpers. The pool lives as long as the process: every piece of work given
// out is waited for before the program ends (shareOut waits for its
// helpers, MAIN for the deck's runs), so that at the end the helpers only
// wait, and they end with the process. A new thread costs its maker about
// 0.1 ms here, and one made after another the last of seven was up after
// 2 ms, while the run's set-up already waited for them; so the calling
// thread makes one helper and each helper makes two more before it serves:
// seven are up after three generations, the eighth of --jobs 8 in a fourth. The system may also put a new
// thread on the queue of the processor that its maker runs on, where it
// waits until its maker sleeps or a tick moves it, 1.5 to 3 ms; a maker
// therefore waits until its helper is up, so that it is the maker who is
// woken on a free processor if the helper took its own.
class Pool {
 public:
  // Starts the helpers that --jobs asks for and are not there yet.
  void start() { startOne(); }

  void submit(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      waiting_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  // One more helper, if --jobs wants more; the thread is made without the
  // lock, which the others need meanwhile.
  void startOne() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (made_ >= static_cast<std::size_t>(jobs())) return;
      ++made_;
    }
    std::promise<void> up;
    const std::future<void> isUp = up.get_future();
    std::thread([this, up = std::move(up)]() mutable {
      std::promise<void>(std::move(up)).set_value();
      serve();
    }).detach();
    isUp.wait();
  }

  void serve() {
    startOne();
    startOne();
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return !waiting_.empty(); });
        job = std::move(waiting_.front());
        waiting_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  std::size_t made_ = 0;  // helpers made so far
};

Pool& pool() {
  static Pool* const helpers = new Pool;  // never destroyed: see above
  return *helpers;
}

}  // namespace

void setJobs(int jobs) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  jobsAllowed = jobs > 0 ? jobs : std::max(cores, 1);
  if (jobsAllowed > 1) pool().start();
}

int jobs() { return jobsAllowed; }

void submitJob(std::function<void()> job) { pool().submit(std::move(job)); }


ListingKept::ListingKept()
    : piece_(collectListingInto(nullptr)),
      rows_(keepResultRowsIn(nullptr)),
      context_(resultRowContext()),
      discarded_(listingDiscarded()) {
  collectListingInto(piece_);
  keepResultRowsIn(rows_);
}

ListingKept::~ListingKept() {
  collectListingInto(piece_);
  keepResultRowsIn(rows_);
  setResultRowContext(context_);
  setListingDiscarded(discarded_);
}

ListingTo::ListingTo(ListingPiece& piece, std::vector<ResultRow>* rows, const ResultRow& context,
                     bool discarded) {
  collectListingInto(&piece);
  keepResultRowsIn(rows);
  setResultRowContext(context);
  setListingDiscarded(discarded);
}

namespace {

// The listing bytes and rows of one piece, or how it failed.
struct Piece {
  ListingPiece listing;
  std::vector<ResultRow> rows;
  std::exception_ptr failure;
  bool done = false;
};

// The state of one shareOut, held by the calling thread and its helpers. It
// refers to the caller's groups and functions, so the caller waits until
// every helper that began on it has left it; a helper that comes later, when
// the work is finished, leaves at once.
class SharedWork {
 public:
  SharedWork(const std::vector<std::vector<std::size_t>>& groups, std::size_t pieces,
             const std::function<void()>& enter, const std::function<void(std::size_t)>& compute)
      : groups_(groups), pieces_(pieces), enter_(enter), compute_(compute),
        rowsWanted_(resultRowsWanted()) {}

  void help() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (finished_) return;
      ++helping_;
    }
    {
      const ListingKept own;
      enter_();
      take(false);
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    --helping_;
    changed_.notify_all();
  }

  // Takes groups until none is left, or a piece has failed; the calling
  // thread emits the pieces done so far after each of its groups, so that
  // their memory serves the pieces still to come, and computes a piece whose
  // place has come (every piece before it emitted) straight into its own
  // listing and rows, without a copy through a piece.
  void take(bool emitting) {
    for (;;) {
      const std::size_t g = nextGroup_++;
      if (g >= groups_.size() || stopped_) return;
      for (const std::size_t i : groups_[g]) {
        if (emitting && i == emitted_) {
          computeInPlace(i);
        } else {
          compute(i);
        }
      }
      if (emitting) emit(false);
    }
  }

  // The pieces in order, each as soon as it is done (with wait, else those
  // done already); a failure is raised after its piece.
  void emit(bool wait) {
    for (; emitted_ < pieces_.size(); ++emitted_) {
      Piece& piece = pieces_[emitted_];
      {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!wait && !piece.done) return;
        changed_.wait(hold, [&piece] { return piece.done; });
      }
      appendListingPiece(piece.listing);
      passResultRows(piece.rows);
      if (piece.failure) {
        stopped_ = true;
        finish();
        std::rethrow_exception(piece.failure);
      }
      piece = Piece{};  // its listing's blocks go back for the pieces to come
    }
    if (wait) finish();
  }

 private:
  void finish() {
    std::unique_lock<std::mutex> hold(mutex_);
    finished_ = true;
    changed_.wait(hold, [this] { return helping_ == 0; });
  }

  // A failure there is raised at once: the listing holds the piece up to
  // where it failed, and nothing after it.
  void computeInPlace(std::size_t i) {
    try {
      compute_(i);
    } catch (...) {
      stopped_ = true;
      finish();
      throw;
    }
    ++emitted_;
  }

  void compute(std::size_t i) {
    Piece& piece = pieces_[i];
    ListingPiece* const listingBefore = collectListingInto(&piece.listing);
    std::vector<ResultRow>* const rowsBefore = keepResultRowsIn(rowsWanted_ ? &piece.rows : nullptr);
    try {
      compute_(i);
    } catch (...) {
      piece.failure = std::current_exception();
    }
    collectListingInto(listingBefore);
    keepResultRowsIn(rowsBefore);
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      piece.done = true;
    }
    changed_.notify_all();
  }

  const std::vector<std::vector<std::size_t>>& groups_;
  std::vector<Piece> pieces_;
  const std::function<void()>& enter_;
  const std::function<void(std::size_t)>& compute_;
  const bool rowsWanted_;  // the caller's rows go somewhere: the pieces keep theirs
  std::atomic<std::size_t> nextGroup_{0};
  std::size_t emitted_ = 0;  // pieces emitted; the calling thread's alone
  std::atomic<bool> stopped_{false};
  bool finished_ = false;  // the caller has emitted all it will; no helper may begin
  int helping_ = 0;        // helpers that began and have not left
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

void shareOut(const std::vector<std::vector<std::size_t>>& groups, std::size_t pieces,
              const std::function<void()>& enter, const std::function<void(std::size_t)>& compute) {
  const auto work = std::make_shared<SharedWork>(groups, pieces, enter, compute);
  const std::size_t helpers =
      std::min(static_cast<std::size_t>(std::max(jobs() - 1, 0)), groups.size() - 1);
  for (std::size_t h = 0; h < helpers; ++h) submitJob([work] { work->help(); });
  work->take(true);
  work->emit(true);
}

}  // namespace terfld
