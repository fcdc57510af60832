// Captures what the program writes to the listing while a piece of code
// runs, for tests that check print layouts.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace terfld::test {

// Runs body with the listing sent to a string, from the state at program
// start (no line open), and returns the bytes written, the last line ended
// (by a line feed) but without the closing line of the program. The listing
// goes back to standard output afterwards, also when body throws (the
// exception is passed on).
std::string captureListing(const std::function<void()>& body);

// The lines of a captured listing, without their line ends.
std::vector<std::string> listingLines(const std::string& bytes);

// The values of the E and D fields of a printed line, in order: mantissa
// ".ddd" with an optional minus sign and an exponent "E+dd", "D-dd" or,
// from 100 on, "+ddd" without the letter.
std::vector<double> exponentFields(const std::string& line);

}  // namespace terfld::test
