// The blocks of the listing pieces' bytes and the pool that the pieces of
// every thread share.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "listing/listing.h"

namespace terfld {
namespace {

constexpr std::size_t blockSize = 64 * 1024;  // below the C library's threshold for a mapping of its own

// Emptied blocks, for the next piece that grows. At most kept of them wait
// (16 MB); more are freed, as they would only sit.
class BlockPool {
 public:
  char* take() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (!spare_.empty()) {
        char* block = spare_.back();
        spare_.pop_back();
        return block;
      }
    }
    return new char[blockSize];
  }

  void give(char* block) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (spare_.size() < kept) {
        spare_.push_back(block);
        return;
      }
    }
    delete[] block;
  }

 private:
  static constexpr std::size_t kept = 256;
  std::mutex mutex_;
  std::vector<char*> spare_;
};

BlockPool& blockPool() {
  static BlockPool* const pool = new BlockPool;  // never destroyed: pieces may outlive main's statics
  return *pool;
}

}  // namespace

PieceBytes::PieceBytes(PieceBytes&& other) noexcept : blocks_(std::move(other.blocks_)) {
  other.blocks_.clear();
}

PieceBytes& PieceBytes::operator=(PieceBytes&& other) noexcept {
  if (this != &other) {
    clear();
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
  }
  return *this;
}

void PieceBytes::append(std::string_view text) {
  while (!text.empty()) {
    if (blocks_.empty() || blocks_.back().used == blockSize) blocks_.push_back({blockPool().take(), 0});
    Block& block = blocks_.back();
    const std::size_t n = std::min(text.size(), blockSize - block.used);
    std::memcpy(block.data + block.used, text.data(), n);
    block.used += n;
    text.remove_prefix(n);
  }
}

void PieceBytes::clear() {
  for (const Block& block : blocks_) blockPool().give(block.data);
  blocks_.clear();
}

}  // namespace terfld
