// The receiver's state in the block a master program exchanges with a
// slave: taken from a master's block, and given in answer to its query.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "K7unit1.h"
#include "msm_link.h"
#include "qlx.h"

namespace {

// The receiver and every plug-in know these mode numbers only.
constexpr int kModeCount = 15;

bool Given(int32_t Value) { return Value != kMsmKeep; }

}  // namespace

void TK7form::ApplyStateBlock(const TMSMStateBlock& Block) {
  K7->SetFreq(Block.Frequency);
  // A value that is no number, or one at or above 0, leaves the squelch.
  if (std::isfinite(Block.Squelch) && Block.Squelch < 0)
    K7->SetSquelch(static_cast<int>(std::max(Block.Squelch, static_cast<double>(INT32_MIN))));
  if (Given(Block.AGC)) K7->SetAGC(Block.AGC);
  if (Given(Block.IfGainDB)) K7->SetIfGainDB(Block.IfGainDB);
  if (Given(Block.Atten)) K7->SetAtten(Block.Atten);
  if (Given(Block.Mode) && Block.Mode >= 0 && Block.Mode < kModeCount) K7->SetReceiverMode(Block.Mode);
  if (Given(Block.IFShift)) K7->SetIFshift(Block.IFShift);
  if (Given(Block.Bandwidth)) K7->SetBandwidth(Block.Bandwidth);
  if (Block.SAGC != kMsmKeepFlag) K7->SetSAGC(Block.SAGC);
  if (Block.DemodValue != kMsmKeepFlag)
    K7->SetDemodData(Block.DemodValue, std::clamp(Block.DemodSize, 0, kMsmDemodDataCapacity), Block.DemodData);
  if (Block.SquelchDefeat != kMsmKeepFlag) K7->SetSquelchDefeat(Block.SquelchDefeat != 0);
}

void TK7form::FillStateBlock(TMSMStateBlock& Block) {
  std::memset(&Block, 0, sizeof Block);
  Block.Frequency = K7->GetFreq();
  Block.Mode = static_cast<int32_t>(K7->GetReceiverMode());
  Block.Bandwidth = K7->GetBandwidth();
  Block.IfGainDB = K7->IfGainDB();
  Block.Atten = K7->GetAtten();
  Block.AGC = K7->GetAGC();
  Block.IFShift = K7->GetIFshift();
  Block.Squelch = K7->GetSquelch();
  Block.SAGC = K7->GetSAGC();
  Block.DemodSize = std::min(K7->DemodDataSize(), kMsmDemodDataCapacity);
  Block.DemodValue = K7->GetSettings(QLX_GET_DEMOD_DATA, Block.DemodSize, Block.DemodData);
  Block.SquelchDefeat = K7->GetSquelchDefeat() ? 1 : 0;
}
