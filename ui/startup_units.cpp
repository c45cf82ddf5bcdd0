/*
 * Holds the window layer's units as rows of a step, a name and two functions, one to start the
 * unit and one to end it, and copies the rows to a start-up table. The functions are only stored
 * as pointers here; none of them runs until the table calls it.
 */
#include "ui/startup_units.h"

#include "ui/buttons.h"
#include "ui/control_skin.h"
#include "ui/group_panels.h"
#include "ui/help_dialog.h"
#include "ui/image_skin.h"
#include "ui/indicators.h"
#include "ui/list_view.h"
#include "ui/message_dialog.h"
#include "ui/observable_forms.h"
#include "ui/panels.h"
#include "ui/shared_fonts.h"
#include "ui/skin_data.h"
#include "ui/window_utils.h"

namespace ui {

const std::vector<XCore::Startup::TXUnit>& UIUnits() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. From the style skins on, the rows stand in rising order of step. Several rows share
  // stSkinData or stForms, so the step alone does not order those.
  static const std::vector<XCore::Startup::TXUnit> units = {
      {XCore::Startup::stWindowUtils, "XCore.WinUtils", &XCore::WinUtils::InitializeWindowUnit,
       &XCore::WinUtils::FinalizeWindowUnit},
      {stStyleSkins, "XPulse.VCL.Skins", &XPulse::VCL::Skins::InitializeUnit,
       &XPulse::VCL::Skins::FinalizeUnit},
      {stImageSkin, "XPulse.Skin", &XPulse::Skin::InitializeImageSkinUnit,
       &XPulse::Skin::FinalizeImageSkinUnit},
      {stSkinWinData, "XPulse.Skin.Data.Win", &XPulse::Skin::InitializeSkinWinDataUnit,
       &XPulse::Skin::FinalizeSkinWinDataUnit},
      {stSkinData, "XSkinData fonts", &XSkinData::InitializeSharedFontsUnit,
       &XSkinData::FinalizeSharedFontsUnit},
      {stSkinData, "XSkin", &XSkin::InitializeUnit, &XSkin::FinalizeUnit},
      {stButtons, "XPulse.VCL.Buttons", &XPulse::VCL::Buttons::InitializeUnit,
       &XPulse::VCL::Buttons::FinalizeUnit},
      {stForms, "XForms", &XForms::InitializeMessageDialogUnit, &XForms::FinalizeMessageDialogUnit},
      {stForms, "XPulse.VCL.Forms", &XPulse::VCL::Forms::InitializeUnit,
       &XPulse::VCL::Forms::FinalizeUnit},
      {stForms, "XPulse.VCL.Dlgs.Help", &XPulse::VCL::Dlgs::Help::InitializeUnit,
       &XPulse::VCL::Dlgs::Help::FinalizeUnit},
      {stPanels, "XPulse.VCL.Panels", &XPulse::VCL::Panels::InitializeUnit,
       &XPulse::VCL::Panels::FinalizeUnit},
      {stExtControls, "XExtCtrls", &XExtCtrls::InitializeUnit, &XExtCtrls::FinalizeUnit},
      {stIndicators, "XPulse.VCL.Indicators", &XPulse::VCL::Indicators::InitializeUnit,
       &XPulse::VCL::Indicators::FinalizeUnit},
      {stLists, "XPulse.VCL.Lists", &XPulse::VCL::Lists::InitializeUnit,
       &XPulse::VCL::Lists::FinalizeUnit},
  };
  return units;
}

// Adds each row on every call without looking at what the table already holds, so one call per
// table is meant.
void AddUIUnits(XCore::Startup::TXUnitTable& table) {
  for (const auto& unit : UIUnits())
    table.Add(unit.Step, unit.Name, unit.Initialize, unit.Finalize);
}

}  // namespace ui
