/*
 * Keeps components in ownership trees and tells those that refer to each other when one goes.
 * PreConstruct records an owner, and Construct later joins it through InsertComponent. On the way
 * out, BeforeDestruction marks the subtree, empties free_notifies_ and leaves the owner, and the
 * destructor then frees what the component still owns. News travels through Notification, which an
 * owner passes down to its components. TComponentList rides on the same mechanism through a
 * private watcher component, so entries freed elsewhere vanish from it.
 */
#include "platform/component.h"

#include <fmt/format.h>

#include <algorithm>

namespace plat {

namespace {

// Takes out the first match and keeps the order of the rest; an absent item leaves the list as it
// was and answers false.
template <class T>
bool Erase(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool IsIdentChar(char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
  return !first && c >= '0' && c <= '9';
}

}  // namespace

bool IsValidIdent(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (!IsIdentChar(text[i], i == 0)) return false;
  return true;
}

TComponent::~TComponent() {
  // Reached with listeners or an owner only when deleted without Free: they
  // learn late, from a component that is no longer what it was.
  state_ |= csDestroying;
  // After BeforeDestruction has run, the listener list is normally empty and owner_ null, which
  // leaves DestroyComponents as the real work here.
  NotifyFreed();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Construct() {
  TPersistent::Construct();
  // The constructor merely stored the owner. Clearing the field before the insert makes the
  // request count once.
  TComponent* owner = pending_owner_;
  pending_owner_ = nullptr;
  if (owner) owner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  if (!HasState(csDestroying)) Destroying();
  // While the component is still whole, so that what a listener or the owner
  // holds of it can be recognised (and dropped) by its class.
  NotifyFreed();
  // The owner spreads opRemove to the siblings from here. A component freed by DestroyComponents
  // has no owner_ by now and skips this.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::NotifyFreed() {
  // Those that asked learn first, while the owned components still exist; the
  // owner learns once, through RemoveComponent.
  while (!free_notifies_.empty()) {
    // The entry is popped and the back link erased before the call, so that whatever the listener
    // does, even freeing itself, finds neither side still pointing at the other. The loop looks at
    // the list afresh on each round for the same reason.
    TComponent* other = free_notifies_.back();
    free_notifies_.pop_back();
    Erase(other->free_notifies_, this);
    if (other != owner_) other->Notification(this, TOperation::opRemove);
  }
}

void TComponent::SetName(const std::string& name) {
  // The comparison is exact, so "Button1" to "button1" counts as a change; ValidateRename lets it
  // pass, since SameText finds the two equal and the component cannot clash with itself.
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError(fmt::format("'{}' is not a valid component name", name));
  if (owner_)
    owner_->ValidateRename(this, name_, name);
  else
    ValidateRename(nullptr, name_, name);
  name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const std::string& cur_name,
                                const std::string& new_name) {
  if (component && !SameText(cur_name, new_name) && component->owner_ == this &&
      FindComponent(new_name))
    throw EComponentError(fmt::format("A component named {} already exists", new_name));
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) ListIndexError(index);
  return components_[index];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Components may be unnamed, so an empty name would otherwise match the first unnamed one.
  if (name.empty()) return nullptr;
  for (auto* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

// Leaves the former owner first, so a component is in one owner's list at a time. opInsert goes
// out after the insert, and Notification skips the newcomer itself. The argument must not be null.
void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_) component->owner_->RemoveComponent(component);
  ValidateRename(component, std::string(), component->name_);
  Insert(component);
  Notification(component, TOperation::opInsert);
}

// Detaches without freeing. opRemove goes out while owner_ and the list entry still stand; a
// component of another owner is ignored.
void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  Notification(component, TOperation::opRemove);
  Remove(component);
}

// Frees from last to first. Clearing owner_ beforehand keeps BeforeDestruction from calling
// RemoveComponent on a list already popped, so the siblings get no opRemove from the owner for it.
// The list is tested again each time because freeing one component may free others in it.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    c->owner_ = nullptr;
    c->Free();
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Registration is mutual. A pushes B, calls B, B pushes A and calls A again, which finds B
  // listed and stops; pushing before the call is what ends the recursion. Components with a common
  // owner skip the lists, as the owner's broadcast reaches them.
  if (!owner_ || component->owner_ != owner_) {
    if (std::find(free_notifies_.begin(), free_notifies_.end(), component) ==
        free_notifies_.end()) {
      free_notifies_.push_back(component);
      component->FreeNotification(this);
    }
  }
  state_ |= csFreeNotification;
}

