#pragma once

class TControlCanvas;

namespace vcl::detail {

void AddCanvasWithDC(TControlCanvas* Canvas);
void RemoveCanvasWithDC(TControlCanvas* Canvas);
// Gives back every DC that unlocked control canvases took outside painting.
void FreeDeviceContexts();

// Marks the handling of one window message. When the outermost one ends the
// canvases give back the DCs they took: a message sent from inside a
// handler must not take the DC of a canvas that handler is drawing on.
class MessageDispatch {
 public:
  MessageDispatch();
  ~MessageDispatch();
  MessageDispatch(const MessageDispatch&) = delete;
  MessageDispatch& operator=(const MessageDispatch&) = delete;
};

}  // namespace vcl::detail
