// The listing writer: every record the program prints goes through WRITE
// (a layout in the program's field notation and its values) or PRINT (a
// list-directed line of names and values). Records become bytes by their
// carriage-control character; the listing ends with the closing line.
#pragma once

#include <array>
#include <atomic>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/types.h"

namespace terfld {

// One value of a print. A formatted WRITE takes a complex value as two
// reals (real part first); a list-directed PRINT keeps it as one item.
struct Value {
  enum class Kind { Integer, Real, Complex, Text };
  Kind kind = Kind::Integer;
  int4 i = 0;
  double x = 0;
  cplx z;
  std::string_view s;
};
using Values = std::vector<Value>;

// A print layout such as (" FREQUENCY=", E15.7, "  MHZ"), parsed once, when
// it is first printed with: a run prints with a few of the program's many
// layouts, and parsing them all at the start was most of the cost of a deck
// that only stops. A malformed text throws std::logic_error showing the text
// with a caret, at that first use and at every use after it. The text is
// not copied: it is a literal of the program, or outlives the layout.
class Layout {
 public:
  constexpr explicit Layout(std::string_view text) : text_(text) {}
  std::string_view text() const { return text_; }

  // One parsed item of the layout.
  struct Item {
    enum class Kind { Literal, Blanks, Slash, Scale, Field, GroupOpen, GroupClose };
    Kind kind = Kind::Literal;
    std::string text;  // Literal: the characters
    char edit = 0;     // Field: 'I', 'F', 'E', 'D', 'G' or 'A'
    int w = 0, d = 0;  // Field: width (0 for a plain A) and decimals
    int n = 0;         // Blanks: count; Scale: factor; Field and GroupOpen: repeat count
    int match = 0;     // GroupOpen: index of its close; GroupClose: index of its open
  };
  const std::vector<Item>& items() const { return parsed().items; }
  // Item index where the layout restarts when values remain at its end: the
  // open of its last outermost group, or 0.
  int reversion() const { return parsed().reversion; }
  // Whether a field lies at or after the reversion point, so that values
  // left at the end of the layout can be taken at all.
  bool reversionHasField() const { return parsed().reversionHasField; }

  // A layout of literals, blanks and F fields alone, such as a table row,
  // makes one record of fixed columns: blankRecord is that record with its
  // fields blank (blanks at its very end left out), fixedFields each field
  // in order, where it begins and its Fw.d. Empty otherwise.
  struct FixedField {
    int column, w, d;
  };
  const std::string& blankRecord() const { return parsed().blankRecord; }
  const std::vector<FixedField>& fixedFields() const { return parsed().fixedFields; }

 private:
  struct Parsed {
    std::vector<Item> items;
    int reversion = 0;
    bool reversionHasField = false;
    std::string blankRecord;
    std::vector<FixedField> fixedFields;
  };
  // The layouts are shared by the threads of a run: the first to print with
  // one parses it under a lock, the others see it parsed.
  const Parsed& parsed() const {
    if (!ready_.load(std::memory_order_acquire)) parseOnce();
    return parsed_;
  }
  void parseOnce() const;

  std::string_view text_;
  mutable Parsed parsed_;
  mutable std::atomic<bool> ready_{false};
};

namespace listing_detail {
inline void add(Values& v, int4 i) { v.push_back({Value::Kind::Integer, i, 0, {}, {}}); }
inline void add(Values& v, double x) { v.push_back({Value::Kind::Real, 0, x, {}, {}}); }
inline void add(Values& v, const cplx& z) { v.push_back({Value::Kind::Complex, 0, 0, z, {}}); }
inline void add(Values& v, std::string_view s) { v.push_back({Value::Kind::Text, 0, 0, {}, s}); }
inline void add(Values& v, const char* s) { add(v, std::string_view(s)); }
inline void add(Values& v, const std::string& s) { add(v, std::string_view(s)); }
template <class T>
void add(Values& v, std::span<const T> values) {
  for (const T& x : values) add(v, x);
}
// The value list of the print being made, reused by every WRITE and PRINT so
// that a print allocates nothing once the list has reached its largest size.
inline Values& scratchValues() {
  thread_local Values values;
  return values;
}
template <class... A>
const Values& collect(const A&... a) {
  Values& v = scratchValues();
  v.clear();
  (add(v, a), ...);
  return v;
}
}  // namespace listing_detail

// The field editors, one per kind of field. Each returns exactly w
// characters (w asterisks when the value does not fit); k is the scale
// factor in force. editA with w = 0 gives the value at its own length.
std::string editI(int4 v, int w);
std::string editF(double x, int w, int d, int k);
std::string editE(double x, int w, int d, int k, char letter);
std::string editG(double x, int w, int d, int k);
std::string editA(std::string_view s, int w);

// Formatted print: the layout interpreted with the values in order.
void writeValues(const Layout& layout, const Values& values);
// List-directed print of the items.
void printValues(const Values& values);

// Reals alone (a table row), without a list of values.
void writeReals(const Layout& layout, std::span<const double> reals);

template <class... A>
void WRITE(const Layout& layout, const A&... a) {
  if constexpr (sizeof...(A) > 0 && (std::is_same_v<A, double> && ...)) {
    const std::array<double, sizeof...(A)> reals{a...};
    writeReals(layout, reals);
  } else {
    writeValues(layout, listing_detail::collect(a...));
  }
}

template <class... A>
void PRINT(const A&... a) {
  printValues(listing_detail::collect(a...));
}

// The stream the listing goes to (standard output unless a test swaps it).
void setListingStream(std::ostream& os);
std::ostream& listingStream();

// A piece of listing whose maker may be handed the listing stream: from then
// on it writes the piece's records to the stream itself, the records it
// holds first, while the thread whose listing it is waits to go on after the
// piece. A record of the maker reads whether the stream has been handed
// over and takes no lock: a lock per record cost the 360,000 records of a
// deck of 32 runs some 6 ms of the threads' time, and the reader writing a
// run's piece under the lock held its maker up.
struct ListingHandover {
  std::atomic<bool> handed{false};  // set last by handListingStream: stream and lineOpen are set
  std::ostream* stream = nullptr;   // the listing stream, from the hand-over on
  bool lineOpen = false;            // a line is open on it; the maker's once it writes there
  bool taken = false;               // the maker's: it has written the piece's records there
};

// The bytes of a listing piece, in blocks of 64 KB that the pieces of every
// thread share: a piece emptied or destroyed gives its blocks back, and a
// piece that grows takes one of them before it makes a new one. So a piece
// grows without copying what it holds, and the pieces of a deck of many runs
// write into memory that pieces already emitted have touched, not into
// mappings that the C library makes and unmakes for every large buffer
// (each first touch of a page a fault; the other threads held up while a
// mapping goes).
class PieceBytes {
 public:
  PieceBytes() = default;
  PieceBytes(PieceBytes&& other) noexcept;
  PieceBytes& operator=(PieceBytes&& other) noexcept;
  PieceBytes(const PieceBytes&) = delete;
  PieceBytes& operator=(const PieceBytes&) = delete;
  ~PieceBytes() { clear(); }

