#pragma once
// What the scan settings dialog edits and the scanner reads.

struct TScanSettings {
  int DelayMs = 5000;  // listen delay
  int ResumeRule = 1;  // 0 squelch closes, 1 delay over, 2 either, 3 delay with the squelch closed
  bool StopOnFound = false;
  int MemGroups = 0;  // group k at bit 16 - k
  bool EnableGroups = false;
};
