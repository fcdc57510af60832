// The field editors in their appending form, for the writer's own use: each
// appends exactly w characters of one field to a record, so a table row is
// built in one buffer without a string per field. editI .. editA of
// listing.h are these with a fresh string.
#pragma once

#include <string>
#include <string_view>

#include "common/types.h"

namespace terfld::listing_detail {

void appendI(std::string& out, int4 v, int w);
void appendF(std::string& out, double x, int w, int d, int k);
// The same field written over the w blank characters from field on.
void fillF(char* field, double x, int w, int d, int k);
// expDigits 0: the letter, a sign and two digits, or a sign and three digits
// without the letter from magnitude 100 on. expDigits 3: the letter, a sign
// and always three digits.
void appendE(std::string& out, double x, int w, int d, int k, char letter, int expDigits = 0);
void appendG(std::string& out, double x, int w, int d, int k);
void appendA(std::string& out, std::string_view s, int w);

// A double of a list-directed line: F24.15 when it has 1 to 7 digits before
// the point, otherwise 1PE24.15 with the letter E and a three-digit exponent.
// With trimmed, the leading blanks are left out (the parts of a complex item).
void appendListReal(std::string& out, double x, bool trimmed);

}  // namespace terfld::listing_detail
