#pragma once
// The receiver's state in the block a master program exchanges with a
// slave: taken from a master's block, and given in answer to its query.
class TmyK758;
struct TMSMStateBlock;

// The receiver takes a master's state block; its keep markers leave values alone.
void ApplyStateBlock(TmyK758& K7, const TMSMStateBlock& Block);
// The receiver's state as a block, the recording part zero.
void FillStateBlock(TmyK758& K7, TMSMStateBlock& Block);
