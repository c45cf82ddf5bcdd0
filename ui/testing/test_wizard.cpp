/*
 * Assembles a working three-page wizard from a window, a gear and page states, joined by
 * notifications. A click makes the window tell its observers; FormAction passes next and previous
 * on to the gear, and cancel requests reach the gear directly. The page entered then sets header
 * and buttons, and such changes come back to the window through WizardChanged. TestWizard normally
 * owns both window and gear, but DetachedFormAt turns this round and ties the wizard's life to its
 * form. Subscriptions must be made before the gear starts, or the first page's look would not
 * reach the window.
 */
#include "ui/testing/test_wizard.h"

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "ui/control_skin.h"
#include "ui/wizard_window.h"

namespace ui::testing {

using plat::New;
using namespace XPulse::Wiz;

// --- the window

void TXTestWizardForm::Construct() {
  TXCustomForm::Construct();
  SetCaption("Test wizard");
  SetClientSize(624, 448);

  TopPanel = New<TXWizTopPanel>(this);
  TopPanel->SetName("TopPanel");
  TopPanel->SetParent(this);
  TopPanel->SetPageCaption("SubLabel");

  CommandPanel = New<TXPanel>(this);
  CommandPanel->SetName("CommandPanel");
  CommandPanel->SetParent(this);
  CommandPanel->SetBevelOuter(plat::TBevelCut::bvNone);
  CommandPanel->SetShowCaption(false);
  CommandPanel->SetHeight(32);
  // Aligned before the buttons are placed, so their right anchors refer to the full window width.
  CommandPanel->SetAlign(plat::TAlign::alBottom);

  MainPanel = New<TXPanel>(this);
  MainPanel->SetName("MainPanel");
  MainPanel->SetParent(this);
  MainPanel->SetBevelOuter(plat::TBevelCut::bvNone);
  MainPanel->SetShowCaption(false);
  MainPanel->SetAlign(plat::TAlign::alClient);

  // Right edges fall at 450, 531 and 616, the last one 8 pixels short of the window's 624. The
  // right anchor keeps these distances when the window is resized.
  auto button = [this](const char* name, const char* caption, int left, plat::TNotifyEvent click) {
    auto* b = New<TXButton>(this);
    b->SetName(name);
    b->SetParent(CommandPanel);
    b->SetBounds(left, 5, 75, 23);
    b->SetAnchors(plat::akTop | plat::akRight);
    b->SetCaption(caption);
    // Hidden at first; the page states decide which buttons appear.
    b->SetVisible(false);
    b->OnClick = click;
    return b;
  };
  BackBtn =
      button("BackBtn", "< Back", 375, plat::TNotifyEvent::Of<&TXTestWizardForm::BackClick>(this));
  NextBtn =
      button("NextBtn", "Next >", 456, plat::TNotifyEvent::Of<&TXTestWizardForm::NextClick>(this));
  CancelBtn = button("CancelBtn", "Cancel", 541,
                     plat::TNotifyEvent::Of<&TXTestWizardForm::CancelClick>(this));
}

// The header gets the first chance, and only what it does not take is offered to the buttons.
void TXTestWizardForm::WizardChanged(IXNotification* notification) {
  if (!ui::apply_header_change(*TopPanel, notification))
    ui::apply_button_change({BackBtn, NextBtn, CancelBtn}, notification);
}

// The click handlers turn no page themselves; they tell the window's observers, and the gear does
// the moving.
void TXTestWizardForm::BackClick(plat::TObject*) { ui::tell_previous(*this); }

void TXTestWizardForm::NextClick(plat::TObject*) { ui::tell_next(*this); }

void TXTestWizardForm::CancelClick(plat::TObject*) { ui::request_cancel(*this); }

// --- the pages

void TXTestPageFrame::BuildDesign() {
  TXCustomFrame::BuildDesign();
  SetPadding(plat::TPadding{12, 12, 12, 8});
  Title = New<TXLabel>(this);
  Title->SetParent(this);
  Title->SetBounds(20, 16, 560, 20);
  Title->Font().SetStyle(plat::fsBold);
  Title->Font().SetHeight(-15);
  Text = New<TXLabel>(this);
  Text->SetParent(this);
  // Without auto-size the label keeps its 560x200 area, within which the text wraps.
  Text->SetAutoSize(false);
  Text->SetWordWrap(true);
  Text->SetBounds(20, 48, 560, 200);
}

// Needs the two labels that BuildDesign creates.
void TXTestPageFrame::SetText(const std::string& title, const std::string& text) {
  Title->SetCaption(title);
  Text->SetCaption(text);
}

void TXTestTipFrame::BuildDesign() {
  TXPopupFrame::BuildDesign();
  SetBounds(0, 0, 240, 72);
  auto* panel = New<TXPanel>(this);
  // The panel covers the frame, so the labels are placed in it, while the frame owns all three.
  panel->SetParent(this);
  panel->SetAlign(plat::TAlign::alClient);
  panel->SetShowCaption(false);
  panel->SetColor(plat::clInfoBk);
  auto* title = New<TXLabel>(this);
  title->SetParent(panel);
  title->SetBounds(10, 8, 220, 16);
  title->Font().SetStyle(plat::fsBold);
  title->SetCaption("Tip");
  auto* text = New<TXLabel>(this);
  text->SetParent(panel);
  text->SetAutoSize(false);
  text->SetWordWrap(true);
  text->SetBounds(10, 28, 220, 36);
  text->SetCaption("Cards that were formatted can still hold their pictures.");
}

namespace {

// The defaults describe a middle page: both directions open, the usual Cancel allowed, and the
// window neither closable nor resizable.
struct TPageLook {
  std::string header;
  bool progress = false;
  bool back = true, next = true;
  std::string cancel;  // empty: the language's Cancel
  bool refuse_cancel = false;
  TTestPageID cancel_target = TTestPageID::tpNone;
  bool can_close = false, can_resize = false;
};

class TTestPageState : public TXWizardPageState<TTestPageID> {
 public:
  TTestPageState(TTestPageID id, TTestPageID previous, TTestPageID next, TControlInterface* control,
                 TPageLook look)
      : TXWizardPageState<TTestPageID>(nullptr, control), look_(std::move(look)) {
    PageID = id;
    PreviousID = previous;
    NextID = next;
  }
  // Sets every part on each entry, because the previous page's look would otherwise remain: after
  // the scan page, the finish page has to turn progress off, replace "Stop" and hide Next.
  void AfterEnter() override {
    SetHeader(look_.header, look_.progress);
    look_.back ? ShowPrevious() : HidePrevious();
    look_.next ? ShowNext() : HideNext();
    look_.cancel.empty() ? ShowCancel() : SetCancel(look_.cancel);
  }
  // The target is filled in even when cancelling is refused. The finish page allows it and names
  // the welcome page, which makes its cancel button start over.
  bool QueryCancel(TTestPageID& target) override {
    target = look_.cancel_target;
    return !look_.refuse_cancel;
  }
  bool CanClose() override { return look_.can_close; }
  bool CanResize() override { return look_.can_resize; }

