// An output stream buffer on a file descriptor, for the command's standard
// output.
#pragma once

#include <streambuf>

namespace terfld {

// Bytes gathered in a buffer of 64 KB and handed to the system by write(2)
// when it is full and at every flush. The listing of a grid deck is some
// megabytes of short records: std::cout's own buffer of 8 KB passes them on
// in hundreds of system calls, and its put of a record costs about 180
// instructions where this one copies the record. A write that fails drops
// its bytes and every later one, as std::cout does; the stream then reads
// bad, and error() tells why.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool writeOut(const char* s, std::streamsize n);
  bool drain();

  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

}  // namespace terfld
