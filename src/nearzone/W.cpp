#include "nearzone/nearzone.h"

namespace terfld {

cplx W(const cplx&) { return {}; }

}  // namespace terfld
