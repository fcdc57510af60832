#include "nearzone/nearzone.h"

namespace terfld {

void JCALC(const int4&, const cplx&, F1<cplx, 17>&) {}

}  // namespace terfld
