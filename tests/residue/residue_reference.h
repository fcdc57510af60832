// An independent evaluation of the residue-series field: the nine modes'
// eigenvalues P0, residue quantities FID and height gains from the
// reference integration of the height equation (tests/support), summed
// term by term as
//   TERM(M) = exp(-1000 d SM1(M) + ln h(hr) + ln h(ht) - DENLG(M) + CNORM),
//   SM1 = i AK (S - 1), S = sqrt(1 + DEL - P0), DENLG = ln(-2 S FID),
//   CNORM = ln(E0^2 c AK^3)/2, E0^2 = 9.0E10 of the 1 kW monopole, c its
//   spreading over the sphere (support/source_field.h),
//   E = 10 log10(|sum|^2 / sin(d 0.000157)) dB above 1 uV/m.
// For the run in force (RUNCOM, ATMCOM); the reference is affordable at
// low frequencies (about 0.2 s for nine modes at 1 MHz).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/areas.h"
#include "support/height_equation.h"
#include "support/source_field.h"

namespace terfld::test {

struct ReferenceSeries {
  std::array<cplx, 9> P0, FID;
  std::array<cplx, 9> lnhR, lnhT;  // ln h at the receiver and transmitter heights
  double worstStepGap = 0;         // largest relative change of a P0 when the steps halve
};

// The modes of the run in force and their height gains at hr and ht (m).
// ln h is 0 on the ground; above it the reference carries the outgoing
// solution from the turning point, and exp(ln h) does not see the 2 pi i
// by which its logarithm may differ from one continued up the real axis.
inline ReferenceSeries referenceSeries(const cplx& PSI0, double hr, double ht) {
  ReferenceSeries s;
  for (int4 M = 1; M <= 9; ++M) {
    RUNCOM.M = M;
    const ReferenceMode mode = referenceMode(M, PSI0);
    const std::size_t m = static_cast<std::size_t>(M - 1);
    s.P0[m] = mode.P0;
    s.FID[m] = mode.FID;
    s.worstStepGap = std::max(s.worstStepGap, mode.stepGap);
    const std::vector<cplx> lnh = lnHeightGain(HeightEquation{}, mode.P0, {hr, ht});
    s.lnhR[m] = hr == 0.0 ? cplx(0.0, 0.0) : lnh[0];
    s.lnhT[m] = ht == 0.0 ? cplx(0.0, 0.0) : lnh[1];
  }
  return s;
}

inline double referenceField(const ReferenceSeries& s, double d) {
  const cplx iak(0.0, RUNCOM.AK);
  const double CNORM = 0.5 * std::log(kMonopoleFieldSquared * kResidueSpreading * RUNCOM.AK * RUNCOM.AK * RUNCOM.AK);
  cplx sum(0.0, 0.0);
  for (std::size_t m = 0; m < 9; ++m) {
    const cplx S = std::sqrt(1.0 + ATMCOM.DEL - s.P0[m]);
    const cplx SM1 = iak * (S - 1.0);
    const cplx DENLG = std::log(-2.0 * S * s.FID[m]);
    sum += std::exp(-1000.0 * d * SM1 + s.lnhR[m] + s.lnhT[m] - DENLG + CNORM);
  }
  return 10.0 * std::log10(std::norm(sum) / std::sin(d * 0.000157));
}

}  // namespace terfld::test
