// The part of the message queue that reaches other programs of the same user:
// their hidden windows are found by class and title and get sent and posted
// messages (WM_COPYDATA with its data), and registered message names get the
// same id in every program. Each program that titles a window answers on a
// Unix socket of its own in the user's private runtime folder (mode 0700, and
// the peer's user is checked), so nothing listens where another user can
// reach it. The message queue calls in here; programs use its functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_queue.h"

namespace plat::window_sharing {

// A window of another process: its process id in the high half.
bool IsRemote(HWND wnd);
// Starts answering other processes (once; called when a window gets a title).
void Publish();
// The first window of this process with that class and title; 0 when none.
HWND FindLocalWindow(const std::string& class_name, const std::string& title);
// The first window of another process with that class and title (empty texts
// match anything); 0 when none.
HWND FindRemote(const std::string& class_name, const std::string& title);
// The first such window of each other process.
std::vector<HWND> FindRemoteAll(const std::string& class_name, const std::string& title);
// A message to a window of another process, waited for at most `timeout_ms`
// (-1: no limit); false when it could not be delivered or was not answered.
bool SendRemote(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, int64_t timeout_ms,
                LRESULT* result);
bool PostRemote(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);

// The id of a registered message name (lower-cased) from the table that the
// user's programs share: the id already listed there, else the first id from
// `first` on (wrapping within 0xC000..0xFFFF) that is listed for no other
// name, which is then added. 0 when the table cannot be used.
UINT SharedMessageId(const std::string& key, UINT first);

}  // namespace plat::window_sharing
