// A multi-line edit over the toolkit's rich text widget, as the framework's
// rich edit expects of the platform's memo. Its document lives as long as the
// control, window or not, so text, selection and lines work before showing.
// Positions count UTF-16 code units, one for each paragraph break; a "line"
// is a paragraph.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/exceptions.h"
#include "platform/graphics.h"

namespace plat {

// The edit messages the memo answers besides the clipboard's.
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT EM_REQUESTRESIZE = 0x0400 + 65;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;

// What an embedded object cannot do, as the platform reports OLE failures.
PLAT_EXCEPTION(EOleError, Exception);

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Character format in the units of the original control: size in twips.
struct TMemoCharFormat {
  std::string Face;
  int SizeTwips = 0;
  TColor Color = clWindowText;
  bool AutoColor = true;  // the text colour of the system
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool FixedPitch = false;
  // Text the user may change only when the control allows it.
  bool Protected = false;
};

enum class TMemoScope { msDefault, msSelection, msWord };

// Display aspects of an embedded object.
inline constexpr int kAspectContent = 1;
inline constexpr int kAspectIcon = 4;

// An embedded object: a picture the text carries, on its own or as what an
// RTF object shows (with that object's class), or linked to the picture
// file it was taken from. Each takes one character position.
struct TMemoObject {
  int Position = -1;
  TSize Size;             // shown, in pixels
  std::string Format;     // of the picture: "PNG", "JPEG", "BMP", ...
  std::string ClassName;  // of the RTF object; empty for a picture alone
  bool Linked = false;
  std::string LinkSource;     // linked: the picture file
  bool LinkAutomatic = true;  // linked: updated with the document, or only on request
  int Aspect = kAspectContent;
};

// Paragraph format: alignment 1 left, 2 right, 3 centre, 4 justify;
// indents and tab stops in twips.
struct TMemoParaFormat {
  int Alignment = 1;
  int FirstIndent = 0, LeftIndent = 0, RightIndent = 0;
  bool Bullets = false;
  std::vector<int> Tabs;
};

class TCustomMemo : public TWinControl {
  PLAT_CLASS(TCustomMemo, TWinControl)

 public:
  TCustomMemo();
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;
  void Construct() override;

  // The whole text as UTF-8, paragraphs joined by "\r\n"; setting it keeps
  // no selection and clears the modified flag.
  std::string Lines() const;
  void SetLines(const std::string& text);
  int GetTextLength() const;

  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);  // an empty selection there
  void SetSelLength(int length);
  void Select(int start, int length);
  std::string SelText() const;
  // Replaces the selection, as one edit to undo; "\r\n", "\r" and "\n" each
  // end a paragraph. Nothing changes where protected text may not.
  virtual void ReplaceSel(const std::string& text);

  int LineCount() const;  // paragraphs, the last one even when empty
  std::string LineText(int index) const;
  int LineStart(int index) const;
  int LineFromChar(int position) const;
  // Line operations of the string-list view of the text; each answers false
  // for an index out of range and leaves the selection where it was.
  bool PutLine(int index, const std::string& text);
  bool DeleteLine(int index);
  // An index past the last line appends a new paragraph.
  bool InsertLine(int index, const std::string& text);

  bool Modified() const;
  void SetModified(bool value);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  // 0: the platform's largest text.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int value) { DoSetMaxLength(value); }
  // While off, text changes do not call Change.
  bool ChangeNotify() const { return change_notify_; }
  void SetChangeNotify(bool on) { change_notify_ = on; }

  // Links are runs of text with a target: the target (else the run's text)
  // and the run's range under a client point; false when no link is there.
  bool LinkAt(int x, int y, std::string& target, int& start, int& end) const;
  // The client rectangle of the character at a position (needs the window).
  TRect CharRect(int position) const;
  // Typed or loaded web and mail addresses become links.
  bool AutoUrlDetect() const { return auto_url_detect_; }
  void SetAutoUrlDetect(bool on);

  // Rich text (RTF) in and out, the whole text or the selection, with its
  // objects or without; loading answers false, changing nothing, when the
  // bytes are not RTF, and leaves pictures out unless objects are allowed.
  bool LoadRichText(std::string_view bytes, bool selection_only, bool with_objects = true);
  std::string SaveRichText(bool selection_only, bool with_objects = true) const;
  // Lays the text out at the width less the side margins and draws it over
  // `background` into the bitmap, which takes the width and the laid-out
  // height plus the top and bottom margins, at most `height` (the text's top
  // part); false when that is above `height`.
  bool RenderToBitmap(TBitmap& bitmap, int width, int height, const TRect& margins,
                      TColor background) const;

  TMemoCharFormat CharFormat(TMemoScope scope) const;
  void SetCharFormat(TMemoScope scope, const TMemoCharFormat& format);
  // The paragraph of the selection's start; setting covers every selected one.
  TMemoParaFormat ParaFormat() const;
  void SetParaFormat(const TMemoParaFormat& format);

  // WM_CUT, WM_COPY and WM_PASTE do these.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void ClearText();

