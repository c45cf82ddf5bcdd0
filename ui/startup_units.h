// The window layer's units in the start-up table, each at the step after the
// units it uses: a program with windows adds them before it runs
// XCore::Startup::InitializeUnits.
#pragma once

#include "core/startup.h"

namespace ui {

// Steps after the framework core's own.
enum : int {
  stStyleSkins = 30,   // the style-skin registry with "Windows"
  stImageSkin = 31,    // the image skin with the shared empty box
  stSkinWinData = 32,  // the standard pictures
  stSkinData = 33,     // the shared fonts and the skin data's skins
  stButtons = 34,      // the buttons' style hooks
  stForms = 35,        // the observable forms' style hook
  stPanels = 40,       // the group box's and scroll box's style hooks
  stExtControls = 41,  // the group panels' roll-up arrows
  stIndicators = 42,   // the progress bars' marquee hook
  stLists = 43,        // the list views' style hook
};

// The window layer's units.
const std::vector<XCore::Startup::TXUnit>& UIUnits();
// Adds them to the table (the process-wide one when none is given).
void AddUIUnits(XCore::Startup::TXUnitTable& table = XCore::Startup::Units());

}  // namespace ui
