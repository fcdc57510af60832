// An exact two-ray field over a smooth sphere without atmosphere, written
// from geometry alone: an independent reference for the ray rows. Rays are
// straight lines; the reflected ray meets the ground where its two grazing
// angles are equal; its spreading is that of a convex spherical mirror (the
// principal curvatures of the reflected wavefront, in and across the plane
// of incidence); the ground reflects with the exact Fresnel coefficient of
// the complex permittivity EPSLON - i 60 SIGMA lambda. The amplitude is the
// program's own, 150000/R uV/m at R km for each ray (the free-space field
// of the listing), the wave number the program's AK = 0.02094395 FREQ, and
// the sphere's radius the one of its profile term, 1/1.57E-7 m, to which the
// program's modified heights map the heights as read.
#pragma once

#include "common/types.h"

namespace terfld::test {

struct TwoRayCase {
  double FREQ;     // MHz
  double EPSLON;   // relative permittivity
  double SIGMA;    // conductivity, S/m
  int IPOLRN;      // 1 vertical, 2 horizontal
  double h1, h2;   // terminal heights above the ground, m
  double D;        // distance along the ground, km
  double radius = 1.0 / 1.57E-7;  // of the sphere, m
  double index = 1.0;             // refractive index of the air, the same at every height
};

struct TwoRayField {
  double E;           // field strength, dB above 1 uV/m
  // E with Norton's surface wave added: the reflected ray's spreading and
  // phase times (1 - R) F(w), R the Fresnel coefficient, w = -i k L
  // (sin psi + delta)^2 / 2 along the reflected path L, delta the ground's
  // normalised impedance sqrt(eps - cos^2 psi) (over eps in vertical
  // polarisation), F(w) = 1 + i sqrt(pi) z w(z), z = -sqrt(w), with libcerf's
  // Faddeeva function w.
  double withSurfaceWave;
  double direct;      // field of the direct ray alone, dB
  double reflected;   // field of the reflected ray alone, dB
  double grazing;     // grazing angle at the reflection point, rad
  double extraPath;   // reflected path less the direct one, m
  double divergence;  // reflected amplitude over that of a plane mirror (1/path)
  cplx reflection;    // Fresnel coefficient of the ground
  // dE / d(phase difference of the two rays), dB per radian: how much a
  // phase error moves E. Large near the nulls of the lobes.
  double phaseSensitivity;
};

// The field of the two rays, for a reflection point in line of sight of
// both terminals (a grazing angle above zero).
TwoRayField twoRayField(const TwoRayCase& c);

}  // namespace terfld::test
