#include "residue/residue.h"

namespace terfld {

double TLCON(const double&, const double&, const double&, const int4&) { return 0.0; }

}  // namespace terfld
