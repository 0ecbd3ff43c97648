#include "Toolkit.h"

#include "FormatNumber.h"
#include "GdiCaches.h"
#include "KQ_Cursor.h"
#include "KQ_Timer.h"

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
  TimerListBusy.store(0);
  CreateSharedCursors();
}

void ToolkitShutdown() {
  DestroySharedCursors();
  StopGdiCaches();
  StockFont = StockBrush = StockPen = nullptr;
  ModuleHandle = nullptr;
}
