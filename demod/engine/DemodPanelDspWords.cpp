// The parameter words of the demodulator program: each computed by its
// formula (DspWords.h) and written through the API client. Words that the
// DSP keeps until they change are cached; the caches follow the computed
// value even when no receiver takes the write, so an unchanged value is not
// sent again.
#include "DemodPanel.h"
#include "DspWords.h"

// The engine writes the words the blocks share with the panel; these go
// the same way.
void DemodPanel::WriteDspWord(uint32_t address, int32_t value) { Engine.WriteDspWord(address, value); }

void DemodPanel::WriteDspLong(uint32_t address, int32_t value) { Engine.WriteDspLong(address, value); }

void DemodPanel::WriteAgcMaxGain(uint16_t word) {
  if (word == AgcMaxGainWord) return;
  AgcMaxGainWord = word;
  WriteDspWord(DspAddrAgcMaxGain, word);
}

void DemodPanel::WriteAgcTime(uint32_t address, int32_t* cache, int32_t value) {
  if (value == *cache) return;
  *cache = value;
  WriteDspLong(address, value);
}

void DemodPanel::SetSagcReference(float referenceDb) {
  const bool off = Settings.SagcSpeed == 0 || DemodKind == kDemodKindFm;
  WriteAgcMaxGain(off ? 0 : dspwords::AgcMaxGain(referenceDb));
}

void DemodPanel::SetAgcAttack(float seconds) {
  WriteAgcTime(DspAddrAgcAttack, &AgcAttackWord, dspwords::AgcTimeCoefficient(seconds));
}

void DemodPanel::SetAgcDecay(float seconds) {
  WriteAgcTime(DspAddrAgcDecay, &AgcDecayWord, dspwords::AgcTimeCoefficient(seconds));
}

void DemodPanel::SetToneWords(int32_t hertz, int32_t sign) {
  WriteDspLong(DspAddrToneFrequency, dspwords::ToneFrequencyWord(hertz));
  WriteDspWord(DspAddrSideband, sign < 0 ? -1 : 1);
}

void DemodPanel::SetIsbChannel() {
  WriteDspWord(DspAddrIsbChannel, Settings.IsbChannel);
  ToolWindowsAfterControl(false);
}

// The passband offset moves only while the user drags the passband; it is
// computed from the previous shift point, before that point changes.
void DemodPanel::WriteIfShiftWords(int32_t point, bool force) {
  const int32_t offset = PassbandDrag ? PassbandOffset + point - IfShiftWord : 0;
  if (offset != PassbandOffset) {
    PassbandOffset = offset;
    WriteDspWord(DspAddrPassband, dspwords::PassbandWord(offset));
  }
  if (force || point != IfShiftWord) {
    IfShiftWord = point;
    WriteDspWord(DspAddrIfShift, dspwords::IfShiftWord(point));
  }
}

void DemodPanel::WriteNotchWords() {
  uint16_t words[10];
  dspwords::NotchWords(Settings.NotchOn && !Scanning, Settings.NotchFrequency, Settings.NotchWidth, words);
  ApiClient.DspWrite(DspAddrNotch, words, 10);
}

void DemodPanel::WriteBlankerWord() {
  WriteDspWord(DspAddrNoiseBlanker, dspwords::BlankerWord(Settings.BlankerOn != 0, Settings.BlankerThreshold));
}
