#include "field/field.h"

namespace terfld {

// Section k ends where the lengths of sections 1..k add up to; the last
// section has no end.
void MixedPath::setGrounds(const GroundPath& PATH, const F1<cplx, 6>& PSI0) {
  count_ = PATH.count;
  double end = 0.0;
  for (int4 k = 1; k < count_; ++k) {
    end = end + PATH.sections(k).length_km;
    boundary_(k) = end;
  }
  PSI0_ = PSI0;
}

void MixedPath::findModes(const int4& ICALL, const int4& JR, const int4& JT,
                          const F1<double, 20>& HRM, const F1<double, 20>& HTM) {
  for (int4 k = 1; k <= count_; ++k) grounds_(k).findModes(PSI0_(k), ICALL, JR, JT, HRM, HTM);
}

void MixedPath::beginPair(const TableRange& range, const int4& LR, const int4& LT,
                          const F1<double, 20>& HRM, const F1<double, 20>& HTM) {
  nearZone_ = pairNearZone(HRM(LR), HTM(LT));
  for (int4 k = 1; k <= count_; ++k) grounds_(k).beginPair(range, nearZone_, LR, LT);
}

// A receiver exactly at the end of a section stands on that section: the
// next one reaches it with no length.
int4 MixedPath::sectionAt(const double& d) const {
  int4 k = 1;
  while (k < count_ && boundary_(k) < d) ++k;
  return k;
}

// The field of ground k at x km; once a field of the sums does not hold,
// the sums have no value and the rest are not formed.
double MixedPath::fieldOf(const int4& k, const double& x, const bool& exchanged,
                          MillingtonSum& sum) const {
  if (!sum.holds) return 0.0;
  double E = 0.0;
  if (!grounds_(k).field(x, exchanged, E)) {
    sum.holds = false;
    sum.section = k;
    sum.x = x;
  }
  return E;
}

// Millington's method for a receiver at d km, over the sections cut at d
// (sections 1..n reach it, n = sectionAt(d), each with a positive length;
// a section that begins at d or beyond drops out). With b(k) the end of
// section k, from the transmitter
//   ET = E1(b1) - E2(b1) + E2(b2) - E3(b2) + ... + En(d),
// and from the receiver, the sections in reverse order and the terminals'
// roles exchanged, the same with the distances d - b(k) from the receiver:
//   ER = En(d - b(n-1)) - E(n-1)(d - b(n-1)) + ... + E2(d - b1) - E1(d - b1) + E1(d);
// E = (ET + ER) / 2 in dB. Each Ek(x) is the homogeneous field of ground k
// at x km, which may be far shorter than the table's first distance.
MillingtonSum MixedPath::at(const double& d) const {
  const int4 n = sectionAt(d);
  MillingtonSum sum;
  for (int4 k = 1; k < n; ++k) {
    sum.ET = sum.ET + fieldOf(k, boundary_(k), false, sum);
    sum.ET = sum.ET - fieldOf(k + 1, boundary_(k), false, sum);
  }
  sum.ET = sum.ET + fieldOf(n, d, false, sum);
  for (int4 k = n - 1; k >= 1; --k) {
    const double x = d - boundary_(k);
    sum.ER = sum.ER + fieldOf(k + 1, x, true, sum);
    sum.ER = sum.ER - fieldOf(k, x, true, sum);
  }
  sum.ER = sum.ER + fieldOf(1, d, true, sum);
  sum.E = (sum.ET + sum.ER) / 2.0;
  return sum;
}

}  // namespace terfld
