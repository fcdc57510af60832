#include "nearzone/nearzone.h"

namespace terfld {

void YCALC(const cplx&, const cplx&, F1<cplx, 7>&, F2<cplx, 3, 7>&) {}

}  // namespace terfld
