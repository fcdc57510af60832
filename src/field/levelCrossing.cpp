#include "field/levelCrossing.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The next crossing going out from d (km) to `to`, the field being above
// the level at d or not (above): the distance where it is on the other side,
// to 1 m, d then the end of the step that holds it; none when there is none.
// A distance without a value is on neither side.
std::optional<double> nextCrossing(const FieldOfDistance& field, double level, double& d,
                                   double to, bool above) {
  while (d < to) {
    const double from = d;
    d = std::min(nextSearchDistance(d), to);
    const double E = field(d);
    if (!std::isnan(E) && (E > level) != above) return crossingBetween(field, level, from, d);
  }
  return std::nullopt;
}

}  // namespace

LevelFall firstFall(const FieldOfDistance& field, double level, double from, double to) {
  if (field(from) <= level) return {from, true};
  double d = from;
  return {nextCrossing(field, level, d, to, true), false};
}

std::vector<double> crossings(const FieldOfDistance& field, double level, double from, double to) {
  std::vector<double> found;
  bool above = field(from) > level;
  double d = from;
  while (const std::optional<double> crossing = nextCrossing(field, level, d, to, above)) {
    found.push_back(*crossing);
    above = !above;
  }
  return found;
}

}  // namespace terfld
