// The framework's rich-text control: formatted text on the platform's memo,
// its lines as a string list that loads and saves RTF or plain text in
// several encodings, and the notifications its observers draw and react on
// (changes, clipboard operations, paints, context pop-ups). The help viewer,
// the installer's readme and licence, and the catalogue's rendered rich text
// all pass through it.
#pragma once

#include <cstdint>
#include <string>

#include "core/notifications.h"
#include "platform/font.h"
#include "platform/memo.h"
#include "platform/stream.h"
#include "platform/strings.h"
#include "ui/control_skin.h"
#include "ui/rich_edit_ole.h"

class TXCustomRichEdit;

// --- Aspects: the payload is the rich edit.

class TXRichEditAspect : public TXCustomAspect {
  PLAT_CLASS(TXRichEditAspect, TXCustomAspect)

 public:
  TXCustomRichEdit* RichEdit = nullptr;
};

#define XRICH_ASPECT(Name)               \
  class Name : public TXRichEditAspect { \
    PLAT_CLASS(Name, TXRichEditAspect)   \
  }
XRICH_ASPECT(TXRichEditChangedAspect);
XRICH_ASPECT(TXBeforeClipboardCopyAspect);
XRICH_ASPECT(TXAfterClipboardCopyAspect);
XRICH_ASPECT(TXBeforeClipboardCutAspect);
XRICH_ASPECT(TXAfterClipboardCutAspect);
XRICH_ASPECT(TXBeforeClipboardPasteAspect);
XRICH_ASPECT(TXAfterClipboardPasteAspect);
XRICH_ASPECT(TXPaintAspect);
#undef XRICH_ASPECT

class TXContextPopUpAspect : public TXRichEditAspect {
  PLAT_CLASS(TXContextPopUpAspect, TXRichEditAspect)

 public:
  int X = 0;
  int Y = 0;
};

// --- Lines

enum TXRichStreamMode : uint8_t { smSelection = 1, smPlainRtf = 2, smNoObjects = 4, smUnicode = 8 };
using TXRichStreamModes = uint8_t;

// The text encodings a stream is read or written in; teNone: found from the
// stream's preamble (ANSI, that is Windows-1252, without one).
enum class TXTextEncoding { teNone, teAnsi, teUtf8, teUtf16LE, teUtf16BE };

class TXRichEditStrings : public plat::TStrings {
  PLAT_CLASS(TXRichEditStrings, plat::TStrings)

 public:
  TXRichEditStrings() = default;
  explicit TXRichEditStrings(TXCustomRichEdit* rich_edit) : rich_edit_(rich_edit) {}

  // The paragraphs; an empty last one is not counted.
  int Count() const override;
  // The whole paragraph, however long.
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  plat::TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, plat::TObject*) override {}
  // At the index after the last line: appended, as Add does.
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;
  // Sets the text without change notifications.
  void SetText(const std::string& text) override;

  bool PlainText() const { return plain_text_; }
  void SetPlainText(bool value) { plain_text_ = value; }
  TXRichStreamModes StreamMode() const { return stream_mode_; }
  void SetStreamMode(TXRichStreamModes value) { stream_mode_ = value; }

  // RTF, or text when PlainText is on or the bytes are not RTF; raises
  // EOutOfResources "Failed to Load Stream" when nothing reads them.
  void LoadFromStream(plat::TStream& stream, TXTextEncoding encoding = TXTextEncoding::teNone);
  void SaveToStream(plat::TStream& stream, TXTextEncoding encoding = TXTextEncoding::teNone) const;
  // ".rtf" and ".txt" files; after a load the maximum length is 0x7FFFFFF0.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  plat::TCustomMemo& Memo() const;
  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned: the owner
  bool plain_text_ = false;
  TXRichStreamModes stream_mode_ = 0;
};

// --- Attributes

// Character formats of the default text (kind 0), the selection (1) or the
// selection and the word at the caret (2).
class TXTextAttributes : public plat::TPersistent {
  PLAT_CLASS(TXTextAttributes, plat::TPersistent)

