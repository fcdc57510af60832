#include "modes/modes.h"

namespace terfld {

cplx DYP0(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }
cplx DYLN(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }

}  // namespace terfld
