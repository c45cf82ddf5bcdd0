// The events of the application object by their types, apart from the
// window layer, so that the framework's message windows can hold and relay
// them without it: actions executed and updated, the program's activation,
// help, hints, the idle moment of the loop, minimise and restore, short-cut
// keys and changes of the desktop's settings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics.h"
#include "platform/message_queue.h"
#include "platform/method.h"

namespace plat {

class TBasicAction;
class TControl;

// An action about to run (or be updated); a handler that takes it sets
// Handled, and the action's own event does not run.
using TActionEvent = TMethod<void(TBasicAction* action, bool& handled)>;
// The loop has run out of messages; a handler that wants to be called again
// at once clears Done.
using TIdleEvent = TMethod<void(TObject* sender, bool& done)>;
// A help request (HELP_CONTEXT with the context number, HELP_COMMAND with
// the keyword's address); answers whether it was taken, and clears CallHelp
// when no help system should be asked after it.
using THelpEvent = TMethod<bool(uint16_t command, intptr_t data, bool& call_help)>;

inline constexpr uint16_t HELP_CONTEXT = 0x0001;
inline constexpr uint16_t HELP_COMMAND = 0x0102;

// What a hint about to be shown looks like; a handler may change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;  // the hint's top-left corner on the screen
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;  // the hint goes when the pointer leaves it
  TPoint CursorPos;  // the pointer, in the control's coordinates
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  std::string HintStr;
};
using TShowHintEvent = TMethod<void(std::string& hint_str, bool& can_show, THintInfo& info)>;

// A key message as the short-cut handlers see it: the virtual key and, in
// KeyData, the shift state.
struct TWMKey {
  UINT Msg = 0;
  uint16_t CharCode = 0;
  LPARAM KeyData = 0;
  LRESULT Result = 0;
};
using TShortCutEvent = TMethod<void(TWMKey& msg, bool& handled)>;

// The desktop's settings changed: Flag names what (the system's parameter
// numbers below), Section the part of the settings.
using TSettingChangeEvent =
    TMethod<void(TObject* sender, int32_t flag, const std::string& section, LRESULT& result)>;

inline constexpr int32_t SPI_SETNONCLIENTMETRICS = 0x002A;
inline constexpr int32_t SPI_SETWORKAREA = 0x002F;

}  // namespace plat
