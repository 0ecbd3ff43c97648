/*
 * Checks undecorated DLL exports, child processes, painting into a memory DC and sound output. An
 * OVK_CHILD body is started by name through RunChild, which returns its exit code, so a failure in
 * the child has to reach the parent as a nonzero number. Parent and child of the sharing test meet
 * only through the object names, the size constant and a byte pattern that both compute.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "SharedMapping.h"

namespace {

using AddFn = int(__stdcall*)(int, int);

TEST(Harness, DllExportsStdcallByPlainName) {
  HMODULE dll = LoadLibraryA("harness_exports.dll");
  ASSERT_NE(dll, nullptr);
  auto add = reinterpret_cast<AddFn>(GetProcAddress(dll, "HarnessAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40, 2), 42);
  // 32-bit stdcall decoration would append the size of the arguments, two ints of 4 bytes making
  // @8.
  EXPECT_EQ(GetProcAddress(dll, "HarnessAdd@8"), nullptr);
  EXPECT_EQ(GetProcAddress(dll, "_HarnessAdd@8"), nullptr);
  FreeLibrary(dll);
}

constexpr char kMapName[] = "OVKHarnessMapping";
constexpr char kMutexName[] = "OVKHarnessMutex";
constexpr DWORD kMapSize = 4096;

// Each check has its own exit code, 10 to 13, so the number the parent sees names the step that
// failed.
OVK_CHILD(shared_objects) {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
  if (!mutex) return 10;
  // The parent holds the mutex, so it must not be ours to take at once.
  const DWORD wait = WaitForSingleObject(mutex, 0);
  CloseHandle(mutex);
  if (wait != WAIT_TIMEOUT) return 11;
  ovktest::SharedMapping map(kMapName);
  if (!map.valid()) return 12;
  // The pattern wraps at a byte: i = 37 gives 259, stored as 3. It has to match the parent's fill
  // loop.
  for (DWORD i = 0; i < kMapSize; ++i)
    if (map.data()[i] != static_cast<uint8_t>(i * 7)) return 13;
  return 0;
}

TEST(Harness, NamedMappingAndMutexAreSharedWithChild) {
  // TRUE makes this thread the owner at once, which is why the child's zero wait times out. The
  // mutex must stay held until the child has exited.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kMutexName);
  ASSERT_NE(mutex, nullptr);
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMapSize, kMapName);
  ASSERT_NE(map, nullptr);
  auto* view = static_cast<uint8_t*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (DWORD i = 0; i < kMapSize; ++i) view[i] = static_cast<uint8_t>(i * 7);

  EXPECT_EQ(ovktest::RunChild("shared_objects"), 0);

  UnmapViewOfFile(view);
  CloseHandle(map);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// A failed expectation inside a child fails the child even when the child
// itself answers 0.
OVK_CHILD(failed_expectation) {
  EXPECT_EQ(arg, "expected");
  return 0;
}

TEST(Harness, AFailedExpectationFailsTheChild) {
  // The child returns 0 in both runs. The first shows that the argument arrives and that a passing
  // child yields 0, so the nonzero result of the second comes from the expectation alone.
  EXPECT_EQ(ovktest::RunChild("failed_expectation", "expected"), 0);
  EXPECT_NE(ovktest::RunChild("failed_expectation", "other"), 0);
}

constexpr COLORREF kPaint = RGB(12, 200, 34);

LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PRINTCLIENT) {
    RECT rc{0, 0, 32, 32};
    HBRUSH brush = CreateSolidBrush(kPaint);
    FillRect(reinterpret_cast<HDC>(wp), &rc, brush);
    DeleteObject(brush);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(Harness, WindowPaintsIntoMemoryDc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PaintProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "OVKHarnessPaint";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowA(wc.lpszClassName, "paint", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                            wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  HDC screen = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(mem, bmp);
  // The window belongs to this thread, so SendMessageA calls its procedure directly and the pixels
  // are there on return, though the window was never shown.
  SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  EXPECT_EQ(GetPixel(mem, 5, 5), kPaint);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(hwnd, screen);
  DestroyWindow(hwnd);
  ovktest::PumpPending();
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST(Harness, WaveOutPlaysBufferToCompletion) {
  ASSERT_GE(waveOutGetNumDevs(), 1u);
  WAVEFORMATEX fmt{};
  fmt.wFormatTag = WAVE_FORMAT_PCM;
  fmt.nChannels = 1;
  fmt.nSamplesPerSec = 16000;
  fmt.wBitsPerSample = 16;
  fmt.nBlockAlign = 2;
  fmt.nAvgBytesPerSec = 32000;
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT wo = nullptr;
  ASSERT_EQ(waveOutOpen(&wo, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT),
            MMSYSERR_NOERROR);
  std::vector<int16_t> samples(1600);  // 100 ms
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 1000 * i / 16000.0));
  WAVEHDR hdr{};
  hdr.lpData = reinterpret_cast<LPSTR>(samples.data());
  hdr.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
  ASSERT_EQ(waveOutPrepareHeader(wo, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(wo, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  // CALLBACK_EVENT also signals when the device opens, so a wake-up alone does not mean the buffer
  // is finished. The flag decides, and the 100 ms waits keep the 5 s limit in force.
  const DWORD start = GetTickCount();
  while (!(hdr.dwFlags & WHDR_DONE) && GetTickCount() - start < 5000) WaitForSingleObject(done, 100);
  EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
  // The reset hands back a buffer still queued after a timeout; unpreparing a queued one fails.
  waveOutReset(wo);
  waveOutUnprepareHeader(wo, &hdr, sizeof hdr);
  waveOutClose(wo);
  CloseHandle(done);
}

}  // namespace
