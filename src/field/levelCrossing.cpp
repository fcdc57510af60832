#include "field/levelCrossing.h"

#include <algorithm>
#include <cmath>

namespace terfld {

namespace {

// The next distance of the search outward from d: 1 % further, and at most
// 1 km, so that a crossing is found wherever the field changes in a step.
double nextSearchDistance(const double d) { return std::min(d * 1.01, d + 1.0); }

// The distance, to 1 m, where the field crosses the level between a and b
// (km): the first distance on the other side from a.
double crossingBetween(const FieldOfDistance& field, double level, double a, double b) {
  const bool aboveAtA = field(a) > level;
  while (b - a > 0.001) {
    const double middle = 0.5 * (a + b);
    if ((field(middle) > level) == aboveAtA) {
      a = middle;
    } else {
      b = middle;
    }
  }
  return b;
}

}  // namespace

LevelFall firstFall(const FieldOfDistance& field, double level, double from, double to) {
  const double first = field(from);
  if (first <= level) return {from, true};
  for (double d = from; d < to;) {
    const double next = std::min(nextSearchDistance(d), to);
    if (field(next) <= level) return {crossingBetween(field, level, d, next), false};
    d = next;
  }
  return {std::nullopt, false};
}

std::vector<double> crossings(const FieldOfDistance& field, double level, double from, double to) {
  std::vector<double> found;
  bool above = field(from) > level;
  for (double d = from; d < to;) {
    const double next = std::min(nextSearchDistance(d), to);
    const double E = field(next);
    if (!std::isnan(E) && (E > level) != above) {
      found.push_back(crossingBetween(field, level, d, next));
      above = !above;
    }
    d = next;
  }
  return found;
}

}  // namespace terfld
