#pragma once
// Persistent objects and components: ownership, names, tags, loading state
// and free notification.
#include <vector>

#include "vcl/System.h"

class TPersistent : public TObject {
 public:
  // Copies the state of Source; a class that cannot take it raises
  // EConvertError, as assigning unrelated objects is a programming error.
  virtual void Assign(TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest);
};

enum TComponentStateFlag : unsigned {
  csLoading = 0x01,
  csReading = 0x02,
  csWriting = 0x04,
  csDestroying = 0x08,
  csDesigning = 0x10,  // never set: there is no designer
};
using TComponentState = unsigned;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

  const AnsiString& Name() const { return name_; }
  virtual void SetName(const AnsiString& NewName);

  int Tag() const { return tag_; }
  void SetTag(int Value) { tag_ = Value; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;
  // Finds an owned component by name, ignoring case; nullptr when none.
  TComponent* FindComponent(const AnsiString& AName) const;
  // Typed look-up: nullptr when no component has the name or it is of
  // another class.
  template <class T>
  T* Find(const AnsiString& AName) const {
    return dynamic_cast<T*>(FindComponent(AName));
  }

  TComponentState ComponentState() const { return state_; }
  bool InState(TComponentStateFlag Flag) const { return (state_ & Flag) != 0; }

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last one first.
  void DestroyComponents();

  // Destroys the component: marks it (and what it owns) destroying, lets it
  // give back what it holds while its most derived class still exists
  // (BeforeDestruction), then deletes it.
  void Free();

  // AComponent will be told (Notification with opRemove) when this one is
  // destroyed, whoever owns either of them.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Code that builds a component and sets its stored values marks it (and
  // what it owns) as loading first and calls EndLoading afterwards, which
  // runs Loaded on each of them.
  void BeginLoading();
  void EndLoading();

 protected:
  // Called when a component this one knows of is inserted or removed. The
  // base forwards it to every owned component, so references between
  // components of one owner are cleared when one of them dies.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Runs after the stored values have been set; clears csLoading.
  virtual void Loaded();
  // Marks the component as being destroyed (and what it owns).
  virtual void Destroying();
  // Free's step before delete; the base marks the component destroying.
  virtual void BeforeDestruction() { Destroying(); }

  void SetState(TComponentStateFlag Flag, bool On);

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void NotifyOwned(TComponent* AComponent, TOperation Operation);

  TComponent* owner_ = nullptr;
  AnsiString name_;
  int tag_ = 0;
  TComponentState state_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};
