/*
 * The object's lifetime is the span of the capture, with the text gathered in its own stream. Each
 * line query splits that text afresh, so it also sees what was printed since the last one. Two
 * free helpers build and apply patterns for printed fields.
 */
#include "support/listing_capture.h"

#include <iostream>
// g++ 12 with the sanitizers sees a maybe-uninitialized member deep in
// <regex> (a false alarm of its own header), which -Werror would make fatal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "listing/listing.h"

namespace terfld::test {

ListingCapture::ListingCapture() {
  setListingStream(out_);
  resetListing();
}

ListingCapture::~ListingCapture() {
  setListingStream(std::cout);
  resetListing();
}

std::vector<std::string> ListingCapture::lines() const {
  const std::string text = out_.str();
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  // Text after the last line feed counts as a line; text ending in one adds no empty line.
  if (from < text.size()) out.push_back(text.substr(from));
  for (std::string& line : out)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return out;
}

int ListingCapture::countEndingWith(const std::string& tag) const {
  int n = 0;
  for (const std::string& line : lines()) n += line.ends_with(tag) ? 1 : 0;
  return n;
}

int ListingCapture::countStartingWith(const std::string& start) const {
  int n = 0;
  for (const std::string& line : lines()) n += line.starts_with(start) ? 1 : 0;
  return n;
}

bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

std::string e7Field(int w) {
  // Mantissa and exponent take 12 columns, so w must be at least 13: for 14, two blanks, or one
  // blank and a minus.
  const std::string positive(static_cast<std::size_t>(w - 12), ' ');
  const std::string negative(static_cast<std::size_t>(w - 13), ' ');
  return "(?:" + positive + "|" + negative + "-)\\.\\d{7}E[-+]\\d\\d";
}

}  // namespace terfld::test
