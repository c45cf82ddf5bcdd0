/*
 * Implements a rich text edit control on top of the platform's memo. The line list and the
 * attribute objects hold no text or formatting of their own: the control creates them in
 * Construct, and they read from and write to it on each call. Loading and saving run through the
 * line list's stream methods, which choose between rich text and plain text in a given encoding.
 * WndProc announces clipboard and context menu messages to the skin and turns a press and release
 * on one link into a URL click. Other platform callbacks are passed on to optional events.
 */
#include "ui/rich_edit.h"

#include <algorithm>
#include <utility>

#include "platform/colors.h"
#include "platform/exceptions.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/printers.h"
#include "platform/text.h"
#include "ui/rich_edit_ole.h"

namespace {

struct TPreamble {
  TXTextEncoding Encoding;
  std::string_view Bytes;
};
// No entry is the beginning of another, so the order of the search does not affect which one
// matches.
constexpr TPreamble kPreambles[] = {
    {TXTextEncoding::teUtf16LE, "\xFF\xFE"},
    {TXTextEncoding::teUtf16BE, "\xFE\xFF"},
    {TXTextEncoding::teUtf8, "\xEF\xBB\xBF"},
};

std::string_view PreambleOf(TXTextEncoding encoding) {
  for (const auto& p : kPreambles)
    if (p.Encoding == encoding) return p.Bytes;
  // An encoding without a preamble yields an empty view, which callers can use unchecked: it
  // matches every text, erases nothing and adds nothing.
  return {};
}

// Text bytes to UTF-8; false when they are not text of that encoding.
bool DecodeText(std::string_view bytes, TXTextEncoding encoding, std::string& text) {
  switch (encoding) {
    case TXTextEncoding::teUtf8:
      if (!plat::IsValidUtf8(bytes)) return false;
      text.assign(bytes);
      return true;
    case TXTextEncoding::teUtf16LE:
    case TXTextEncoding::teUtf16BE: {
      // UTF-16 units are two bytes each, so an odd count cannot be whole text.
      if (bytes.size() % 2 != 0) return false;
      std::u16string units(bytes.size() / 2, u'\0');
      const bool little = encoding == TXTextEncoding::teUtf16LE;
      for (size_t i = 0; i < units.size(); ++i) {
        // The cast to uint8_t keeps bytes from 0x80 up from being sign-extended and spoiling the
        // other half of the unit. Bytes 41 00 in little-endian order and 00 41 in big-endian order
        // both give 0x0041.
        const auto lo = static_cast<uint8_t>(bytes[2 * i + (little ? 0 : 1)]);
        const auto hi = static_cast<uint8_t>(bytes[2 * i + (little ? 1 : 0)]);
        units[i] = static_cast<char16_t>(lo | (hi << 8));
      }
      text = plat::Utf16ToUtf8(units);
      return true;
    }
    // Everything else is taken as ANSI, which is never refused.
    default: text = plat::AnsiToUtf8(bytes); return true;
  }
}

std::string EncodeText(const std::string& text, TXTextEncoding encoding) {
  switch (encoding) {
    case TXTextEncoding::teUtf8: return text;
    case TXTextEncoding::teUtf16LE:
    case TXTextEncoding::teUtf16BE: {
      std::string out;
      const bool little = encoding == TXTextEncoding::teUtf16LE;
      for (const char16_t u : plat::Utf8ToUtf16(text)) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
      }
      return out;
    }
    // Any other value, teNone included, is written as ANSI, for which there is no preamble.
    default: return plat::Utf8ToAnsi(text);
  }
}

std::string ReadRest(plat::TStream& stream) {
  std::string bytes;
  char buffer[65536];
  // Reads from the stream's current position, not its start, until a read returns zero or less.
  for (int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}

}  // namespace

// --- Lines

plat::TCustomMemo& TXRichEditStrings::Memo() const { return *rich_edit_; }

