#include "optics/optics.h"

namespace terfld {

cplx GLINT(const int4&, const cplx&, const cplx&) { return {}; }

}  // namespace terfld
