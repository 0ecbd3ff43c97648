#pragma once
// What the audio tests share: the error boxes the streams showed (answered at
// once, never modal), and the file that the test ALSA device writes.
#include <string>
#include <vector>

#include "WinmmApi.h"
#include "ovk751rt.h"

namespace audiotest {

// Captions of the boxes shown since the last call, oldest first.
std::vector<std::string> TakeErrorBoxes();

// The Windows path of the file the ALSA device writes what Wine plays.
std::string WaveOutFile();

// The entries of a runtime string list.
std::vector<std::string> Names(const KQStringList& list);

// Puts a stand-in winmm table in place for its lifetime.
class InstalledWinmm {
 public:
  explicit InstalledWinmm(const WinmmApi& table) : table_(table) { SetWinmm(&table_); }
  ~InstalledWinmm() { SetWinmm(nullptr); }
  InstalledWinmm(const InstalledWinmm&) = delete;
  InstalledWinmm& operator=(const InstalledWinmm&) = delete;

 private:
  WinmmApi table_;
};

}  // namespace audiotest
