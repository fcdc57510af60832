#include "nearzone/nearzone.h"

namespace terfld {

void JRPCAL(const cplx&, const cplx&, F2<cplx, 4, 7>&) {}

}  // namespace terfld
