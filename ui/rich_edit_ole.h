// What the object-properties dialog reads of an embedded object, and the
// rich edit's versions of it. No embedded object ever exists here (there is
// no OLE), so only the parts that need none are real.
#pragma once

#include <string>

#include "platform/object.h"

class TXCustomRichEdit;

class TXOleUIObjInfo : public plat::TObject {
  PLAT_CLASS(TXOleUIObjInfo, plat::TObject)

 public:
  TXOleUIObjInfo() = default;
  explicit TXOleUIObjInfo(TXCustomRichEdit* rich_edit) : rich_edit_(rich_edit) {}

  // -1: no size given.
  virtual int GetObjectSize() const { return -1; }
  virtual std::string GetObjectLocation() const = 0;
  virtual int GetViewAspect() const = 0;
  virtual void SetViewAspect(int aspect) = 0;

 protected:
  TXCustomRichEdit* rich_edit_ = nullptr;  // not owned
};

class TXRichEditOleUIObjInfo : public TXOleUIObjInfo {
  PLAT_CLASS(TXRichEditOleUIObjInfo, TXOleUIObjInfo)

 public:
  using TXOleUIObjInfo::TXOleUIObjInfo;

  // "Title - application title", or the application title without a title.
  std::string GetObjectLocation() const override;
  int GetViewAspect() const override { return aspect_; }
  void SetViewAspect(int aspect) override { aspect_ = aspect; }

 private:
  int aspect_ = 1;  // content
};
