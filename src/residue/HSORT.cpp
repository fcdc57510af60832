#include "residue/residue.h"

namespace terfld {

void HSORT(const F1<double, 20>&, F1<double, 20>&, F1<int4, 20>&, const int4&) {}

}  // namespace terfld
