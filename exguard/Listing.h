#pragma once
// Instruction listings: one line per instruction, the instructions before
// an address and the listing around it.
#include <cstdint>

#include "ReportFile.h"

namespace exguard {

inline constexpr int kAnyLength = -1;

// Decodes the instruction at address and, with print, writes its listing
// line. Returns its length; 0 when it is unreadable or its length differs
// from expectedLength (kAnyLength accepts any).
unsigned PrintInstruction(ReportFile& file, uintptr_t address, int expectedLength, uintptr_t framePointer, bool print);

// Up to 20 preceding lines, "==>", the line at address and 20 following.
void WriteDisassembly(ReportFile& file, uintptr_t address, uintptr_t framePointer);

// The longest chain (at most 20) of whole instructions that ends exactly at
// address; with print, writes it oldest first. Returns its length.
int WritePrecedingInstructions(ReportFile& file, uintptr_t address, uintptr_t framePointer, bool print);

void PrintOperandFlags(ReportFile& file, unsigned typeWord);
const char* OperandModifierName(unsigned typeWord);
const char* OperandSizeName(unsigned typeWord);
const char* OperandTypeName(unsigned typeWord);

}  // namespace exguard
