#include "optics/optics.h"

namespace terfld {

int4 RAY(const double&, const double&, const double&, const int4&, F1<cplx, 9>&, const cplx&,
         const cplx&, const double&, const double&, const double&, const double&, F1<cplx, 9>&,
         F1<cplx, 3>&, F1<cplx, 3>&, F1<cplx, 3>&) {
  return 1;
}

}  // namespace terfld
