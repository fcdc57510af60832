// Geometrical optics: complex integral, rays and GEOMOP.
#pragma once

#include "common/types.h"

namespace terfld {

cplx GLINT(const int4& K, const cplx& ZA, const cplx& ZB);

cplx COMINT(const int4& K, const int4& M, const cplx& HLO, const cplx& HHI,
            const F1<cplx, MAXMOD>& H1);

// RAY: 0 when the ray of kind M joining the terminals at distance D was found, else 1.
int4 RAY(const double& DEL, const double& SC, const double& CURV, const int4& M,
         F1<cplx, MAXMOD>& P0, const cplx& HLO, const cplx& HHI, const double& D, const double& DC,
         const double& DH, const double& DL, F1<cplx, MAXMOD>& H1, F1<cplx, 3>& F, F1<cplx, 3>& FDD,
         F1<cplx, 3>& G);

// The ray geometry of one height pair over one ground and the rays of the
// current distance.
struct RayPair {
  double DEL, SC, CURV;
  cplx PSI0, HLO, HHI;   // ground term; lower and higher modified terminal heights, m
  double DC, DH, DL, DZ;  // ranges of the horizontal rays and the line-of-sight end, km
  double DEND;            // km: where the reflected ray's grazing angle falls to
                          // raysEndAtFockAngles Fock angles (at or short of DZ): beyond,
                          // two rays are not the field, and the residue series takes over
  F1<cplx, MAXMOD> H1;
  F1<cplx, 3> F, FDD, G;
};

// The grazing angle at the ground, in Fock angles (AK a)^(-1/3) of the
// earth of effective radius a, below which two rays are not the field.
inline constexpr double raysEndAtFockAngles = 4.0;

// The distance (km) from which the flat-earth series takes the near zone
// of the modified heights HLO <= HHI (m); rays take it closer in. Infinite
// where the heights do not allow the series.
double flatEarthFrom(const double& HLO, const double& HHI);

// The first distance (km) of rays between the modified heights HLO <= HHI (m).
double firstRayDistance(const double& HLO, const double& HHI);

// The ray geometry of the terminals HLO <= HHI (m) over the ground of PSI0.
RayPair raysOfPair(const double& DEL, const double& SC, const double& CURV, const cplx& PSI0,
                   const cplx& HLO, const cplx& HHI);

// The Faddeeva function w(z) = exp(-z^2) erfc(-iz) of any complex z.
cplx faddeeva(const cplx& z);

// The attenuation function F(w) = 1 - i sqrt(pi w) exp(-w) erfc(i sqrt w)
// of the surface wave at the numerical distance w.
cplx surfaceWaveFactor(const cplx& w);

// The field of the two rays and the surface wave at the distance D (km), dB
// above 1 uV/m; false when a ray is not found.
bool rayField(RayPair& r, const double& D, double& E);

// GEOMOP: the table header and the near-zone rows of the pair (LR, LT), from
// DMIN up to DM(LR, LT) or DMAX, whichever is smaller. residueAtDM: the
// residue series takes over at DM(LR, LT); IG the methods the run asks for.
void GEOMOP(const double& DEL, const double& SC, const double& CURV, const cplx& PSI0,
            double& DMIN, const double& DMAX, const double& DSTEP, const int4& LOGLIN,
            const int4& JR, const int4& JT, const int4& LR, const int4& LT,
            const F1<double, 20>& HRM, const F1<double, 20>& HTM, const F2<double, 20, 20>& DM,
            const bool& residueAtDM, const int4& IG);

}  // namespace terfld
