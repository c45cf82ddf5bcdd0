// Small window utilities shared by controls and forms. Here: the message pump
// for one window, with which a dialog keeps itself alive while work runs
// without returning to the loop, and the registered progress message. (Text
// measuring, coordinate conversions and cursors belong to the UI.)
#pragma once

#include "platform/message_queue.h"

namespace XCore::WinUtils {

// Removes one waiting message of `wnd` from the thread's queue: a quit
// message ends the loop (it is consumed, not posted again); any other is
// dispatched. False when none was waiting. Messages of other windows stay.
bool PumpWindowMessage(plat::HWND wnd, plat::TMsg& msg);
// PumpWindowMessage until none is waiting.
void PumpWindowMessages(plat::HWND wnd);

// The registered window message "XM_Progress".
plat::UINT XMProgress();

}  // namespace XCore::WinUtils
