// What the object-properties dialog reads and changes of an embedded object,
// the rich edit's versions of it, and the rich edit's object callback. The
// embedded objects here are the pictures a document carries: a picture on
// its own, the picture an RTF object shows (with that object's class), or a
// picture linked to its file. A picture has no server to run, so verbs only
// show it, and in-place activation is the form giving the rich edit focus.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics.h"
#include "platform/interfaces.h"
#include "platform/memo.h"
#include "platform/object.h"

class TXCustomRichEdit;
namespace plat {
class TCustomForm;
}

// Results as the system's object interfaces answer them.
inline constexpr int32_t kOleOk = plat::S_OK;
inline constexpr int32_t kOleNotImpl = static_cast<int32_t>(0x80004001u);
inline constexpr int32_t kOleFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kOleOutOfMemory = static_cast<int32_t>(0x8007000Eu);

// A link is updated with the document, or only when asked.
inline constexpr uint32_t kOleUpdateAlways = 1;
inline constexpr uint32_t kOleUpdateOnCall = 3;
// The verb that shows an object.
inline constexpr int kOleVerbShow = -1;

// The rich edit's record of one object (what the system's object record
// holds): where it sits, the control it sits in, how it shows, and whether
// it is a link.
inline constexpr uint32_t kReoLink = 0x80000000u;
struct TXReObject {
  int Position = -1;                 // the object: its character position
  TXCustomRichEdit* Site = nullptr;  // not owned
  int Aspect = plat::kAspectContent;
  uint32_t Flags = 0;
};

// The full type name ("Paint.Picture", or "PNG Picture" for a picture on its
// own) and the short one ("PNG").
std::string ObjectFullTypeName(const plat::TMemoObject& object);
std::string ObjectShortTypeName(const plat::TMemoObject& object);

// A reference-counted information object that lives for one dialog.
class TXOleUIInfoBase : public plat::TObject, public virtual plat::IInterface {
  PLAT_CLASS(TXOleUIInfoBase, plat::TObject)

 public:
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return ++refs_; }
  int32_t _Release() override;

 private:
  int32_t refs_ = 0;
};

// The link page: the dialog knows exactly one link, the selected object.
class TXOleUILinkInfo : public TXOleUIInfoBase {
  PLAT_CLASS(TXOleUILinkInfo, TXOleUIInfoBase)

 public:
  TXOleUILinkInfo() = default;
  explicit TXOleUILinkInfo(TXCustomRichEdit* rich_edit) : rich_edit_(rich_edit) {}

  // The link interface of the dialog. Link 0 is the rich edit; none after it.
  void* GetNextLink(uint32_t link) const;
  int32_t SetLinkUpdateOptions(uint32_t link, uint32_t update);
  int32_t GetLinkUpdateOptions(uint32_t link, uint32_t& update) const;
  // Without validation: "Cannot link to an invalid source." and failure.
  int32_t SetLinkSource(uint32_t link, const std::string& display_name, uint32_t& eaten,
                        bool validate);
  int32_t GetLinkSource(uint32_t link, std::string& display_name, uint32_t& file_name_length,
                        std::string& full_type, std::string& short_type) const;
  int32_t OpenLinkSource(uint32_t link);
  int32_t UpdateLink(uint32_t link, bool error_message, bool reserved);
  // Always "Break link operation is not supported.", changing nothing.
  int32_t CancelLink(uint32_t link);
  int32_t GetLastUpdate(uint32_t link) const {
    (void)link;
    return kOleOk;
  }

  virtual bool GetOleObject(plat::TMemoObject& object) const = 0;
  virtual void DoVerb(int verb) = 0;

 protected:
  virtual void Changed() {}
  // The object reads its picture again; raises EOleError when it cannot.
  virtual void UpdateObject();

  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned
};

// The general and view pages.
class TXOleUIObjInfo : public TXOleUIInfoBase {
  PLAT_CLASS(TXOleUIObjInfo, TXOleUIInfoBase)

 public:
  TXOleUIObjInfo() = default;
  explicit TXOleUIObjInfo(TXCustomRichEdit* rich_edit) : rich_edit_(rich_edit) {}