int TXRichEditStrings::Count() const {
  // An empty last line is not counted: a memo with the lines "a" and "" has a count of 1, and one
  // holding a single empty line has 0. Index checks in Get, Put and Delete follow this count, not
  // the memo's own.
  const int lines = Memo().LineCount();
  return Memo().LineText(lines - 1).empty() ? lines - 1 : lines;
}

std::string TXRichEditStrings::Get(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
  return Memo().LineText(index);
}

void TXRichEditStrings::Put(int index, const std::string& s) {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
  Memo().PutLine(index, s);
}

void TXRichEditStrings::Insert(int index, const std::string& s) {
  // Negative indexes are dropped silently, while Get and Put report them as errors.
  if (index < 0) return;
  // Past the end: the text goes after the last line, an empty one included.
  Memo().InsertLine(std::min(index, Memo().LineCount()), s);
}

void TXRichEditStrings::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Memo().DeleteLine(index);
}

void TXRichEditStrings::Clear() { rich_edit_->Clear(); }

void TXRichEditStrings::SetText(const std::string& text) {
  plat::TCustomMemo& memo = Memo();
  // The earlier setting is put back rather than simply switched on, so a caller that had already
  // silenced the notifications keeps them silent.
  const bool notify = memo.ChangeNotify();
  memo.SetChangeNotify(false);
  memo.SetLines(text);
  memo.SetChangeNotify(notify);
}

void TXRichEditStrings::LoadFromStream(plat::TStream& stream, TXTextEncoding encoding) {
  std::string bytes = ReadRest(stream);
  // teNone asks for detection: EF BB BF 41 is read as UTF-8 text "A", and bytes without a known
  // preamble are taken as ANSI.
  if (encoding == TXTextEncoding::teNone) {
    encoding = TXTextEncoding::teAnsi;
    for (const auto& p : kPreambles)
      if (bytes.starts_with(p.Bytes)) {
        encoding = p.Encoding;
        bytes.erase(0, p.Bytes.size());
        break;
      }
  } else if (bytes.starts_with(PreambleOf(encoding))) {
    // A stated encoding is not second-guessed; only its own preamble is removed.
    bytes.erase(0, PreambleOf(encoding).size());
  }
  const bool selection = (stream_mode_ & smSelection) != 0;
  plat::TCustomMemo& memo = Memo();
  const bool objects = (stream_mode_ & smNoObjects) == 0;
  // Rich text is tried first, and bytes the memo does not accept as such are decoded as plain
  // text. In plain text mode the attempt is skipped, so rich text source shows up as its raw
  // characters.
  if (plain_text_ || !memo.LoadRichText(bytes, selection, objects)) {
    std::string text;
    if (!DecodeText(bytes, encoding, text)) throw plat::EOutOfResources("Failed to Load Stream");
    // Takes off a single closing carriage return: "a\r" loads as "a", but "a\r\n" is left alone
    // because it ends in a line feed.
    if (text.ends_with('\r')) text.pop_back();
    if (selection)
      memo.ReplaceSel(text);
    else
      memo.SetLines(text);
  }
  // Reached after a rich or a plain load, but not when decoding has thrown.
  rich_edit_->Change();
}

