/*
 * Turns RTF into the content of a QTextDocument, and takes plain text or link targets from a
 * document filled that way. Reader::Run goes over the bytes once with a stack of group states:
 * control words change the top state, while text gathers as raw bytes in bytes_, is decoded into
 * text_ by a CodePage table, and enters the document when its format or place changes. Code that
 * inserts or moves the cursor has to flush that pending text first, then settle the table and the
 * paragraph break, or content lands out of order.
 */
#include "platform/rtf_reader_qt.h"

#include "platform/rtf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QScreen>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTextTableCell>
#include <QUrl>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::detail {
namespace {

// Deeper groups than this are real only in hostile input; their content is dropped.
constexpr size_t kMaxDepth = 512;
// Font names and object class names are cut at this length, not refused.
constexpr size_t kMaxName = 256;
constexpr size_t kMaxFieldInstruction = 4096;
constexpr int kMaxTableColumns = 63;
// Bounds each side of a picture as shown, after its goal size and scale are applied.
constexpr double kMaxPicturePixels = 16384;
// Bounds width times height of the encoded image: 16 << 20 is 16,777,216, so 4096 by 4096 is still
// decoded and 4097 by 4096 is not.
constexpr int64_t kMaxDecodedPixels = int64_t{16} << 20;
constexpr int kFamilyNameProperty = QTextFormat::UserProperty + 1;

// Where the characters of a group go. Being part of State, it passes to nested groups and returns
// to the outer value when the group closes, so what is nested in a skipped group is skipped too
// unless it names a destination of its own.
enum class Dest { Text, Skip, FontTable, ColorTable, FieldInstruction, Picture, ObjectClass };

enum class Script { Normal, Super, Sub };

// Two runs with equal values share one format: the comparison decides when pending text must be
// flushed and finds entries in the format cache. A new field that changes the look has to take
// part in it.
struct CharProps {
  bool bold = false, italic = false, underline = false, strike = false;
  bool hidden = false, caps = false, small_caps = false;
  bool protect = false;
  Script script = Script::Normal;
  int half_points = 24;
  int color = 0;
  int font = -1;
  int field = -1;  // index of the hyperlink field whose result this is
  bool operator==(const CharProps&) const = default;
};

struct ParaProps {
  Qt::Alignment align = Qt::AlignLeft;
  int left = 0, right = 0, first = 0;  // twips
  std::vector<int> tabs;               // twips
  bool in_table = false;
  bool operator==(const ParaProps&) const = default;
};

// Copied for each "{" and dropped at its "}", which is how formatting set inside a group ends with
// the group.
struct State {
  CharProps chars;
  ParaProps para;
  Dest dest = Dest::Text;
  Dest unicode_dest = Dest::Skip;  // what a \ud group reads as: the destination of its \upr
  int uc = 1;
};

struct Font {
  std::string name;
  int code_page = 0;  // 0: the document's
};

// A charset that is not listed, 1 among them, gives 0, and CodePageNumber then falls back to the
// document's page.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
  }
}

// A code page as tables: a character for each byte and, for the double-byte
// pages, for each lead and trail byte. iconv fills them one character at a
// time, so nothing of its state outlives a character: a Hebrew or Vietnamese
// letter waits for no combining mark, and a run's last letter is never held
// back. Bytes that are no character read as U+FFFD; after a lead byte whose
// pair is no character, the trail byte is read again on its own.
class CodePage {
 public:
  // Marks a pair without a character. U+FFFF is a Unicode noncharacter, so it cannot be mistaken
  // for text.
  static constexpr char16_t kNone = 0xFFFF;

  // The table for the code page, made once per process; null when iconv
  // lacks the code page or it has sequences longer than two bytes.
  static const CodePage* Find(int code_page) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const CodePage>> pages;
    // Held while a table is built as well, so two threads cannot make the same page twice. Entries
    // are not removed, which keeps the returned pointers valid for other readers.
    std::lock_guard lock(mutex);
    // A page that cannot be made stays in the map as null, so iconv is not asked for it again.
    auto [it, made] = pages.try_emplace(code_page);
    if (made) it->second = Make(code_page);
    return it->second.get();
  }

  bool IsLead(unsigned char b) const { return lead_slot_[b] != 0; }

  // Each lead byte owns a row of 256 entries: slot 3 followed by 0x65 reads entry 2 * 256 + 101 =
  // 613. The index moves past the trail byte only when the pair is a character, and a lead byte at
  // the very end becomes U+FFFD.
  void Decode(std::string_view bytes, QString& out) const {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (const int slot = lead_slot_[b]) {
        char16_t c = kNone;
        if (i + 1 < bytes.size())
          c = pairs_[(slot - 1) * 256 + static_cast<unsigned char>(bytes[i + 1])];
        if (c == kNone) {
          out.append(QChar(0xFFFD));
        } else {
          out.append(QChar(c));
          ++i;
        }
      } else {
        out.append(QChar(single_[b]));
      }
    }
  }

 private:
  // Where iconv's tables differ from those of the system the documents come
  // from: Apple's Mac Roman, and the bytes Windows' Japanese page maps alone.
  struct Patch {
    int code_page;
    unsigned char byte;
    char16_t ch;
  };
  static constexpr Patch kPatches[] = {
      {10000, 0xC6, 0x2206}, {10000, 0xF0, 0xF8FF}, {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0},
      {932, 0xFD, 0xF8F1},   {932, 0xFE, 0xF8F2},   {932, 0xFF, 0xF8F3},
  };

  // Incomplete is iconv's EINVAL: the bytes are the start of a longer sequence. For a single byte
  // that marks it as a lead byte.
  enum class Result { Char, Invalid, Incomplete };

  static Result One(iconv_t cd, const char* bytes, size_t size, char16_t& ch) {
    // Puts the descriptor back into its initial state, so a failed or unfinished character before
    // this one has no effect.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t out[4];
    char* in = const_cast<char*>(bytes);
    char* o = reinterpret_cast<char*>(out);
    size_t in_left = size, out_left = sizeof out;
    if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1))
      return errno == EINVAL ? Result::Incomplete : Result::Invalid;
    // Some pages hold a letter back in case a combining mark follows; this call makes iconv write
    // it out.
    iconv(cd, nullptr, nullptr, &o, &out_left);
    // Exactly one UTF-16 unit is accepted. The buffer has 8 bytes, so out_left must now be 6; a
    // surrogate pair or two characters would leave 4 and count as invalid, since a table entry
    // holds one unit.
    if (sizeof out - out_left != sizeof(char16_t)) return Result::Invalid;
    ch = out[0];
    return Result::Char;
  }

  // Two passes: the first tries each byte alone and gives lead bytes their slots, the second tries
  // each lead byte with all 256 trail bytes. The size of pairs_ depends on the number of leads, so
  // the passes cannot be merged.
  static std::unique_ptr<const CodePage> Make(int code_page) {
    std::string name;
    switch (code_page) {
      case 10000: name = "MACINTOSH"; break;
      case 1361: name = "JOHAB"; break;
      default: name = "CP" + std::to_string(code_page); break;
    }
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto page = std::make_unique<CodePage>();
    bool usable = true;
    int leads = 0;
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      char16_t ch = 0xFFFD;
      const Result r = One(cd, &byte, 1, ch);
      page->single_[b] = r == Result::Char ? ch : 0xFFFD;
      if (r == Result::Incomplete) {
        // Slots are stored in a byte and 0 means no lead, which leaves room for 255.
        if (leads == 255)
          usable = false;
        else
          page->lead_slot_[b] = static_cast<uint8_t>(++leads);
      }
    }
    page->pairs_.assign(static_cast<size_t>(leads) * 256, kNone);
    for (int lead = 0; lead < 256 && usable; ++lead) {
      const int slot = page->lead_slot_[lead];
      if (slot == 0) continue;
      for (int trail = 0; trail < 256; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char16_t ch = 0;
        const Result r = One(cd, pair, 2, ch);
        if (r == Result::Incomplete) usable = false;  // a page of longer sequences
        if (r == Result::Char) page->pairs_[(slot - 1) * 256 + trail] = ch;
      }
    }
    // Closed before the test below, so that an unusable page does not leak the descriptor.
    iconv_close(cd);
    if (!usable) return nullptr;
    // Done last to override what iconv gave. Clearing the slot makes the byte stand alone even if
    // iconv took it for a lead byte.
    for (const Patch& p : kPatches) {
      if (p.code_page != code_page) continue;
      page->single_[p.byte] = p.ch;
      page->lead_slot_[p.byte] = 0;
    }
    return page;
  }

  std::array<char16_t, 256> single_{};
  std::array<uint8_t, 256> lead_slot_{};  // 1 + the lead byte's row of pairs_, 0 for a single byte
  std::vector<char16_t> pairs_;
};

