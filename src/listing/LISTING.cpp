// The listing: records built from layouts (WRITE) or as list-directed lines
// (PRINT), turned into bytes by their carriage-control character, and the
// closing line at program end.

#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "listing/fieldEditors.h"
#include "listing/listing.h"

namespace terfld {
namespace {

struct Frame {  // a group being repeated
  int open;     // index of its open item
  int left;     // passes still to make, this one included
};

struct LISTING_SAVE {
  std::ostream* out = &std::cout;  // set by setListingStream
  ListingPiece* piece = nullptr;   // set by collectListingInto: records go there instead
  bool discarded = false;          // set by setListingDiscarded: no record is made
  bool lineOpen = false;           // a line has been written to the stream and not yet ended
  std::string record;              // the record being built; reused by every print
  std::string item;                // one list-directed item; reused likewise
  std::vector<Frame> groups;       // the open groups of the WRITE in progress
  long rowsLeftOut = 0;            // noted while records go to the stream; see noteRowsLeftOut
};
thread_local LISTING_SAVE listing;  // per thread, like the shared areas

// The bytes written before a record's text. Its first character is the
// carriage control: blank (and any character without a meaning of its own)
// starts the next line, 0 leaves one empty line first, 1 starts a new page,
// + returns over the current line. A line is ended only when the next record
// comes, so the first record of the program starts with nothing to end: "0"
// then gives a single empty line.
inline std::string_view controlBytes(char control, bool lineOpen) {
  switch (control) {
    case '0': return lineOpen ? "\n\n" : "\n";
    case '1': return "\n\f";
    case '+': return "\r";
    default: return lineOpen ? "\n" : "";
  }
}

// A record to a stream: the bytes its control asks for, then its text.
void writeRecord(std::streambuf& out, bool& lineOpen, char control, std::string_view text) {
  const std::string_view before = controlBytes(control, lineOpen);
  out.sputn(before.data(), static_cast<std::streamsize>(before.size()));
  out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
  lineOpen = true;
}

// A record's text after the control character goes to the piece; the first
// record's control is kept apart, as its bytes are known only where the piece
// is emitted. Every later record follows an open line.
void addToOwnPiece(ListingPiece& piece, char control, std::string_view text) {
  if (!piece.hasRecord) {
    piece.hasRecord = true;
    piece.firstControl = control;
  } else {
    piece.bytes.append(controlBytes(control, true));
  }
  piece.bytes.append(text);
}

// A piece is one record of its first control, its text held in parts:
// first(part) takes the first (empty when there is none), rest(part) each
// later one.
template <class First, class Rest>
void emitPiece(const ListingPiece& piece, First first, Rest rest) {
  bool begun = false;
  piece.bytes.forEachPart([&](std::string_view part) {
    if (begun) return rest(part);
    begun = true;
    first(part);
  });
  if (!begun) first(std::string_view());
}

// A piece to the stream as one record.
void writePiece(std::streambuf& out, bool& lineOpen, const ListingPiece& piece) {
  emitPiece(
      piece, [&](std::string_view text) { writeRecord(out, lineOpen, piece.firstControl, text); },
      [&](std::string_view text) { out.sputn(text.data(), static_cast<std::streamsize>(text.size())); });
}

// The stream that piece has been handed, its records written there first;
// none while it has not been handed one. Called by the piece's maker only.
std::streambuf* handedStream(ListingPiece& piece) {
  if (piece.handover == nullptr) return nullptr;
  ListingHandover& handover = *piece.handover;
  if (handover.taken) return handover.stream->rdbuf();
  if (!handover.handed.load(std::memory_order_acquire)) return nullptr;
  std::streambuf& out = *handover.stream->rdbuf();
  if (piece.hasRecord) writePiece(out, handover.lineOpen, piece);
  piece.hasRecord = false;
  piece.bytes.clear();
  handover.taken = true;
  return &out;
}

// A piece that has been handed the stream takes its records there.
void addToPiece(ListingPiece& piece, char control, std::string_view text) {
  std::streambuf* const out = handedStream(piece);
  if (out == nullptr) return addToOwnPiece(piece, control, text);
  writeRecord(*out, piece.handover->lineOpen, control, text);
}

// More text of the record last added to piece.
void continueInPiece(ListingPiece& piece, std::string_view text) {
  std::streambuf* const out = handedStream(piece);
  if (out == nullptr) return piece.bytes.append(text);
  out->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

// Writes one record (spent: its first character may be overwritten). The
// bytes before the text take the place of the control character where they
// are one byte or none, so that most records go out in one piece.
void emitRecord(std::string& record) {
  if (record.empty()) record = " ";  // an empty record is an empty line
  LISTING_SAVE& L = listing;
  if (L.piece != nullptr) return addToPiece(*L.piece, record[0], std::string_view(record).substr(1));
  std::streambuf& out = *L.out->rdbuf();
  const std::string_view before = controlBytes(record[0], L.lineOpen);
  L.lineOpen = true;
  std::size_t from = 1;
  if (before.size() == 1) {
    record[0] = before[0];
    from = 0;
  } else if (before.size() == 2) {
    out.sputn(before.data(), 2);
  }
  out.sputn(record.data() + from, static_cast<std::streamsize>(record.size() - from));
}

std::string describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer: return "an integer";
    case Value::Kind::Real: return "a real";
    case Value::Kind::Complex: return "a complex";
    case Value::Kind::Text: return "a text";
  }
  return "a value";
}

[[noreturn]] void misuse(const Layout& layout, const std::string& why) {
  throw std::logic_error("print with layout " + std::string(layout.text()) + ": " + why);
}

// The values of a formatted print one field at a time: a complex value gives
// its real part, then its imaginary part.
class ValueCursor {
 public:
  explicit ValueCursor(const Values& values) : values_(values) {}
  bool done() const { return index_ == values_.size(); }
  const Value& current() const { return values_[index_]; }
  double real() {
    const Value& v = values_[index_];
    if (v.kind == Value::Kind::Real) {
      ++index_;
      return v.x;
    }
    if (imaginaryNext_) {
      imaginaryNext_ = false;
      ++index_;
      return v.z.imag();
    }
    imaginaryNext_ = true;
    return v.z.real();
  }
  void skip() { ++index_; }

