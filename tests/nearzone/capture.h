// Captures what the routines print, as the lines of the listing, from the
// state at program start (no line open).
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/listing.h"

namespace nearzone_capture {

class ListingCapture {
 public:
  ListingCapture() {
    terfld::setListingStream(out_);
    terfld::resetListing();
  }
  ~ListingCapture() {
    terfld::setListingStream(std::cout);
    terfld::resetListing();
  }
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  std::string text() const { return out_.str(); }

  // The printed lines: the text split at line ends.
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

  // How many printed lines end with the tag.
  int countEndingWith(const std::string& tag) const {
    int n = 0;
    for (const std::string& line : lines()) {
      if (line.size() >= tag.size() && line.compare(line.size() - tag.size(), tag.size(), tag) == 0)
        ++n;
    }
    return n;
  }

  // How many printed lines begin with the text.
  int countStartingWith(const std::string& start) const {
    int n = 0;
    for (const std::string& line : lines()) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  std::ostringstream out_;
};

// The numbers of the E fields (".1234567E+01", "-.12345E-03") of a printed
// line, in order.
inline std::vector<double> numbersOf(const std::string& line) {
  auto digit = [&](std::size_t k) { return k < line.size() && line[k] >= '0' && line[k] <= '9'; };
  std::vector<double> out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '.' || !digit(i + 1) || (i > 0 && digit(i - 1))) continue;
    std::size_t j = i + 1;
    while (digit(j)) ++j;
    const bool exponent = j + 3 < line.size() && line[j] == 'E' &&
                          (line[j + 1] == '+' || line[j + 1] == '-') && digit(j + 2) && digit(j + 3);
    if (!exponent) continue;
    const std::size_t start = i > 0 && line[i - 1] == '-' ? i - 1 : i;
    out.push_back(std::stod(line.substr(start, j + 4 - start)));
    i = j + 3;
  }
  return out;
}

}  // namespace nearzone_capture
