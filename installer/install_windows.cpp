#include "installer/install_windows.h"

#include <chrono>
#include <thread>

#include "core/application.h"
#include "core/string_utils.h"
#include "platform/mime_associations.h"
#include "platform/named_mutex.h"

namespace XInstallV::Windows {

namespace {

constexpr auto kPauseAfterSend = std::chrono::milliseconds(100);
constexpr uint32_t kCloseTimeoutMs = 5000;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool AnyMutexExists(const std::string& names) {
  for (const std::string& name : Lines(names)) {
    if (plat::TNamedMutex::Exists(name)) return true;
  }
  return false;
}

std::vector<plat::HWND> FindWindowsByClassCaption(const std::string& class_name,
                                                  const std::string& title) {
  return plat::FindWindowsOfOthers(class_name, title);
}

bool MessageToWindows(const std::vector<plat::HWND>& windows, TXUIMessageOptions mode,
                      plat::UINT msg, plat::WPARAM wparam, plat::LPARAM lparam,
                      uint32_t timeout_ms) {
  bool reached = false;
  for (plat::HWND wnd : windows) {
    switch (mode) {
      case optmSend:
        // A plain send waits as long as the window takes.
        reached |= plat::SendMessageTimeout(wnd, msg, wparam, lparam, UINT32_MAX, nullptr);
        std::this_thread::sleep_for(kPauseAfterSend);
        break;
      case optmSendTimeout:
        reached |= plat::SendMessageTimeout(wnd, msg, wparam, lparam, timeout_ms, nullptr);
        std::this_thread::sleep_for(kPauseAfterSend);
        break;
      case optmPost: reached |= plat::PostMessage(wnd, msg, wparam, lparam); break;
    }
  }
  return reached;
}

bool CloseRunningInstances(const std::string& titles) {
  const plat::UINT activate = XPulse::App::CVMActivateApplication();
  if (activate == 0) return false;
  bool reached = false;
  for (const std::string& title : Lines(titles)) {
    reached |= MessageToWindows(FindWindowsByClassCaption("TPUtilWindow", title), optmSendTimeout,
                                activate, 2, 0, kCloseTimeoutMs);
  }
  return reached;
}

bool FindAssociatedProgram(plat::HKEY root, const std::string& file_type, std::string& program,
                           std::string& arguments) {
  plat::TAssociationScope scope;
  if (root == plat::HKEY_CURRENT_USER)
    scope = plat::TAssociationScope::User;
  else if (root == plat::HKEY_CLASSES_ROOT)
    scope = plat::TAssociationScope::System;
  else
    return false;
  return plat::FindDefaultApplication(scope, plat::MimeTypeOfFileType(file_type), program,
                                      arguments);
}

bool FindAssociatedProgramAnyRoot(const std::string& file_type, std::string& program,
                                  std::string& arguments) {
  return FindAssociatedProgram(plat::HKEY_CURRENT_USER, file_type, program, arguments) ||
         FindAssociatedProgram(plat::HKEY_CLASSES_ROOT, file_type, program, arguments);
}

}  // namespace XInstallV::Windows
