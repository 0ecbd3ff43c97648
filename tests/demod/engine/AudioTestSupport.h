#pragma once
// What the audio tests share: the error boxes the streams showed (answered at
// once, never modal), and the file that the test ALSA device writes.
#include <string>
#include <vector>

namespace audiotest {

// Captions of the boxes shown since the last call, oldest first.
std::vector<std::string> TakeErrorBoxes();

// The Windows path of the file the ALSA device writes what Wine plays.
std::string WaveOutFile();

}  // namespace audiotest
