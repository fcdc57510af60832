#include <algorithm>
#include <cmath>
#include <limits>

#include "common/areas.h"
#include "field/field.h"
#include "nearzone/nearzone.h"

namespace terfld {

namespace {

constexpr double nowhere = std::numeric_limits<double>::infinity();

}  // namespace

// The flat-earth series takes the near zone from where it holds, with its
// height coefficients formed once for the pair; rays take it closer in,
// from their first distance on.
PairNearZone pairNearZone(const double& HRM, const double& HTM) {
  PairNearZone z;
  z.HLO = cplx(std::min(HTM, HRM), 0.0);
  z.HHI = cplx(std::max(HTM, HRM), 0.0);
  z.flatFrom = flatEarthFrom(z.HLO.real(), z.HHI.real());
  if (std::isfinite(z.flatFrom)) YCALC(z.HLO, z.HHI, z.YD, z.YR);
  z.firstRay = firstRayDistance(z.HLO.real(), z.HHI.real());
  return z;
}

void GroundField::findModes(const cplx& PSI0, const int4& ICALL, const int4& JR, const int4& JT,
                            const F1<double, 20>& HRM, const F1<double, 20>& HTM) {
  PSI0_ = PSI0;
  findResidueTables(modes_, ICALL, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, JR, JT, HRM, HTM);
}

void GroundField::useModes(const cplx& PSI0, const ResidueTables& modes) {
  PSI0_ = PSI0;
  modes_ = modes;
}

NearZoneOfPair::NearZoneOfPair(const PairNearZone& zone, const cplx& PSI0)
    : zone_(zone), PSI0_(PSI0) {
  if (zone.flatFrom > zone.firstRay)
    rays_ = raysOfPair(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, zone.HLO, zone.HHI);
}

// The flat-earth series from where it holds, where its terms are below 5 %
// of its field; closer in, rays from their first distance up to the
// line-of-sight end, where both rays are found. The near zone is the same
// in either direction: it depends on the lower and the higher terminal only.
bool NearZoneOfPair::field(const double& x, double& E) const {
  const PairNearZone& z = zone_;
  if (x >= z.flatFrom) return flatEarthField(ATMCOM.DEL, PSI0_, z.HLO, z.HHI, z.YD, z.YR, x, E);
  if (x < z.firstRay || x >= rays_.DZ) return false;
  RayPair rays = rays_;  // the rays of this distance, on their geometry
  return rayField(rays, x, E) && std::isfinite(E);
}

NearZoneField NearZoneOfPair::comparedBy(const int4& IG) const {
  if (IG < 0) return {};
  return [this](const double& x, double& E) { return field(x, E); };
}

// The residue series holds from where it takes over from the near zone for
// this ground and pair of terminals (the distance the pair's homogeneous
// tables hand over at, whatever their range), unless the run asks for the
// near zone alone (IG positive); asked for alone (IG negative), from where
// it settles.
GroundField::Direction GroundField::direction(const int4& LR, const int4& LT,
                                              const bool& exchanged) {
  Direction d{terminalGains(modes_, LR, LT, exchanged), nowhere};
  if (range_.IG > 0) return d;
  const HandOver h = residueHandOver(modes_, LR, LT, exchanged,
                                     shortestTableDistance(TERMCOM.FREQ),
                                     nearZone_.comparedBy(range_.IG));
  return {h.gains, h.distance_km};
}

void GroundField::beginPair(const TableRange& range, const PairNearZone& nearZone,
                            const int4& LR, const int4& LT) {
  range_ = range;
  nearZone_ = NearZoneOfPair(nearZone, PSI0_);
  fromTransmitter_ = direction(LR, LT, false);
  exchanged_ = direction(LR, LT, true);
}

// The residue series from where it takes over; below, the near zone, unless
// the run asks for the residue series alone (IG negative).
bool GroundField::field(const double& x, const bool& exchanged, double& E) const {
  const Direction& d = exchanged ? exchanged_ : fromTransmitter_;
  if (x >= d.residueFrom) return residueField(modes_, d.gains, x, E);
  return range_.IG >= 0 && nearZone_.field(x, E);
}

ResultMethod GroundField::methodAt(const double& x) const {
  if (x >= fromTransmitter_.residueFrom) return ResultMethod::residue;
  return x >= nearZone_.flatFrom() ? ResultMethod::flatEarth : ResultMethod::rays;
}

}  // namespace terfld
