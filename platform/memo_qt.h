// The memo's document for the platform's own sources (rich text reading,
// writing and rendering); nothing above the platform includes this.
#pragma once

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/memo.h"

namespace plat {

struct TMemoAccess {
  static QTextDocument& Document(TCustomMemo& memo);
  // The cursor that holds the selection (the widget's while there is one).
  static QTextCursor Cursor(const TCustomMemo& memo);
  static void SetCursor(TCustomMemo& memo, const QTextCursor& cursor);
  static void Painted(TCustomMemo& memo) { memo.Painted(); }
  static bool MayEdit(TCustomMemo& memo, UINT cause, int start, int end) {
    return memo.MayEdit(cause, start, end);
  }
  static bool AcceptingData(TCustomMemo& memo, bool drop) { return memo.AcceptingData(drop); }
  static bool InsertingObject(TCustomMemo& memo, int position) {
    return memo.InsertingObject(position);
  }
  static bool ObjectsAllowed(const TCustomMemo& memo) { return memo.ObjectsAllowed(); }
  // The clipboard now holds what the memo copied, with that many objects.
  static void Copied(TCustomMemo& memo, int objects);
  // A picture as an object at the selection, in place of the selected text.
  static void InsertPicture(TCustomMemo& memo, const QImage& image, const QString& format);
};

}  // namespace plat
