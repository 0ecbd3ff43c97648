#pragma once
#include "ProcessState.h"

inline constexpr char kHotPlugClassName[] = "__OVK751API__";

// The hidden window that receives the receivers' arrival and removal.
void CreateHotPlugWindow(ProcessState& p);
void DestroyHotPlugWindow(ProcessState& p);

LRESULT CALLBACK HotPlugWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
