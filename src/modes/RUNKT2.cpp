#include "modes/modes.h"

namespace terfld {

void RUNKT2(DerivFn, const F1<cplx, 4>&, F1<cplx, 4>&, const cplx&, const cplx&, const double&,
            const double&, const int4&, int4&) {}

}  // namespace terfld
