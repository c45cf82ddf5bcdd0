// Combo boxes that draw their own lines, and the one that lists languages:
// each line is a language id, shown as its code or its name.
#pragma once

#include <cstdint>

#include "core/locale.h"
#include "platform/std_controls.h"

// Lines of the font's height plus a small margin, in the style's colours
// (the list's colours, the highlight colours for the selected line).
class TXCustomComboBox : public plat::TComboBox {
  PLAT_CLASS(TXCustomComboBox, plat::TComboBox)

 public:
  TXCustomComboBox() = default;
  explicit TXCustomComboBox(plat::TComponent* owner) : plat::TComboBox(owner) {}
  void Construct() override;
  void DrawItem(plat::TCanvas& canvas, int index, const plat::TRect& rect,
                plat::TOwnerDrawState state) override;

  // The font's height and 6 scaled pixels.
  int DefaultItemHeight() const;
};

class TXLocaleComboBox : public TXCustomComboBox {
  PLAT_CLASS(TXLocaleComboBox, TXCustomComboBox)

 public:
  TXLocaleComboBox() = default;
  explicit TXLocaleComboBox(plat::TComponent* owner) : TXCustomComboBox(owner) {}
  void Construct() override;
  void BeforeDestruction() override;

  TXLocaleFormat Format() const { return format_; }
  // Every line is written again in the new format.
  void SetFormat(TXLocaleFormat format);
  // A line for the language unless one has it; its index either way.
  int AddLgID(uint32_t id);
  // No lines, no ids; the selection goes too.
  void ClearLanguages();
  int IndexOfLgID(uint32_t id) const;
  // The language of a line; 0 outside the list.
  uint32_t LgIDAt(int index) const;
  // The locale's item of the line's language; none outside the list.
  TXLocaleLanguage* LanguageAt(int index) const;
  const TXLocaleIDStringList& LgIDs() const { return *ids_; }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  void Render();

  TXLocaleFormat format_ = lgfIso;
  plat::Owned<TXLocaleIDStringList> ids_;
};
