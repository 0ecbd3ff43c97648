#pragma once
// Messages whose lParam points at a structure of the sender's (WM_NOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM) are only ever sent within the thread that
// owns the window. Posted, by another process as easily as by this one, the
// pointer is whatever the poster chose: such a message is emptied before
// any message loop of the thread dispatches it.
namespace vcl::detail {

// Whether lParam of the message points at a structure.
bool CarriesStructure(unsigned Msg);
// Starts the filter on the calling thread, once; every thread that creates
// control windows calls it first.
void FilterPostedStructures();

}  // namespace vcl::detail
