// Runs the terfld executable on a deck, for whole-program tests.
#pragma once

#include <string>

namespace terfld::test {

struct ProgramRun {
  std::string listing;  // standard output, byte for byte
  int status = -1;      // exit status: -1 when killed, 124 when still running after 120 s
};

// Feeds deck to the terfld executable on standard input, within a time
// limit that every deck of the tests meets by far (a hang shows as 124).
ProgramRun runTerfld(const std::string& deck);

// The text of a file (for decks and expected listings kept with the sources).
std::string readFile(const std::string& path);

// The example decks kept with the sources, each with its reviewed listing.
inline constexpr const char* exampleNames[] = {"default",         "sea_1mhz",  "vhf_elevated",
                                               "horizontal_land", "geometric", "mixed_path"};

// The text of examples/NAME.deck, and of its reviewed listing
// tests/optics/expected/NAME.lst.
std::string exampleDeck(const std::string& name);
std::string reviewedListing(const std::string& name);

}  // namespace terfld::test
