#include "driver/driver.h"

namespace terfld {

void MODIFY(const double&, const double&, const double&, const cplx&, double&, double&, cplx&) {}

}  // namespace terfld
