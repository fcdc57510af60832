#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/areas.h"
#include "modes/modes.h"
#include "residue/residue.h"

namespace terfld {

namespace {

// One integration of the height-gain state from height `from` to `to` (m)
// with equation routine FCN, whose NEQ components are the last NEQ members
// of HGY: both for the reflection and the Riccati forms, ln h alone for the
// WKB form. It starts from a copy of the current values and copies the
// result back.
void integrateSegment(DerivFn FCN, const int4 NEQ, const double FR0, const double from,
                      const double to) {
  const int4 first = 3 - NEQ;
  F1<cplx, 4> start;
  for (int4 i = 1; i <= NEQ; ++i) start(i) = HGCOM.HGY(first + i - 1);
  F1<cplx, 4> end;
  int4 MSTEP = 0;
  RUNKT2(FCN, start, end, cplx(from, 0.0), cplx(to, 0.0), 1.0E-10, FR0, NEQ, MSTEP);
  for (int4 i = 1; i <= NEQ; ++i) HGCOM.HGY(first + i - 1) = end(i);
}

// Where h changes much faster than the mode's own wave (|h'/h| above ten
// times AK |sqrt(q)|), the distance (m) from `from` at which it would reach
// zero going as it starts, 1/|h'/h|; infinite elsewhere. h'/h comes from
// the state of the band: R below the turning point, h'/h itself above it.
double distanceToNearZero(DerivFn FCN, const double from) {
  QPROF(0, cplx(from, 0.0));
  const cplx wave = RUNCOM.IAK * principalSqrt(QDERIV.Q);
  const cplx R = HGCOM.HGY(1);
  const cplx y = FCN == DRLN ? wave * (1.0 - R) / (1.0 + R) : HGCOM.HGY(1);
  if (!(std::abs(y) > 10.0 * std::abs(wave))) return std::numeric_limits<double>::infinity();
  return 1.0 / std::abs(y);
}

// Where the ground all but forces h to zero (horizontal polarisation over
// sea: h'(0) = i AK PSI0 with |PSI0| near 95 at 10 MHz), h passes zero a few
// centimetres from the ground in the complex height plane, and ln h has its
// branch point that close to the path. The integrator's smallest step is a
// fixed part (2E-4) of its segment, 0.4 m of a 2000 m one: it would step over
// that structure and accept the step whatever its error (ln h 0.03 low and
// 0.36 rad out at 2000 m). The band is therefore integrated in segments
// growing tenfold from ten times that distance, each with the smallest step
// it needs.
void integrateHeightGain(DerivFn FCN, const int4 NEQ, const double FR0, const double from,
                         const double to) {
  double segmentStart = from;
  if (NEQ == 2) {
    for (double length = 10.0 * distanceToNearZero(FCN, from); segmentStart + length < to;
         length *= 10.0) {
      integrateSegment(FCN, NEQ, FR0, segmentStart, segmentStart + length);
      segmentStart += length;
    }
  }
  integrateSegment(FCN, NEQ, FR0, segmentStart, to);
}

void reflectionBand(const double from, const double to) {
  integrateHeightGain(DRLN, 2, 0.01, from, to);
}

void riccatiBand(const double from, const double to) {
  integrateHeightGain(DYLN, 2, 0.001, from, to);
}

void wkbBand(const double from, const double to) {
  integrateHeightGain(DWKB, 1, 0.125, from, to);
}

// At the turning point ZT the reflection variable R gives way to the
// logarithmic derivative y = i AK sqrt(q) (1 - R)/(1 + R); ln h is continuous.
void reflectionToLogDerivative(const double ZT) {
  QPROF(0, cplx(ZT, 0.0));
  const cplx R = HGCOM.HGY(1);
  HGCOM.HGY(1) = RUNCOM.IAK * principalSqrt(QDERIV.Q) * (1.0 - R) / (1.0 + R);
}

// The height (m) from which ln h of mode M follows the phase-integral form:
// twice the mode's changeover height HCH(M). From HCH(M) itself its
// second-order form leaves ln h 1E-4 out (the next term of the series falls
// as the -3 power of the height in Airy lengths), from twice it 1E-5 (at
// 300 MHz, 1000 and 2000 m, against the height equation solved in 30
// digits), as the Riccati form does. Far above, where the Riccati form
// would need thousands of steps, the phase-integral form is exact enough.
double wkbFrom(const int4& M) { return 2.0 * HCHAR.HCH(M); }

// From a height at or above the turning point: the Riccati form up to HC
// (wkbFrom), the WKB form beyond it.
void aboveTurningPoint(const double from, const double to, const double HC) {
  if (HC <= from) {
    wkbBand(from, to);
  } else if (HC <= to) {
    riccatiBand(from, HC);
    wkbBand(HC, to);
  } else {
    riccatiBand(from, to);
  }
}

}  // namespace

// HGSTEP: carries the height-gain state HGY of mode M (= RUNCOM.M) from the
// real height ZFROM up to ZTO (m). HGY(2) is ln h; HGY(1) is the local
// reflection variable R below the turning point ZT = re H1(M), the
// logarithmic derivative y = h'/h from ZT up to twice the changeover height
// HCH(M) (wkbFrom), and is left as it was there above it, where ln h
// follows the WKB form alone. Each band has its own equation routine and
// first step; the tolerance of every integration is 1.0E-10.
//
// A height equal to ZT counts as at or above the turning point. A call that
// starts below ZT and ends exactly at ZT therefore makes the change of
// variable there, so that the next call, which starts at ZT, finds y in
// HGY(1) as it expects; without it R would be taken for y.
void HGSTEP(const int4& M, const double& ZFROM, const double& ZTO) {
  const double ZT = TURNPT.H1(M).real();
  const double HC = wkbFrom(M);
  if (ZT <= ZFROM) {
    aboveTurningPoint(ZFROM, ZTO, HC);
    return;
  }
  if (ZTO < ZT) {
    reflectionBand(ZFROM, ZTO);
    return;
  }
  reflectionBand(ZFROM, ZT);
  reflectionToLogDerivative(ZT);
  if (ZTO == ZT) return;
  if (HC < ZTO) {
    riccatiBand(ZT, HC);
    wkbBand(HC, ZTO);
  } else {
    riccatiBand(ZT, ZTO);
  }
}

// The ln h of mode M at every height z of `heights` (m, in any order), each
// carried up from the ground state that HGCOM holds at the call as
// HGSTEP(M, 0, z) carries it: the same bands with the same integrations, so
// that the value at a height depends on nothing but the mode and the height,
// whatever other heights a run holds. The states at the turning point (after
// the change of variable) and at twice the changeover height, where the
// bands meet, are made once and each height starts from the last of them
// below it. A height at the ground gets ln h = ln 1 = 0. HGCOM is left as the last
// height left it.
void heightGainsFromGround(const int4& M, const std::vector<double>& heights,
                           std::vector<cplx>& lnh) {
  const double ZT = TURNPT.H1(M).real();
  const double HC = wkbFrom(M);
  const F1<cplx, 2> ground = HGCOM.HGY;
  std::optional<F1<cplx, 2>> atZT, atHC;
  // The state at the turning point ZT > 0, made at the first height above it.
  const auto turningPoint = [&] {
    if (!atZT) {
      HGCOM.HGY = ground;
      reflectionBand(0.0, ZT);
      reflectionToLogDerivative(ZT);
      atZT = HGCOM.HGY;
    }
    return *atZT;
  };
  // The state at HC (wkbFrom), reached by the Riccati form from
  // `from` (the turning point, or the ground when the mode turns below it).
  const auto changeover = [&](const double from, const F1<cplx, 2>& start) {
    if (!atHC) {
      HGCOM.HGY = start;
      riccatiBand(from, HC);
      atHC = HGCOM.HGY;
    }
    return *atHC;
  };
  lnh.resize(heights.size());
  for (std::size_t j = 0; j < heights.size(); ++j) {
    const double z = heights[j];
    if (z == 0.0) {
      lnh[j] = ground(2);
      continue;
    }
    const double from = ZT > 0.0 ? ZT : 0.0;
    if (ZT > 0.0 && z < ZT) {
      HGCOM.HGY = ground;
      reflectionBand(0.0, z);
    } else {
      const F1<cplx, 2> start = ZT > 0.0 ? turningPoint() : ground;
      if (z == from) {
        HGCOM.HGY = start;
      } else if (HC <= from) {
        HGCOM.HGY = start;
        wkbBand(from, z);
      } else if (HC < z) {
        HGCOM.HGY = changeover(from, start);
        wkbBand(HC, z);
      } else if (HC == z) {
        HGCOM.HGY = changeover(from, start);
      } else {
        HGCOM.HGY = start;
        riccatiBand(from, z);
      }
    }
    lnh[j] = HGCOM.HGY(2);
  }
}

}  // namespace terfld
