#include <array>
#include <bit>
#include <cstdint>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"

namespace terfld {

// 16-point Gauss rules on [0, 1] for the weight (1 - t)^(1/2) (XA, WA) and
// for the weight (1 - t)^(-1/2) (XB, WB), the Gauss-Jacobi rules of those
// weights at full double precision (nodes the zeros of the Jacobi polynomial
// of degree 16 in 2t - 1). Each integrates its weight times a polynomial up
// to degree 31 exactly; the weights add up to 2/3 and to 2.
const F1<double, 16> XA{{0.005143979307365325, 0.026905100186775718, 0.0652534612985761,
                         0.11885287482812504, 0.18582445064904254, 0.26381943591394486,
                         0.3501022553264837, 0.4416465851757409, 0.535241534755813,
                         0.6276042793481131, 0.715495209472011, 0.795831561890886,
                         0.8657955482325906, 0.9229331891781755, 0.9652403878525269,
                         0.9912332235069066}};
const F1<double, 16> WA{{0.013144491096479296, 0.02981893919739459, 0.04470995161851547,
                         0.056922736301794424, 0.06578789421667501, 0.07089086493549897,
                         0.07210075624209733, 0.06957807457298162, 0.06375981677455904,
                         0.0553230001490637, 0.045129495464497404, 0.03415651241550406,
                         0.0234182172150645, 0.013884658533117702, 0.006404388090401379,
                         0.0016368698430221638}};
const F1<double, 16> XB{{0.0054647898490581505, 0.028569948309451382, 0.06923379019370692,
                         0.12595062917469732, 0.19660838572620853, 0.2785746567422398,
                         0.36879549794436883, 0.46390934499698033, 0.5603723000909735,
                         0.6545901886909173, 0.7430524823244975, 0.822463102103085,
                         0.889863230819307, 0.9427415582664145, 0.979127852316419,
                         0.9976663694358017}};
const F1<double, 16> WB{{0.014037220018940193, 0.03254878946181134, 0.05078413061852412,
                         0.06854772582604286, 0.08567179604445337, 0.10199611852475235,
                         0.11736818695707109, 0.1316444455527237, 0.144691588217697,
                         0.15638779157414062, 0.1666238484538935, 0.17530418600880762,
                         0.18234775739152778, 0.18768879816160913, 0.19127744015854972,
                         0.1930801770294556}};

namespace {

// The constants that turn a principal square root into the root s(q) with
// argument in (-pi/4, 3pi/4]: s(q) = sqrt((-i/2) q) (1 + i), and
// 1/s(q) = sqrt(1/((-2i) q)) (1 - i).
const cplx ONE_PLUS_I(1.0, 1.0);
const cplx ONE_MINUS_I(1.0, -1.0);
const cplx MINUS_HALF_I(0.0, -0.5);
const cplx MINUS_TWO_I(0.0, -2.0);

// The sum over the 16 nodes of a rule: Y runs from Z (t = 0) to the lower
// limit (t = 1), the profile and its first N derivatives are evaluated at
// each node, and term (of the node index, t and Y) gives the node's weight
// times the integrand's factor that is smooth at the turning point.
template <class Term>
cplx nodeSum(const F1<double, 16>& nodes, const int4& N, const cplx& Z, const cplx& DELTA, Term term) {
  cplx S(0.0, 0.0);
  for (int j = 1; j <= 16; ++j) {
    const double t = nodes(j);
    const cplx Y = Z - t * DELTA;
    QPROF(N, Y);
    S = S + term(j, t, Y);
  }
  return S;
}

// Kind 1: s(q) = (1 - t)^(1/2) * sqrt((-i/2) q/(1 - t)) (1 + i).
cplx phaseSum(const cplx& Z, const cplx& DELTA) {
  return nodeSum(XA, 0, Z, DELTA, [](int j, double t, const cplx& Y) {
    if (RUNCOM.IDEBUG == 2 && Y == cplx(0.0, 0.0)) PRINT("Y=", Y, "PINT-763");
    return principalSqrt(MINUS_HALF_I * QDERIV.Q / (1.0 - t)) * (WA(j) * ONE_PLUS_I);
  });
}

// The factor sqrt((1 - t)/((-2i) q)) that kinds 2 and 3 share, at the nodes
// of one segment. A ray's Newton step integrates kind 2 and then kind 3
// over the same segments in the same state, so kind 2 keeps its factors
// and kind 3 takes each one whose node holds the same q, bit for bit (the
// factor depends on t and q alone).
struct InverseRoots {
  cplx Z, ZLOW;            // the segment of the kind-2 sum that filled the record
  F1<cplx, 16> q, factor;  // per node: the profile value and its factor
};

struct PINT_SAVE {
  std::array<InverseRoots, 3> recent;  // the last three kind-2 segments (a ray has three legs)
  int next = 0;                        // the record the next kind-2 sum fills
};
thread_local PINT_SAVE pint;  // per thread, like the shared areas

using Bits = std::array<std::uint64_t, 2>;
bool sameBits(const cplx& a, const cplx& b) {
  return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
}

cplx inverseRootFactor(double t, const cplx& q) {
  return principalSqrt((1.0 - t) / (MINUS_TWO_I * q));
}

// Kind 2: 1/s(q) = (1 - t)^(-1/2) * sqrt((1 - t)/((-2i) q)) (1 - i).
cplx inverseRootSum(const cplx& Z, const cplx& DELTA, const cplx& ZLOW) {
  InverseRoots& kept = pint.recent[static_cast<std::size_t>(pint.next)];
  pint.next = (pint.next + 1) % 3;
  kept.Z = Z;
  kept.ZLOW = ZLOW;
  return nodeSum(XB, 0, Z, DELTA, [&kept](int j, double t, const cplx&) {
    kept.q(j) = QDERIV.Q;
    kept.factor(j) = inverseRootFactor(t, QDERIV.Q);
    return kept.factor(j) * (WB(j) * ONE_MINUS_I);
  });
}

// The record of the last kind-2 sums over the segment from ZLOW to Z, if any.
const InverseRoots* keptRoots(const cplx& Z, const cplx& ZLOW) {
  for (const InverseRoots& kept : pint.recent)
    if (sameBits(kept.Z, Z) && sameBits(kept.ZLOW, ZLOW)) return &kept;
  return nullptr;
}

// Kind 3: q''/(q'^2 s(q)), split as in kind 2.
cplx curvatureSum(const cplx& Z, const cplx& DELTA, const cplx& ZLOW) {
  const InverseRoots* kept = keptRoots(Z, ZLOW);
  return nodeSum(XB, 2, Z, DELTA, [kept](int j, double t, const cplx&) {
    const cplx factor = kept != nullptr && sameBits(kept->q(j), QDERIV.Q)
                            ? kept->factor(j)
                            : inverseRootFactor(t, QDERIV.Q);
    return ((WB(j) * QDERIV.Q2) / (QDERIV.Q1 * QDERIV.Q1)) * ONE_MINUS_I * factor;
  });
}

}  // namespace

// PINT: for mode RUNCOM.M, one of three integrals of the profile term q
// along the straight segment from the lower limit ZLOW(M) (as a rule a
// turning point, where q vanishes) to Z, heights in metres:
//   K = 2: (i AK/2) * integral of dz / s(q), the P0 derivative of kind 1;
//   K = 3: (i AK/2) * [1/(s(q(Z)) q'(Z)) + integral of q''/(q'^2 s(q)) dz],
//          the P0 derivative of kind 2 integrated by parts (finite part);
//   any other K (kind 1): i AK * integral of s(q) dz, the phase integral.
// s(q) is the root of q with argument in (-pi/4, 3pi/4]. The square-root
// behaviour at the turning point is absorbed by the two Gauss rules, so a
// profile that is linear over the segment is integrated to the seven digits
// of the tables. A segment shorter than 1.0E-3 of |ZLOW(M)| (squared: 1.0E-6)
// gives (0, 0) for every kind. Costs 16 calls of the profile term, 17 for
// kind 3; a kind 3 right after a kind 2 over the same segment forms no
// square root of its own where the nodes hold the same profile values.
cplx PINT(const int4& K, const cplx& Z, const int4& M, const F1<cplx, MAXMOD>& ZLOW) {
  const cplx DELTA = Z - ZLOW(M);
  if (RUNCOM.IDEBUG == 2 && QDERIV.Q == cplx(0.0, 0.0)) PRINT("P=", QDERIV.Q, "PINT-752");
  if (CABSQ(DELTA) <= 1.0E-6 * CABSQ(ZLOW(M))) return cplx(0.0, 0.0);

  if (K == 2) return inverseRootSum(Z, DELTA, ZLOW(M)) * RUNCOM.IAK * DELTA * 0.5;
  if (K == 3) {
    const cplx S = curvatureSum(Z, DELTA, ZLOW(M));
    QPROF(1, Z);
    const cplx E = ONE_MINUS_I / (principalSqrt(MINUS_TWO_I * QDERIV.Q) * QDERIV.Q1);
    return (DELTA * S + E) * (RUNCOM.IAK * 0.5);
  }
  return phaseSum(Z, DELTA) * RUNCOM.IAK * DELTA;
}

}  // namespace terfld
