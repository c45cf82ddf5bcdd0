/*
 * Answers an object-properties dialog about one picture in a rich edit, and handles that control's
 * in-place activation. The link, general and view methods fetch the object anew through
 * GetOleObject, act on the control by the object's position, and return status codes. Changes to a
 * link pass through Changed, which marks the document modified, while a change of aspect does not.
 * The callback keeps the frame and document forms from the first successful FindFrame until
 * ReleaseFrame, so activation and deactivation come in pairs.
 */
#include "ui/rich_edit_ole.h"

#include "core/object_model.h"
#include "platform/forms.h"
#include "platform/stream.h"
#include "platform/text.h"
#include "ui/message_box_proc.h"
#include "ui/rich_edit.h"

namespace {

constexpr const char* kLinkCaption = "Link Properties";

// Runs an update or a verb for the dialog: what fails goes to the
// application's exception handler, and the dialog carries on.
template <class F>
void Reporting(F&& f) {
  try {
    f();
  } catch (...) {
    plat::Application().HandleException(std::current_exception());
  }
}

}  // namespace

std::string ObjectFullTypeName(const plat::TMemoObject& object) {
  if (!object.ClassName.empty()) return object.ClassName;
  // A picture without class or format reads as "Bitmap Picture".
  return (object.Format.empty() ? std::string("Bitmap") : object.Format) + " Picture";
}

std::string ObjectShortTypeName(const plat::TMemoObject& object) {
  if (!object.ClassName.empty()) {
    // "Paint.Picture.1" reads as "Paint".
    const std::string& c = object.ClassName;
    // Without a dot, find gives npos and substr keeps the whole name.
    return c.substr(0, c.find('.'));
  }
  return object.Format.empty() ? std::string("Bitmap") : object.Format;
}

// --- Reference counting of the dialog's information objects

int32_t TXOleUIInfoBase::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

