// The main program: reads the deck and starts the runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/types.h"

namespace terfld {

// What a deck came to, beyond its listing: what the command tells its
// caller through its exit status and standard error.
struct DeckOutcome {
  int4 inputErrors = 0;                  // the count of the listing's closing error line
  int runsNotMade = 0;                   // GO records refused ("*** RUN NOT MADE" lines)
  bool endedAtIterationLimit = false;    // a fatal limit ended the program
  std::vector<std::int64_t> recordsCut;  // records (from 1) with text beyond column 80
  bool valuesNotRun = false;             // values set after the last GO, which no run used
};

// MAIN: reads keyword records from the deck until STOP or the end of the
// input, starts a run at every GO, and ends the listing.
DeckOutcome MAIN();

// The exit status of the command for a deck: 0 when nothing above happened,
// 1 otherwise.
int exitStatus(const DeckOutcome& outcome);

// The one line for standard error that sums up the outcome, without its line
// end, e.g. "terfld: 2 input errors, 1 run not made; see the listing"; empty
// when the exit status is 0.
std::string outcomeSummary(const DeckOutcome& outcome);

// The warning for standard error of a record cut at column 80, without its
// line end.
std::string cutRecordWarning(std::int64_t record);

}  // namespace terfld
