// SHA-256 of a byte string, as sha256sum prints it: the digests that stand
// in the tests for listings too large to keep with the sources.
#pragma once

#include <string>
#include <string_view>

namespace terfld::test {

// The 64 lower-case hexadecimal digits of the SHA-256 digest of bytes.
std::string sha256Hex(std::string_view bytes);

}  // namespace terfld::test
