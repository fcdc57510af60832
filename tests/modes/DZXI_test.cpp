#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "modes/modes.h"
#include "support/airy.h"

namespace terfld {
namespace {

using test::airy;

struct RootCase {
  int mode;
  cplx end;  // XI for DZXI, 1/XI for DZRXI
  const char* source;
};

// The root followed by RUNKT2 with TOL 1.0E-10 in one double step at first
// (FR0 0.5), as PSTART follows it, from the zero `start` at 0 to `end`; and
// the root of the condition F(t) = 0 near it, by Newton's method on the
// independent Airy series (13 digits). The two agree to the integrator's
// accuracy: sqrt(5 TOL) = 2e-5 per double step at most, a few 1e-6 here.
struct Condition {
  cplx value, slope;  // F and dF/dt
};
void expectFollowsTheRoot(DerivFn FCN, const double& start, const cplx& end,
                          Condition (*condition)(const cplx& t, const cplx& end)) {
  F1<cplx, 4> Y0, YF;
  Y0(1) = cplx(start, 0.0);
  int4 MSTEP = 0;
  ASSERT_LT(std::abs(condition(start, 0.0).value), 1e-13);  // the series at the tabulated zero
  RUNKT2(FCN, Y0, YF, cplx(0.0, 0.0), end, 1.0E-10, 0.5, 1, MSTEP);
  cplx root = YF(1);
  for (int i = 0; i < 20; ++i) {
    const Condition c = condition(root, end);
    root -= c.value / c.slope;
  }
  EXPECT_LT(std::abs(YF(1) - root), 1e-5 * std::abs(root));
}

// Ai'(t) = XI Ai(t); with Ai'' = t Ai its slope is t Ai - XI Ai'.
Condition impedance(const cplx& t, const cplx& XI) {
  const test::AiryValues v = airy(t);
  return {v.aip - XI * v.ai, t * v.ai - XI * v.aip};
}
// Ai(t) = X Ai'(t), X = 1/XI; slope Ai' - X t Ai.
Condition inverseImpedance(const cplx& t, const cplx& X) {
  const test::AiryValues v = airy(t);
  return {v.ai - X * v.aip, v.aip - X * t * v.ai};
}

const RootCase kSmallImpedance[] = {
    {1, std::polar(0.4, std::numbers::pi / 6), "first zero of Ai', impedance of a lossy sea"},
    {1, std::polar(0.8, -std::numbers::pi / 4), "first zero of Ai', larger impedance"},
    {3, std::polar(0.5, std::numbers::pi / 3), "third zero of Ai'"},
};

// DZXI: the root t of Ai'(t) = XI Ai(t), from a zero of Ai' at XI = 0.
TEST(DZXI, FollowsTheRootOfTheImpedanceCondition) {
  for (const auto& c : kSmallImpedance) {
    SCOPED_TRACE(c.source);
    expectFollowsTheRoot(DZXI, test::kAiPrimeZeros[c.mode - 1], c.end, impedance);
  }
}

const RootCase kLargeImpedance[] = {
    {1, std::polar(0.3, -std::numbers::pi / 3), "first zero of Ai, 1/XI of dry land"},
    {2, std::polar(0.2, std::numbers::pi / 4), "second zero of Ai"},
};

// DZRXI: the root t of Ai(t) = X Ai'(t), X = 1/XI, from a zero of Ai at X = 0.
TEST(DZRXI, FollowsTheRootOfTheInverseImpedanceCondition) {
  for (const auto& c : kLargeImpedance) {
    SCOPED_TRACE(c.source);
    expectFollowsTheRoot(DZRXI, test::kAiZeros[c.mode - 1], c.end, inverseImpedance);
  }
}

}  // namespace
}  // namespace terfld
