// residue_reference_tool: the exact residue-series field of one case at the
// distances listed, for measurements of the program's methods against it.
//
//   residue_reference_tool [--freq MHz] [--eps EPSLON] [--sigma S/m] [--pol 1|2]
//       [--hr m] [--ht m] [--ans N] [--hscale km] [--e0sq (uV/m)^2] [--modes N]
//       [--tol T] [--dmin km] d1 d2 ...
//
// Prints the case, the modes found and the distance from which they
// converge, then per distance: km, dB(uV/m), modes, tail, status.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/residue_reference.h"

namespace {

const char* statusName(terfld::test::ReferenceStatus s) {
  switch (s) {
    case terfld::test::ReferenceStatus::Converged: return "converged";
    case terfld::test::ReferenceStatus::TooFewModes: return "too-few-modes";
    case terfld::test::ReferenceStatus::Cancellation: return "cancellation";
  }
  return "?";
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "residue_reference_tool: %s\n", why);
  std::fprintf(stderr,
               "usage: residue_reference_tool [--freq MHz] [--eps E] [--sigma S] [--pol 1|2] [--hr m] "
               "[--ht m] [--ans N] [--hscale km] [--e0sq X] [--modes N] [--tol T] [--dmin km] d1 d2 ...\n");
  std::exit(2);
}

double number(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0') usage((std::string("not a number: ") + text).c_str());
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  terfld::test::ReferenceCase c;
  terfld::test::ReferenceOptions o;
  std::vector<double> distances;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) usage(("no value after " + a).c_str());
      const double v = number(argv[++i]);
      if (a == "--freq") c.FREQ_MHz = v;
      else if (a == "--eps") c.EPSLON = v;
      else if (a == "--sigma") c.SIGMA_S_per_m = v;
      else if (a == "--pol") c.IPOLRN = static_cast<int>(v);
      else if (a == "--hr") c.hr_m = v;
      else if (a == "--ht") c.ht_m = v;
      else if (a == "--ans") c.ANS_N = v;
      else if (a == "--hscale") c.HSCALE_km = v;
      else if (a == "--e0sq") c.E0sq = v;
      else if (a == "--modes") o.maxModes = static_cast<int>(v);
      else if (a == "--tol") o.tolerance = v;
      else if (a == "--dmin") o.minDistance_km = v;
      else usage(("unknown option " + a).c_str());
    } else {
      distances.push_back(number(argv[i]));
    }
  }
  const auto t0 = std::chrono::steady_clock::now();
  const terfld::test::ResidueReference ref(c, o);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("# FREQ %g MHz  EPSLON %g  SIGMA %g S/m  IPOLRN %d  HR %g m  HT %g m  ANS %g  HSCALE %g km  E0^2 %g\n",
              c.FREQ_MHz, c.EPSLON, c.SIGMA_S_per_m, c.IPOLRN, c.hr_m, c.ht_m, c.ANS_N, c.HSCALE_km, c.E0sq);
  std::printf("# %d modes in %.2f s%s; converged to %g from %.3f km\n", ref.modeCount(), seconds,
              ref.searchFailed() ? " (the mode search stopped short)" : "", o.tolerance,
              ref.validFrom_km());
  std::printf("# km  dB(uV/m)  modes  tail  status\n");
  for (double d : distances) {
    const auto f = ref.field(d);
    std::printf("%.4f %.4f %d %.2e %s\n", d, f.E_dBuV_per_m, f.modes, f.tail, statusName(f.status));
  }
  return 0;
}
