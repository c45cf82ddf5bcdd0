/*
 * Turns components into line-based object text and back, and carries single objects through
 * streams inside a component that publishes the object and its class name. Writing walks the
 * property tables recursively into one string. Reading first parses the whole text into a tree of
 * values and applies it only when the parse succeeds, so malformed object text leaves the target
 * untouched. After that, a value that does not fit is skipped on its own. When the carrier loads
 * an object it must know the class and create the object before the values can be applied, which
 * is why the text is searched for the class name beforehand.
 */
#include "core/object_text.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/collections.h"
#include "core/error_registry.h"
#include "core/object_model.h"
#include "core/xml_persistence.h"
#include "platform/text.h"

namespace XCore::Persistence {

// Separators go between lines only, never before the first byte or after the last. Bytes 01 02 03
// at two per line give 0102, the separator, then 03; with bytes_per_line 0 there is no break at
// all.
std::string HexLines(std::span<const uint8_t> bytes, size_t bytes_per_line,
                     std::string_view separator) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2 + 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && bytes_per_line && i % bytes_per_line == 0) out += separator;
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Blanks may stand anywhere, even between the two digits of a byte. On a false answer bytes may
// already hold what was decoded up to that point, so callers must not use it then.
bool HexToBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 2);
  // Holds the first digit of a byte until the second arrives; -1 means that none is waiting.
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
      continue;
    else
      return false;
    if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  // An odd number of digits leaves one waiting and is an error.
  return high < 0;
}

// Reads from the beginning wherever the stream stood before. A size of zero or less gives an empty
// string.
std::string ReadAllBytes(plat::TStream& stream) {
  const int64_t size = stream.Size();
  stream.SetPosition(0);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  // A short read must shrink the string, or the zeros it was filled with would pass as data.
  if (size > 0) bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), size)));
  return bytes;
}

namespace {

constexpr size_t kLineWidth = 64;
const char* const kCrLf = "\r\n";

// --- writing

// The class library's string literal: printable ASCII runs in quotes (a
// quote doubled), everything else "#" and its code point; long literals go
// on over several lines joined by "+".
std::string QuoteForObjectText(std::string_view text, const std::string& indent) {
  // The parser demands at least one quoted run or code, so an empty text still needs its pair of
  // quotes.
  if (text.empty()) return "''";
  std::string out;
  size_t line_start = 0;
  bool quoted = false;
  size_t pos = 0;
  char32_t cp = 0;
  while (plat::NextCodePoint(text, pos, cp)) {
    // Checked between code points, so neither a code nor a doubled quote is torn apart. An open
    // quote is closed first because a literal may not span lines, and the plus tells
    // Parser::String to read on. The line can run slightly past the width.
    if (out.size() - line_start >= kLineWidth) {
      if (quoted) out += '\'';
      quoted = false;
      out += " +";
      out += kCrLf;
      out += indent;
      // Counting restarts after the indent, so deeply nested values get the same room as shallow
      // ones.
      line_start = out.size();
    }
    // The quote state changes only where printable and other characters meet: a, line feed, b
    // comes out as 'a'#10'b', and é as #233.
    if (cp >= ' ' && cp <= '~') {
      if (!quoted) out += '\'';
      quoted = true;
      out += static_cast<char>(cp);
      if (cp == '\'') out += '\'';
    } else {
      if (quoted) out += '\'';
      quoted = false;
      out += '#';
      out += std::to_string(static_cast<uint32_t>(cp));
    }
  }
  if (quoted) out += '\'';
  return out;
}

class TextWriter {
 public:
  std::string out;

  // A nested object adds no level but lengthens the prefix, so its properties read like Font.Size.
  // Only collection items are indented deeper. depth counts both kinds of nesting and is tested
  // against the limit.
  void WriteProps(plat::TObject& obj, const std::string& prefix, int level, int depth) {
    // Objects may refer to each other in a circle; without this limit the recursion would not end.
    if (depth > kMaxNesting) return;
    const std::string ind(static_cast<size_t>(level) * 2, ' ');
    for (const plat::TPropInfo& p : obj.ClassType().Properties().All()) {
      try {
        WriteProp(obj, p, prefix, ind, level, depth);
      } catch (const std::exception&) {
        // A property that cannot be read is left out.
      }
    }
    // Data an object defines by hand is not in the property table, so it is asked for separately,
    // after the published properties.
    if (auto* per = dynamic_cast<plat::TPersistent*>(&obj)) WriteDefined(*per, prefix, ind);
  }

 private:
  void Line(const std::string& ind, const std::string& name, const std::string& value) {
    out += ind;
    out += name;
    out += " = ";
    out += value;
    out += kCrLf;
  }

