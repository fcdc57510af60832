#include "residue/residue.h"

namespace terfld {

void RESIDH(const int4&, const double&, const double&, const double&, const cplx&, const double&,
            const double&, const double&, const int4&, const int4&, const int4&, const int4&,
            const int4&, const F1<double, 20>&, const F1<double, 20>&, F2<double, 20, 20>&,
            F1<double, 100>&, F1<double, 100>&, F1<double, 100>&, int4& NA) {
  NA = 101;
}

}  // namespace terfld
