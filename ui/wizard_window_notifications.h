// What a wizard's page states and page controller tell the wizard window:
// the page changed, the header shows, hides or changes, a named control of
// the window (one of the three buttons, most often) changes. The window
// applies them to its controls; it never hears from a page otherwise.
#pragma once

#include <string>

#include "core/notification_kinds.h"

namespace XPulse::Wiz {

// The wizard moved to another page.
class TXWizardPageChangedAspect : public TXChangedAspect {
  PLAT_CLASS(TXWizardPageChangedAspect, TXChangedAspect)
};

// The page-changed aspect of one page-id enumeration, with the page now
// shown. (C++ cannot give a class and a class template one name.)
template <class TPageID>
class TXWizardPageChangedAspectOf : public TXWizardPageChangedAspect {
  PLAT_CLASS(TXWizardPageChangedAspectOf, TXWizardPageChangedAspect)

 public:
  TXWizardPageChangedAspectOf() = default;
  explicit TXWizardPageChangedAspectOf(TPageID page_id) : PageID(page_id) {}
  XCORE_ASPECT_ASSIGN(TXWizardPageChangedAspectOf, PageID = s->PageID)
  TPageID PageID{};
};

class TXWizardHeaderShowAspect : public TXChangedAspect {
  PLAT_CLASS(TXWizardHeaderShowAspect, TXChangedAspect)
};

class TXWizardHeaderHideAspect : public TXChangedAspect {
  PLAT_CLASS(TXWizardHeaderHideAspect, TXChangedAspect)
};

// A new header caption; the header's progress bar shown or not.
class TXWizardHeaderChangedAspect : public TXChangedAspect {
  PLAT_CLASS(TXWizardHeaderChangedAspect, TXChangedAspect)

 public:
  TXWizardHeaderChangedAspect() = default;
  TXWizardHeaderChangedAspect(std::string caption, bool show_progress)
      : Caption(std::move(caption)), ShowProgress(show_progress) {}
  XCORE_ASPECT_ASSIGN(TXWizardHeaderChangedAspect, Caption = s->Caption;
                      ShowProgress = s->ShowProgress)
  std::string Caption;
  bool ShowProgress = false;
};

// A named control of the wizard window changes.
class TXWizardControlChangedAspect : public TXChangedAspect {
  PLAT_CLASS(TXWizardControlChangedAspect, TXChangedAspect)

 public:
  TXWizardControlChangedAspect() = default;
  TXWizardControlChangedAspect(std::string control_name, std::string caption, bool visible,
                               bool enabled)
      : ControlName(std::move(control_name)),
        Caption(std::move(caption)),
        Visible(visible),
        Enabled(enabled) {}
  XCORE_ASPECT_ASSIGN(TXWizardControlChangedAspect, ControlName = s->ControlName;
                      Caption = s->Caption; Visible = s->Visible; Enabled = s->Enabled)
  std::string ControlName;
  std::string Caption;
  bool Visible = false;
  bool Enabled = false;
};

// The names of the wizard window's three buttons.
inline constexpr const char* kPreviousButtonName = "Prev";
inline constexpr const char* kNextButtonName = "Next";
inline constexpr const char* kCancelButtonName = "Cancel";

class TXWizardButtonChangedAspect : public TXWizardControlChangedAspect {
  PLAT_CLASS(TXWizardButtonChangedAspect, TXWizardControlChangedAspect)

 public:
  using TXWizardControlChangedAspect::TXWizardControlChangedAspect;
};

class TXWizardPreviousButtonChangedAspect : public TXWizardButtonChangedAspect {
  PLAT_CLASS(TXWizardPreviousButtonChangedAspect, TXWizardButtonChangedAspect)

 public:
  TXWizardPreviousButtonChangedAspect() : TXWizardPreviousButtonChangedAspect({}, false, false) {}
  TXWizardPreviousButtonChangedAspect(std::string caption, bool visible, bool enabled)
      : TXWizardButtonChangedAspect(kPreviousButtonName, std::move(caption), visible, enabled) {}
};

class TXWizardNextButtonChangedAspect : public TXWizardButtonChangedAspect {
  PLAT_CLASS(TXWizardNextButtonChangedAspect, TXWizardButtonChangedAspect)

 public:
  TXWizardNextButtonChangedAspect() : TXWizardNextButtonChangedAspect({}, false, false) {}
  TXWizardNextButtonChangedAspect(std::string caption, bool visible, bool enabled)
      : TXWizardButtonChangedAspect(kNextButtonName, std::move(caption), visible, enabled) {}
};

class TXWizardCancelButtonChangedAspect : public TXWizardButtonChangedAspect {
  PLAT_CLASS(TXWizardCancelButtonChangedAspect, TXWizardButtonChangedAspect)

 public:
  TXWizardCancelButtonChangedAspect() : TXWizardCancelButtonChangedAspect({}, false, false) {}
  TXWizardCancelButtonChangedAspect(std::string caption, bool visible, bool enabled)
      : TXWizardButtonChangedAspect(kCancelButtonName, std::move(caption), visible, enabled) {}
};

}  // namespace XPulse::Wiz