  void WriteProp(plat::TObject& obj, const plat::TPropInfo& p, const std::string& prefix,
                 const std::string& ind, int level, int depth) {
    using plat::TTypeKind;
    // Asked before the value is touched, so a property that is not stored does not have its getter
    // called here.
    if (!p.IsStored(obj)) return;
    const std::string name = prefix + p.Name;
    switch (p.Kind) {
      case TTypeKind::tkMethod: return;
      case TTypeKind::tkInteger:
      case TTypeKind::tkInt64:
      case TTypeKind::tkBoolean:
      case TTypeKind::tkEnumeration:
      case TTypeKind::tkFloat:
        // Defaults are left out, so reading the text back gives the same state only if the target
        // still holds its defaults.
        if (p.IsDefault(obj)) return;
        Line(ind, name, plat::GetPropText(obj, p));
        return;
      case TTypeKind::tkSet: {
        if (p.IsDefault(obj)) return;
        std::string text = plat::GetPropText(obj, p);
        // Adds a blank after each comma for display, [a,b] becoming [a, b]. The parser skips such
        // blanks and AsText joins the names again without them.
        std::string spaced;
        for (char c : text) {
          spaced += c;
          if (c == ',') spaced += ' ';
        }
        Line(ind, name, spaced);
        return;
      }
      case TTypeKind::tkString:
        if (p.IsDefault(obj)) return;
        // Continuation lines of a long literal are set two columns deeper than the property name.
        Line(ind, name, QuoteForObjectText(p.GetStr(obj), ind + "  "));
        return;
      case TTypeKind::tkStrings:
      case TTypeKind::tkClass:
      case TTypeKind::tkCollection:
        WriteObjectValue(p.GetObj(obj), name, ind, level, depth);
        return;
      case TTypeKind::tkObjectList: return;  // object text has no form for object lists
    }
  }

  void WriteObjectValue(plat::TObject* sub, const std::string& name, const std::string& ind,
                        int level, int depth) {
    if (!sub) return;
    // The specific forms are tried first. The general TPersistent test at the end would otherwise
    // flatten a list or collection derived from it into dotted names.
    if (auto* lines = dynamic_cast<plat::TStrings*>(sub)) {
      if (lines->Count() == 0) return;
      out += ind + name + ".Strings = (";
      const std::string inner = ind + "  ";
      for (int i = 0; i < lines->Count(); ++i) {
        out += kCrLf;
        out += inner + QuoteForObjectText(lines->Get(i), inner + "  ");
      }
      out += ')';
      out += kCrLf;
    } else if (auto* coll = dynamic_cast<plat::TCollection*>(sub)) {
      // The limit is tested one step earlier than in WriteProps: items are written at depth + 1,
      // where WriteProps would refuse and leave bare item and end lines.
      if (coll->Count() == 0 || depth >= kMaxNesting) return;
      out += ind + name + " = <";
      for (int i = 0; i < coll->Count(); ++i) {
        out += kCrLf;
        out += ind + "  item";
        out += kCrLf;
        // Names inside an item are relative to that item, so the prefix starts empty. The item
        // line is one level in, hence two levels for its properties.
        WriteProps(*coll->Items(i), "", level + 2, depth + 1);
        out += ind + "  end";
      }
      out += '>';
      out += kCrLf;
    } else if (dynamic_cast<plat::TPersistent*>(sub)) {
      // A plain sub-object gets no line of its own; it shows only through its dotted properties.
      WriteProps(*sub, name + ".", level, depth + 1);
    }
  }

  // Receives the callbacks of DefineProperties and writes each value at once. It keeps references
  // to the prefix and indent of WriteDefined's caller, so it must not outlive that call.
  class DefinedWriter : public plat::TFiler {
   public:
    DefinedWriter(TextWriter& w, const std::string& prefix, const std::string& ind)
        : w_(w), prefix_(prefix), ind_(ind) {}
    void DefineProperty(const std::string& name, TTextReader, TTextWriter write,
                        bool has_data) override {
      // Without data, or without a writer to ask for it, nothing is written, not even the name.
      if (has_data && write)
        w_.Line(ind_, prefix_ + name, QuoteForObjectText(write(), ind_ + "  "));
    }
    void DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc write,
                              bool has_data) override {
      if (!has_data || !write) return;
      // The object writes into memory first because the hex form needs the finished bytes.
      plat::TMemoryStream data;
      write(data);
      const std::string inner = ind_ + "  ";
      w_.out += ind_ + prefix_ + name + " = {";
      w_.out += kCrLf;
      w_.out += inner;
      // Two digits a byte, so half the line width, 32 bytes, fills a line of 64 digits.
      w_.out += HexLines(data.Bytes(), kLineWidth / 2, std::string(kCrLf) + inner);
      w_.out += '}';
      w_.out += kCrLf;
    }

