#include "optics/optics.h"

namespace terfld {

cplx COMINT(const int4&, const int4&, const cplx&, const cplx&, const F1<cplx, 9>&) { return {}; }

}  // namespace terfld
