#include "driver/driver.h"

namespace terfld {

bool refuseRun(const int4&, const int4&, const int4&, const int4&, const double&, const double&,
               const double&, const double&, const double&, const double&, const int4&,
               const int4&, const int4&, const F1<double, 20>&, const F1<double, 20>&,
               const double&, const double&) {
  return false;
}

}  // namespace terfld
