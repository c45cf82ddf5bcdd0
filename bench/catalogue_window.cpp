// Opens the catalogue window offscreen with many entries (each with picture,
// rich text and two actions) and prints the time from the request to show it
// until its first paint is done. Usage: catalogue_window [ENTRIES] (default
// 200); without a display, run it with QT_QPA_PLATFORM=offscreen.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "online/net_toc_dialog.h"
#include "online/testing/test_catalogue.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/testing/gui_testing.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::stoi(argv[1]) : 200;
  plat::Application().Initialize();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  for (int run = 0; run < 3; ++run) {
    plat::Owned<TXNetTocDialog> dialog(
        plat::New<TXNetTocDialog>(static_cast<plat::TComponent*>(nullptr)));
    dialog->optShowGroups = true;
    online::testing::FillManyEntries(dialog->Catalogue(), entries);
    const auto start = Clock::now();
    dialog->Show();
    const double shown = Ms(start);
    plat::TBitmap picture;
    plat::testing::GrabControl(*dialog->Form(), picture);
    const double painted = Ms(start);
    std::printf("run %d: %d entries: shown %8.1f ms, first paint done %8.1f ms\n", run + 1, entries,
                shown, painted);
    dialog->Close(plat::mrOk);
  }
  return 0;
}
