/*
 * Maps each TCursorShape to the Qt cursor number; a value outside the enum gives the arrow.
 */
#include "platform/cursors.h"

#include <Qt>

namespace plat {

int CursorShape(TCursorShape shape) {
  switch (shape) {
    case TCursorShape::csOpenHand: return Qt::OpenHandCursor;
    case TCursorShape::csPointingHand: return Qt::PointingHandCursor;
    case TCursorShape::csCross: return Qt::CrossCursor;
  }
  return Qt::ArrowCursor;
}

}  // namespace plat
