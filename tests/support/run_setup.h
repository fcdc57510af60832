// Run set-up for tests: fills the run areas from a deck's parameters as the
// run driver does before the first height pair (RUNCOM, ATMCOM, TERMCOM
// frequency and polarisation), and gives the surface term PSI0.
#pragma once

#include "common/types.h"

namespace terfld::test {

struct RunParameters {
  double FREQ = 1.0;     // MHz
  double EPSLON = 70.0;  // relative permittivity of the ground
  double SIGMA = 5.0;    // conductivity, S/m
  int4 IPOLRN = 1;       // 1 vertical, 2 horizontal
  double ANS = 315.0;    // surface refractivity, N-units
  double HSCALE = 7.35;  // scale height, km
  int4 IDEBUG = 0;
};

// The default deck: 1 MHz over sea, vertical polarisation.
inline RunParameters defaultDeck() { return {}; }
// Land at 0.1 MHz, horizontal polarisation.
inline RunParameters horizontalLandDeck() { return {0.1, 15.0, 0.01, 2, 315.0, 7.35, 0}; }

// Sets RUNCOM (M = 1), ATMCOM and TERMCOM.FREQ, IPOLRN; returns PSI0.
cplx setUpRun(const RunParameters& run);

}  // namespace terfld::test