 private:
  const Values& values_;
  std::size_t index_ = 0;
  bool imaginaryNext_ = false;
};

// Edits the next value in the field and appends it to the record out.
void editField(const Layout& layout, const Layout::Item& field, int k, ValueCursor& values,
               std::string& out) {
  const Value& v = values.current();
  const bool numeric = v.kind == Value::Kind::Real || v.kind == Value::Kind::Complex;
  const bool fits = field.edit == 'I' ? v.kind == Value::Kind::Integer
                    : field.edit == 'A' ? v.kind == Value::Kind::Text
                                        : numeric;
  if (!fits) {
    std::string name = field.edit + std::to_string(field.w);
    if (field.edit != 'I' && field.edit != 'A') name += "." + std::to_string(field.d);
    misuse(layout, describe(v) + " value for the field " + name);
  }
  switch (field.edit) {
    case 'I':
      listing_detail::appendI(out, v.i, field.w);
      values.skip();
      break;
    case 'A':
      listing_detail::appendA(out, v.s, field.w);
      values.skip();
      break;
    case 'F':
      listing_detail::appendF(out, values.real(), field.w, field.d, k);
      break;
    case 'G':
      listing_detail::appendG(out, values.real(), field.w, field.d, k);
      break;
    default:  // E and D
      listing_detail::appendE(out, values.real(), field.w, field.d, k, field.edit);
  }
}

// The record being built. nX blanks wait until something follows them on the
// record, so blanks at its very end are never written.
class RecordBuilder {
 public:
  explicit RecordBuilder(std::string& record) : record_(record) { record_.clear(); }
  std::string& text() {
    if (pendingBlanks_ > 0) record_.append(static_cast<std::size_t>(pendingBlanks_), ' ');
    pendingBlanks_ = 0;
    return record_;
  }
  void blanks(int n) { pendingBlanks_ += n; }
  void end() {
    emitRecord(record_);
    record_.clear();
    pendingBlanks_ = 0;
  }

