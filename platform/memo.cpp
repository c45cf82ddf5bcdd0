/*
 * Runs a rich-text memo on a QTextDocument that the control owns, with a QTextEdit as a view that
 * may come and go. Text, selection, undo, RTF and pictures work on the document with or without
 * the view, while copy, cut and paste need it. User edits pass through TMemoEdit, which asks
 * MayEdit before protected text changes, and line and selection edits from code ask the same.
 * Changes come back through the document's contentsChange signal, which finds links and reports
 * the change. Construct must run first, because it creates the document the other methods use.
 */
#include "platform/memo.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextList>

#include <atomic>
#include <memory>
#include <utility>

#include "platform/controls_qt.h"
#include "platform/forms.h"
#include "platform/memo_qt.h"
#include "platform/printers.h"
#include "platform/printers_qt.h"
#include "platform/rtf_reader_qt.h"
#include "platform/rtf_writer_qt.h"

namespace plat {

// The state that outlives the widget. CreateWidget lends the document to the edit, and
// DestroyWidget takes it back together with the cursor.
struct TCustomMemo::TDocument {
  QTextDocument document;
  // Declared after the document because its initializer takes the document's address; members are
  // also destroyed in reverse order, so the cursor goes first.
  QTextCursor cursor{&document};
  // Undo steps of the document out of the limit's reach: the oldest ones.
  int undo_floor = 0;
  // What the memo last put on the clipboard, while it is still there.
  const QMimeData* copied = nullptr;
  // Both counts are taken when the copy is made, as the selection may be gone by the time
  // DestroyWidget passes them to ClipboardSaving.
  int copied_objects = 0;
  int copied_chars = 0;
};

namespace {

QString ToParagraphs(const std::string& text) {
  QString s = QString::fromStdString(text);
  // The pair goes first: if single returns were replaced before it, "a\r\nb" would turn into two
  // breaks and gain an empty paragraph.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

// The widget is only a view: the cursor of record is the widget's while it
// exists, so the user's selection and the code's are one.
QTextEdit* EditOf(const TCustomMemo& memo) { return qobject_cast<QTextEdit*>(memo.WidgetOrNull()); }

// The rich-text clipboard format beside the toolkit's own, so that copied
// pictures and formats survive a paste into another rich edit.
const QString kRtfMime = QStringLiteral("text/rtf");

// Pictures decoded from a linked file: as many pixels as a page shows.
constexpr qint64 kMaxLinkedPixels = qint64{16} << 20;

// Looks for the fragment that holds the character. A paragraph break lies in no fragment and so
// counts as unprotected, as does position -1, which RangeProtected passes for an insertion at the
// start of the text.
bool CharProtected(const QTextDocument& doc, int position) {
  if (position < 0) return false;
  const QTextBlock block = doc.findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (position >= f.position() && position < f.position() + f.length())
      return f.charFormat().boolProperty(detail::kProtectedProperty);
  }
  return false;
}

// Whether changing [start, end) touches protected text; an insertion does
// inside a protected run, not at its edges.
bool RangeProtected(const QTextDocument& doc, int start, int end) {
  // With a protected run at 5 to 9 (end excluded), an insertion at 7 looks at characters 6 and 7
  // and is protected. One at 5 looks at 4 and 5, one at 9 at 8 and 9, and both are free if their
  // outer neighbour is.
  if (start == end) return CharProtected(doc, start - 1) && CharProtected(doc, start);
  for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() < end; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Both ranges exclude their end, so a fragment at 3 to 5 does not touch a change that starts
      // at 5.
      if (f.position() + f.length() > start && f.position() < end &&
          f.charFormat().boolProperty(detail::kProtectedProperty))
        return true;
    }
  return false;
}

// Neighbouring pictures with equal formats can share one fragment, so the overlap in characters is
// counted and not the fragments. A fragment at 4 to 7 and a range of 5 to 10 give min(10, 7) -
// max(5, 4) = 2; the floor of 0 drops fragments of the block that lie outside the range.
int ObjectsIn(const QTextDocument& doc, int start, int end) {
  int count = 0;
  for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() < end; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      count +=
          std::max(0, std::min(end, f.position() + f.length()) - std::max(start, f.position()));
    }
  return count;
}

// The range a key press changes and the message it stands for; false for a
// key that changes no text.
bool KeyEditRange(const QTextEdit& edit, QKeyEvent* key, int& start, int& end, UINT& cause) {
  // Runs before the edit handles the key, so the range is worked out from the cursor as it stands
  // and nothing is changed here.
  const QTextCursor c = edit.textCursor();
  start = c.selectionStart();
  end = c.selectionEnd();
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  if (key->matches(QKeySequence::Cut)) {
    cause = WM_CUT;
    return c.hasSelection();
  }
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
    const bool back = key->key() == Qt::Key_Backspace;
    cause = back ? WM_CHAR : WM_KEYDOWN;
    if (!c.hasSelection()) {
      // A copy of the cursor makes the move the key would make, and the distance covered is the
      // text that would go. Backspace at the very start moves nowhere, start equals end, and the
      // key counts as changing nothing.
      QTextCursor moved = c;
      moved.movePosition(back ? (ctrl ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter)
                              : (ctrl ? QTextCursor::NextWord : QTextCursor::NextCharacter));
      start = std::min(c.position(), moved.position());
      end = std::max(c.position(), moved.position());
    }
    return start != end;
  }
  const QString text = key->text();
  // Ctrl combinations yield control characters or no text. A paste by keyboard is therefore not
  // asked about here but in insertFromMimeData, with WM_PASTE as its cause.
  if (ctrl || text.isEmpty()) return false;
  const QChar ch = text.at(0);
  cause = WM_CHAR;
  // Return arrives as '\r' and Tab as '\t', which are not printable but do insert text; Escape
  // also carries a character and must not count.
  return ch.isPrint() || ch == QChar('\r') || ch == QChar('\n') || ch == QChar('\t');
}

// The text drawn as the edit draws it, without the selection.
void PaintWithoutSelection(QTextEdit& edit, QPaintEvent* event) {
  QPainter p(edit.viewport());
  // The document is drawn in its own coordinates: scrolled down by 100, an exposed strip at
  // viewport y 20 is document y 120. Hence the painter moves back by the offset and the clip moves
  // forward by it.
  const QPoint offset(edit.horizontalScrollBar()->value(), edit.verticalScrollBar()->value());
  p.translate(-offset);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = edit.palette();
  // Position -1 draws no caret, and as no selection is added to the context, the selected text
  // comes out in its plain colours.
  context.cursorPosition = -1;
  context.clip = QRectF(event->rect().translated(offset));
  p.setClipRect(context.clip);
  edit.document()->documentLayout()->draw(&p, context);
}

// The text area is a child of the edit: its mouse events reach the control
// as the edit's own, in the edit's coordinates, and the pointer over it and
// over the scroll bars is the control's to choose (WM_SETCURSOR).
class TViewportMouse : public QObject {
 public:
  // The edit is the parent and deletes the filter with itself. The child widgets are stored so
  // that the filter can tell the sender by comparing pointers, without calling the edit.
  TViewportMouse(QTextEdit* edit, TControl* control)
      : QObject(edit),
        edit_(edit),
        viewport_(edit->viewport()),
        vertical_(edit->verticalScrollBar()),
        horizontal_(edit->horizontalScrollBar()),
        control_(control) {}

