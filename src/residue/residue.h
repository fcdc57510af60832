// Residue series, height order, height-gain step and loss constant.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "common/types.h"

namespace terfld {

void RESIDH(const int4& ICALL, const double& DEL, const double& SC, const double& CURV,
            const cplx& PSI0, const double& DMIN, const double& DMAX, const double& DSTEP,
            const int4& LOGLIN, const int4& JR, const int4& JT, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, F2<double, 20, 20>& DM,
            F1<double, 100>& DA, F1<double, 100>& EDB, F1<double, 100>& BL, int4& NA);

// The mode tables that RESIDH builds on the first height pair of a run and
// every later pair reads: taken from this thread, for the threads that
// compute the later pairs.
struct RESIDH_SAVE;
std::shared_ptr<const RESIDH_SAVE> residueTables();
void useResidueTables(const RESIDH_SAVE& tables);
// How the set-up on the first pair runs its tasks for the nine modes (the
// eigenvalue searches, then the height-gain sweeps), one kind at a time:
// share(count, task) runs task(0..count-1), each from a copy of the calling
// thread's state, emitting their prints in order as if made one after the
// other. None (the default) runs them in line; set per thread.
using SharedTasks =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;
void shareModeTasksWith(SharedTasks share);
// Forgets the mode sums kept for partner pairs (a thread that takes up
// another run's pairs).
void forgetKeptWalks();

void HSORT(const F1<double, 20>& H, F1<double, 20>& HS, F1<int4, 20>& IX, const int4& N);

void HGSTEP(const int4& M, const double& ZFROM, const double& ZTO);

double TLCON(const double& HGT1, const double& HGT2, const double& FHZ, const int4& IPOL);

}  // namespace terfld