   private:
    TextWriter& w_;
    const std::string& prefix_;
    const std::string& ind_;
  };

  void WriteDefined(plat::TPersistent& obj, const std::string& prefix, const std::string& ind) {
    DefinedWriter filer(*this, prefix, ind);
    obj.DefineProperties(filer);
  }
};

// --- reading

struct TextValue;
using TextProps = std::vector<std::pair<std::string, TextValue>>;

// A tagged value: kind tells which field counts. i belongs to vInt, f to vFloat, s to strings,
// identifiers and decoded binary, names to sets, list to lists and items to collections. The other
// fields keep their defaults.
struct TextValue {
  enum Kind { vInt, vFloat, vString, vIdent, vSet, vList, vCollection, vBinary } kind = vInt;
  int64_t i = 0;
  double f = 0;
  std::string s;  // string, identifier or the bytes of binary data
  std::vector<std::string> names;
  std::vector<TextValue> list;
  std::vector<TextProps> items;

  // The value as the property text of plat::SetPropText.
  std::string AsText() const {
    switch (kind) {
      case vInt: return std::to_string(i);
      case vFloat: return plat::FloatToText(f);
      case vSet: {
        std::string t = "[";
        for (size_t k = 0; k < names.size(); ++k) t += (k ? "," : "") + names[k];
        return t + "]";
      }
      // Right for strings and identifiers. Lists and collections keep nothing in s and would give
      // an empty text, so ApplyProp turns them away before asking.
      default: return s;
    }
  }
};

// Tells a syntax error from other exceptions; ObjectTextToComponent catches this type alone and
// answers false.
class ParseError : public std::exception {};

// A recursive descent parser over a view, so the text must outlive it. Everything it rejects is
// thrown as ParseError, and the values gathered so far are then dropped by the caller.
class Parser {
 public:
  explicit Parser(std::string_view text) : t_(text) {}

  // "object" [Name ":"] Class, properties, nested objects (skipped), "end".
  void ParseObject(TextProps& props, int depth) {
    // Keeps deeply nested input from exhausting the stack.
    if (depth > kMaxNesting) throw ParseError();
    const std::string head = Ident();
    if (!plat::SameText(head, "object") && !plat::SameText(head, "inherited") &&
        !plat::SameText(head, "inline"))
      throw ParseError();
    // This may be the name or the class; only a following colon tells. Both are read past without
    // being used, because the root already exists and its class is not compared.
    Ident();
    if (Peek() == ':') {
      ++p_;
      Ident();
    }
    if (Peek() == '[') {  // an index of an inherited child
      ++p_;
      Number();
      Expect(']');
    }
    for (;;) {
      SkipBlanks();
      if (p_ >= t_.size()) throw ParseError();
      // The keyword of a nested object has to be read to be recognised, so the position is kept
      // and ParseObject starts on it again.
      const size_t save = p_;
      const std::string word = Ident();
      if (plat::SameText(word, "end")) return;
      if (plat::SameText(word, "object") || plat::SameText(word, "inherited") ||
          plat::SameText(word, "inline")) {
        p_ = save;
        TextProps child;
        // Must be parsed in full all the same, since that is how its matching end is found.
        ParseObject(child, depth + 1);  // child components are not ours to make
        continue;
      }
      Expect('=');
      // Values keep their order and duplicates are not merged, so the last one applied wins. A
      // dotted name such as Font.Size arrives here as one word.
      props.emplace_back(word, Value(depth));
    }
  }

  // Blanks may follow the final end, but anything else makes the whole text invalid.
  void ExpectEnd() {
    SkipBlanks();
    if (p_ != t_.size()) throw ParseError();
  }

 private:
  // Control characters count as blanks too. The cast matters where char is signed: bytes from 0x80
  // up would be negative there and be skipped as blanks.
  void SkipBlanks() {
    while (p_ < t_.size() && static_cast<unsigned char>(t_[p_]) <= ' ') ++p_;
  }
  // Looks without consuming. A zero byte in the text is skipped as a blank, so an answer of '\0'
  // can only mean the end.
  char Peek() {
    SkipBlanks();
    return p_ < t_.size() ? t_[p_] : '\0';
  }
  void Expect(char c) {
    if (Peek() != c) throw ParseError();
    ++p_;
  }
  static bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string Ident() {
    SkipBlanks();
    if (p_ >= t_.size() || !IsIdentStart(t_[p_])) throw ParseError();
    const size_t start = p_;
    while (p_ < t_.size() && (IsIdentStart(t_[p_]) || IsDigit(t_[p_]) || t_[p_] == '.')) ++p_;
    return std::string(t_.substr(start, p_ - start));
  }

