// The toolkit inside a library: loads, records its module handle, makes the
// shared cursors and unloads cleanly.
#include <windows.h>
#include <gtest/gtest.h>

namespace {

TEST(ToolkitLibrary, LoadsWithItsCursorsAndUnloads) {
  HMODULE dll = LoadLibraryA("toolkit_test_library.dll");
  ASSERT_NE(dll, nullptr) << GetLastError();
  auto module = reinterpret_cast<HINSTANCE(__stdcall*)()>(GetProcAddress(dll, "ToolkitDllModule"));
  auto cursor = reinterpret_cast<HCURSOR(__stdcall*)(int)>(GetProcAddress(dll, "ToolkitDllCursor"));
  ASSERT_TRUE(module && cursor);
  EXPECT_EQ(module(), dll);
  HCURSOR handles[8];
  for (int i = 0; i < 8; ++i) {
    handles[i] = cursor(i);
    ASSERT_NE(handles[i], nullptr) << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(handles[i], handles[j]);
  }
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(handles[0], &info));  // the hand
  EXPECT_EQ(info.xHotspot, 8u);
  EXPECT_EQ(info.yHotspot, 2u);
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  EXPECT_TRUE(FreeLibrary(dll));
  EXPECT_EQ(GetModuleHandleA("toolkit_test_library.dll"), nullptr);
  EXPECT_FALSE(GetIconInfo(handles[0], &info));  // destroyed at unload
}

}  // namespace
