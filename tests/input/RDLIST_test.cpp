// The list reader: values, the range words FROM, TO, BY and STEP, the
// statuses, the skipped rest of a bad list and the key left for the caller.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "input/deck_support.h"
#include "input/reader.h"

namespace terfld {
namespace {

using test::DeckInMemory;

// Runs RDLIST on small decks held in memory and checks the values stored, their count, the status
// and the key the next read finds. Each table row gives a deck and its expected results. The deck
// becomes the readers' input, readList takes the list from it, and nextKey then reads on from the
// same position, so the two calls must stay in that order. That last key shows where the list
// reader stopped, which the values and status alone would not reveal.
struct ListCase {
  std::string deck;
  std::vector<double> values;  // LIST(1..N)
  int4 status;
  std::string nextKey;  // the caller's next key after the list; blank at the end of input
  const char* source;
  int4 NMAX = 20;
  bool LRANGE = true;
};

// N and IST start at -1, which no row expects, so a result the reader failed to set shows up as a
// mismatch. LIST has 20 elements, so NMAX must not exceed 20.
struct ListRead {
  F1<double, 20> LIST;
  int4 N = -1;
  int4 IST = -1;
};

ListRead readList(int4 NMAX = 20, bool LRANGE = true) {
  ListRead r;
  RDLIST(r.LIST, NMAX, r.N, r.IST, LRANGE);
  return r;
}

// The status is dropped because the text alone is compared. KEY has no terminating zero, so its
// length is passed and trailing blanks stay in the result.
std::string nextKey() {
  std::array<char, 8> KEY;
  int4 IST;
  RDKEY(KEY, IST);
  return std::string(KEY.data(), KEY.size());
}

// The blank after each number, the last included, lets a caller append a word directly: numbers(1,
// 21) + "GO" ends in "21 GO".
std::string numbers(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::to_string(i) + " ";
  return text;
}

// Needs a positive step, or the loop would not end. Whole numbers of this size are exact as
// doubles, so they can be compared with ==.
std::vector<double> counting(int from, int to, int by = 1) {
  std::vector<double> v;
  for (int i = from; i <= to; i += by) v.push_back(i);
  return v;
}

// Must stay above kLists, whose rows copy it during initialization in order of definition.
const std::vector<double> kHundreds = counting(100, 1000, 100);

// A range stores (end - start + step) / step values, truncated: 0 to 10 by 3 gives 13 / 3, so 4
// values, while by -1 gives -9 and stores none. The 0.1 row also pins repeated addition, since 6 *
// 0.1 would give 0.6000000000000001 instead of 0.6.
const ListCase kLists[] = {
    {"5 10 GO", {5, 10}, 0, "GO", "reader: two values, then the key"},
    {"5 10", {5, 10}, 1, "", "reader: the input ended after the list"},
    {"GO", {}, 0, "GO", "reader: a key at once gives an empty list"},
    {"FROM 0 TO 10 BY 3 GO", {0, 3, 6, 9}, 0, "GO", "reader: range example"},
    {"FROM 0 TO 10 BY 3 TO 20 BY 5 GO", {0, 3, 6, 10, 15, 20}, 0, "GO",
     "reader: the continuation starts from the end 10 and takes the 9 back"},
    {"FROM 10 TO 0 BY -5 GO", {10, 5, 0}, 0, "GO", "reader: a falling range"},
    {"FROM 0 TO 10 BY -1 GO", {}, 0, "GO", "reader: a count below 1 stores nothing, no error"},
    {"FROM 100 TO 1000 BY 100 GO", kHundreds, 0, "GO", "reader: range example"},
    {"100 TO 1000 BY 100 GO", kHundreds, 0, "GO", "reader: starts from the value before"},
    {"100 BY 100 TO 1000 GO", kHundreds, 0, "GO", "reader: BY before TO"},
    {"FROM 100 TO 1000 STEP 100 GO", kHundreds, 0, "GO", "reader: STEP is BY"},
    {"100 STEP 100 TO 1000 GO", kHundreds, 0, "GO", "reader: STEP as the first word"},
    {"FROM 0 XX 10 BY 5 GO", {0, 5, 10}, 0, "GO", "reader: any word is accepted after FROM"},
    {"1 2 FROM 10 TO 30 BY 10 GO", {1, 2, 10, 20, 30}, 0, "GO", "hand: values, then a range"},
    {"FROM 0 TO 0.7 BY 0.1 GO", {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6}, 0, "GO",
     "hand: count (0.7 + 0.1) / 0.1 = 7.999999999999999 truncates to 7; repeated addition"},
    {numbers(1, 21) + "GO", counting(1, 20), 2, "GO", "reader: 21 values, the 21st skipped"},
    {numbers(1, 25) + "\nFROM 1 TO 5 BY 1 7 GO", counting(1, 20), 2, "GO",
     "reader: the skipped rest includes numbers and range words"},
    {numbers(1, 18) + "FROM 19 TO 30 BY 1 GO", counting(1, 20), 2, "GO",
     "reader: a range that overfills the list"},
    {"FROM 100 TO 1000 HTT 5 GO", {}, 4, "GO",
     "reader: a second range word is required; HTT is taken as that word, 5 is skipped"},
    {"FROM 0 TO 10 GO", {}, 4, "", "reader: GO is taken as the second range word"},
    {"FROM 0 TO 10 TO 20 GO", {}, 4, "GO", "reader: the second word repeats the first"},
    {"0 BY 5 STEP 20 GO", {}, 4, "GO", "reader: STEP repeats BY; the 0 is taken back"},
    {"TO 10 BY 1 GO", {}, 4, "GO", "reader: no value before a range without FROM"},
    {"FROM 0 TO 10 BY 0 GO", {}, 4, "GO", "reader: a zero step"},
    {"FROM ABC", {}, 4, "ABC", "reader: no number after the range word"},
    {"FROM 0 5 GO", {}, 4, "GO", "reader: a number where a range word belongs"},
    {"5 1.5KM 7 GO", {5}, 3, "GO", "reader: a malformed number"},
    {"FROM 1.5KM TO 10 BY 1 GO", {}, 3, "GO", "reader: a malformed start"},
    {"FROM 0 TO ABC", {}, 3, "ABC", "reader: a missing number after the first word"},
    {"FROM 0 TO 10 BY", {}, 3, "", "reader: a missing number at the end of input"},
    {"1 TOTAL", {1}, 0, "TOTAL", "hand: TOTA is no range word; the whole key is left"},
    {"FROM 0 TO 10 BY -1E-300 GO", {}, 0, "GO",
     "hand: a count of about -1E301, beyond the 4-byte range below, stores nothing"},
    {"5 10 TO 20", {5, 10}, 0, "TO", "reader: without ranges the list ends at any word", 3, false},
    {"5 10", {5, 10}, 0, "", "reader: without ranges the end of input is no status", 3, false},
    {"1 2 3 4", {1, 2, 3}, 2, "", "reader: more than NMAX values", 3, false},
};

TEST(RDLIST, ValuesRangesAndStatuses) {
  for (const auto& c : kLists) {
    SCOPED_TRACE(std::string(c.source) + ": " + c.deck);
    // The deck must outlive both reads below, because its destructor points the readers back to
    // std::cin.
    DeckInMemory deck(c.deck + "\n");
    const ListRead r = readList(c.NMAX, c.LRANGE);
    EXPECT_EQ(r.IST, c.status);
    // Stops the test on a wrong count, since the loop below would otherwise index past the end of
    // c.values.
    ASSERT_EQ(r.N, static_cast<int4>(c.values.size()));
    for (int4 i = 1; i <= r.N; ++i) EXPECT_EQ(r.LIST(i), c.values[i - 1]) << "LIST(" << i << ")";
    EXPECT_EQ(nextKey(), test::padded(c.nextKey, 8));
  }
}

// A step so small that the count exceeds the 4-byte range fills the list
// and stops there, at once.
TEST(RDLIST, TinyStepFillsTheListAndStops) {
  // The count is about 10 / 1E-300 = 1E301. Unlike the row with step -1E-300, it is positive, so
  // the list fills and the status is 2.
  DeckInMemory deck("FROM 0 TO 10 BY 1E-300 GO\n");
  const ListRead r = readList();
  EXPECT_EQ(r.IST, 2);
  EXPECT_EQ(r.N, 20);
  EXPECT_EQ(r.LIST(1), 0.0);
  EXPECT_EQ(r.LIST(3), 2E-300) << "hand: 1E-300 + 1E-300 is exact";
  EXPECT_EQ(nextKey(), "GO      ");
}

}  // namespace
}  // namespace terfld
