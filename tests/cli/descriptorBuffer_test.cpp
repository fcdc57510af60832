// The buffer of the command's standard output: every byte put reaches the
// descriptor in order, across the buffer's end, in writes larger than the
// buffer and single characters; a descriptor that cannot take them leaves the
// stream bad.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include "cli/descriptorBuffer.h"

namespace terfld {
namespace {

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DescriptorBuffer, PassesOnEveryByteInOrder) {
  char path[] = "/tmp/terfld_descriptor_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string want;
  {
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    std::mt19937 random(4);
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> letter('a', 'z');
    // Records of 0 to 300 bytes over several buffers' worth, a character
    // alone now and then, a flush at one place, one write of more than the
    // buffer holds, and records again after it.
    for (int i = 0; i < 3000; ++i) {
      std::string record(static_cast<std::size_t>(length(random)), static_cast<char>(letter(random)));
      if (i % 7 == 0) record += '\n';
      out.write(record.data(), static_cast<std::streamsize>(record.size()));
      want += record;
      if (i % 11 == 0) {
        out.put('#');
        want += '#';
      }
      if (i == 1000) out.flush();
      if (i == 2000) {
        const std::string large(100000, 'L');
        out << large;
        want += large;
      }
    }
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(contentsOf(path), want) << "everything flushed is in the file";
    out << "tail";
    want += "tail";
  }  // the buffer's end writes what is left
  close(fd);
  EXPECT_EQ(contentsOf(path), want);
  std::remove(path);
}

TEST(DescriptorBuffer, AFailedWriteLeavesTheStreamBad) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  DescriptorBuffer buffer(fd);
  std::ostream out(&buffer);
  out << "a record\n";
  EXPECT_TRUE(out.good()) << "held in the buffer until a flush";
  EXPECT_EQ(buffer.error(), 0);
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), ENOSPC) << "the cause, for the message";
  close(fd);
}

}  // namespace
}  // namespace terfld
