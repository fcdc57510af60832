#include "optics/optics.h"

namespace terfld {

void GEOMOP(const double&, const double&, const double&, const cplx&, double&, const double&,
            const double&, const int4&, const int4&, const int4&, const int4&, const int4&,
            const F1<double, 20>&, const F1<double, 20>&, const F2<double, 20, 20>&) {}

}  // namespace terfld
