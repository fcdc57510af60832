#include <cmath>
#include <string>

#include "driver/driver.h"
#include "field/levelCrossing.h"
#include "listing/listing.h"

namespace terfld {

namespace {

// The lines of a level: its value and the distance in the fewest columns
// of F.2 that hold them.
const Layout fallsLine{R"L((" ", 20X, "FIELD FALLS TO ", A, " DB(UV/M) AT ", A, " KM"))L"};
const Layout staysLine{R"L((" ", 20X, "FIELD STAYS ABOVE ", A, " DB(UV/M) TO ", A, " KM"))L"};
const Layout belowLine{R"L((" ", 20X, "FIELD IS AT OR BELOW ", A, " DB(UV/M) FROM ", A, " KM"))L"};

// x with two decimals in as few columns as hold it.
std::string twoDecimals(const double& x) {
  int w = 3;
  std::string text = editF(x, w, 2, 0);
  while (text.front() == '*') text = editF(x, ++w, 2, 0);
  return text.substr(text.find_first_not_of(' '));
}

}  // namespace

void printLevelLines(const ServiceLevels& LEVELS, const std::function<double(double)>& field,
                     const double& DMIN, const double& DMAX) {
  for (int4 k = 1; k <= LEVELS.count; ++k) {
    const double level = LEVELS.levels(k);
    const LevelFall fall = firstFall(field, level, DMIN, DMAX);
    if (!fall.distance_km) {
      WRITE(staysLine, twoDecimals(level), twoDecimals(DMAX));
    } else if (fall.belowFromStart) {
      WRITE(belowLine, twoDecimals(level), twoDecimals(DMIN));
    } else {
      WRITE(fallsLine, twoDecimals(level), twoDecimals(*fall.distance_km));
    }
  }
}

}  // namespace terfld