 public:
  TXTextAttributes() = default;
  TXTextAttributes(TXCustomRichEdit* rich_edit, int kind) : rich_edit_(rich_edit), kind_(kind) {}

  // clWindowText and clDefault stand for the automatic colour.
  plat::TColor Color() const;
  void SetColor(plat::TColor value);
  // At most 31 characters are kept.
  std::string Name() const;
  void SetName(const std::string& value);
  // Points, kept in twentieths.
  int Size() const;
  void SetSize(int points);
  plat::TFontStyles Style() const;
  void SetStyle(plat::TFontStyles value);
  plat::TFontPitch Pitch() const;
  void SetPitch(plat::TFontPitch value);
  plat::TFontCharset Charset() const { return charset_; }
  void SetCharset(plat::TFontCharset value) { charset_ = value; }

  void Assign(const plat::TFont& font);
  void Assign(const TXTextAttributes& other);
  void AssignTo(plat::TFont& font) const;

 private:
  plat::TMemoCharFormat Read() const;
  void Write(const plat::TMemoCharFormat& format);
  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned: the owner
  int kind_ = 0;
  plat::TFontCharset charset_ = plat::DEFAULT_CHARSET;
};

enum class TXParaAlignment { taLeftJustify, taRightJustify, taCenter, taJustify };
enum class TXNumberingStyle { nsNone, nsBullet };

// Paragraph formats of the selection's paragraphs; indents and tab stops in points.
class TXParaAttributes : public plat::TPersistent {
  PLAT_CLASS(TXParaAttributes, plat::TPersistent)

 public:
  static constexpr int kMaxTabs = 31;

  TXParaAttributes() = default;
  explicit TXParaAttributes(TXCustomRichEdit* rich_edit) : rich_edit_(rich_edit) {}

  // Left and right swap while the control reads right to left.
  TXParaAlignment Alignment() const;
  void SetAlignment(TXParaAlignment value);
  int FirstIndent() const;
  void SetFirstIndent(int points);
  int LeftIndent() const;
  void SetLeftIndent(int points);
  int RightIndent() const;
  void SetRightIndent(int points);
  // None resets the left indent to 0; numbering raises one below 10 to 10.
  TXNumberingStyle Numbering() const;
  void SetNumbering(TXNumberingStyle value);
  int TabCount() const;
  // Indexes 0 to 30; another index is ignored. The count grows to cover it.
  int Tab(int index) const;
  void SetTab(int index, int points);

 private:
  plat::TMemoParaFormat Read() const;
  void Write(const plat::TMemoParaFormat& format);
  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned: the owner
};

// --- The control

using TXRichEditURLClickEvent = plat::TMethod<void(
    plat::TObject* sender, const std::string& url_text, plat::TMouseButton button)>;
using TRichEditResizeEvent = plat::TMethod<void(plat::TObject* sender, const plat::TRect& rect)>;
using TRichEditProtectChange =
    plat::TMethod<void(plat::TObject* sender, int start_pos, int end_pos, bool& allow_change)>;
using TXRichEditProtectChangeEx =
    plat::TMethod<void(plat::TObject* sender, const plat::TMessage& msg, int start_pos, int end_pos,
                       bool& allow_change)>;
using TRichEditSaveClipboard = plat::TMethod<void(plat::TObject* sender, int num_objects,
                                                  int num_chars, bool& save_clipboard)>;
// The find dialog has no counterpart here: the dialog is passed through untyped.
using TXRichEditFindErrorEvent =
    plat::TMethod<void(plat::TObject* sender, const std::string& find_text)>;
using TXRichEditFindCloseEvent = plat::TMethod<void(plat::TObject* sender, plat::TObject* dialog)>;

enum TXRichLangOption : uint8_t {
  rlAutoKeyboard = 1,
  rlAutoFont = 2,
  rlImeCancelComplete = 4,
  rlImeAlwaysSendNotify = 8,
};
using TXRichLangOptions = uint8_t;

enum TXSelectionTypeBit : uint8_t { stText = 1, stObject = 2, stMultiChar = 4, stMultiObject = 8 };
using TXSelectionType = uint8_t;

