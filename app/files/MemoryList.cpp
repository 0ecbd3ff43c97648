#include "MemoryList.h"

#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "ListSort.h"
#include "RecordFile.h"

namespace {

constexpr int32_t OLD_RECORD_BANDWIDTH = 10000;

TMemoryRecord* MemoryAt(const TList& list, int index) { return RecordAt<TMemoryRecord>(list, index); }

using TNumbers = std::unordered_set<int>;

// Hands out the numbers that none of the reserved ones holds, lowest first:
// 1..9999, then above 9999 only when all of those are taken; 0 when none is
// left. The numbers only grow, so a whole load takes one walk.
class TFreeNumbers {
 public:
  explicit TFreeNumbers(const TNumbers& reserved) : reserved_(reserved) {}
  int Next() {
    while (next_ <= INT_MAX && reserved_.count(static_cast<int>(next_))) ++next_;
    return next_ <= INT_MAX ? static_cast<int>(next_++) : 0;
  }

 private:
  const TNumbers& reserved_;
  int64_t next_ = 1;
};

// Numbers are the channels' keys (the dialogs search the sorted list by
// number). A channel keeps its number unless the list or an earlier channel
// of the file holds it; only such a duplicate is renumbered, to a number
// that no channel of the list or the file holds, so that no channel of the
// file loses its own number to a duplicate before it.
void AppendLoaded(TList& list, std::vector<TMemoryRecord*>& loaded) {
  TNumbers reserved;
  for (int i = 0; i < list.Count(); ++i) reserved.insert(MemoryAt(list, i)->Number);
  std::vector<bool> duplicate(loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) duplicate[i] = !reserved.insert(loaded[i]->Number).second;
  TFreeNumbers free(reserved);
  for (size_t i = 0; i < loaded.size(); ++i) {
    if (duplicate[i]) loaded[i]->Number = free.Next();
    TerminateTexts(*loaded[i]);
    list.Add(loaded[i]);
  }
  loaded.clear();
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

// The channels of a file made of whole records of one layout: the current
// one, or, when none of those is found, the older one. The writers write one
// layout: a file with records of the current one is not read again as old
// records, where a channel whose IF shift and bandwidth add up to 0 would
// pass once more. Empty when the file is no such run of records.
std::vector<TMemoryRecord*> ReadChannels(const std::string& bytes) {
  std::vector<TMemoryRecord*> loaded;
  if (bytes.size() % sizeof(TMemoryRecord) == 0)
    ReadMemoryPass(bytes, sizeof(TMemoryRecord), [&](size_t pos) {
      auto* r = new TMemoryRecord;
      std::memcpy(r, bytes.data() + pos, sizeof *r);
      loaded.push_back(r);
    });
  if (loaded.empty() && bytes.size() % OLD_MEMORY_RECORD_SIZE == 0)
    ReadMemoryPass(bytes, OLD_MEMORY_RECORD_SIZE, [&](size_t pos) {
      auto* r = new TMemoryRecord;
      InitMemoryRecord(*r);
      std::memcpy(r, bytes.data() + pos, OLD_MEMORY_RECORD_SIZE);
      r->IFShift = 0;
      r->Bandwidth = OLD_RECORD_BANDWIDTH;
      loaded.push_back(r);
    });
  return loaded;
}

}  // namespace

TDiskRead LoadMemories(const AnsiString& fileName, TList& list, THotkeyInUse& hotkeys) {
  std::string bytes;
  TDiskRead read = ReadListFile(fileName, bytes);
  std::vector<TMemoryRecord*> loaded = ReadChannels(bytes);
  // Any file can be named here (the Open dialog, a plug-in, the settings):
  // one that is not made of whole channels is some other program's file and
  // is answered as unreadable, so that it is never written over.
  if (!bytes.empty() && loaded.empty()) read = TDiskRead::Unreadable;
  AppendLoaded(list, loaded);
  // The recall, the memory walk and the memory scan search the list by number.
  SortMemories(list);
  RebuildHotkeys(list, hotkeys);
  return read;
}

bool CanOpenMemoryFile(const AnsiString& fileName) {
  TList list;
  THotkeyInUse hotkeys{};
  const TDiskRead read = LoadMemories(fileName, list, hotkeys);
  FreeMemories(list);
  return read != TDiskRead::Unreadable;
}

bool SaveMemories(const AnsiString& fileName, const TList& list) {
  return WriteRecords<TMemoryRecord>(fileName, list, /*stopAtFailure=*/true);
}

void FreeMemories(TList& list) { FreeRecords<TMemoryRecord>(list); }

void RebuildHotkeys(TList& list, THotkeyInUse& hotkeys) {
  for (int i = 0; i < list.Count(); ++i) {
    TMemoryRecord* r = MemoryAt(list, i);
    if (r->Hotkey < HOTKEY_FIRST || r->Hotkey > HOTKEY_LAST) r->Hotkey = 0;
  }
  MarkHotkeysInUse(list, hotkeys);
}

void MarkHotkeysInUse(const TList& list, THotkeyInUse& hotkeys) {
  hotkeys.fill(false);
  for (int i = 0; i < list.Count(); ++i) {
    const int key = MemoryAt(list, i)->Hotkey;
    if (key >= HOTKEY_FIRST && key <= HOTKEY_LAST) hotkeys[key] = true;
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
    if (number < at) last = middle - 1;
    else if (number > at) first = middle + 1;
    else return middle;
  }
  return first == last && MemoryAt(list, first)->Number == number ? first : -1;
}

void SortMemories(TList& list) {
  StableSortList<TMemoryRecord>(list,
                                [](const TMemoryRecord& a, const TMemoryRecord& b) { return a.Number < b.Number; });
}
