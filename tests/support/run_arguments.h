// The 17 parameters of a run with their defaults at program start, for the
// tests and benchmarks that call the driver or the run check directly.
#pragma once

#include "driver/driver.h"

namespace terfld {

struct RunArguments {
  int4 IDEBUG = 0, IG = 0, IPOLRN = 1, LOGLIN = 0;
  double FREQ = 1.0, EPSLON = 70.0, SIGMA = 5.0, DMIN = 10.0, DSTEP = 10.0, DMAX = 200.0;
  int4 JR = 1, JT = 1, JHT = 1;
  F1<double, 20> HRR, HTT;
  double ANS = 315.0, HSCALE = 7.35;

  RunArguments() {
    HRR(1) = 100.0;
    HTT(1) = 50.0;
  }
  void terfld() {
    TERFLD(IDEBUG, IG, IPOLRN, LOGLIN, FREQ, EPSLON, SIGMA, DMIN, DSTEP, DMAX, JR, JT, JHT, HRR,
           HTT, ANS, HSCALE);
  }
  bool refused() const {
    return refuseRun(IDEBUG, IG, IPOLRN, LOGLIN, FREQ, EPSLON, SIGMA, DMIN, DSTEP, DMAX, JR, JT,
                     JHT, HRR, HTT, ANS, HSCALE);
  }
};

}  // namespace terfld