 protected:
  // Only the event's type and the watched object are looked at first: the
  // edit may be half gone while its children still get events.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) {
      const LRESULT hit = watched == vertical_     ? HTVSCROLL
                          : watched == horizontal_ ? HTHSCROLL
                                                   : HTCLIENT;
      // The low word carries the hit code and the high word the mouse message; WMSetCursor takes
      // the low word back out to pick the widget whose pointer it sets.
      detail::Deliver(control_, WM_SETCURSOR, 0,
                      static_cast<LPARAM>(hit | (LPARAM{WM_MOUSEMOVE} << 16)));
      // False passes the event on, so the edit still selects text and the scroll bars still work.
      return false;
    }
    if (watched != viewport_) return false;
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease)
      return false;
    auto* me = static_cast<QMouseEvent*>(e);
    // The viewport lies inside the edit's frame, so a point in it has to be shifted to become a
    // point of the edit.
    const QPoint p = viewport_->mapTo(edit_, me->position().toPoint());
    const bool right = me->button() == Qt::RightButton;
    const bool press = e->type() == QEvent::MouseButtonPress;
    const UINT msg =
        press ? (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN) : (right ? WM_RBUTTONUP : WM_LBUTTONUP);
    detail::Deliver(control_, msg, 0, detail::MakeLParam(p.x(), p.y()));
    // The context menu follows the release of the right button, after the control has seen the
    // release itself. Its point is in screen coordinates, unlike that of the mouse messages.
    if (msg == WM_RBUTTONUP) {
      const QPoint g = edit_->mapToGlobal(p);
      detail::Deliver(control_, WM_CONTEXTMENU, 0, detail::MakeLParam(g.x(), g.y()));
    }
    return false;
  }

 private:
  QTextEdit* edit_;
  QWidget* viewport_;
  QWidget* vertical_;
  QWidget* horizontal_;
  TControl* control_;
};

// The view of a memo. Its overrides see keys, input methods, pastes and drops before QTextEdit
// does, put the question of protected text to the memo, and pass on what is allowed.
class TMemoEdit : public QTextEdit {
 public:
  TMemoEdit(QWidget* parent, TCustomMemo* memo) : QTextEdit(parent), memo_(memo) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The selection is hidden only in the drawing: the cursor keeps it, and it shows again when
    // the edit gets the focus and repaints.
    if (memo_->HideSelection() && !hasFocus() && textCursor().hasSelection())
      PaintWithoutSelection(*this, e);
    else
      QTextEdit::paintEvent(e);
    TMemoAccess::Painted(*memo_);
  }

  void keyPressEvent(QKeyEvent* e) override {
    // Undo goes through the memo, which keeps to its limit.
    const bool undo = e->matches(QKeySequence::Undo);
    if (undo || e->matches(QKeySequence::Redo)) {
      if (!isReadOnly()) undo ? memo_->Undo() : memo_->Redo();
      // Accepted even when nothing was undone, so that the key does not travel on to the parent
      // widget.
      e->accept();
      return;
    }
    int start = 0, end = 0;
    UINT cause = 0;
    // A refused key is accepted and dropped; left unaccepted it would be offered to the parent.
    if (!isReadOnly() && KeyEditRange(*this, e, start, end, cause) &&
        !TMemoAccess::MayEdit(*memo_, cause, start, end)) {
      e->accept();
      return;
    }
    // The pictures are counted before the base class runs, because a cut removes the selection
    // they are counted in.
    const bool copy = e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut);
    const int objects =
        copy ? ObjectsIn(*document(), textCursor().selectionStart(), textCursor().selectionEnd())
             : 0;
    QTextEdit::keyPressEvent(e);
    if (copy) TMemoAccess::Copied(*memo_, objects);
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    const QTextCursor c = textCursor();
    // Text still being composed is not part of the document yet, so the question is asked once
    // there is a string to commit.
    if (!e->commitString().isEmpty() &&
        !TMemoAccess::MayEdit(*memo_, WM_CHAR, c.selectionStart(), c.selectionEnd())) {
      e->accept();
      return;
    }
    QTextEdit::inputMethodEvent(e);
  }

  void mousePressEvent(QMouseEvent* e) override {
    // Cleared before the base class runs, then set only for a plain left press that leaves no
    // selection. With Shift the press extends an older selection, and its anchor is not where the
    // button went down.
    press_ = -1;
    QTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier) &&
        !textCursor().hasSelection())
      press_ = textCursor().position();
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    QTextEdit::mouseMoveEvent(e);
    // The base class first extends the selection by characters, and SnapToWords then widens that
    // result; in the other order the base class would undo the widening.
    if (press_ >= 0 && (e->buttons() & Qt::LeftButton) && memo_->WordSelection()) SnapToWords();
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    QTextEdit::mouseReleaseEvent(e);
    press_ = -1;
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A double click selects a word by itself, and with press_ at -1 a drag that follows is left
    // to QTextEdit.
    press_ = -1;
    QTextEdit::mouseDoubleClickEvent(e);
  }

  bool canInsertFromMimeData(const QMimeData* source) const override {
    return source->hasFormat(kRtfMime) ||
           (TMemoAccess::ObjectsAllowed(*memo_) && source->hasImage()) ||
           QTextEdit::canInsertFromMimeData(source);
  }

  void insertFromMimeData(const QMimeData* source) override {
    // Pastes and drops both end up here, and dropping_ is what tells the memo which of the two it
    // is asked to accept.
    if (isReadOnly() || !TMemoAccess::AcceptingData(*memo_, dropping_)) return;
    QTextCursor c = textCursor();
    if (!TMemoAccess::MayEdit(*memo_, WM_PASTE, c.selectionStart(), c.selectionEnd())) return;
    if (source->hasFormat(kRtfMime)) {
      const QByteArray rtf = source->data(kRtfMime);
      // The outer block joins the removal and the load into one undo step.
      c.beginEditBlock();
      c.removeSelectedText();
      // LoadRichText starts from the memo's cursor, which is the widget's, so the cursor must be
      // handed over after the removal and before the call.
      setTextCursor(c);
      memo_->LoadRichText(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())), true);
      c.endEditBlock();
      return;
    }
    // Data that carries both a picture and text goes to the base class below, so the picture
    // branch is for pictures that come alone.
    if (source->hasImage() && !source->hasText()) {
      const QImage image = qvariant_cast<QImage>(source->imageData());
      if (image.isNull() || !TMemoAccess::ObjectsAllowed(*memo_) ||
          !TMemoAccess::InsertingObject(*memo_, c.selectionStart()))
        return;
      TMemoAccess::InsertPicture(*memo_, image, "BMP");
      return;
    }
    QTextEdit::insertFromMimeData(source);
  }

  void dropEvent(QDropEvent* e) override {
    // A move out of protected text would take the text away unasked.
    const QTextCursor c = textCursor();
    // The move's removal is asked about as a cut. If it is refused the drop still goes on as a
    // copy, which leaves the protected text in place.
    if (e->source() == this && e->dropAction() == Qt::MoveAction && c.hasSelection() &&
        !TMemoAccess::MayEdit(*memo_, WM_CUT, c.selectionStart(), c.selectionEnd()))
      e->setDropAction(Qt::CopyAction);
    // Set just around the base call, which reaches insertFromMimeData while it runs.
    dropping_ = true;
    QTextEdit::dropEvent(e);
    dropping_ = false;
  }

 private:
  // Past the word the drag began in, both ends take whole words.
  void SnapToWords() {
    const QTextCursor c = textCursor();
    const int active = c.position();
    const auto [first_start, first_end] = WordAround(press_);
    QTextCursor snapped(document());
    if (active >= first_start && active <= first_end) {
      snapped.setPosition(press_);
      snapped.setPosition(active, QTextCursor::KeepAnchor);
    } else {
      const auto [last_start, last_end] = WordAround(active);
      snapped.setPosition(active > press_ ? first_start : first_end);
      snapped.setPosition(active > press_ ? last_end : last_start, QTextCursor::KeepAnchor);
    }
    // Setting an unchanged cursor on each mouse move would be wasted work, so it is compared
    // first.
    if (snapped.anchor() != c.anchor() || snapped.position() != c.position())
      setTextCursor(snapped);
  }

  // Where there is no word, as between two spaces, the range is empty at the position itself, and
  // SnapToWords then takes that point as the end.
  std::pair<int, int> WordAround(int position) const {
    QTextCursor c(document());
    c.setPosition(position);
    c.select(QTextCursor::WordUnderCursor);
    if (!c.hasSelection()) return {position, position};
    return {c.selectionStart(), c.selectionEnd()};
  }

  TCustomMemo* memo_;
  int press_ = -1;  // where the left button went down, while it is down
  bool dropping_ = false;
};

