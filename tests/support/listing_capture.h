// The listing of a test, caught in a string: the printed lines (records
// after their carriage control), and patterns for the fields of a layout.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace terfld::test {

// Sends the listing to a string from construction (with no line open) and
// back to standard output at destruction.
class ListingCapture {
 public:
  ListingCapture();
  ~ListingCapture();
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  std::string bytes() const { return out_.str(); }
  // The text split at the line ends (a line feed, after a carriage return
  // or not); an empty line before a record with control 0 is an empty string.
  std::vector<std::string> lines() const;
  // How many printed lines end with the tag, or begin with the text.
  int countEndingWith(const std::string& tag) const;
  int countStartingWith(const std::string& start) const;

 private:
  std::ostringstream out_;
};

// Whole-string match of a regular expression (ECMAScript).
bool matches(const std::string& text, const std::string& pattern);

// Pattern of an Ew.7 field with scale factor 0: right-justified
// ".ddddddd" mantissa, a sign for negative values, exponent E+dd or E-dd.
std::string e7Field(int w);

}  // namespace terfld::test
