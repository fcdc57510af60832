// near_zone_domain_tool: the near-zone methods of one height pair against
// the exact references, for measuring where each holds.
//
//   near_zone_domain_tool FREQ EPSLON SIGMA IPOLRN h1 h2 d1 d2 ...
//
// Per distance (km): the flat-earth series (dB, and whether its own test
// keeps the row), the program's two rays (dB, and whether both were
// found), the exact two-ray field with its phase sensitivity (dB/rad), and
// the exact residue series (where it converges; else "-"). Without an
// atmosphere unless ANS (N-units) is set in the environment; REFMIN (km) is
// where the residue series' modes must converge (10 km unless set), and
// NOREF skips it. A fatal limit of a method is named on standard error.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "listing/listing.h"
#include "nearzone/nearzone.h"
#include "optics/optics.h"
#include "support/residue_reference.h"
#include "support/run_setup.h"
#include "support/two_ray_sphere.h"

using namespace terfld;

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr, "usage: near_zone_domain_tool FREQ EPSLON SIGMA IPOLRN h1 h2 d1 ...\n");
    return 2;
  }
  const double FREQ = std::atof(argv[1]), EPS = std::atof(argv[2]), SIG = std::atof(argv[3]);
  const int POL = std::atoi(argv[4]);
  const double h1 = std::atof(argv[5]), h2 = std::atof(argv[6]);
  std::vector<double> D;
  for (int i = 7; i < argc; ++i) D.push_back(std::atof(argv[i]));

  const double ANS = std::getenv("ANS") ? std::atof(std::getenv("ANS")) : 0.0;
  const test::ReferenceCase rc{.FREQ_MHz = FREQ, .EPSLON = EPS, .SIGMA_S_per_m = SIG, .IPOLRN = POL,
                               .hr_m = h1, .ht_m = h2, .ANS_N = ANS};
  test::ReferenceOptions ro;
  ro.minDistance_km = std::getenv("REFMIN") ? std::atof(std::getenv("REFMIN")) : 10.0;
  std::optional<test::ResidueReference> ref;
  if (!std::getenv("NOREF")) ref.emplace(rc, ro);

  const cplx PSI0 = test::setUpRun({FREQ, EPS, SIG, POL, ANS, 7.35, -1});
  const cplx HLO(modifiedHeight(std::min(h1, h2)), 0.0), HHI(modifiedHeight(std::max(h1, h2)), 0.0);
  F1<cplx, 7> YD;
  F2<cplx, 3, 7> YR;
  YCALC(HLO, HHI, YD, YR);
  RayPair rays = raysOfPair(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, HLO, HHI);
  std::printf("# %g MHz eps %g sigma %g pol %d  %g/%g m  AK %g  flatFrom %.3f firstRay %.3f DZ %.2f\n", FREQ,
              EPS, SIG, POL, h1, h2, RUNCOM.AK, flatEarthFrom(HLO.real(), HHI.real()),
              firstRayDistance(HLO.real(), HHI.real()), rays.DZ);
  std::printf("# km  flat(dB) ok  rays(dB) ok  tworay(dB) sens  ref(dB)\n");
  for (double d : D) {
    double EF = NAN, EG = NAN;
    YCALC(HLO, HHI, YD, YR);
    bool okF = false, okG = false;
    try {
      okF = flatEarthField(ATMCOM.DEL, PSI0, HLO, HHI, YD, YR, d, EF);
    } catch (const ProgramStop& s) {
      std::fprintf(stderr, "%g km flat: %s\n", d, s.limit);
    }
    try {
      RayPair r = rays;
      okG = d < r.DZ && rayField(r, d, EG);
    } catch (const ProgramStop& s) {
      std::fprintf(stderr, "%g km rays: %s\n", d, s.limit);
    }
    const test::TwoRayField t = test::twoRayField({FREQ, EPS, SIG, POL, h1, h2, d});
    std::printf("%9.4f %9.3f %d %9.3f %d %9.3f %7.2f", d, EF, okF, EG, okG, t.E, t.phaseSensitivity);
    if (ref) {
      const test::ReferenceField f = ref->field(d);
      if (f.status == test::ReferenceStatus::Converged) std::printf(" %9.3f", f.E_dBuV_per_m);
      else std::printf("         -");
    }
    std::printf("\n");
  }
  return 0;
}
