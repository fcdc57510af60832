// The field editors, one table per kind of field. Every expected text is
// derived by hand from the field rules: right-justified, no plus sign, no
// zero before the point, halves rounded away from zero on the value's 16
// significant digits, zeros beyond them, w asterisks when the text does not
// fit. (printf prints a leading zero and rounds the binary value, so it
// cannot supply these.)

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "listing/fieldEditors.h"
#include "listing/listing.h"

namespace terfld {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FixedCase {
  double x;
  int w, d, k;
  const char* want;
  const char* source;
};

const FixedCase kFixed[] = {
    {12.346, 7, 2, 0, "  12.35", "design example"},
    {-1.5, 7, 2, 0, "  -1.50", "design example: minus sign, no plus"},
    {0.25, 7, 2, 0, "    .25", "design example: no zero before the point"},
    {12345.0, 7, 2, 0, "*******", "design example: overflow"},
    {0.5, 7, 2, 0, "    .50", "design example"},
    {0.0, 10, 3, 0, "      .000", "design example: zero"},
    {0.3, 5, 0, 0, "   0.", "design example: a zero only when no digit at all"},
    {0.6, 5, 0, 0, "   1.", "hand: F5.0 rounds 0.6 up to one digit"},
    {-0.001, 7, 2, 0, "   -.00", "design: rounds to zero but its digit reaches the rounding place"},
    {-0.0001, 7, 2, 0, "    .00", "design: no significant digit reaches the decimals"},
    {-0.005, 7, 2, 0, "   -.01", "hand: the tie on the first significant digit rounds away"},
    {-0.3, 5, 0, 0, "  -0.", "hand: rounds to zero keeping its sign, zero before the point"},
    {-0.0, 7, 2, 0, "    .00", "hand: a negative zero prints without sign"},
    {2.675, 7, 2, 0, "   2.68", "hand: 16 digits 2.675000000000000, tie away (printf gives 2.67)"},
    {0.125, 5, 2, 0, "  .13", "hand: an exact tie rounds away (printf gives 0.12)"},
    {0.12499999999999999, 5, 2, 0, "  .13",
     "hand: the double is below the tie, but its 16 digits are 1250000000000000"},
    {0.1, 25, 20, 0, "    .10000000000000000000", "hand: positions beyond the 16th digit are zeros"},
    {123456789.123456789, 25, 10, 0, "     123456789.1234568000",
     "hand: 17th digit 9 rounds the 16 digits up, zeros beyond"},
    {0.1 + 0.2, 20, 17, 0, "  .30000000000000000", "hand: 16 digits of 0.30000000000000004 are 3000000000000000"},
    {9999.994, 7, 2, 0, "9999.99", "hand: exactly w characters fit"},
    {9999.995, 7, 2, 0, "*******", "hand: the carry to 10000.00 makes 8 characters"},
    {-999.99, 7, 2, 0, "-999.99", "hand: sign included, exactly w"},
    {-1000.0, 7, 2, 0, "*******", "hand: the sign pushes it past w"},
    {1.5, 8, 3, 1, "  15.000", "design, kP: an F field prints the value times 10^k"},
    {1.5, 8, 3, -1, "    .150", "design, kP with a negative factor"},
    {1.25, 7, 2, -1, "    .13", "hand: the scaled digits 125 tie and round away"},
    {kNaN, 7, 2, 0, "    NaN", "non-finite: named, right-justified"},
    {kInf, 7, 2, 0, "    Inf", "non-finite"},
    {-kInf, 7, 2, 0, "   -Inf", "non-finite"},
    {-kInf, 3, 1, 0, "***", "non-finite: narrower than -Inf"},
    {kNaN, 3, 0, 0, "NaN", "non-finite: exactly w"},
};

TEST(EditF, Table) {
  for (const auto& c : kFixed) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(editF(c.x, c.w, c.d, c.k), c.want) << "x = " << c.x << " F" << c.w << "." << c.d;
  }
}

