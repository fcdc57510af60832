// The record reader of the deck: characters of 80-column records, tokens
// (keys and numbers) and lists of numbers with range words. MAIN is the one
// user; tests drive it through readDeckFrom.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <span>
#include <vector>

#include "common/types.h"

namespace terfld {

// Reads the deck from `in` from now on, with every reader as at program
// start (blank record, no pushed-back key). The program reads std::cin.
void readDeckFrom(std::istream& in);
// The token readers as at program start; part of readDeckFrom.
void resetTokenReaders();

// The numbers (from 1) of the records read so far that have text beyond
// column 80, which the reader ignores.
const std::vector<std::int64_t>& recordsCutAtColumn80();

// GETCH: the next character of the deck, upper-cased, and whether the input
// has ended (the character is then the one with code 0). A slash, a tab,
// and the end of each 80-column record, come as a blank.
void GETCH(char& CH, bool& ISEOF);

// UNGETC: steps back one column, so that GETCH delivers the same character.
void UNGETC();

// ECHREC: prints the current record and a marker under the current column.
void ECHREC();

// Where reading stands: the current record and column. A message about a
// number read earlier (one of a list whose rest has been skipped since)
// echoes the record with the marker where that number ended.
struct ReadingPlace {
  std::array<char, 80> LINE;
  int4 ICOL = 0;
};
ReadingPlace readingPlace();
void ECHREC(const ReadingPlace& place);

// RDKEY: the next token as a key, cut or blank-padded to the length of KEY.
// IST 0 a key, 1 the next token is a number (nothing consumed), 2 end of input.
void RDKEY(std::span<char> KEY, int4& IST);

// RDREAL: the next token as a number. IST 0 a value, 1 no number follows
// (nothing consumed) or the input has ended, 2 a malformed number; VALUE is
// 0.0 unless IST is 0.
void RDREAL(double& VALUE, int4& IST);

// RDINT: as RDREAL, rounded to the nearest integer, halves away from zero;
// IST 2 and IVALUE 0 also when the rounded value does not fit 4 bytes.
void RDINT(int4& IVALUE, int4& IST);

// RDBACK: the next RDKEY returns the last key and its status again.
void RDBACK();

// RDLIST: a list of at most NMAX (1 to 20) numbers into LIST(1..N), with the
// range words FROM, TO, BY and STEP when LRANGE is true. IST 0 the list
// ended at a key (left for the caller's next RDKEY), 1 the input ended after
// the list, 2 more than NMAX values, 3 a malformed or missing number, 4 a
// malformed range; after 2, 3 or 4 the rest of the list has been skipped.
void RDLIST(F1<double, 20>& LIST, const int4& NMAX, int4& N, int4& IST, const bool& LRANGE);

// Where reading stood after the number that gave LIST(n) of the last RDLIST
// (for the values of a range, after its last number), and where it stood
// when that RDLIST met the fault of its status.
const ReadingPlace& listValuePlace(int4 n);
const ReadingPlace& listFaultPlace();

}  // namespace terfld