// Serves a single Run: the stack, the font and color tables and the pending text are not reset. It
// moves the caller's cursor, which is held by reference, and reads the input through a view, so
// both must outlive it.
class Reader {
 public:
  Reader(QTextCursor& cursor, bool pictures)
      : cursor_(cursor), pixels_per_twip_(PixelsPerTwip(*cursor.document())), pictures_(pictures) {}

  void Run(std::string_view in) {
    in_ = in;
    stack_.reserve(64);
    // A base state below the document's own group. The document's group is therefore at stack size
    // 2, and size 1 means that it has closed.
    stack_.push_back(State{});
    while (pos_ < in_.size()) {
      char c = in_[pos_++];
      if (c == '{') {
        FlushBytes();
        skip_ = 0;
        star_ = false;
        // Groups past the limit are counted instead of pushed, so their closing braces still pair
        // up: with a full stack, two more "{" make overflow_ 2, and the next two "}" bring it to 0
        // before the stack is popped again.
        if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
          ++overflow_;
        } else {
          stack_.push_back(stack_.back());
        }
      } else if (c == '}') {
        FlushBytes();
        skip_ = 0;
        if (overflow_ > 0) {
          --overflow_;
        } else if (stack_.size() > 1) {
          PopGroup();
          if (stack_.size() == 1) break;  // the document's own group closed
        }
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        // A bare line end is no text. It leaves skip_ and the pending bytes alone, so a
        // double-byte character may be split across two lines of the source.
        continue;
      } else if (overflow_ == 0) {
        if (c == '\t') {
          OnControl("tab", false, 0);
        } else if (IsPlain(c) && skip_ == 0 && Top().dest == Dest::Text) {
          // Most of a document is plain text: it goes in whole, not a character at a time.
          size_t end = pos_;
          while (end < in_.size() && IsPlain(in_[end])) ++end;
          // pos_ is already past c, hence the step back: with c at 10 and the run's end at 15,
          // pos_ is 11 and the piece is 5 characters from 10.
          Chars(in_.substr(pos_ - 1, end - pos_ + 1));
          pos_ = end;
        } else {
          Text(static_cast<unsigned char>(c));
        }
      }
    }
    FlushBytes();
    FlushText();
    while (stack_.size() > 1) PopGroup();
    // The last paragraph may have no \par to format it. The text goes out first, because that also
    // makes the break before it; otherwise the format would land on the paragraph above.
    if (wrote_in_paragraph_) SetBlockFormat(final_para_);
  }

 private:
  State& Top() { return stack_.back(); }

  void PopGroup() {
    FlushText();
    // The document's own group is about to go, and Run still needs its paragraph properties for
    // the last paragraph.
    if (stack_.size() == 2) final_para_ = Top().para;
    Dest dest = Top().dest;
    // Groups nested in a picture inherit its destination, so the depth tells whether this is the
    // group that held \pict.
    bool picture_ends = dest == Dest::Picture && stack_.size() == picture_depth_;
    if (stack_.size() == object_depth_) object_depth_ = 0;
    // Popped before the picture goes in: InsertPicture takes the protection and field of the
    // surrounding group, and EnterOrLeaveTable acts only when the top destination is Text.
    stack_.pop_back();
    if (picture_ends) {
      InsertPicture();
      picture_depth_ = 0;
    }
  }

  // Reads a control word or symbol after the backslash.
  void ControlWord() {
    if (pos_ >= in_.size()) return;
    char c = in_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t start = pos_;
      while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
      std::string_view word = in_.substr(start, pos_ - start);
      bool has_param = false, negative = false;
      int64_t param = 0;
      // A minus belongs to the parameter only when a digit follows; otherwise it is the first
      // character of the text after the word.
      if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
          std::isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
        negative = true;
        ++pos_;
      }
      while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
        has_param = true;
        // Large numbers stick at INT32_MAX while their digits are still read: 5000000000 becomes
        // 2147483647, and none of it ends up as text.
        if (param < INT32_MAX) param = std::min<int64_t>(param * 10 + (in_[pos_] - '0'), INT32_MAX);
        ++pos_;
      }
      // A single space ends the control word and is part of it; further spaces are text.
      if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
      if (negative) param = -param;
      // Handled ahead of the overflow and fallback checks, because the raw bytes behind it may
      // contain braces and backslashes and must be stepped over even where they are dropped.
      if (word == "bin") {
        Binary(param);
        return;
      }
      if (overflow_ > 0) return;
      if (skip_ > 0) {
        --skip_;
        return;
      }
      if (word.size() > 32) return;
      OnControl(word, has_param, static_cast<int>(param));
      return;
    }
    ++pos_;
    if (overflow_ > 0) return;
    if (c == '\'') {
      int hi = pos_ < in_.size() ? Hex(in_[pos_]) : -1;
      int lo = pos_ + 1 < in_.size() ? Hex(in_[pos_ + 1]) : -1;
      // Without two hex digits just the \' is dropped, and what follows is read as usual.
      if (hi < 0 || lo < 0) return;
      pos_ += 2;
      if (skip_ > 0) {
        --skip_;
        return;
      }
      // "\'e9" gives 14 * 16 + 9 = 233, a byte that still has to be decoded in the font's code
      // page.
      Byte(static_cast<unsigned char>(hi * 16 + lo));
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      case '}': Text(static_cast<unsigned char>(c)); break;
      case '~': Char(QChar(0x00A0)); break;
      case '-': Char(QChar(0x00AD)); break;
      case '_': Char(QChar(0x2011)); break;
      // Returns without clearing star_, so that the next control word can see the mark; the other
      // symbols clear it.
      case '*': star_ = true; return;
      case '\r':
      case '\n': OnControl("par", false, 0); break;
      default: break;
    }
    star_ = false;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A missing, zero or negative length takes nothing, and a length past the end takes what is
  // left. The position moves on even when the bytes are not kept, and in a fallback the whole
  // block counts as one character.
  void Binary(int64_t length) {
    size_t n = length > 0 ? static_cast<size_t>(
                                std::min<int64_t>(length, static_cast<int64_t>(in_.size() - pos_)))
                          : 0;
    if (overflow_ == 0 && skip_ == 0 && Top().dest == Dest::Picture)
      picture_.append(in_.data() + pos_, n);
    else if (skip_ > 0)
      --skip_;
    pos_ += n;
  }

  void Text(unsigned char c) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (Top().dest) {
      case Dest::Text:
        if (c >= 0x80)
          Byte(c);
        else if (!TrailByte(c))
          Char(QChar(c));
        break;
      case Dest::FontTable:
        if (c == ';') {
          // The semicolon ends an entry, which is filed under the number its \f gave. The cached
          // formats know fonts by number alone, so they are thrown away in case that number now
          // has another name.
          if (font_id_ >= 0) fonts_[font_id_] = font_;
          formats_.clear();
          font_ = Font{};
        } else if (font_.name.size() < kMaxName) {
          font_.name.push_back(static_cast<char>(c));
        }
        break;
      case Dest::ColorTable:
        if (c == ';') {
          // An entry without components is stored as an invalid color, meaning the default. After
          // "\colortbl;\red255\green0\blue0;" entry 0 is invalid and entry 1 is red, so \cf1 gives
          // red text.
          colors_.push_back(color_set_ ? QColor(red_, green_, blue_) : QColor());
          formats_.clear();
          red_ = green_ = blue_ = 0;
          color_set_ = false;
        }
        break;
      case Dest::FieldInstruction:
        if (Top().chars.field >= 0 && fields_[Top().chars.field].size() < kMaxFieldInstruction)
          fields_[Top().chars.field].push_back(static_cast<char>(c));
        break;
      case Dest::Picture:
        // Two digits make a byte: for "4d" nibble_ holds 4, then 4 * 16 + 13 = 77 is stored.
        // Spaces and other characters are passed over without disturbing a half-read byte.
        if (int h = Hex(static_cast<char>(c)); h >= 0) {
          if (nibble_ < 0) {
            nibble_ = h;
          } else {
            picture_.push_back(static_cast<char>(nibble_ * 16 + h));
            nibble_ = -1;
          }
        }
        break;
      case Dest::ObjectClass:
        if (object_class_.size() < kMaxName) object_class_.push_back(static_cast<char>(c));
        break;
      case Dest::Skip: break;
    }
  }

  // A byte in the code page of the current font, or of the document.
  void Byte(unsigned char b) {
    if (Top().dest != Dest::Text) {
      if (Top().dest == Dest::FontTable && font_.name.size() < kMaxName)
        font_.name.push_back(static_cast<char>(b));
      return;
    }
    int cp = CodePageNumber();
    // Pending bytes are decoded with one page and shown in one format, so a change of either
    // closes the run.
    if (!bytes_.empty() && (cp != bytes_code_page_ || !(Top().chars == text_props_))) FlushBytes();
    if (bytes_.empty()) {
      // The place and the format are settled when a run's first byte arrives, because FlushBytes
      // later appends to text_ without looking at either.
      EnterOrLeaveTable();
      FlushTextIfPropsDiffer();
      bytes_code_page_ = cp;
      bytes_page_ = Page(cp);
    }
    bytes_.push_back(static_cast<char>(b));
    // The byte after a lead byte is its trail byte, even if it could be a lead byte itself, so the
    // flag turns off again there.
    trail_expected_ = !trail_expected_ && bytes_page_ && bytes_page_->IsLead(b);
  }

  // Writers escape a double-byte character's lead byte but may leave its
  // trail byte as the plain character it also is ("\'83e" for one katakana).
  bool TrailByte(unsigned char c) {
    // A plain character completes the pair only while format and code page are still those of the
    // lead byte. In "\'83e" the e is then stored as byte 0x65 and decoded together with 0x83.
    if (!trail_expected_ || Top().dest != Dest::Text || !(Top().chars == text_props_) ||
        CodePageNumber() != bytes_code_page_)
      return false;
    bytes_.push_back(static_cast<char>(c));
    trail_expected_ = false;
    return true;
  }

  int CodePageNumber() const {
    auto it = fonts_.find(stack_.back().chars.font);
    // A font whose table entry gave no usable page counts like an unknown font: the document's
    // page applies.
    if (it != fonts_.end() && it->second.code_page > 0) return it->second.code_page;
    return code_page_;
  }

  // A code page iconv lacks reads as Windows-1252.
  const CodePage* Page(int code_page) {
    // Each reader remembers the shared tables it has used, so the lock in CodePage::Find is taken
    // once per page and not once per run.
    auto [it, added] = pages_.try_emplace(code_page, nullptr);
    if (added) it->second = CodePage::Find(code_page);
    if (!it->second && code_page != 1252) return Page(1252);
    return it->second;
  }

  void FlushBytes() {
    trail_expected_ = false;
    if (bytes_.empty()) return;
    if (bytes_page_) {
      bytes_page_->Decode(bytes_, text_);
    } else {
      // Reached when even the Windows-1252 table could not be made: each byte then stands for the
      // character of the same number.
      for (unsigned char b : bytes_) text_.append(QChar(b));
    }
    bytes_.clear();
    wrote_in_paragraph_ = true;
  }

  void Char(QChar ch) {
    if (Top().dest != Dest::Text) return;
    // The order matters: waiting bytes go ahead of this character, a change of table sends the old
    // text to its old place, and then a new run starts if the properties differ.
    FlushBytes();
    EnterOrLeaveTable();
    FlushTextIfPropsDiffer();
    text_.append(ch);
    wrote_in_paragraph_ = true;
  }

  static bool IsPlain(char c) { return c >= 0x20 && c < 0x7F && c != '{' && c != '}' && c != '\\'; }

  // Printable ASCII, each character as Char takes it.
  void Chars(std::string_view ascii) {
    // The first character may be the second half of a double-byte character: after a lead byte,
    // "est" gives up its e and leaves "st". The rest cannot be affected, since a pair takes just
    // one trail byte.
    if (TrailByte(static_cast<unsigned char>(ascii.front()))) {
      ascii.remove_prefix(1);
      if (ascii.empty()) return;
    }
    FlushBytes();
    EnterOrLeaveTable();
    FlushTextIfPropsDiffer();
    text_.append(QLatin1String(ascii.data(), static_cast<qsizetype>(ascii.size())));
    wrote_in_paragraph_ = true;
  }

  void FlushTextIfPropsDiffer() {
    if (!(Top().chars == text_props_)) {
      // Flushed under the old properties before text_props_ changes, since the text already
      // gathered belongs to them.
      FlushText();
      text_props_ = Top().chars;
    }
  }

  void FlushText() {
    FlushBytes();
    if (text_.isEmpty()) return;
    // Leaves before ApplyBreak, so a paragraph break stays pending until there is something
    // visible to put after it.
    if (text_props_.hidden) {  // hidden text is neither shown nor part of the text
      text_.truncate(0);
      return;
    }
    ApplyBreak();
    // Copied, because a later call may erase or move cache entries and ApplyBreak still needs this
    // format for the next paragraph.
    last_char_format_ = CachedFormat(text_props_);
    cursor_.insertText(text_, last_char_format_);
    char_format_known_ = true;
    text_.truncate(0);  // keeps the room for the next run
  }

  // Documents alternate between a few formats; building one each run costs more than the text.
  const QTextCharFormat& CachedFormat(const CharProps& p) {
    for (auto& [props, format] : formats_)
      if (props == p) return format;
    // The front entry is the one made longest ago, so the cache stays at 32 entries and the linear
    // search short.
    if (formats_.size() >= 32) formats_.erase(formats_.begin());
    formats_.emplace_back(p, CharFormat(p));
    return formats_.back().second;
  }

  QTextCharFormat CharFormat(const CharProps& p) {
    QTextCharFormat f;
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    f.setFontPointSize(p.half_points / 2.0);
    // Color 0 means the default, and a number past the table's end is ignored, so both leave the
    // foreground unset.
    if (p.color > 0 && p.color < static_cast<int>(colors_.size()) && colors_[p.color].isValid())
      f.setForeground(colors_[p.color]);
    if (auto it = fonts_.find(p.font); it != fonts_.end() && !it->second.name.empty()) {
      const QString family = QString::fromLatin1(it->second.name).trimmed();
      f.setFontFamilies({family});
      // The document files a format under a hash that counts a family list by
      // its type alone: formats that differ only in their font would share one
      // bucket, and each new one be compared with all before it. The name as a
      // plain string spreads them.
      f.setProperty(kFamilyNameProperty, family);
    }
    if (p.script != Script::Normal)
      f.setVerticalAlignment(p.script == Script::Super ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignSubScript);
    if (p.caps || p.small_caps)
      f.setFontCapitalization(p.caps ? QFont::AllUppercase : QFont::SmallCaps);
    if (p.protect) f.setProperty(kProtectedProperty, true);
    if (p.field >= 0) {
      // Worked out when the format is made and cached with it, which relies on the field's
      // instruction coming before its result.
      QString href = HyperlinkTarget(fields_[p.field]);
      if (!href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(href);
        f.setFontUnderline(true);
        // A color the document itself gives to the link's text wins over the usual link color.
        if (!f.hasProperty(QTextFormat::ForegroundBrush)) f.setForeground(LinkColor());
      }
    }
    return f;
  }

  // HYPERLINK "target" [\l "bookmark"]; other fields show their result only.
  static QString HyperlinkTarget(const std::string& instruction) {
    return FieldArgument(instruction, "HYPERLINK");
  }

  // The first argument of a field of that kind, quoted or not; empty for
  // another kind. In a quoted argument "\\" stands for one backslash.
  static QString FieldArgument(const std::string& instruction, std::string_view kind) {
    std::string_view s(instruction);
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string_view::npos || s.substr(i, kind.size()) != kind) return {};
    s.remove_prefix(i + kind.size());
    i = s.find_first_not_of(" \t");
    // Nothing follows the kind, or another character follows it directly, in which case it was
    // only the start of a longer word.
    if (i == std::string_view::npos || i == 0) return {};
    s.remove_prefix(i);
    std::string target;
    if (s.front() == '"') {
      for (size_t k = 1; k < s.size() && s[k] != '"'; ++k) {
        // Steps over the first backslash of a pair, so that one is stored. A backslash before any
        // other character, a quote included, is kept as it is.
        if (s[k] == '\\' && k + 1 < s.size() && s[k + 1] == '\\') ++k;
        target.push_back(s[k]);
      }
    } else {
      target = s.substr(0, s.find_first_of(" \t"));
    }
    return QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size()));
  }

  QTextBlockFormat BlockFormat(const ParaProps& p) const {
    QTextBlockFormat f;
    f.setAlignment(p.align);
    // At 96 dots per inch a twip is 1/15 pixel, so an indent of 720 twips becomes 48 pixels.
    f.setLeftMargin(p.left * pixels_per_twip_);
    f.setRightMargin(p.right * pixels_per_twip_);
    f.setTextIndent(p.first * pixels_per_twip_);
    if (!p.tabs.empty()) {
      QList<QTextOption::Tab> tabs;
      for (int t : p.tabs)
        tabs.append(QTextOption::Tab(t * pixels_per_twip_, QTextOption::LeftTab));
      f.setTabPositions(tabs);
    }
    return f;
  }

  // The break is made when more content follows: a final \par adds no empty
  // paragraph, and a table takes the place of the break before it.
  void Paragraph() {
    FlushText();
    EnterOrLeaveTable();
    // Makes the break left by an earlier \par, so the format below goes to the paragraph that ends
    // now. With "a\par\par b" the second \par creates the empty paragraph and the b starts a
    // third.
    ApplyBreak();
    SetBlockFormat(Top().para);
    pending_break_ = true;
    wrote_in_paragraph_ = false;
  }

  // A paragraph that follows another takes its format along, so most
  // paragraphs already have theirs: setting it again costs as much as text.
  void SetBlockFormat(const ParaProps& p) {
    // in_table is compared too although BlockFormat does not use it; the cost is one needless
    // setting at most for such a change.
    if (block_props_known_ && block_props_ == p) return;
    block_format_ = BlockFormat(p);
    cursor_.setBlockFormat(block_format_);
    block_props_ = p;
    block_props_known_ = true;
  }

  // The cursor moves to a block whose format is not known.
  void MoveCursor(const QTextCursor& to) {
    // cursor_ is a reference, so this moves the caller's cursor as well.
    cursor_ = to;
    ForgetFormats();
  }

  void ForgetFormats() {
    block_props_known_ = false;
    char_format_known_ = false;
  }

  // A new paragraph takes the formats of the one before and of its last
  // character; when the reader knows them, Qt need not look them up.
  void ApplyBreak() {
    if (!pending_break_) return;
    pending_break_ = false;
    if (block_props_known_ && char_format_known_)
      cursor_.insertBlock(block_format_, last_char_format_);
    else
      cursor_.insertBlock();
  }

  // Tables: a paragraph marked \intbl goes into the current cell, appending a
  // row after \row; one without it ends the table.
  void EnterOrLeaveTable() {
    if (Top().dest != Dest::Text) return;
    // Inside a table something has to be done when none is open yet or the last row was closed;
    // outside, when one is still open.
    bool change = Top().para.in_table ? (!table_ || new_row_) : table_ != nullptr;
    if (!change) return;
    // Text gathered so far belongs in front of the move, so it is written while the cursor is
    // still there.
    FlushText();
    if (Top().para.in_table) {
      if (!table_) pending_break_ = false;
      // row_columns_ counts the \cellx since the last \trowd. A row without any still gets one
      // column, and more than 63 are cut to 63.
      int columns = std::clamp(row_columns_, 1, kMaxTableColumns);
      if (!table_) {
        table_ = cursor_.insertTable(1, columns);
        ForgetFormats();
        table_row_ = 0;
        table_column_ = 0;
        new_row_ = false;
        MoveCursor(table_->cellAt(0, 0).firstCursorPosition());
      } else if (new_row_) {
        new_row_ = false;
        // A wider row widens the whole table. A narrower one leaves its last cells empty, as
        // columns are not taken away.
        if (table_->columns() < columns) table_->appendColumns(columns - table_->columns());
        table_->appendRows(1);
        table_row_ = table_->rows() - 1;
        table_column_ = 0;
        MoveCursor(table_->cellAt(table_row_, 0).firstCursorPosition());
      }
    } else if (table_) {
      LeaveTable();
    }
  }

  void LeaveTable() {
    // Qt keeps a block after every table; this position is its start, so following text lands
    // outside the table.
    cursor_.setPosition(table_->lastPosition() + 1);
    ForgetFormats();
    table_ = nullptr;
  }

  void Cell() {
    FlushText();
    if (!Top().para.in_table) return;
    EnterOrLeaveTable();
    if (!table_) return;
    // A break still pending belongs to this cell; left standing, it would be made in the next one.
    ApplyBreak();
    SetBlockFormat(Top().para);
    // In the last column the cursor stays where it is, so a row with more \cell than columns puts
    // the extra text into its last cell.
    if (table_column_ + 1 < table_->columns()) {
      ++table_column_;
      MoveCursor(table_->cellAt(table_row_, table_column_).firstCursorPosition());
    }
    wrote_in_paragraph_ = false;
  }

  void Row() {
    FlushText();
    // The row is only marked as finished. The next one is added when more table content arrives,
    // so the last \row leaves no empty row behind.
    if (table_) new_row_ = true;
    wrote_in_paragraph_ = false;
  }

  void InsertPicture() {
    QImage image;
    QByteArray bytes(picture_.data(), static_cast<qsizetype>(picture_.size()));
    // Cleared once the bytes are copied, so the data is gone even when the picture turns out to be
    // unreadable and the method returns early.
    picture_.clear();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Asked before reading: afterwards the device has nothing left to look at.
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    QSize size = reader.size();
    // A few bytes may claim a huge image; decode only what a page can show.
    if (size.isValid() && static_cast<int64_t>(size.width()) * size.height() <= kMaxDecodedPixels)
      image = reader.read();
    // An image that is damaged, too large or of unknown size inserts nothing, and the text around
    // it continues as if it were absent.
    if (image.isNull()) return;
    double width = picture_goal_width_ > 0 ? picture_goal_width_ * pixels_per_twip_ : image.width();
    double height =
        picture_goal_height_ > 0 ? picture_goal_height_ * pixels_per_twip_ : image.height();
    // Scales are percentages: a goal width of 1440 twips is 96 pixels at 96 dots per inch, and a
    // scale of 50 makes it 48. The lower bound keeps a tiny picture at one pixel.
    width = std::clamp(width * picture_scale_x_ / 100.0, 1.0, kMaxPicturePixels);
    height = std::clamp(height * picture_scale_y_ / 100.0, 1.0, kMaxPicturePixels);
    // Counts for the whole process, so a second RTF inserted into the same document cannot replace
    // the pictures of the first by reusing their names.
    static std::atomic<unsigned> counter{0};
    QString name = QStringLiteral("rtfpict:%1").arg(++counter);
    cursor_.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(width);
    f.setHeight(height);
    f.setProperty(kPictureFormatProperty, format);
    if (object_depth_ > 0)
      f.setProperty(kObjectClassProperty, QString::fromLatin1(object_class_).trimmed());
    // The picture's group has been popped by now, so this is the field whose result the picture
    // stands in.
    if (const int field = Top().chars.field; field >= 0) {
      const QString source = FieldArgument(fields_[field], "INCLUDEPICTURE");
      if (!source.isEmpty()) {
        f.setProperty(kLinkSourceProperty, source);
        if (field_locked_[field]) f.setProperty(kLinkManualProperty, true);
      }
    }
    if (Top().chars.protect) f.setProperty(kProtectedProperty, true);
    FlushBytes();
    FlushText();
    EnterOrLeaveTable();
    ApplyBreak();
    cursor_.insertImage(f);
    // The character before the cursor is now the image, so last_char_format_ no longer describes
    // it and ApplyBreak must leave the format to Qt.
    char_format_known_ = false;
    wrote_in_paragraph_ = true;
  }

  void OnControl(std::string_view w, bool has_param, int p) {
    // Taken and cleared at once, so that the mark counts for a single control word.
    bool star = star_;
    star_ = false;
    State& s = Top();
    CharProps& cp = s.chars;
    ParaProps& pp = s.para;
    // A switch is on without a parameter or with any but zero: \b and \b1 turn bold on, \b0 turns
    // it off.
    bool on = !has_param || p != 0;

    // Destinations first: an unknown one behind \* is skipped whole.
    if (w == "fonttbl") {
      s.dest = Dest::FontTable;
      font_ = Font{};
      font_id_ = -1;
      return;
    }
    if (w == "colortbl") {
      s.dest = Dest::ColorTable;
      return;
    }
    if (w == "field") {
      // The group keeps the index of its field, and the groups inside inherit it. That is how the
      // instruction finds its string and the result finds its link, also when fields are nested.
      fields_.emplace_back();
      field_locked_.push_back(false);
      cp.field = static_cast<int>(fields_.size()) - 1;
      return;
    }
    if (w == "fldlock") {
      if (cp.field >= 0) field_locked_[cp.field] = true;
      return;
    }
    if (w == "fldinst") {
      s.dest = s.dest == Dest::Skip ? Dest::Skip : Dest::FieldInstruction;
      return;
    }
    if (w == "fldrslt") return;
    if (w == "pict") {
      if (s.dest != Dest::Text || !pictures_) {
        s.dest = Dest::Skip;
        return;
      }
      // The text before the picture is written now, and the settings are reset below so that
      // nothing carries over from an earlier picture.
      FlushText();
      s.dest = Dest::Picture;
      picture_depth_ = stack_.size();
      picture_.clear();
      nibble_ = -1;
      picture_goal_width_ = picture_goal_height_ = 0;
      picture_scale_x_ = picture_scale_y_ = 100;
      return;
    }
    if (w == "object") {
      if (s.dest == Dest::Text) {
        // PopGroup compares this depth to learn when the object ends; pictures inserted until then
        // are marked with its class.
        object_depth_ = stack_.size();
        object_class_.clear();
      }
      return;
    }
    if (w == "objclass") {
      s.dest = s.dest == Dest::Text && object_depth_ > 0 ? Dest::ObjectClass : Dest::Skip;
      return;
    }
    // These groups hold ordinary content. Returning here also ignores a \* before them, which
    // would otherwise have the group skipped further down.
    if (w == "shppict" || w == "result") return;
    // {\upr{ANSI text}{\*\ud{Unicode text}}}: the Unicode text stands for both.
    if (w == "upr") {
      s.unicode_dest = s.dest;
      s.dest = Dest::Skip;
      return;
    }
    if (w == "ud") {
      s.dest = s.unicode_dest;
      s.unicode_dest = Dest::Skip;
      return;
    }
    // Groups with nothing for the body text. Among them is nonshppict, which repeats the picture
    // of shppict for older readers and would show it twice.
    static constexpr std::string_view kSkipped[] = {"stylesheet",
                                                    "info",
                                                    "header",
                                                    "headerl",
                                                    "headerr",
                                                    "headerf",
                                                    "footer",
                                                    "footerl",
                                                    "footerr",
                                                    "footerf",
                                                    "footnote",
                                                    "listtable",
                                                    "listoverridetable",
                                                    "revtbl",
                                                    "rsidtbl",
                                                    "nonshppict",
                                                    "objdata",
                                                    "objname",
                                                    "pn",
                                                    "generator",
                                                    "xmlnstbl",
                                                    "themedata",
                                                    "colorschememapping",
                                                    "latentstyles",
                                                    "datastore",
                                                    "filetbl",
                                                    "annotation",
                                                    "atnid",
                                                    "atnauthor",
                                                    "private",
                                                    "bkmkstart",
                                                    "bkmkend",
                                                    "template",
                                                    "userprops"};
    for (const std::string_view k : kSkipped)
      if (w == k) {
        s.dest = Dest::Skip;
        return;
      }
    // None of the words above matched, so what the \* introduced is unknown here and the group is
    // dropped.
    if (star) {
      s.dest = Dest::Skip;
      return;
    }
    // Placed after the destinations because a group inside a skipped one may still name its own;
    // plain formatting there has no effect.
    if (s.dest == Dest::Skip) return;

    if (s.dest == Dest::FontTable) {
      if (w == "f") {
        font_id_ = p;
        font_ = Font{};
      } else if (w == "fcharset") {
        // \cpg names the page outright and outranks \fcharset whichever comes first; \cpg0 counts
        // as no page and lets the charset decide.
        if (font_.code_page == 0 || !font_cpg_) font_.code_page = CodePageOfCharset(p);
      } else if (w == "cpg") {
        font_.code_page = p > 0 ? p : 0;
        font_cpg_ = true;
      }
      if (w == "f") font_cpg_ = false;
      return;
    }
    if (s.dest == Dest::ColorTable) {
      int v = std::clamp(p, 0, 255);
      if (w == "red") {
        red_ = v;
        color_set_ = true;
      } else if (w == "green") {
        green_ = v;
        color_set_ = true;
      } else if (w == "blue") {
        blue_ = v;
        color_set_ = true;
      }
      return;
    }
    // Words for the picture's type are ignored, as QImageReader tells the format from the data.
    if (s.dest == Dest::Picture) {
      if (w == "picwgoal")
        picture_goal_width_ = std::max(p, 0);
      else if (w == "pichgoal")
        picture_goal_height_ = std::max(p, 0);
      else if (w == "picscalex")
        picture_scale_x_ = std::clamp(p, 1, 1000);
      else if (w == "picscaley")
        picture_scale_y_ = std::clamp(p, 1, 1000);
      return;
    }

    if (w == "ansicpg") {
      if (p > 0) code_page_ = p;
      return;
    }
    if (w == "deff") {
      default_font_ = p;
      cp.font = p;
      return;
    }
    if (w == "uc") {
      s.uc = std::clamp(p, 0, 255);
      return;
    }
    if (w == "u") {
      int unit = p < 0 ? p + 65536 : p;
      if (unit >= 0 && unit <= 0xFFFF) Char(QChar(static_cast<char16_t>(unit)));
      skip_ = s.uc;
      return;
    }
    if (s.dest != Dest::Text) return;

    if (w == "b")
      cp.bold = on;
    else if (w == "i")
      cp.italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" ||
             w == "ulwave")
      cp.underline = on;
    else if (w == "ulnone")
      cp.underline = false;
    else if (w == "strike")
      cp.strike = on;
    else if (w == "protect")
      cp.protect = on;
    else if (w == "v")
      cp.hidden = on;
    else if (w == "super")
      cp.script = Script::Super;
    else if (w == "sub")
      cp.script = Script::Sub;
    else if (w == "nosupersub")
      cp.script = Script::Normal;
    else if (w == "caps")
      cp.caps = on;
    else if (w == "scaps")
      cp.small_caps = on;
    else if (w == "fs")
      cp.half_points = has_param && p > 0 ? std::min(p, 3276) : 24;
    else if (w == "cf")
      cp.color = std::max(p, 0);
    else if (w == "f")
      cp.font = p;
    else if (w == "plain") {
      // \plain resets formatting, but the text is still inside its field; without this a link
      // would end in the middle.
      int field = cp.field;
      cp = CharProps{};
      cp.font = default_font_;
      cp.field = field;
    } else if (w == "pard") {
      // Also clears in_table, so a paragraph that follows stays in the table only if \intbl is
      // repeated.
      pp = ParaProps{};
    } else if (w == "ql")
      pp.align = Qt::AlignLeft;
    else if (w == "qr")
      pp.align = Qt::AlignRight;
    else if (w == "qc")
      pp.align = Qt::AlignHCenter;
    else if (w == "qj")
      pp.align = Qt::AlignJustify;
    else if (w == "li")
      pp.left = std::clamp(p, -31680, 31680);
    else if (w == "ri")
      pp.right = std::clamp(p, -31680, 31680);
    else if (w == "fi")
      pp.first = std::clamp(p, -31680, 31680);
    else if (w == "tx") {
      if (pp.tabs.size() < 64) pp.tabs.push_back(std::clamp(p, 0, 31680));
    } else if (w == "intbl")
      pp.in_table = true;
    else if (w == "trowd")
      row_columns_ = 0;
    else if (w == "cellx")
      ++row_columns_;
    else if (w == "cell")
      Cell();
    else if (w == "row")
      Row();
    else if (w == "nestcell")
      Char(QChar('\t'));
    else if (w == "tab")
      Char(QChar('\t'));
    else if (w == "line")
      Char(QChar(QChar::LineSeparator));
    else if (w == "par" || w == "page" || w == "sect")
      Paragraph();
    else if (w == "emdash")
      Char(QChar(0x2014));
    else if (w == "emspace")
      Char(QChar(0x2003));
    else if (w == "enspace")
      Char(QChar(0x2002));
    else if (w == "qmspace")
      Char(QChar(0x2005));
    else if (w == "endash")
      Char(QChar(0x2013));
    else if (w == "bullet")
      Char(QChar(0x2022));
    else if (w == "lquote")
      Char(QChar(0x2018));
    else if (w == "rquote")
      Char(QChar(0x2019));
    else if (w == "ldblquote")
      Char(QChar(0x201C));
    else if (w == "rdblquote")
      Char(QChar(0x201D));
  }

  QTextCursor& cursor_;
  const double pixels_per_twip_;
  std::string_view in_;
  size_t pos_ = 0;
  std::vector<State> stack_;
  // Open groups beyond kMaxDepth; while it is not 0, nothing is stored.
  size_t overflow_ = 0;
  bool star_ = false;
  int skip_ = 0;

  int code_page_ = 1252;
  int default_font_ = -1;
  std::unordered_map<int, const CodePage*> pages_;
  std::string bytes_;  // bytes of a code page not yet decoded
  int bytes_code_page_ = 1252;
  const CodePage* bytes_page_ = nullptr;
  bool trail_expected_ = false;  // the last of bytes_ is a lead byte
  QString text_;
  // The properties that text_ and bytes_ were gathered under, which may already differ from the
  // top state's.
  CharProps text_props_;
  // Whether the current paragraph has content that no \par, \cell or \row has closed yet.
  bool wrote_in_paragraph_ = false;
  ParaProps final_para_;
  bool pending_break_ = false;
  // The formats of the cursor's block and of the character before the
  // cursor, when the reader knows them.
  ParaProps block_props_;
  QTextBlockFormat block_format_;
  bool block_props_known_ = false;
  QTextCharFormat last_char_format_;
  bool char_format_known_ = false;

  std::unordered_map<int, Font> fonts_;
  Font font_;
  int font_id_ = -1;
  bool font_cpg_ = false;
  std::vector<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool color_set_ = false;
  // Grows with each \field and does not shrink, since CharProps::field points into it;
  // field_locked_ runs parallel to it.
  std::vector<std::string> fields_;
  std::vector<bool> field_locked_;
  std::vector<std::pair<CharProps, QTextCharFormat>> formats_;
  const bool pictures_;
  // The group of the RTF object being read (0: none) and its class.
  size_t object_depth_ = 0;
  std::string object_class_;

  std::string picture_;
  size_t picture_depth_ = 0;
  int nibble_ = -1;
  int picture_goal_width_ = 0, picture_goal_height_ = 0;
  int picture_scale_x_ = 100, picture_scale_y_ = 100;

  // Belongs to the document; null while the cursor is outside a table.
  QTextTable* table_ = nullptr;
  int row_columns_ = 0;
  int table_row_ = 0, table_column_ = 0;
  bool new_row_ = false;
};

}  // namespace