struct ExponentCase {
  double x;
  int w, d, k;
  char letter;
  const char* want;
  const char* source;
};

const ExponentCase kExponent[] = {
    {-0.000123, 15, 7, 0, 'E', "  -.1230000E-03", "design example"},
    {1.0, 14, 7, 0, 'E', "  .1000000E+01", "design example"},
    {0.0, 15, 7, 0, 'E', "   .0000000E+00", "design example: zero"},
    {-0.0, 15, 7, 0, 'E', "   .0000000E+00", "hand: a negative zero prints without sign"},
    {5.0, 10, 4, 1, 'D', "5.0000D+00", "design example: 1P, D10.4"},
    {-5.0, 10, 4, 1, 'D', "**********", "design example: 1P, D10.4 overflows"},
    {1.0E100, 15, 7, 0, 'E', "   .1000000+101", "hand: 0.1 x 10^101, sign and three digits, no letter"},
    {1.0E-100, 15, 7, 0, 'E', "   .1000000E-99", "hand: 0.1 x 10^-99 keeps two digits"},
    {1.0E-101, 15, 7, 0, 'E', "   .1000000-100", "hand: negative three-digit exponent"},
    {1.234567E99, 15, 7, 0, 'E', "   .1234567+100", "design example"},
    {9.99999999E99, 15, 7, 0, 'E', "   .1000000+101", "hand: the carry moves the exponent to three digits"},
    {0.99999996, 14, 7, 0, 'E', "  .1000000E+01", "hand: carry out of the first digit raises the exponent"},
    {0.125, 10, 2, 0, 'E', "   .13E+00", "hand: exact tie rounds away"},
    {12345.0, 12, 4, 1, 'E', "  1.2345E+04", "design, kP: one digit before the point, d-k+1 after"},
    {12345.0, 12, 4, 2, 'E', "  12.345E+03", "design, kP: two digits before the point"},
    {12345.0, 12, 4, -1, 'E', "   .0123E+06", "hand: -1P, one zero after the point, d+k digits"},
    {-1.0, 13, 7, 0, 'E', "-.1000000E+01", "hand: exactly w with the sign"},
    {-1.0, 12, 7, 0, 'E', "************", "hand: one column short"},
    {0.02094395, 15, 7, 0, 'E', "   .2094395E-01", "hand: AK of 1 MHz"},
    {kNaN, 15, 7, 0, 'E', "            NaN", "non-finite"},
    {-kInf, 15, 7, 0, 'E', "           -Inf", "non-finite"},
    {kInf, 2, 1, 0, 'E', "**", "non-finite: narrower than Inf"},
};

TEST(EditE, Table) {
  for (const auto& c : kExponent) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(editE(c.x, c.w, c.d, c.k, c.letter), c.want)
        << "x = " << c.x << " " << c.k << "P " << c.letter << c.w << "." << c.d;
  }
}

TEST(EditE, ScaleFactorThatLeavesNoDigitIsALayoutFault) {
  EXPECT_THROW(editE(1.0, 12, 2, 4, 'E'), std::logic_error);   // k > d + 1
  EXPECT_THROW(editE(1.0, 12, 2, -2, 'E'), std::logic_error);  // d + k digits = 0
  EXPECT_THROW(editE(1.0, 8, 0, 0, 'E'), std::logic_error);    // E8.0 has no digit
}