 private:
  TPageLook look_;
};

void EnsureEnglish() {
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
}

}  // namespace

TestWizard::TestWizard() {
  EnsureEnglish();
  form_.reset(New<TXTestWizardForm>(nullptr));
  // A plain pointer beside the owner, still usable once form_ has released the window.
  window_ = form_.get();
  window_->TopPanel->SetTileImage(pictures_.Tile());
  window_->TopPanel->SetTopImage(pictures_.Top());

  gear_.reset(New<TGear>());
  gear_->SetDock(window_);
  auto page = [this](const std::string& name, const std::string& title, const std::string& text) {
    // The window owns the frames, so they go with it.
    auto* frame = New<TXTestPageFrame>(window_);
    frame->SetName(name);
    frame->SetText(title, text);
    return frame;
  };
  using enum TTestPageID;
  TPageLook welcome;
  welcome.header = "Welcome to the test wizard";
  welcome.back = false;
  TPageLook scan;
  scan.header = "Scanning";
  scan.progress = true;
  scan.cancel = "Stop";
  scan.refuse_cancel = true;
  TPageLook finish;
  finish.header = "Finished";
  finish.next = false;
  finish.cancel = "Start over";
  finish.cancel_target = tpWelcome;
  finish.can_close = finish.can_resize = true;
  // The ids on both sides must agree from page to page: none, welcome, scan, finish, none. Each
  // state takes its own copy of the look.
  gear_->AddPage(New<TTestPageState>(
      tpWelcome, tpNone, tpScan,
      page("WelcomeFrame", "Welcome",
           "This wizard looks for lost pictures on a card. Click Next to choose what to look for."),
      welcome));
  gear_->AddPage(New<TTestPageState>(
      tpScan, tpWelcome, tpFinish,
      page("ScanFrame", "Scanning the card",
           "The card is read from start to end. Stopping is not possible while a pass runs."),
      scan));
  gear_->AddPage(
      New<TTestPageState>(tpFinish, tpScan, tpNone,
                          page("FinishFrame", "Done",
                               "All found pictures were restored. The window may now be resized."),
                          finish));

  // Gear to window: page changes update the header and the buttons, and the gear's actions are
  // logged.
  gear_->Subscribe(AspectClass<TXChangedAspect>(),
                   TXObserverMethod::Of<&TXTestWizardForm::WizardChanged>(window_));
  gear_->Subscribe(AspectClass<TXActionAspect>(),
                   TXObserverMethod::Of<&TestWizard::GearAction>(this));
  // Window to gear: requests go straight to it, while actions pass through FormAction to be logged
  // first.
  IXObservable* requests = window_->GetObservable();
  requests->Subscribe(AspectClass<TXRequestActionAspect>(),
                      TXObserverMethod::Of<&TGear::OnRequestAction>(gear_.get()));
  requests->Subscribe(AspectClass<TXActionAspect>(),
                      TXObserverMethod::Of<&TestWizard::FormAction>(this));
  gear_->Start();
}

TestWizard::~TestWizard() {
  if (form_) {
    // While the wizard still owns the form, the form goes first, so the gear it reports to still
    // exists.
    form_.reset();
  } else if (IXObservable* requests = window_->GetObservable()) {
    // A detached form is going: it tells nobody here any more.
    requests->UnsubscribeCallback(TXObserverMethod::Of<&TGear::OnRequestAction>(gear_.get()));
    requests->UnsubscribeCallback(TXObserverMethod::Of<&TestWizard::FormAction>(this));
    requests->UnsubscribeCallback(TXObserverMethod::Of<&TestWizard::FormDestroying>(this));
  }
  // After the unsubscribing above, which needs the gear's address to name the callback.
  gear_.reset();
}

// Works only for a wizard made with new, as DetachedFormAt does. form_ is empty by then, so the
// destructor takes its unsubscribing branch and does not free the form a second time.
void TestWizard::FormDestroying(IXNotification*) {
  // Only a detached wizard listens: it goes while its form is still whole.
  delete this;
}

// The caller gets the form and must free it; doing so also deletes the wizard behind it.
TXTestWizardForm* TestWizard::DetachedFormAt(TTestPageID page) {
  auto* wizard = new TestWizard();
  wizard->gear_->GoTo(page);
  // Releasing empties form_, which is how the destructor recognizes a detached form.
  TXTestWizardForm* form = wizard->form_.release();
  form->GetObservable()->Subscribe(AspectClass<TXDestroyingAspect>(),
                                   TXObserverMethod::Of<&TestWizard::FormDestroying>(wizard));
  return form;
}

TTestPageID TestWizard::CurrentPage() const {
  return gear_->Current() ? gear_->Current()->PageID : TTestPageID::tpNone;
}

void TestWizard::FormAction(IXNotification* notification) {
  auto* action = AspectOf<TXActionAspect>(notification);
  if (!action) return;
  // Logged before the gear moves, so this entry precedes any "gear" entries the move causes.
  // Actions other than next and previous are only logged.
  actions_.push_back("form " + action->ClassName());
  if (action->Is<TXActionNextAspect>())
    gear_->Next();
  else if (action->Is<TXActionPreviousAspect>())
    gear_->Previous();
}

void TestWizard::GearAction(IXNotification* notification) {
  if (auto* action = AspectOf<TXActionAspect>(notification))
    actions_.push_back("gear " + action->ClassName());
}

}  // namespace ui::testing