 private:
  std::string& record_;
  int pendingBlanks_ = 0;
};

// A record of fixed columns (a table row) with one real value per field: the
// blank record with the fields written in, as the walk below would make it.
template <class Real>
bool writeFixedColumns(const Layout& layout, std::span<const Real> values, std::string& record,
                       double (*real)(const Real&)) {
  const std::vector<Layout::FixedField>& fields = layout.fixedFields();
  if (fields.empty() || values.size() != fields.size()) return false;
  record = layout.blankRecord();
  // Held apart from the vectors, which the compiler cannot know fillF leaves alone.
  char* const text = record.data();
  const Layout::FixedField* const field = fields.data();
  const std::size_t count = fields.size();
  for (std::size_t f = 0; f < count; ++f)
    listing_detail::fillF(text + field[f].column, real(values[f]), field[f].w, field[f].d, 0);
  emitRecord(record);
  return true;
}

bool writeFixedColumns(const Layout& layout, const Values& values, std::string& record) {
  for (const Value& v : values)
    if (v.kind != Value::Kind::Real) return false;
  return writeFixedColumns<Value>(layout, values, record, [](const Value& v) { return v.x; });
}

}  // namespace

// Walks the layout's items with the values in order. At the end of the
// layout with values left, the record ends and the walk goes on from the
// reversion point; once the values are used up it goes on only to the next
// field that would need one, or to the end of the layout, so the literals,
// slashes and blanks up to there are still written. The scale factor holds
// from its kP to the end of the print, across records.
void writeValues(const Layout& layout, const Values& values) {
  LISTING_SAVE& L = listing;
  stopIfCancelled();
  if (L.discarded) return;
  if (writeFixedColumns(layout, values, L.record)) return;
  const std::vector<Layout::Item>& items = layout.items();
  const int count = static_cast<int>(items.size());
  ValueCursor next(values);
  RecordBuilder record(L.record);
  std::vector<Frame>& groups = L.groups;
  groups.clear();
  int k = 0;
  int i = 0;
  for (;;) {
    if (i == count) {
      record.end();
      if (next.done()) return;
      if (!layout.reversionHasField()) misuse(layout, "values are left and no field takes them");
      i = layout.reversion();
      continue;
    }
    const Layout::Item& item = items[i];
    switch (item.kind) {
      case Layout::Item::Kind::Literal:
        record.text() += item.text;
        break;
      case Layout::Item::Kind::Blanks:
        record.blanks(item.n);
        break;
      case Layout::Item::Kind::Slash:
        record.end();
        break;
      case Layout::Item::Kind::Scale:
        k = item.n;
        break;
      case Layout::Item::Kind::Field:
        for (int r = 0; r < item.n; ++r) {
          if (next.done()) return record.end();
          editField(layout, item, k, next, record.text());
        }
        break;
      case Layout::Item::Kind::GroupOpen:
        groups.push_back({i, item.n});
        break;
      case Layout::Item::Kind::GroupClose:
        if (--groups.back().left > 0) {
          i = groups.back().open + 1;
          continue;
        }
        groups.pop_back();
        break;
    }
    ++i;
  }
}

// Reals alone, as a table row prints them: straight into the fixed columns
// when the layout has them, else through the walk above.
void writeReals(const Layout& layout, std::span<const double> reals) {
  LISTING_SAVE& L = listing;
  stopIfCancelled();
  if (L.discarded) return;
  if (writeFixedColumns<double>(layout, reals, L.record, [](const double& x) { return x; })) return;
  Values& values = listing_detail::scratchValues();
  values.clear();
  for (const double x : reals) listing_detail::add(values, x);
  writeValues(layout, values);
}

