// Test support for the deck reader: a deck held in memory with the listing
// captured, the bytes a listing must have, built by hand from its records,
// and a run of the whole program on a deck.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "input/reader.h"
#include "support/listing_capture.h"

namespace terfld::test {

// The readers take their characters from `text` and the listing goes to
// `out`, both from program start, for the life of this object.
class DeckInMemory {
 public:
  explicit DeckInMemory(const std::string& text) : in_(text) { readDeckFrom(in_); }
  ~DeckInMemory() { readDeckFrom(std::cin); }
  DeckInMemory(const DeckInMemory&) = delete;
  DeckInMemory& operator=(const DeckInMemory&) = delete;
  std::string listing() const { return listing_.bytes(); }

 private:
  std::istringstream in_;
  ListingCapture listing_;
};

// The line end of the listing and its closing line.
inline const std::string kLineEnd = "\n";
inline const std::string kClosing = "Stop - Program terminated." + kLineEnd;

// The bytes of listing records by their carriage-control characters: a
// blank (or any character other than 0) starts a new line, 0 leaves one
// empty line first; the first record of the listing has no line to end.
inline std::string recordBytes(const std::vector<std::string>& records) {
  std::string bytes;
  bool lineOpen = false;
  for (const std::string& record : records) {
    const char control = record.empty() ? ' ' : record[0];
    if (lineOpen) bytes += kLineEnd;
    if (control == '0') bytes += kLineEnd;
    bytes += record.empty() ? std::string() : record.substr(1);
    lineOpen = true;
  }
  return bytes;
}

// A whole listing: the records, the end of the last line, the closing line.
inline std::string listingBytes(const std::vector<std::string>& records) {
  return records.empty() ? kClosing : recordBytes(records) + kLineEnd + kClosing;
}

inline std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The three records of the echo of `record` with the reading column `icol`:
// asterisks in marker positions max(icol, 1) to icol + 2 of 82.
inline std::vector<std::string> echoRecords(const std::string& record, int icol) {
  std::string marker(82, ' ');
  for (int j = std::max(icol, 1); j <= icol + 2; ++j) marker[j - 1] = '*';
  return {"0===> " + padded(record, 80), " ===>" + marker, " "};
}

// Records of a message followed by the echo of its record.
inline std::vector<std::string> messageRecords(const std::string& message,
                                               const std::string& record, int icol) {
  std::vector<std::string> records{message};
  for (std::string& r : echoRecords(record, icol)) records.push_back(std::move(r));
  return records;
}

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace terfld::test
