// The end of the rays near grazing against the exact residue series: the
// rows just short of it are the field, and beyond it two rays part from
// the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "optics/optics.h"
#include "support/residue_reference.h"
#include "support/run_setup.h"
#include "support/two_ray_sphere.h"

namespace terfld {
namespace {

struct EndCase {
  double FREQ, EPSLON, SIGMA;
  int4 IPOLRN;
  double h1, h2;  // m, as read
  const char* source;
};

// Cases where the residue reference converges over the last tenth of the
// rays short of their end (without atmosphere: near the horizon of elevated
// pairs at VHF, and over most of the rays at MF).
const EndCase kEnds[] = {
    {30.0, 15.0, 0.005, 1, 1000.0, 1000.0, "30 MHz land, V: 0.21 dB off at 3.7 Fock angles"},
    {30.0, 15.0, 0.005, 2, 1000.0, 1000.0, "30 MHz land, H: 0.46 dB off at 3.6 Fock angles"},
    {100.0, 15.0, 0.005, 1, 50.0, 100.0, "100 MHz land, V: 0.13 dB off at 3.1 Fock angles"},
    {100.0, 70.0, 5.0, 1, 50.0, 100.0, "100 MHz sea, V, where the surface wave counts"},
    {300.0, 4.0, 0.001, 2, 50.0, 100.0, "300 MHz dry ground, H"},
    {3.0, 70.0, 5.0, 1, 1000.0, 1000.0, "3 MHz sea, V: 0.21 dB off at 3.5 Fock angles"},
    {1.0, 4.0, 0.001, 1, 100.0, 2000.0, "1 MHz dry ground, V: the rays with the surface wave"},
};

TEST(RaysEnd, RowsJustShortOfItAreTheField) {
  // The reference's exact field where it converges; 0.1 dB is the bound of
  // a row beside a hand-over. Rows in a null of the lobes, where a phase
  // error of 0.001 rad moves the two-ray field by more than 0.02 dB, say
  // nothing of the end and are left out. Beyond the end, nearer the
  // horizon, two rays part from the field by more than that bound: the
  // last fifth of the way from DEND to DZ reaches it in every case.
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.source);
    const cplx PSI0 = test::setUpRun({c.FREQ, c.EPSLON, c.SIGMA, c.IPOLRN, 0.0, 7.35, 0});
    const cplx HLO(modifiedHeight(std::min(c.h1, c.h2)), 0.0);
    const cplx HHI(modifiedHeight(std::max(c.h1, c.h2)), 0.0);
    RayPair r = raysOfPair(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, HLO, HHI);
    ASSERT_LT(r.DEND, r.DZ);
    ASSERT_GT(r.DEND, firstRayDistance(HLO.real(), HHI.real()));

    test::ReferenceCase rc;
    rc.FREQ_MHz = c.FREQ;
    rc.EPSLON = c.EPSLON;
    rc.SIGMA_S_per_m = c.SIGMA;
    rc.IPOLRN = c.IPOLRN;
    rc.hr_m = c.h1;
    rc.ht_m = c.h2;
    test::ReferenceOptions o;
    o.maxModes = 2500;
    o.minDistance_km = 0.9 * r.DEND;
    const test::ResidueReference reference(rc, o);

    int compared = 0;
    for (int k = 0; k < 10; ++k) {
      const double D = r.DEND * (0.9 + 0.1 * k / 10.0);
      const test::ReferenceField want = reference.field(D);
      if (want.status != test::ReferenceStatus::Converged) continue;
      const test::TwoRayField two =
          test::twoRayField({c.FREQ, c.EPSLON, c.SIGMA, c.IPOLRN, c.h1, c.h2, D});
      if (std::abs(two.phaseSensitivity) > 20.0) continue;
      double E = 0.0;
      ASSERT_TRUE(rayField(r, D, E)) << D;
      EXPECT_NEAR(E, want.E_dBuV_per_m, 0.1) << D << " km, DEND " << r.DEND << " km";
      ++compared;
    }
    EXPECT_GE(compared, 4);

    double worstBeyond = 0.0;
    for (int k = 0; k < 20; ++k) {
      const double D = r.DZ - (r.DZ - r.DEND) * (0.01 + 0.19 * k / 20.0);
      const test::ReferenceField want = reference.field(D);
      double E = 0.0;
      if (want.status != test::ReferenceStatus::Converged || !rayField(r, D, E)) continue;
      worstBeyond = std::max(worstBeyond, std::abs(E - want.E_dBuV_per_m));
    }
    EXPECT_GT(worstBeyond, 0.1) << "two rays are still the field near the horizon";
  }
}

}  // namespace
}  // namespace terfld
