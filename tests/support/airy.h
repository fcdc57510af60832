// Airy's functions Ai and Ai' of a complex argument from their Maclaurin
// series, for tests: about 13 digits for |t| up to 5, where the largest
// terms reach 1e3. Ai(0) and Ai'(0) to 16 digits.
#pragma once

#include "common/types.h"

namespace terfld::test {

struct AiryValues {
  cplx ai;   // Ai(t)
  cplx aip;  // Ai'(t)
};
AiryValues airy(const cplx& t);

// Zeros of Ai and Ai' (from the Maclaurin series in 80-digit arithmetic).
inline constexpr double kAiZeros[9] = {-2.338107410459767, -4.087949444130970, -5.520559828095551,
                                       -6.786708090071759, -7.944133587120853, -9.022650853340981,
                                       -10.04017434155809, -11.00852430373326, -11.93601556323626};
inline constexpr double kAiPrimeZeros[9] = {-1.018792971647471, -3.248197582179837, -4.820099211178736,
                                            -6.163307355639486, -7.372177255047770, -8.488486734019721,
                                            -9.535449052433547, -10.52766039695741, -11.47505663348024};

}  // namespace terfld::test