  TextValue Number() {
    SkipBlanks();
    TextValue v;
    const size_t start = p_;
    // Hexadecimal, so $FF is 255. Sixteen digits fill all 64 bits, and $FFFFFFFFFFFFFFFF becomes
    // -1; a seventeenth would push bits out and is refused.
    if (p_ < t_.size() && t_[p_] == '$') {
      ++p_;
      uint64_t x = 0;
      size_t digits = 0;
      while (p_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[p_]))) {
        if (++digits > 16) throw ParseError();
        const char c = t_[p_++];
        // Setting bit 0x20 lowers a letter, so F and f both give 5 + 10 = 15.
        x = x * 16 + static_cast<uint64_t>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      if (!digits) throw ParseError();
      v.i = static_cast<int64_t>(x);
      return v;
    }
    if (p_ < t_.size() && (t_[p_] == '-' || t_[p_] == '+')) ++p_;
    bool is_float = false;
    // A sign belongs to the number only right after an exponent letter: 1e-5 is one token, while
    // 1-5 stops after the 1. Looking back one character stays in range because a leading sign was
    // taken above.
    while (p_ < t_.size() &&
           (IsDigit(t_[p_]) || t_[p_] == '.' || t_[p_] == 'e' || t_[p_] == 'E' ||
            ((t_[p_] == '-' || t_[p_] == '+') && (t_[p_ - 1] == 'e' || t_[p_ - 1] == 'E')))) {
      // Whatever is not a digit, be it point, exponent or its sign, makes the number a float; the
      // conversion below judges whether its form is valid.
      if (!IsDigit(t_[p_])) is_float = true;
      ++p_;
    }
    const std::string_view text = t_.substr(start, p_ - start);
    if (is_float) {
      v.kind = TextValue::vFloat;
      if (!plat::TryTextToFloat(text, v.f)) throw ParseError();
    } else if (!plat::TryStrToInt64(text, v.i)) {
      throw ParseError();
    }
    return v;
  }

  // Quoted runs and "#code" characters, joined; "+" continues on the next
  // line.
  std::string String() {
    std::string s;
    // One turn for each group of runs. Runs that touch are joined, as in 'a'#10'b', and a plus
    // after the group starts another turn.
    for (;;) {
      SkipBlanks();
      bool any = false;
      while (p_ < t_.size() && (t_[p_] == '\'' || t_[p_] == '#')) {
        any = true;
        if (t_[p_] == '\'') {
          ++p_;
          for (;;) {
            // A literal must close on its own line, so a forgotten quote is noticed here and does
            // not swallow the lines that follow.
            if (p_ >= t_.size() || t_[p_] == '\r' || t_[p_] == '\n') throw ParseError();
            if (t_[p_] == '\'') {
              // Two quotes in a row stand for one and do not end the run.
              if (p_ + 1 < t_.size() && t_[p_ + 1] == '\'') {
                s += '\'';
                p_ += 2;
                continue;
              }
              ++p_;
              break;
            }
            s += t_[p_++];
          }
        } else {
          ++p_;
          uint32_t code = 0;
          size_t digits = 0;
          while (p_ < t_.size() && IsDigit(t_[p_])) {
            // Seven digits suffice for the largest code point, 1114111, and keep the sum far from
            // overflowing 32 bits.
            if (++digits > 7) throw ParseError();
            code = code * 10 + static_cast<uint32_t>(t_[p_++] - '0');
          }
          if (!digits || code > 0x10FFFF) throw ParseError();
          plat::AppendUtf8(s, code);
        }
      }
      // Also catches a plus with nothing after it.
      if (!any) throw ParseError();
      if (Peek() != '+') return s;
      ++p_;
    }
  }

  TextValue Value(int depth) {
    if (depth > kMaxNesting) throw ParseError();
    // The first character alone decides the form, and it is still unread when the branch for it
    // starts.
    const char c = Peek();
    TextValue v;
    if (c == '\'' || c == '#') {
      v.kind = TextValue::vString;
      v.s = String();
    } else if (c == '-' || c == '+' || c == '$' || IsDigit(c)) {
      v = Number();
    } else if (IsIdentStart(c)) {
      v.kind = TextValue::vIdent;
      v.s = Ident();
    } else if (c == '[') {
      ++p_;
      v.kind = TextValue::vSet;
      if (Peek() != ']') {
        for (;;) {
          // After a comma another name has to follow, so [a,] fails in Ident on the bracket. The
          // empty set is dealt with by the test above.
          v.names.push_back(Peek() == '\'' ? String() : Ident());
          if (Peek() == ',') {
            ++p_;
            continue;
          }
          break;
        }
      }
      Expect(']');
    } else if (c == '(') {
      ++p_;
      // Elements follow each other without commas. If the closing bracket is missing, Peek answers
      // '\0' at the end and Value throws, so the loop cannot run on.
      v.kind = TextValue::vList;
      while (Peek() != ')') v.list.push_back(Value(depth + 1));
      ++p_;
    } else if (c == '<') {
      ++p_;
      v.kind = TextValue::vCollection;
      // Ends on missing brackets in the same way, as Ident throws at the end of the text.
      while (Peek() != '>') {
        if (!plat::SameText(Ident(), "item")) throw ParseError();
        if (Peek() == '[') {
          ++p_;
          Number();
          Expect(']');
        }
        TextProps item;
        for (;;) {
          const std::string word = Ident();
          if (plat::SameText(word, "end")) break;
          Expect('=');
          item.emplace_back(word, Value(depth + 1));
        }
        v.items.push_back(std::move(item));
      }
      ++p_;
    } else if (c == '{') {
      ++p_;
      v.kind = TextValue::vBinary;
      // Hex digits and blanks cannot contain a brace, so the next one closes the block. Both
      // positions count from the start of the text.
      const size_t close = t_.find('}', p_);
      if (close == std::string_view::npos || !HexToBytes(t_.substr(p_, close - p_), v.s))
        throw ParseError();
      p_ = close + 1;
    } else {
      throw ParseError();
    }
    return v;
  }

  std::string_view t_;
  size_t p_ = 0;
};

