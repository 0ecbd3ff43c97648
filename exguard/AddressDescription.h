#pragma once
// The description of a code address: its module's file name, then what the
// module's COFF symbols, COFF line numbers, symbol map or exports tell.
#include <cstdint>

#include "PeImage.h"
#include "ReportFile.h"

namespace exguard {

// Writes the description; 1 when something was written, 0 when the address
// belongs to no module file.
int DescribeAddress(ReportFile& file, uintptr_t address);

// While one lives (for one report), what the description reads of a module
// (its file, headers, symbol and export tables) is read once and kept, not
// again for each address; without one every description reads afresh.
class DescriptionCache {
 public:
  DescriptionCache();
  ~DescriptionCache();
  DescriptionCache(const DescriptionCache&) = delete;
  DescriptionCache& operator=(const DescriptionCache&) = delete;
};

void PrintCoffSymbols(ReportFile& file, const PeImage& image, uint32_t offset);
void PrintCoffSymbolName(ReportFile& file, const PeImage& image, const IMAGE_SYMBOL& symbol);
void PrintCoffLineNumber(ReportFile& file, const PeImage& image, uint32_t offset);

struct SymbolMap {
  const unsigned char* entries = nullptr;  // after the 32-byte header
  uint32_t size = 0;
};
// The module's raw-data resource 0xAAAA; false when it has none.
bool LoadSymbolMap(uintptr_t module, SymbolMap& map);
void PrintMapSymbol(ReportFile& file, const SymbolMap& map, uint32_t offset);

void PrintExportSymbol(ReportFile& file, uintptr_t module, uintptr_t address);

}  // namespace exguard
