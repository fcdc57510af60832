// An exact reference for the residue series: the field of the program's
// model over the spherical earth, summed over as many modes as the distance
// needs, with every mode found by an algorithm of its own.
//
// The model is the program's: the height equation u'' + k^2 q(z) u = 0 with
//   q(z) = n^2(z) exp(2z/a) - (1 + DEL) + P0,
//   n^2(z) = 1 + DEL exp(-2 SC (exp(z/a) - 1)),  1/a = 1.57E-7 per metre,
// k = 0.02094395 FREQ, the ground condition u'(0) = i k PSI0 u(0) with PSI0
// = sqrt(NES - 1), NES = EPSLON - i 18000 SIGMA / FREQ, for vertical
// polarisation divided by NES and corrected for the atmosphere (DEL and PSI0
// as the run driver's vertical correction makes them), the outgoing solution
// above, heights mapped onto the flattened earth by z = a ln(1 + h/a), and
// the sum
//   E = 10 log10(|sum_m exp(-1000 d SM1 + ln h(hr) + ln h(ht) - ln(-2 S FID)
//                            + ln(E0^2 c k^3)/2)|^2 / sin(d 0.000157)),
//   c = 2 pi 0.157, the source's spreading over the sphere (source_field.h),
//   S = sqrt(1 + DEL - P0), SM1 = i k (S - 1), FID = d(u'(0)/u(0))/dP0.
// The three-term series of the modified heights differs from a ln(1 + h/a) by
// 1.5E-8 m at 2000 m, and its single-precision 1/a from 1.57E-7 by 1.5E-8 of
// the height: neither shows in a field.
//
// Independent of the program's mode solver: each solution of the height
// equation is a Taylor series of order 32 in the complex height, stepped
// with the step each point allows (the series' last terms below 1E-13 of the
// solution), with the eigenvalue's derivative carried along. The outgoing
// solution starts from its WKB form ten Airy lengths out from the turning
// point, in the direction where it grows toward the ground (start error
// exp(-42)), and is carried to the ground along the mode's anti-Stokes line,
// where neither solution grows against the other; the eigenvalue follows by
// Newton's method on the ground condition. Modes 1 and 2 start from the
// roots of the Airy-function impedance condition of the profile's ground
// slope (Maclaurin Airy functions, continued in the impedance from the zeros
// of Ai' or Ai); every later mode from the quadratic extrapolation of the
// three below it, which stays within a small part of the mode spacing even
// where the earth's curvature has moved the high modes far from their Airy
// values. A mode that lands nearer its neighbour than its extrapolated value,
// or whose Newton steps do not fall below 1E-8, ends the search. Height gains
// are carried up the real height axis from the ground, where the outgoing
// solution never decays against the other. There is no shared state: any
// number of threads may use one object.
//
// Accuracy (measured, tests/reference/residue_reference_test.cpp):
// - the program's nine-mode series far out (0.01-300 MHz, sea, land, dry
//   ground, V and H, with and without the atmosphere): 0.012 dB at most,
//   within the 0.028 dB its convergence test leaves out;
// - the nine-mode RK4 reference of support/height_equation: eigenvalues to
//   2E-10, FID to 1E-9, height gains to 3E-6 (the RK4 reference's accuracy);
// - perfect conductor: within 0.0012 dB of the Airy-function sum over the
//   zeros of Ai' at 30 and 300 MHz (the rest is the curvature of exp(2z/a));
// - Norton's flat-earth field at 10 and 100 kHz up to a twentieth of the
//   curvature scale (a^2 lambda)^(1/3): within 0.047 dB, the curvature the
//   flat earth leaves out;
// - the exact two-ray field at 30 and 100 MHz, grazing at 2.3-3.2 Fock
//   angles: within 1.9 % of the direct ray, the rays' diffraction correction;
// - itself: 50 more modes move a converged field by less than its tail, a
//   step tolerance of 1E-11 by 2E-5 dB at most.
// Where it holds: with 400 modes (about 1 s a case) from 8-13 km at
// 1-300 MHz, 20-28 km at 100 kHz and 41-59 km at 10 kHz for terminals up to
// 100 m; between elevated terminals only near the radio horizon and beyond
// (1000/1000 m: 19 km at 1 MHz, 120-130 km at 100 MHz, 164-184 km at
// 300 MHz), since in line of sight the terms exceed their sum by more than
// 1E6 and each carries about 2E-11 of error. Each field says whether it holds.
#pragma once

