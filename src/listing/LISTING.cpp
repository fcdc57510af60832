// The listing: records built from layouts (WRITE) or as list-directed lines
// (PRINT), turned into bytes by their carriage-control character, and the
// closing line at program end.

#include <iostream>
#include <stdexcept>
#include <string>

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
  bool discarded = false;          // set by setListingDiscarded: no record is made
  bool lineOpen = false;           // a line has been written and not yet ended
  std::string record;              // the record being built; reused by every print
  std::string item;                // one list-directed item; reused likewise
  std::vector<Frame> groups;       // the open groups of the WRITE in progress
};
thread_local LISTING_SAVE listing;  // per thread, like the shared areas

// Writes one record. Its first character is the carriage control: blank (and
// any character without a meaning of its own) starts the next line, 0 leaves
// one empty line first, 1 starts a new page, + returns over the current line.
// A line is ended only when the next record comes, so the first record of
// the program starts with nothing to end: "0" then gives a single empty line.
void emitRecord(std::string_view record) {
  if (record.empty()) record = " ";  // an empty record is an empty line
  std::ostream& out = *listing.out;
  switch (record[0]) {
    case '0':
      out << (listing.lineOpen ? "\n\n" : "\n");
      break;
    case '1':
      out << "\n\f";
      break;
    case '+':
      out << '\r';
      break;
    default:
      if (listing.lineOpen) out << '\n';
  }
  out.write(record.data() + 1, static_cast<std::streamsize>(record.size() - 1));
  listing.lineOpen = true;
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

// Edits the next value in the field and appends it to the record.
void editField(const Layout& layout, const Layout::Item& field, int k, ValueCursor& values) {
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
  std::string& out = listing.record;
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
  RecordBuilder() { listing.record.clear(); }
  std::string& text() {
    listing.record.append(static_cast<std::size_t>(pendingBlanks_), ' ');
    pendingBlanks_ = 0;
    return listing.record;
  }
  void blanks(int n) { pendingBlanks_ += n; }
  void end() {
    emitRecord(listing.record);
    listing.record.clear();
    pendingBlanks_ = 0;
  }

 private:
  int pendingBlanks_ = 0;
};

}  // namespace

// Walks the layout's items with the values in order. At the end of the
// layout with values left, the record ends and the walk goes on from the
// reversion point; once the values are used up it goes on only to the next
// field that would need one, or to the end of the layout, so the literals,
// slashes and blanks up to there are still written. The scale factor holds
// from its kP to the end of the print, across records.
void writeValues(const Layout& layout, const Values& values) {
  if (listing.discarded) return;
  const std::vector<Layout::Item>& items = layout.items();
  const int count = static_cast<int>(items.size());
  ValueCursor next(values);
  RecordBuilder record;
  listing.groups.clear();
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
          record.text();
          editField(layout, item, k, next);
        }
        break;
      case Layout::Item::Kind::GroupOpen:
        listing.groups.push_back({i, item.n});
        break;
      case Layout::Item::Kind::GroupClose:
        if (--listing.groups.back().left > 0) {
          i = listing.groups.back().open + 1;
          continue;
        }
        listing.groups.pop_back();
        break;
    }
    ++i;
  }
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

void stopProgram(const char* limit) { throw ProgramStop{limit}; }

}  // namespace terfld
