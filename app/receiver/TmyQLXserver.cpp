/*
 * Ties the plug-in host to one receiver at a time. SetReceiver installs a closure in the receiver
 * that leads to NotifyPlugins, which handles opening and closing itself and broadcasts other
 * codes. In the other direction, commands and queries go to FReceiver while it is set. The closure
 * holds this object's address, so it must be cleared before the server goes.
 */
#include "TmyQLXserver.h"

TmyQLXserver::TmyQLXserver(TComponent* AOwner) : TmyCustomQLXserver(AOwner) {}

TmyQLXserver::~TmyQLXserver() {
  if (FReceiver) {
    FReceiver->PluginNotify = nullptr;
    FReceiver->RemoveFreeNotification(this);
  }
}

void TmyQLXserver::Detach() {
  if (!FReceiver) return;
  FReceiver->PluginNotify = nullptr;
  FReceiver->RemoveFreeNotification(this);
  FReceiver = nullptr;
}

void TmyQLXserver::SetReceiver(TmyReceiver* Value) {
  if (FReceiver) {
    // Plug-ins are unloaded while the old receiver is still attached; setting the same receiver
    // again also unloads them.
    UnloadPlugins();
    Detach();
  }
  FReceiver = Value;
  if (!FReceiver) return;
  FReceiver->FreeNotification(this);
  FReceiver->PluginNotify = [this](int code, unsigned long value, int size, void* data) {
    NotifyPlugins(code, value, size, data);
  };
  FReceiver->GetRadioDevCaps(CapabilitiesSlot());
}

void TmyQLXserver::Notification(TComponent* AComponent, TOperation Operation) {
  TmyCustomQLXserver::Notification(AComponent, Operation);
  // The receiver is being destroyed, so only the pointer is dropped and its closure is left
  // untouched.
  if (Operation == opRemove && AComponent == FReceiver) FReceiver = nullptr;
}

void TmyQLXserver::NotifyPlugins(int Code, unsigned long Value, int Size, void* Data) {
  switch (Code) {
    case RECEIVER_NOTIFY_CLOSING:
      if (!FReceiver) return;
      PumpMessages();
      UnloadPlugins();
      Detach();
      return;
    case RECEIVER_NOTIFY_OPENED:
      if (!FReceiver) return;
      FReceiver->GetRadioDevCaps(CapabilitiesSlot());
      SetHostHandle(static_cast<int>(Value));
      return;
    default: BroadcastNotify(Code, Value, Size, Data);
  }
}

int TmyQLXserver::AfterHostCommand(QLXplugin& Plugin, int Cmd, uint32_t Value, int Size, void* Data, int Answer) {
  // A plug-in that closed meanwhile no longer commands the receiver.
  if (FReceiver && QlxIsReceiverCommand(Cmd) && Plugin.Running())
    return FReceiver->NotifyReceiver(Cmd, Value, Size, Data);
  return Answer;
}

int TmyQLXserver::DoOnGetSettings(uint32_t Code, int Size, void* Data) {
  if (QlxIsReceiverQuery(Code)) return FReceiver ? FReceiver->GetSettings(Code, Size, Data) : QLX_NOT_HANDLED;
  return TmyCustomQLXserver::DoOnGetSettings(Code, Size, Data);
}
