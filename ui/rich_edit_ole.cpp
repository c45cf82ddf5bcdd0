#include "ui/rich_edit_ole.h"

#include "platform/forms.h"
#include "platform/text.h"
#include "ui/rich_edit.h"

std::string TXRichEditOleUIObjInfo::GetObjectLocation() const {
  const std::string& application = plat::Application().Title();
  if (!rich_edit_ || plat::Trim(rich_edit_->Title()).empty()) return application;
  return rich_edit_->Title() + " - " + application;
}
