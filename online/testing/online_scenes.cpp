/*
 * Registers named scenes through static objects, each with a function that builds a form in a
 * fixed state. The download scenes start a dialog, set its texts by hand and pass its form to the
 * scene, with no network job involved. The catalogue scene fills a dialog with the test catalogue,
 * drops the obsolete entries and then shows it.
 */
#include "online/testing/online_scenes.h"

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "online/net_download_dialog.h"
#include "online/net_toc_dialog.h"
#include "online/online_texts.h"
#include "online/testing/test_catalogue.h"
#include "platform/testing/scenes.h"

namespace online::testing {
namespace {

using XCore::Strings::SafeFormat;

constexpr char kFile[] = "/home/anna/Downloads/KeldaneUpdate-7.2.run";

void LoadEnglish() {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
}

// A dialog started with `flags`, and its form handed over to the scene: the
// form then owns the dialog, so freeing the form frees both.
TXNetDownloadDialog* Started(int flags) {
  // Loads the texts first, so Progress and Rate, which look texts up, are called after Started.
  LoadEnglish();
  auto* d = plat::New<TXNetDownloadDialog>(static_cast<plat::TComponent*>(nullptr));
  d->Started(flags);
  return d;
}

plat::TCustomForm* HandOver(TXNetDownloadDialog* d) {
  TXNetDownloadDlg* form = d->DownloadForm();
  // The form leaves the dialog before the dialog enters the form; otherwise each would own the
  // other.
  d->RemoveComponent(form);
  form->InsertComponent(d);
  return form;
}

std::string Progress(const char* left, int64_t done, int64_t total, int percent) {
  using XPulse::Online::FormatKBOrMB;
  return SafeFormat(XPulse::Lg::GetText(online::kTxtNetProgress),
                    {std::string(left), FormatKBOrMB(900, done), FormatKBOrMB(900, total),
                     std::to_string(percent) + "%"});
}

std::string Rate(const char* rate) {
  return SafeFormat(XPulse::Lg::GetText(online::kTxtNetRate), {std::string(rate)});
}

const plat::testing::TSceneRegistrar marquee("download_dialog_marquee",
                                             [] { return HandOver(Started(9)); });

const plat::testing::TSceneRegistrar running("download_dialog_running", [] {
  TXNetDownloadDialog* d = Started(9);
  d->SetFileName(kFile);
  d->SetMarquee(false);
  // The figures agree: 1258291 of 3565158 bytes is 35.3 %, and the remaining 2306867 at about
  // 243520 a second take some 9 seconds.
  d->SetProgressText(Progress("0 min 9 s", 1258291, 3565158, 35));
  d->SetRateText(Rate("243.52"));
  d->SetPosition(343);
  return HandOver(d);
});

const plat::testing::TSceneRegistrar done("download_dialog_done", [] {
  TXNetDownloadDialog* d = Started(9 | 0x20);
  d->SetFileName(kFile);
  d->SetProgressText(SafeFormat(XPulse::Lg::GetText(online::kTxtNetSummary),
                                {XPulse::Online::FormatKBOrMB(900, 3565158), "0 min 14 s"}));
  // 3565158 bytes in 14 seconds is about 254654 a second, or 254.65 in thousands.
  d->SetRateText(Rate("254.65"));
  d->Finished(true, "");
  return HandOver(d);
});

// The catalogue window with the test catalogue; the form owns the dialog.
const plat::testing::TSceneRegistrar catalogue("catalogue_window", [] {
  LoadEnglish();
  auto* d = plat::New<TXNetTocDialog>(static_cast<plat::TComponent*>(nullptr));
  d->optShowGroups = true;
  online::testing::FillTestCatalogue(d->Catalogue(), "https://www.example.org/CardTool.sh");
  XPulse::Online::RemoveObsoleteTocItems(d->Catalogue());
  d->Show();
  plat::TCustomForm* form = d->Form();
  form->InsertComponent(d);
  return form;
});

}  // namespace

// Empty because the reference alone matters: a linker may leave out an unreferenced object from a
// static library, and its registrars with it.
void LinkOnlineScenes() {}

}  // namespace online::testing
