#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing.h"
#include "input/reader.h"

namespace terfld {

const Layout COMMENT_LINE{R"L((" +++ Comment: ", A))L"};
const Layout ECHO_RECORD{R"L(("0===> ", A))L"};
const Layout ECHO_MARKER{R"L((" ===>", A, /, 1X))L"};

namespace {

constexpr int4 RECLEN = 80;  // columns of a record

struct GETCH_SAVE {            // the character reader, shared by GETCH, UNGETC and ECHREC
  std::istream* in = &std::cin;  // the deck; tests swap it through readDeckFrom
  std::array<char, RECLEN> LINE = blankRecord();  // the current record, read by GETCH
  int4 ICOL = 0;       // column of the last character delivered; 0: a record has just ended
  bool NEWREC = true;  // the next GETCH reads a new record
  bool ATEOF = false;  // the end of the input has been met; stays set
  std::int64_t records = 0;               // records read so far
  std::vector<std::int64_t> recordsCut;   // those with text beyond column 80, in order

  static std::array<char, RECLEN> blankRecord() {
    std::array<char, RECLEN> line;
    line.fill(' ');
    return line;
  }
};
thread_local GETCH_SAVE getch;  // per thread, like the shared areas

// A UTF-8 byte-order mark, which editors may put at the start of a file.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Beyond column 80 only blanks, tabs and carriage returns are no text.
bool hasText(std::string_view chars) {
  return chars.find_first_not_of(" \t\r") != std::string_view::npos;
}

// Skips the rest of a line that is longer than the characters kept, in
// chunks, up to and with its line end; whether any of it is text.
bool skipRestOfLine(std::istream& in) {
  bool text = false;
  char chunk[1024];
  for (;;) {
    in.get(chunk, sizeof chunk, '\n');
    text = text || hasText(std::string_view(chunk, static_cast<std::size_t>(in.gcount())));
    if (in.bad() || in.eof()) return text;
    in.clear();  // a chunk of nothing sets the fail flag: the line end is next
    if (in.peek() == '\n') {
      in.ignore();
      return text;
    }
  }
}

// Reads the next record into LINE: its first 80 characters, blank-padded,
// each tab as a blank (a tab separates tokens, and the echo of the record
// keeps its columns). A byte-order mark before the first record is not part
// of it. One carriage return right before the line end belongs to a CR LF
// line end, not to the record, and is dropped. A read that delivers
// nothing, whether at the end of the input or through a failing stream,
// ends the input: a stream that has failed once would otherwise deliver
// endless blank records. A read that fails after some characters keeps them
// as the record. At most 84 characters are kept (a mark, the 80 columns and
// a carriage return); the rest of a longer line is skipped unstored, so
// that a line of any length, even one without end, costs no memory. A
// record with text beyond column 80 is noted by its number.
bool readRecord() {
  std::istream& in = *getch.in;
  char buffer[byteOrderMark.size() + RECLEN + 2];  // the mark, 80 columns, a CR, the terminator
  in.getline(buffer, sizeof buffer);
  std::streamsize length = in.gcount();  // characters taken, the line end included
  if (length == 0) return false;
  bool textBeyond = false;
  if (in.fail() && !in.eof() && !in.bad()) {
    in.clear();  // the line is longer than the kept characters
    textBeyond = skipRestOfLine(in);
  } else if (!in.eof() && !in.fail()) {
    length = length - 1;  // the line end itself
  }
  std::string_view text(buffer, static_cast<std::size_t>(length));
  if (getch.records == 0 && text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
  if (text.ends_with('\r')) text.remove_suffix(1);
  getch.records = getch.records + 1;
  if (textBeyond || (text.size() > RECLEN && hasText(text.substr(RECLEN))))
    getch.recordsCut.push_back(getch.records);
  getch.LINE = GETCH_SAVE::blankRecord();
  const std::size_t kept = std::min<std::size_t>(text.size(), RECLEN);
  std::replace_copy(text.begin(), text.begin() + kept, getch.LINE.begin(), '\t', ' ');
  return true;
}

char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A slash at column J ends the useful text of the record. A second slash
// right after it makes the rest of the record, columns J + 2 to 80 as they
// stand (case and trailing blanks kept), a comment line of the listing.
void endRecordAtSlash(int4 J) {
  if (J <= RECLEN - 2 && getch.LINE[J] == '/') {
    WRITE(COMMENT_LINE, std::string_view(getch.LINE.data() + (J + 1), RECLEN - 1 - J));
  }
  getch.NEWREC = true;
  getch.ICOL = 0;
}

}  // namespace

const std::vector<std::int64_t>& recordsCutAtColumn80() { return getch.recordsCut; }

void readDeckFrom(std::istream& in) {
  getch = GETCH_SAVE{};
  getch.in = &in;
  resetTokenReaders();
}

// GETCH: after column 80 of each record comes one blank, so that a token
// never runs into the next record; the end of the input gives code 0 for
// every later call.
void GETCH(char& CH, bool& ISEOF) {
  ISEOF = false;
  if (getch.ATEOF) {
    CH = '\0';
    ISEOF = true;
    return;
  }
  if (getch.ICOL >= RECLEN) {
    CH = ' ';
    getch.NEWREC = true;
    getch.ICOL = 0;
    return;
  }
  if (getch.NEWREC) {
    if (!readRecord()) {
      getch.ATEOF = true;
      CH = '\0';
      ISEOF = true;
      return;
    }
    getch.NEWREC = false;
  }
  getch.ICOL = getch.ICOL + 1;
  CH = upperCase(getch.LINE[getch.ICOL - 1]);
  if (CH == '/') {
    endRecordAtSlash(getch.ICOL);
    CH = ' ';
  }
}

void UNGETC() {
  if (getch.ICOL > 0) getch.ICOL = getch.ICOL - 1;
  getch.NEWREC = false;
}

ReadingPlace readingPlace() { return {getch.LINE, getch.ICOL}; }

// ECHREC: an empty line, the record after "===> ", then "===>" and a marker
// whose asterisks stand under the columns ICOL - 1 to ICOL + 1 of the record
// (under columns 0 and 1 when a record has just ended), and an empty line.
void ECHREC() { ECHREC(readingPlace()); }

void ECHREC(const ReadingPlace& place) {
  WRITE(ECHO_RECORD, std::string_view(place.LINE.data(), RECLEN));
  std::string marker(RECLEN + 2, ' ');
  for (int4 j = std::max(place.ICOL, 1); j <= place.ICOL + 2; ++j) marker[j - 1] = '*';
  WRITE(ECHO_MARKER, marker);
}

}  // namespace terfld
