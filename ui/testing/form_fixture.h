// The fixture of tests of labels, compositions and images: the style skins,
// the shared fonts and one 400 x 300 form to put the controls on, freed
// before the fonts go.
#pragma once

#include "platform/forms.h"
#include "ui/shared_fonts.h"
#include "ui/testing/style_skins_fixture.h"

namespace ui::testing {

class TWithForm : public TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    XSkinData::InitializeSharedFontsUnit();
    form_.reset(plat::New<plat::TForm>(nullptr));
    form_->SetClientSize(400, 300);
  }
  void TearDown() override {
    form_.reset();
    XSkinData::FinalizeSharedFontsUnit();
    TWithStyleSkins::TearDown();
  }

  plat::Owned<plat::TForm> form_;
};

}  // namespace ui::testing
