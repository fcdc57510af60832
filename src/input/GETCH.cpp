#include <algorithm>
#include <array>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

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

  static std::array<char, RECLEN> blankRecord() {
    std::array<char, RECLEN> line;
    line.fill(' ');
    return line;
  }
};
thread_local GETCH_SAVE getch;  // per thread, like the shared areas

// Reads the next record into LINE: its first 80 characters, blank-padded.
// One carriage return right before the line end belongs to a CR LF line end,
// not to the record, and is dropped. A read that delivers nothing, whether
// at the end of the input or through a failing stream, ends the input: a
// stream that has failed once would otherwise deliver endless blank records.
// A read that fails after some characters keeps them as the record. At most
// 81 characters are kept (the 81st can only be that carriage return); the
// rest of a longer line is skipped unstored, so that a line of any length,
// even one without end, costs no memory.
bool readRecord() {
  std::istream& in = *getch.in;
  char text[RECLEN + 2];  // 80 columns, a carriage return, the terminator
  in.getline(text, sizeof text);
  std::streamsize length = in.gcount();  // characters taken, the line end included
  if (length == 0) return false;
  if (in.fail() && !in.eof() && !in.bad()) {
    in.clear();  // the line is longer than the kept characters
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  } else if (!in.eof() && !in.fail()) {
    length = length - 1;  // the line end itself
  }
  if (length > 0 && text[length - 1] == '\r') length = length - 1;
  getch.LINE = GETCH_SAVE::blankRecord();
  std::copy_n(text, std::min<std::streamsize>(length, RECLEN), getch.LINE.data());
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

// ECHREC: an empty line, the record after "===> ", then "===>" and a marker
// whose asterisks stand under the columns ICOL - 1 to ICOL + 1 of the record
// (under columns 0 and 1 when a record has just ended), and an empty line.
void ECHREC() {
  WRITE(ECHO_RECORD, std::string_view(getch.LINE.data(), RECLEN));
  std::string marker(RECLEN + 2, ' ');
  for (int4 j = std::max(getch.ICOL, 1); j <= getch.ICOL + 2; ++j) marker[j - 1] = '*';
  WRITE(ECHO_MARKER, marker);
}

}  // namespace terfld
