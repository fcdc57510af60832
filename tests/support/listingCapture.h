// Captures what the program writes to the listing while a piece of code
// runs, for tests that check print layouts.
#pragma once

#include <functional>
#include <string>

namespace terfld::testing {

// Runs body with the listing sent to a string, from the state at program
// start (no line open), and returns the bytes written, the last line ended
// (carriage return and line feed) but without the closing line of the
// program. The listing goes back to standard output afterwards.
std::string captureListing(const std::function<void()>& body);

}  // namespace terfld::testing
