/*
 * Builds the tree of owners and owned components. An owner deletes what it owns along with itself,
 * and Notification carries each insertion and removal down through the owned components.
 * FreeNotification links two components outside that order, so that each hears of the other's end
 * and can drop its pointer. The loading and destroying states spread from an owner to everything
 * below it.
 */
#include "vcl/Component.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* c) {
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks everything owned as well, before any of it is taken apart.
  Destroying();
  // Copy first: each Notification may change both lists.
  auto notifies = freeNotifies_;
  freeNotifies_.clear();
  for (TComponent* c : notifies) {
    // The link back goes before the call, so c no longer refers to this object when it is
    // destroyed later.
    Erase(c->freeNotifies_, this);
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  // Derived destructors have already run by now, so whoever is notified may compare this pointer
  // but not use it as its former class.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const AnsiString& NewName) { name_ = NewName; }

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw EInvalidOperation("Component index out of bounds");
  return components_[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& AName) const {
  // Components without a name have an empty one, which an empty search must not find.
  if (AName.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ == this) return;
  // A component has at most one owner. The old one announces the removal before the new one
  // announces the insertion.
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  Insert(AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ != this) return;
  // Sent while the component is still in the list and has its owner; NotifyOwned leaves out the
  // component itself.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  components_.push_back(AComponent);
  AComponent->owner_ = this;
}

void TComponent::Remove(TComponent* AComponent) {
  Erase(components_, AComponent);
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // The newest goes first. The list is read anew in each round, because a destructor may take
    // other components with it.
    TComponent* last = components_.back();
    delete last;  // its destructor removes it from our list
    if (!components_.empty() && components_.back() == last) Remove(last);
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
    freeNotifies_.push_back(AComponent);
  // Both ways, so neither side keeps a pointer to the other once it is gone.
  if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
      AComponent->freeNotifies_.end())
    AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  Erase(freeNotifies_, AComponent);
  Erase(AComponent->freeNotifies_, this);
}

// opRemove arrives for a component that merely changes its owner as well as for one being deleted.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) Erase(freeNotifies_, AComponent);
  NotifyOwned(AComponent, Operation);
}

void TComponent::NotifyOwned(TComponent* AComponent, TOperation Operation) {
  // Index loop: a handler may not add or remove components, but a copy keeps
  // this safe if one does.
  auto owned = components_;
  for (TComponent* c : owned)
    if (c != AComponent) c->Notification(AComponent, Operation);
}

void TComponent::BeginLoading() {
  SetState(csLoading, true);
  for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
  // Owned components finish before their owner, so Loaded can count on them. The state is tested
  // because Loaded is due just once for each loading.
  for (TComponent* c : components_) c->EndLoading();
  if (InState(csLoading)) Loaded();
}

void TComponent::Loaded() { SetState(csLoading, false); }

void TComponent::Free() {
  // Runs while the object is still whole, before any destructor has started.
  BeforeDestruction();
  delete this;
}

void TComponent::Destroying() {
  // Destructors of derived classes may call this early; the call in ~TComponent then ends here.
  if (InState(csDestroying)) return;
  SetState(csDestroying, true);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetState(TComponentStateFlag Flag, bool On) {
  if (On) state_ |= Flag;
  else state_ &= ~static_cast<TComponentState>(Flag);
}
