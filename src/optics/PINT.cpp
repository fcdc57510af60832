/*
 * Gives a complex zero for every input, reading no argument.
 */
#include "optics/optics.h"

namespace terfld {

cplx PINT(const int4&, const cplx&, const int4&, const F1<cplx, 9>&) { return {}; }

}  // namespace terfld
