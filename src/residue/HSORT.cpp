#include "residue/residue.h"

namespace terfld {

// HSORT: copies the N heights H (m) into HS in ascending order and records in
// IX where each came from, HS(j) = H(IX(j)). A selection sort that exchanges
// the smallest remaining height into place: a later entry replaces the
// candidate only when strictly smaller, and the exchange may move an equal
// height behind its twin, so (5, 5, 1) gives IX = (3, 2, 1). The residue
// series files its results by IX, so this order is part of what it prints.
// N of 0 or below leaves HS and IX untouched.
void HSORT(const F1<double, 20>& H, F1<double, 20>& HS, F1<int4, 20>& IX, const int4& N) {
  for (int4 j = 1; j <= N; ++j) {
    HS(j) = H(j);
    IX(j) = j;
  }
  for (int4 j = 1; j <= N; ++j) {
    double v = HS(j);
    int4 k = j;
    for (int4 l = j; l <= N; ++l) {
      if (v > HS(l)) {
        v = HS(l);
        k = l;
      }
    }
    HS(k) = HS(j);
    HS(j) = v;
    const int4 from = IX(j);
    IX(j) = IX(k);
    IX(k) = from;
  }
}

}  // namespace terfld
