#include "modes/modes.h"

namespace terfld {

void PSTART(const int4&, const cplx&, const double&, const double&, const double&, F1<cplx, 9>&) {}

}  // namespace terfld