  void append(std::string_view text);
  // The blocks back to be shared; the piece then holds nothing.
  void clear();
  // The bytes in order, as one view per block.
  template <class Visit>
  void forEachPart(Visit visit) const {
    for (const Block& block : blocks_) visit(std::string_view(block.data, block.used));
  }

 private:
  struct Block {
    char* data;
    std::size_t used;
  };
  std::vector<Block> blocks_;
};

// Records made on one thread to be emitted by another, in their place in the
// listing: the text of the records and, apart, the carriage control of the
// first one, whose bytes depend on whether a line is open where it lands.
struct ListingPiece {
  bool hasRecord = false;
  char firstControl = ' ';
  PieceBytes bytes;  // all the records' bytes but the first one's control
  ListingHandover* handover = nullptr;  // none: the piece is only ever emitted whole
  long rowsLeftOut = 0;  // table distances without a row that the piece's lines name
};
// From now on this thread's records go into piece instead of the stream; a
// null piece sends them to the stream again. Gives the piece they went to.
ListingPiece* collectListingInto(ListingPiece* piece);
// Writes the records of piece to this thread's listing (stream or piece) as
// if they were made here and now.
void appendListingPiece(const ListingPiece& piece);
// For a piece with a hand-over whose place in this thread's listing stream
// has come (all before it written there): hands the stream to the piece's
// maker, whose next record writes what the piece holds to it and whose later
// records go straight to it; until takeListingStreamBack, once the piece is
// finished, this thread writes nothing to the stream. A maker that made no
// record after the hand-over leaves its piece whole, for appendListingPiece.
void handListingStream(ListingPiece& piece);
void takeListingStreamBack(ListingPiece& piece);
// Whether this thread's records are dropped unmade (setListingDiscarded).
bool listingDiscarded();
// While discarding, every record is dropped unmade: a run computed for its
// result rows alone prints nothing and spends nothing on its prints.
void setListingDiscarded(bool discarded);
// Back to the state at program start: no line open.
void resetListing();
// Table distances left without a row, each named by a line of the listing:
// counted with the records where they are made (a piece counts its own, and
// gives them to the listing it is written to), so that the end of a deck
// knows them however many threads computed it. takeRowsLeftOut gives this
// thread's count and starts it again from 0.
void noteRowsLeftOut(long count);
long takeRowsLeftOut();
// Ends an open line and writes the closing line "Stop - Program terminated.".
void endListing();

// Thrown by stopProgram; MAIN catches it and ends the listing. limit names
// the iteration limit reached and its tag, e.g. "NO CONVERGENCE IN W (W(Z)-1603,1630)".
struct ProgramStop {
  const char* limit;
};
// A fatal limit was reached: the program ends once the caller's message is out.
[[noreturn]] void stopProgram(const char* limit);

// Thrown at this thread's next print, result row, height pair or run once
// the flag its caller watches is set: the caller asked the run to stop (a
// user's Ctrl-C), and the run unwinds as from a fatal limit, without the
// closing line.
struct RunCancelled {};
namespace listing_detail {
inline thread_local const std::atomic<bool>* cancelFlag = nullptr;
}
// While alive, the flag (none: never) can stop this thread's runs; the flag
// watched before comes back afterwards.
class CancelOn {
 public:
  explicit CancelOn(const std::atomic<bool>* flag) : before_(listing_detail::cancelFlag) {
    listing_detail::cancelFlag = flag;
  }
  ~CancelOn() { listing_detail::cancelFlag = before_; }
  CancelOn(const CancelOn&) = delete;
  CancelOn& operator=(const CancelOn&) = delete;

 private:
  const std::atomic<bool>* const before_;
};
// One load of the flag: cheap enough for every record.
inline void stopIfCancelled() {
  const std::atomic<bool>* const flag = listing_detail::cancelFlag;
  if (flag != nullptr && flag->load(std::memory_order_relaxed)) throw RunCancelled{};
}

}  // namespace terfld
