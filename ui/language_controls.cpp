/*
 * Fills a menu item or a combo box with the languages the wizard offers, marks the current one,
 * and turns a clicked control back into an index. The wizard reaches these functions through the
 * hooks installed at the end. Controls and wizard share nothing but that index, so entries must be
 * added one per language and in the order of OfferedLanguages.
 */
#include "ui/language_controls.h"

#include <string>
#include <vector>

#include "core/app_wizard.h"
#include "core/language_table.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "ui/locale_combo_box.h"

namespace ui {
namespace {

int current_index(TXAppWizard& wizard) {
  return wizard.OfferedLanguages().IndexOfLgID(XPulse::Lg::CurrentLgID());
}

void fill(TXAppWizard& wizard, plat::TComponent* control) {
  const auto click = plat::TNotifyEvent::Of<&TXAppWizard::LanguageControlClick>(&wizard);
  if (control->Is<plat::TMenuItem>()) {
    auto* menu = static_cast<plat::TMenuItem*>(control);
    menu->Clear();
    for (TXLgHeader* header : wizard.OfferedLanguages()) {
      // Owned by the menu item, so they go with it.
      auto* item = plat::New<plat::TMenuItem>(menu);
      item->SetCaption(header->Name());
      item->SetRadioItem(true);
      item->OnClick = click;
      menu->Add(item);
      if (header->LgID == XPulse::Lg::CurrentLgID()) item->SetChecked(true);
    }
  } else if (control->Is<TXLocaleComboBox>()) {
    auto* combo = static_cast<TXLocaleComboBox*>(control);
    // No pick is reported while it is refilled.
    combo->OnSelect = {};
    combo->ClearLanguages();
    for (TXLgHeader* header : wizard.OfferedLanguages()) combo->AddLgID(header->LgID);
    const int current = current_index(wizard);
    // Falls back to the first entry if the current language is not offered; the plain combo box
    // below takes the negative index as it is and shows no selection.
    combo->SetItemIndex(current >= 0 ? current : 0);
    combo->OnSelect = click;
  } else if (control->Is<plat::TComboBox>()) {
    auto* combo = static_cast<plat::TComboBox*>(control);
    std::vector<std::string> names;
    for (TXLgHeader* header : wizard.OfferedLanguages()) names.push_back(header->Name());
    combo->SetItems(names);
    combo->SetItemIndex(current_index(wizard));
    // Only the user's choice: a change of text from code fires OnChange too.
    combo->OnSelect = click;
  }
}

void check(plat::TComponent* control, int index) {
  if (control->Is<plat::TMenuItem>()) {
    auto* menu = static_cast<plat::TMenuItem*>(control);
    // Checking a radio item clears its siblings, so the old mark needs no reset. An index out of
    // range, such as -1, leaves the menu as it was.
    if (index >= 0 && index < menu->Count()) menu->Items(index)->SetChecked(true);
  } else if (control->Is<plat::TComboBox>()) {
    static_cast<plat::TComboBox*>(control)->SetItemIndex(index);
  }
}

// Answers -1 for null, for a menu item without a parent and for any other kind of control.
int clicked_index(plat::TObject* clicked) {
  if (!clicked) return -1;
  if (clicked->Is<plat::TMenuItem>()) {
    auto* item = static_cast<plat::TMenuItem*>(clicked);
    return item->Parent() ? item->Parent()->IndexOf(item) : -1;
  }
  if (clicked->Is<plat::TComboBox>()) return static_cast<plat::TComboBox*>(clicked)->ItemIndex();
  return -1;
}

}  // namespace

// Replaces the hooks in a shared table, so it must run before the wizard first fills a control.
void install_language_control_hooks() {
  auto& hooks = LanguageControlHooks();
  hooks.Fill = fill;
  hooks.Check = check;
  hooks.ClickedIndex = clicked_index;
}

}  // namespace ui
