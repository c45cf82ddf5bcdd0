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
#include "platform/graphics.h"

namespace plat {

// Character format in the units of the original control: size in twips.
struct TMemoCharFormat {
  std::string Face;
  int SizeTwips = 0;
  TColor Color = clWindowText;
  bool AutoColor = true;  // the text colour of the system
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool FixedPitch = false;
};

enum class TMemoScope { msDefault, msSelection, msWord };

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
  // Replaces the selection; "\r\n", "\r" and "\n" each end a paragraph.
  void ReplaceSel(const std::string& text);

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

  // Rich text (RTF) in and out, the whole text or the selection; loading
  // answers false, changing nothing, when the bytes are not RTF.
  bool LoadRichText(std::string_view bytes, bool selection_only);
  std::string SaveRichText(bool selection_only) const;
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
  // A change in the document (from the user or the code).
  void DocumentChanged();
  static void RegisterHandlers();
  void WMCut(TMessage& m);
  void WMCopy(TMessage& m);
  void WMPaste(TMessage& m);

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
  void DetectUrls(int from, int to);
};

class TMemo : public TCustomMemo {
  PLAT_CLASS(TMemo, TCustomMemo)

 public:
  TMemo() = default;
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

}  // namespace plat
