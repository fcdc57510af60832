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

// The near zone's field E (dB above 1 uV/m) at D km; false where it does
// not hold.
using NearZoneField = std::function<bool(const double& D, double& E)>;

// RESIDH: the residue-series rows of the pair (LR, LT), from where the series
// takes over from the pair's near zone (DM(LR, LT), km) to DMAX.
void RESIDH(const int4& ICALL, const double& DEL, const double& SC, const double& CURV,
            const cplx& PSI0, const double& DMIN, const double& DMAX, const double& DSTEP,
            const int4& LOGLIN, const int4& JR, const int4& JT, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, F2<double, 20, 20>& DM,
            const NearZoneField& nearZone, std::vector<ResidueRow>& rows);

// The mode tables of one ground for a run, built on its first height pair
// and read by every pair: what the residue series needs of each mode. The
// first NFIRST modes are found with the tables; the searches for where the
// series takes over find more, up to MAXMOD, where their sums need them,
// from the ground and the heights the tables keep for it.
struct ResidueTables {
  F1<cplx, MAXMOD> P0SAV;     // eigenvalues as HR left them; P0 is restored from them
  F1<cplx, MAXMOD> SM1;       // i AK (S - 1), S = sqrt(1 + DEL - P0): propagation constant, 1/m
  F1<cplx, MAXMOD> DENLG;     // ln(-2 S FID): logarithm of the residue denominator
  F2<cplx, MAXMOD, 20> HTGR;  // ln h of each mode at each receiver height HRM(j)
  F2<cplx, MAXMOD, 20> HTGT;  // ln h of each mode at each transmitter height HTM(j)
  double CNORM = 0;      // ln(AK^3 E0^2 2 pi 0.157) / 2, E0^2 the source's sourceFieldSquared
  int4 NMODE = 0;        // modes found so far
  int4 MODEND = MAXMOD;  // the most there are: below MAXMOD where a mode's search failed
  // The ground and the run's modified heights (m), for the modes found later.
  cplx PSI0;
  double DEL = 0, SC = 0, CURV = 0;
  int4 JR = 0, JT = 0;
  F1<double, 20> HRM, HTM;
};

// The modes found with the tables.
constexpr int4 NFIRST = 9;

// Finds the first NFIRST modes of the ground of PSI0 with their tables, at
// the run's heights HRM(1..JR) and HTM(1..JT) (m), with RESIDH's prints.
void findResidueTables(ResidueTables& T, const int4& ICALL, const double& DEL, const double& SC,
                       const double& CURV, const cplx& PSI0, const int4& JR, const int4& JT,
                       const F1<double, 20>& HRM, const F1<double, 20>& HTM);

// The ln h of every mode at the receiver (rx) and at the transmitter (tx)
// of one height pair, in the order the mode sum adds them, and the most
// modes its sums take: those its search for the hand-over needed, so that a
// pair's rows depend on nothing but the pair, whatever modes other pairs of
// the run have made the tables find.
struct TerminalGains {
  F1<cplx, MAXMOD> rx, tx;
  int4 NMODE = NFIRST;
};

// The gains of the pair (LR, LT), or, exchanged, of the pair with the
// transmitter at the receiver's height and the receiver at the transmitter's.
TerminalGains terminalGains(const ResidueTables& T, const int4& LR, const int4& LT,
                            const bool& exchanged);

// Where the residue series of the pair (LR, LT) (exchanged: see
// terminalGains) takes over from the near zone, and the gains its sums take:
// from where both give the same field within 0.02 dB, else from the
// shortest distance at which the series settles; the same for every table. The tables find the modes the search
// needs. Infinite where the series settles nowhere out to the antipode.
struct HandOver {
  double distance_km = 0;
  TerminalGains gains;
};
HandOver residueHandOver(ResidueTables& T, const int4& LR, const int4& LT, const bool& exchanged,
                         const double& lowest, const NearZoneField& nearZone);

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

// How the set-up on the first pair runs its tasks for the first modes (the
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
