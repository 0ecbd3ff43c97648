// The filters' coefficient banks. The DSP reads each filter from one of two
// banks; the panel designs on its own thread, and the block thread writes
// the new taps into the bank the DSP does not read and then names that bank.
// After a switch the bank rests for eight blocks, so the DSP has surely left
// the old bank before it is overwritten; designs made meanwhile are taken
// together at the end of the rest.
#include "BlockEngine.h"
#include "K751Client.h"
#include "ModeTable.h"

namespace {

constexpr int32_t kBankRestBlocks = 8;
constexpr uint32_t kIfHalfTaps = 192;     // of 383, the centre tap last
constexpr uint32_t kAudioHalfTaps = 128;  // of 255

// Sign-extended taps as the DSP reads them: two words each, low first.
void ToWords(const int32_t* taps, uint32_t count, uint16_t* words) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t v = static_cast<uint32_t>(taps[i]);
    words[2 * i] = static_cast<uint16_t>(v & 0xFFFF);
    words[2 * i + 1] = static_cast<uint16_t>(v >> 16);
  }
}

struct Bank {
  int32_t& countdown;
  std::atomic<uint8_t>& pending;
  uint8_t& select;
  const int32_t* taps;
  uint32_t count;
  const uint32_t* addresses;
  uint32_t selectAddress;
};

}  // namespace

void BlockEngine::HandIfTaps() {
  {
    std::lock_guard<std::mutex> guard(TapsLock);
    for (uint32_t i = 0; i < kIfHalfTaps; ++i) IfTaps[i] = i < IfFir.tapsNum ? IfFir.taps16[i] : 0;
  }
  IfBankPending.exchange(1);
}

void BlockEngine::HandAudioTaps(const int16_t* taps) {
  {
    std::lock_guard<std::mutex> guard(TapsLock);
    for (uint32_t i = 0; i < kAudioHalfTaps; ++i) AudioTaps[i] = taps[i];
  }
  AudioBankPending.exchange(1);
}

void BlockEngine::HandOverBanks() {
  Bank banks[2] = {
      {IfBankCountdown, IfBankPending, IfBank, IfTaps, kIfHalfTaps, DspAddrIfCoefficients, DspAddrIfFirBank},
      {AudioBankCountdown, AudioBankPending, AudioBank, AudioTaps, kAudioHalfTaps, DspAddrAudioCoefficients,
       DspAddrAudioFirBank}};
  for (Bank& b : banks) {
    if (b.countdown != 0) {
      --b.countdown;
      continue;
    }
    if (!b.pending.exchange(0)) continue;
    b.select ^= 1;
    uint16_t words[2 * kIfHalfTaps];
    {
      std::lock_guard<std::mutex> guard(TapsLock);
      ToWords(b.taps, b.count, words);
    }
    const uint32_t address = b.addresses[b.select];
    Api.DspWrite(address, words, 2 * b.count);
    WriteDspWord(b.selectAddress, static_cast<int32_t>(address));
    b.countdown = kBankRestBlocks;
  }
}
