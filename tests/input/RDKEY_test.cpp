// The token readers: keys, real and integer values with their statuses,
// the number syntax, and the pushed-back key.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "input/deck_support.h"
#include "input/reader.h"

namespace terfld {
namespace {

using test::DeckInMemory;

// Runs the token readers RDKEY, RDREAL, RDINT and RDBACK on small decks held in memory. The
// readers take no source argument: they read from the deck installed last, so a test builds its
// DeckInMemory before the first read. Successive reads go on from where the last one stopped,
// which makes the order of calls inside a test part of what is checked. The helpers turn the
// output arguments into a struct, and two tables drive the number syntax and the rounding to
// integers.
struct KeyRead {
  std::string key;
  int4 status;
};

// L is the length of the key buffer handed to the reader, which cuts or pads the token to fit.
// FREQUENCY comes back as FREQ for 4, FREQUENC for 8, and with three blanks behind it for 12.
template <std::size_t L = 8>
KeyRead readKey() {
  std::array<char, L> KEY;
  // A reader that did not pad a short key with blanks would leave question marks behind, and a
  // comparison such as the one with GO and six blanks would fail.
  KEY.fill('?');
  // The tests expect statuses 0, 1 and 2, so -1 shows up a reader that never sets its status.
  int4 IST = -1;
  RDKEY(KEY, IST);
  return {std::string(KEY.data(), L), IST};
}

struct RealRead {
  double value;
  int4 status;
};

RealRead readReal() {
  // A read without a number is expected to give 0.0, not to leave the variable alone; -99.0 makes
  // the difference visible.
  double VALUE = -99.0;
  int4 IST = -1;
  RDREAL(VALUE, IST);
  return {VALUE, IST};
}

TEST(RDKEY, ReadsKeysAndStopsBeforeNumbers) {
  DeckInMemory deck("freq 2\n  FREQUENCY .5 -1 +3 GO\n");
  KeyRead k = readKey();
  EXPECT_EQ(k.key, "FREQ    ") << "lower case is turned to capitals";
  EXPECT_EQ(k.status, 0);
  EXPECT_EQ(readReal().value, 2.0);
  k = readKey();
  EXPECT_EQ(k.key, "FREQUENC") << "an eight-character key keeps the first eight";
  EXPECT_EQ(k.status, 0);
  // Each number is met twice: the key read reports status 1 and a blank key without consuming it,
  // then the real read takes the same token.
  for (double want : {0.5, -1.0, 3.0}) {
    k = readKey();
    EXPECT_EQ(k.status, 1) << "a token starting with a point or a sign is a number";
    EXPECT_EQ(k.key, "        ");
    EXPECT_EQ(readReal().value, want) << "the number was left in the deck";
  }
  EXPECT_EQ(readKey().key, "GO      ");
  for (int i = 0; i < 2; ++i) {
    k = readKey();
    EXPECT_EQ(k.status, 2) << "every read after the end of input";
    EXPECT_EQ(k.key, "        ");
  }
}

TEST(RDKEY, TokenOfEightyColumnsEndsAtTheRecord) {
  // The leading K makes this a key; 79 digits bring it to exactly 80 characters. No blank follows
  // it on the first record, so only the end of the record can part it from GO.
  const std::string eighty = "K" + std::string(79, '7');
  DeckInMemory deck(eighty + "\nGO\n" + eighty + "MORE THAN EIGHTY\nSTOP\n");
  EXPECT_EQ(readKey<80>().key, eighty) << "a full record is one token of 80 characters";
  EXPECT_EQ(readKey().key, "GO      ") << "the next token starts on the next record";
  EXPECT_EQ(readKey<80>().key, eighty) << "columns 81 onward are never seen";
  EXPECT_EQ(readKey().key, "STOP    ");
}

TEST(RDBACK, RepeatsTheWholeLastKey) {
  DeckInMemory deck("FREQUENCY 5\n");
  // The short buffer comes first on purpose: if only the four characters delivered were pushed
  // back, the read of twelve could not return FREQUENCY.
  EXPECT_EQ(readKey<4>().key, "FREQ");
  RDBACK();
  EXPECT_EQ(readKey<12>().key, "FREQUENCY   ") << "the key buffer keeps the whole token";
  RDBACK();
  const KeyRead again = readKey();
  EXPECT_EQ(again.key, "FREQUENC");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(readReal().value, 5.0) << "RDBACK consumed nothing";
}

// No key was ever read from this deck, so the push-back has only the end status to repeat and must
// not turn it into a blank key with status 0.
TEST(RDBACK, RepeatsTheEndOfInput) {
  DeckInMemory deck("");
  EXPECT_EQ(readKey().status, 2);
  RDBACK();
  EXPECT_EQ(readKey().status, 2);
}

// Rows with status 2 expect the value 0.0, which 1E-400 also gives with status 0, so only the
// status tells a rejected token from a true zero.
struct NumberCase {
  const char* token;
  double value;
  int4 status;
  const char* source;
};

// Expected values are C++ literals, converted by the compiler, not by the
// library the reader uses; every one is the correctly rounded double.
const NumberCase kNumbers[] = {
    {"1.5E3", 1500.0, 0, "reader: exponent by E"},
    {"1.5D3", 1500.0, 0, "reader: exponent by D"},
    {"1.5+3", 1500.0, 0, "reader: exponent by a sign alone"},
    {"1500", 1500.0, 0, "reader: an integer"},
    {"1.5e3", 1500.0, 0, "reader: lower-case e, capitalised by the character reader"},
    {"1.5d+03", 1500.0, 0, "reader: D with a signed exponent"},
    {"1.5-3", 1.5E-3, 0, "reader: 1.5-3 means 1.5E-3"},
    {"15-3", 15E-3, 0, "hand: a sign exponent after an integer mantissa"},
    {"1,5", 0.0, 2, "mended fault: a comma inside a number is malformed (it read as 1.0)"},
    {"0,005", 0.0, 2, "mended fault: SIGMA 0,005 read as 0, a perfect dielectric"},
    {"1,000", 0.0, 2, "mended fault: DMAX 1,000 read as 1 km"},
    {"1.5,", 0.0, 2, "mended fault: a comma at the end of a number is malformed"},
    {"1.5E3,7", 0.0, 2, "mended fault: a comma after the exponent is malformed"},
    {"5,ABC", 0.0, 2, "mended fault: nothing after a comma is ignored any more"},
    {"-2.5", -2.5, 0, "reader: a sign"},
    {"+.5", 0.5, 0, "hand: a sign and a leading point"},
    {"5.", 5.0, 0, "hand: a trailing point"},
    {"0.1", 0.1, 0, "hand: the double nearest to 0.1"},
    {"123456789012345678901234567890", 123456789012345678901234567890.0, 0,
     "hand: 30 digits, correctly rounded"},
    {"9007199254740993", 9007199254740992.0, 0,
     "hand: 2^53 + 1 is halfway; the tie goes to the even neighbour 2^53"},
    {"1E-400", 0.0, 0, "decision: below the smallest denormal the nearest double is zero"},
    {"4.9406564584124654E-324", 4.9406564584124654E-324, 0, "hand: the smallest denormal"},
    {"1.7976931348623157E308", 1.7976931348623157E308, 0, "hand: the largest double"},
    {"1.5KM", 0.0, 2, "reader: another character makes it malformed"},
    {"1.2.3", 0.0, 2, "reader: a second point"},
    {"1.5E", 0.0, 2, "reader: an exponent letter without digits"},
    {"1.5E+", 0.0, 2, "hand: an exponent sign without digits"},
    {"1.5+", 0.0, 2, "hand: a sign exponent without digits"},
    {"1.5E,3", 0.0, 2, "hand: a comma where the exponent digits belong"},
    {"1.5E3.0", 0.0, 2, "hand: a point in the exponent"},
    {"1.5ED3", 0.0, 2, "hand: two exponent letters"},
    {"1.5++3", 0.0, 2, "hand: two exponent signs"},
    {"1E400", 0.0, 2, "reader: beyond the range of doubles"},
    {"-1E400", 0.0, 2, "reader: beyond the range of doubles, negative"},
    {"1.8E308", 0.0, 2, "hand: just above the largest double"},
    {"+", 0.0, 2, "decision: a sign alone is malformed, not zero"},
    {"-", 0.0, 2, "decision: a sign alone is malformed, not zero"},
    {".", 0.0, 2, "decision: a point alone is malformed, not zero"},
    {"-.", 0.0, 2, "decision: a sign and a point are malformed, not zero"},
    {"-.E5", 0.0, 2, "decision: an exponent without mantissa digits"},
    {"-,5", 0.0, 2, "decision: a comma after a sign is malformed"},
};

TEST(RDREAL, NumberSyntax) {
  for (const auto& c : kNumbers) {
    SCOPED_TRACE(std::string(c.source) + ": " + c.token);
    // The GO behind the token shows where reading stopped. If 1.5E,3 were given up at the comma,
    // the next key read would meet the rest of it instead of GO.
    DeckInMemory deck(std::string(c.token) + " GO\n");
    const RealRead r = readReal();
    EXPECT_EQ(r.status, c.status);
    // The comparison is exact because the table holds correctly rounded doubles; a tolerance would
    // hide an error in the last bit.
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(readKey().key, "GO      ") << "the whole token was consumed";
  }
}

TEST(RDREAL, EightyDigits) {
  // The digits fill the whole record, so the number ends without a blank after it.
  DeckInMemory deck(std::string(80, '9') + "\n");
  const RealRead r = readReal();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.value, 1E80) << "hand: 10^80 - 1 rounds to the double nearest 10^80";
}

TEST(RDREAL, KeepsTheSignOfZero) {
  for (const char* token : {"-0", "-1E-400"}) {
    SCOPED_TRACE(token);
    DeckInMemory deck(std::string(token) + "\n");
    const RealRead r = readReal();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, 0.0);
    // Negative zero compares equal to 0.0, so the check above passes for either sign and only the
    // sign bit can tell them apart.
    EXPECT_TRUE(std::signbit(r.value)) << "hand: a negative value that rounds to zero";
  }
}

