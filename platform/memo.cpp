#include "platform/memo.h"

#include <QTextBlock>
#include <QTextEdit>

#include "platform/controls_qt.h"
#include "platform/memo_qt.h"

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

void TCustomMemo::Construct() {
  detail::EnsureGui();
  doc_ = std::make_unique<TDocument>();
  TWinControl::Construct();
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  QObject::connect(&doc_->document, &QTextDocument::contentsChange, &doc_->document,
                   [this](int, int removed, int added) {
                     if (removed != 0 || added != 0) DocumentChanged();
                   });
}

QWidget* TCustomMemo::CreateWidget(QWidget* parent) {
  auto* e = new QTextEdit(parent);
  e->setDocument(&doc_->document);
  return e;
}

void TCustomMemo::InitWidget() {
  auto* e = static_cast<QTextEdit*>(widget_);
  TWinControl::InitWidget();
  e->setTextCursor(doc_->cursor);
  e->setReadOnly(read_only_);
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
  doc_->document.setPlainText(ToParagraphs(text));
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

}  // namespace plat
