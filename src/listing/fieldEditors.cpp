// The field editors: integer, fixed, exponent, general and character fields,
// and the real field of the list-directed lines. Every digit they print comes
// from decimalDigits; rounding to a field is done on that digit string, half
// away from zero, never by the C library at field precision (which would
// round 2.675 to 2.67 and 0.125 to 0.12). Each editor decides overflow from
// the counted parts of its field before it writes a character.

#include "listing/fieldEditors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "listing/listing.h"

namespace terfld {
namespace listing_detail {
namespace {

// A double as 16 significant decimal digits: the value correctly rounded to
// 16 digits (as %.15e gives them, an exact tie to the even digit), read as
// 0.d1d2...d16 times 10 to the power exponent. A double carries no more than
// that, so a field that asks for more digits prints zeros beyond the 16th.
struct Decimal {
  bool negative = false;  // below zero; a negative zero counts as zero
  bool zero = true;
  std::uint64_t D = 0;    // d1..d16 as one integer, 10^15 <= D < 10^16 unless zero
  int exponent = 0;       // 0 for zero; 1 for 1 <= |x| < 10, 0 for 0.1 <= |x| < 1
};

__extension__ typedef unsigned __int128 Wide;  // g++ and clang on 64-bit targets

constexpr std::uint64_t kTenTo15 = 1000000000000000ULL;
constexpr std::uint64_t kTenTo16 = 10 * kTenTo15;

constexpr std::array<Wide, 23> kPowersOfTen = [] {
  std::array<Wide, 23> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// |x| = m 2^e exactly, m below 2^53, by its bits; false for a subnormal.
bool binaryParts(double x, std::uint64_t& m, int& e) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return false;
  m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  e = biased - 1075;
  return true;
}

// m 2^e 10^k split exactly, in 128-bit integers, into its integer part and
// the place of its fraction against one half; not exact when the product
// leaves that range (k outside the table, a shift of 128 bits or more, an
// integer part of 2^64 or more).
struct Scaled {
  bool exact = false;
  std::uint64_t whole = 0;
  int vsHalf = 0;  // fraction below (-1), at (0) or above (+1) one half
};

Scaled scaleExactly(std::uint64_t m, int e, int k) {
  if (k < 0 || k >= static_cast<int>(kPowersOfTen.size())) return {};
  const Wide N = Wide{m} * kPowersOfTen[static_cast<std::size_t>(k)];  // below 2^53 10^22 < 2^127
  if (e >= 0) {
    // An integer of 2^52 or more has 16 digits or more: only k = 0 and
    // m 2^e below 2^54 can stand below 10^16.
    if (k != 0 || e > 1) return {};
    return {true, m << e, -1};
  }
  const int shift = -e;
  if (shift >= 128) return {};
  const Wide whole = N >> shift;
  if ((whole >> 64) != 0) return {};
  const Wide fraction = N - (whole << shift);
  const Wide half = Wide{1} << (shift - 1);
  // Without branches, which the random last digits would mispredict.
  return {true, static_cast<std::uint64_t>(whole), (fraction > half) - (fraction < half)};
}

// The 16-digit integer D (10^15 <= D < 10^16) and the exponent n with
// |x| = 0.D x 10^n after rounding, formed exactly in integers: D is
// |x| 10^(16-n) rounded to the nearest integer, a tie to the even one. The
// decimal exponent is first taken from the binary one (floor(p log10 2) + 1
// for 2^p <= |x| < 2^(p+1), with 78913 / 2^18 for log10 2), which is one
// too small at most; a carry to 10^16 moves it up by one. False where
// 10^(16-n) leaves the table (|x| below about 1e-7 or from about 1e16 on)
// or |x| is subnormal: the standard conversion serves there.
bool sixteenDigits(double a, std::uint64_t& D, int& n) {
  std::uint64_t m;
  int e;
  if (!binaryParts(a, m, e)) return false;
  const int p = e + 52;
  n = ((p * 78913) >> 18) + 1;
  Scaled s = scaleExactly(m, e, 16 - n);
  if (s.exact && s.whole >= kTenTo16) {
    ++n;
    s = scaleExactly(m, e, 16 - n);
  }
  if (!s.exact || s.whole < kTenTo15 || s.whole >= kTenTo16) return false;
  D = s.whole + ((s.vsHalf > 0) | ((s.vsHalf == 0) & (s.whole & 1)));
  if (D == kTenTo16) {
    D = kTenTo15;
    ++n;
  }
  return true;
}

// The digits of D, most significant first, two at a time from a table.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void writeTwo(std::uint32_t v, char* out) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

void writeFour(std::uint32_t v, char* out) {
  writeTwo(v / 100, out);
  writeTwo(v % 100, out + 2);
}

void writeEight(std::uint32_t v, char* out) {
  writeFour(v / 10000, out);
  writeFour(v % 10000, out + 4);
}

void writeDigits(std::uint64_t D, char (&digit)[16]) {
  writeEight(static_cast<std::uint32_t>(D / 100000000), digit);
  writeEight(static_cast<std::uint32_t>(D % 100000000), digit + 8);
}

// The standard library's correctly rounded conversion, for the values out of
// the exact integer range.
void standardDigits(double x, Decimal& dec) {
  char text[32];
  const char* end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 15).ptr;
  // text is [-]d.ddddddddddddddde(+|-)xx[x]
  const char* p = text;
  if (*p == '-') ++p;
  dec.D = static_cast<std::uint64_t>(*p++ - '0');
  ++p;  // the point
  for (int i = 1; i < 16; ++i) dec.D = 10 * dec.D + static_cast<std::uint64_t>(*p++ - '0');
  ++p;  // the letter e
  if (*p == '+') ++p;
  int power = 0;
  std::from_chars(p, end, power);
  dec.exponent = power + 1;
}

Decimal decimalDigits(double x) {
  Decimal dec;
  if (x == 0.0) return dec;
  dec.negative = x < 0.0;
  dec.zero = false;
  if (!sixteenDigits(std::fabs(x), dec.D, dec.exponent)) standardDigits(x, dec);
  return dec;
}

// The leading n digits of a value, rounded on the digit after the last one
// kept (5 and above raises the magnitude). A carry out of the first digit
// (0.996 kept to two digits) gives 0.100 x 10^(e+1): one digit more, so each
// kept digit keeps its place value. Nothing is kept when n < 0, or when n = 0
// and the first digit is below 5: the value then rounds to zero.
struct Kept {
  bool zero = true;
  char digit[16] = {};
  int stored = 0;    // digits held in digit; further kept positions are zeros
  int exponent = 0;  // value = 0.(kept digits) x 10^exponent
  char at(int i) const { return i >= 0 && i < stored ? digit[i] : '0'; }
};

Kept keepDigits(const Decimal& dec, int n) {
  Kept kept;
  kept.exponent = dec.exponent;
  if (dec.zero || n < 0) return kept;
  char digit[16];
  writeDigits(dec.D, digit);
  kept.stored = std::min(n, 16);
  std::copy_n(digit, kept.stored, kept.digit);
  kept.zero = n == 0;
  if (n < 16 && digit[n] >= '5') {
    int i = kept.stored - 1;
    while (i >= 0 && kept.digit[i] == '9') kept.digit[i--] = '0';
    if (i >= 0) {
      ++kept.digit[i];
    } else {
      kept.digit[0] = '1';
      kept.stored = std::max(kept.stored, 1);
      ++kept.exponent;
    }
    kept.zero = false;
  }
  return kept;
}

void appendStars(std::string& out, int w) { out.append(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// text right-justified in w columns, or w asterisks when it is longer.
void appendRight(std::string& out, std::string_view text, int w) {
  const int width = static_cast<int>(text.size());
  if (width > w) return appendStars(out, w);
  out.append(static_cast<std::size_t>(w - width), ' ');
  out.append(text);
}

// NaN and infinities have no digits; any number field shows them by name.
void appendNonFinite(std::string& out, double x, int w) {
  appendRight(out, std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf"), w);
}

// w columns at the end of out, blank; the field's text is written into
// them from the right.
char* blankField(std::string& out, int w) {
  const std::size_t at = out.size();
  out.append(static_cast<std::size_t>(w), ' ');
  return out.data() + at;
}

// Fw.d of dec times 10^k (see fixedForm), digit by digit.
void fixedFormByDigits(std::string& out, const Decimal& dec, int w, int d, int k) {
  const int reach = dec.exponent + k + d;  // the value's digits at or above 10^-d
  const Kept kept = keepDigits(dec, reach);
  const bool minus = dec.negative && reach >= 0;
  const int pointAt = kept.exponent + k;  // kept digits before the point
  const int intDigits = kept.zero ? 0 : std::max(pointAt, 0);
  const bool zeroBeforePoint = intDigits == 0 && d == 0;  // else no digit at all
  const int width = minus + intDigits + zeroBeforePoint + 1 + d;
  if (width > w) return appendStars(out, w);
  char* p = blankField(out, w) + (w - width);
  if (minus) *p++ = '-';
  for (int i = 0; i < intDigits; ++i) *p++ = kept.at(i);
  if (zeroBeforePoint) *p++ = '0';
  *p++ = '.';
  for (int j = 0; j < d; ++j) *p++ = kept.at(pointAt + j);
}

constexpr std::array<std::uint64_t, 17> kTens = [] {
  std::array<std::uint64_t, 17> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// Division by 10^j (j = 1..16) of a number below 2^54 (all the 16-digit
// integers) as a product: q = (v m_j) >> l_j with l_j = max(54 + ceil(log2
// 10^j), 64) and m_j = ceil(2^l_j / 10^j), below 2^64. It is exact: m_j 10^j
// = 2^l_j + e with e < 10^j, so v m_j / 2^l_j exceeds v / 10^j by less than
// v / 2^l_j < 10^-j, which never reaches the next integer. The shift is at
// least 64: the high half of the product, shifted.
struct Reciprocal {
  std::uint64_t m;
  int shift;  // l_j - 64
};
constexpr std::array<Reciprocal, 17> kReciprocals = [] {
  std::array<Reciprocal, 17> r{};
  for (std::size_t j = 1; j < r.size(); ++j) {
    int bits = 0;
    while ((std::uint64_t{1} << bits) < kTens[j]) ++bits;
    const int l = std::max(54 + bits, 64);
    r[j] = {static_cast<std::uint64_t>(((Wide{1} << l) + kTens[j] - 1) / kTens[j]), l - 64};
  }
  return r;
}();

std::uint64_t divideByTens(std::uint64_t v, int j) {
  if (j == 0) return v;
  const Reciprocal& r = kReciprocals[static_cast<std::size_t>(j)];
  return static_cast<std::uint64_t>((Wide{v} * r.m) >> 64) >> r.shift;
}

// The digits of v (1 <= v < 2^54): from its bit length times log10 2
// (1233 / 4096), one too many at most, and one comparison.
int digitCount(std::uint64_t v) {
  const int t = ((64 - std::countl_zero(v)) * 1233) >> 12;
  return t + 1 - (v < kTens[static_cast<std::size_t>(t)]);
}

// The leading n digits of the 16 (0 <= n <= 16) as one integer, rounded on
// the digit after them: what keepDigits keeps, carry included.
std::uint64_t keptInteger(const Decimal& dec, int n) {
  const int dropped = 16 - n;
  const std::uint64_t kept = divideByTens(dec.D, dropped);
  const std::uint64_t rest = dec.D - kept * kTens[static_cast<std::size_t>(dropped)];
  if (n == 16) return kept;
  return kept + (rest >= 5 * kTens[static_cast<std::size_t>(dropped - 1)]);
}

// The last count digits of v written backward, ending just before end;
// gives v without them. The fields of the tables fit 32 bits, whose
// divisions by constants are the cheaper ones.
template <class Unsigned>
Unsigned writeBackwardIn(char*& end, Unsigned v, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    writeTwo(static_cast<std::uint32_t>(v % 100), end);
    v /= 100;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

std::uint64_t writeBackward(char*& end, std::uint64_t v, int count) {
  if (v <= UINT32_MAX)
    return writeBackwardIn<std::uint32_t>(end, static_cast<std::uint32_t>(v), count);
  return writeBackwardIn<std::uint64_t>(end, v, count);
}

// The F field of V, the value in units of 10^-d, with its sign, in the w
// columns from field on.
void fillFixed(char* field, std::uint64_t V, bool minus, int w, int d) {
  const std::uint64_t whole = d < 17 ? divideByTens(V, d) : 0;
  const int intDigits = whole == 0 ? 0 : digitCount(whole);
  const bool zeroBeforePoint = intDigits == 0 && d == 0;  // else no digit at all
  const int width = minus + intDigits + zeroBeforePoint + 1 + d;
  if (width > w) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return;
  }
  std::memset(field, ' ', static_cast<std::size_t>(w - width));
  char* p = field + w;
  V = writeBackward(p, V, d);
  *--p = '.';
  if (zeroBeforePoint) *--p = '0';
  writeBackward(p, V, intDigits);
  if (minus) *--p = '-';
}

// Fw.d of dec times 10^k. The sign stays when the digit that decides the
// rounding is one of the value's own digits, even when the value rounds to
// zero (-0.001 in F7.2 is -.00); it goes when not one significant digit
// reaches that far (-0.0001 in F7.2 is .00). Where the rounding place lies
// within the 16 digits (the tables' fields), the field is written from the
// kept digits as one integer V, the value in units of 10^-d; otherwise digit
// by digit.
void fixedForm(std::string& out, const Decimal& dec, int w, int d, int k) {
  const int reach = dec.exponent + k + d;  // the value's digits at or above 10^-d
  if (dec.zero || reach < 0 || reach > 16) return fixedFormByDigits(out, dec, w, d, k);
  fillFixed(blankField(out, w), keptInteger(dec, reach), dec.negative, w, d);
}

// fillFixed over a blank field for d <= 3 and 1 <= V < 2^32, the fields of
// the tables (F7.2): the same text, with divisions by constants of 32 bits.
// V >= 1 leaves a digit before the point when d = 0.
template <int d>
void fillShortFixed(char* field, std::uint32_t V, bool minus, int w) {
  constexpr std::uint32_t unit = d == 0 ? 1 : d == 1 ? 10 : d == 2 ? 100 : 1000;
  std::uint32_t whole = V / unit;
  const int intDigits = whole == 0 ? 0 : digitCount(whole);
  if (minus + intDigits + 1 + d > w) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return;
  }
  char* p = field + w;
  std::uint32_t decimals = V % unit;
  if constexpr (d >= 2) {
    p -= 2;
    writeTwo(decimals % 100, p);
    decimals /= 100;
  }
  if constexpr (d == 1 || d == 3) *--p = static_cast<char>('0' + decimals);
  *--p = '.';
  for (; whole >= 100; whole /= 100) {
    p -= 2;
    writeTwo(whole % 100, p);
  }
  if (whole >= 10) {
    p -= 2;
    writeTwo(whole, p);
  } else if (whole > 0) {
    *--p = static_cast<char>('0' + whole);
  }
  if (minus) *--p = '-';
}

// The value in units of 10^-d, V = floor(r 10^d + 1/2) with r the 16-digit
// form of x (|x| = ax), straight from the binary value where that is sure:
// for 1 <= ax 10^d (so that V >= 1 and the sign shows) and ax < 2^52, with
// d <= 3, ax 10^d = N / 2^s exactly in 64-bit integers. r lies within
// 0.5e-15 ax of ax, so floor(ax 10^d + 1/2) is V unless ax 10^d is that
// close to a half-integer; the window below is wider (N / 2^50 > 0.89e-15
// N), and inside it the 16 digits decide. False where this does not serve.
inline bool fixedByBinary(double ax, int d, std::uint64_t& V) {
  std::uint64_t m;
  int e;
  if (d > 3 || !binaryParts(ax, m, e) || e >= 0 || e < -63) return false;
  const int s = -e;
  const std::uint64_t N = m * kTens[static_cast<std::size_t>(d)];  // below 2^53 1000 < 2^63
  const std::uint64_t whole = N >> s;
  if (whole == 0) return false;
  const std::uint64_t fraction = N & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const std::uint64_t window = (N >> 50) + 1;
  const std::uint64_t distance = fraction > half ? fraction - half : half - fraction;
  if (distance <= window) return false;
  V = whole + (fraction > half);
  return true;
}

// Ew.d (or Dw.d) of dec under scale factor k: k > 0 puts k digits before the
// point and d - k + 1 after; k <= 0 puts none before, -k zeros after the
// point, then d + k digits. Other k are a fault of the layout.
void exponentForm(std::string& out, const Decimal& dec, int w, int d, int k, char letter,
                  int expDigits) {
  const int significant = k > 0 ? d + 1 : d + k;
  if (significant < 1 || k > d + 1) {
    throw std::logic_error("scale factor " + std::to_string(k) + " does not fit the field " +
                           letter + std::to_string(w) + "." + std::to_string(d));
  }
  const Kept kept = keepDigits(dec, significant);
  const int exponent = dec.zero ? 0 : kept.exponent - k;
  const int magnitude = std::abs(exponent);

  // The exponent part: the letter, a sign and two digits; from magnitude 100
  // on a sign and three digits without the letter. With expDigits, always the
  // letter, a sign and that many digits.
  const bool withLetter = expDigits > 0 || magnitude <= 99;
  const int digits = expDigits > 0 ? expDigits : (magnitude <= 99 ? 2 : 3);
  char expText[8];
  int expLen = 0;
  if (withLetter) expText[expLen++] = letter;
  expText[expLen++] = exponent < 0 ? '-' : '+';
  int rest = magnitude;
  for (int i = digits - 1; i >= 0; --i, rest /= 10) expText[expLen + i] = static_cast<char>('0' + rest % 10);
  expLen += digits;
  if (rest != 0) return appendStars(out, w);  // more exponent digits than the field has

  const int before = k > 0 ? k : 0;
  const int after = k > 0 ? d - k + 1 : d;
  const bool minus = dec.negative;
  const int width = minus + before + 1 + after + expLen;
  if (width > w) return appendStars(out, w);
  char* p = blankField(out, w) + (w - width);
  if (minus) *p++ = '-';
  for (int i = 0; i < before; ++i) *p++ = kept.at(i);
  *p++ = '.';
  if (k > 0) {
    for (int i = k; i < significant; ++i) *p++ = kept.at(i);
  } else {
    for (int i = 0; i < -k; ++i) *p++ = '0';
    for (int i = 0; i < significant; ++i) *p++ = kept.at(i);
  }
  for (int i = 0; i < expLen; ++i) *p++ = expText[i];
}

}  // namespace

void appendI(std::string& out, int4 v, int w) {
  const bool minus = v < 0;
  const long long magnitude = minus ? -static_cast<long long>(v) : v;
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const int width = minus + static_cast<int>(end - digits);
  if (width > w) return appendStars(out, w);
  out.append(static_cast<std::size_t>(w - width), ' ');
  if (minus) out += '-';
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendF(std::string& out, double x, int w, int d, int k) {
  if (!std::isfinite(x)) return appendNonFinite(out, x, w);
  std::uint64_t V;
  if (k == 0 && fixedByBinary(std::fabs(x), d, V))
    return fillFixed(blankField(out, w), V, x < 0.0, w, d);
  fixedForm(out, decimalDigits(x), w, d, k);
}

namespace {
// fillF through appendF: the fields that the binary value does not settle.
// Out of line, so that fillF's own path needs no stack frame.
[[gnu::noinline]] void fillFByText(char* field, double x, int w, int d, int k) {
  thread_local std::string text;
  text.clear();
  appendF(text, x, w, d, k);
  std::memcpy(field, text.data(), static_cast<std::size_t>(w));
}
}  // namespace

// fixedByBinary refuses what is not finite, its exponent being the largest.
void fillF(char* field, double x, int w, int d, int k) {
  std::uint64_t V;
  if (k != 0 || !fixedByBinary(std::fabs(x), d, V) || V > UINT32_MAX)
    return fillFByText(field, x, w, d, k);
  const auto shortV = static_cast<std::uint32_t>(V);
  const bool minus = x < 0.0;
  switch (d) {  // fixedByBinary serves d <= 3 alone
    case 0: return fillShortFixed<0>(field, shortV, minus, w);
    case 1: return fillShortFixed<1>(field, shortV, minus, w);
    case 2: return fillShortFixed<2>(field, shortV, minus, w);
    default: return fillShortFixed<3>(field, shortV, minus, w);
  }
}

void appendE(std::string& out, double x, int w, int d, int k, char letter, int expDigits) {
  if (!std::isfinite(x)) return appendNonFinite(out, x, w);
  exponentForm(out, decimalDigits(x), w, d, k, letter, expDigits);
}

// Gw.d chooses its form from the magnitude before any rounding to the field:
// zero, or 0.1 <= |x| < 10^d, is written F(w-4).(d-e) and four blanks, e the
// digits before the point (0 below 1), the scale factor ignored; any other
// magnitude is written as Ew.d under the scale factor. The choice reads the
// 16-digit decimal form; no double lies so close below 0.1 or 10^d that its
// 16-digit form reaches them, so this is the magnitude of the double itself.
void appendG(std::string& out, double x, int w, int d, int k) {
  if (!std::isfinite(x)) return appendNonFinite(out, x, w);
  const Decimal dec = decimalDigits(x);
  if (dec.zero || (dec.exponent >= 0 && dec.exponent <= d)) {
    if (w < 5) return appendStars(out, w);  // no room for a digit and the four blanks
    fixedForm(out, dec, w - 4, d - dec.exponent, 0);
    out.append(4, ' ');
  } else {
    exponentForm(out, dec, w, d, k, 'E', 0);
  }
}

void appendA(std::string& out, std::string_view s, int w) {
  if (w == 0) {
    out.append(s);
  } else if (static_cast<std::size_t>(w) > s.size()) {
    out.append(w - s.size(), ' ');
    out.append(s);
  } else {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  }
}

// The digits before the point are counted on the 16-digit form, the digits
// F24.15 prints in full: a value has 1 to 7 of them when 1 <= |x| < 10^7
// after rounding to 16 digits. Below 1 (and zero) the E form is used.
void appendListReal(std::string& out, double x, bool trimmed) {
  const std::size_t start = out.size();
  if (!std::isfinite(x)) {
    appendNonFinite(out, x, 24);
  } else {
    const Decimal dec = decimalDigits(x);
    if (!dec.zero && dec.exponent >= 1 && dec.exponent <= 7) {
      fixedForm(out, dec, 24, 15, 0);
    } else {
      exponentForm(out, dec, 24, 15, 1, 'E', 3);
    }
  }
  if (trimmed) out.erase(start, out.find_first_not_of(' ', start) - start);
}

}  // namespace listing_detail

std::string editI(int4 v, int w) {
  std::string s;
  listing_detail::appendI(s, v, w);
  return s;
}

std::string editF(double x, int w, int d, int k) {
  std::string s;
  listing_detail::appendF(s, x, w, d, k);
  return s;
}

std::string editE(double x, int w, int d, int k, char letter) {
  std::string s;
  listing_detail::appendE(s, x, w, d, k, letter);
  return s;
}

std::string editG(double x, int w, int d, int k) {
  std::string s;
  listing_detail::appendG(s, x, w, d, k);
  return s;
}

std::string editA(std::string_view s, int w) {
  std::string out;
  listing_detail::appendA(out, s, w);
  return out;
}

}  // namespace terfld
