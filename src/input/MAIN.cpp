#include "input/input.h"

namespace terfld {

void MAIN() {}

}  // namespace terfld
