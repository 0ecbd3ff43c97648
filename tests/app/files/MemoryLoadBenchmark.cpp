// Run by hand: how long loading a memory file takes when every channel holds
// the same number, beside the same number of distinct channels.
//   memory_load_benchmark [channels]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryList.h"
#include "RecordFile.h"

namespace {

// Builds two memory files in memory, one with numbers 1 to count and one where every record is
// numbered 1, and times LoadMemories on each. Each image is written to the current folder, loaded
// into a fresh list and removed again.
std::string FileOf(int count, bool duplicates) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    TMemoryRecord r;
    InitMemoryRecord(r);
    r.Number = duplicates ? 1 : i;
    r.Frequency = 7000000 + i;
    StoreRecordSum(&r, sizeof r, TMemoryRecord::SumOffset);
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return bytes;
}

double SecondsToLoad(const char* path, const std::string& bytes) {
  FILE* f = std::fopen(path, "wb");
  // The caller prints this as a time, so -1.000 s means the file could not be created.
  if (!f) return -1;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  TList list;
  THotkeyInUse hotkeys{};
  // The clock starts after the file is closed and stops before the records are freed, so only the
  // load counts.
  const auto start = std::chrono::steady_clock::now();
  LoadMemories(path, list, hotkeys);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FreeMemories(list);
  std::remove(path);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const double distinct = SecondsToLoad("bench_distinct.k7m", FileOf(count, false));
  const double same = SecondsToLoad("bench_same.k7m", FileOf(count, true));
  std::printf("%d channels: distinct numbers %.3f s, all numbered 1 %.3f s\n", count, distinct, same);
  return 0;
}
