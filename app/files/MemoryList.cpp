#include "MemoryList.h"

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "ListSort.h"
#include "RecordFile.h"

namespace {

constexpr int MEMORY_NUMBER_MAX = 9999;
constexpr int32_t OLD_RECORD_BANDWIDTH = 10000;

TMemoryRecord* MemoryAt(const TList& list, int index) { return RecordAt<TMemoryRecord>(list, index); }

using TNumbers = std::set<int>;

TNumbers NumbersOf(const TList& list) {
  TNumbers numbers;
  for (int i = 0; i < list.Count(); ++i) numbers.insert(MemoryAt(list, i)->Number);
  return numbers;
}

// The first number from `from` upward up to `to` that is not taken, or 0.
int FirstFree(const TNumbers& numbers, int from, int to) {
  for (auto it = numbers.lower_bound(from); from <= to; ++from, ++it)
    if (it == numbers.end() || *it != from) return from;
  return 0;
}

// A taken number gives way to the first free one from 1, as the Store
// dialog proposes for a new channel (above 9999 only when all are taken).
int FreeNumber(const TNumbers& numbers) {
  if (int n = FirstFree(numbers, 1, MEMORY_NUMBER_MAX)) return n;
  return FirstFree(numbers, MEMORY_NUMBER_MAX + 1, INT_MAX);
}

// Numbers are the channels' keys (the dialogs search the sorted list by
// number), so a channel never joins the list under a number it holds.
void AppendMemory(TList& list, TNumbers& numbers, TMemoryRecord* r) {
  if (numbers.count(r->Number)) r->Number = FreeNumber(numbers);
  numbers.insert(r->Number);
  TerminateTexts(*r);
  list.Add(r);
}

// One pass over the file as records of `size` bytes with the sum word at 80;
// the number of records taken.
template <class Take>
int ReadMemoryPass(const std::string& bytes, size_t size, Take take) {
  int taken = 0;
  for (size_t pos = 0; pos + size <= bytes.size(); pos += size)
    if (RecordSumMatches(bytes.data() + pos, size, TMemoryRecord::SumOffset)) {
      take(pos);
      ++taken;
    }
  return taken;
}

}  // namespace

void LoadMemories(const AnsiString& fileName, TList& list, THotkeyInUse& hotkeys) {
  std::string bytes;
  if (ReadFileBytes(fileName, bytes)) {
    TNumbers numbers = NumbersOf(list);
    const int current = ReadMemoryPass(bytes, sizeof(TMemoryRecord), [&](size_t pos) {
      auto* r = new TMemoryRecord;
      std::memcpy(r, bytes.data() + pos, sizeof *r);
      AppendMemory(list, numbers, r);
    });
    // The writers write one layout: a file with records of the current one
    // is not read again as old records, where a channel whose IF shift and
    // bandwidth add up to 0 would pass once more.
    if (current == 0)
      ReadMemoryPass(bytes, OLD_MEMORY_RECORD_SIZE, [&](size_t pos) {
        auto* r = new TMemoryRecord;
        InitMemoryRecord(*r);
        std::memcpy(r, bytes.data() + pos, OLD_MEMORY_RECORD_SIZE);
        r->IFShift = 0;
        r->Bandwidth = OLD_RECORD_BANDWIDTH;
        AppendMemory(list, numbers, r);
      });
  }
  RebuildHotkeys(list, hotkeys);
}

bool SaveMemories(const AnsiString& fileName, const TList& list) {
  return WriteRecords<TMemoryRecord>(fileName, list, /*stopAtFailure=*/true);
}

void FreeMemories(TList& list) { FreeRecords<TMemoryRecord>(list); }

void RebuildHotkeys(TList& list, THotkeyInUse& hotkeys) {
  hotkeys.fill(false);
  for (int i = 0; i < list.Count(); ++i) {
    TMemoryRecord* r = MemoryAt(list, i);
    if (r->Hotkey < HOTKEY_FIRST || r->Hotkey > HOTKEY_LAST)
      r->Hotkey = 0;
    else
      hotkeys[r->Hotkey] = true;
  }
}

int FindMemory(const TList& list, int number) {
  for (int i = 0; i < list.Count(); ++i)
    if (MemoryAt(list, i)->Number == number) return i;
  return -1;
}

int IndexOfMemory(const TList& list, int number, int first, int last) {
  while (first < last) {
    const int middle = (first + last) / 2;
    const int at = MemoryAt(list, middle)->Number;
    if (number < at)
      last = middle - 1;
    else if (number > at)
      first = middle + 1;
    else
      return middle;
  }
  return first == last && MemoryAt(list, first)->Number == number ? first : -1;
}

void SortMemories(TList& list) {
  StableSortList<TMemoryRecord>(list,
                                [](const TMemoryRecord& a, const TMemoryRecord& b) { return a.Number < b.Number; });
}