TEST(RDREAL, LeavesAKeyInTheDeck) {
  DeckInMemory deck("ABC 5\n");
  RealRead r = readReal();
  EXPECT_EQ(r.status, 1) << "reader: a token starting with a letter is no number";
  EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(readKey().key, "ABC     ") << "and is the next key";
  EXPECT_EQ(readReal().value, 5.0);
  // Status 1 covers both a key and the end of the input here; a caller tells them apart by reading
  // a key next, which gives status 2 at the end.
  r = readReal();
  EXPECT_EQ(r.status, 1) << "reader: the end of the input";
  EXPECT_EQ(r.value, 0.0);
}

struct IntegerCase {
  const char* token;
  int4 value;
  int4 status;
  const char* source;
};

// The range applies to the rounded value: 2147483647.4 becomes 2147483647 and is accepted, while
// 2147483647.5 becomes 2147483648 and is refused with 0 and status 2.
const IntegerCase kIntegers[] = {
    {"1.6", 2, 0, "reader: rounded to the nearest integer"},
    {"2.5", 3, 0, "reader: a half rounds away from zero"},
    {"-2.5", -3, 0, "reader: a negative half rounds away from zero"},
    {"0.4", 0, 0, "reader: rounds down to zero"},
    {"-0.4", 0, 0, "hand: rounds to zero from below"},
    {"0.5", 1, 0, "hand: the smallest half"},
    {"-1.5", -2, 0, "hand: rint would give the even -2 too; -2.5 above tells them apart"},
    {"3.0E9", 0, 2, "reader: beyond a 4-byte integer"},
    {"2147483647", 2147483647, 0, "hand: the largest 4-byte integer"},
    {"-2147483648", -2147483647 - 1, 0, "hand: the smallest 4-byte integer"},
    {"2147483647.4", 2147483647, 0, "hand: rounds down to the largest"},
    {"2147483647.5", 0, 2, "hand: rounds up beyond the largest"},
    {"-2147483648.5", 0, 2, "hand: rounds down beyond the smallest"},
    {"1E300", 0, 2, "hand: wider than the 80 columns of F80.0"},
    {"ABC", 0, 1, "reader: no number"},
    {"1.5KM", 0, 2, "reader: malformed"},
};

TEST(RDINT, RoundsHalvesAwayFromZero) {
  for (const auto& c : kIntegers) {
    SCOPED_TRACE(std::string(c.source) + ": " + c.token);
    // A fresh deck for each row keeps a token left unread, such as ABC, from reaching the next
    // row.
    DeckInMemory deck(std::string(c.token) + "\n");
    // No row expects -99, so a refused read must really store 0 to pass.
    int4 IVALUE = -99;
    int4 IST = -1;
    RDINT(IVALUE, IST);
    EXPECT_EQ(IVALUE, c.value);
    EXPECT_EQ(IST, c.status);
  }
}

}  // namespace
}  // namespace terfld
