#include "residue/residue.h"

namespace terfld {

void HGSTEP(const int4&, const double&, const double&) {}

}  // namespace terfld
