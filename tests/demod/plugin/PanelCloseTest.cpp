// The host's close request while one of the panel's own handlers is still
// on the stack: the panel, its windows and its goodbye wait until that
// handler has returned.
#include <windows.h>
#include <mmsystem.h>

#include <functional>

#include "AudioErrorBox.h"
#include "ControlsHarness.h"
#include "KQ_AudioWave.h"
#include "KQ_CheckBox.h"
#include "PanelFixture.h"
#include "SetupDialog.h"
#include "WinmmApi.h"

namespace demodtest {
namespace {

class PanelClose : public PanelTest {
 protected:
  // What the host saw while it waited for the goodbye inside the handler.
  struct Inside {
    bool reached = false;
    size_t goodbyes = 0;
    bool listed = false;
  };
  // The host's close as it runs when its window is closed from a loop below
  // it: the request, then messages dispatched while it waits for the
  // goodbye (bounded: with the panel waiting, no goodbye comes).
  Inside CloseAndWaitLikeTheHost(DemodPanel* panel) {
    qlxPluginNotify(panel->HostHandle, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
    ovktest::PumpUntil([&] { return host_.Count(QLX_CMD_CLOSED) > 0; }, 500);
    return Inside{true, host_.Count(QLX_CMD_CLOSED), IsInstance(panel)};
  }
};

// The wave-out device does not exist: every open is refused.
MMRESULT WINAPI RefusedOpen(LPHWAVEOUT device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                            DWORD flags) {
  if (flags & WAVE_FORMAT_QUERY) return RealWinmm().waveOutOpen(device, id, format, callback, instance, flags);
  return MMSYSERR_BADDEVICEID;
}

// The box's loop stands for the modal box: the host's close comes in it.
std::function<void()> boxLoop;
void BoxWithAHostClose(const char*, const char*) {
  if (boxLoop) boxLoop();
}

TEST_F(PanelClose, HostCloseWhileTheSecondaryOutputsBoxIsUpWaitsForTheClick) {
  static WinmmApi refusing = RealWinmm();
  refusing.waveOutOpen = &RefusedOpen;
  SetWinmm(&refusing);
  const AudioErrorHandler previous = SetAudioErrorHandler(&BoxWithAHostClose);
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  panel->ToggleSetup(nullptr);
  SetupDialog* dialog = panel->SetupWindow;
  KQ_CheckBox* ifBox = dialog->secondaryIfBox;
  ASSERT_TRUE(dialog->IsVisibleInTree());
  ASSERT_EQ(ifBox->checked, 0);
  Inside inside;
  boxLoop = [&] { inside = CloseAndWaitLikeTheHost(panel); };
  ovktest::PumpFor(100);  // painted: the box knows where it is clicked
  // A real click, through the window procedure of the box's host.
  const HWND host = ifBox->host ? ifBox->host->handle : nullptr;
  ASSERT_NE(host, nullptr);
  kqtest::Press(host, ifBox, 4, 4);
  kqtest::Release(host, ifBox, 4, 4);
  boxLoop = nullptr;
  ASSERT_TRUE(inside.reached) << "the box came";
  EXPECT_EQ(inside.goodbyes, 0u) << "no goodbye while the click's handler runs";
  EXPECT_TRUE(inside.listed);
  ASSERT_TRUE(IsInstance(panel));
  EXPECT_EQ(ifBox->checked, 0) << "the refused choice was unchecked in the live dialog";
  EXPECT_TRUE(ovktest::PumpUntil([] { return InstanceCount == 0; }, 2000)) << "the close comes after the click";
  EXPECT_EQ(host_.Count(QLX_CMD_CLOSED), 1u);
  SetAudioErrorHandler(previous);
  SetWinmm(nullptr);
}

// A host that hooks the audio spectrum, asks for the close and dispatches
// its thread's messages there (as one that waits after a stop): the block
// message's handler finishes on a live panel, and the goodbye comes after.
TEST_F(PanelClose, HostCloseInsideTheBlockMessageWaitsForTheHandler) {
  DemodPanel* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  panel->StreamTimer.Stop();  // only the ticks below
  Inside inside;
  host_.commandHook = [&](int32_t code) {
    if (code == QLX_CMD_AUDIO_SPECTRUM && !inside.reached) inside = CloseAndWaitLikeTheHost(panel);
  };
  ovktest::PumpUntil(
      [&] {
        DemodPanel::StreamTimerTick(panel, nullptr);
        return inside.reached;
      },
      5000);
  host_.commandHook = nullptr;
  ASSERT_TRUE(inside.reached) << "a spectrum went out";
  EXPECT_EQ(inside.goodbyes, 0u) << "no goodbye while the block's message is handled";
  EXPECT_TRUE(inside.listed);
  EXPECT_TRUE(ovktest::PumpUntil([] { return InstanceCount == 0; }, 2000)) << "the close comes after the handler";
  EXPECT_EQ(host_.Count(QLX_CMD_CLOSED), 1u);
}

}  // namespace
}  // namespace demodtest
