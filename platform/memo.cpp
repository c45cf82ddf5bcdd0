#include "platform/memo.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>

#include <memory>
#include <utility>

#include "platform/controls_qt.h"
#include "platform/memo_qt.h"
#include "platform/rtf_reader_qt.h"
#include "platform/rtf_writer_qt.h"

namespace plat {

struct TCustomMemo::TDocument {
  QTextDocument document;
  QTextCursor cursor{&document};
};

namespace {

QString ToParagraphs(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

// The widget is only a view: the cursor of record is the widget's while it
// exists, so the user's selection and the code's are one.
QTextEdit* EditOf(const TCustomMemo& memo) { return qobject_cast<QTextEdit*>(memo.WidgetOrNull()); }

// The text area is a child of the edit: its mouse events reach the control
// as the edit's own, in the edit's coordinates.
class TViewportMouse : public QObject {
 public:
  TViewportMouse(QTextEdit* edit, TControl* control) : QObject(edit), edit_(edit), control_(control) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint p = edit_->viewport()->mapTo(edit_, me->position().toPoint());
    const bool right = me->button() == Qt::RightButton;
    const bool press = e->type() == QEvent::MouseButtonPress;
    const UINT msg = press ? (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN) : (right ? WM_RBUTTONUP : WM_LBUTTONUP);
    detail::Deliver(control_, msg, 0, detail::MakeLParam(p.x(), p.y()));
    if (msg == WM_RBUTTONUP) {
      const QPoint g = edit_->mapToGlobal(p);
      detail::Deliver(control_, WM_CONTEXTMENU, 0, detail::MakeLParam(g.x(), g.y()));
    }
    return false;
  }

 private:
  QTextEdit* edit_;
  TControl* control_;
};

class TMemoEdit : public QTextEdit {
 public:
  TMemoEdit(QWidget* parent, TCustomMemo* memo) : QTextEdit(parent), memo_(memo) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    QTextEdit::paintEvent(e);
    TMemoAccess::Painted(*memo_);
  }

 private:
  TCustomMemo* memo_;
};

// The range of the run of fragments with the same link target around a position.
bool LinkRun(const QTextDocument& doc, int position, QString& target, int& start, int& end) {
  const QTextBlock block = doc.findBlock(position);
  bool found = false;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const QTextCharFormat cf = f.charFormat();
    const int f_start = f.position(), f_end = f.position() + f.length();
    if (!found) {
      if (position < f_start || position >= f_end || !cf.isAnchor()) continue;
      found = true;
      target = cf.anchorHref();
      start = f_start;
      end = f_end;
      // Earlier fragments of the same link.
      for (auto back = block.begin(); !back.atEnd(); ++back) {
        const QTextFragment b = back.fragment();
        if (b.position() >= f_start) break;
        const QTextCharFormat bf = b.charFormat();
        if (bf.isAnchor() && bf.anchorHref() == target) {
          if (b.position() + b.length() == start || start == f_start) start = std::min(start, b.position());
        } else {
          start = f_start;
        }
      }
    } else if (cf.isAnchor() && cf.anchorHref() == target && f_start == end) {
      end = f_end;
    } else {
      break;
    }
  }
  return found;
}

}  // namespace

QTextDocument& TMemoAccess::Document(TCustomMemo& memo) { return memo.doc_->document; }

QTextCursor TMemoAccess::Cursor(const TCustomMemo& memo) {
  if (auto* e = EditOf(memo)) return e->textCursor();
  return memo.doc_->cursor;
}

void TMemoAccess::SetCursor(TCustomMemo& memo, const QTextCursor& cursor) {
  memo.doc_->cursor = cursor;
  if (auto* e = EditOf(memo)) e->setTextCursor(cursor);
}

TCustomMemo::TCustomMemo() = default;
TCustomMemo::TCustomMemo(TComponent* owner) : TWinControl(owner) {}
TCustomMemo::~TCustomMemo() {
  DestroyWidget();
}

void TCustomMemo::RegisterHandlers() {
  OnMessage<&TCustomMemo::WMCut, TCustomMemo>(WM_CUT);
  OnMessage<&TCustomMemo::WMCopy, TCustomMemo>(WM_COPY);
  OnMessage<&TCustomMemo::WMPaste, TCustomMemo>(WM_PASTE);
}

