#pragma once
// The hidden test generator's settings as the block side reads them: the
// signal-parameters window changes them on the user-interface thread while
// the block thread reads them, so the three values go together under one
// lock and are never seen half-written.
#include <cstdint>
#include <mutex>

struct GeneratorSettings {
  bool on = false;
  double frequency = 0.0;  // Hz from the 12 kHz IF centre
  double level = -6.0;     // dB
};

class TestGenerator {
 public:
  GeneratorSettings Read() const {
    std::lock_guard<std::mutex> hold(lock_);
    return settings_;
  }
  void Write(const GeneratorSettings& s) {
    std::lock_guard<std::mutex> hold(lock_);
    settings_ = s;
  }

 private:
  mutable std::mutex lock_;
  GeneratorSettings settings_;
};

// One IF block of the generator's sine: 12 kHz plus the generator frequency
// at 48,000 Hz, amplitude 10^(level / 10) of full scale; the phase goes on
// from block to block and stays within (-pi, pi].
void FillGeneratorBlock(int16_t* block, uint32_t count, const GeneratorSettings& s, float& phase);
