// Residue series, height order, height-gain step and loss constant.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "common/types.h"

namespace terfld {

// One residue-series row: distance DA (km), field EDB (dB above 1 uV/m) and
// loss BL (dB); not held where the field is not a number (no row).
struct ResidueRow {
  double DA = 0, EDB = 0, BL = 0;
  bool held = false;
};

// RESIDH: the residue-series rows of the pair (LR, LT), from where the series
// takes over (DM(LR, LT), km) to DMAX.
void RESIDH(const int4& ICALL, const double& DEL, const double& SC, const double& CURV,
            const cplx& PSI0, const double& DMIN, const double& DMAX, const double& DSTEP,
            const int4& LOGLIN, const int4& JR, const int4& JT, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, F2<double, 20, 20>& DM,
            std::vector<ResidueRow>& rows);

// The mode tables of one ground for a run, built on its first height pair
// and read by every pair: what the residue series needs of each mode.
struct ResidueTables {
  F1<cplx, 9> P0SAV;     // eigenvalues as HR left them; P0 is restored from them
  F1<cplx, 9> SM1;       // i AK (S - 1), S = sqrt(1 + DEL - P0): propagation constant, 1/m
  F1<cplx, 9> DENLG;     // ln(-2 S FID): logarithm of the residue denominator
  F2<cplx, 9, 20> HTGR;  // ln h of each mode at each receiver height HRM(j)
  F2<cplx, 9, 20> HTGT;  // ln h of each mode at each transmitter height HTM(j)
  double CNORM = 0;      // ln(AK^3 E0^2) / 2, E0^2 the source's sourceFieldSquared
};

// Finds the nine modes of the ground of PSI0 with their tables, at the
// run's heights HRM(1..JR) and HTM(1..JT) (m), with RESIDH's prints.
void findResidueTables(ResidueTables& T, const int4& ICALL, const double& DEL, const double& SC,
                       const double& CURV, const cplx& PSI0, const int4& JR, const int4& JT,
                       const F1<double, 20>& HRM, const F1<double, 20>& HTM);

// The ln h of every mode at the receiver (rx) and at the transmitter (tx)
// of one height pair, in the order the mode sum adds them.
struct TerminalGains {
  F1<cplx, 9> rx, tx;
};

// The gains of the pair (LR, LT), or, exchanged, of the pair with the
// transmitter at the receiver's height and the receiver at the transmitter's.
TerminalGains terminalGains(const ResidueTables& T, const int4& LR, const int4& LT,
                            const bool& exchanged);

// Where the residue series of a pair with these gains takes over from the
// near zone (km): the shortest distance at which its sum settles, the same
// for every table; infinite where it settles nowhere out to the antipode,
// lowest where it settles all the way in to it.
double residueHandOver(const ResidueTables& T, const TerminalGains& gains, const double& lowest);

// The shortest distance (km) of a table at FREQ (MHz): two wavelengths.
double shortestTableDistance(const double& FREQ);

// The residue-series field (dB above 1 uV/m) at the one distance D (km);
// false where it is not a number.
bool residueField(const ResidueTables& T, const TerminalGains& gains, const double& D,
                  double& EDB);

// The mode tables RESIDH builds on the first height pair of a run and every
// later pair reads: taken from this thread, for the threads that compute
// the later pairs.
const ResidueTables& runResidueTables();
void useRunResidueTables(const ResidueTables& tables);

// How the set-up on the first pair runs its tasks for the nine modes (the
// eigenvalue searches, then the height-gain sweeps), one kind at a time:
// share(count, task) runs task(0..count-1), each from a copy of the calling
// thread's state, emitting their prints in order as if made one after the
// other. None (the default) runs them in line; set per thread.
using SharedTasks =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;
void shareModeTasksWith(SharedTasks share);

// The modes and height gains of the grounds this thread has found, which a
// later run over the same ground takes as they were found (print level 0),
// are forgotten: the next run finds them again.
void forgetKeptModes();

void HSORT(const F1<double, 20>& H, F1<double, 20>& HS, F1<int4, 20>& IX, const int4& N);

void HGSTEP(const int4& M, const double& ZFROM, const double& ZTO);

// The ln h of mode M at each of the heights (m), each carried up from the
// ground state that HGCOM holds, as HGSTEP(M, 0, z) carries it.
void heightGainsFromGround(const int4& M, const std::vector<double>& heights,
                           std::vector<cplx>& lnh);

double TLCON(const double& HGT1, const double& HGT2, const double& FHZ, const int4& IPOL);

}  // namespace terfld