// Ends the link in both directions, whichever side asked for it.
void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  Erase(free_notifies_, component);
  Erase(component->free_notifies_, static_cast<const TComponent*>(this));
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
  // A copy: a component told may free others of the list.
  const std::vector<TComponent*> told = components_;
  // The pointer is looked up in the live list before it is used, so one freed earlier in this loop
  // is skipped and never dereferenced.
  for (auto* c : told)
    if (c != component && std::find(components_.begin(), components_.end(), c) != components_.end())
      c->Notification(component, operation);
}

void TComponent::Loaded() { state_ &= ~csLoading; }

void TComponent::Destroying() {
  // The bit also marks a subtree as done, so a second call does not walk it again.
  if (HasState(csDestroying)) return;
  state_ |= csDestroying;
  for (auto* c : components_) c->Destroying();
}

void TComponent::DescribeProperties(TPropTable& t) {
  // The name is written by the component streams themselves.
  t.String("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  t.Int64("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
  component->owner_ = nullptr;
  Erase(components_, component);
}

TComponent* CreateComponent(const TClass& cls, TComponent* owner) {
  if (!cls.InheritsFrom(TComponent::StaticClass()) || !cls.CanCreate())
    throw EComponentError(fmt::format("Cannot create a component of class {}", cls.ClassName()));
  auto* c = static_cast<TComponent*>(cls.NewInstance());
  // Must come before Finish: Construct reads pending_owner_ once.
  c->PreConstruct(owner);
  return Finish(c);
}

// TComponentList

// Receives the free notifications of the listed components.
class TComponentList::Watcher : public TComponent {
 public:
  explicit Watcher(TComponentList* list) : list_(list) {}
  void Notification(TComponent* component, TOperation operation) override {
    // The list lets go first, then the base class drops the link between watcher and component.
    if (operation == TOperation::opRemove) list_->Dropped(component);
    TComponent::Notification(component, operation);
  }

 private:
  TComponentList* list_;
};

TComponentList::TComponentList() : watcher_(New<Watcher>(this)) {}

TComponentList::TComponentList(bool owns_objects)
    : owns_objects_(owns_objects), watcher_(New<Watcher>(this)) {}

// Clear runs in the destructor body because Unwatch still needs watcher_, a member destroyed
// afterwards.
TComponentList::~TComponentList() { Clear(); }

TComponent* TComponentList::Items(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return items_[index];
}

// Null and repeated entries are accepted. A repeat adds no second registration, because
// FreeNotification checks for one.
int TComponentList::Add(TComponent* component) {
  items_.push_back(component);
  Watch(component);
  return Count() - 1;
}

void TComponentList::Insert(int index, TComponent* component) {
  // An index equal to Count() is valid and appends.
  if (index < 0 || index > Count()) ListIndexError(index);
  items_.insert(items_.begin() + index, component);
  Watch(component);
}

int TComponentList::IndexOf(const TComponent* component) const {
  auto it = std::find(items_.begin(), items_.end(), component);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TComponentList::Remove(TComponent* component) {
  const int i = IndexOf(component);
  if (i >= 0) Delete(i);
  return i;
}

TComponent* TComponentList::Extract(TComponent* component) {
  const int i = IndexOf(component);
  if (i < 0) return nullptr;
  items_.erase(items_.begin() + i);
  Unwatch(component);
  return component;
}

// The entry goes before Unwatch, which tests whether the component is still listed, and Unwatch
// goes before Free. With the owned list {A, A}, Delete(1) leaves one A, still watched; Free then
// reaches Dropped, which removes that one too.
void TComponentList::Delete(int index) {
  TComponent* c = Items(index);
  items_.erase(items_.begin() + index);
  Unwatch(c);
  if (owns_objects_ && c) c->Free();
}

void TComponentList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

void TComponentList::Watch(TComponent* component) {
  if (component) component->FreeNotification(watcher_.get());
}

void TComponentList::Unwatch(TComponent* component) {
  // Still listed elsewhere in the list: keep watching.
  if (component && IndexOf(component) < 0) component->RemoveFreeNotification(watcher_.get());
}

void TComponentList::Dropped(TComponent* component) {
  items_.erase(std::remove(items_.begin(), items_.end(), component), items_.end());
}

}  // namespace plat
