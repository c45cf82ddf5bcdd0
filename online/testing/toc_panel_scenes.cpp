/*
 * Builds a form with the catalogue panels for registered scenes, without the catalogue dialog
 * around them. Shared skins, arrows and fonts are prepared first, then a catalogue owned by the
 * form is filled, and last the panels are given that catalogue to show. The local helpers wrap the
 * shared builders and repeat texts in the current language. The scenes differ in the number of
 * extra offers, which decides whether the panels outgrow their box.
 */
#include "online/testing/toc_panel_scenes.h"

#include <string>

#include "core/language_table.h"
#include "online/net_toc_panels.h"
#include "online/testing/toc_panel_builders.h"
#include "platform/forms.h"
#include "platform/testing/scenes.h"
#include "ui/control_skin.h"
#include "ui/group_panels.h"
#include "ui/shared_fonts.h"

namespace online::testing {
namespace {

// The catalogue the panels show lives as long as the form.
class TSceneCatalogue : public plat::TComponent {
  PLAT_CLASS(TSceneCatalogue, plat::TComponent)

 public:
  TSceneCatalogue() = default;
  explicit TSceneCatalogue(plat::TComponent* owner) : plat::TComponent(owner) {}
  TXTocCollection Catalogue;
  TXTocGroupCollection Groups;
};

// Stores the text under language 9 and under the current one, so the scene reads the same
// whichever language is active. If the current one is 9, the second call sets the same text again.
void SetTexts(TXStringCollection<>* texts, const std::string& text) {
  texts->SetText(9, text);
  texts->SetText(XPulse::Lg::CurrentLgID(), text);
}

TXTocItem* Entry(TXTocCollection& catalogue, const std::string& name, const std::string& group,
                 double date, const std::string& rtf) {
  // The rich text is held back from AddEntry and set below, so that it reaches both languages. The
  // caption "Caption of NAME" is set for language 9 alone.
  TXTocItem* entry = AddEntry(catalogue, name, group, date);
  if (!rtf.empty()) SetTexts(entry->Rtf(), rtf);
  return entry;
}

TXTocActionItem* Action(TXTocItem& entry, const std::string& name, const std::string& caption,
                        TXHitType hit, int control_type = 0) {
  TXTocActionItem* action = AddAction(entry, name, caption, hit, control_type);
  SetTexts(action->LocCaption(), caption);
  return action;
}

void Group(TXTocCollection& catalogue, const std::string& name, const std::string& caption,
           double date) {
  AddGroupEntry(catalogue, name, caption, date);
  // AddGroupEntry returns nothing, so the new entry is fetched as the last in the collection.
  SetTexts(catalogue.Items(catalogue.Count() - 1)->Caption(), caption);
}

// `more_offers` plain entries after the others make the catalogue taller than its box.
plat::TCustomForm* BuildTocPanels(int more_offers) {
  // These checks let further scenes be built in the same process without initialising the skins
  // and arrows twice.
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  if (!XExtCtrls::RollUpArrow(false)) XExtCtrls::InitializeUnit();
  XSkinData::InitSharedFonts();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Catalogue panels");
  form->SetClientSize(500, 362);
  // The form owns this component, so the catalogue and groups outlive this function. As locals
  // they would leave the panels with dangling pointers.
  auto* data = plat::New<TSceneCatalogue>(form);
  TXTocCollection& catalogue = data->Catalogue;

  Group(catalogue, "news", "News", 46000);
  // Service texts with markup characters show as they stand.
  Group(catalogue, "offers", "Offers & <b>Deals</b>", 45000);
  TXTocItem* welcome = Entry(catalogue, "welcome", "news", 46010,
                             "{\\rtf1\\ansi\\fs18 {\\b\\fs24 Welcome to Keldane}\\par "
                             "Photos, videos and music come back from cards and drives.\\par}");
  Action(*welcome, "hide", "Do not show this again", xhtCustom);
  TXTocItem* pro = Entry(catalogue, "pro", "offers", 45010,
                         "{\\rtf1\\ansi\\fs18 {\\b\\fs24 Keldane Pro}\\par "
                         "Recovers whole folders at once and images damaged cards before "
                         "the scan, so that nothing more is lost while you work.\\par "
                         "{\\i A free trial shows what it finds.}\\par}");
  SetPicture(*pro, 100, 75);
  // Names the "trial" action added next, so the two must stay the same.
  pro->ImageAction = "trial";
  Action(*pro, "trial", "Download the trial", xhtDownload);
  Action(*pro, "updates", "Tell me about updates && offers", xhtCustom, 1);
  Action(*pro, "site", "Visit the web site", xhtWeb);
  // No rich text here: this entry covers a panel with a picture and a link.
  TXTocItem* card = Entry(catalogue, "card", "offers", 45005, "");
  SetPicture(*card, 140, 60);
  Action(*card, "shop", "Buy a card reader <USB 3> & save", xhtWeb);
  for (int i = 0; i < more_offers; ++i) {
    const std::string n = std::to_string(i + 1);
    // Dates fall from 45000, so four offers end at 44997 and are all older than "pro" and "card".
    Entry(catalogue, "offer" + n, "offers", 45000 - i,
          "{\\rtf1\\ansi\\fs18 {\\b\\fs24 Offer " + n + "}\\par A card of the month.\\par}");
  }

  auto* box = plat::New<TXINetTocPanelsBox>(form);
  box->SetParent(form);
  // Leaves a margin of 6 on every side of the 500 x 362 client area: 500 - 12 = 488 and 362 - 12 =
  // 350.
  box->SetBounds(6, 6, 488, 350);
  box->SetColor(plat::clWhite);
  TXINetTocPanels* panels = box->Panels();
  panels->SetColumns(0);
  panels->SetFullWidth(true);
  panels->LinkAlign = TXTocLinkAlign::talText;
  // Receives the addresses of the catalogue and groups held by `data`; columns, width and link
  // alignment are set beforehand.
  panels->ShowItems(&catalogue, &data->Groups, {}, {}, true);
  return form;
}

const plat::testing::TSceneRegistrar toc_panels("online_toc_panels",
                                                [] { return BuildTocPanels(0); });
// Taller than its box: the scroll bar shows.
const plat::testing::TSceneRegistrar toc_panels_scrolled("online_toc_panels_scrolled",
                                                         [] { return BuildTocPanels(4); });

}  // namespace

// Gives other code a symbol to refer to, which keeps this object and its static registrars in the
// linked program.
void LinkTocPanelScenes() {}

}  // namespace online::testing
