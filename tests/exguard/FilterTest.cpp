/*
 * Checks that loading exguard.dll installs an unhandled exception filter from that library and
 * that unloading it brings back the filter found at load.
 */
#include <windows.h>
#include <gtest/gtest.h>

namespace {

LONG WINAPI Marker(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

TEST(ExguardFilter, LoadingInstallsAndUnloadingRestoresThePreviousFilter) {
  LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(Marker);
  HMODULE guard = LoadLibraryA("exguard.dll");
  ASSERT_NE(guard, nullptr);
  // Loading replaced our marker with the library's filter, which lies in it.
  LPTOP_LEVEL_EXCEPTION_FILTER installed = SetUnhandledExceptionFilter(Marker);
  // The current filter can only be read by replacing it, so it is put back here; the unload below
  // must find the library's own filter in place.
  SetUnhandledExceptionFilter(installed);
  EXPECT_NE(installed, &Marker);
  HMODULE owner = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(installed), &owner);
  EXPECT_EQ(owner, guard);
  FreeLibrary(guard);
  EXPECT_EQ(SetUnhandledExceptionFilter(before), &Marker);
}

}  // namespace
