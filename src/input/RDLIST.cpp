#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "input/reader.h"

namespace terfld {

namespace {

using Word = std::array<char, 4>;  // a range word: the first four characters of its token

struct RDLIST_SAVE {   // working values of the list being read
  double value = 0;     // the number just read
  double previous = 0;  // where a range without FROM starts: the last value, or the end of a range
  double start = 0, end = 0, step = 0;  // of the range being read
  Word W{};             // the first range word of that range
  F1<ReadingPlace, 20> places;  // where each stored value's number ended
  ReadingPlace fault;           // where the list's fault was met
};
thread_local RDLIST_SAVE rdlist;  // per thread, like the shared areas

bool is(const Word& word, std::string_view name) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != (i < name.size() ? name[i] : ' ')) return false;
  }
  return true;
}

bool isRangeWord(const Word& word) {
  return is(word, "FROM") || is(word, "TO") || is(word, "BY") || is(word, "STEP");
}

// STEP is a synonym of BY wherever two range words are compared.
Word asBy(const Word& word) { return is(word, "STEP") ? Word{'B', 'Y', ' ', ' '} : word; }

// The count of a range, ((end + step) - start) / step truncated toward zero.
// A count beyond the 4-byte range (a tiny step) is capped: the range then
// fills the list and ends with status 2 instead of running for billions of
// values; a count below it stores nothing, like any count of 0 or less.
int4 rangeCount(double count) {
  if (std::isnan(count) || count <= -2147483649.0) return 0;
  if (count >= 2147483648.0) return std::numeric_limits<int4>::max();
  return static_cast<int4>(count);
}

// The rest of a bad list is skipped: numbers, good or malformed, and range
// words, up to the next other word, which is left for the caller's RDKEY.
void skipRestOfList(const bool& LRANGE) {
  for (;;) {
    int4 ISTR;
    do RDREAL(rdlist.value, ISTR);
    while (ISTR == 0 || ISTR == 2);
    if (!LRANGE) return;
    Word word;
    int4 ISTK;
    RDKEY(word, ISTK);
    if (ISTK == 2) return;
    if (!isRangeWord(word)) {
      RDBACK();
      return;
    }
  }
}

// One range, [FROM a] W1 b W2 d, with the first word already in rdlist.W.
// W2 TO makes d the end and b the step; W2 BY (or STEP) makes d the step and
// b the end. Without FROM the range starts from the previous value, which
// was stored last and is taken back, since the range stores it again.
// Returns 0 when the range has been stored, else the list status (2, 3, 4).
int4 readRange(F1<double, 20>& LIST, const int4& NMAX, int4& N) {
  int4 ISTR;
  RDREAL(rdlist.value, ISTR);
  if (ISTR == 1) return 4;
  if (ISTR == 2) return 3;
  Word W1;
  int4 ISTK;
  if (is(rdlist.W, "FROM")) {
    rdlist.start = rdlist.value;
    RDKEY(W1, ISTK);
    if (ISTK != 0) return 4;
    W1 = asBy(W1);  // any word is accepted as W1
    RDREAL(rdlist.value, ISTR);
    if (ISTR != 0) return 3;
  } else {
    if (N == 0) return 4;
    rdlist.start = rdlist.previous;
    N = N - 1;
    W1 = rdlist.W;  // STEP stays STEP here
  }
  rdlist.end = rdlist.value;
  rdlist.step = rdlist.value;
  Word W2;
  RDKEY(W2, ISTK);
  W2 = asBy(W2);
  if (ISTK != 0 || W2 == W1 || !(is(W2, "TO") || is(W2, "BY"))) return 4;
  double d;
  RDREAL(d, ISTR);
  if (ISTR != 0) return 3;
  if (is(W2, "TO")) {
    rdlist.end = d;
  } else {
    rdlist.step = d;
  }
  if (rdlist.step == 0.0) return 4;
  const int4 count = rangeCount(((rdlist.end + rdlist.step) - rdlist.start) / rdlist.step);
  double x = rdlist.start;
  for (int4 i = 1; i <= count; ++i) {
    if (N == NMAX) return 2;
    N = N + 1;
    LIST(N) = x;
    rdlist.places(N) = readingPlace();
    x = x + rdlist.step;
  }
  rdlist.previous = rdlist.end;
  return 0;
}

}  // namespace

// RDLIST: numbers are stored as they come; a range word after them starts a
// range. The first token that is neither ends the list and is pushed back as
// the caller's next key.
void RDLIST(F1<double, 20>& LIST, const int4& NMAX, int4& N, int4& IST, const bool& LRANGE) {
  N = 0;
  IST = 0;
  for (;;) {
    int4 ISTR;
    RDREAL(rdlist.value, ISTR);
    if (ISTR == 2) {
      IST = 3;
      break;
    }
    if (ISTR == 0) {
      if (N == NMAX) {
        IST = 2;
        break;
      }
      N = N + 1;
      LIST(N) = rdlist.value;
      rdlist.places(N) = readingPlace();
      rdlist.previous = rdlist.value;
      continue;
    }
    if (!LRANGE) return;
    int4 ISTK;
    RDKEY(rdlist.W, ISTK);
    if (ISTK == 2) {
      IST = 1;
      rdlist.fault = readingPlace();
      return;
    }
    if (!isRangeWord(rdlist.W)) {
      RDBACK();
      return;
    }
    IST = readRange(LIST, NMAX, N);
    if (IST != 0) break;
  }
  rdlist.fault = readingPlace();
  skipRestOfList(LRANGE);
}

const ReadingPlace& listValuePlace(int4 n) { return rdlist.places(n); }
const ReadingPlace& listFaultPlace() { return rdlist.fault; }

}  // namespace terfld
