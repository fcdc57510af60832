#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "common/areas.h"
#include "modes/modes.h"

namespace terfld {

namespace {

// The parts of one evaluation that the value and every derivative are made
// from: E1 = exp(Z/a), DE = DEL exp(-2 SC (E1 - 1)) and q itself. They depend
// on Z, on the mode number and its eigenvalue, and on DEL and SC only.
struct Evaluation {
  std::array<std::uint64_t, 7> key{};  // bits of Z, P0(M), DEL, SC, and M
  cplx E1, DE, Q;
};

// The integrals of the program visit the same heights more than once in the
// same state: the rules of the first and second P0 derivatives of a ray share
// their nodes, and so do the legs of a ray integrated twice. A table of
// recent evaluations, indexed by a hash of Z, gives those back as the
// evaluation itself would, bit for bit: the key holds every input bit (a
// negative zero is not a positive one), and an empty slot holds mode number
// 0, which no call has (P0(0) does not exist).
constexpr int SLOT_BITS = 10;  // 1024 slots, about 100 KB: the rays' nodes fit

using RecentEvaluations = std::array<Evaluation, 1 << SLOT_BITS>;

struct QPROF_SAVE {
  std::uint64_t calls = 0;        // QPROF calls since program start
  std::uint64_t evaluations = 0;  // of those, the ones not found in the table
  // Written on every evaluation; made at a thread's first call, so that a
  // thread that never evaluates the profile (and every new thread at its
  // start) has no 100 KB to set up.
  RecentEvaluations* recent = nullptr;
};
thread_local QPROF_SAVE qprof;  // per thread, like the shared areas
// Frees the table at the thread's end. Apart, so that qprof needs no
// destructor and every call reaches it directly.
thread_local std::unique_ptr<RecentEvaluations> recentOwned;

RecentEvaluations& recentEvaluations() {
  if (qprof.recent == nullptr) {
    recentOwned = std::make_unique<RecentEvaluations>();
    qprof.recent = recentOwned.get();
  }
  return *qprof.recent;
}

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

Evaluation& slotFor(const std::array<std::uint64_t, 7>& key) {
  const std::uint64_t mixed = (key[0] ^ std::rotl(key[1], 32)) * 0x9E3779B97F4A7C15ULL;
  return recentEvaluations()[mixed >> (64 - SLOT_BITS)];
}

// exp(x) - 1 and exp(x) of a complex x. Near zero the difference is taken
// from the power series, so that the small heights and refractivities of the
// profile keep their relative accuracy; far down the real axis the
// exponential is taken as exactly zero. Inline in the evaluation, which
// takes it twice.
[[gnu::always_inline]] inline void expMinusOne(const cplx& x, cplx& X, cplx& E) {
  const double r = CABSQ(x);
  if (r > 0.25) {
    if (x.real() > -50.0) {
      E = complexExp(x);
      X = E - 1.0;
    } else {
      E = cplx(0.0, 0.0);
      X = cplx(-1.0, 0.0);
    }
    return;
  }
  cplx S(1.0, 0.0);
  if (r > 1.0E-4) S = 1.0 + (x / 5.0) * (1.0 + (x / 6.0) * (1.0 + (x / 7.0) * (1.0 + x / 8.0)));
  X = x * (1.0 + (x / 2.0) * (1.0 + (x / 3.0) * (1.0 + (x / 4.0) * S)));
  E = X + 1.0;
}

// The exponentials and q at Z for the current mode and atmosphere. Inline
// in both entries, so that the parts stay in registers on their way to
// QDERIV.
[[gnu::always_inline]] inline void evaluate(const cplx& Z, Evaluation& e) {
  const double DEL = ATMCOM.DEL;
  const double SC = ATMCOM.SC;
  cplx X1, X2, E2;
  expMinusOne(Z * 1.57E-7, X1, e.E1);
  if (DEL == 0.0) {
    // Without refractivity q is exp(2Z/a) - 1 + P0 whatever SC: the
    // exponential of the refractivity, which may overflow at complex heights
    // below the ground with a scale height of metres, is not formed (its
    // product with DEL = 0 would be 0 times infinity). The same bits as the
    // general form wherever that is finite.
    e.DE = cplx(0.0, 0.0);
    e.Q = X1 * (X1 + 2.0) * 1.0 + (0.0 + MODES.P0(RUNCOM.M));
    return;
  }
  expMinusOne(-2.0 * SC * X1, X2, E2);
  e.DE = DEL * E2;
  e.Q = X1 * (X1 + 2.0) * (1.0 + e.DE) + (DEL * X2 + MODES.P0(RUNCOM.M));
}

// QDERIV from an evaluation: q and its height derivatives up to the N-th.
[[gnu::always_inline]] inline void leaveDerivatives(const int4& N, const Evaluation& e) {
  QDERIV.Q = e.Q;
  if (N == 0) return;

  const cplx& DE = e.DE;
  const cplx s = ATMCOM.SC * e.E1;
  const cplx e2 = e.E1 * e.E1;
  QDERIV.Q1 = (1.0 + DE * (1.0 - s)) * (e2 * 3.14E-7);
  if (N == 1) return;
  QDERIV.Q2 = (1.0 + DE * (1.0 - (2.5 - s) * s)) * (e2 * 9.8596E-14);
  if (N == 2) return;
  QDERIV.Q3 = (1.0 + DE * (1.0 - (4.75 - (4.5 - s) * s) * s)) * (e2 * 3.095914E-20);
  if (N == 3) return;
  QDERIV.Q4 = (1.0 + DE * (1.0 - (8.125 - (13.75 - (7.0 - s) * s) * s) * s)) * (e2 * 9.721171E-27);
}

}  // namespace

// QPROF: the profile term q(Z) = n^2(Z) exp(2Z/a) - (1 + DEL) + P0(M) of
// mode RUNCOM.M at the complex height Z (m), with 1/a = 1.57E-7 per metre and
// n^2 - 1 = DEL exp(-2 SC (exp(Z/a) - 1)), and its height derivatives up to
// the N-th (N = 0..3; any other N gives all four), left in QDERIV. Members
// above N keep what an earlier call left. q(0) = P0(M) exactly: the terms are
// grouped so that the large parts cancel without loss near the ground.
void QPROF(const int4& N, const cplx& Z) {
  ++qprof.calls;
  const cplx& P0 = MODES.P0(RUNCOM.M);
  const std::array<std::uint64_t, 7> key{bitsOf(Z.real()),    bitsOf(Z.imag()),   bitsOf(P0.real()),
                                         bitsOf(P0.imag()),   bitsOf(ATMCOM.DEL), bitsOf(ATMCOM.SC),
                                         static_cast<std::uint64_t>(RUNCOM.M)};
  Evaluation& e = slotFor(key);
  if (e.key != key) {
    ++qprof.evaluations;
    e.key = key;
    evaluate(Z, e);
  }
  leaveDerivatives(N, e);
}

void QPROFAfresh(const int4& N, const cplx& Z) {
  ++qprof.calls;
  ++qprof.evaluations;
  Evaluation e;
  evaluate(Z, e);
  leaveDerivatives(N, e);
}

std::uint64_t qprofCalls() { return qprof.calls; }

std::uint64_t qprofEvaluations() { return qprof.evaluations; }

void forgetRecentEvaluations() { recentEvaluations().fill(Evaluation{}); }


}  // namespace terfld
