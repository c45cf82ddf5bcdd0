// The seam between the controls and the GUI toolkit's widgets: the widget
// that paints through a control, the event bridge, and the application
// object made on first need. Only the platform's own sources include this.
#pragma once

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "platform/controls.h"
#include "platform/graphics_qt.h"

namespace plat::detail {

// Makes the toolkit's application (and joins the main thread's queue to its
// event loop) when there is none yet.
void EnsureGui();

// A plain widget whose paint event becomes the control's WM_PAINT; the second
// parameter of that message is the QPainter, valid during the call.
class TPaintWidget : public QWidget {
 public:
  explicit TPaintWidget(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A click belongs to the control under the mouse, as on the original
  // platform: it does not travel on to the parent's window.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Ties a fresh widget to its control: the event bridge and the look-up.
void AttachWidget(QWidget* widget, TControl* control);
// Deletes a widget of ours; while the widget is inside one of its own event
// handlers it is hidden and deleted after the handler.
void DeleteWidget(QWidget* widget);

// Delivers a message from the toolkit; an exception never crosses the toolkit
// (it goes to the application's handler). Answers the result.
LRESULT Deliver(TControl* control, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);

// The control under the pointer, if any.
TControl* MouseControl();
// The desktop's settings changed (the application's WM_SETTINGCHANGE).
void DesktopSettingChanged(int32_t flag, const char* section);

// Shows the control's popup menu at a screen point (WM_CONTEXTMENU).
void ShowPopupMenu(TComponent* menu, TControl* control, int x, int y);

inline LPARAM MakeLParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}
inline int LoWordX(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int HiWordY(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// Puts a widget at `r` unless it is there already.
inline void ApplyGeometry(QWidget* w, const TRect& r) {
  if (w->geometry() != QRect(r.Left, r.Top, r.Width(), r.Height()))
    w->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

}  // namespace plat::detail
