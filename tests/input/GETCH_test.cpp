// The character reader: records of 80 columns, upper case, the slash and
// the comment line, the echo of a record with its marker, the end of input.
#include <gtest/gtest.h>

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "input/deck_support.h"
#include "input/reader.h"

namespace terfld {
namespace {

using test::DeckInMemory;

// Every character GETCH delivers up to the end of the input (at most
// `limit`, so that a reader that never ends fails instead of hanging).
std::string allCharacters(std::size_t limit = 10000) {
  std::string chars;
  for (;;) {
    char CH;
    bool ISEOF;
    GETCH(CH, ISEOF);
    if (ISEOF || chars.size() == limit) return chars;
    chars += CH;
  }
}

// A record as GETCH delivers it: 80 columns, then the blank after column 80.
std::string delivered(const std::string& columns) { return test::padded(columns, 80) + " "; }

struct CharacterCase {
  std::string deck;
  std::string want;
  const char* source;
};

TEST(GETCH, DeliversRecordsAsColumns) {
  using std::string;
  const string eighty(80, 'A');
  const CharacterCase cases[] = {
      {"", "", "reader: an empty input ends at once"},
      {"ab\n", delivered("AB"), "reader: lower case turned to capitals, padded to 80, one blank after"},
      {"AB", delivered("AB"), "reader: an unterminated last line is still a record"},
      {"\n", delivered(""), "reader: an empty record is 80 blanks"},
      {"AB\r\n", delivered("AB"), "mended fault: the CR of a CR LF line end is no character"},
      {"AB\r\r\n", delivered("AB\r"), "only the one CR right before the line end is dropped"},
      {"A\rB\n", delivered("A\rB"), "a CR inside the record is an ordinary character"},
      {"A/BC\nD\n", "A " + delivered("D"),
       "reader: a slash comes as a blank, the rest of its record is skipped"},
      {eighty + "BBBBBBBBBBBBBBBBBBBB\nC\n", delivered(eighty) + delivered("C"),
       "reader: columns 81 onward of a long record are never seen"},
      {eighty + "\r\nC\n", delivered(eighty) + delivered("C"),
       "a CR LF after exactly 80 columns adds no column"},
      {string("\0a\xe9\xff{", 5) + "\n", delivered(string("\0A\xe9\xff{", 5)),
       "NUL and bytes 0x80-0xFF pass unchanged; only a to z are upper-cased"},
      {"FREQ\t2\t\tGO\n", delivered("FREQ 2  GO"),
       "mended fault: a tab is a blank in its one column, so tokens part and columns stay"},
      {"\xEF\xBB\xBF" "FREQ 2\n", delivered("FREQ 2"),
       "mended fault: a UTF-8 byte-order mark before the first record is not read"},
      {"\xEF\xBB\xBF" + eighty + "\nC\n", delivered(eighty) + delivered("C"),
       "the mark takes no column: 80 columns follow it"},
      {"GO\n\xEF\xBB\xBF" "FREQ 2\n", delivered("GO") + delivered("\xEF\xBB\xBF" "FREQ 2"),
       "a mark anywhere else is part of its record"},
      {"\xEF\xBB" "FREQ\n", delivered("\xEF\xBB" "FREQ"), "two bytes of a mark are no mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    DeckInMemory deck(c.deck);
    EXPECT_EQ(allCharacters(), c.want);
  }
}

// The records that hold text (anything but blanks, tabs and carriage
// returns) beyond column 80, by their numbers from 1; their first 80
// columns are read as ever.
TEST(GETCH, NotesTheRecordsCutAtColumnEighty) {
  using std::string;
  const string eighty(80, 'A');
  struct Case {
    string deck;
    std::vector<std::int64_t> cut;
    const char* source;
  };
  const Case cases[] = {
      {eighty + "\n", {}, "exactly 80 columns"},
      {eighty + "B\n", {1}, "one character in column 81"},
      {string(79, ' ') + "DMAX 1000\n", {1}, "a value across column 80"},
      {eighty + "   \t  \r\n", {}, "only blanks, tabs and a CR LF beyond column 80"},
      {eighty + string(2000, ' ') + "X\n", {1}, "text far beyond the 84 characters kept"},
      {eighty + string(2000, ' ') + "\n", {}, "blanks far beyond them"},
      {"GO\n" + eighty + "Z\nGO\n" + eighty + "Z", {2, 4}, "the second and the unterminated fourth"},
      {"\xEF\xBB\xBF" + eighty + "\n", {}, "a byte-order mark and 80 columns"},
      {"\xEF\xBB\xBF" + eighty + "Q\n", {1}, "a byte-order mark and 81 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    DeckInMemory deck(c.deck);
    allCharacters(100000);
    EXPECT_EQ(recordsCutAtColumn80(), c.cut);
  }
  DeckInMemory fresh("GO\n");
  EXPECT_TRUE(recordsCutAtColumn80().empty()) << "a new deck starts with none";
}

TEST(GETCH, EndOfInputStaysWithCodeZero) {
  DeckInMemory deck("A\n");
  allCharacters();
  for (int i = 0; i < 3; ++i) {
    char CH = 'x';
    bool ISEOF = false;
    GETCH(CH, ISEOF);
    EXPECT_TRUE(ISEOF);
    EXPECT_EQ(CH, '\0');
  }
}

TEST(UNGETC, DeliversTheSameCharacterAgain) {
  DeckInMemory deck("AB\n");
  char CH;
  bool ISEOF;
  GETCH(CH, ISEOF);
  GETCH(CH, ISEOF);
  EXPECT_EQ(CH, 'B');
  UNGETC();
  GETCH(CH, ISEOF);
  EXPECT_EQ(CH, 'B');
  GETCH(CH, ISEOF);
  EXPECT_EQ(CH, ' ');
}

// A stream buffer that delivers `text` and then fails with an exception,
// as a device read error does; the stream turns that into its bad state.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string text_;
};

// Regression: a stream that fails other than at its end must end the input,
// not deliver blank records forever. Characters read before the failure
// still form the record.
TEST(GETCH, ReadFailureEndsTheInput) {
  FailingBuffer buffer("GO");
  std::istream in(&buffer);
  readDeckFrom(in);
  EXPECT_EQ(allCharacters(), delivered("GO"));
  readDeckFrom(std::cin);

  std::istringstream broken("FREQ 2\n");
  broken.setstate(std::ios::badbit);
  readDeckFrom(broken);
  EXPECT_EQ(allCharacters(), "");
  readDeckFrom(std::cin);
}

struct CommentCase {
  std::string deck;
  std::vector<std::string> records;  // of the listing, with their control characters
  const char* source;
};

TEST(GETCH, PrintsTheTextAfterTwoSlashes) {
  const std::string blanks77(77, ' ');
  const CommentCase cases[] = {
      {"FREQ 10 // a note\n", {" +++ Comment: " + test::padded(" a note", 70)},
       "reader: columns 11 to 80, 70 characters with trailing blanks"},
      {"FREQ 10 / any text\n", {}, "reader: one slash prints nothing"},
      {"// Case Kept\n", {" +++ Comment: " + test::padded(" Case Kept", 78)},
       "hand: slashes in columns 1 and 2 give columns 3 to 80, as written (not upper-cased)"},
      {blanks77 + "//X\n", {" +++ Comment: X"}, "hand: slash in column 78, one character of text"},
      {blanks77 + " //\n", {}, "reader: a slash in column 79 leaves no column after the second"},
      {"A //\n", {" +++ Comment: " + std::string(76, ' ')},
       "hand: an empty comment is 76 blanks (columns 5 to 80)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    DeckInMemory deck(c.deck);
    allCharacters();
    EXPECT_EQ(deck.listing(), test::recordBytes(c.records));
  }
}

struct EchoCase {
  std::string deck;
  int reads;  // GETCH calls before ECHREC; -1 reads to the end of the input
  std::string record;
  int icol;
  const char* source;
};

TEST(ECHREC, MarksTheReadingColumn) {
  const std::string eighty(80, 'Q');
  const EchoCase cases[] = {
      {"XYZ\n", 3, "XYZ", 3, "reader: asterisks in marker positions 3 to 5"},
      {"XYZ\n", 1, "XYZ", 1, "reader: column 1 gives positions 1 to 3"},
      {"XYZ\n", 0, "", 0, "reader: before any read the record is blank, two asterisks"},
      {eighty + "\n", 80, eighty, 80, "hand: column 80 gives positions 80 to 82, the marker's end"},
      {eighty + "\n", 81, eighty, 0, "reader: after the blank past column 80 the record has ended"},
      {"AB/CD\n", 3, "AB/CD", 0, "reader: a slash ends the record: column 0"},
      {"XYZ\n", -1, "XYZ", 0, "reader: after the end of input the last record is shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    DeckInMemory deck(c.deck);
    if (c.reads < 0) allCharacters();
    for (int i = 0; i < c.reads; ++i) {
      char CH;
      bool ISEOF;
      GETCH(CH, ISEOF);
    }
    ECHREC();
    EXPECT_EQ(deck.listing(), test::recordBytes(test::echoRecords(c.record, c.icol)));
  }
}

}  // namespace
}  // namespace terfld