// Needed ahead of its body because ApplyProp calls it for collection items and it calls ApplyProp
// for every value.
void ApplyProps(plat::TObject& obj, const TextProps& props, int depth);

// Hands a defined property its value; a property that is not there is
// skipped.
class DefinedReader : public plat::TFiler {
 public:
  // Made for a single value and used at once. It keeps a view and a reference, so name and value
  // must outlive it.
  DefinedReader(std::string_view name, const TextValue& value) : name_(name), value_(value) {}
  void DefineProperty(const std::string& name, TTextReader read, TTextWriter, bool) override {
    // The object offers all its defined properties and just the one with the matching name is
    // read. Binary data and text are not converted into each other.
    if (read && plat::SameText(name, name_) && value_.kind != TextValue::vBinary)
      read(value_.AsText());
  }
  void DefineBinaryProperty(const std::string& name, TStreamProc read, TStreamProc, bool) override {
    if (!read || !plat::SameText(name, name_) || value_.kind != TextValue::vBinary) return;
    plat::TMemoryStream data;
    data.WriteBuffer(value_.s.data(), static_cast<int64_t>(value_.s.size()));
    // Writing left the position at the end; without the rewind the reader would find nothing.
    data.SetPosition(0);
    read(data);
  }

 private:
  std::string_view name_;
  const TextValue& value_;
};

