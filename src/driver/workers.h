// The threads of the command's --jobs N: the thread that reads the deck and
// N helpers, which take jobs in the order they are given. At most N of them
// compute at once: the runs of a deck are computed by the helpers while the
// reader only reads and emits, and a run on a thread of its own shares out
// its work among itself and N - 1 helpers. Each thread
// computes with its own working storage (the shared areas and every
// routine's saved state are per thread); what a job needs of another
// thread's state it is given as a copy.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "listing/listing.h"
#include "listing/results.h"

namespace terfld {

// The number of threads that may compute at once, the caller included: 1
// (the default) computes everything on the calling thread; 0 means one per
// core. Set before the deck is read.
void setJobs(int jobs);
int jobs();

// Hands job to the next helper that is free; the helpers start with the
// first job.
void submitJob(std::function<void()> job);

// This thread's listing and row targets, its row numbering and whether its
// records are dropped, put back as they were when this goes: a job on a
// thread that has work of its own (one that waits and helps meanwhile)
// leaves that work as it found it.
class ListingKept {
 public:
  ListingKept();
  ~ListingKept();
  ListingKept(const ListingKept&) = delete;
  ListingKept& operator=(const ListingKept&) = delete;

 private:
  ListingPiece* const piece_;
  std::vector<ResultRow>* const rows_;
  const ResultRow context_;
  const bool discarded_;
};

// While alive, this thread's records go to piece and its rows to rows (none:
// nowhere), numbered from context, made or dropped as discarded says.
class ListingTo : ListingKept {
 public:
  ListingTo(ListingPiece& piece, std::vector<ResultRow>* rows, const ResultRow& context,
            bool discarded);
};

// Pieces of work 0..n-1 shared out among the threads of --jobs, the calling
// thread among them: each piece's listing records and result rows are made
// on the thread that computes it and emitted on the calling thread in the
// order of the pieces, as if it had computed them one after the other. The
// first piece that fails (an exception: a fatal iteration limit) is emitted
// up to where it failed and its exception is raised there; nothing after it
// is emitted. groups says which pieces one thread computes in turn (every
// piece in one group); the groups are taken up in the order given, so that
// the longest may go first. enter gives a helper the state it starts from,
// before its first piece.
void shareOut(const std::vector<std::vector<std::size_t>>& groups, std::size_t pieces,
              const std::function<void()>& enter, const std::function<void(std::size_t)>& compute);

}  // namespace terfld
