// Layout: a print layout parsed once into a flat list of items. Groups become
// an open and a close item that know each other's index, so the writer walks
// the list with a small stack and never parses at print time.
//
// Notation: the whole layout in parentheses; items separated by commas;
// "text" (a doubled quote stands for one quote), nX, /, kP (k may be signed
// or zero), n( ... ) nested to any depth, and the fields Iw, Fw.d, Ew.d, Dw.d,
// Gw.d, Aw and A, each with an optional repeat count (7E15.7). A slash needs
// no comma on either side, and kP none after it (1PE24.15). Blanks between
// items are ignored. Anything else is a fault of the program's text: the
// first print with the layout throws std::logic_error showing the layout with
// a caret under the fault (and a test parses every layout of the sources).

#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string>

#include "listing/listing.h"

namespace terfld {
namespace {

using Item = Layout::Item;

Item makeItem(Item::Kind kind, int n = 0) {
  Item item;
  item.kind = kind;
  item.n = n;
  return item;
}

class LayoutParser {
 public:
  LayoutParser(std::string_view text, std::vector<Item>& items) : text_(text), items_(items) {}

  void parse() {
    skipBlanks();
    if (peek() != '(') fail("a layout begins with (");
    ++pos_;
    parseList();
    skipBlanks();
    if (pos_ != text_.size()) fail("nothing may follow the closing parenthesis");
  }

 private:
  std::string_view text_;
  std::vector<Item>& items_;
  std::size_t pos_ = 0;

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skipBlanks() {
    while (peek() == ' ') ++pos_;
  }

  [[noreturn]] void fail(const std::string& why) const { failAt(pos_, why); }
  [[noreturn]] void failAt(std::size_t at, const std::string& why) const {
    throw std::logic_error("malformed layout: " + why + "\n" + std::string(text_) + "\n" +
                           std::string(at, ' ') + "^");
  }

  // The items up to and including the ')' that closes the current list.
  void parseList() {
    bool atStart = true;       // no item yet in this list
    bool afterComma = false;   // the last thing read was a comma
    bool needComma = false;    // the last item must be followed by a comma, ')' or '/'
    for (;;) {
      skipBlanks();
      const char c = peek();
      if (c == '\0') fail("a closing parenthesis is missing");
      if (c == ')') {
        if (afterComma) fail("an item must follow the comma");
        ++pos_;
        return;
      }
      if (c == ',') {
        if (atStart || afterComma) fail("an item must come before the comma");
        ++pos_;
        afterComma = true;
        needComma = false;
        continue;
      }
      if (needComma && c != '/') fail("a comma must separate the items");
      needComma = parseItem();
      atStart = false;
      afterComma = false;
    }
  }

  // One item; returns whether a separator must follow it (not after / or kP).
  bool parseItem() {
    const std::size_t start = pos_;
    const char c = peek();
    if (c == '"') return parseLiteral();
    if (c == '/') {
      ++pos_;
      items_.push_back(makeItem(Item::Kind::Slash));
      return false;
    }
    bool negative = false;
    bool sign = false;
    if (c == '+' || c == '-') {
      sign = true;
      negative = c == '-';
      ++pos_;
    }
    const bool counted = std::isdigit(static_cast<unsigned char>(peek()));
    if (sign && !counted) fail("a number must follow the sign");
    const int count = counted ? number() : 1;
    const char letter = peek();
    if (letter == 'P') {
      if (!counted) fail("a scale factor stands before P");
      ++pos_;
      items_.push_back(makeItem(Item::Kind::Scale, negative ? -count : count));
      return false;
    }
    if (sign) failAt(start, "only a scale factor kP takes a sign");
    if (counted && count < 1) failAt(start, "a count must be at least 1");
    if (letter == 'X') {
      if (!counted) fail("a count stands before X");
      ++pos_;
      items_.push_back(makeItem(Item::Kind::Blanks, count));
      return true;
    }
    if (letter == '(') {
      ++pos_;
      const int open = static_cast<int>(items_.size());
      items_.push_back(makeItem(Item::Kind::GroupOpen, count));
      parseList();
      const int close = static_cast<int>(items_.size());
      items_.push_back(makeItem(Item::Kind::GroupClose));
      items_.back().match = open;
      items_[open].match = close;
      return true;
    }
    parseField(count);
    return true;
  }