void TXRichEditStrings::SaveToStream(plat::TStream& stream, TXTextEncoding encoding) const {
  std::string bytes;
  const bool selection = (stream_mode_ & smSelection) != 0;
  // The encoding matters for plain text only; rich text is written just as the memo returns it,
  // without a preamble.
  if (plain_text_) {
    bytes = PreambleOf(encoding);
    bytes += EncodeText(selection ? Memo().SelText() : Memo().Lines(), encoding);
  } else {
    bytes = Memo().SaveRichText(selection, (stream_mode_ & smNoObjects) == 0);
  }
  // A short write counts as a failure too, not just a write that stores nothing.
  if (stream.Write(bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    throw plat::EOutOfResources("Failed to Save Stream");
}

void TXRichEditStrings::LoadFromFile(const std::string& path) {
  plat::TFileStream file(path, plat::fmOpenRead);
  LoadFromStream(file);
  // Only loading from a file changes the length limit; LoadFromStream leaves it as it was.
  Memo().SetMaxLength(0x7FFFFFF0);
}

void TXRichEditStrings::SaveToFile(const std::string& path) const {
  plat::TFileStream file(path, plat::fmCreate);
  SaveToStream(file);
}

// --- Attributes

namespace {
// The kinds are the numbers Construct passes in: 0 for the default format, 1 for the selection and
// 2 for the word. Unlisted numbers fall back to the default format.
plat::TMemoScope ScopeOf(int kind) {
  return kind == 1   ? plat::TMemoScope::msSelection
         : kind == 2 ? plat::TMemoScope::msWord
                     : plat::TMemoScope::msDefault;
}
}  // namespace

// Setters call this first, change their own field and write the whole format back, so the other
// fields keep the values just read.
plat::TMemoCharFormat TXTextAttributes::Read() const {
  return rich_edit_->CharFormat(ScopeOf(kind_));
}
void TXTextAttributes::Write(const plat::TMemoCharFormat& format) {
  rich_edit_->SetCharFormat(ScopeOf(kind_), format);
}

plat::TColor TXTextAttributes::Color() const {
  const auto f = Read();
  // Automatic colour is reported as clWindowText, the value SetColor turns back into automatic, so
  // the round trip keeps it.
  return f.AutoColor ? plat::clWindowText : f.Color;
}

void TXTextAttributes::SetColor(plat::TColor value) {
  auto f = Read();
  // For these two constants the flag decides; the RGB value is still stored, but Color() ignores
  // it while the flag is set.
  f.AutoColor = value == plat::clWindowText || value == plat::clDefault;
  f.Color = plat::ColorToRGB(value);
  Write(f);
}

std::string TXTextAttributes::Name() const { return Read().Face; }

void TXTextAttributes::SetName(const std::string& value) {
  auto f = Read();
  // Windows face names hold 31 UTF-16 units and a terminator. The cut is made in UTF-16 because a
  // cut by UTF-8 bytes would give another length and could split a character.
  f.Face = plat::Utf16ToUtf8(plat::Utf8ToUtf16(value).substr(0, 31));
  Write(f);
}

// A twip is a twentieth of a point, so 12 points are 240 twips. The division drops fractions: 210
// twips, or 10.5 points, reads as 10.
int TXTextAttributes::Size() const { return Read().SizeTwips / 20; }

void TXTextAttributes::SetSize(int points) {
  auto f = Read();
  f.SizeTwips = points * 20;
  Write(f);
}

plat::TFontStyles TXTextAttributes::Style() const {
  const auto f = Read();
  return (f.Bold ? plat::fsBold : 0) | (f.Italic ? plat::fsItalic : 0) |
         (f.Underline ? plat::fsUnderline : 0) | (f.StrikeOut ? plat::fsStrikeOut : 0);
}

void TXTextAttributes::SetStyle(plat::TFontStyles value) {
  auto f = Read();
  f.Bold = value & plat::fsBold;
  f.Italic = value & plat::fsItalic;
  f.Underline = value & plat::fsUnderline;
  f.StrikeOut = value & plat::fsStrikeOut;
  Write(f);
}

plat::TFontPitch TXTextAttributes::Pitch() const {
  return Read().FixedPitch ? plat::TFontPitch::fpFixed : plat::TFontPitch::fpVariable;
}

void TXTextAttributes::SetPitch(plat::TFontPitch value) {
  auto f = Read();
  // Only fixed or not fixed is stored, so any other pitch reads back as fpVariable.
  f.FixedPitch = value == plat::TFontPitch::fpFixed;
  Write(f);
}

void TXTextAttributes::Assign(const plat::TFont& font) {
  // Starts from a fresh format instead of Read(), so nothing of the old formatting carries over,
  // and a single Write applies all the fields together.
  plat::TMemoCharFormat f;
  f.Face = plat::Utf16ToUtf8(plat::Utf8ToUtf16(font.Name()).substr(0, 31));
  f.SizeTwips = font.Size() * 20;
  f.AutoColor = font.Color() == plat::clWindowText || font.Color() == plat::clDefault;
  f.Color = plat::ColorToRGB(font.Color());
  f.Bold = font.Style() & plat::fsBold;
  f.Italic = font.Style() & plat::fsItalic;
  f.Underline = font.Style() & plat::fsUnderline;
  f.StrikeOut = font.Style() & plat::fsStrikeOut;
  f.FixedPitch = font.Pitch() == plat::TFontPitch::fpFixed;
  // The character set is kept in this object, not in the format; AssignTo hands it back from here.
  charset_ = font.Charset();
  Write(f);
}

void TXTextAttributes::Assign(const TXTextAttributes& other) {
  charset_ = other.charset_;
  // The two objects may have different scopes, so this can copy, say, the default format onto the
  // selection.
  Write(other.Read());
}

void TXTextAttributes::AssignTo(plat::TFont& font) const {
  font.SetName(Name());
  font.SetSize(Size());
  font.SetColor(Color());
  font.SetStyle(Style());
  font.SetCharset(charset_);
  font.SetPitch(Pitch());
}

plat::TMemoParaFormat TXParaAttributes::Read() const { return rich_edit_->ParaFormat(); }
void TXParaAttributes::Write(const plat::TMemoParaFormat& format) {
  rich_edit_->SetParaFormat(format);
}

TXParaAlignment TXParaAttributes::Alignment() const {
  // The memo's codes are 1 and 2 for the two sides, 3 for centred and 4 for justified.
  // Right-to-left text swaps the sides: a stored 2 then reads as taLeftJustify, and SetAlignment
  // stores taLeftJustify as 2. Unlisted codes read like 1.
  const int a = Read().Alignment;
  const bool rtl = rich_edit_->RightToLeft();
  switch (a) {
    case 2: return rtl ? TXParaAlignment::taLeftJustify : TXParaAlignment::taRightJustify;
    case 3: return TXParaAlignment::taCenter;
    case 4: return TXParaAlignment::taJustify;
    default: return rtl ? TXParaAlignment::taRightJustify : TXParaAlignment::taLeftJustify;
  }
}

void TXParaAttributes::SetAlignment(TXParaAlignment value) {
  auto f = Read();
  const bool rtl = rich_edit_->RightToLeft();
  switch (value) {
    case TXParaAlignment::taLeftJustify: f.Alignment = rtl ? 2 : 1; break;
    case TXParaAlignment::taRightJustify: f.Alignment = rtl ? 1 : 2; break;
    case TXParaAlignment::taCenter: f.Alignment = 3; break;
    case TXParaAlignment::taJustify: f.Alignment = 4; break;
  }
  Write(f);
}

int TXParaAttributes::FirstIndent() const { return Read().FirstIndent / 20; }
void TXParaAttributes::SetFirstIndent(int points) {
  auto f = Read();
  // Indents and tabs use twips as font sizes do: 36 points are stored as 720.
  f.FirstIndent = points * 20;
  Write(f);
}
int TXParaAttributes::LeftIndent() const { return Read().LeftIndent / 20; }
void TXParaAttributes::SetLeftIndent(int points) {
  auto f = Read();
  f.LeftIndent = points * 20;
  Write(f);
}
int TXParaAttributes::RightIndent() const { return Read().RightIndent / 20; }
void TXParaAttributes::SetRightIndent(int points) {
  auto f = Read();
  f.RightIndent = points * 20;
  Write(f);
}

TXNumberingStyle TXParaAttributes::Numbering() const {
  return Read().Bullets ? TXNumberingStyle::nsBullet : TXNumberingStyle::nsNone;
}

void TXParaAttributes::SetNumbering(TXNumberingStyle value) {
  auto f = Read();
  f.Bullets = value != TXNumberingStyle::nsNone;
  // Switching bullets off also resets the left indent, even one set separately. Switching them on
  // ensures at least 10 points, or 200 twips: an indent of 100 is raised to 200, one of 600 is
  // kept.
  if (!f.Bullets)
    f.LeftIndent = 0;
  else if (f.LeftIndent < 10 * 20)
    f.LeftIndent = 10 * 20;
  Write(f);
}

int TXParaAttributes::TabCount() const { return static_cast<int>(Read().Tabs.size()); }

int TXParaAttributes::Tab(int index) const {
  const auto f = Read();
  // An index with no tab set gives 0 instead of an error.
  return index >= 0 && index < static_cast<int>(f.Tabs.size())
             ? f.Tabs[static_cast<size_t>(index)] / 20
             : 0;
}

void TXParaAttributes::SetTab(int index, int points) {
  if (index < 0 || index >= kMaxTabs) return;
  auto f = Read();
  // Setting a tab beyond the end fills the gap with zeros: with two tabs set, index 4 makes five,
  // and those at 2 and 3 are 0.
  if (static_cast<int>(f.Tabs.size()) <= index) f.Tabs.resize(static_cast<size_t>(index) + 1, 0);
  f.Tabs[static_cast<size_t>(index)] = points * 20;
  Write(f);
}

// --- The control

template <class T>
void TXCustomRichEdit::Announce(T* aspect) {
  // Ownership is taken at once, so the aspect is freed if there is no skin to tell. Otherwise
  // release() passes it to the notification, which is why RichEdit has to be filled in before
  // that.
  plat::Owned<T> owned(aspect);
  if (!Skin()) return;
  owned->RichEdit = this;
  Skin()->NotifyNow(TXNotification<T>::Make(owned.release(), this));
}

void TXCustomRichEdit::Construct() {
  TXSkinned<plat::TCustomMemo>::Construct();
  lines_.reset(plat::New<TXRichEditStrings>(this));
  def_attributes_.reset(plat::New<TXTextAttributes>(this, 0));
  sel_attributes_.reset(plat::New<TXTextAttributes>(this, 1));
  word_attributes_.reset(plat::New<TXTextAttributes>(this, 2));
  paragraph_.reset(plat::New<TXParaAttributes>(this));
  ole_callback_.reset(plat::New<TXRichEditOleCallback>(this));
  SetBounds(Left(), Top(), 185, 89);
  SetAutoUrlDetect(true);
  SetWordSelection(true);
  SetHideSelection(true);
  SetUndoLimit(100);
}

TXCustomRichEdit::~TXCustomRichEdit() = default;

void TXCustomRichEdit::SetAutoURLDetect(bool value) {
  // The method called differs from this one only in the case of its letters; it is skipped when
  // the value would not change.
  if (value != AutoUrlDetect()) SetAutoUrlDetect(value);
}

void TXCustomRichEdit::SetRightToLeft(bool value) {
  if (value == right_to_left_) return;
  // The alignment is read under the old direction and set again under the new one, because the
  // direction decides what codes 1 and 2 mean. Left-justified text stored as 1 is thus stored as 2
  // after a switch to right-to-left. Reading it after the flag changed would flip the visible
  // side.
  const TXParaAlignment alignment = paragraph_->Alignment();
  right_to_left_ = value;
  paragraph_->SetAlignment(alignment);
}

void TXCustomRichEdit::Change() {
  plat::TCustomMemo::Change();
  Announce(plat::New<TXRichEditChangedAspect>());
}

void TXCustomRichEdit::Painted() { Announce(plat::New<TXPaintAspect>()); }

void TXCustomRichEdit::WndProc(plat::TMessage& m) {
  // Cases that return have called the base handler themselves, or replaced the message as the
  // shortcuts do; those that break reach the call at the end. A new case must do one or the other,
  // or the base handler runs twice or not at all.
  switch (m.Msg) {
    case plat::CM_FONTCHANGED:
      // The base goes first so that Font() is up to date when copied. The attributes are tested
      // because the base part of Construct runs before they exist.
      TXSkinned<plat::TCustomMemo>::WndProc(m);
      // The default text follows the control's font.
      if (def_attributes_) def_attributes_->Assign(Font());
      return;
    case plat::WM_KEYDOWN:
      // The shortcuts go the way of the messages, so each is announced once.
      if ((m.LParam & plat::ssCtrl) != 0 &&
          (m.WParam == 'C' || m.WParam == 'X' || m.WParam == 'V')) {
        // The clipboard message comes back through this method and meets its own case below; the
        // key itself does not reach the base handler.
        Perform(m.WParam == 'C' ? plat::WM_COPY : m.WParam == 'X' ? plat::WM_CUT : plat::WM_PASTE);
        m.Result = 1;
        return;
      }
      break;
    case plat::WM_COPY:
      Announce(plat::New<TXBeforeClipboardCopyAspect>());
      TXSkinned<plat::TCustomMemo>::WndProc(m);
      Announce(plat::New<TXAfterClipboardCopyAspect>());
      return;
    case plat::WM_CUT:
      Announce(plat::New<TXBeforeClipboardCutAspect>());
      TXSkinned<plat::TCustomMemo>::WndProc(m);
      Announce(plat::New<TXAfterClipboardCutAspect>());
      return;
    case plat::WM_PASTE:
      Announce(plat::New<TXBeforeClipboardPasteAspect>());
      TXSkinned<plat::TCustomMemo>::WndProc(m);
      Announce(plat::New<TXAfterClipboardPasteAspect>());
      return;
    case plat::WM_CONTEXTMENU: {
      TXSkinned<plat::TCustomMemo>::WndProc(m);
      auto* aspect = plat::New<TXContextPopUpAspect>();
      // Each half of LParam is a signed 16-bit coordinate. Without the cast, a point at -10, held
      // as 0xFFF6, would become 65526.
      aspect->X = static_cast<int16_t>(m.LParam & 0xFFFF);
      aspect->Y = static_cast<int16_t>((m.LParam >> 16) & 0xFFFF);
      Announce(aspect);
      return;
    }
    case plat::WM_LBUTTONDOWN: {
      std::string target;
      // The press only remembers the range of the link under the mouse; -1 means that there was
      // none.
      if (!LinkAt(static_cast<int16_t>(m.LParam & 0xFFFF),
                  static_cast<int16_t>((m.LParam >> 16) & 0xFFFF), target, link_start_, link_end_))
        link_start_ = link_end_ = -1;
      break;
    }
    case plat::WM_LBUTTONUP: {
      std::string target;
      int start = -1, end = -1;
      const bool on_link =
          LinkAt(static_cast<int16_t>(m.LParam & 0xFFFF),
                 static_cast<int16_t>((m.LParam >> 16) & 0xFFFF), target, start, end);
      // A click needs press and release on the same range: pressed on a link at 5 to 20, a release
      // on another link or on plain text does nothing.
      const bool same = link_start_ >= 0 && on_link && start == link_start_ && end == link_end_;
      // Forgotten before the base and the event handler run, so a second release without a press
      // cannot count as a click.
      link_start_ = link_end_ = -1;
      TXSkinned<plat::TCustomMemo>::WndProc(m);
      if (same) URLClick(target, plat::mbLeft);
      return;
    }
    default: break;
  }
  TXSkinned<plat::TCustomMemo>::WndProc(m);
}

void TXCustomRichEdit::URLClick(const std::string& url_text, plat::TMouseButton button) {
  if (OnURLClick) OnURLClick(this, url_text, button);
}

void TXCustomRichEdit::ContentResized(int, int height) {
  // Only the height follows the content; the width asked for is the control's own client width.
  RequestSize(plat::TRect{0, 0, ClientWidth(), height});
}

void TXCustomRichEdit::RequestSize(const plat::TRect& rect) {
  if (OnResizeRequest) OnResizeRequest(this, rect);
}

void TXCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

bool TXCustomRichEdit::ProtectedChanging(const plat::TMessage& cause, int start, int end) {
  // Lends the message to ProtectChange for the length of this call only. The pointer must be
  // cleared afterwards, since the caller's message need not outlive it.
  protect_cause_ = &cause;
  const bool allow = ProtectChange(start, end);
  protect_cause_ = nullptr;
  return allow;
}

bool TXCustomRichEdit::ClipboardSaving(int num_objects, int num_chars) {
  return SaveClipboard(num_objects, num_chars);
}

bool TXCustomRichEdit::AcceptingData(bool drop) {
  return ole_callback_->QueryAcceptData(drop) == kOleOk;
}

bool TXCustomRichEdit::InsertingObject(int position) {
  // When objects are not allowed, the callback is not even asked.
  return AllowObjects() && ole_callback_->QueryInsertObject(position) == kOleOk;
}

bool TXCustomRichEdit::ProtectChange(int start_pos, int end_pos) {
  // Without a handler, a change to protected text is refused. OnProtectChangeEx takes precedence,
  // and the two events are never both raised.
  bool allow = false;
  if (OnProtectChangeEx) {
    const plat::TMessage none{};
    OnProtectChangeEx(this, protect_cause_ ? *protect_cause_ : none, start_pos, end_pos, allow);
  } else if (OnProtectChange) {
    OnProtectChange(this, start_pos, end_pos, allow);
  }
  return allow;
}

bool TXCustomRichEdit::SaveClipboard(int num_objects, int num_chars) {
  // Unlike ProtectChange, the answer without a handler is yes.
  bool save = true;
  if (OnSaveClipboard) OnSaveClipboard(this, num_objects, num_chars, save);
  return save;
}

void TXCustomRichEdit::TextNotFound(const std::string& find_text) {
  if (OnTextNotFound) OnTextNotFound(this, find_text);
}

void TXCustomRichEdit::CloseFindDialog(plat::TObject* dialog) {
  if (OnCloseFindDialog) OnCloseFindDialog(this, dialog);
}

TXSelectionType TXCustomRichEdit::SelectionType() const {
  if (!HandleAllocated()) return 0;
  const int start = SelStart(), length = SelLength();
  int objects = 0;
  for (const int position : ObjectPositions())
    if (position >= start && position < start + length) ++objects;
  // An object takes up one character position, so it has to be subtracted from the length. A
  // selection of 5 with 2 objects has 3 characters and sets all four flags; a single selected
  // object sets stObject alone.
  const int chars = length - objects;
  TXSelectionType type = 0;
  if (chars > 0) type |= stText;
  if (chars > 1) type |= stMultiChar;
  if (objects > 0) type |= stObject;
  if (objects > 1) type |= stMultiObject;
  return type;
}

bool TXCustomRichEdit::SelectedObject(plat::TMemoObject& object) const {
  return SelLength() == 1 && ObjectAt(SelStart(), object);
}

void TXCustomRichEdit::Print(const std::string& caption) {
  plat::TCustomMemo::Print(caption, page_rect_);
}

bool TXCustomRichEdit::PrintWithDialog(const std::string& caption) {
  plat::TPrintDialog dialog;
  if (!dialog.Execute()) return false;
  Print(caption);
  return true;
}

void TXCustomRichEdit::SetRichText(const std::string& text) {
  lines_->Clear();
  if (text.empty()) return;
  plat::Owned<plat::TMemoryStream> stream(plat::New<plat::TMemoryStream>());
  stream->Write(text.data(), static_cast<int64_t>(text.size()));
  // Writing leaves the position at the end, and the load reads from the current position, so
  // without this it would find nothing.
  stream->SetPosition(0);
  lines_->LoadFromStream(*stream);
}

void TXCustomRichEdit::GetRichText(std::string& text) {
  plat::Owned<plat::TMemoryStream> stream(plat::New<plat::TMemoryStream>());
  lines_->SaveToStream(*stream);
  stream->SetPosition(0);
  text = ReadRest(*stream);
  while (text.ends_with('\0')) text.pop_back();
}

bool TXCustomRichEdit::RenderToBitmap(plat::TBitmap& bitmap, int width, int height, int left_margin,
                                      int top_margin, int right_margin, int bottom_margin) {
  if (width <= 0) width = ClientWidth();
  if (height <= 0) height = ClientHeight();
  return plat::TCustomMemo::RenderToBitmap(
      bitmap, width, height, plat::TRect{left_margin, top_margin, right_margin, bottom_margin},
      Color());
}

bool TXCustomRichEdit::RenderToMetafile(plat::TObject*, int, int& height, int, int, int, int) {
  height = 0;
  return false;
}

plat::TPoint TXCustomRichEdit::GetCaretPos() const {
  // The caret is taken to be at the end of the selection: start 10 and length 4 in a line that
  // starts at 12 give column 2.
  const int end = SelStart() + SelLength();
  const int line = LineFromChar(end);
  return plat::TPoint{end - LineStart(line), line};
}

void TXCustomRichEdit::SetCaretPos(const plat::TPoint& value) {
  const int start = LineStart(value.Y);
  // A negative line start leaves the caret where it is.
  if (start >= 0) SetSelStart(start + value.X);
}

void TXCustomRichEdit::Clear() {
  ClearText();
  // Comes after the clearing, which is itself a change to the text, so that an emptied control
  // counts as unmodified.
  SetModified(false);
}

namespace ui {

int RichEditVersion(TLibraryLoads loads) {
  // Newest first, as the first library that loads decides: if only the last one does, the result
  // is 10, and if none does, 0.
  static constexpr std::pair<const char*, int> kLibraries[] = {
      {"MSFTEDIT.DLL", 41}, {"RICHED20.DLL", 30}, {"RICHED32.DLL", 10}};
  for (const auto& [library, version] : kLibraries)
    if (loads(library)) return version;
  return 0;
}

int RichEditVersion() {
  // Every library is reported as loadable, so the first entry wins and the result is 41.
  return RichEditVersion([](const char*) { return true; });
}

const char* RichEditClassName(int version) {
  // Versions other than 41 and 10, including 0, share the name RichEdit20W.
  return version == 41 ? "RICHEDIT50W" : version == 10 ? "RICHEDIT" : "RichEdit20W";
}

}  // namespace ui

bool RenderRtfToBitmap(plat::TWinControl* owner, const std::string& rich_text,
                       plat::TBitmap& bitmap, int width, int height, int left_margin,
                       int top_margin, int right_margin, int bottom_margin) {
  try {
    plat::Owned<TXRichEdit> edit(plat::New<TXRichEdit>(owner));
    // Hidden before it gets a parent, so the temporary control does not flash up on the owner.
    edit->SetVisible(false);
    edit->SetParent(owner);
    // The 600 matters only when the height passed in is zero or less, as RenderToBitmap then falls
    // back to the control's client height.
    edit->SetBounds(0, 0, width, 600);
    edit->SetColor(plat::clWhite);
    edit->SetRichText(rich_text);
    return edit->RenderToBitmap(bitmap, width, height, left_margin, top_margin, right_margin,
                                bottom_margin);
  } catch (...) {
    return false;
  }
}
