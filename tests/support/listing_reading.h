// Reads what the program writes to the listing: a capture of the bytes a
// piece of code prints, its lines, and the fields of printed records.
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

// True when line has the length of the template and the same character in
// every column where the template holds anything but '#' (any character).
bool fitsTemplate(const std::string& line, const std::string& pattern);

// A row of the result table, " ", 22X, F7.2, 7X, F7.2, 14X, F7.2: distance
// (km), field strength (dB above 1 uV/m) and basic transmission loss (dB).
struct TableRow {
  double D, E, loss;
};
// The row a line holds, if it is one.
bool tableRow(const std::string& line, TableRow& row);

}  // namespace terfld::test
