// The online catalogue: entries (news, offers, updates) with a date, a group,
// caption and rich text by language, a picture and actions the user can
// trigger, plus the generic action item the actions are made of, the date
// orderings and the rule that drops update entries not meant for this program.
//
// Actions come from the network, so what they may start is narrowed: a web
// action opens only http and https addresses, a mail action only a
// "mailto:" text, and a program action only a program inside the
// application's own folder, with an argument vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/component_gears.h"
#include "core/filer.h"
#include "core/image_containers.h"
#include "core/string_containers.h"
#include "platform/method.h"
#include "platform/strings.h"

// The framework's hit kinds, shared with the command gears.
using XEngine::TXHitType;
using enum XEngine::TXHitType;

// The cursor that setting a kind gives an item.
int16_t HitCursor(TXHitType hit);

class TXHitItem;
using TXHitEvent = plat::TMethod<void(plat::TObject* sender, TXHitItem* hit)>;
using TXHandleHitEvent = plat::TMethod<void(plat::TObject* sender, TXHitItem* hit, bool& handled)>;

// What a handled action asks of the system; tests record it instead.
class TXHitSystem {
 public:
  virtual ~TXHitSystem() = default;
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args);
  virtual bool OpenMailTo(const std::string& address);
  virtual bool OpenDocument(const std::string& target);
};
namespace XPulse::Online {
// None restores the real one.
void SetHitSystem(TXHitSystem* system);
TXHitSystem& HitSystem();
// The folder a program action may start programs from: the application's own.
std::string ProgramActionFolder();
void SetProgramActionFolder(const std::string& folder);
}  // namespace XPulse::Online

class TXHitItem : public TXCollectionItem {
  PLAT_CLASS(TXHitItem, TXCollectionItem)

 public:
  TXHitType Hit() const { return hit_; }
  void SetHit(TXHitType hit);
  int16_t Cursor = 0;
  std::string Caption, Command, Args, Hint;

  virtual bool Execute();
  virtual bool ExecuteOr(TXHitEvent on_not_handled);

  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  TXHitType hit_ = xhtNone;
};

// What a hit collection does besides holding its items.
class IXHitHandler {
 public:
  virtual bool HandleHit(TXHitItem* item) = 0;
  virtual void Hit(TXHitItem* item) = 0;

 protected:
  ~IXHitHandler() = default;
};

template <class T>
class TXHitCollection : public TXCollection<T>, public IXHitHandler {
 public:
  using TXCollection<T>::TXCollection;
  TXHitEvent OnHit;
  TXHandleHitEvent OnHandleHit;

  bool HandleHit(TXHitItem* item) override {
    bool handled = false;
    if (OnHandleHit) OnHandleHit(this->Owner(), item, handled);
    return handled;
  }
  void Hit(TXHitItem* item) override {
    if (OnHit) OnHit(this->Owner(), item);
  }
};

class TXTocActionItem : public TXHitItem {
  PLAT_CLASS(TXTocActionItem, TXHitItem)

 public:
  TXTocActionItem();
  ~TXTocActionItem() override;
  int32_t ControlType = 0;
  bool Log = false;
  bool Default = false;
  bool Checked = true;
  TXStringCollection<>* LocCaption() const { return caption_.get(); }
  TXStringCollection<>* Argument() const { return argument_.get(); }
  TXStringCollection<>* LocHint() const { return hint_.get(); }
  TXStringCollection<>* ActionData() const { return data_.get(); }

  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXStringCollection<>> caption_, argument_, hint_, data_;
};

class TXTocActionCollection : public TXHitCollection<TXTocActionItem> {
 public:
  using TXHitCollection<TXTocActionItem>::TXHitCollection;
  static const plat::TClass& StaticClass();
  const plat::TClass& ClassType() const override { return StaticClass(); }
};

class TXTocGroupItem;

class TXTocItem : public TXImageItem {
  PLAT_CLASS(TXTocItem, TXImageItem)

 public:
  TXTocItem();
  ~TXTocItem() override;
  double TocDate = 0;
  std::string GroupName, Action, ImageAction, TocData;
  TXStringCollection<>* Caption() const { return caption_.get(); }
  TXStringCollection<>* Rtf() const { return rtf_.get(); }
  TXTocActionCollection* Actions() const { return actions_.get(); }

  bool AssignFrom(plat::TPersistent* source) override;
  // Only the picture follows the stored flag: as the object of a container
  // group the entry's own properties are always written.
  void SetStored(bool stored) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXStringCollection<>> caption_, rtf_;
  plat::Owned<TXTocActionCollection> actions_;
};

class TXTocCollection : public TXStreamCollection<TXTocItem> {
  PLAT_CLASS(TXTocCollection, TXStreamCollection<TXTocItem>)

 public:
  TXTocCollection();
  ~TXTocCollection() override;
  bool LogActions = false;
  plat::TStringList& DefaultActionsLog() { return default_log_; }
  plat::TStringList& ActionsLog() { return log_; }
  // Names of entries the user hid: sorted, without duplicates.
  plat::TStringList& Hidden() { return hidden_; }

  // Undated entries first, then the newest.
  void SortByDate();
  void RemoveGroup(const std::string& name);
  void LogAction(TXTocItem* entry, TXTocActionItem* action);

 private:
  plat::TStringList default_log_, log_, hidden_;
};

class TXTocGroupItem : public TXFilerableItem {
  PLAT_CLASS(TXTocGroupItem, TXFilerableItem)

 public:
  TXTocGroupItem();
  ~TXTocGroupItem() override;
  double GroupDate = 0;
  TXStringCollection<>* Caption() const { return caption_.get(); }

  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXStringCollection<>> caption_;
};

class TXTocGroupCollection : public TXCollection<TXTocGroupItem> {
  PLAT_CLASS(TXTocGroupCollection, TXCollection<TXTocGroupItem>)

 public:
  void SortByDate();
  void FillFrom(const TXTocCollection& catalogue, const std::string& group_name);
};

// 0 when both are undated, an undated one first, otherwise the later first.
int TXTocDateDescComparer(double left, double right);

namespace XPulse::Online {

bool TocItemObsolete(const TXTocItem& entry, const std::string& app_version_text);
// With the program's own version text.
void RemoveObsoleteTocItems(TXTocCollection& catalogue);

}  // namespace XPulse::Online
