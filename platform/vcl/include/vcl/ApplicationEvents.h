#pragma once
// A component that hears the application's events: OnMessage for every
// message taken from the queue (Handled stops it), OnMinimize, OnRestore.
#include "vcl/Application.h"

class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) { Application->AddEvents(this); }
  ~TApplicationEvents() override { Application->RemoveEvents(this); }

  TMessageEvent OnMessage;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
};
