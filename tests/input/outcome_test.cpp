// What a deck came to beyond its listing: the exit status, the summary line
// and the warning of a cut record, as the command writes them to standard
// error. Expected texts by hand from the counts.
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"

namespace terfld {
namespace {

struct OutcomeCase {
  DeckOutcome outcome;
  int status;
  const char* summary;
  const char* source;
};

TEST(DeckOutcome, StatusAndSummaryLine) {
  const OutcomeCase cases[] = {
      {{}, 0, "", "a clean deck: status 0 and nothing to say"},
      {{1, 0, false, {}}, 1, "terfld: 1 input error; see the listing", "one error: singular"},
      {{2, 1, false, {}}, 1, "terfld: 2 input errors, 1 run not made; see the listing",
       "the example of the issue"},
      {{0, 3, false, {}}, 1, "terfld: 3 runs not made; see the listing", "refused runs alone"},
      {{0, 0, true, {}}, 1, "terfld: a run ended at an iteration limit; see the listing",
       "an iteration limit alone"},
      {{0, 0, false, {4}}, 1, "terfld: 1 record cut at column 80; see the warnings above",
       "a cut record is not in the listing: the warnings tell"},
      {{0, 0, false, {2, 9}}, 1, "terfld: 2 records cut at column 80; see the warnings above",
       "two cut records"},
      {{5, 2, true, {1}}, 1,
       "terfld: 5 input errors, 2 runs not made, a run ended at an iteration limit, 1 record cut "
       "at column 80; see the listing and the warnings above",
       "everything at once, in this order"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(exitStatus(c.outcome), c.status);
    EXPECT_EQ(outcomeSummary(c.outcome), c.summary);
  }
}

TEST(DeckOutcome, WarningOfACutRecord) {
  EXPECT_EQ(cutRecordWarning(12),
            "terfld: warning: record 12 is longer than 80 columns; columns 81 on were ignored");
}

}  // namespace
}  // namespace terfld
