// The threads of the command's --jobs N: the thread that reads the deck and
// N - 1 helpers, which take jobs in the order they are given. Each thread
// computes with its own working storage (the shared areas and every
// routine's saved state are per thread); what a job needs of another
// thread's state it is given as a copy.
#pragma once

#include <functional>

namespace terfld {

// The number of threads that may compute at once, the caller included: 1
// (the default) computes everything on the calling thread; 0 means one per
// core. Set before the deck is read.
void setJobs(int jobs);
int jobs();

// Hands job to the next helper that is free; the helpers start with the
// first job.
void submitJob(std::function<void()> job);

// Runs one job that no helper has taken yet on the calling thread; false
// when there is none. A thread that waits for results may help this way.
bool runWaitingJob();

}  // namespace terfld