#include <span>
#include <vector>

#include "common/types.h"
#include "support/source_field.h"

namespace terfld::test {

struct ReferenceCase {
  double FREQ_MHz = 1.0;
  double EPSLON = 70.0;          // relative permittivity of the ground
  double SIGMA_S_per_m = 5.0;    // conductivity
  int IPOLRN = 1;                // 1 vertical, 2 horizontal
  double hr_m = 0.0, ht_m = 0.0; // terminal heights above the ground, as read
  double ANS_N = 0.0;            // surface refractivity; 0: no atmosphere
  double HSCALE_km = 7.35;       // scale height of the refractivity
  double E0sq = kMonopoleFieldSquared;  // source: E0^2 in (uV/m)^2 km^2, the field E0/d near it
};

struct ReferenceOptions {
  double tolerance = 1.0E-4;     // the tail allowed, relative to the field's amplitude
  int maxModes = 400;            // bound of the mode search
  double minDistance_km = 10.0;  // modes are found until the series converges here
  double stepTolerance = 1.0E-13;  // of the Taylor steps, relative to the solution
};

enum class ReferenceStatus {
  Converged,       // the tail is below the tolerance
  TooFewModes,     // the tail is not: more modes than found (or than the bound) are needed
  Cancellation,    // the terms are so much larger than their sum that rounding decides it
};

// A field and how far it can be trusted: E is the reference only when the
// status is Converged (elsewhere it may be off by any amount).
struct ReferenceField {
  double E_dBuV_per_m;  // field strength, dB above 1 uV/m
  int modes;            // modes summed
  double tail;          // estimated size of the omitted terms, relative to |sum|
  double cancellation;  // largest term over |sum|
  ReferenceStatus status;
};

// One mode of the case: eigenvalue, residue quantity, turning point and
// ln h at the two terminals (0 on the ground).
struct ReferenceModeValues {
  cplx P0, FID, H1;
  cplx lnhR, lnhT;
  int newtonSteps;
  double lastStep;  // the last Newton step, relative to P0: the eigenvalue's accuracy
};

// The modes of one case, found once; the field at any distance from them.
// Immutable after construction.
class ResidueReference {
 public:
  explicit ResidueReference(const ReferenceCase& c, const ReferenceOptions& o = {});

  ReferenceField field(double d_km) const;
  std::vector<ReferenceField> fields(std::span<const double> d_km) const;
  // The field of the first n modes only (n below the number found).
  ReferenceField field(double d_km, int n) const;

  int modeCount() const { return static_cast<int>(modes_.size()); }
  const std::vector<ReferenceModeValues>& modes() const { return modes_; }
  // The smallest distance (km) from which every field of the modes found is
  // Converged (in steps of 1 % down from 20000 km; infinite if not there).
  double validFrom_km() const;
  // True when the mode search stopped on a mode it could not find (out of
  // sequence, or Newton's steps not below 1E-8) before the series converged
  // at minDistance_km or the bound was reached.
  bool searchFailed() const { return searchFailed_; }

  // The run's constants as the model has them.
  double AK() const { return AK_; }
  double DEL() const { return DEL_; }
  cplx PSI0() const { return PSI0_; }

 private:
  void termLogs(double d_km, int n, std::vector<cplx>& out) const;

  ReferenceCase case_;
  ReferenceOptions options_;
  double AK_, DEL_, SC_;
  cplx PSI0_;
  std::vector<ReferenceModeValues> modes_;
  std::vector<cplx> SM1_, DENLG_;
  bool searchFailed_ = false;
};

}  // namespace terfld::test
