// The memo's document for the platform's own sources (rich text reading,
// writing and rendering); nothing above the platform includes this.
#pragma once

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
};

}  // namespace plat