// Walks a dotted path one part at a time. For Font.Size it finds Font here, fetches that object
// and calls itself with Size, one level deeper. Parts that lead nowhere end the walk without an
// error.
void ApplyProp(plat::TObject& obj, std::string_view path, const TextValue& v, int depth) {
  using plat::TTypeKind;
  if (depth > kMaxNesting) return;
  const size_t dot = path.find('.');
  const std::string_view head = path.substr(0, dot);
  const plat::TPropInfo* p = plat::FindProp(obj, head);
  if (dot != std::string_view::npos) {
    if (!p || !p->GetObj) return;
    plat::TObject* sub = p->GetObj(obj);
    if (!sub) return;
    const std::string_view rest = path.substr(dot + 1);
    // Strings is not a property of the list but the written form of its lines, so this last part
    // is handled before the ordinary descent.
    if (auto* lines = dynamic_cast<plat::TStrings*>(sub);
        lines && plat::SameText(rest, "Strings")) {
      // The kind is checked before Clear, so a value of the wrong form leaves the old lines in
      // place.
      if (v.kind != TextValue::vList) return;
      lines->Clear();
      for (const TextValue& line : v.list)
        if (line.kind == TextValue::vString) lines->Add(line.s);
      return;
    }
    ApplyProp(*sub, rest, v, depth + 1);
    return;
  }
  if (!p) {
    // A name missing from the property table may still be one the object defines by hand. The path
    // has no dot at this point, so head is the complete name.
    if (auto* per = dynamic_cast<plat::TPersistent*>(&obj)) {
      DefinedReader filer(head, v);
      per->DefineProperties(filer);
    }
    return;
  }
  switch (p->Kind) {
    // A property declared as a class may hold a collection as well. One that does not is left
    // alone, since its values come as dotted names.
    case TTypeKind::tkCollection:
    case TTypeKind::tkClass: {
      auto* coll = dynamic_cast<plat::TCollection*>(p->GetObj ? p->GetObj(obj) : nullptr);
      if (!coll || v.kind != TextValue::vCollection) return;
      coll->BeginUpdate();
      // The items in the text replace those already there and are not added to them.
      coll->Clear();
      for (const TextProps& item_props : v.items) {
        plat::TCollectionItem* item = coll->Add();
        ApplyProps(*item, item_props, depth + 1);
      }
      coll->EndUpdate();
      return;
    }
    // These take no direct value: lines come as Name.Strings, and the writer gives object lists
    // and methods no form.
    case TTypeKind::tkStrings:
    case TTypeKind::tkObjectList:
    case TTypeKind::tkMethod: return;
    default:
      if (v.kind == TextValue::vList || v.kind == TextValue::vCollection ||
          v.kind == TextValue::vBinary)
        return;
      // A string property takes quoted text only, so a bare number or identifier is not turned
      // into a string.
      if (p->Kind == TTypeKind::tkString && v.kind != TextValue::vString) return;
      // Raises when the text does not suit the property; ApplyProps catches that and goes on with
      // the next value.
      plat::SetPropText(obj, *p, v.AsText());
  }
}

void ApplyProps(plat::TObject& obj, const TextProps& props, int depth) {
  for (const auto& [name, value] : props) {
    try {
      ApplyProp(obj, name, value, depth);
    } catch (const std::exception&) {
      // A value that does not fit its property is skipped, as the
      // reader's error handler marks every error handled.
    }
  }
}

}  // namespace

std::string ComponentToObjectText(plat::TComponent& root) {
  TextWriter w;
  w.out = "object ";
  // An unnamed root has no colon part: object TPanel instead of object Main: TPanel. The parser
  // accepts both.
  if (!root.Name().empty()) w.out += root.Name() + ": ";
  w.out += root.ClassName();
  w.out += kCrLf;
  w.WriteProps(root, "", 1, 0);
  w.out += "end";
  w.out += kCrLf;
  return w.out;
}

bool ObjectTextToComponent(std::string_view text, plat::TComponent& root) {
  TextProps props;
  try {
    Parser parser(text);
    // Nothing touches root until the whole text has been parsed, so a false answer means that root
    // is unchanged.
    parser.ParseObject(props, 0);
    parser.ExpectEnd();
  } catch (const ParseError&) {
    return false;
  }
  ApplyProps(root, props, 0);
  return true;
}

bool ReadComponentText(const std::string& text, plat::TComponent& root) {
  // An empty text counts as success and leaves root as it is.
  if (text.empty()) return true;
  // The first byte alone decides, without skipping blanks. Text from ComponentToObjectText starts
  // with the word object and so comes this way; the rest goes to the XML reader.
  if (text[0] == 'o') return ObjectTextToComponent(text, root);
  return LoadObjectXMLText(&root, text);
}

bool ReadComponent(plat::TStream& stream, plat::TComponent& root) {
  return ReadComponentText(ReadAllBytes(stream), root);
}

plat::TObject* ReadObjectFromStream(plat::TStream& stream, uint8_t raise_on_error,
                                    const plat::TClass* expected_base) {
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  plat::TObject* obj = nullptr;
  // TakeObj passes ownership to the caller; without it the carrier would destroy the new object on
  // return. The load is given eaRecord, and raise_on_error is applied just once, in the line
  // below.
  if (carrier->LoadFromStreamText(stream, eaRecord, expected_base)) obj = carrier->TakeObj();
  if (!obj) XCore::Errors::ReplaceError(errRead, 0, {}, raise_on_error);
  return obj;
}

bool WriteObjectToStream(plat::TObject* obj, plat::TStream& stream, bool text_flag,
                         uint8_t raise_on_error) {
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  // The carrier merely points at obj and does not own it, so the object survives the carrier.
  const bool ok = carrier->SaveObjectToStream(obj, stream, text_flag, eaRecord);
  XCore::Errors::SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

}  // namespace XCore::Persistence

// TXObjectComponent

TXObjectComponent::~TXObjectComponent() = default;

