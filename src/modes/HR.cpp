#include "modes/modes.h"

namespace terfld {

void HR(const int4&, const cplx&, const double&, const double&, const double&) {}

}  // namespace terfld
