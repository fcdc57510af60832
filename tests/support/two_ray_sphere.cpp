#include "support/two_ray_sphere.h"

#include <cerf.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace terfld::test {

namespace {

constexpr double kLn10 = 2.302585092994045684;

// A point at height h above the ground point that lies beta (rad) along the
// great circle from the ground point G, on a sphere of radius a: its
// distance from G, and the sine of its elevation seen from G (the angle
// above the plane tangent at G). Written with sin^2(beta/2) so that short
// distances and low heights keep their digits.
struct Sight {
  double range, sinElevation;
};
Sight sight(double beta, double h, double a) {
  const double s = std::sin(beta / 2.0);
  const double across = 4.0 * (a + h) * a * s * s;
  const double range = std::sqrt(h * h + across);
  return {range, (h - 2.0 * (a + h) * s * s) / range};
}

// The reflection point, alpha (rad) along the ground from the foot of the
// first terminal, where both terminals are seen at the same elevation: the
// elevation of the first falls as alpha grows and that of the second rises,
// so bisection over [0, theta] finds the one crossing.
double reflectionAngle(double theta, double h1, double h2, double a) {
  double lo = 0.0, hi = theta;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2.0;
    if (mid == lo || mid == hi) break;
    const bool firstHigher = sight(mid, h1, a).sinElevation > sight(theta - mid, h2, a).sinElevation;
    (firstHigher ? lo : hi) = mid;
  }
  return (lo + hi) / 2.0;
}

// The Fresnel coefficient of a plane ground of complex permittivity eps at
// the grazing angle whose sine is s: vertical polarisation
// (eps s - sqrt(eps - cos^2)) / (eps s + sqrt(eps - cos^2)), horizontal
// (s - sqrt(eps - cos^2)) / (s + sqrt(eps - cos^2)), cos^2 = 1 - s^2.
cplx fresnel(const cplx& eps, double s, int IPOLRN) {
  const cplx root = std::sqrt(eps - (1.0 - s * s));
  const cplx n = IPOLRN == 1 ? eps * s : cplx(s, 0.0);
  return (n - root) / (n + root);
}

// The ground's normalised impedance at the grazing angle of sine s.
cplx impedance(const cplx& eps, double s, int IPOLRN) {
  const cplx root = std::sqrt(eps - (1.0 - s * s));
  return IPOLRN == 1 ? root / eps : root;
}

// Norton's attenuation function F(w) = 1 - i sqrt(pi w) exp(-w) erfc(i sqrt w).
cplx attenuation(const cplx& w) {
  const cplx z = -std::sqrt(w);
  const cplx wz(re_w_of_z(z.real(), z.imag()), im_w_of_z(z.real(), z.imag()));
  return 1.0 + cplx(0.0, std::sqrt(std::numbers::pi)) * z * wz;
}

}  // namespace

TwoRayField twoRayField(const TwoRayCase& c) {
  const double a = c.radius;
  const double x = c.D * 1000.0;
  const double theta = x / a;
  const double AK = 0.02094395 * c.FREQ * c.index;

  // Direct ray: the chord between the terminals.
  const double s = std::sin(theta / 2.0);
  const double R1 = std::sqrt((c.h1 - c.h2) * (c.h1 - c.h2) + 4.0 * (a + c.h1) * (a + c.h2) * s * s);

  // Reflected ray: the two legs from the reflection point.
  const double alpha = reflectionAngle(theta, c.h1, c.h2, a);
  const Sight leg1 = sight(alpha, c.h1, a);
  const Sight leg2 = sight(theta - alpha, c.h2, a);
  const double sinPsi = leg1.sinElevation;
  const double L = leg1.range + leg2.range;

  // A convex mirror of radius a at grazing incidence psi: the reflected
  // wavefront leaves with principal curvatures 1/r1 + 2/(a sin psi) in the
  // plane of incidence and 1/r1 + 2 sin psi / a across it (r1 the first
  // leg), and each spreads over the second leg r2. The product of the two
  // spreadings is 1/((L + 2 r1 r2/(a sin psi)) (L + 2 r1 r2 sin psi / a)),
  // symmetric in the two legs, and 1/L^2 for a plane mirror.
  const double r1r2 = leg1.range * leg2.range;
  const double spreadIn = L + 2.0 * r1r2 / (a * sinPsi);
  const double spreadAcross = L + 2.0 * r1r2 * sinPsi / a;
  const double reflectedAmplitude = 1.0 / std::sqrt(spreadIn * spreadAcross);

  const cplx eps(c.EPSLON, -(18000.0 * c.SIGMA / c.FREQ));
  const cplx gamma = fresnel(eps / (c.index * c.index), sinPsi, c.IPOLRN);

  // The fields in uV/m relative to the direct ray's phase: 1.5E8 / R for a
  // ray of R metres, the reflected one delayed by its extra path.
  const double extraPath = L - R1;
  const cplx direct(1.5E8 / R1, 0.0);
  const cplx reflected = 1.5E8 * reflectedAmplitude * gamma * std::exp(cplx(0.0, -AK * extraPath));
  const cplx ratio = reflected / direct;

  const cplx delta = impedance(eps / (c.index * c.index), sinPsi, c.IPOLRN);
  const cplx w = cplx(0.0, -AK * L / 2.0) * (sinPsi + delta) * (sinPsi + delta);
  const cplx surface = reflected / gamma * (1.0 - gamma) * attenuation(w);

  TwoRayField f;
  f.E = 20.0 * std::log10(std::abs(direct + reflected));
  f.withSurfaceWave = 20.0 * std::log10(std::abs(direct + reflected + surface));
  f.direct = 20.0 * std::log10(std::abs(direct));
  f.reflected = 20.0 * std::log10(std::abs(reflected));
  f.grazing = std::asin(sinPsi);
  f.extraPath = extraPath;
  f.divergence = reflectedAmplitude * L;
  f.reflection = gamma;
  f.phaseSensitivity = -(20.0 / kLn10) * (ratio / (1.0 + ratio)).imag();
  return f;
}

}  // namespace terfld::test
