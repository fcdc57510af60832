/*
 * Turns the output of a callback into data a test can compare. The captured bytes are split into
 * lines, and a line is then scanned for exponent fields anywhere in it, or held against the fixed
 * columns of a table row. The readers keep no state between calls; a line that does not fit gives
 * an empty vector or false.
 */
#include "support/listing_reading.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string_view>

#include "listing/listing.h"
#include "support/listing_capture.h"

namespace terfld::test {

std::string captureListing(const std::function<void()>& body) {
  std::string bytes;
  {
    // The inner block bounds the capture: its destructor restores standard output, also when body
    // throws.
    ListingCapture capture;
    body();
    endListing();
    bytes = capture.bytes();
  }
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
  const auto digitAt = [&](std::size_t i) {
    return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
  };
  const auto signAt = [&](std::size_t i) { return i < line.size() && (line[i] == '+' || line[i] == '-'); };
  std::vector<double> values;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '.' || !digitAt(i + 1)) continue;
    std::size_t end = i + 1;
    while (digitAt(end)) ++end;
    const std::string mantissa = line.substr(i + 1, end - i - 1);
    std::size_t exponentAt = end;  // sign of the exponent
    if (end < line.size() && (line[end] == 'E' || line[end] == 'D')) ++exponentAt;
    // Without a letter the exponent has three digits: .1234567+102 against .1234567E+02.
    const std::size_t exponentDigits = exponentAt == end ? 3 : 2;
    bool isField = signAt(exponentAt);
    for (std::size_t k = 1; k <= exponentDigits; ++k) isField = isField && digitAt(exponentAt + k);
    if (!isField) continue;
    const bool negative = i > 0 && line[i - 1] == '-';
    const std::string exponent = line.substr(exponentAt, exponentDigits + 1);
    // std::stod reads no D exponent and needs the letter, so the number is rebuilt: -.25D+03
    // becomes -0.25E+03, which is -250.
    values.push_back(std::stod((negative ? "-0." : "0.") + mantissa + "E" + exponent));
    // Rests on the last exponent digit; the loop's increment then steps past the field.
    i = exponentAt + exponentDigits;
  }
  return values;
}

bool fitsTemplate(const std::string& line, const std::string& pattern) {
  if (line.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (pattern[i] != '#' && pattern[i] != line[i]) return false;
  return true;
}

bool tableRow(const std::string& line, TableRow& row) {
  static const std::string pattern =
      std::string(22, ' ') + "#######" + std::string(7, ' ') + "#######" + std::string(14, ' ') + "#######";
  if (!fitsTemplate(line, pattern)) return false;
  double values[3];
  // Start columns of the '#' groups: 22 + 7 + 7 = 36 and 36 + 7 + 14 = 57.
  const std::size_t at[3] = {22, 36, 57};
  for (int k = 0; k < 3; ++k) {
    const std::string field = line.substr(at[k], 7);
    char* end = nullptr;
    values[k] = std::strtod(field.c_str(), &end);
    // Rejects a blank field or one with characters left after the number; strtod itself skips
    // leading blanks. The caller's row is then left unchanged.
    if (end == field.c_str() || *end != '\0') return false;
  }
  row = {values[0], values[1], values[2]};
  return true;
}

}  // namespace terfld::test
