#include "modes/modes.h"

namespace terfld {

void TPOINT(const double&, const double&, const int4&, const F1<cplx, 9>&, F1<cplx, 9>&) {}

}  // namespace terfld
