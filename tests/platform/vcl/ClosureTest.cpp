/*
 * Tests the event type that binds an object to one of its member functions, or holds a lambda, and
 * is called like a function. One class stands for a sender with several events, the other for a
 * form that handles one of them. Handlers answer through reference parameters or a return value.
 */
#include <gtest/gtest.h>

#include "vcl/Closure.h"
#include "vcl/System.h"

namespace {

class TReceiverLike : public TObject {
 public:
  TClosure<void(TObject* Sender, __int64& Frequency)> OnK7FreqChanging;
  TClosure<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
  TClosure<int(int Code)> OnQuery;
  TNotifyEvent OnChanged;
};

class TFormLike : public TObject {
 public:
  void FreqChanging(TObject* Sender, __int64& Frequency) {
    LastSender = Sender;
    Frequency = 7000000;
  }
  TObject* LastSender = nullptr;
};

TEST(Closure, MemberFunctionsWriteThroughReferenceParameters) {
  TReceiverLike rx;
  TFormLike form;
  rx.OnK7FreqChanging = TClosure<void(TObject*, __int64&)>(&form, &TFormLike::FreqChanging);
  ASSERT_TRUE(rx.OnK7FreqChanging.Assigned());
  __int64 f = 12345;
  rx.OnK7FreqChanging(&rx, f);
  EXPECT_EQ(f, 7000000);
  EXPECT_EQ(form.LastSender, &rx);

  rx.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  bool canClose = true;
  rx.OnCloseQuery(&rx, canClose);
  EXPECT_FALSE(canClose);
}

TEST(Closure, UnassignedEventsAreSkipped) {
  TReceiverLike rx;
  EXPECT_FALSE(Assigned(rx.OnChanged));
  EXPECT_FALSE(rx.OnQuery);
  rx.OnChanged(&rx);  // nothing happens
  // An unassigned event returns 0 where a result is expected and leaves reference arguments
  // untouched, so callers need no check first.
  EXPECT_EQ(rx.OnQuery(5), 0);
  __int64 f = 1;
  rx.OnK7FreqChanging(&rx, f);
  EXPECT_EQ(f, 1);

  rx.OnQuery = [](int code) { return code * 2; };
  EXPECT_EQ(rx.OnQuery(5), 10);
  rx.OnQuery = nullptr;
  EXPECT_FALSE(rx.OnQuery.Assigned());
}

}  // namespace
