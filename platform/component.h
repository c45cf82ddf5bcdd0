// Components: persistent objects with an owner that frees them, a name unique
// among the owner's components, and free notifications, through which
// components that refer to each other learn when one of them goes.
//
//   auto* form = plat::New<TForm>(nullptr);
//   auto* button = plat::New<TButton>(form);   // freed with form
//   auto* c = plat::CreateComponent(*plat::FindClass("TButton"), form);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/persistent.h"

namespace plat {

enum class TOperation { opInsert, opRemove };

// Component state bits.
enum TComponentStateBit : uint16_t {
  csLoading = 1 << 0,
  csReading = 1 << 1,
  csWriting = 1 << 2,
  csDestroying = 1 << 3,
  csDesigning = 1 << 4,
  csAncestor = 1 << 5,
  csUpdating = 1 << 6,
  csFixups = 1 << 7,
  csFreeNotification = 1 << 8,
  csInline = 1 << 9,
};
using TComponentState = uint16_t;

class TComponent : public TPersistent {
  PLAT_CLASS(TComponent, TPersistent)

 public:
  TComponent() = default;
  explicit TComponent(TComponent* owner) { PreConstruct(owner); }
  // Frees the owned components. Those that asked for free notifications and
  // the owner are told by BeforeDestruction, on the way through Free; here
  // only when the component is deleted without it.
  ~TComponent() override;

  // The owner the component joins when its creation protocol runs.
  void PreConstruct(TComponent* owner) { pending_owner_ = owner; }
  void Construct() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return owner_; }
  TPersistent* GetOwner() const override { return owner_; }

  const std::string& Name() const { return name_; }
  // Raises EComponentError "'%s' is not a valid component name" for a text
  // that is not an identifier, and "A component named %s already exists"
  // when the owner has another component of that name (ASCII case ignored).
  virtual void SetName(const std::string& name);
  // The platform's rename check, asked of the owner (or of the component
  // itself when it has none) before a component takes a new name.
  virtual void ValidateRename(TComponent* component, const std::string& cur_name,
                              const std::string& new_name);

  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // An owned component by name (ASCII case ignored); none for an empty name.
  TComponent* FindComponent(const std::string& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees every owned component.
  void DestroyComponents();

  // component->Notification(this, opRemove) is called when this component
  // goes (and the other way round); components with the same owner need not
  // ask, the owner tells all of its components.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Told about insertions into and removals from the owner, and about freed
  // components that asked. Overrides drop their references, then call this.
  virtual void Notification(TComponent* component, TOperation operation);

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateBit bit) const { return (state_ & bit) != 0; }
  // For readers and writers of component streams.
  void IncludeState(TComponentStateBit bit) { state_ |= bit; }
  void ExcludeState(TComponentStateBit bit) { state_ &= ~bit; }
  // Runs after a reader has set the properties; clears csLoading.
  virtual void Loaded();
  // Sets csDestroying here and in every owned component.
  void Destroying();

  std::string GetNamePath() const override { return name_; }

  static void DescribeProperties(TPropTable& t);

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void NotifyFreed();

  TComponent* pending_owner_ = nullptr;
  TComponent* owner_ = nullptr;
  std::string name_;
  int64_t tag_ = 0;
  TComponentState state_ = 0;
  // Owned: freed by DestroyComponents and the destructor.
  std::vector<TComponent*> components_;
  // Not owned: the components to tell when this one goes.
  std::vector<TComponent*> free_notifies_;
};

// Creates a component through its class object; raises EComponentError when
// the class is not a creatable component class.
TComponent* CreateComponent(const TClass& cls, TComponent* owner);

// The class library's identifier rule: a letter or "_", then letters,
// digits or "_" (ASCII).
bool IsValidIdent(const std::string& text);

// A list of components that drops the ones freed elsewhere; it frees those it
// still holds when it owns its objects (the default).
class TComponentList : public TObject {
  PLAT_CLASS(TComponentList, TObject)

 public:
  TComponentList();
  explicit TComponentList(bool owns_objects);
  ~TComponentList() override;

  bool OwnsObjects() const { return owns_objects_; }
  void SetOwnsObjects(bool owns) { owns_objects_ = owns; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Range-checked: EListError "List index out of bounds (%d)".
  TComponent* Items(int index) const;
  int Add(TComponent* component);
  void Insert(int index, TComponent* component);
  int IndexOf(const TComponent* component) const;
  // Removes the first occurrence; answers its index, -1 when absent.
  int Remove(TComponent* component);
  // Removes without freeing.
  TComponent* Extract(TComponent* component);
  void Delete(int index);
  void Clear();

 private:
  class Watcher;
  void Watch(TComponent* component);
  void Unwatch(TComponent* component);
  void Dropped(TComponent* component);

  bool owns_objects_ = true;
  std::vector<TComponent*> items_;
  Owned<TComponent> watcher_;
};

}  // namespace plat