class TXCustomRichEdit : public TXSkinned<plat::TCustomMemo> {
  PLAT_CLASS(TXCustomRichEdit, plat::TCustomMemo)

 public:
  TXCustomRichEdit() = default;
  explicit TXCustomRichEdit(plat::TComponent* owner) : TXSkinned<plat::TCustomMemo>(owner) {}
  ~TXCustomRichEdit() override;
  void Construct() override;

  TXRichEditStrings& Lines() { return *lines_; }
  bool PlainText() const { return lines_->PlainText(); }
  void SetPlainText(bool value) { lines_->SetPlainText(value); }
  TXRichStreamModes StreamMode() const { return lines_->StreamMode(); }
  void SetStreamMode(TXRichStreamModes value) { lines_->SetStreamMode(value); }

  TXTextAttributes& SelAttributes() { return *sel_attributes_; }
  TXTextAttributes& DefAttributes() { return *def_attributes_; }
  TXTextAttributes& WordAttributes() { return *word_attributes_; }
  TXParaAttributes& Paragraph() { return *paragraph_; }
  // Right-to-left reading; paragraph alignments are written again on change.
  bool RightToLeft() const { return right_to_left_; }
  void SetRightToLeft(bool value);

  // The embedded objects are the pictures the text carries: off, loaded
  // and pasted pictures are left out.
  bool AllowObjects() const { return ObjectsAllowed(); }
  void SetAllowObjects(bool value) { SetObjectsAllowed(value); }
  bool AllowInPlace() const { return allow_in_place_; }
  void SetAllowInPlace(bool value) { allow_in_place_ = value; }
  bool AutoVerbMenu() const { return auto_verb_menu_; }
  void SetAutoVerbMenu(bool value) { auto_verb_menu_ = value; }
  // The control's own pop-up menu: a picture has no verbs to offer.
  plat::TComponent* GetPopupMenu() const { return PopupMenu(); }
  // Runs the clicked item's verb on the selected object: pictures have none.
  void ObjectVerbClick(plat::TObject* sender) { (void)sender; }
  // Text, objects, several of either. Empty without a window.
  TXSelectionType SelectionType() const;
  // The one object the selection holds; false when it holds none or several.
  bool SelectedObject(plat::TMemoObject& object) const;

  // The toolkit's window has no selection bar nor the system's keyboard
  // switching: these two are kept only.
  bool SelectionBar() const { return selection_bar_; }
  void SetSelectionBar(bool value) { selection_bar_ = value; }
  TXRichLangOptions LangOptions() const { return lang_options_; }
  void SetLangOptions(TXRichLangOptions value) { lang_options_ = value; }
  bool AutoURLDetect() const { return AutoUrlDetect(); }
  void SetAutoURLDetect(bool value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }
  // Asked before data or objects come in, and for the form's in-place frame.
  TXRichEditOleCallback& OleCallback() { return *ole_callback_; }

  // The platform's largest text when 0.
  static constexpr int kDefaultMaxLength = 16777215;

  // Lines cleared, then a non-empty text loaded as RTF or plain text.
  virtual void SetRichText(const std::string& text);
  virtual void GetRichText(std::string& text);
  // The text at the width over Color, at most the height high (its top
  // part); false when it does not fit into the height. A width or height of
  // 0 or less takes the client size.
  virtual bool RenderToBitmap(plat::TBitmap& bitmap, int width, int height, int left_margin,
                              int top_margin, int right_margin, int bottom_margin);
  // No metafiles exist here: false, height 0.
  virtual bool RenderToMetafile(plat::TObject* metafile, int width, int& height, int left_margin,
                                int top_margin, int right_margin, int bottom_margin);
  // Prints the whole text on the platform's printer as a job of that title,
  // inside PageRect (printer pixels; empty: the printable area).
  virtual void Print(const std::string& caption);
  const plat::TRect& PageRect() const { return page_rect_; }
  void SetPageRect(const plat::TRect& value) { page_rect_ = value; }
  // Asks the user for the printer (or a PDF file) and prints there; false
  // when the user cancels.
  bool PrintWithDialog(const std::string& caption);

