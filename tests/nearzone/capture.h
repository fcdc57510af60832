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

}  // namespace nearzone_capture