void TCustomMemo::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  detail::EnsureGui();
  doc_ = std::make_unique<TDocument>();
  // The document tells of changes only once it has a layout.
  doc_->document.documentLayout();
  TWinControl::Construct();
  SetTabStop(true);
  SetDialogCode(DLGC_WANTCHARS | DLGC_WANTARROWS);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  QObject::connect(&doc_->document, &QTextDocument::contentsChange, &doc_->document,
                   [this](int position, int removed, int added) {
                     if (detecting_) return;
                     if (auto_url_detect_ && !loading_) DetectUrls(position, position + added);
                     if (removed != 0 || added != 0) DocumentChanged();
                   });
}

QWidget* TCustomMemo::CreateWidget(QWidget* parent) {
  auto* e = new TMemoEdit(parent, this);
  e->setDocument(&doc_->document);
  return e;
}

void TCustomMemo::InitWidget() {
  auto* e = static_cast<QTextEdit*>(widget_);
  TWinControl::InitWidget();
  e->setTextCursor(doc_->cursor);
  e->setReadOnly(read_only_);
  e->setContextMenuPolicy(Qt::NoContextMenu);
  e->viewport()->installEventFilter(new TViewportMouse(e, this));
  // A selection change moves the caret too: one call for both signals.
  auto selection_moved = [this, e, last = std::make_shared<std::pair<int, int>>(-1, -1)] {
    const QTextCursor c = e->textCursor();
    const std::pair<int, int> now{c.anchor(), c.position()};
    if (now == *last) return;
    *last = now;
    SelectionChanged();
  };
  QObject::connect(e, &QTextEdit::cursorPositionChanged, e, selection_moved);
  QObject::connect(e, &QTextEdit::selectionChanged, e, selection_moved);
  QObject::connect(doc_->document.documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, e,
                   [this](const QSizeF& size) {
                     ContentResized(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
                   });
}

void TCustomMemo::DestroyWidget() {
  // The document is ours: the widget must not take it down with it.
  if (auto* e = EditOf(*this)) {
    doc_->cursor = e->textCursor();
    auto* spare = new QTextDocument(e);
    e->setDocument(spare);
  }
  TWinControl::DestroyWidget();
}

void TCustomMemo::DocumentChanged() {
  if (change_notify_) Change();
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

std::string TCustomMemo::Lines() const {
  QString s = doc_->document.toPlainText();
  s.replace(QChar(0x2029), QChar('\n'));
  s.replace(QChar('\n'), QStringLiteral("\r\n"));
  return s.toStdString();
}

void TCustomMemo::SetLines(const std::string& text) {
  // One change for the whole replacement, not one per step of it.
  const bool notify = change_notify_;
  change_notify_ = false;
  doc_->document.setPlainText(ToParagraphs(text));
  change_notify_ = notify;
  DocumentChanged();
  TMemoAccess::SetCursor(*this, QTextCursor(&doc_->document));
  doc_->document.setModified(false);
}

int TCustomMemo::GetTextLength() const { return doc_->document.characterCount() - 1; }

int TCustomMemo::SelStart() const { return TMemoAccess::Cursor(*this).selectionStart(); }

int TCustomMemo::SelLength() const {
  QTextCursor c = TMemoAccess::Cursor(*this);
  return c.selectionEnd() - c.selectionStart();
}

void TCustomMemo::Select(int start, int length) {
  const int end_of_text = GetTextLength();
  start = std::clamp(start, 0, end_of_text);
  const int end = std::clamp(length < 0 ? end_of_text : start + length, start, end_of_text);
  QTextCursor c(&doc_->document);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  TMemoAccess::SetCursor(*this, c);
  if (auto* e = EditOf(*this)) e->ensureCursorVisible();
}

void TCustomMemo::SetSelStart(int start) { Select(start, 0); }
void TCustomMemo::SetSelLength(int length) { Select(SelStart(), length); }

std::string TCustomMemo::SelText() const {
  QString s = TMemoAccess::Cursor(*this).selectedText();
  s.replace(QChar(0x2029), QStringLiteral("\r\n"));
  return s.toStdString();
}

void TCustomMemo::ReplaceSel(const std::string& text) {
  QTextCursor c = TMemoAccess::Cursor(*this);
  c.insertText(ToParagraphs(text));
  TMemoAccess::SetCursor(*this, c);
}

int TCustomMemo::LineCount() const { return doc_->document.blockCount(); }

std::string TCustomMemo::LineText(int index) const {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  return b.isValid() ? b.text().toStdString() : std::string();
}

int TCustomMemo::LineStart(int index) const {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  return b.isValid() ? b.position() : -1;
}

int TCustomMemo::LineFromChar(int position) const {
  return doc_->document.findBlock(std::clamp(position, 0, GetTextLength())).blockNumber();
}

bool TCustomMemo::PutLine(int index, const std::string& text) {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  if (!b.isValid()) return false;
  QTextCursor c(b);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(ToParagraphs(text));
  return true;
}

bool TCustomMemo::DeleteLine(int index) {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  if (!b.isValid()) return false;
  QTextCursor c(&doc_->document);
  const QTextBlock next = b.next();
  if (next.isValid()) {
    c.setPosition(b.position());
    c.setPosition(next.position(), QTextCursor::KeepAnchor);
  } else {
    // The last paragraph takes the break before it.
    c.setPosition(index > 0 ? b.position() - 1 : b.position());
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  }
  c.removeSelectedText();
  return true;
}

bool TCustomMemo::InsertLine(int index, const std::string& text) {
  if (index < 0) return false;
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  QTextCursor c(&doc_->document);
  if (b.isValid()) {
    c.setPosition(b.position());
    c.insertText(ToParagraphs(text) + QChar('\n'));
  } else if (index == LineCount()) {
    c.movePosition(QTextCursor::End);
    c.insertText(QChar('\n') + ToParagraphs(text));
  } else {
    return false;
  }
  return true;
}

bool TCustomMemo::Modified() const { return doc_->document.isModified(); }
void TCustomMemo::SetModified(bool value) { doc_->document.setModified(value); }

void TCustomMemo::SetReadOnly(bool value) {
  read_only_ = value;
  if (auto* e = EditOf(*this)) e->setReadOnly(value);
}

void TCustomMemo::CopyToClipboard() {
  if (auto* e = EditOf(*this)) e->copy();
}

void TCustomMemo::CutToClipboard() {
  if (auto* e = EditOf(*this)) e->cut();
}

void TCustomMemo::PasteFromClipboard() {
  if (auto* e = EditOf(*this)) e->paste();
}

void TCustomMemo::ClearText() {
  doc_->document.clear();
  TMemoAccess::SetCursor(*this, QTextCursor(&doc_->document));
  doc_->document.setModified(false);
}

void TCustomMemo::WMCut(TMessage&) { CutToClipboard(); }
void TCustomMemo::WMCopy(TMessage&) { CopyToClipboard(); }
void TCustomMemo::WMPaste(TMessage&) { PasteFromClipboard(); }

bool TCustomMemo::LinkAt(int x, int y, std::string& target, int& start, int& end) const {
  int position = -1;
  if (auto* e = EditOf(*this)) {
    const QPoint p = e->viewport()->mapFrom(e, QPoint(x, y));
    position = e->document()->documentLayout()->hitTest(
        p + QPoint(e->horizontalScrollBar()->value(), e->verticalScrollBar()->value()), Qt::ExactHit);
  } else {
    position = doc_->document.documentLayout()->hitTest(QPointF(x, y), Qt::ExactHit);
  }
  if (position < 0) return false;
  QString href;
  if (!LinkRun(doc_->document, position, href, start, end)) return false;
  if (href.isEmpty()) {
    QTextCursor c(&doc_->document);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    href = c.selectedText();
  }
  target = href.toStdString();
  return true;
}

TRect TCustomMemo::CharRect(int position) const {
  auto* e = EditOf(*this);
  if (!e) return TRect{};
  QTextCursor c(&doc_->document);
  c.setPosition(std::clamp(position, 0, GetTextLength()));
  const QRect r = e->cursorRect(c);
  const QPoint at = e->viewport()->mapTo(e, r.topLeft());
  const QTextCursor next = [&] {
    QTextCursor n = c;
    n.movePosition(QTextCursor::NextCharacter);
    return n;
  }();
  const int right = e->viewport()->mapTo(e, e->cursorRect(next).topLeft()).x();
  return Rect(at.x(), at.y(), std::max(right, at.x() + 1), at.y() + r.height());
}

void TCustomMemo::SetAutoUrlDetect(bool on) {
  auto_url_detect_ = on;
  if (on) DetectUrls(0, GetTextLength());
}

void TCustomMemo::DetectUrls(int from, int to) {
  static const QRegularExpression url(
      QStringLiteral("(?:https?://|mailto:|www\\.)[^\\s<>\"]+"), QRegularExpression::CaseInsensitiveOption);
  detecting_ = true;
  QTextBlock block = doc_->document.findBlock(from);
  const QTextBlock last = doc_->document.findBlock(to);
  while (block.isValid()) {
    const QString text = block.text();
    for (auto m = url.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      QTextCursor c(&doc_->document);
      c.setPosition(block.position() + static_cast<int>(match.capturedStart()));
      c.setPosition(block.position() + static_cast<int>(match.capturedEnd()), QTextCursor::KeepAnchor);
      if (c.charFormat().anchorHref() == match.captured() && c.charFormat().isAnchor()) continue;
      QTextCharFormat link;
      link.setAnchor(true);
      link.setAnchorHref(match.captured());
      link.setFontUnderline(true);
      link.setForeground(detail::LinkColor());
      c.mergeCharFormat(link);
    }
    if (block == last) break;
    block = block.next();
  }
  detecting_ = false;
}

namespace {

QTextCursor ScopeCursor(const TCustomMemo& memo, TMemoScope scope) {
  QTextCursor c = TMemoAccess::Cursor(memo);
  if (scope == TMemoScope::msWord && !c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
  return c;
}

TMemoCharFormat FromQt(const QTextCharFormat& f, const QFont& fallback) {
  TMemoCharFormat out;
  const QFont font = f.font().resolve(fallback);
  out.Face = font.family().toStdString();
  out.SizeTwips = static_cast<int>(std::lround(font.pointSizeF() * 20));
  out.AutoColor = !f.hasProperty(QTextFormat::ForegroundBrush);
  if (!out.AutoColor) out.Color = detail::FromArgb(f.foreground().color().rgb()) ;
  out.Bold = font.bold();
  out.Italic = font.italic();
  out.Underline = font.underline();
  out.StrikeOut = font.strikeOut();
  out.FixedPitch = font.fixedPitch();
  return out;
}

}  // namespace

TMemoCharFormat TCustomMemo::CharFormat(TMemoScope scope) const {
  const QFont base = doc_->document.defaultFont();
  if (scope == TMemoScope::msDefault) return FromQt(QTextCharFormat(), base);
  return FromQt(ScopeCursor(*this, scope).charFormat(), base);
}

void TCustomMemo::SetCharFormat(TMemoScope scope, const TMemoCharFormat& format) {
  if (scope == TMemoScope::msDefault) {
    QFont font = doc_->document.defaultFont();
    font.setFamily(QString::fromStdString(format.Face));
    if (format.SizeTwips > 0) font.setPointSizeF(format.SizeTwips / 20.0);
    font.setBold(format.Bold);
    font.setItalic(format.Italic);
    font.setUnderline(format.Underline);
    font.setStrikeOut(format.StrikeOut);
    font.setFixedPitch(format.FixedPitch);
    doc_->document.setDefaultFont(font);
    return;
  }
  QTextCharFormat f;
  f.setFontFamilies({QString::fromStdString(format.Face)});
  if (format.SizeTwips > 0) f.setFontPointSize(format.SizeTwips / 20.0);
  f.setFontWeight(format.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(format.Italic);
  f.setFontUnderline(format.Underline);
  f.setFontStrikeOut(format.StrikeOut);
  f.setFontFixedPitch(format.FixedPitch);
  QTextCursor c = ScopeCursor(*this, scope);
  if (format.AutoColor) {
    QTextCharFormat now = c.charFormat();
    now.clearForeground();
    if (c.hasSelection()) c.setCharFormat(now.toCharFormat());
  } else {
    f.setForeground(detail::ToQColor(format.Color));
  }
  c.mergeCharFormat(f);
  if (!c.hasSelection()) TMemoAccess::SetCursor(*this, c);
}

TMemoParaFormat TCustomMemo::ParaFormat() const {
  const QTextCursor c = TMemoAccess::Cursor(*this);
  const QTextBlockFormat f = c.blockFormat();
  TMemoParaFormat out;
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  out.Alignment = a & Qt::AlignRight ? 2 : a & Qt::AlignHCenter ? 3 : a & Qt::AlignJustify ? 4 : 1;
  const double per_twip = detail::PixelsPerTwip(*c.document());
  auto twips = [per_twip](double pixels) { return static_cast<int>(std::lround(pixels / per_twip)); };
  out.FirstIndent = twips(f.textIndent());
  out.LeftIndent = twips(f.leftMargin());
  out.RightIndent = twips(f.rightMargin());
  out.Bullets = c.currentList() != nullptr;
  for (const auto& tab : f.tabPositions()) out.Tabs.push_back(twips(tab.position));
  return out;
}

void TCustomMemo::SetParaFormat(const TMemoParaFormat& format) {
  QTextCursor c = TMemoAccess::Cursor(*this);
  QTextBlockFormat f = c.blockFormat();
  static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                             Qt::AlignJustify};
  f.setAlignment(kAlign[std::clamp(format.Alignment, 1, 4)] | Qt::AlignAbsolute);
  const double per_twip = detail::PixelsPerTwip(*c.document());
  f.setTextIndent(format.FirstIndent * per_twip);
  f.setLeftMargin(format.LeftIndent * per_twip);
  f.setRightMargin(format.RightIndent * per_twip);
  QList<QTextOption::Tab> tabs;
  for (const int t : format.Tabs) tabs.append(QTextOption::Tab(t * per_twip, QTextOption::LeftTab));
  f.setTabPositions(tabs);
  c.beginEditBlock();
  c.setBlockFormat(f);
  if (format.Bullets && !c.currentList()) {
    c.createList(QTextListFormat::ListDisc);
  } else if (!format.Bullets && c.currentList()) {
    QTextList* list = c.currentList();
    for (int i = list->count() - 1; i >= 0; --i) list->remove(list->item(i));
    c.setBlockFormat(f);
  }
  c.endEditBlock();
}

bool TCustomMemo::LoadRichText(std::string_view bytes, bool selection_only) {
  if (!detail::IsRtf(bytes.data(), bytes.size())) return false;
  QTextDocument& doc = doc_->document;
  QTextCursor c = TMemoAccess::Cursor(*this);
  const int from = selection_only ? c.selectionStart() : 0;
  // The clearing, the text and its links make one change: the layout then
  // sees a new document, which it lays out a step at a time, and a whole
  // load records no undo steps.
  const bool undo = doc.isUndoRedoEnabled();
  if (!selection_only) doc.setUndoRedoEnabled(false);
  QTextCursor edit(&doc);
  edit.beginEditBlock();
  if (!selection_only) {
    doc.clear();
    c = QTextCursor(&doc);
  }
  const bool ok = detail::ReadRtf(bytes.data(), bytes.size(), c);
  if (auto_url_detect_) DetectUrls(from, c.position());
  loading_ = true;
  edit.endEditBlock();
  loading_ = false;
  if (!selection_only) {
    c.setPosition(0);
    doc.setUndoRedoEnabled(undo);
  }
  TMemoAccess::SetCursor(*this, c);
  return ok;
}

std::string TCustomMemo::SaveRichText(bool selection_only) const {
  if (!selection_only) return detail::WriteRtf(doc_->document);
  const QTextCursor c = TMemoAccess::Cursor(*this);
  return detail::WriteRtf(doc_->document, c.selectionStart(), c.selectionEnd());
}

bool TCustomMemo::RenderToBitmap(TBitmap& bitmap, int width, int height, const TRect& margins,
                                 TColor background) const {
  std::unique_ptr<QTextDocument> copy(doc_->document.clone());
  copy->setDocumentMargin(0);
  copy->setTextWidth(std::max(1, width - margins.Left - margins.Right));
  const int text_height = static_cast<int>(std::ceil(copy->size().height()));
  const int full = doc_->document.isEmpty() ? 0 : text_height + margins.Top + margins.Bottom;
  // Only what fits is drawn: a text of any length costs no more than the
  // bitmap asked for.
  const int shown = std::min(full, std::max(height, 0));
  bitmap.SetSize(width, shown);
  if (shown > 0) {
    QImage& image = bitmap.Image();
    image.fill(detail::ToQColor(background));
    QPainter p(&image);
    p.translate(margins.Left, margins.Top);
    copy->drawContents(&p, QRectF(0, 0, width, shown - margins.Top));
  }
  return full <= height;
}

}  // namespace plat
