// Runs the terfld executable on a deck, for whole-program tests.
#pragma once

#include <string>

namespace terfld::test {

struct ProgramRun {
  std::string listing;  // standard output, byte for byte
  int status = -1;      // exit status (-1 when the program did not exit normally)
};

// Feeds deck to the executable at exePath on standard input.
ProgramRun runProgram(const std::string& exePath, const std::string& deck);

// The text of a file (for decks and expected listings kept with the sources).
std::string readFile(const std::string& path);

}  // namespace terfld::test
