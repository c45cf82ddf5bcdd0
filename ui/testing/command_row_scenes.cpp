/*
 * Registers two scenes for each command-row class, one per resolution. The static registrars run
 * before main and store only a closure; the form is built when the scene is asked for. A build
 * switches the global screen resolution and the shared fonts, makes the form and its row, then
 * switches both back.
 */
#include "ui/testing/command_row_scenes.h"

#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/screen_metrics.h"
#include "platform/screen.h"
#include "platform/testing/scenes.h"
#include "ui/base_forms.h"
#include "ui/command_rows.h"
#include "ui/shared_fonts.h"

namespace ui::testing {

namespace {

// A dialog-sized form with the row at its bottom, built at `ppi`.
plat::TCustomForm* BuildRow(const plat::TClass& cls, int ppi) {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  // The shared fonts made anew, as a screen of that resolution gives them.
  plat::SetScreenPixelsPerInchForTesting(ppi);
  // Fonts already made would keep the sizes of the earlier resolution, so they are dropped before
  // they are made again.
  XSkinData::FinalizeSharedFontsUnit();
  XSkinData::InitSharedFonts();
  auto* form = plat::New<TXWinForm>(nullptr);
  form->SetCaption(cls.ClassName());
  form->SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  form->SetClientSize(XCore::Screen::Scaled(451), XCore::Screen::Scaled(80));
  // Has to happen while the scene's resolution is still set, since the row is scaled by it.
  TXCommandFrame* row = TXCommandFrame::CreateScaled(cls, form, true);
  row->SetParent(form);
  row->SetDefaultButton(1);
  plat::SetScreenPixelsPerInchForTesting(0);
  // The fonts are made once more, so that the next scene doesn't inherit this resolution.
  XSkinData::FinalizeSharedFontsUnit();
  XSkinData::InitSharedFonts();
  return form;
}

struct Registrar {
  Registrar(const plat::TClass& cls, const std::string& name) {
    for (int ppi : {96, 120}) {
      // The closure outlives this constructor, so it keeps the address of the class object, which
      // is static, and its own copy of the resolution.
      const plat::testing::TSceneRegistrar scene("row_" + name + "_" + std::to_string(ppi),
                                                 [c = &cls, ppi] { return BuildRow(*c, ppi); });
    }
  }
};

const Registrar ok_row(TXCmdOK::StaticClass(), "ok");
const Registrar close_row(TXCmdClose::StaticClass(), "close");
const Registrar continue_row(TXCmdContinue::StaticClass(), "continue");
const Registrar yes_no(TXCmdYesNo::StaticClass(), "yes_no");
const Registrar stop_continue(TXCmdStopContinue::StaticClass(), "stop_continue");
const Registrar back_exit(TXCmdBackExit::StaticClass(), "back_exit");
const Registrar run_row(TXCmdRunOpenFolderCancel::StaticClass(), "run_open_folder_cancel");
const Registrar open_row(TXCmdOpenOpenFolderCancel::StaticClass(), "open_open_folder_cancel");

}  // namespace

void LinkCommandRowScenes() {}

}  // namespace ui::testing
