/*
 * Drains the waiting messages of one window and hands out the id of the progress message,
 * registered on first use.
 */
#include "core/window_utils.h"

#include <atomic>

namespace XCore::WinUtils {

namespace {

// 0 means not registered yet, so a registration that yields 0 is tried again on the next call.
std::atomic<plat::UINT> g_progress{0};

}  // namespace

bool PumpWindowMessage(plat::HWND wnd, plat::TMsg& msg) {
  if (!wnd || !plat::PeekMessage(msg, wnd, 0, 0, plat::PM_REMOVE)) return false;
  if (msg.message == plat::WM_QUIT)
    plat::EndMessageLoop(static_cast<int>(msg.wParam));
  else
    plat::DispatchMessage(msg);
  return true;
}

void PumpWindowMessages(plat::HWND wnd) {
  plat::TMsg msg;
  while (PumpWindowMessage(wnd, msg)) {
  }
}

plat::UINT XMProgress() {
  plat::UINT id = g_progress.load(std::memory_order_acquire);
  if (!id) {
    id = plat::RegisterWindowMessage("XM_Progress");
    g_progress.store(id, std::memory_order_release);
  }
  return id;
}

}  // namespace XCore::WinUtils
