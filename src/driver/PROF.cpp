#include "driver/driver.h"

namespace terfld {

void PROF(const double&, const double&, double&, double&, double&) {}

}  // namespace terfld