void TXObjectComponent::DescribeProperties(plat::TPropTable& t) {
  // ClassNameOfText searches the text for this very property name, so renaming it here would make
  // it miss the class in saved text.
  t.String("ObjClassName", &TXObjectComponent::ObjClassName, &TXObjectComponent::SetObjClassName);
  t.Object("Obj", &TXObjectComponent::Obj);
}

// Clears the pointer before the owned object is destroyed, so obj_ never points at a dead one. An
// object that was only lent is forgotten, not freed.
void TXObjectComponent::DropObj() {
  obj_ = nullptr;
  created_.reset();
}

void TXObjectComponent::SetObjClassName(const std::string& value) {
  // While loading, the text sets this property on the carrier itself. Obeying a different name
  // then would drop the object that is just being filled.
  if (loading_ || value == obj_class_name_) return;
  DropObj();
  obj_class_name_ = value;
  obj_class_ = value.empty() ? nullptr : plat::FindClass(value);
}

void TXObjectComponent::SetObj(plat::TObject* value) {
  // Handing back the object made here keeps it owned; for another value the old one is freed. The
  // new value is only borrowed.
  if (value != created_.get()) created_.reset();
  obj_ = value;
  obj_class_ = value ? &value->ClassType() : nullptr;
  obj_class_name_ = value ? value->ClassName() : std::string();
}

void TXObjectComponent::SetObjClass(const plat::TClass* cls) {
  if (loading_ || cls == obj_class_) return;
  DropObj();
  obj_class_ = cls;
  obj_class_name_ = cls ? cls->ClassName() : std::string();
}

plat::TObject* TXObjectComponent::TakeObj() {
  // Ownership is given up only for an object made here; a borrowed one still belongs to whoever
  // lent it. Afterwards the carrier points at nothing.
  if (obj_ && obj_ == created_.get()) created_.release();
  plat::TObject* obj = obj_;
  obj_ = nullptr;
  return obj;
}

bool TXObjectComponent::CreateObj() {
  // Filling an existing object creates nothing and just needs SetObj to have been called before.
  if (IntoExisting) return obj_ != nullptr;
  if (!obj_class_) return false;
  // With no base given, anything derived from TPersistent will do. The class is checked before it
  // is instantiated, so a text naming an unsuitable one runs none of its creation code.
  const plat::TClass& base = expected_base_ ? *expected_base_ : plat::TPersistent::StaticClass();
  if (!obj_class_->InheritsFrom(plat::TPersistent::StaticClass()) ||
      !obj_class_->InheritsFrom(base))
    return false;
  DropObj();
  created_ = XCore::Factory::CreateObjectOfClass(obj_class_);
  obj_ = created_.get();
  // The factory gives an empty holder when a creation hook raises, and that counts as failure
  // here.
  return obj_ != nullptr;
}

bool TXObjectComponent::WriteToStream(plat::TStream& stream, bool text_flag) {
  if (text_flag) {
    const std::string text = XCore::Persistence::ComponentToObjectText(*this);
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    return true;
  }
  return XCore::Persistence::SaveObjectXML(this, stream, false);
}