  bool parseLiteral() {
    const std::size_t open = pos_++;
    std::string text;
    for (;;) {
      if (pos_ >= text_.size()) failAt(open, "the text has no closing quote");
      const char c = text_[pos_++];
      if (c != '"') {
        text += c;
      } else if (peek() == '"') {
        text += '"';
        ++pos_;
      } else {
        break;
      }
    }
    items_.push_back(makeItem(Item::Kind::Literal));
    items_.back().text = std::move(text);
    return true;
  }

  void parseField(int repeat) {
    const char edit = peek();
    Item field = makeItem(Item::Kind::Field, repeat);
    field.edit = edit;
    switch (edit) {
      case 'I':
        ++pos_;
        field.w = width();
        break;
      case 'F':
      case 'E':
      case 'D':
      case 'G':
        ++pos_;
        field.w = width();
        if (peek() != '.') fail("the field needs its decimals, as in " + std::string(1, edit) + "10.3");
        ++pos_;
        if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("the number of decimals is missing");
        field.d = number();
        break;
      case 'A':
        ++pos_;
        field.w = std::isdigit(static_cast<unsigned char>(peek())) ? width() : 0;
        break;
      default:
        fail("an item is expected here");
    }
    items_.push_back(field);
  }

  int width() {
    const std::size_t at = pos_;
    if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("the field width is missing");
    const int w = number();
    if (w < 1) failAt(at, "a field width must be at least 1");
    return w;
  }

  // An unsigned number of at most four digits (no count of the program's
  // layouts comes near that; more is a slip).
  int number() {
    const std::size_t at = pos_;
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      if (pos_ - at == 4) fail("a number has at most four digits");
      value = value * 10 + (text_[pos_++] - '0');
    }
    return value;
  }
};

// A layout of literals, blanks and F fields alone: its record with the
// fields blank, and the fields' columns; both left empty for any other layout.
void findFixedColumns(const std::vector<Item>& items, std::string& blankRecord,
                      std::vector<Layout::FixedField>& fixedFields) {
  std::string record;
  int pendingBlanks = 0;
  std::vector<Layout::FixedField> fields;
  for (const Item& item : items) {
    if (item.kind == Item::Kind::Blanks) {
      pendingBlanks += item.n;
      continue;
    }
    const bool literal = item.kind == Item::Kind::Literal;
    if (!literal && !(item.kind == Item::Kind::Field && item.edit == 'F')) return;
    record.append(static_cast<std::size_t>(pendingBlanks), ' ');
    pendingBlanks = 0;
    if (literal) {
      record += item.text;
      continue;
    }
    for (int r = 0; r < item.n; ++r) {
      fields.push_back({static_cast<int>(record.size()), item.w, item.d});
      record.append(static_cast<std::size_t>(item.w), ' ');
    }
  }
  if (fields.empty()) return;
  blankRecord = std::move(record);
  fixedFields = std::move(fields);
}

}  // namespace

void Layout::parseOnce() const {
  static std::mutex parsing;
  const std::lock_guard<std::mutex> hold(parsing);
  if (ready_.load(std::memory_order_relaxed)) return;
  Parsed p;
  LayoutParser(text_, p.items).parse();
  // Reversion goes to the open of the last group at the outer level, or to
  // the start; the part from there on must hold a field, or values left over
  // at the end of the layout could never be taken.
  int depth = 0;
  for (int i = 0; i < static_cast<int>(p.items.size()); ++i) {
    const Item& item = p.items[i];
    if (item.kind == Item::Kind::GroupOpen && depth++ == 0) p.reversion = i;
    if (item.kind == Item::Kind::GroupClose) --depth;
  }
  for (int i = p.reversion; i < static_cast<int>(p.items.size()); ++i) {
    if (p.items[i].kind == Item::Kind::Field) p.reversionHasField = true;
  }
  findFixedColumns(p.items, p.blankRecord, p.fixedFields);
  parsed_ = std::move(p);
  ready_.store(true, std::memory_order_release);
}

}  // namespace terfld
