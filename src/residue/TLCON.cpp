#include <cmath>

#include "residue/residue.h"

namespace terfld {

namespace {

// Factor by which a perfectly conducting ground at distance x/2k below a short
// vertical dipole changes its radiation resistance (x = 2kh, radians): 2 on
// the ground, tending to 1 far above it. Below x = 0.1 the closed form loses
// its digits to the cancellation of sin x against x cos x, so the Taylor
// series 2 - x^2/10 + x^4/280 takes over.
double verticalGroundFactor(double x) {
  if (x >= 0.1) return 1.0 + 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
  return 2.0 - x * x * (0.1 - (1.0 / 280.0) * (x * x));
}

// The same factor for a horizontal dipole: 0 on the ground (the image cancels
// the dipole), tending to 1 far above it; below x = 0.1 the series
// x^2/5 - 3x^4/280 + x^6/3780.
double horizontalGroundFactor(double x) {
  if (x >= 0.1) return 1.0 + 1.5 * ((1.0 - x * x) * std::sin(x) - x * std::cos(x)) / (x * x * x);
  return x * x * (0.2 - x * x * (3.0 / 280.0 - (1.0 / 3780.0) * (x * x)));
}

}  // namespace

// TLCON: loss constant of one pair of terminal heights, in dB; a field
// strength E in dB above 1 uV/m becomes the basic transmission loss
// TLCON - E. It is the frequency term 10 log10(k^2) + 169.542 plus, per
// terminal, the ground factor g(2kh) of a short dipole, vertical, or
// horizontal when IPOL is 2. 169.542 = 20 log10(3.0E8), the source's
// E0 r = 300 V (sqrt(sourceFieldSquared), 1 kW) in uV m, so that TLCON - E
// is the basic transmission loss: on the ground (g = 2 each, k = 2 pi f / c)
// TLCON is 142.0 + 20 log10(f / MHz), and far above it (g = 1) the direct
// ray alone, E0 / (2 d), gives the free-space 20 log10(2 k d), d in metres.
// Heights HGT1, HGT2 in metres as read (not the modified heights), FHZ in
// hertz. A product k^2 G below 1.0E-70 (a
// horizontal dipole on the ground has g = 0) gives 1000 dB instead of the
// logarithm of nothing.
double TLCON(const double& HGT1, const double& HGT2, const double& FHZ, const int4& IPOL) {
  const double k = FHZ * 2.094395E-8;
  double G = 1.0;
  for (const double h : {HGT1, HGT2}) {
    const double x = 2.0 * k * h;
    G = G * (IPOL == 2 ? horizontalGroundFactor(x) : verticalGroundFactor(x));
  }
  const double P = k * k * G;
  if (P < 1.0E-70) return 1000.0;
  return 10.0 * std::log10(P) + 169.542;
}

}  // namespace terfld
