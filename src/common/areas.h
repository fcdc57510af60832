// The shared areas of the program. Each member is written only where its
// routine says; every other routine reads it. There is one instance of each
// per thread, so that runs on several threads never meet.
#pragma once

#include "common/types.h"

namespace terfld {

struct RUNCOM_AREA {
  int4 M = 0;       // mode or ray number that QPROF, TPOINT and PINT work on
  int4 IDEBUG = 0;  // print level of the run
  double AK = 0;    // free-space wave number, rad/m
  double AK2 = 0;   // AK squared
  cplx IAK;         // (0, AK)
};
inline thread_local RUNCOM_AREA RUNCOM{};

struct ATMCOM_AREA {
  double DEL = 0;   // n squared minus 1 at the ground
  double SC = 0;    // half the earth radius over the scale height
  double CURV = 0;  // height gradient of the squared modified index at the ground, 1/m
};
inline thread_local ATMCOM_AREA ATMCOM{};

struct TERMCOM_AREA {
  F1<double, 20> HTT;  // transmitter heights as read, m
  F1<double, 20> HRR;  // receiver heights as read, m
  double FREQ = 0;     // MHz
  double CLOSS = 0;    // loss constant of the current height pair, dB
  int4 IPOLRN = 0;     // 1 vertical, 2 horizontal
};
inline thread_local TERMCOM_AREA TERMCOM{};

struct MODES_AREA {
  F1<cplx, MAXMOD> P0;   // eigenvalues: q(0) of each mode (or ray parameter of ray kinds 1-3)
  F1<cplx, MAXMOD> FID;  // P0 derivative of the ground admittance term at the eigenvalue
};
inline thread_local MODES_AREA MODES{};

struct TURNPT_AREA {
  F1<cplx, MAXMOD> H1;  // complex turning-point heights of the modes, m
};
inline thread_local TURNPT_AREA TURNPT{};

struct HCHAR_AREA {
  F1<double, MAXMOD> HCH;  // changeover heights to the WKB form, m
};
inline thread_local HCHAR_AREA HCHAR{};

struct QDERIV_AREA {
  cplx Q, Q1, Q2, Q3, Q4;  // profile term and its height derivatives at the last QPROF height
};
inline thread_local QDERIV_AREA QDERIV{};

struct RKSTEP_AREA {
  cplx HSTEP;      // current single Runge-Kutta step (a double step covers 2*HSTEP)
  int4 LSTEP = 0;  // fate of the previous attempt: -1 none yet, 0 accepted, 1 rejected
};
inline thread_local RKSTEP_AREA RKSTEP{};

struct HGCOM_AREA {
  F1<cplx, 2> HGY;  // (1) reflection variable or log-derivative, (2) ln h at the current height
};
inline thread_local HGCOM_AREA HGCOM{};

}  // namespace terfld
