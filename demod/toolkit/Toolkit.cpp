#include "Toolkit.h"

#include "FormatNumber.h"
#include "GdiCaches.h"

HINSTANCE ModuleHandle = nullptr;
HGDIOBJ StockPen = nullptr;
HGDIOBJ StockBrush = nullptr;
HGDIOBJ StockFont = nullptr;

// Each step may rely on the ones before it; shutdown undoes them in reverse.
void ToolkitStartup(HINSTANCE instance) {
  ModuleHandle = instance;
  StockPen = GetStockObject(BLACK_PEN);
  StockBrush = GetStockObject(NULL_BRUSH);
  StockFont = GetStockObject(SYSTEM_FONT);
  StartGdiCaches();
  DecimalSeparator = LocaleDecimalSeparator();
}

void ToolkitShutdown() {
  StopGdiCaches();
  StockFont = StockBrush = StockPen = nullptr;
  ModuleHandle = nullptr;
}
