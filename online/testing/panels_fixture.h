// The fixture of item-panel tests: the style skins, shared fonts, roll-up
// arrows and English texts, and a form with the catalogue frame's box of
// panels, 488 x 350 at (6, 6).
#pragma once

#include "core/testing/english.h"
#include "online/net_toc_panels.h"
#include "platform/testing/gui_testing.h"
#include "ui/group_panels.h"
#include "ui/testing/form_fixture.h"

namespace online::testing {

class TWithPanelsBox : public ui::testing::TWithForm {
 protected:
  void SetUp() override {
    TWithForm::SetUp();
    ASSERT_TRUE(core::test::LoadEnglish());
    XExtCtrls::InitializeUnit();
    form_->SetClientSize(500, 362);
    box_ = plat::New<TXINetTocPanelsBox>(form_.get());
    box_->SetParent(form_.get());
    box_->SetBounds(6, 6, 488, 350);
    box_->SetColor(plat::clWhite);
    panels_ = box_->Panels();
  }
  void TearDown() override {
    form_.reset();
    XExtCtrls::FinalizeUnit();
    TWithForm::TearDown();
  }

  TXINetTocPanelsBox* box_ = nullptr;  // owned by the form
  TXINetTocPanels* panels_ = nullptr;
};

}  // namespace online::testing