// The range of the run of fragments with the same link target around a position.
bool LinkRun(const QTextDocument& doc, int position, QString& target, int& start, int& end) {
  // The search stays in one paragraph: a link that continues past a break counts as another run.
  // The output arguments are written only when a link is found.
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
        // Walks from the paragraph's start and keeps the leftmost link fragment since the last
        // break in the run. With link 0 to 3, plain 3 to 5, link 5 to 8 and the hit at 8 to 10,
        // start goes to 0, is reset to 8 by the plain piece and ends at 5.
        const QTextFragment b = back.fragment();
        if (b.position() >= f_start) break;
        const QTextCharFormat bf = b.charFormat();
        if (bf.isAnchor() && bf.anchorHref() == target) {
          if (b.position() + b.length() == start || start == f_start)
            start = std::min(start, b.position());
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

// The stored cursor is out of date while a widget exists, since the user moves the widget's own;
// read the selection through this function and not from doc_.
QTextCursor TMemoAccess::Cursor(const TCustomMemo& memo) {
  if (auto* e = EditOf(memo)) return e->textCursor();
  return memo.doc_->cursor;
}

// Writes both cursors, so the call works the same with and without a widget.
void TMemoAccess::SetCursor(TCustomMemo& memo, const QTextCursor& cursor) {
  memo.doc_->cursor = cursor;
  if (auto* e = EditOf(memo)) e->setTextCursor(cursor);
}

TCustomMemo::TCustomMemo() = default;
TCustomMemo::TCustomMemo(TComponent* owner) : TWinControl(owner) {}
// Called here, while doc_ still exists, because the widget has to be parted from the document
// before the members are destroyed.
TCustomMemo::~TCustomMemo() { DestroyWidget(); }

// WM_UNDO and EM_UNDO share one handler, so both report the same result.
void TCustomMemo::RegisterHandlers() {
  OnMessage<&TCustomMemo::WMCut, TCustomMemo>(WM_CUT);
  OnMessage<&TCustomMemo::WMCopy, TCustomMemo>(WM_COPY);
  OnMessage<&TCustomMemo::WMPaste, TCustomMemo>(WM_PASTE);
  OnMessage<&TCustomMemo::WMUndo, TCustomMemo>(WM_UNDO);
  OnMessage<&TCustomMemo::WMUndo, TCustomMemo>(EM_UNDO);
  OnMessage<&TCustomMemo::WMSetCursor, TCustomMemo>(WM_SETCURSOR);
  OnMessage<&TCustomMemo::EMRequestResize, TCustomMemo>(EM_REQUESTRESIZE);
  OnMessage<&TCustomMemo::WMKeyDown, TCustomMemo>(WM_KEYDOWN);
}

void TCustomMemo::Construct() {
  // The initializer of the static runs once in the process, with the first memo constructed; later
  // memos find the handlers in place.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  // Fonts, layouts and the clipboard used below need a running Qt GUI application, so this
  // precedes the document.
  detail::EnsureGui();
  doc_ = std::make_unique<TDocument>();
  // The document tells of changes only once it has a layout.
  doc_->document.documentLayout();
  TWinControl::Construct();
  SetTabStop(true);
  UpdateDialogCode();
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  // Setting link formats raises this same signal, so without the detecting_ check DetectUrls would
  // call itself again through it. The document is the receiver as well, which ends the connection
  // when the document goes.
  QObject::connect(&doc_->document, &QTextDocument::contentsChange, &doc_->document,
                   [this](int position, int removed, int added) {
                     if (detecting_) return;
                     if (auto_url_detect_ && !loading_) DetectUrls(position, position + added);
                     if (removed != 0 || added != 0) DocumentChanged();
                   });
  QTextDocument* doc = &doc_->document;
  // With a limit of 2 and 5 steps recorded the floor becomes 3, and CanUndo stops there. The
  // maximum matters after an undo: back at 3 steps, a new edit makes 4, and 4 - 2 = 2 would open
  // up a step that was already out of reach.
  QObject::connect(doc, &QTextDocument::undoCommandAdded, doc, [this] {
    doc_->undo_floor =
        std::max(doc_->undo_floor, doc_->document.availableUndoSteps() - undo_limit_);
  });
  // With no steps left the floor has nothing to hold back, and a stale value would block the first
  // new steps.
  QObject::connect(doc, &QTextDocument::undoAvailable, doc, [this](bool available) {
    if (!available) doc_->undo_floor = 0;
  });
  // Once something else is on the clipboard the memo has no say over it. The pointer is compared
  // and not read through, so it does not matter if the old data is already deleted.
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, doc, [this] {
    if (doc_->copied && QGuiApplication::clipboard()->mimeData() != doc_->copied)
      doc_->copied = nullptr;
  });
}

QWidget* TCustomMemo::CreateWidget(QWidget* parent) {
  auto* e = new TMemoEdit(parent, this);
  // The edit does not become the owner of the document, which is a member of doc_ and is lent
  // again to the next widget.
  e->setDocument(&doc_->document);
  return e;
}

void TCustomMemo::InitWidget() {
  auto* e = static_cast<QTextEdit*>(widget_);
  TWinControl::InitWidget();
  // Carries over a selection made while there was no widget, or the one saved when the last widget
  // went.
  e->setTextCursor(doc_->cursor);
  e->setReadOnly(read_only_);
  // Turns Qt's own menu off; the request comes as WM_CONTEXTMENU from TViewportMouse instead.
  e->setContextMenuPolicy(Qt::NoContextMenu);
  // Without tracking, moves are reported only while a button is down, and the pointer shape would
  // not follow the mouse.
  e->viewport()->setMouseTracking(true);
  auto* mouse = new TViewportMouse(e, this);
  e->viewport()->installEventFilter(mouse);
  e->verticalScrollBar()->installEventFilter(mouse);
  e->horizontalScrollBar()->installEventFilter(mouse);
  ApplyScrollBars();
  // A selection change moves the caret too: one call for both signals.
  auto selection_moved = [this, e, last = std::make_shared<std::pair<int, int>>(-1, -1)] {
    const QTextCursor c = e->textCursor();
    const std::pair<int, int> now{c.anchor(), c.position()};
    // The pair is shared because the lambda is copied into two connections, and both copies must
    // see the last reported state. It starts at -1, -1, which no cursor has, so the first signal
    // gets through.
    if (now == *last) return;
    *last = now;
    SelectionChanged();
  };
  QObject::connect(e, &QTextEdit::cursorPositionChanged, e, selection_moved);
  QObject::connect(e, &QTextEdit::selectionChanged, e, selection_moved);
  // The edit is the receiver, so this connection ends with the widget although the layout lives
  // on. Sizes are rounded up so that a fraction of a pixel is not cut off.
  QObject::connect(doc_->document.documentLayout(),
                   &QAbstractTextDocumentLayout::documentSizeChanged, e,
                   [this](const QSizeF& size) {
                     ContentResized(static_cast<int>(std::ceil(size.width())),
                                    static_cast<int>(std::ceil(size.height())));
                   });
}

void TCustomMemo::DestroyWidget() {
  // What the window put on the clipboard stays there only when the control
  // agrees, as the original control asks when its window goes.
  if (doc_ && doc_->copied && EditOf(*this)) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Compared before the clipboard is cleared, and copied is reset first, because clearing raises
    // dataChanged, whose handler looks at copied.
    const bool still = clipboard->mimeData() == doc_->copied;
    doc_->copied = nullptr;
    if (still && !ClipboardSaving(doc_->copied_objects, doc_->copied_chars)) clipboard->clear();
  }
  // The document is ours: the widget must not take it down with it.
  if (auto* e = EditOf(*this)) {
    // Has to be read before setDocument, which gives the edit a fresh cursor in the other
    // document.
    doc_->cursor = e->textCursor();
    // The edit is left with an empty document of its own, a child that is deleted with it.
    auto* spare = new QTextDocument(e);
    e->setDocument(spare);
  }
  TWinControl::DestroyWidget();
}