namespace {

// The field of one list-directed item: a text at its own length, an integer
// in I11, a double in 24 columns, a complex value as "(re,im)" in 51.
void listItem(const Value& v, std::string& out) {
  out.clear();
  switch (v.kind) {
    case Value::Kind::Text:
      out.append(v.s);
      break;
    case Value::Kind::Integer:
      listing_detail::appendI(out, v.i, 11);
      break;
    case Value::Kind::Real:
      listing_detail::appendListReal(out, v.x, false);
      break;
    case Value::Kind::Complex:
      out += '(';
      listing_detail::appendListReal(out, v.z.real(), true);
      out += ',';
      listing_detail::appendListReal(out, v.z.imag(), true);
      out += ')';
      out.insert(0, 51 - out.size(), ' ');  // at most 49 characters: it always fits
      break;
  }
}

}  // namespace

// A list-directed print. The line holds 79 columns after its blank carriage
// control; every item but the first takes one blank before its field. An
// item whose blank and field are not smaller than the columns left starts a
// new line, its blank serving as that line's carriage control. An item wider
// than a whole line still gets a line of its own, longer than 79 columns.
void printValues(const Values& values) {
  stopIfCancelled();
  if (listing.discarded) return;
  constexpr int kColumns = 79;
  std::string& line = listing.record;
  std::string& field = listing.item;
  line.assign(1, ' ');
  int used = 0;             // columns after the carriage control
  bool lineHasItem = false;
  for (const Value& v : values) {
    listItem(v, field);
    const int width = static_cast<int>(field.size());
    if (lineHasItem && width + 1 >= kColumns - used) {
      emitRecord(line);
      line.assign(1, ' ');
      used = 0;
      lineHasItem = false;
    }
    if (lineHasItem) {
      line += ' ';
      ++used;
    }
    line += field;
    used += width;
    lineHasItem = true;
  }
  emitRecord(line);
}

void setListingStream(std::ostream& os) { listing.out = &os; }

ListingPiece* collectListingInto(ListingPiece* piece) { return std::exchange(listing.piece, piece); }

void appendListingPiece(const ListingPiece& piece) {
  LISTING_SAVE& L = listing;
  noteRowsLeftOut(piece.rowsLeftOut);
  if (!piece.hasRecord) return;
  if (L.piece == nullptr) return writePiece(*L.out->rdbuf(), L.lineOpen, piece);
  ListingPiece& to = *L.piece;
  emitPiece(
      piece, [&](std::string_view text) { addToPiece(to, piece.firstControl, text); },
      [&](std::string_view text) { continueInPiece(to, text); });
}

void handListingStream(ListingPiece& piece) {
  ListingHandover& handover = *piece.handover;
  handover.stream = listing.out;
  handover.lineOpen = listing.lineOpen;
  handover.handed.store(true, std::memory_order_release);
}

// The maker has finished (the caller waited for it), so its part of the
// hand-over is read without a race.
void takeListingStreamBack(ListingPiece& piece) {
  ListingHandover& handover = *piece.handover;
  if (handover.taken) listing.lineOpen = handover.lineOpen;
  handover.handed.store(false, std::memory_order_relaxed);
  handover.taken = false;
  handover.stream = nullptr;
}

bool listingDiscarded() { return listing.discarded; }

std::ostream& listingStream() { return *listing.out; }

void setListingDiscarded(bool discarded) { listing.discarded = discarded; }

// The stream stays as set; only the line state goes back to program start.
void resetListing() { listing.lineOpen = false; }

void endListing() {
  std::ostream& out = *listing.out;
  if (listing.lineOpen) out << '\n';
  out << "Stop - Program terminated.\n";
  out.flush();
  listing.lineOpen = false;
}

void noteRowsLeftOut(long count) {
  LISTING_SAVE& L = listing;
  long& to = L.piece != nullptr ? L.piece->rowsLeftOut : L.rowsLeftOut;
  to = to + count;
}

long takeRowsLeftOut() { return std::exchange(listing.rowsLeftOut, 0L); }

void stopProgram(const char* limit) { throw ProgramStop{limit}; }

}  // namespace terfld
