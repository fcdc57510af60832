#include "nearzone/nearzone.h"

namespace terfld {

void FLATX3(const double&, const cplx&, const double&, const double&, const double&, const int4&,
            const cplx&, const cplx&) {}

}  // namespace terfld