// Reports a change unless notifications are switched off, as SetLines does while it replaces the
// text.
void TCustomMemo::DocumentChanged() {
  if (change_notify_) Change();
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

// Breaks come out as "\r\n", so offsets in this string are not document positions, where a break
// counts as one character.
std::string TCustomMemo::Lines() const {
  QString s = doc_->document.toPlainText();
  s.replace(QChar(0x2029), QChar('\n'));
  s.replace(QChar('\n'), QStringLiteral("\r\n"));
  return s.toStdString();
}

void TCustomMemo::SetLines(const std::string& text) {
  // One change for the whole replacement, not one per step of it.
  const bool notify = change_notify_;
  // The old value is saved and put back, not set to true, so a caller that had switched
  // notifications off keeps them off.
  change_notify_ = false;
  doc_->document.setPlainText(ToParagraphs(text));
  change_notify_ = notify;
  DocumentChanged();
  // The replacement leaves the caret at the start. OnChange has already run by now, so a selection
  // set in that handler does not last.
  TMemoAccess::SetCursor(*this, QTextCursor(&doc_->document));
  // Comes last because the replacement itself may mark the document as modified; text set by code
  // counts as unmodified.
  doc_->document.setModified(false);
}

// The count includes the final paragraph mark, so an empty document has 1 and a length of 0. "ab"
// and "cd" on two lines give 6 - 1 = 5.
int TCustomMemo::GetTextLength() const { return doc_->document.characterCount() - 1; }

int TCustomMemo::SelStart() const { return TMemoAccess::Cursor(*this).selectionStart(); }

int TCustomMemo::SelLength() const {
  QTextCursor c = TMemoAccess::Cursor(*this);
  return c.selectionEnd() - c.selectionStart();
}

// A negative length means up to the end. Both ends are clamped, start first: in a text of 10,
// Select(8, 5) gives 8 to 10 and Select(-3, 4) gives 0 to 4. The caret ends up at the far end.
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
  // Qt marks paragraph breaks in selected text with U+2029, which is turned into "\r\n" to match
  // Lines.
  QString s = TMemoAccess::Cursor(*this).selectedText();
  s.replace(QChar(0x2029), QStringLiteral("\r\n"));
  return s.toStdString();
}

void TCustomMemo::ReplaceSel(const std::string& text) {
  QTextCursor c = TMemoAccess::Cursor(*this);
  // A refusal leaves text and selection as they were. The read-only flag is not looked at, so code
  // can still write to a read-only memo.
  if (!MayEdit(EM_REPLACESEL, c.selectionStart(), c.selectionEnd())) return;
  c.beginEditBlock();
  c.insertText(ToParagraphs(text));
  c.endEditBlock();
  // After the insertion the cursor stands behind the new text with nothing selected.
  TMemoAccess::SetCursor(*this, c);
}

// Lines are paragraphs here and in the methods below; a paragraph wrapped over several rows on the
// screen is one line.
int TCustomMemo::LineCount() const { return doc_->document.blockCount(); }

std::string TCustomMemo::LineText(int index) const {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  return b.isValid() ? b.text().toStdString() : std::string();
}

int TCustomMemo::LineStart(int index) const {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  return b.isValid() ? b.position() : -1;
}

// Positions out of range are clamped, so the answer is the first or the last line and not an
// error.
int TCustomMemo::LineFromChar(int position) const {
  return doc_->document.findBlock(std::clamp(position, 0, GetTextLength())).blockNumber();
}

bool TCustomMemo::PutLine(int index, const std::string& text) {
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  if (!b.isValid()) return false;
  QTextCursor c(b);
  // The selection stops before the paragraph break, so the line keeps its end. Breaks inside the
  // new text do add lines.
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  if (!MayEdit(EM_REPLACESEL, c.selectionStart(), c.selectionEnd())) return false;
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
    // length() counts the paragraph's end mark, which must stay out of the selection at the end of
    // the document.
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  }
  if (!MayEdit(EM_REPLACESEL, c.selectionStart(), c.selectionEnd())) return false;
  c.removeSelectedText();
  return true;
}

// Inserts before the line with this index, or appends when the index equals the line count; other
// indexes fail. Putting "x" at 1 in "a", "b" inserts "x" and a break at position 2.
bool TCustomMemo::InsertLine(int index, const std::string& text) {
  if (index < 0) return false;
  const QTextBlock b = doc_->document.findBlockByNumber(index);
  QTextCursor c(&doc_->document);
  if (b.isValid()) {
    c.setPosition(b.position());
    if (!MayEdit(EM_REPLACESEL, c.position(), c.position())) return false;
    c.insertText(ToParagraphs(text) + QChar('\n'));
  } else if (index == LineCount()) {
    // After the last line there is no break to build on, so here the break goes before the text
    // and not after it.
    c.movePosition(QTextCursor::End);
    if (!MayEdit(EM_REPLACESEL, c.position(), c.position())) return false;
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
  auto* e = EditOf(*this);
  if (!e || !e->textCursor().hasSelection()) return;
  const QTextCursor c = e->textCursor();
  // Counted up front, as the copy carries the pictures in a form that is not counted afterwards.
  const int objects = ObjectsIn(doc_->document, c.selectionStart(), c.selectionEnd());
  e->copy();
  TMemoAccess::Copied(*this, objects);
}

void TCustomMemo::CutToClipboard() {
  auto* e = EditOf(*this);
  // Unlike ReplaceSel, a cut respects the read-only flag, and the protected text is asked about
  // before the clipboard is touched.
  if (!e || !e->textCursor().hasSelection() || read_only_) return;
  const QTextCursor c = e->textCursor();
  if (!MayEdit(WM_CUT, c.selectionStart(), c.selectionEnd())) return;
  const int objects = ObjectsIn(doc_->document, c.selectionStart(), c.selectionEnd());
  e->cut();
  TMemoAccess::Copied(*this, objects);
}

// Must run after the copy is made: that copy raises dataChanged, whose handler drops the old
// pointer, and the new one is noted here.
void TMemoAccess::Copied(TCustomMemo& memo, int objects) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  memo.doc_->copied = data;
  memo.doc_->copied_objects = objects;
  memo.doc_->copied_chars = data ? static_cast<int>(data->text().size()) : 0;
}

void TCustomMemo::PasteFromClipboard() {
  // The edit calls back into TMemoEdit::insertFromMimeData, where the read-only and protection
  // checks are made.
  if (auto* e = EditOf(*this)) e->paste();
}

// Clears without asking about protected text and leaves the document unmodified, with the caret at
// the start.
void TCustomMemo::ClearText() {
  doc_->document.clear();
  TMemoAccess::SetCursor(*this, QTextCursor(&doc_->document));
  doc_->document.setModified(false);
}

