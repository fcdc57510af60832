/*
 * Finds the roots of the Legendre polynomial on [-1, 1], maps them to [0, 1], and applies the
 * resulting rule panel by panel.
 */
#include "support/quadrature.h"

#include <cmath>
#include <numbers>

namespace terfld::test {

GaussRule gaussLegendre(int n) {
  GaussRule rule;
  for (int i = 1; i <= n; ++i) {
    double x = std::cos(std::numbers::pi * (i - 0.25) / (n + 0.5));
    double dp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // After the recurrence p1 is P_n(x) and p0 is P_(n-1)(x), which together give the
      // derivative.
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-16) break;
    }
    rule.nodes.push_back(0.5 * (1.0 - x));
    // Half the usual weight, as the interval has length 1 instead of 2; n = 1 gives node 0.5 and
    // weight 1.
    rule.weights.push_back(1.0 / ((1.0 - x * x) * dp * dp));
  }
  return rule;
}

cplx integrate01(const std::function<cplx(double)>& f, int n, int panels) {
  const GaussRule rule = gaussLegendre(n);
  cplx sum(0.0, 0.0);
  for (int p = 0; p < panels; ++p) {
    for (int i = 0; i < n; ++i) {
      const double t = (p + rule.nodes[i]) / panels;
      sum += f(t) * (rule.weights[i] / panels);
    }
  }
  return sum;
}

}  // namespace terfld::test