// Fw.d of x by the field rules on the decimal string of its 16 digits (from
// the standard library's correctly rounded conversion): the digit after the
// d-th decimal rounds the magnitude up from 5, no zero before the point
// unless there is no digit at all, a minus sign while the leading digit
// reaches the rounding place (10^-(d+1)), asterisks when it does not fit.
std::string fixedByRules(double x, int w, int d) {
  char text[40];
  const char* end = std::to_chars(text, text + sizeof text, std::fabs(x),
                                  std::chars_format::scientific, 15).ptr;
  const std::string s(static_cast<const char*>(text), end);
  const std::string digits = s.substr(0, 1) + s.substr(2, 15);
  const int lead = std::stoi(s.substr(s.find('e') + 1));  // place of the first digit: 10^lead
  // The digits from 10^max(lead, 0) down to 10^-(d+1), zeros where the value has none.
  std::string number;
  for (int place = std::max(lead, 0); place >= -(d + 1); --place) {
    const int i = lead - place;
    number += i >= 0 && i < 16 ? digits[static_cast<std::size_t>(i)] : '0';
  }
  const bool up = number.back() >= '5';
  number.pop_back();
  for (std::size_t i = number.size(); up && i-- > 0;) {
    if (number[i] == '9') {
      number[i] = '0';
      if (i == 0) number.insert(0, "1");
    } else {
      ++number[i];
      break;
    }
  }
  std::string whole = number.substr(0, number.size() - static_cast<std::size_t>(d));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty() && d == 0) whole = "0";
  const bool minus = x < 0 && lead >= -(d + 1);
  const std::string field = (minus ? "-" : "") + whole + "." + number.substr(number.size() - d);
  return field.size() > static_cast<std::size_t>(w) ? std::string(w, '*')
                                                    : std::string(w - field.size(), ' ') + field;
}