void TCustomMemo::WMCut(TMessage&) { CutToClipboard(); }
void TCustomMemo::WMCopy(TMessage&) { CopyToClipboard(); }
void TCustomMemo::WMPaste(TMessage&) { PasteFromClipboard(); }

void TCustomMemo::WMUndo(TMessage& m) {
  // Asked before the undo, since afterwards the answer is about the next step.
  const bool can = CanUndo();
  Undo();
  m.Result = can ? 1 : 0;
}

void TCustomMemo::WMKeyDown(TMessage& m) {
  // Enter is the text's own while the memo wants it: no default button.
  if (m.WParam != VK_RETURN || !want_returns_ || (m.LParam & (ssCtrl | ssAlt))) {
    Inherited(TCustomMemo::StaticClass(), m);
    return;
  }
  WPARAM key = m.WParam;
  KeyDown(key, static_cast<TShiftState>(m.LParam));
  // KeyDown takes the key by reference, and a zero coming back means a handler used it up; the
  // result passes that on.
  if (key == 0) m.Result = 1;
}

bool TCustomMemo::LinkAt(int x, int y, std::string& target, int& start, int& end) const {
  int position = -1;
  if (auto* e = EditOf(*this)) {
    // The point is in the edit's coordinates. It is moved into the viewport and then by the scroll
    // offset, because the layout's hit test works in document coordinates.
    const QPoint p = e->viewport()->mapFrom(e, QPoint(x, y));
    position = e->document()->documentLayout()->hitTest(
        p + QPoint(e->horizontalScrollBar()->value(), e->verticalScrollBar()->value()),
        Qt::ExactHit);
  } else {
    // Without a widget there is no frame or scrolling, and the point is taken as one in the
    // document.
    position = doc_->document.documentLayout()->hitTest(QPointF(x, y), Qt::ExactHit);
  }
  if (position < 0) return false;
  QString href;
  if (!LinkRun(doc_->document, position, href, start, end)) return false;
  // A link run may have no address of its own; its visible text then serves as the target.
  if (href.isEmpty()) {
    QTextCursor c(&doc_->document);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    href = c.selectedText();
  }
  target = href.toStdString();
  return true;
}

// Gives the character's box in the edit's coordinates, or an empty rectangle when there is no
// widget to measure in.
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
  // The right edge is where the next character begins. At the end of a row that one stands further
  // left on the next row: with x at 200 and the next at 4, the maximum yields 201, so the box
  // stays at least one pixel wide.
  return Rect(at.x(), at.y(), std::max(right, at.x() + 1), at.y() + r.height());
}

// Switching on searches the text already there; switching off leaves the links found so far.
void TCustomMemo::SetAutoUrlDetect(bool on) {
  auto_url_detect_ = on;
  if (on) DetectUrls(0, GetTextLength());
}

// Works on whole paragraphs and not just on from to to, because one typed character can complete
// or lengthen an address that began before it.
void TCustomMemo::DetectUrls(int from, int to) {
  static const QRegularExpression url(QStringLiteral("(?:https?://|mailto:|www\\.)[^\\s<>\"]+"),
                                      QRegularExpression::CaseInsensitiveOption);
  // Keeps the contentsChange handler out while formats are set, so finding a link does not count
  // as a change of the text.
  detecting_ = true;
  QTextBlock block = doc_->document.findBlock(from);
  const QTextBlock last = doc_->document.findBlock(to);
  while (block.isValid()) {
    const QString text = block.text();
    for (auto m = url.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      QTextCursor c(&doc_->document);
      c.setPosition(block.position() + static_cast<int>(match.capturedStart()));
      c.setPosition(block.position() + static_cast<int>(match.capturedEnd()),
                    QTextCursor::KeepAnchor);
      // The format read here is that of the match's last character. A link that already has this
      // target is left alone, which avoids a needless edit; after more typing the target differs,
      // and the longer link is set.
      if (c.charFormat().anchorHref() == match.captured() && c.charFormat().isAnchor()) continue;
      QTextCharFormat link;
      link.setAnchor(true);
      link.setAnchorHref(match.captured());
      link.setFontUnderline(true);
      link.setForeground(detail::LinkColor());
      c.mergeCharFormat(link);
    }
    // Tested after the work, so the last paragraph is included. If to lies past the end, last is
    // invalid and the loop stops when the blocks run out.
    if (block == last) break;
    block = block.next();
  }
  detecting_ = false;
}

