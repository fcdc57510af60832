/*
 * Hands control to terfld::MAIN and exits with status 0 once it returns.
 */
#include "input/input.h"

int main() {
  terfld::MAIN();
  return 0;
}
