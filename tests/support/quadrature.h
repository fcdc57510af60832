// Gauss-Legendre rules of any order on [0, 1], computed from the Legendre
// recurrence by Newton's method: an independent quadrature for tests.
#pragma once

#include <functional>
#include <vector>

#include "common/types.h"

namespace terfld::test {

struct GaussRule {
  std::vector<double> nodes;    // in (0, 1)
  std::vector<double> weights;  // adding up to 1
};

GaussRule gaussLegendre(int n);

// Integral over [0, 1] of f by the n-point rule on each of `panels` equal parts.
cplx integrate01(const std::function<cplx(double)>& f, int n, int panels);

}  // namespace terfld::test
