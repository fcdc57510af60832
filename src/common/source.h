// The source that every field of the program stands for, the one
// normalisation of the flat-earth series, the residue series, the rays and
// the loss constant TLCON.
#pragma once

namespace terfld {

// A short vertical monopole on a perfectly conducting plane radiating
// 1 kW. A short dipole radiating P (W) in free space gives E r = sqrt(45 P)
// (volts); on the plane its image doubles the field, E r = sqrt(90 P), and
// P = 1000 W gives E0 r = 300 V: 300 mV/m at 1 km, 109.54 dB(uV/m). Each of
// the two rays of the image pair carries half of it, 150000 / R uV/m (R in
// km). This is the source of the established ground-wave curve sheets, and
// with it TLCON - E is the basic transmission loss.
inline constexpr double normalisationPower_kW = 1.0;

// E0^2 of that source, (uV/m)^2 km^2: (300000 uV/m at 1 km)^2. A field is
// E0 / d times the attenuation function and the height gains.
inline constexpr double sourceFieldSquared = 9.0E10;

}  // namespace terfld
