// libFuzzer entry: the bytes of one input are a deck, read by the program's
// own reader through readDeckFrom, with the listing thrown away, exactly as
// one program run on that deck: MAIN starts from its default parameters.
//
// Every piece of static state that a run reads is set before it is read, so
// that one input cannot leak into the next: the reader and the token
// readers restart with readDeckFrom, the listing with resetListing, the
// parameter store inside MAIN, the run count of the result rows (which no
// output takes here) with setResultSink; the shared areas go back to their
// state at program start here. The private stores of the routines need
// nothing: the run driver fills its tables per run, the residue series
// rebuilds its mode tables on the first pair of each run, RUNKT2 refills the
// profile stores of the equation routines at the start of every
// integration, a fatal end of an integration comes only between two
// complete attempts, when the stage counters are back at 1, and the tables
// of recent evaluations of QPROF and PINT, keyed by every bit of their
// inputs, give back exactly what an evaluation would.
//
// The listing must end with the closing line: an input that ends the
// program any other way is a fault, reported as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "common/areas.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "input/input.h"
#include "input/reader.h"

namespace {

// Discards the listing but keeps its last bytes, to check how it ends.
class TailBuffer : public std::streambuf {
 public:
  std::string_view tail() const { return tail_; }
  void clear() { tail_.clear(); }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char ch = static_cast<char>(c);
      keep(&ch, 1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    keep(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  static constexpr std::size_t kKept = 64;
  void keep(const char* s, std::size_t n) {
    tail_.append(s, n);
    if (tail_.size() > 2 * kKept) tail_.erase(0, tail_.size() - kKept);
  }
  std::string tail_;
};

void resetSharedAreas() {
  using namespace terfld;
  RUNCOM = RUNCOM_AREA{};
  ATMCOM = ATMCOM_AREA{};
  TERMCOM = TERMCOM_AREA{};
  MODES = MODES_AREA{};
  TURNPT = TURNPT_AREA{};
  HCHAR = HCHAR_AREA{};
  QDERIV = QDERIV_AREA{};
  RKSTEP = RKSTEP_AREA{};
  HGCOM = HGCOM_AREA{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TailBuffer buffer;
  static std::ostream listing(&buffer);
  std::istringstream deck(std::string(reinterpret_cast<const char*>(data), size));
  buffer.clear();
  resetSharedAreas();
  terfld::readDeckFrom(deck);
  terfld::setListingStream(listing);
  terfld::resetListing();
  terfld::setResultSink({});
  terfld::MAIN();
  constexpr std::string_view closing = "Stop - Program terminated.\n";
  const std::string_view tail = buffer.tail();
  if (tail.size() < closing.size() || tail.substr(tail.size() - closing.size()) != closing) {
    std::abort();
  }
  return 0;
}
