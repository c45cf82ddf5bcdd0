// The installer's questions to the programs it replaces: whether one still
// holds its single-instance mutex, and messages to their windows, which the
// message queue finds across the user's programs; and the program the
// desktop opens a kind of file or address with.
#pragma once

#include <string>
#include <vector>

#include "installer/install_script.h"
#include "platform/key_store.h"
#include "platform/message_queue.h"

namespace XInstallV::Windows {

// True when a non-empty line of `names` names a mutex that some process
// holds ("Local\" names as the programs take them).
bool AnyMutexExists(const std::string& names);

// The windows of the user's other programs with that class and title (each
// test skipped when its text is empty); the installer's own are never asked.
std::vector<plat::HWND> FindWindowsByClassCaption(const std::string& class_name,
                                                  const std::string& title);

// Sends (with a pause after each), sends with a time-out or posts the message
// to each found window; true when one got it.
bool MessageToWindows(const std::vector<plat::HWND>& windows, TXUIMessageOptions mode,
                      plat::UINT msg, plat::WPARAM wparam, plat::LPARAM lparam,
                      uint32_t timeout_ms);

// Asks the programs whose message window has a title among the lines of
// `titles` to close (the activation message, first parameter 2); true when
// any window was reached.
bool CloseRunningInstances(const std::string& titles);

// The program the desktop opens a file type with ("http", "mailto", ".txt"
// or a MIME type) and its fixed arguments, by the associations of a root:
// HKEY_CURRENT_USER the user's own, HKEY_CLASSES_ROOT the system's; false
// for another root or when none is set or installed.
bool FindAssociatedProgram(plat::HKEY root, const std::string& file_type, std::string& program,
                           std::string& arguments);
// The user's association first, then the system's.
bool FindAssociatedProgramAnyRoot(const std::string& file_type, std::string& program,
                                  std::string& arguments);

}  // namespace XInstallV::Windows
