// Where a field falls to a level: the search of service distances over any
// field of distance, for the prepared link and the deck's LEVEL.
#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace terfld {

// A field (dB above 1 uV/m) of the distance (km); not a number where no
// method gives it.
using FieldOfDistance = std::function<double(double)>;

// The first fall of the field to the level going out from `from` to `to`
// (km): the distance, to 1 m, at which it is at or below the level after
// being above it (or without a value); `from` itself, with belowFromStart,
// when it is at or below the level there already; none when it stays above
// it (or has no value) to `to`. The search goes out in steps of 1 %, at most 1 km, and halves the
// step where the field crosses.
struct LevelFall {
  std::optional<double> distance_km;
  bool belowFromStart = false;
};
LevelFall firstFall(const FieldOfDistance& field, double level, double from, double to);

// Every crossing of the level, down or up, from `from` to `to` (km), each
// to 1 m, by the same search.
std::vector<double> crossings(const FieldOfDistance& field, double level, double from, double to);

}  // namespace terfld
