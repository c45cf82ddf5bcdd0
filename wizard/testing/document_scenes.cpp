/*
 * Turns documents stored as RTF in the language pack into pictures on a form. PackDocument reads
 * the built-in pack into a project and copies out one document by name; BuildDocument renders that
 * text to a bitmap and shows it in an image of the bitmap's height. Three static registrars offer
 * the results as scenes.
 */
#include "wizard/testing/document_scenes.h"

#include <algorithm>

#include "core/language_pack.h"
#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/testing/scenes.h"
#include "ui/rich_edit.h"
#include "wizard/language_data.h"

namespace wizard::testing {

std::string PackDocument(const std::string& name) {
  XPulse::Lg::RegisterLanguageClasses();
  plat::Owned<TlgData> data(plat::New<TlgData>());
  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  project->AppID = 7000;
  project->AppVer = 500;
  std::string rtf;
  if (!XPulse::Lg::ReadLanguagePack(*data->lgStream()->Data()->DataStream(), *project)) return rtf;
  for (int i = 0; i < project->Documents().Count(); ++i) {
    auto* doc = static_cast<TXBI*>(project->Documents().Items(i));
    // The loop does not stop at a match, so the last of several documents with one name would win.
    if (doc->Name() != name) continue;
    plat::TMemoryStream* s = doc->Data()->DataStream();
    rtf.assign(reinterpret_cast<const char*>(s->Memory()), size_t(s->Size()));
  }
  return rtf;
}
namespace {

constexpr int kWidth = 560;

plat::TCustomForm* BuildDocument(const std::string& name) {
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption(name);
  form->SetColor(plat::clWindow);
  const std::string rtf = PackDocument(name);
  plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
  RenderRtfToBitmap(form, rtf, *bitmap, kWidth, 4000, 12, 12, 12, 12);
  // The form is never lower than 40 pixels, even when the bitmap is.
  form->SetClientSize(kWidth, std::max(bitmap->Height(), 40));
  auto* image = plat::New<plat::TImage>(form);
  image->SetParent(form);
  image->SetBounds(0, 0, kWidth, bitmap->Height());
  // Moving gives the bitmap away, so its height has to be read for the sizes above first.
  image->Picture().SetGraphic(std::move(bitmap));
  return form;
}

const plat::testing::TSceneRegistrar help("document_vlmhelp",
                                          [] { return BuildDocument("vlmhelp"); });
const plat::testing::TSceneRegistrar card("document_vlmcardhelp",
                                          [] { return BuildDocument("vlmcardhelp"); });
const plat::testing::TSceneRegistrar license("document_vlmlicense",
                                             [] { return BuildDocument("vlmlicense"); });

}  // namespace

void LinkDocumentScenes() {}

}  // namespace wizard::testing
