// Part of the demod_engine_gallery program, run by hand, not a test: the wave
// player idle on a 75 s file and then playing it with its position slider,
// each for OVK_GALLERY_MS milliseconds (default 4000), for a look on a
// display (--gtest_filter=WavePlayerGallery.*). The window is titled
// "Wave player gallery".
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "GalleryTime.h"
#include "KQ_Button.h"
#include "KQ_Edit.h"
#include "TempDir.h"
#include "WaveBytes.h"
#include "WavePlayerWindow.h"
#include "WindowHarness.h"

using namespace kqtest;

TEST(WavePlayerGallery, IdleAndPlaying) {
  const unsigned ms = ovktest::GalleryMs();
  ovktest::TempDir dir;
  const std::string path = dir.file("g.wav");
  std::ofstream(path, std::ios::binary) << wavebytes::Riff(
      wavebytes::Pcm16(1, 16000, std::string(16000 * 2 * 75, '\0')));
  RootWindow root(420, 80);
  root->SetText("Wave player gallery");
  MoveWindow(root.hwnd(), 0, 0, 420, 80, TRUE);
  auto* player = new WavePlayerWindow(root.get(), 0, 0, 400, "Player");
  player->Show(SW_SHOW);
  player->pathEdit->SetText(path.c_str());
  Pump(ms);
  player->SetStyle(player->style | WPWS_POSITION | WPWS_RECORD);
  KQ_Button* play = player->PlayButton();
  play->SetDown(1);
  play->OnClick(play);
  std::vector<uint8_t> buffer(32000);
  for (int i = 0; i < 40; ++i) player->ReadSamples(buffer.data(), 32000);
  Pump(ms);
}