  // Tab types a tab instead of moving the focus; Enter starts a paragraph
  // instead of pressing the form's default button.
  bool WantTabs() const { return want_tabs_; }
  void SetWantTabs(bool value);
  bool WantReturns() const { return want_returns_; }
  void SetWantReturns(bool value);
  // Lines break at the window's width; off, a horizontal scroll bar may show.
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value);
  // The scroll bars show only while the text needs them; off, they always
  // show, disabled while there is nothing to scroll.
  bool HideScrollBars() const { return hide_scroll_bars_; }
  void SetHideScrollBars(bool value);
  // The selection shows only while the control has the focus.
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value);
  // A mouse drag that leaves the word it started in selects whole words.
  bool WordSelection() const { return word_selection_; }
  void SetWordSelection(bool value) { word_selection_ = value; }

  // The edits that can be undone, the most recent first: at most the limit
  // (0: none). Answers the limit taken.
  int UndoLimit() const { return undo_limit_; }
  int SetUndoLimit(int value);
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  void ClearUndo();

  // The pointer over a client point: the control's Cursor when it has one,
  // else the I-beam over the text and the arrow over the scroll bars.
  TCursor CursorAt(int x, int y) const;

  // Prints the whole text on Printer() as a job of that title, page after
  // page, inside the rectangle (pixels of the printer's page; empty: the
  // printable area). Raises EPrinter when the job cannot start.
  void Print(const std::string& title, const TRect& page_rect = TRect{});

  // The embedded objects, in text order.
  int ObjectCount() const;
  std::vector<int> ObjectPositions() const;
  // False when there is no object at the position.
  bool ObjectAt(int position, TMemoObject& object) const;
  // The object's own picture, whatever it shows.
  bool ObjectPicture(int position, TBitmap& picture) const;
  // Shows the object as its picture, or as the icon (its shown size then).
  // Neither the modified flag nor the undo steps change.
  bool SetObjectAspect(int position, int aspect, const TBitmap* icon = nullptr);
  // A linked object's file and its update option; false for an unlinked one.
  bool SetObjectLinkSource(int position, const std::string& source);
  bool SetObjectLinkAutomatic(int position, bool automatic);
  // A linked object reads its picture again from its file; false (nothing
  // changed) when that is no picture that can be read.
  bool UpdateObject(int position);
  // Inserts a picture as an object at the selection.
  bool InsertObject(const TBitmap& picture);

  TNotifyEvent OnChange;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  void DestroyWidget() override;
  virtual void DoSetMaxLength(int value) { max_length_ = value; }
  virtual void Change();
  // After the widget has painted the text.
  virtual void Painted() {}
  // While there is a window: the selection or the caret moved (once per
  // move), and the laid-out text took another size.
  virtual void SelectionChanged() {}
  virtual void ContentResized(int width, int height) { (void)width, (void)height; }
  // Text marked protected is about to change through `cause` (the typed
  // character or key, the cut, paste or replacement): false blocks the change.
  virtual bool ProtectedChanging(const TMessage& cause, int start, int end) {
    (void)cause, (void)start, (void)end;
    return true;
  }
  // The window goes while the clipboard still holds what it copied there:
  // false empties the clipboard.
  virtual bool ClipboardSaving(int num_objects, int num_chars) {
    (void)num_objects, (void)num_chars;
    return true;
  }
  // Pasted or dropped data: whether it is taken at all, and whether a
  // picture in it becomes an object (written first into `storage`).
  virtual bool AcceptingData(bool drop) {
    (void)drop;
    return true;
  }
  // A pasted or dropped picture is about to become an object at the position.
  virtual bool InsertingObject(int position) {
    (void)position;
    return true;
  }
  // Whether loaded and pasted pictures become objects (else they are left out).
  bool ObjectsAllowed() const { return objects_allowed_; }
  void SetObjectsAllowed(bool value) { objects_allowed_ = value; }
  // A change in the document (from the user or the code).
  void DocumentChanged();
  static void RegisterHandlers();
  void WMCut(TMessage& m);
  void WMCopy(TMessage& m);
  void WMPaste(TMessage& m);
  void WMUndo(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMSetCursor(TMessage& m);
  void EMRequestResize(TMessage& m);

 private:
  struct TDocument;
  friend struct TMemoAccess;
  std::unique_ptr<TDocument> doc_;
  bool read_only_ = false;
  bool change_notify_ = true;
  int max_length_ = 0;
  bool auto_url_detect_ = false;
  bool detecting_ = false;
  bool loading_ = false;  // a load finds its links itself
  bool want_tabs_ = false;
  bool want_returns_ = true;
  bool word_wrap_ = true;
  // The toolkit's memo shows both as needed: kept for the plain memo.
  TScrollStyle scroll_bars_ = TScrollStyle::ssBoth;
  bool hide_scroll_bars_ = true;
  bool hide_selection_ = true;
  bool word_selection_ = false;
  bool objects_allowed_ = true;
  int undo_limit_ = 100;
  void DetectUrls(int from, int to);
  void UpdateDialogCode();
  void ApplyScrollBars();
  // Whether an edit of [start, end) through `cause` may go ahead.
  bool MayEdit(UINT cause, int start, int end);
};

class TMemo : public TCustomMemo {
  PLAT_CLASS(TMemo, TCustomMemo)

 public:
  TMemo() = default;
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

}  // namespace plat
