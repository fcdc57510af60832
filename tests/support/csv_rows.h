// The rows of the CSV file that the command writes for a deck (--csv), for
// tests that compare runs with each other at full precision.
#pragma once

#include <string>
#include <vector>

namespace terfld::test {

struct CsvRow {
  int run = 0;
  double EPSLON = 0, SIGMA = 0, HRR = 0, HTT = 0;
  char method = '?';
  double D = 0, E = 0, loss = 0;
};

struct CsvRun {
  std::vector<CsvRow> rows;
  std::string listing;  // standard output
  int status = -1;      // exit status
};

// Runs the command on deck with --csv and reads the file back.
CsvRun runWithCsv(const std::string& deck);

}  // namespace terfld::test
