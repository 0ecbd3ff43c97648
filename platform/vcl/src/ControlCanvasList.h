#pragma once

class TControlCanvas;

namespace vcl::detail {

void AddCanvasWithDC(TControlCanvas* Canvas);
void RemoveCanvasWithDC(TControlCanvas* Canvas);
// Gives back every DC that control canvases took outside painting.
void FreeDeviceContexts();

}  // namespace vcl::detail
