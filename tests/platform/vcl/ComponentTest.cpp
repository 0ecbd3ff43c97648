/*
 * Checks ownership, naming and lifetime in TComponent through small probe objects. A probe can
 * write its name to a shared log while it is destroyed, hold a link that a removal notification
 * must clear, and count its Loaded calls. The tests build little owner trees, delete or move parts
 * of them, and then look at the log, the links and the owners' lists to see that both sides agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vcl/Component.h"

namespace {

// A component that logs its destruction and keeps a reference to another,
// cleared by notification.
class TProbe : public TComponent {
 public:
  // The log may stay null, and then nothing is recorded. Otherwise it must outlive the probe,
  // which writes to it while dying.
  TProbe(TComponent* owner, const AnsiString& name, std::vector<AnsiString>* log = nullptr)
      : TComponent(owner), log_(log) {
    SetName(name);
  }
  ~TProbe() override {
    if (log_) log_->push_back(Name());
  }
  void Link(TComponent* target) {
    Linked = target;
    if (target) target->FreeNotification(this);
  }
  TComponent* Linked = nullptr;
  int LoadedCalls = 0;
  bool LoadingSeenInLoaded = false;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == Linked) Linked = nullptr;
  }
  void Loaded() override {
    // Read before the base call, so the flag shows the state as a derived class finds it on entry.
    LoadingSeenInLoaded = InState(csLoading);
    TComponent::Loaded();
    ++LoadedCalls;
  }

 private:
  std::vector<AnsiString>* log_;
};

class TOther : public TComponent {
 public:
  using TComponent::TComponent;
};

TEST(Component, OwnerFreesOwnedComponentsLastFirst) {
  std::vector<AnsiString> log;
  auto* owner = new TProbe(nullptr, "owner", &log);
  new TProbe(owner, "a", &log);
  auto* b = new TProbe(owner, "b", &log);
  new TProbe(b, "b1", &log);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(b->Owner(), owner);
  delete owner;
  // A derived destructor body runs before its base destructor, so a component logs its name before
  // the ones it owns are freed. That puts b1 after b but ahead of a.
  EXPECT_EQ(log, (std::vector<AnsiString>{"owner", "b", "b1", "a"}));
}

TEST(Component, DeletingAnOwnedComponentLeavesTheOwnersList) {
  TProbe owner(nullptr, "owner");
  auto* a = new TProbe(&owner, "a");
  auto* b = new TProbe(&owner, "b");
  delete a;
  // ASSERT ends the test here on a wrong count, as Components(0) needs an element.
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  EXPECT_EQ(b->ComponentIndex(), 0);
}

TEST(Component, ReferencesAreClearedWhenTheTargetDies) {
  // Across owners, through FreeNotification.
  TProbe formA(nullptr, "formA"), formB(nullptr, "formB");
  auto* holder = new TProbe(&formA, "holder");
  auto* target = new TProbe(&formB, "target");
  holder->Link(target);
  delete target;
  EXPECT_EQ(holder->Linked, nullptr);

  // Between components of one owner, through the owner's forwarding.
  auto* sibling = new TProbe(&formA, "sibling");
  // Set directly and not through Link, so no FreeNotification is registered and only the common
  // owner can pass the removal on.
  holder->Linked = sibling;
  delete sibling;
  EXPECT_EQ(holder->Linked, nullptr);

  // The holder dying first leaves nothing behind in the target.
  auto* target2 = new TProbe(&formB, "target2");
  holder->Link(target2);
  delete holder;
  delete target2;  // must not touch the dead holder
}

TEST(Component, FindComponentByNameIgnoringCaseAndTyped) {
  TProbe form(nullptr, "form");
  auto* edit = new TProbe(&form, "myFrequencyEdit3");
  auto* other = new TOther(&form);
  other->SetName("qdSpeedButton20");
  EXPECT_EQ(form.FindComponent("MYFREQUENCYEDIT3"), edit);
  EXPECT_EQ(form.FindComponent("missing"), nullptr);
  EXPECT_EQ(form.FindComponent(""), nullptr);
  EXPECT_EQ(form.Find<TOther>("qdSpeedButton20"), other);
  // The name matches, but the component is a TOther, so the typed search gives null.
  EXPECT_EQ(form.Find<TProbe>("qdSpeedButton20"), nullptr);
  EXPECT_THROW(form.Components(5), EInvalidOperation);
}

TEST(Component, LoadingStateAndLoaded) {
  TProbe form(nullptr, "form");
  auto* child = new TProbe(&form, "child");
  form.BeginLoading();
  EXPECT_TRUE(form.InState(csLoading));
  EXPECT_TRUE(child->InState(csLoading));
  EXPECT_FALSE(form.InState(csDesigning));
  form.EndLoading();
  EXPECT_EQ(form.LoadedCalls, 1);
  EXPECT_EQ(child->LoadedCalls, 1);
  EXPECT_TRUE(child->LoadingSeenInLoaded);
  EXPECT_FALSE(form.InState(csLoading));
  EXPECT_FALSE(child->InState(csLoading));
}

TEST(Component, InsertingMovesBetweenOwners) {
  TProbe a(nullptr, "a"), b(nullptr, "b");
  auto* c = new TProbe(&a, "c");
  b.InsertComponent(c);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(b.ComponentCount(), 1);
  EXPECT_EQ(c->Owner(), &b);
}

}  // namespace