TEST(EditF, AgreesWithTheDigitRulesOverTheTablesRange) {
  // The fields of the tables are written from the kept digits as one
  // integer; here against the rules applied to the digit string, for values
  // from 1e-9 to 1e9 of both signs, halves and near-halves of the last
  // decimal (2.675, x.xx5, ...), carries through nines and overflowing widths.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> decades(-9.0, 9.0);
  std::uniform_int_distribution<int> cents(0, 2000000);
  std::vector<double> values;
  for (int i = 0; i < 100000; ++i) {
    values.push_back(std::pow(10.0, decades(random)));
    values.push_back(cents(random) / 200.0);  // ends in 5 at the third decimal half the time
    values.push_back(cents(random) / 2000.0);
    values.push_back(999.995 + cents(random) * 1e-9);
  }
  int wrong = 0;
  for (const double v : values) {
    for (const double x : {v, -v}) {
      for (const int d : {0, 1, 2, 3, 5, 7}) {
        const std::string want = fixedByRules(x, 12, d);
        if (editF(x, 12, d, 0) != want && ++wrong <= 5)
          ADD_FAILURE() << "x = " << x << " F12." << d << ": " << editF(x, 12, d, 0) << " against " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// fillF over a blank field, with a guard character on either side that it
// must leave alone.
std::string filledField(double x, int w, int d) {
  std::string text = "|" + std::string(static_cast<std::size_t>(w), ' ') + "|";
  listing_detail::fillF(text.data() + 1, x, w, d, 0);
  EXPECT_TRUE(text.front() == '|' && text.back() == '|') << "x = " << x << " F" << w << "." << d;
  return text.substr(1, static_cast<std::size_t>(w));
}

TEST(FillF, AgreesWithTheDigitRulesOnEveryPathOfTheTableFields) {
  // A table row's fields are written straight from the binary value in
  // 32-bit integers where that decides the rounding (F7.2 and the like,
  // d <= 3), and from the 16 digits where it does not: the binary half
  // cases, the 16-digit ties within 1e-15 of a half (0.125, 2.675), carries
  // through nines at every width, values below one unit of the last decimal,
  // the edge of 32 bits (4294967.295 in F.3), large and non-finite values.
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> decades(-4.0, 7.0);
  std::uniform_int_distribution<int> cents(0, 2000000);
  std::vector<double> values = {0.0, 0.005, 0.0049999, 0.125, 2.675, 9.995, 99.995, 999.995,
                                9999.995, 99999.5, 0.95, 9.5, 99.95, 4294967.295, 4294967.2955,
                                4294967295.0, 4294967296.0, 1e12, 1e300, kNaN, kInf};
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::pow(10.0, decades(random)));
    const double half = cents(random) / 200.0;  // ends in 5 at the third decimal half the time
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(std::nextafter(half, 1e300));
    values.push_back(cents(random) / 20.0);
    values.push_back(cents(random) / 2000.0);
  }
  int wrong = 0;
  for (const double v : values) {
    for (const double x : {v, -v}) {
      for (int d = 0; d <= 3; ++d) {
        // The text of F12.d without its blanks; a narrower field shows it
        // right-justified, or asterisks where it does not fit.
        const std::string wide = std::isfinite(x) ? fixedByRules(x, 12, d) : editF(x, 12, d, 0);
        const std::string text = wide.substr(std::min(wide.find_first_not_of(' '), wide.size()));
        for (int w = 1; w <= 12; ++w) {
          const auto width = static_cast<std::size_t>(w);
          const std::string want = text.size() > width || text.front() == '*'
                                       ? std::string(width, '*')
                                       : std::string(width - text.size(), ' ') + text;
          const std::string got = filledField(x, w, d);
          if (got != want && ++wrong <= 5)
            ADD_FAILURE() << "x = " << x << " F" << w << "." << d << ": " << got << " against " << want;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The 16 digits of x as 1PE23.15 shows them, from the standard library's
// correctly rounded conversion (%.15e; an exact tie goes to the even digit),
// laid out by the field rules: d.ddddddddddddddd, E and a sign with two
// exponent digits, or a sign and three digits without the letter.
std::string standardSixteenDigits(double x) {
  char text[40];
  const char* end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 15).ptr;
  const std::string s(static_cast<const char*>(text), end);
  const std::size_t e = s.find('e');
  const int power = std::stoi(s.substr(e + 1));
  const int magnitude = std::abs(power);
  std::string exponent = std::to_string(magnitude);
  if (exponent.size() < 2) exponent.insert(0, "0");
  std::string field = s.substr(0, e) + (magnitude <= 99 ? "E" : "") + (power < 0 ? "-" : "+") + exponent;
  return std::string(23 - field.size(), ' ') + field;
}

// Doubles whose decimal value ends exactly in a 5 at the 17th significant
// digit, so that the 16 digits are an exact tie: q / 2^t with q odd and
// q 5^t of 17 digits.
std::vector<double> exactTies(std::mt19937_64& random) {
  std::vector<double> ties;
  std::uint64_t five = 1;
  for (int t = 1; t <= 18; ++t) {
    five *= 5;
    const std::uint64_t lo = 10000000000000000ULL / five + 1, hi = 99999999999999999ULL / five;
    if (lo > hi || hi >= (std::uint64_t{1} << 53)) continue;
    std::uniform_int_distribution<std::uint64_t> pick(lo, hi);
    for (int i = 0; i < 200; ++i) {
      const std::uint64_t q = pick(random) | 1;
      if (q > hi) continue;
      ties.push_back(std::ldexp(static_cast<double>(q), -t));
    }
  }
  return ties;
}

TEST(EditE, SixteenDigitsAreTheCorrectlyRoundedOnes) {
  // Every digit a field prints comes from one conversion to 16 significant
  // digits; its integer form must give what the standard library's correctly
  // rounded conversion gives, on every path: the exact ties (even digit), the
  // carries to a new power of ten, the edges of its exact range (about 1e-7
  // and 1e16) and the values beyond them, subnormals, and a million values
  // spread over all exponents and over the range the tables print.
  std::mt19937_64 random(18);
  std::vector<double> values = exactTies(random);
  EXPECT_GT(values.size(), 2000u);
  for (int p = -12; p <= 20; ++p) {
    const double ten = std::pow(10.0, p);
    for (double v : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e300), 9.9999999999999995 * ten,
                     0.99999999999999995 * ten, 1.0000000000000005 * ten})
      values.push_back(v);
  }
  for (double v : {0.1, 1.0 / 3.0, 2.675, 4503599627370495.5, 9007199254740991.0, 9007199254740992.0,
                   9999999999999998.0, 1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324,
                   1.5e-310, 123456789.123456789})
    values.push_back(v);
  std::uniform_int_distribution<std::uint64_t> bits;
  std::uniform_real_distribution<double> decades(-9.0, 18.0);
  for (int i = 0; i < 500000; ++i) {
    const double any = std::bit_cast<double>(bits(random));
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::pow(10.0, decades(random)));
  }
  int wrong = 0;
  for (const double v : values) {
    for (const double x : {v, -v}) {
      if (editE(x, 23, 15, 1, 'E') != standardSixteenDigits(x) && ++wrong <= 5)
        ADD_FAILURE() << "x = " << x << ": " << editE(x, 23, 15, 1, 'E') << " against "
                      << standardSixteenDigits(x);
    }
  }
  EXPECT_EQ(wrong, 0);
}

struct GeneralCase {
  double x;
  int w, d, k;
  const char* want;
  const char* source;
};

const GeneralCase kGeneral[] = {
    {10.0, 10, 3, 1, "  10.0    ", "design example: F6.1 and four blanks, scale ignored"},
    {12345.0, 10, 3, 1, " 1.235E+04", "design example: E form with the scale factor"},
    {0.05, 10, 3, 1, " 5.000E-02", "design example: below 0.1"},
    {0.1, 10, 3, 0, "  .100    ", "hand: 0.1 is F form, e = 0, F6.3"},
    {0.09999, 10, 3, 0, "  .100E+00", "hand: just below 0.1 is E form, rounding carries"},
    {1000.0, 10, 3, 0, "  .100E+04", "hand: 10^d is E form"},
    {999.96, 10, 3, 0, " 1000.    ", "hand: below 10^d before rounding, so F6.0 although it rounds up"},
    {1.0, 10, 3, 0, "  1.00    ", "hand: e = 1, F6.2"},
    {0.0, 10, 3, 0, "  .000    ", "hand: zero is F form, e = 0"},
    {-0.5, 10, 3, 0, " -.500    ", "hand: negative in F form, F6.3"},
    {kNaN, 10, 3, 0, "       NaN", "non-finite"},
    {-kInf, 3, 1, 0, "***", "non-finite: narrower than -Inf"},
};

TEST(EditG, Table) {
  for (const auto& c : kGeneral) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(editG(c.x, c.w, c.d, c.k), c.want) << "x = " << c.x << " " << c.k << "P G" << c.w << "." << c.d;
  }
}

struct IntegerCase {
  int4 v;
  int w;
  const char* want;
  const char* source;
};

const IntegerCase kInteger[] = {
    {0, 5, "    0", "design: at least one digit"},
    {-42, 5, "  -42", "design: minus sign for negatives"},
    {10, 1, "*", "hand: I1 of 10 overflows"},
    {9, 1, "9", "hand: I1 of 9 fits exactly"},
    {-5, 2, "-5", "hand: sign included, exactly w"},
    {-10, 2, "**", "hand: sign pushes it past w"},
    {INT_MIN, 11, "-2147483648", "hand: the most negative 4-byte integer fills I11"},
    {INT_MAX, 11, " 2147483647", "hand: the largest 4-byte integer"},
};

TEST(EditI, Table) {
  for (const auto& c : kInteger) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(editI(c.v, c.w), c.want) << "v = " << c.v << " I" << c.w;
  }
}

struct TextCase {
  const char* s;
  int w;
  const char* want;
  const char* source;
};

const TextCase kText[] = {
    {"EPSLON  ", 4, "EPSL", "design example: A4 of the 8-character key EPSLON"},
    {"HRR     ", 8, "HRR     ", "design example: A8 of the 8-character key HRR"},
    {"HRR", 8, "     HRR", "design, Aw: w - length blanks, then the value"},
    {"ABC", 0, "ABC", "design: plain A takes the value's own length"},
    {"", 3, "   ", "hand: an empty value is all blanks"},
};

TEST(EditA, Table) {
  for (const auto& c : kText) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(editA(c.s, c.w), c.want) << "A" << c.w;
  }
}

}  // namespace
}  // namespace terfld
