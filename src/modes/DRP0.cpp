#include "modes/modes.h"

namespace terfld {

cplx DRP0(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }
cplx DWKB(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }
cplx DRLN(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }

}  // namespace terfld