namespace {

// Returns a copy of the cursor, so widening it to a word leaves the user's selection as it is. An
// existing selection takes precedence over the word.
QTextCursor ScopeCursor(const TCustomMemo& memo, TMemoScope scope) {
  QTextCursor c = TMemoAccess::Cursor(memo);
  if (scope == TMemoScope::msWord && !c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
  return c;
}

TMemoCharFormat FromQt(const QTextCharFormat& f, const QFont& fallback) {
  TMemoCharFormat out;
  // Attributes the text does not set itself are filled in from the fallback, so the result
  // describes the font as shown.
  const QFont font = f.font().resolve(fallback);
  out.Face = font.family().toStdString();
  // A twip is a twentieth of a point: 10.5 points give 210.
  out.SizeTwips = static_cast<int>(std::lround(font.pointSizeF() * 20));
  // No foreground brush means the text follows the default colour; Color is then left at its
  // initial value.
  out.AutoColor = !f.hasProperty(QTextFormat::ForegroundBrush);
  if (!out.AutoColor) out.Color = detail::FromArgb(f.foreground().color().rgb());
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
  // Changes the document's default font, which shows wherever text does not set the attribute
  // itself.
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
  // Holds just the attributes named here and is merged, so other properties of the text, such as
  // links and protection, stay.
  QTextCharFormat f;
  f.setFontFamilies({QString::fromStdString(format.Face)});
  if (format.SizeTwips > 0) f.setFontPointSize(format.SizeTwips / 20.0);
  f.setFontWeight(format.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(format.Italic);
  f.setFontUnderline(format.Underline);
  f.setFontStrikeOut(format.StrikeOut);
  f.setFontFixedPitch(format.FixedPitch);
  QTextCursor c = ScopeCursor(*this, scope);
  // A merge can add or replace a property but not remove one, so going back to the automatic
  // colour takes a full format with the foreground cleared.
  if (format.AutoColor) {
    QTextCharFormat now = c.charFormat();
    now.clearForeground();
    if (c.hasSelection()) c.setCharFormat(now.toCharFormat());
  } else {
    f.setForeground(detail::ToQColor(format.Color));
  }
  c.mergeCharFormat(f);
  // Without a selection the format sits in the cursor and waits for the next typed text, so the
  // cursor must be given back. With one, the document has changed already and the user's selection
  // is left alone.
  if (!c.hasSelection()) TMemoAccess::SetCursor(*this, c);
}

TMemoParaFormat TCustomMemo::ParaFormat() const {
  const QTextCursor c = TMemoAccess::Cursor(*this);
  const QTextBlockFormat f = c.blockFormat();
  TMemoParaFormat out;
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  // The codes are 1 left, 2 right, 3 centred and 4 justified, with left for anything else;
  // SetParaFormat reads the same codes.
  out.Alignment = a & Qt::AlignRight ? 2 : a & Qt::AlignHCenter ? 3 : a & Qt::AlignJustify ? 4 : 1;
  const double per_twip = detail::PixelsPerTwip(*c.document());
  auto twips = [per_twip](double pixels) {
    return static_cast<int>(std::lround(pixels / per_twip));
  };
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
  // Indexed by the alignment code. The codes start at 1, and the clamp below keeps slot 0 from
  // being used.
  static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight,
                                             Qt::AlignHCenter, Qt::AlignJustify};
  // AlignAbsolute makes left mean left in right-to-left paragraphs too, where Qt would otherwise
  // swap the sides.
  f.setAlignment(kAlign[std::clamp(format.Alignment, 1, 4)] | Qt::AlignAbsolute);
  const double per_twip = detail::PixelsPerTwip(*c.document());
  f.setTextIndent(format.FirstIndent * per_twip);
  f.setLeftMargin(format.LeftIndent * per_twip);
  f.setRightMargin(format.RightIndent * per_twip);
  QList<QTextOption::Tab> tabs;
  for (const int t : format.Tabs) tabs.append(QTextOption::Tab(t * per_twip, QTextOption::LeftTab));
  f.setTabPositions(tabs);
  // Joins the paragraph format and the list change into one undo step.
  c.beginEditBlock();
  c.setBlockFormat(f);
  if (format.Bullets && !c.currentList()) {
    c.createList(QTextListFormat::ListDisc);
  } else if (!format.Bullets && c.currentList()) {
    QTextList* list = c.currentList();
    // Goes from the last item to the first because the list shrinks with each removal, and the
    // lower indexes stay valid.
    for (int i = list->count() - 1; i >= 0; --i) list->remove(list->item(i));
    c.setBlockFormat(f);
  }
  c.endEditBlock();
}

bool TCustomMemo::LoadRichText(std::string_view bytes, bool selection_only, bool with_objects) {
  // Data that is not RTF is turned away before anything is changed, so the old text survives.
  if (!detail::IsRtf(bytes.data(), bytes.size())) return false;
  QTextDocument& doc = doc_->document;
  QTextCursor c = TMemoAccess::Cursor(*this);
  const int from = selection_only ? c.selectionStart() : 0;
  // The clearing, the text and its links make one change: the layout then
  // sees a new document, which it lays out a step at a time, and a whole
  // load records no undo steps.
  const bool undo = doc.isUndoRedoEnabled();
  if (!selection_only) doc.setUndoRedoEnabled(false);
  // A cursor of its own holds the block open, since c is replaced once the document is cleared.
  QTextCursor edit(&doc);
  edit.beginEditBlock();
  if (!selection_only) {
    doc.clear();
    c = QTextCursor(&doc);
  }
  // Pictures are read only if the caller wants them and the memo allows them.
  const bool ok = detail::ReadRtf(bytes.data(), bytes.size(), c, with_objects && objects_allowed_);
  if (auto_url_detect_) DetectUrls(from, c.position());
  // Closing the block raises contentsChange for the whole load; the links were found just above,
  // and the flag stops a second search.
  loading_ = true;
  edit.endEditBlock();
  loading_ = false;
  if (!selection_only) {
    c.setPosition(0);
    doc.setUndoRedoEnabled(undo);
  }
  // After a whole load the caret is at the start, after a partial one behind the inserted text.
  // When a whole load returns false from here, the old text is already gone.
  TMemoAccess::SetCursor(*this, c);
  return ok;
}

std::string TCustomMemo::SaveRichText(bool selection_only, bool with_objects) const {
  // An end of -1 stands for the end of the document.
  if (!selection_only) return detail::WriteRtf(doc_->document, 0, -1, with_objects);
  const QTextCursor c = TMemoAccess::Cursor(*this);
  return detail::WriteRtf(doc_->document, c.selectionStart(), c.selectionEnd(), with_objects);
}

bool TCustomMemo::RenderToBitmap(TBitmap& bitmap, int width, int height, const TRect& margins,
                                 TColor background) const {
  // A clone is laid out, so the bitmap's width and margins do not disturb the layout on the
  // screen.
  std::unique_ptr<QTextDocument> copy(doc_->document.clone());
  copy->setDocumentMargin(0);
  // Qt takes a width of -1 as no wrapping at all, so margins wider than the bitmap must not lead
  // to a negative value.
  copy->setTextWidth(std::max(1, width - margins.Left - margins.Right));
  const int text_height = static_cast<int>(std::ceil(copy->size().height()));
  const int full = doc_->document.isEmpty() ? 0 : text_height + margins.Top + margins.Bottom;
  // Only what fits is drawn: a text of any length costs no more than the
  // bitmap asked for.
  const int shown = std::min(full, std::max(height, 0));
  // An empty text gives a bitmap of height 0. Text 300 high with margins of 10 and 10 makes 320;
  // with 200 allowed, 200 are drawn and the result is false.
  bitmap.SetSize(width, shown);
  if (shown > 0) {
    QImage& image = bitmap.Image();
    image.fill(detail::ToQColor(background));
    QPainter p(&image);
    p.translate(margins.Left, margins.Top);
    // The painter has already moved down by the top margin, so that much less height is left to
    // draw in.
    copy->drawContents(&p, QRectF(0, 0, width, shown - margins.Top));
  }
  return full <= height;
}

// --- Keys, scroll bars and the selection

void TCustomMemo::UpdateDialogCode() {
  // Tab is claimed only on request; otherwise it stays free for moving the focus.
  SetDialogCode(DLGC_WANTCHARS | DLGC_WANTARROWS | (want_tabs_ ? DLGC_WANTTAB : 0));
}

void TCustomMemo::SetWantTabs(bool value) {
  want_tabs_ = value;
  UpdateDialogCode();
}

void TCustomMemo::SetWantReturns(bool value) { want_returns_ = value; }

void TCustomMemo::SetWordWrap(bool value) {
  if (value == word_wrap_) return;
  word_wrap_ = value;
  ApplyScrollBars();
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (value == scroll_bars_) return;
  scroll_bars_ = value;
  ApplyScrollBars();
}

void TCustomMemo::SetHideScrollBars(bool value) {
  if (value == hide_scroll_bars_) return;
  hide_scroll_bars_ = value;
  ApplyScrollBars();
}

// Applies the stored settings to the widget. Without one it does nothing, and InitWidget calls it
// again when the widget is made.
void TCustomMemo::ApplyScrollBars() {
  auto* e = EditOf(*this);
  if (!e) return;
  e->setLineWrapMode(word_wrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  const Qt::ScrollBarPolicy shown =
      hide_scroll_bars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  const bool vertical =
      scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth;
  // Wrapped lines fit the width, so a horizontal bar is shown only when wrapping is off.
  const bool horizontal = !word_wrap_ && (scroll_bars_ == TScrollStyle::ssHorizontal ||
                                          scroll_bars_ == TScrollStyle::ssBoth);
  e->setVerticalScrollBarPolicy(vertical ? shown : Qt::ScrollBarAlwaysOff);
  e->setHorizontalScrollBarPolicy(horizontal ? shown : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetHideSelection(bool value) {
  if (value == hide_selection_) return;
  hide_selection_ = value;
  // The drawing reads the flag, so a repaint is enough to show the change.
  if (auto* e = EditOf(*this)) e->viewport()->update();
}

// The one place where a change to protected text is decided. Free text passes without a question;
// otherwise ProtectedChanging gets the cause and the range and gives the answer. Call it before
// the edit, with the range as it is then.
bool TCustomMemo::MayEdit(UINT cause, int start, int end) {
  if (!RangeProtected(doc_->document, start, end)) return true;
  const TMessage message{cause, 0, 0, 0};
  return ProtectedChanging(message, start, end);
}

// --- Undo

int TCustomMemo::SetUndoLimit(int value) {
  // Zero or less turns recording off. Otherwise the floor is computed afresh: 10 steps and a limit
  // of 4 give 6, and raising the limit to 8 lowers the floor to 2 and opens older steps again.
  undo_limit_ = std::max(0, value);
  QTextDocument& doc = doc_->document;
  doc.setUndoRedoEnabled(undo_limit_ > 0);
  doc_->undo_floor = std::max(0, doc.availableUndoSteps() - undo_limit_);
  return undo_limit_;
}

bool TCustomMemo::CanUndo() const { return doc_->document.availableUndoSteps() > doc_->undo_floor; }
bool TCustomMemo::CanRedo() const { return doc_->document.availableRedoSteps() > 0; }

void TCustomMemo::Undo() {
  if (!CanUndo() || read_only_) return;
  // The widget's undo also moves its caret; without a widget the stored cursor is passed in to be
  // moved instead.
  if (auto* e = EditOf(*this))
    e->undo();
  else
    doc_->document.undo(&doc_->cursor);
}

void TCustomMemo::Redo() {
  if (!CanRedo() || read_only_) return;
  if (auto* e = EditOf(*this))
    e->redo();
  else
    doc_->document.redo(&doc_->cursor);
}

void TCustomMemo::ClearUndo() {
  doc_->document.clearUndoRedoStacks();
  // The floor counts steps of the stack just emptied, so it has to go with it.
  doc_->undo_floor = 0;
}

// --- The pointer

void TCustomMemo::WMSetCursor(TMessage& m) {
  auto* e = EditOf(*this);
  if (!e) return;
  const LRESULT hit = m.LParam & 0xFFFF;
  // A cursor set on the control wins everywhere; by default it is the I-beam over the text and the
  // arrow over the scroll bars.
  const TCursor shape = Cursor() != crDefault ? Cursor() : hit == HTCLIENT ? crIBeam : crArrow;
  QWidget* target = hit == HTVSCROLL   ? static_cast<QWidget*>(e->verticalScrollBar())
                    : hit == HTHSCROLL ? static_cast<QWidget*>(e->horizontalScrollBar())
                                       : e->viewport();
  target->setCursor(QCursor(static_cast<Qt::CursorShape>(Screen().Cursors(shape))));
  m.Result = 1;
}

TCursor TCustomMemo::CursorAt(int x, int y) const {
  auto* e = EditOf(*this);
  if (!e) return crDefault;
  QWidget* under = e->childAt(x, y);
  if (!under) return crDefault;
  const int shape = under->cursor().shape();
  // The control's own cursor is tried first, because several cursor numbers may share one shape
  // and the list below would then return another number.
  if (Cursor() != crDefault && Screen().Cursors(Cursor()) == shape) return Cursor();
  for (const TCursor c : {crIBeam, crArrow, crCross, crHourGlass, crHandPoint})
    if (Screen().Cursors(c) == shape) return c;
  return crDefault;
}

// Sends the current size on demand, through the same call that the layout's size signal uses.
void TCustomMemo::EMRequestResize(TMessage&) {
  const QSizeF size = doc_->document.documentLayout()->documentSize();
  ContentResized(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())));
}

// --- Printing

void TCustomMemo::Print(const std::string& title, const TRect& page_rect) {
  if (!Printer().Valid()) throw EPrinter("There is no default printer currently selected");
  QPrinter& printer = detail::PrinterDevice();
  printer.setDocName(QString::fromStdString(title));
  QPainter painter;
  if (!painter.begin(&printer)) throw EPrinter("The printer could not start the document");
  // The text laid out again at the printer's resolution, a page at a time.
  std::unique_ptr<QTextDocument> copy(doc_->document.clone());
  // The device must be set before the page size and count are taken, as fonts measure differently
  // at the printer's resolution.
  copy->documentLayout()->setPaintDevice(&printer);
  copy->setDocumentMargin(0);
  // A rectangle without width or height means the whole page.
  const bool whole = page_rect.Width() <= 0 || page_rect.Height() <= 0;
  const QRectF area =
      whole ? QRectF(0, 0, printer.width(), printer.height())
            : QRectF(page_rect.Left, page_rect.Top, page_rect.Width(), page_rect.Height());
  copy->setPageSize(area.size());
  const int pages = copy->pageCount();
  for (int page = 0; page < pages; ++page) {
    // A new page is started before a page and not after it, so no blank sheet follows the last
    // one.
    if (page > 0) printer.newPage();
    // The pages lie below one another in the document. With an area 1000 high, page 2 begins at
    // 2000, and the translation brings that line up to the top of the area.
    const QRectF view(0, page * area.height(), area.width(), area.height());
    // The saved state drops the shift and the clip again, so the next page does not add its shift
    // to this one.
    painter.save();
    painter.translate(area.left(), area.top() - view.top());
    painter.setClipRect(view);
    // Lines are drawn when they touch the clip: one that only touches the
    // page's edge belongs to the next or the previous page, and drawn here
    // too it would print twice (a clipped line is still text in the file).
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view.adjusted(0, 1, 0, -1);
    copy->documentLayout()->draw(&painter, context);
    painter.restore();
  }
  painter.end();
}

// --- Embedded objects

namespace {

bool ImageFormatAt(const QTextDocument& doc, int position, QTextImageFormat& format) {
  // The last character is the final paragraph mark, which cannot be a picture.
  if (position < 0 || position >= doc.characterCount() - 1) return false;
  if (doc.characterAt(position) != QChar::ObjectReplacementCharacter) return false;
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // A cursor reports the format of the character before it, so it has to stand one past the
  // picture.
  c.setPosition(position + 1);
  const QTextCharFormat f = c.charFormat();
  if (!f.isImageFormat()) return false;
  format = f.toImageFormat();
  return true;
}

QImage ResourceImage(const QTextDocument& doc, const QString& name) {
  const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(name));
  // Qt may hold the resource as a pixmap or as an image; if it is neither, a null image comes
  // back.
  return v.typeId() == QMetaType::QPixmap ? v.value<QPixmap>().toImage() : v.value<QImage>();
}

QString NewPictureName(QTextDocument& doc, const QImage& image) {
  // Shared by the memos of the process and atomic, so two documents do not give out the same name,
  // and a picture copied between them does not meet another one under its name.
  static std::atomic<unsigned> counter{0};
  const QString name = QStringLiteral("memopict:%1").arg(++counter);
  doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
  return name;
}

// A new format for one object, as an edit of its own; `keep_modified`
// leaves the document's modified flag as it was.
void SetFormatAt(QTextDocument& doc, int position, const QTextImageFormat& format,
                 bool keep_modified) {
  const bool modified = doc.isModified();
  QTextCursor c(&doc);
  c.setPosition(position);
  c.setPosition(position + 1, QTextCursor::KeepAnchor);
  // Replaces the whole format, so the caller must pass the one it read, with its changes made in
  // it.
  c.setCharFormat(format);
  if (keep_modified) doc.setModified(modified);
}

// A linked picture's file as a local path: a plain path or a file URL.
QString LocalSource(const QString& source) {
  const QUrl url(source);
  if (url.isLocalFile()) return url.toLocalFile();
  // A scheme of one letter is a drive letter, as in C:/a.bmp, and the source is then a path.
  // Longer schemes other than file give an empty string, which UpdateObject refuses.
  return url.scheme().size() > 1 ? QString() : source;
}

}  // namespace

std::vector<int> TCustomMemo::ObjectPositions() const {
  std::vector<int> positions;
  for (QTextBlock b = doc_->document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().isImageFormat())
        for (int i = 0; i < f.length(); ++i) positions.push_back(f.position() + i);
    }
  return positions;
}

int TCustomMemo::ObjectCount() const { return static_cast<int>(ObjectPositions().size()); }

bool TCustomMemo::ObjectAt(int position, TMemoObject& object) const {
  QTextImageFormat f;
  if (!ImageFormatAt(doc_->document, position, f)) return false;
  object = TMemoObject{};
  object.Position = position;
  const QImage image = ResourceImage(doc_->document, f.name());
  // A width or height that the format does not give falls back to the picture's own size in
  // pixels.
  object.Size.cx = static_cast<int>(std::lround(f.width() > 0 ? f.width() : image.width()));
  object.Size.cy = static_cast<int>(std::lround(f.height() > 0 ? f.height() : image.height()));
  object.Format = f.stringProperty(detail::kPictureFormatProperty).toStdString();
  object.ClassName = f.stringProperty(detail::kObjectClassProperty).toStdString();
  object.LinkSource = f.stringProperty(detail::kLinkSourceProperty).toStdString();
  object.Linked = !object.LinkSource.empty();
  object.LinkAutomatic = !f.boolProperty(detail::kLinkManualProperty);
  // The content name is stored only while an icon stands in for the picture, so its presence marks
  // the icon state.
  object.Aspect = f.hasProperty(detail::kContentNameProperty) ? kAspectIcon : kAspectContent;
  return true;
}

bool TCustomMemo::ObjectPicture(int position, TBitmap& picture) const {
  QTextImageFormat f;
  if (!ImageFormatAt(doc_->document, position, f)) return false;
  // In the icon state the format's name is the icon's, and the real picture is found under the
  // content name.
  const QString name = f.hasProperty(detail::kContentNameProperty)
                           ? f.stringProperty(detail::kContentNameProperty)
                           : f.name();
  const QImage image = ResourceImage(doc_->document, name);
  if (image.isNull()) return false;
  picture.SetImage(image);
  return true;
}

bool TCustomMemo::SetObjectAspect(int position, int aspect, const TBitmap* icon) {
  QTextImageFormat f;
  if (!ImageFormatAt(doc_->document, position, f)) return false;
  const bool iconic = f.hasProperty(detail::kContentNameProperty);
  // Already in the wanted state, so nothing is done. Running the icon branch twice would store the
  // icon's name as the content and lose the picture.
  if ((aspect == kAspectIcon) == iconic) return true;
  if (aspect == kAspectIcon) {
    QImage image = icon && icon->Width() > 0 ? icon->Image() : QImage();
    // Without an icon the picture itself is scaled to fit 32 by 32 with its proportions kept: 200
    // by 100 becomes 32 by 16.
    if (image.isNull())
      image = ResourceImage(doc_->document, f.name())
                  .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return false;
    // The name and size of the content are put aside before the icon's take their place; the other
    // branch restores them from here.
    f.setProperty(detail::kContentNameProperty, f.name());
    f.setProperty(detail::kContentWidthProperty, f.width());
    f.setProperty(detail::kContentHeightProperty, f.height());
    f.setName(NewPictureName(doc_->document, image));
    f.setWidth(image.width());
    f.setHeight(image.height());
  } else {
    // The stored values are read back before the properties are cleared below.
    f.setName(f.stringProperty(detail::kContentNameProperty));
    f.setWidth(f.doubleProperty(detail::kContentWidthProperty));
    f.setHeight(f.doubleProperty(detail::kContentHeightProperty));
    f.clearProperty(detail::kContentNameProperty);
    f.clearProperty(detail::kContentWidthProperty);
    f.clearProperty(detail::kContentHeightProperty);
  }
  // Switching between icon and content is a matter of display, so the modified flag is kept.
  SetFormatAt(doc_->document, position, f, true);
  return true;
}

// Only an object that already is a link can get a new source. The picture shown stays the same
// until UpdateObject reads the file.
bool TCustomMemo::SetObjectLinkSource(int position, const std::string& source) {
  QTextImageFormat f;
  if (!ImageFormatAt(doc_->document, position, f) || !f.hasProperty(detail::kLinkSourceProperty))
    return false;
  f.setProperty(detail::kLinkSourceProperty, QString::fromStdString(source));
  SetFormatAt(doc_->document, position, f, false);
  return true;
}

bool TCustomMemo::SetObjectLinkAutomatic(int position, bool automatic) {
  QTextImageFormat f;
  if (!ImageFormatAt(doc_->document, position, f) || !f.hasProperty(detail::kLinkSourceProperty))
    return false;
  // The property marks a manual link, and its absence an automatic one, which is what ObjectAt
  // reports.
  if (automatic)
    f.clearProperty(detail::kLinkManualProperty);
  else
    f.setProperty(detail::kLinkManualProperty, true);
  SetFormatAt(doc_->document, position, f, false);
  return true;
}

// Reads a linked picture again from its file. The document is touched only after the image has
// been decoded, so a failure leaves the old picture in place.
bool TCustomMemo::UpdateObject(int position) {
  QTextImageFormat f;
  if (!ImageFormatAt(doc_->document, position, f)) return false;
  const QString path = LocalSource(f.stringProperty(detail::kLinkSourceProperty));
  // Only a picture file on this computer, named in full, is read again:
  // a document names its links, and nothing of the network is fetched.
  const QFileInfo file(path);
  if (path.isEmpty() || !file.isAbsolute() || !file.isFile()) return false;
  QImageReader reader(path);
  const QSize size = reader.size();
  // The size comes from the file's header, before the pixels are decoded. The limit is 16 << 20 =
  // 16777216: 4096 by 4096 just passes, 5000 by 4000 does not. The product is taken in 64 bits
  // because it can exceed an int.
  if (!size.isValid() || qint64{size.width()} * size.height() > kMaxLinkedPixels) return false;
  const QImage image = reader.read();
  if (image.isNull()) return false;
  const bool iconic = f.hasProperty(detail::kContentNameProperty);
  // The picture keeps its width on the page; its height follows the new one.
  const double width = iconic ? f.doubleProperty(detail::kContentWidthProperty) : f.width();
  const double shown = width > 0 ? width : image.width();
  const QString name = NewPictureName(doc_->document, image);
  // Shown 300 wide, a new image of 600 by 400 gets a height of 300 * 400 / 600 = 200. The image is
  // not null here, so its width is not zero.
  const double height = shown * image.height() / image.width();
  // In the icon state the content behind the icon is renewed, while the icon and its size stay on
  // the page.
  if (iconic) {
    f.setProperty(detail::kContentNameProperty, name);
    f.setProperty(detail::kContentWidthProperty, shown);
    f.setProperty(detail::kContentHeightProperty, height);
  } else {
    f.setName(name);
    f.setWidth(shown);
    f.setHeight(height);
  }
  f.setProperty(detail::kPictureFormatProperty, QString::fromLatin1(reader.format()).toUpper());
  SetFormatAt(doc_->document, position, f, false);
  return true;
}

bool TCustomMemo::InsertObject(const TBitmap& picture) {
  // An empty bitmap is refused before the protection question, so no handler is asked about an
  // insertion that cannot happen.
  if (picture.Width() <= 0 || picture.Height() <= 0) return false;
  const QTextCursor c = TMemoAccess::Cursor(*this);
  if (!MayEdit(EM_REPLACESEL, c.selectionStart(), c.selectionEnd())) return false;
  TMemoAccess::InsertPicture(*this, picture.Image(), QStringLiteral("BMP"));
  return true;
}

// Does not ask about protected text itself; InsertObject and the paste in TMemoEdit do so before
// they call it.
void TMemoAccess::InsertPicture(TCustomMemo& memo, const QImage& image, const QString& format) {
  QTextDocument& doc = memo.doc_->document;
  QTextImageFormat f;
  // The image is registered under its name first, because the layout looks it up by that name once
  // the character is inserted.
  f.setName(NewPictureName(doc, image));
  f.setWidth(image.width());
  f.setHeight(image.height());
  f.setProperty(detail::kPictureFormatProperty, format);
  QTextCursor c = Cursor(memo);
  // Removing the selection and inserting the picture make one undo step.
  c.beginEditBlock();
  c.removeSelectedText();
  c.insertImage(f);
  c.endEditBlock();
  SetCursor(memo, c);
}

}  // namespace plat
