/*
 * Points the listing at a local string while a callback runs, then back at standard output, and
 * trims the closing line.
 */
#include "support/listingCapture.h"

#include <iostream>
#include <sstream>
#include <string_view>

#include "driver/listing.h"

namespace terfld::testing {

std::string captureListing(const std::function<void()>& body) {
  std::ostringstream out;
  setListingStream(out);
  resetListing();
  body();
  // Comes before the switch back so that its output is captured too.
  endListing();
  setListingStream(std::cout);
  resetListing();
  std::string bytes = out.str();
  constexpr std::string_view closing = "Stop - Program terminated.\r\n";
  if (bytes.ends_with(closing)) bytes.resize(bytes.size() - closing.size());
  return bytes;
}

}  // namespace terfld::testing
