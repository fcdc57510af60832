#include "support/listing_capture.h"

#include <iostream>
#include <regex>
#include <sstream>
#include <string_view>

#include "driver/listing.h"

namespace terfld::test {

std::string captureListing(const std::function<void()>& body) {
  std::ostringstream out;
  setListingStream(out);
  resetListing();
  try {
    body();
  } catch (...) {
    setListingStream(std::cout);
    resetListing();
    throw;
  }
  endListing();
  setListingStream(std::cout);
  resetListing();
  std::string bytes = out.str();
  constexpr std::string_view closing = "Stop - Program terminated.\n";
  if (bytes.ends_with(closing)) bytes.resize(bytes.size() - closing.size());
  return bytes;
}

}  // namespace terfld::test

namespace terfld::test {

std::vector<std::string> listingLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::vector<double> exponentFields(const std::string& line) {
  static const std::regex field(R"((-?)\.([0-9]+)(?:[ED]([+-][0-9]{2})|([+-][0-9]{3})))");
  std::vector<double> values;
  for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it) {
    const std::smatch& m = *it;
    const std::string exponent = m[3].matched ? m[3].str() : m[4].str();
    values.push_back(std::stod(m[1].str() + "0." + m[2].str() + "E" + exponent));
  }
  return values;
}

}  // namespace terfld::test