double PixelsPerTwip(const QTextDocument& doc) {
  double dpi = 96;
  // Looked up, not made: a layout made now would lay the text out at every
  // insertion, and needs a GUI application that headless readers lack.
  const auto* layout =
      doc.findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly);
  if (layout && layout->paintDevice()) {
    dpi = layout->paintDevice()->logicalDpiX();
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      dpi = qRound(screen->logicalDotsPerInchX());
  }
  // An inch is 1440 twips, so 96 dots per inch give 1/15 pixel per twip. The same 96 is used if
  // there is neither a paint device nor a screen.
  return dpi / 1440.0;
}

bool IsRtf(const char* data, size_t size) {
  size_t i = 0;
  while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
  // i stops at size at the latest, so the subtraction cannot wrap, and the length test keeps
  // memcmp inside the data.
  return size - i >= 5 && std::memcmp(data + i, "{\\rtf", 5) == 0;
}

bool ReadRtf(const char* data, size_t size, QTextCursor& cursor, bool pictures) {
  if (!IsRtf(data, size)) return false;
  // IsRtf has found a brace behind nothing but white space, so the search needs no bound.
  size_t start = 0;
  while (data[start] != '{') ++start;
  // Groups all insertions into one step, so a single undo takes the whole RTF back.
  cursor.beginEditBlock();
  Reader reader(cursor, pictures);
  reader.Run(std::string_view(data + start, size - start));
  cursor.endEditBlock();
  return true;
}

