// The homogeneous field of a ground at any distance, and the fields of a
// mixed path of several grounds by Millington's method.
#pragma once

#include "common/types.h"
#include "listing/results.h"
#include "optics/optics.h"
#include "residue/residue.h"

namespace terfld {

// The methods a run asks for (IG: 0 all, positive the near zone alone,
// negative the residue series alone).
struct TableRange {
  int4 IG = 0;
};

// The near zone of one height pair, the same over every ground: the lower
// and the higher modified terminal height (m), the distance (km) from which
// the flat-earth series takes it (infinite: rays take it all), the
// flat-earth series' height coefficients, and the first distance of rays
// (km).
struct PairNearZone {
  cplx HLO, HHI;
  double flatFrom = 0;
  F1<cplx, 7> YD;
  F2<cplx, 3, 7> YR;
  double firstRay = 0;
};

// The near zone of the pair of modified heights HRM, HTM (m).
PairNearZone pairNearZone(const double& HRM, const double& HTM);

// The near-zone field of one pair over one ground at any distance: the
// flat-earth series, or rays from their first distance to the line-of-sight
// end. It reads and writes only this thread's shared areas, which must hold
// the run's values.
class NearZoneOfPair {
 public:
  NearZoneOfPair() = default;
  NearZoneOfPair(const PairNearZone& zone, const cplx& PSI0);
  // The field E (dB above 1 uV/m) at x km; false where the near zone's
  // method does not hold there.
  bool field(const double& x, double& E) const;
  // The distance (km) from which the flat-earth series takes it.
  double flatFrom() const { return zone_.flatFrom; }
  // The near zone that the search for the residue series' hand-over
  // compares with, on this object: none where the run asks for the residue
  // series alone (IG negative), which then holds from where it settles.
  NearZoneField comparedBy(const int4& IG) const;

 private:
  PairNearZone zone_;
  cplx PSI0_;
  RayPair rays_{};
};

// The homogeneous field of one ground, for the height pairs of a run, at
// any distance: the field its homogeneous table would give there.
class GroundField {
 public:
  // Once per run: the first modes of the ground of PSI0 and their height
  // gains at every terminal height (m) of the run.
  void findModes(const cplx& PSI0, const int4& ICALL, const int4& JR, const int4& JT,
                 const F1<double, 20>& HRM, const F1<double, 20>& HTM);
  // Or the modes a run has found over this ground already, with their
  // height gains at the run's heights.
  void useModes(const cplx& PSI0, const ResidueTables& modes);

  // Per height pair (LR, LT): the near zone over this ground, and where the
  // residue series takes over from it in each direction (finding the modes
  // that search needs).
  void beginPair(const TableRange& range, const PairNearZone& nearZone, const int4& LR,
                 const int4& LT);

  // The field E (dB above 1 uV/m) at x km from the transmitter, which stands
  // at the pair's transmitter height, or, exchanged, at its receiver height
  // (the receiver then at the transmitter's). False where no method the run
  // asks for holds at x. It reads and writes only this thread's shared
  // areas, which must hold the run's values (as findModes left them).
  bool field(const double& x, const bool& exchanged, double& E) const;

  // The method that gives the field at x km (transmitter at the pair's
  // transmitter height): the residue series from where it takes over, the
  // near zone's below.
  ResultMethod methodAt(const double& x) const;

 private:
  // One direction of the pair: the terminal gains of the modes and the
  // distance (km) from which the residue series holds (infinite: nowhere).
  struct Direction {
    TerminalGains gains;
    double residueFrom = 0;
  };
  Direction direction(const int4& LR, const int4& LT, const bool& exchanged);

  cplx PSI0_;
  ResidueTables modes_;
  TableRange range_;
  NearZoneOfPair nearZone_;
  Direction fromTransmitter_, exchanged_;
};

// What Millington's method gives at one distance: the sums from the
// transmitter (ET) and from the receiver (ER) and their mean E, dB above
// 1 uV/m, when every field of the sums holds; otherwise the first field
// that does not, by the section of its ground and its distance (km).
struct MillingtonSum {
  bool holds = true;
  double ET = 0, ER = 0, E = 0;
  int4 section = 0;
  double x = 0;
};

// The grounds of a mixed path, from the transmitter outward, and the
// Millington sums over them for the height pairs of a run.
class MixedPath {
 public:
  // The sections of PATH (two or more) with the ground term of each.
  void setGrounds(const GroundPath& PATH, const F1<cplx, 6>& PSI0);
  // Once per run, on its first height pair: the modes of every ground.
  void findModes(const int4& ICALL, const int4& JR, const int4& JT, const F1<double, 20>& HRM,
                 const F1<double, 20>& HTM);
  void beginPair(const TableRange& range, const int4& LR, const int4& LT,
                 const F1<double, 20>& HRM, const F1<double, 20>& HTM);
  // The sums with the receiver at d km from the transmitter.
  MillingtonSum at(const double& d) const;
  // The section under a receiver at d km: the last one that reaches it.
  int4 sectionAt(const double& d) const;

 private:
  double fieldOf(const int4& k, const double& x, const bool& exchanged, MillingtonSum& sum) const;

  int4 count_ = 0;
  F1<double, 5> boundary_;  // km from the transmitter to the end of section k < count_
  F1<cplx, 6> PSI0_;
  F1<GroundField, 6> grounds_;
  PairNearZone nearZone_;
};

}  // namespace terfld