  // The object interface of the dialog.
  int32_t GetObjectInfo(uint32_t object, int& size, std::string& type_name, std::string& short_type,
                        std::string& location) const;
  // The class of the object: an RTF object's, else the picture format's.
  int32_t GetConvertInfo(uint32_t object, std::string& class_id) const;
  int32_t ConvertObject(uint32_t object, const std::string& class_id) {
    (void)object, (void)class_id;
    return kOleNotImpl;
  }
  // The icon (shown as one, or made from the picture) and the aspect.
  int32_t GetViewInfo(uint32_t object, plat::TBitmap* icon, int& aspect, int& scale) const;
  // Shows the object as its picture or as the icon; the modified flag stays.
  int32_t SetViewInfo(uint32_t object, const plat::TBitmap* icon, int aspect, int scale,
                      bool relative);

  virtual bool GetOleObject(plat::TMemoObject& object) const = 0;
  // -1: no size given.
  virtual int GetObjectSize() const { return -1; }
  virtual std::string GetObjectLocation() const = 0;
  virtual int GetViewAspect() const = 0;
  virtual void SetViewAspect(int aspect) = 0;

 protected:
  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned
};

class TXRichEditOleUILinkInfo : public TXOleUILinkInfo {
  PLAT_CLASS(TXRichEditOleUILinkInfo, TXOleUILinkInfo)

 public:
  TXRichEditOleUILinkInfo() = default;
  TXRichEditOleUILinkInfo(TXCustomRichEdit* rich_edit, const TXReObject& object)
      : TXOleUILinkInfo(rich_edit), object_(object) {}

  bool GetOleObject(plat::TMemoObject& object) const override;
  // Only the show verb: the rich edit brings the object into view.
  void DoVerb(int verb) override;

 protected:
  // A link change is a change of the document.
  void Changed() override;

 private:
  TXReObject object_;
};

class TXRichEditOleUIObjInfo : public TXOleUIObjInfo {
  PLAT_CLASS(TXRichEditOleUIObjInfo, TXOleUIObjInfo)

 public:
  TXRichEditOleUIObjInfo() = default;
  TXRichEditOleUIObjInfo(TXCustomRichEdit* rich_edit, const TXReObject& object)
      : TXOleUIObjInfo(rich_edit), object_(object) {}

  bool GetOleObject(plat::TMemoObject& object) const override;
  // "Title - application title", or the application title without a title.
  std::string GetObjectLocation() const override;
  int GetViewAspect() const override { return object_.Aspect; }
  // Stored, and applied to the object.
  void SetViewAspect(int aspect) override;

 private:
  TXReObject object_;
};

// The in-place frame: the form that holds the rich edit.
struct TXOleInPlaceFrameInfo {
  bool MDIApp = false;
  plat::TCustomForm* Frame = nullptr;
  int AccelEntries = 0;
};

// The rich edit's object callback, owned and freed by the rich edit (its
// count never frees it).
class TXRichEditOleCallback : public plat::TObject, public virtual plat::IInterface {
  PLAT_CLASS(TXRichEditOleCallback, plat::TObject)

 public:
  TXRichEditOleCallback() = default;
  explicit TXRichEditOleCallback(TXCustomRichEdit* rich_edit) : rich_edit_(rich_edit) {}
  ~TXRichEditOleCallback() override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return ++refs_; }
  int32_t _Release() override { return --refs_; }

  // In the order of the system's callback.
  // Storage for a new object: a memory stream of the caller's.
  int32_t GetNewStorage(plat::Owned<plat::TStream>& storage);
  int32_t GetInPlaceContext(plat::TCustomForm*& frame, plat::TCustomForm*& doc,
                            TXOleInPlaceFrameInfo& info);
  int32_t ShowContainerUI(bool show);
  int32_t QueryInsertObject(int position) {
    (void)position;
    return kOleOk;
  }
  int32_t DeleteObject(int position) {
    (void)position;
    return kOleOk;
  }
  int32_t QueryAcceptData(bool drop) {
    (void)drop;
    return kOleOk;
  }
  int32_t ContextSensitiveHelp(bool enter_mode) {
    (void)enter_mode;
    return kOleOk;
  }
  int32_t GetClipboardData() { return kOleNotImpl; }
  int32_t GetDragDropEffect() { return kOleNotImpl; }
  int32_t GetContextMenu() { return kOleNotImpl; }

  // The rich edit as the form's active object: it takes or gives back the focus.
  void SetUIActive(bool active);

 private:
  // The frame and document forms, found once per activation.
  bool FindFrame();
  void ReleaseFrame();
  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned: the owner
  plat::TCustomForm* frame_ = nullptr;
  plat::TCustomForm* doc_form_ = nullptr;
  int accel_entries_ = 0;
  int32_t refs_ = 0;
};
