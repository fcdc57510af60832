#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "listing/listing.h"
#include "input/reader.h"

namespace terfld {

namespace {

constexpr std::size_t TOKLEN = 80;  // a token never spans two records

struct RDKEY_SAVE {              // the token readers, shared by RDKEY, RDREAL, RDINT, RDBACK
  std::string keyBuffer = std::string(TOKLEN, ' ');  // last key read by RDKEY, blank-padded
  int4 keyStatus = 0;            // status of the last RDKEY
  double lastValue = 0.0;        // value of the last RDREAL or RDINT
  int4 valueStatus = 0;          // status of the last RDREAL or RDINT
  bool pushedBack = false;       // set by RDBACK; the next reader call repeats the last one
};
thread_local RDKEY_SAVE rdkey;  // per thread, like the shared areas

bool isNumberStart(char c) { return std::string_view("0123456789.+-").find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

// The first non-blank character of the deck, or the end of the input.
void skipBlanks(char& CH, bool& ISEOF) {
  do GETCH(CH, ISEOF);
  while (!ISEOF && CH == ' ');
}

// The token that begins with `first`: characters up to the next blank.
std::string collectToken(char first) {
  std::string token(1, first);
  for (;;) {
    char CH;
    bool ISEOF;
    GETCH(CH, ISEOF);
    if (ISEOF || CH == ' ') return token;
    if (token.size() < TOKLEN) token += CH;
  }
}

// Converts a number token: an optional sign, digits with at most one point,
// and an optional exponent introduced by E, D or a sign alone (1.5-3 is
// 1.5E-3) with at least one digit. A comma is malformed wherever it stands:
// 0,005 is a slip for 0.005, and reading it as 0 would turn land into a
// perfect dielectric without a word. The mantissa
// needs a digit: a lone sign or point is a slip of the pen, not a zero. The
// token is rewritten as a C number and converted by strtod, so the value is
// correctly rounded however many digits it has. A magnitude beyond the
// largest double is malformed; one below the smallest denormal reads as
// zero, which is the nearest double.
bool convertNumber(std::string_view token, double& value) {
  std::string normal;
  std::size_t i = 0;
  const auto more = [&] { return i < token.size(); };
  if (more() && isSign(token[i])) normal += token[i++];
  int mantissaDigits = 0;
  bool point = false;
  for (; more(); ++i) {
    if (isDigit(token[i])) {
      ++mantissaDigits;
    } else if (token[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    normal += token[i];
  }
  if (mantissaDigits == 0) return false;
  if (more()) {
    if (token[i] == 'E' || token[i] == 'D') {
      ++i;
    } else if (!isSign(token[i])) {
      return false;
    }
    normal += 'e';
    if (more() && isSign(token[i])) normal += token[i++];
    int exponentDigits = 0;
    for (; more() && isDigit(token[i]); ++i, ++exponentDigits) normal += token[i];
    if (exponentDigits == 0 || more()) return false;
  }
  value = std::strtod(normal.c_str(), nullptr);
  return !std::isinf(value);
}

// Rounds as the value written with F80.0 and read back as an integer:
// halves away from zero on the decimal digits. False when the rounded value
// does not fit a 4-byte integer (the field is then all asterisks, or the
// digits exceed the range).
bool roundToInt4(double x, int4& rounded) {
  const std::string field = editF(x, 80, 0, 0);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  long long wide = 0;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data() + first, end, wide);
  if (error != std::errc() || stop == end || *stop != '.') return false;
  if (wide < std::numeric_limits<int4>::min() || wide > std::numeric_limits<int4>::max()) {
    return false;
  }
  rounded = static_cast<int4>(wide);
  return true;
}

}  // namespace

void resetTokenReaders() { rdkey = RDKEY_SAVE{}; }

// RDKEY: a token that starts with a digit, point or sign is a number and is
// left in the deck (status 1); any other token is the key. The whole token
// is kept for a pushed-back key, so a caller with a longer KEY gets more of it.
void RDKEY(std::span<char> KEY, int4& IST) {
  if (rdkey.pushedBack) {
    rdkey.pushedBack = false;
  } else {
    rdkey.keyStatus = 0;
    rdkey.keyBuffer.assign(TOKLEN, ' ');
    char CH;
    bool ISEOF;
    skipBlanks(CH, ISEOF);
    if (ISEOF) {
      rdkey.keyStatus = 2;
    } else if (isNumberStart(CH)) {
      UNGETC();
      rdkey.keyStatus = 1;
    } else {
      rdkey.keyBuffer = collectToken(CH);
      rdkey.keyBuffer.resize(TOKLEN, ' ');
    }
  }
  for (std::size_t i = 0; i < KEY.size(); ++i) KEY[i] = i < TOKLEN ? rdkey.keyBuffer[i] : ' ';
  IST = rdkey.keyStatus;
}

// RDREAL: a token that does not start with a digit, point or sign is left
// in the deck for the next RDKEY (status 1).
void RDREAL(double& VALUE, int4& IST) {
  if (rdkey.pushedBack) {
    rdkey.pushedBack = false;
  } else {
    rdkey.lastValue = 0.0;
    rdkey.valueStatus = 0;
    char CH;
    bool ISEOF;
    skipBlanks(CH, ISEOF);
    if (ISEOF) {
      rdkey.valueStatus = 1;
    } else if (!isNumberStart(CH)) {
      UNGETC();
      rdkey.valueStatus = 1;
    } else if (!convertNumber(collectToken(CH), rdkey.lastValue)) {
      rdkey.lastValue = 0.0;
      rdkey.valueStatus = 2;
    }
  }
  VALUE = rdkey.lastValue;
  IST = rdkey.valueStatus;
}

void RDINT(int4& IVALUE, int4& IST) {
  double VALUE;
  RDREAL(VALUE, IST);
  IVALUE = 0;
  if (IST == 0 && !roundToInt4(VALUE, IVALUE)) {
    IVALUE = 0;
    IST = 2;
  }
}

void RDBACK() { rdkey.pushedBack = true; }

}  // namespace terfld