  // (column, line) of the selection's end.
  plat::TPoint GetCaretPos() const;
  void SetCaretPos(const plat::TPoint& value);
  void Clear();

  TXRichEditURLClickEvent OnURLClick;
  plat::TNotifyEvent OnSelectionChange;
  TRichEditResizeEvent OnResizeRequest;
  TRichEditProtectChange OnProtectChange;
  TXRichEditProtectChangeEx OnProtectChangeEx;
  TRichEditSaveClipboard OnSaveClipboard;
  TXRichEditFindErrorEvent OnTextNotFound;
  TXRichEditFindCloseEvent OnCloseFindDialog;

  // The find dialog found nothing, or closed.
  virtual void TextNotFound(const std::string& find_text);
  virtual void CloseFindDialog(plat::TObject* dialog);

 protected:
  void Change() override;
  void Painted() override;
  void SelectionChanged() override { SelectionChange(); }
  void ContentResized(int width, int height) override;
  bool ProtectedChanging(const plat::TMessage& cause, int start, int end) override;
  bool ClipboardSaving(int num_objects, int num_chars) override;
  bool AcceptingData(bool drop) override;
  bool InsertingObject(int position) override;
  void WndProc(plat::TMessage& message) override;
  virtual void URLClick(const std::string& url_text, plat::TMouseButton button);
  // The laid-out text wants this rectangle (client origin, its height).
  virtual void RequestSize(const plat::TRect& rect);
  virtual void SelectionChange();
  // Protected text is about to change: false, unless a handler allows it,
  // blocks the change.
  virtual bool ProtectChange(int start_pos, int end_pos);
  // Whether the clipboard keeps what the control put there when it goes.
  virtual bool SaveClipboard(int num_objects, int num_chars);
  // Delivers at once to the skin's observers.
  template <class T>
  void Announce(T* aspect);

 private:
  friend class TXRichEditStrings;      // announces its loads as changes
  friend class TXRichEditOleCallback;  // runs SelectionChange on deactivation
  plat::Owned<TXRichEditStrings> lines_;
  plat::Owned<TXTextAttributes> sel_attributes_, def_attributes_, word_attributes_;
  plat::Owned<TXParaAttributes> paragraph_;
  bool right_to_left_ = false;
  bool allow_in_place_ = true;
  bool auto_verb_menu_ = true;
  bool selection_bar_ = true;
  TXRichLangOptions lang_options_ = rlAutoFont;
  std::string title_;
  plat::TRect page_rect_{};
  // The message behind the protected change being asked about.
  const plat::TMessage* protect_cause_ = nullptr;
  plat::Owned<TXRichEditOleCallback> ole_callback_;
  int link_start_ = -1;
  int link_end_ = -1;
};

class TXRichEdit : public TXCustomRichEdit {
  PLAT_CLASS(TXRichEdit, TXCustomRichEdit)

 public:
  TXRichEdit() = default;
  explicit TXRichEdit(plat::TComponent* owner) : TXCustomRichEdit(owner) {}
};

// The window class follows the newest rich-edit library that loads: 41
// ("MSFTEDIT.DLL"), 30 ("RICHED20.DLL"), 10 ("RICHED32.DLL"), 0 for none.
// The toolkit's widget stands in for the newest, so this system reports 41.
namespace ui {
using TLibraryLoads = bool (*)(const char* library);
int RichEditVersion(TLibraryLoads loads);
int RichEditVersion();
// "RICHEDIT50W" for 41, "RICHEDIT" for 10, "RichEdit20W" otherwise.
const char* RichEditClassName(int version);
}  // namespace ui

// Renders the rich text through a hidden rich edit of the owner at the width;
// false when it does not fit into the height or anything fails.
bool RenderRtfToBitmap(plat::TWinControl* owner, const std::string& rich_text,
                       plat::TBitmap& bitmap, int width, int height, int left_margin = 0,
                       int top_margin = 0, int right_margin = 0, int bottom_margin = 0);
