#include "modes/modes.h"

namespace terfld {

cplx DZXI(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }
cplx DZRXI(const int4&, const cplx&, const F1<cplx, 4>&) { return {}; }

}  // namespace terfld