bool TXObjectComponent::SaveToStream(plat::TStream& stream, bool text_flag,
                                     uint8_t raise_on_error) {
  bool ok = false;
  try {
    // Cuts off earlier content; otherwise a shorter text would leave the tail of the old one
    // behind it.
    stream.SetSize(0);
    stream.SetPosition(0);
    ok = WriteToStream(stream, text_flag);
  } catch (const std::exception&) {
    ok = false;
  }
  XCore::Errors::SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXObjectComponent::SaveObjectToStream(plat::TObject* obj, plat::TStream& stream,
                                           bool text_flag, uint8_t raise_on_error) {
  // Also takes over the class and class name of obj, which are saved along with it.
  SetObj(obj);
  return SaveToStream(stream, text_flag, raise_on_error);
}

bool TXObjectComponent::LoadFromStream(plat::TStream& stream, const plat::TClass& expected_class,
                                       uint8_t raise_on_error) {
  std::string text;
  try {
    text = XCore::Persistence::ReadAllBytes(stream);
  } catch (const std::exception&) {
    XCore::Errors::SetResult(false, errRead, 0, {}, raise_on_error);
    return false;
  }
  // The caller fixes the class, so the name in the text is not consulted; the class also serves as
  // its own base.
  return LoadWithClass(&expected_class, &expected_class, text, raise_on_error);
}

bool TXObjectComponent::LoadWithClass(const plat::TClass* cls, const plat::TClass* expected_base,
                                      const std::string& text, uint8_t raise_on_error) {
  bool ok = false;
  // Set before the text is applied so that the class setters ignore the values it contains.
  loading_ = true;
  try {
    if (!IntoExisting) {
      DropObj();
      obj_class_ = cls;
      obj_class_name_ = cls ? cls->ClassName() : std::string();
      expected_base_ = expected_base;
    }
    // Creation has to come first: values such as Obj.Size are applied through the object and would
    // be skipped without one.
    ok = CreateObj() && XCore::Persistence::ReadComponentText(text, *this);
    // A half-filled new object is not kept, but an existing one belongs to the caller and stays.
    if (!ok && !IntoExisting) DropObj();
  } catch (const std::exception&) {
    ok = false;
  }
  // Placed after the catch so that a failed load resets it too; left on, later class changes would
  // be ignored.
  loading_ = false;
  XCore::Errors::SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

namespace {

// The class name a text names: the "ObjClassName =" line of object text, or
// the ObjClassName "p" of an XML object document.
bool ClassNameOfText(const std::string& text, std::string& name) {
  if (text.empty()) return false;
  if (text[0] == 'o') {
    // Lowered only for the search, the name being cut from the original. Positions found in one
    // are used in the other, so both must have the same length.
    const std::string lower = plat::LowerCase(text);
    const size_t at = lower.find("objclassname =");
    if (at == std::string::npos) return false;
    // The searched text is 14 characters long, so this is the first position after the equals
    // sign.
    const size_t start = at + 14;
    size_t end = text.find_first_of("\r\n", start);
    // The last line may lack a line break.
    if (end == std::string::npos) end = text.size();
    name = plat::DequotedStr(plat::Trim(std::string_view(text).substr(start, end - start)), '\'');
    return true;
  }
  plat::TXmlDocument doc;
  if (!doc.LoadFromText(text) || doc.Root()->Name() != "objects") return false;
  const plat::TXmlElement* o = doc.Root()->FirstChild("o");
  if (!o) return false;
  for (const auto& c : o->Children()) {
    const std::string* n = c->Attribute("name");
    // Unlike the search in object text, the comparison here is case-sensitive.
    if (c->Name() == "p" && n && *n == "ObjClassName") {
      name = plat::Trim(c->Text());
      return true;
    }
  }
  return false;
}

}  // namespace

bool TXObjectComponent::LoadFromText(const std::string& text, uint8_t raise_on_error,
                                     const plat::TClass* expected_base) {
  const plat::TClass* cls = nullptr;
  std::string name;
  // A name that cannot be found leaves cls null, and CreateObj then fails, so unknown classes end
  // in an ordinary read error. For an existing object the search is not needed.
  if (!IntoExisting && ClassNameOfText(text, name)) cls = plat::FindClass(name);
  return LoadWithClass(cls, expected_base, text, raise_on_error);
}

bool TXObjectComponent::LoadFromStreamText(plat::TStream& stream, uint8_t raise_on_error,
                                           const plat::TClass* expected_base) {
  XCore::Errors::ClearError();
  bool ok = false;
  try {
    // Given eaRecord so that the caller's raise_on_error takes effect once, in the final report
    // below.
    ok = LoadFromText(XCore::Persistence::ReadAllBytes(stream), eaRecord, expected_base);
  } catch (const std::exception&) {
    ok = false;
  }
  XCore::Errors::SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool TXObjectComponent::LoadCollectionItem(plat::TCollection* collection, plat::TStream& stream,
                                           uint8_t raise_on_error) {
  bool ok = false;
  plat::TCollectionItem* item = nullptr;
  try {
    item = collection->Add();
    // Must come before the load, because with IntoExisting set CreateObj only checks that an
    // object is there. The item stays owned by its collection.
    SetObj(item);
    IntoExisting = true;
    ok = LoadFromStream(stream, collection->ItemClass(), eaRecord);
  } catch (const std::exception&) {
    ok = false;
  }
  // Reset on success and failure alike, or the next ordinary load would fill the old item instead
  // of creating an object.
  IntoExisting = false;
  if (!ok && item) {
    // The carrier lets go of the item before Delete removes it, so no pointer to it remains here.
    // A failed load thus leaves no half-filled item in the collection.
    obj_ = nullptr;
    collection->Delete(item->Index());
  }
  XCore::Errors::SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

// TXCustomObjectFiler

bool TXCustomObjectFiler::LoadObject(plat::TObject*, plat::TStream&) { return true; }
// Like LoadObject, it answers true without touching object or stream, so success from these two
// does not mean that data was moved.
bool TXCustomObjectFiler::SaveObject(plat::TObject*, plat::TStream&) { return true; }
