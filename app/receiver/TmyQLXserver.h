#pragma once
// The plug-in host bound to a receiver component: the receiver's changes go
// to the plug-ins, the plug-ins' receiver commands and queries to the receiver.
#include "TmyCustomQLXserver.h"
#include "TmyReceiver.h"

class TmyQLXserver : public TmyCustomQLXserver {
 public:
  explicit TmyQLXserver(TComponent* AOwner);
  ~TmyQLXserver() override;

  TmyReceiver* Receiver() const { return FReceiver; }
  void SetReceiver(TmyReceiver* Value);

  // The receiver's notification closure.
  void NotifyPlugins(int Code, unsigned long Value, int Size, void* Data);

  int DoOnGetSettings(uint32_t Code, int Size, void* Data) override;

 protected:
  int AfterHostCommand(QLXplugin& Plugin, int Cmd, uint32_t Value, int Size, void* Data, int Answer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Detach();

  TmyReceiver* FReceiver = nullptr;
};
