#include "cli/descriptorBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace terfld {

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

DescriptorBuffer::~DescriptorBuffer() { drain(); }

// All n bytes, over as many calls as the system takes; false at the first
// failure other than an interruption.
bool DescriptorBuffer::writeOut(const char* s, std::streamsize n) {
  if (error_ != 0) return false;
  while (n > 0) {
    const ssize_t written = write(fd_, s, static_cast<std::size_t>(n));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
      return false;
    }
    s += written;
    n -= written;
  }
  return true;
}

// The buffered bytes out; the buffer empty again either way.
bool DescriptorBuffer::drain() {
  const bool written = writeOut(pbase(), pptr() - pbase());
  setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  if (!drain()) return 0;
  if (n >= epptr() - pptr()) return writeOut(s, n) ? n : 0;
  std::memcpy(pptr(), s, static_cast<std::size_t>(n));
  pbump(static_cast<int>(n));
  return n;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

}  // namespace terfld
