// The receiver's state in the master's block, each value within its
// control's range.
#include "MasterStateBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TmyK758.h"
#include "msm_link.h"
#include "qlx.h"

namespace {

// The receiver and every plug-in know these mode numbers only.
constexpr int kModeCount = 15;
// The controls' ranges: the squelch field, the AGC and SAGC choices, the IF
// gain field, the store dialog's IF shift and bandwidth.
constexpr int kMinSquelch = -140, kMaxSquelch = -20;
constexpr int kMaxAgc = 3, kMaxSagc = 3;
constexpr int kMaxIfGain = 120;
constexpr int kMaxIfShift = 3000, kMaxBandwidth = 15000;

bool Given(int32_t Value) { return Value != kMsmKeep; }

}  // namespace

void ApplyStateBlock(TmyK758& K7, const TMSMStateBlock& Block) {
  K7.SetFreq(Block.Frequency);
  // Each value within its control's range: a master's block is not trusted
  // to hold what the controls, the settings and the plug-ins can take.
  // A value that is no number, or one at or above 0, leaves the squelch.
  if (std::isfinite(Block.Squelch) && Block.Squelch < 0)
    K7.SetSquelch(static_cast<int>(
        std::clamp(Block.Squelch, static_cast<double>(kMinSquelch), static_cast<double>(kMaxSquelch))));
  if (Given(Block.AGC)) K7.SetAGC(std::clamp(Block.AGC, 0, kMaxAgc));
  if (Given(Block.IfGainDB)) K7.SetIfGainDB(std::clamp(Block.IfGainDB, 0, kMaxIfGain));
  if (Given(Block.Atten)) K7.SetAtten(Block.Atten != 0 ? 1 : 0);
  if (Given(Block.Mode) && Block.Mode >= 0 && Block.Mode < kModeCount) K7.SetReceiverMode(Block.Mode);
  if (Given(Block.IFShift)) K7.SetIFshift(std::clamp(Block.IFShift, -kMaxIfShift, kMaxIfShift));
  // No filter at all is no setting.
  if (Given(Block.Bandwidth) && Block.Bandwidth > 0) K7.SetBandwidth(std::min(Block.Bandwidth, kMaxBandwidth));
  if (Block.SAGC != kMsmKeepFlag) K7.SetSAGC(std::clamp(Block.SAGC, 0, kMaxSagc));
  if (Block.DemodValue != kMsmKeepFlag)
    K7.SetDemodData(Block.DemodValue, std::clamp(Block.DemodSize, 0, kMsmDemodDataCapacity), Block.DemodData);
  if (Block.SquelchDefeat != kMsmKeepFlag) K7.SetSquelchDefeat(Block.SquelchDefeat != 0);
}

void FillStateBlock(TmyK758& K7, TMSMStateBlock& Block) {
  std::memset(&Block, 0, sizeof Block);
  Block.Frequency = K7.GetFreq();
  Block.Mode = static_cast<int32_t>(K7.GetReceiverMode());
  Block.Bandwidth = K7.GetBandwidth();
  Block.IfGainDB = K7.IfGainDB();
  Block.Atten = K7.GetAtten();
  Block.AGC = K7.GetAGC();
  Block.IFShift = K7.GetIFshift();
  Block.Squelch = K7.GetSquelch();
  Block.SAGC = K7.GetSAGC();
  Block.DemodSize = std::min(K7.DemodDataSize(), kMsmDemodDataCapacity);
  Block.DemodValue = K7.GetSettings(QLX_GET_DEMOD_DATA, Block.DemodSize, Block.DemodData);
  Block.SquelchDefeat = K7.GetSquelchDefeat() ? 1 : 0;
}
