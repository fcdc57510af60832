// The source of every expected field of the tests, derived here apart from
// the program: a short vertical monopole on a perfectly conducting plane
// radiating P = 1 kW. A short dipole radiating P (W) in free space gives
// E r = sqrt(45 P) V (120 pi ohm for free space, radiation resistance
// 80 pi^2 (l / lambda)^2); on the plane its image doubles the field, so
// E r = sqrt(90 P) = 300 V: 300 mV/m at 1 km. Each ray of the pair, the
// dipole's and its image's, carries half of it, 150 mV/m at 1 km.
#pragma once

namespace terfld::test {

// E0^2 in (uV/m)^2 km^2: (E r)^2 = 90 P V^2 with P = 1000 W, times 1E12
// (uV/V)^2 over 1E6 (m/km)^2. 9.0E10; 10 log10 of it is 109.54 dB.
inline constexpr double kMonopoleFieldSquared = 90.0 * 1000.0 * 1.0E6;

// How that source enters a residue series whose spreading over the sphere is
// 1/sin(d/a): for a perfect conductor and the linear profile the series
//   sum_m exp(-1000 d i k (S - 1)) / (-2 S FID) (k^3 E0^2 c)^(1/2)
// is Fock's attenuation function V(X) times E0/d exactly when
// c = 2 pi 10^6 m / a, with a = 1/1.57E-7 m: the sum's terms carry
// a^(1/3) k^(1/3) and 1/sin(d/a) carries a where E0/d asks for 2 pi 10^6 m.
inline constexpr double kResidueSpreading = 2.0 * 3.14159265358979323846 * 0.157;

}  // namespace terfld::test
