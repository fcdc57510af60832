#include "common/areas.h"
#include "modes/integrator.h"
#include "modes/modes.h"
#include "modes/stageStore.h"

namespace terfld {

namespace {

// What DRP0 reads of the profile at a point: the principal square root of q,
// q'/q, and the products of the root that its components take, formed once
// per point in the grouping of the formulas.
struct ReflectionPoint {
  cplx sq;        // sqrt(q)
  cplx qq;        // q'/q
  cplx twoIakSq;  // 2 IAK sqrt(q)
  cplx twoSq;     // 2 sqrt(q)
  cplx fourQ;     // 4 sqrt(q) sqrt(q)
};

// The same for DRLN, whose second component takes IAK sqrt(q).
struct LogarithmPoint {
  cplx qq;        // q'/q
  cplx twoIakSq;  // 2 IAK sqrt(q)
  cplx iakSq;     // IAK sqrt(q)
};

struct DRP0_SAVE {                          // of DRP0, DWKB and DRLN, hence one file
  StageStore<ReflectionPoint> reflection;  // DRP0's, at the five points of the double step
  StageStore<LogarithmPoint> logarithm;    // DRLN's
  StageStore<cplx> phase;                  // DWKB's derivative, which depends on the point alone
};
thread_local DRP0_SAVE drp0;  // per thread, like the shared areas

struct RootAndLogSlope {
  cplx sq;  // principal square root of q
  cplx qq;  // q'/q
};

RootAndLogSlope rootAndLogSlopeAt(const cplx& Z) {
  QPROFAfresh(1, Z);
  return {principalSqrt(QDERIV.Q), QDERIV.Q1 / QDERIV.Q};
}

constexpr auto reflectionPointAt = [](const cplx& Z) -> ReflectionPoint {
  const RootAndLogSlope v = rootAndLogSlopeAt(Z);
  return {v.sq, v.qq, 2.0 * RUNCOM.IAK * v.sq, 2.0 * v.sq, 4.0 * v.sq * v.sq};
};

constexpr auto logarithmPointAt = [](const cplx& Z) -> LogarithmPoint {
  const RootAndLogSlope v = rootAndLogSlopeAt(Z);
  return {v.qq, 2.0 * RUNCOM.IAK * v.sq, RUNCOM.IAK * v.sq};
};

// d(ln u)/dz of the outgoing solution in the phase-integral form to second
// order: -i AK sqrt(q) - q'/(4q) + (5 q'^2/(16 q^2) - q''/(4q))/(2 i AK sqrt(q)).
// The first order alone leaves ln u 1E-3 out above a mode's changeover
// height (1.2E-3 to 3.7E-3 for the first five modes at 300 MHz and 1000 m,
// against the height equation solved in 30 digits): the term it leaves out
// falls only as the -3/2 power of the height in Airy lengths, alike at every
// frequency, and the mode sum between elevated terminals multiplies such
// errors by its cancellation.
constexpr auto phaseSlopeAt = [](const cplx& Z) -> cplx {
  QPROFAfresh(2, Z);
  const cplx sq = principalSqrt(QDERIV.Q);
  const cplx qq = QDERIV.Q1 / QDERIV.Q;
  const cplx secondOrder =
      (0.3125 * qq * qq - 0.25 * (QDERIV.Q2 / QDERIV.Q)) / (2.0 * RUNCOM.IAK * sq);
  return (-RUNCOM.IAK * sq - qq / 4.0) + secondOrder;
};

// d(rho)/dz of the local reflection coefficient rho, defined by
// u'/u = i AK sqrt(q) (1 - rho)/(1 + rho), from 1 - rho^2 and the point.
template <class Point>
cplx reflectionRiccati(const Point& v, const cplx& oneMinusRho2, const F1<cplx, 4>& Y) {
  return oneMinusRho2 * v.qq / 4.0 - v.twoIakSq * Y(1);
}

// d(d(rho)/dP0)/dz. Inline in the stage, where its operands are in
// registers already.
[[gnu::always_inline]] inline cplx reflectionEigenvalueSlope(const ReflectionPoint& v,
                                                             const cplx& oneMinusRho2,
                                                             const F1<cplx, 4>& Y) {
  return -RUNCOM.IAK * (v.twoSq * Y(2) + Y(1) / v.sq) -
         v.qq * (oneMinusRho2 / v.fourQ + Y(1) * Y(2) / 2.0);
}

// d(ln u)/dz.
cplx logarithmSlope(const LogarithmPoint& v, const F1<cplx, 4>& Y) {
  return v.iakSq * (1.0 - Y(1)) / (1.0 + Y(1));
}

cplx oneMinusSquare(const cplx& rho) { return 1.0 - rho * rho; }

// The components of DRP0, DRLN and DWKB at one stage, 1 - rho^2 formed once.
constexpr auto drp0Stage = [](const cplx& X, const F1<cplx, 4>& Y, F1<cplx, 4>& DY) {
  const ReflectionPoint& v = drp0.reflection.forStage(1, X, reflectionPointAt);
  const cplx oneMinusRho2 = oneMinusSquare(Y(1));
  DY(1) = reflectionRiccati(v, oneMinusRho2, Y);
  DY(2) = reflectionEigenvalueSlope(v, oneMinusRho2, Y);
};

constexpr auto drlnStage = [](const cplx& X, const F1<cplx, 4>& Y, F1<cplx, 4>& DY) {
  const LogarithmPoint& v = drp0.logarithm.forStage(1, X, logarithmPointAt);
  DY(1) = reflectionRiccati(v, oneMinusSquare(Y(1)), Y);
  DY(2) = logarithmSlope(v, Y);
};

constexpr auto dwkbStage = [](const cplx& X, const F1<cplx, 4>&, F1<cplx, 4>& DY) {
  DY(1) = drp0.phase.forStage(1, X, phaseSlopeAt);
};

}  // namespace

// DRP0: Y(1) = rho, the local reflection coefficient of the height-gain
// function, and Y(2) = d(rho)/dP0, for the integrator (only under RUNKT2's
// calling order). Both divide by q: the path, from just below the turning
// point to the ground, must not meet a zero of q.
cplx DRP0(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const ReflectionPoint& v = drp0.reflection.forStage(I, X, reflectionPointAt);
  if (I == 1) return reflectionRiccati(v, oneMinusSquare(Y(1)), Y);
  return reflectionEigenvalueSlope(v, oneMinusSquare(Y(1)), Y);
}

// DWKB: Y(1) = ln of the phase-integral form q^(-1/4) exp(-i AK int sqrt(q) dz)
// of the height-gain function with its second-order term, valid well above
// the turning point.
cplx DWKB(const int4& I, const cplx& X, const F1<cplx, 4>&) {
  return drp0.phase.forStage(I, X, phaseSlopeAt);
}

// DRLN: Y(1) = rho as in DRP0 and Y(2) = ln u, whose derivative is
// i AK sqrt(q) (1 - rho)/(1 + rho).
cplx DRLN(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const LogarithmPoint& v = drp0.logarithm.forStage(I, X, logarithmPointAt);
  if (I == 1) return reflectionRiccati(v, oneMinusSquare(Y(1)), Y);
  return logarithmSlope(v, Y);
}

namespace integrator {

const Integration DRP0_INTEGRATION = integrateStages<drp0Stage, 2>;
const Integration DWKB_INTEGRATION = integrateStages<dwkbStage, 1>;
const Integration DRLN_INTEGRATION = integrateStages<drlnStage, 2>;

}  // namespace integrator

}  // namespace terfld