int32_t TXOleUIInfoBase::_Release() {
  // The new count is copied first because the member is gone after the delete. Counting starts at
  // 0, so a holder must call _AddRef before its matching _Release.
  const int32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// --- The link page

void* TXOleUILinkInfo::GetNextLink(uint32_t link) const { return link == 0 ? rich_edit_ : nullptr; }

int32_t TXOleUILinkInfo::SetLinkUpdateOptions(uint32_t, uint32_t update) {
  plat::TMemoObject object;
  // Only kOleUpdateOnCall (3) turns automatic updating off; every other value, not just
  // kOleUpdateAlways (1), turns it on.
  if (!GetOleObject(object) ||
      !rich_edit_->SetObjectLinkAutomatic(object.Position, update != kOleUpdateOnCall))
    return kOleFail;
  Changed();
  return kOleOk;
}

int32_t TXOleUILinkInfo::GetLinkUpdateOptions(uint32_t, uint32_t& update) const {
  plat::TMemoObject object;
  if (!GetOleObject(object) || !object.Linked) return kOleFail;
  update = object.LinkAutomatic ? kOleUpdateAlways : kOleUpdateOnCall;
  return kOleOk;
}

int32_t TXOleUILinkInfo::SetLinkSource(uint32_t, const std::string& display_name, uint32_t& eaten,
                                       bool validate) {
  // Refused before the object is looked up, so the link stays as it was.
  if (!validate) {
    ShowStartError("Cannot link to an invalid source.", kLinkCaption);
    return kOleFail;
  }
  plat::TMemoObject object;
  if (!GetOleObject(object)) return kOleFail;
  // The system's name buffer holds 256 characters.
  const std::string name = plat::Utf16ToUtf8(plat::Utf8ToUtf16(display_name).substr(0, 256));
  if (!rich_edit_->SetObjectLinkSource(object.Position, name)) return kOleFail;
  // Counted in UTF-16 units of the shortened name, not in UTF-8 bytes: a name of 300 ASCII letters
  // gives 256.
  eaten = static_cast<uint32_t>(plat::Utf8ToUtf16(name).size());
  // The new source is already set here. If its picture cannot be read, the application's handler
  // gets the exception, the source is not put back, and the result is still kOleOk.
  Reporting([&] { UpdateObject(); });
  return kOleOk;
}

int32_t TXOleUILinkInfo::GetLinkSource(uint32_t, std::string& display_name,
                                       uint32_t& file_name_length, std::string& full_type,
                                       std::string& short_type) const {
  plat::TMemoObject object;
  if (!GetOleObject(object) || !object.Linked) return kOleFail;
  display_name = object.LinkSource;
  // A picture's link is a file's name as a whole.
  file_name_length = static_cast<uint32_t>(plat::Utf8ToUtf16(object.LinkSource).size());
  full_type = ObjectFullTypeName(object);
  short_type = ObjectShortTypeName(object);
  return kOleOk;
}

int32_t TXOleUILinkInfo::OpenLinkSource(uint32_t) {
  Reporting([&] { DoVerb(kOleVerbShow); });
  return kOleOk;
}

int32_t TXOleUILinkInfo::UpdateLink(uint32_t, bool, bool) {
  // Both flags are ignored: a failure is reported whatever they say, and the dialog gets kOleOk.
  Reporting([&] { UpdateObject(); });
  return kOleOk;
}

int32_t TXOleUILinkInfo::CancelLink(uint32_t) {
  ShowStartError("Break link operation is not supported.", kLinkCaption);
  return kOleNotImpl;
}

void TXOleUILinkInfo::UpdateObject() {
  plat::TMemoObject object;
  // A missing object and an unreadable picture raise the same error, and Changed runs only after a
  // successful update.
  if (!GetOleObject(object) || !rich_edit_->UpdateObject(object.Position))
    throw plat::EOleError("The linked picture could not be read");
  Changed();
}

// --- The general and view pages

int32_t TXOleUIObjInfo::GetObjectInfo(uint32_t, int& size, std::string& type_name,
                                      std::string& short_type, std::string& location) const {
  plat::TMemoObject object;
  if (!GetOleObject(object)) return kOleFail;
  size = GetObjectSize();
  type_name = ObjectFullTypeName(object);
  short_type = ObjectShortTypeName(object);
  location = GetObjectLocation();
  return kOleOk;
}

int32_t TXOleUIObjInfo::GetConvertInfo(uint32_t, std::string& class_id) const {
  plat::TMemoObject object;
  if (!GetOleObject(object)) return kOleFail;
  class_id = object.ClassName.empty() ? object.Format : object.ClassName;
  return kOleOk;
}

int32_t TXOleUIObjInfo::GetViewInfo(uint32_t, plat::TBitmap* icon, int& aspect, int& scale) const {
  plat::TMemoObject object;
  if (!GetOleObject(object)) return kOleFail;
  // A null icon means the caller wants only the aspect and scale. When the control yields no
  // picture, the icon is left untouched and the call still succeeds.
  if (icon) {
    // The picture stands in for the class's icon.
    plat::TBitmap picture;
    if (rich_edit_->ObjectPicture(object.Position, picture)) {
      icon->SetSize(32, 32);
      icon->Canvas().StretchDraw(plat::TRect{0, 0, 32, 32}, picture);
    }
  }
  aspect = GetViewAspect();
  scale = 0;
  return kOleOk;
}

int32_t TXOleUIObjInfo::SetViewInfo(uint32_t, const plat::TBitmap* icon, int aspect, int, bool) {
  plat::TMemoObject object;
  if (!GetOleObject(object)) return kOleFail;
  // Checked before the control is touched, so an unknown aspect changes nothing.
  if (aspect != plat::kAspectContent && aspect != plat::kAspectIcon) return kOleFail;
  if (!rich_edit_->SetObjectAspect(object.Position, aspect, icon)) return kOleFail;
  // Stored only once the control has accepted the aspect, so after a refusal GetViewInfo keeps
  // reporting the former one.
  SetViewAspect(aspect);
  return kOleOk;
}

// --- The rich edit's versions

bool TXRichEditOleUILinkInfo::GetOleObject(plat::TMemoObject& object) const {
  // The record is a copy made at construction, and its position does not follow edits. Text before
  // the object must keep its length while this information object is in use.
  return rich_edit_ && rich_edit_->ObjectAt(object_.Position, object);
}

void TXRichEditOleUILinkInfo::DoVerb(int verb) {
  // Other verbs are ignored without an error.
  if (verb != kOleVerbShow) return;
  plat::TMemoObject object;
  if (!GetOleObject(object)) throw plat::EOleError("The object is no longer in the document");
  // Selecting scrolls it into view.
  rich_edit_->Select(object.Position, 1);
}

void TXRichEditOleUILinkInfo::Changed() {
  if (rich_edit_) rich_edit_->SetModified(true);
}

bool TXRichEditOleUIObjInfo::GetOleObject(plat::TMemoObject& object) const {
  return rich_edit_ && rich_edit_->ObjectAt(object_.Position, object);
}

std::string TXRichEditOleUIObjInfo::GetObjectLocation() const {
  const std::string& application = plat::Application().Title();
  // A title of blanks counts as none, but a title that is used goes in untrimmed: "Readme" under
  // the application "Setup" gives "Readme - Setup".
  if (!rich_edit_ || plat::Trim(rich_edit_->Title()).empty()) return application;
  return rich_edit_->Title() + " - " + application;
}

void TXRichEditOleUIObjInfo::SetViewAspect(int aspect) {
  object_.Aspect = aspect;
  if (rich_edit_) rich_edit_->SetObjectAspect(object_.Position, aspect);
}

// --- The callback

TXRichEditOleCallback::~TXRichEditOleCallback() { ReleaseFrame(); }

int32_t TXRichEditOleCallback::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

int32_t TXRichEditOleCallback::GetNewStorage(plat::Owned<plat::TStream>& storage) {
  try {
    storage.reset(plat::New<plat::TMemoryStream>());
  } catch (const std::bad_alloc&) {
    return kOleOutOfMemory;
  }
  return kOleOk;
}

bool TXRichEditOleCallback::FindFrame() {
  // While a frame is held, AllowInPlace is not asked again.
  if (frame_) return true;
  if (!rich_edit_ || !rich_edit_->AllowInPlace()) return false;
  plat::TCustomForm* form = rich_edit_->ParentForm();
  if (!form) return false;
  doc_form_ = form;
  // An MDI child works in the main form's frame.
  plat::TCustomForm* main = plat::Application().MainForm();
  // A child form without a main form serves as its own frame; doc_form_ is the control's own form
  // in either case.
  frame_ = form->FormStyle() == plat::TFormStyle::fsMDIChild && main ? main : form;
  // The forms here carry no menu bar, so no accelerators are shared.
  accel_entries_ = 0;
  return true;
}

void TXRichEditOleCallback::ReleaseFrame() {
  frame_ = nullptr;
  doc_form_ = nullptr;
  accel_entries_ = 0;
}

int32_t TXRichEditOleCallback::GetInPlaceContext(plat::TCustomForm*& frame, plat::TCustomForm*& doc,
                                                 TXOleInPlaceFrameInfo& info) {
  // On failure the three outputs keep the caller's values.
  if (!FindFrame()) return kOleNotImpl;
  frame = frame_;
  doc = doc_form_;
  info = TXOleInPlaceFrameInfo{false, frame_, accel_entries_};
  return kOleOk;
}

int32_t TXRichEditOleCallback::ShowContainerUI(bool show) {
  if (show) {
    // Showing the container's own interface ends an activation, so without a held frame there is
    // nothing to end. A second call with true therefore answers kOleNotImpl.
    if (!frame_) return kOleNotImpl;
    SetUIActive(false);
    ReleaseFrame();
    return kOleOk;
  }
  if (!FindFrame()) return kOleNotImpl;
  SetUIActive(true);
  return kOleOk;
}

void TXRichEditOleCallback::SetUIActive(bool active) {
  Reporting([&] {
    plat::TCustomForm* form = rich_edit_ ? rich_edit_->ParentForm() : nullptr;
    if (!form) return;
    if (active) {
      if (rich_edit_->AllowInPlace() && rich_edit_->CanFocus()) rich_edit_->SetFocus();
    } else if (form->ActiveControl() == rich_edit_ && rich_edit_->AllowInPlace()) {
      rich_edit_->SetFocus();
      rich_edit_->SelectionChange();
    }
  });
}
