// A small wizard built on the framework the way the recovery wizard is: a
// host form with the header, a dock, and Back, Next and Cancel buttons that
// speak only in actions and requests; three page frames with their page
// states under one page gear, which arbitrates the form's requests. Tests
// drive it by clicks, and its pages are scenes.
#pragma once

#include <string>
#include <vector>

#include "ui/buttons.h"
#include "ui/frames.h"
#include "ui/labels.h"
#include "ui/observable_forms.h"
#include "ui/panels.h"
#include "ui/testing/header_pictures.h"
#include "ui/wizard_pages.h"
#include "ui/wizard_top_panel.h"

namespace ui::testing {

// No page first, as the gear expects.
enum class TTestPageID { tpNone, tpWelcome, tpScan, tpFinish };

// The wizard's window: header, dock and buttons; no wizard logic.
class TXTestWizardForm : public TXCustomForm, public XPulse::Wiz::IXWizardDock<> {
  PLAT_CLASS(TXTestWizardForm, TXCustomForm)

 public:
  TXTestWizardForm() = default;
  explicit TXTestWizardForm(plat::TComponent* owner) : TXCustomForm(owner) {}
  void Construct() override;

  TXWizTopPanel* TopPanel = nullptr;
  TXPanel* MainPanel = nullptr;
  TXPanel* CommandPanel = nullptr;
  TXButton* BackBtn = nullptr;
  TXButton* NextBtn = nullptr;
  TXButton* CancelBtn = nullptr;

  plat::TWinControl* GetDock() override { return MainPanel; }
  // Applies what the pages announce: the header and the three buttons.
  void WizardChanged(IXNotification* notification);

 private:
  void BackClick(plat::TObject*);
  void NextClick(plat::TObject*);
  // A request the page may refuse; unrefused, the cancel action follows.
  void CancelClick(plat::TObject*);
};

// A page: a bold title and a few lines below it.
class TXTestPageFrame : public TXCustomFrame {
  PLAT_CLASS(TXTestPageFrame, TXCustomFrame)

 public:
  using TXCustomFrame::TXCustomFrame;
  void SetText(const std::string& title, const std::string& text);
  TXLabel* Title = nullptr;
  TXLabel* Text = nullptr;

 protected:
  void BuildDesign() override;
};

// A pop-up tip: a framed note in the tooltip colours.
class TXTestTipFrame : public TXPopupFrame {
  PLAT_CLASS(TXTestTipFrame, TXPopupFrame)

 public:
  using TXPopupFrame::TXPopupFrame;

 protected:
  void BuildDesign() override;
};

// The window, its three pages and their gear, started on the first page
// with the header's pictures and the English texts.
//   Welcome: no Back; Cancel and a close are allowed.
//   Scan: the header's progress bar; Cancel ("Stop") and a close are refused.
//   Finish: no Next; resizable; closes without asking; Cancel ("Start over")
//   goes back to Welcome.
class TestWizard {
 public:
  using TGear = XPulse::Wiz::TXWizardPageGear<TTestPageID>;

  TestWizard();
  ~TestWizard();

  TXTestWizardForm& Form() const { return *window_; }
  TGear& Gear() const { return *gear_; }
  TTestPageID CurrentPage() const;
  // The class names of the actions that reached the form's or the gear's
  // observers, in order (requests left out).
  std::vector<std::string> TakeActions() { return std::exchange(actions_, {}); }
  // A wizard on the page whose form is handed to whoever frees it (a
  // scene); the rest of the wizard goes with the form.
  static TXTestWizardForm* DetachedFormAt(TTestPageID page);

 private:
  void FormAction(IXNotification* notification);
  void GearAction(IXNotification* notification);
  void FormDestroying(IXNotification* notification);

  HeaderPictures pictures_;
  plat::Owned<TXTestWizardForm> form_;  // none once detached
  TXTestWizardForm* window_ = nullptr;  // the form, also when detached
  plat::Owned<TGear> gear_;
  std::vector<std::string> actions_;
};

}  // namespace ui::testing