bool ReadRtf(const char* data, size_t size, QTextDocument& doc) {
  if (!IsRtf(data, size)) return false;
  doc.clear();
  // A load is not an edit to undo; recording one costs time and memory per piece.
  const bool undo = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  QTextCursor cursor(&doc);
  ReadRtf(data, size, cursor);
  // Restores the setting the caller had, whether undo was on or off.
  doc.setUndoRedoEnabled(undo);
  return true;
}

}  // namespace plat::detail

namespace plat {

namespace {

// The document's text the way the rich edit gives it: paragraphs apart by
// U+2029, a table row as one paragraph with its cells apart by tabs, and
// none of the document's own frame markers.
class PlainText {
 public:
  // Moves the text out, so it is meant to be called once, after Frame.
  std::u16string Take() { return std::move(text_); }

  void Frame(QTextFrame* frame) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
          Table(table);
        else
          Frame(child);
      } else {
        Block(it.currentBlock(), frame, it);
      }
    }
  }

 private:
  // Qt keeps a block before and after every table; at the document's start
  // and end they hold nothing the writer wrote.
  void Block(const QTextBlock& block, QTextFrame* frame, QTextFrame::iterator it) {
    // A block's length includes its separator, so 1 means empty. Just the first and last block of
    // the root frame are left out, and only next to a table; an empty paragraph between others is
    // kept.
    if (block.length() <= 1 && frame == frame->document()->rootFrame()) {
      QTextFrame::iterator next = it;
      ++next;
      const bool first = it == frame->begin(), last = next.atEnd();
      QTextFrame::iterator previous = it;
      if (first && !last && qobject_cast<QTextTable*>(next.currentFrame())) return;
      if (last && !first && qobject_cast<QTextTable*>((--previous).currentFrame())) return;
    }
    Paragraph();
    Append(block.text());
  }

  void Table(QTextTable* table) {
    for (int row = 0; row < table->rows(); ++row) {
      Paragraph();
      for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column) continue;  // covered by a merged cell
        if (column > 0) text_.push_back(u'\t');
        bool first = true;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
          // Steps over a frame inside the cell, such as a nested table, for which the iterator has
          // no block.
          if (!it.currentBlock().isValid()) continue;
          if (!first) text_.push_back(u'\u2029');
          first = false;
          Append(it.currentBlock().text());
        }
      }
    }
  }

  void Paragraph() {
    // The separator goes in front of every paragraph but the first, so the text does not end with
    // one: a and b give a, U+2029, b.
    if (started_) text_.push_back(u'\u2029');
    started_ = true;
  }

  void Append(const QString& s) {
    text_.append(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
  }

  std::u16string text_;
  bool started_ = false;
};

}  // namespace

bool RtfToPlainText(const char* data, size_t size, std::u16string& text) {
  QTextDocument doc;
  // On failure the caller's text is left as it was.
  if (!detail::ReadRtf(data, size, doc)) return false;
  PlainText plain;
  plain.Frame(doc.rootFrame());
  text = plain.Take();
  return true;
}

bool RtfLinkTargets(const char* data, size_t size, std::vector<std::string>& targets) {
  QTextDocument doc;
  if (!detail::ReadRtf(data, size, doc)) return false;
  targets.clear();
  QString previous;  // a link split into runs by its formats is one link
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QString href = f.isAnchor() ? f.anchorHref() : QString();
      if (!href.isEmpty() && href != previous) targets.push_back(href.toStdString());
      // Stored even when empty, so the same link on both sides of plain text is listed twice,
      // while neighboring runs of one link are listed once.
      previous = href;
    }
    // A link that goes on in the next paragraph is listed again there.
    previous.clear();
  }
  return true;
}

}  // namespace plat
