#include "KeyedRecordFile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "KQ_AsyncFile.h"
#include "ovk751rt.h"

namespace {

enum class Scan { Found, End, Damaged, Short };

struct Entry {
  uint64_t start;  // offset of its key
  int32_t length;  // of its data, which starts at the read position
};

// Walks the entries from the read position to the first one with this key.
// An entry whose length is negative or runs past the end is damaged: the
// walk stops there, with entry->start at its key.
Scan FindEntry(KQ_AsyncFile& file, const void* key, int32_t keyLength, uint8_t* keyBuffer, Entry* entry) {
  while (file.ReadPosition < file.FileSize) {
    entry->start = file.ReadPosition;
    if (file.Read(keyBuffer, keyLength) != static_cast<uint32_t>(keyLength)) return Scan::Short;
    if (file.Read(&entry->length, 4) != 4) return Scan::Short;
    if (entry->length < 0 || static_cast<uint64_t>(entry->length) > file.FileSize - file.ReadPosition)
      return Scan::Damaged;
    if (MemoryCompare(keyBuffer, key, keyLength) == 0) return Scan::Found;
    file.SetReadPosition(entry->length, 1);
  }
  return Scan::End;
}

// A key buffer of the runtime's heap, freed with the scope.
class KeyBuffer {
 public:
  explicit KeyBuffer(int32_t length) : bytes_(static_cast<uint8_t*>(MemoryAlloc(length))) {}
  ~KeyBuffer() { MemoryFree(bytes_); }
  KeyBuffer(const KeyBuffer&) = delete;
  KeyBuffer& operator=(const KeyBuffer&) = delete;
  uint8_t* get() const { return bytes_; }

 private:
  uint8_t* bytes_;
};

bool WriteAll(KQ_AsyncFile& file, const void* data, uint32_t length) {
  return length == 0 || file.Write(data, length) == length;
}

// Moves the bytes behind an entry over it; the write position ends right
// behind them. The read position stands at the entry's data.
bool RemoveEntry(KQ_AsyncFile& file, const Entry& entry) {
  const uint64_t restLength = file.FileSize - file.ReadPosition - static_cast<uint64_t>(entry.length);
  if (restLength > 0x7FFFFFFF) return false;
  const uint32_t rest = static_cast<uint32_t>(restLength);
  file.SetReadPosition(entry.length, 1);
  void* bytes = MemoryAlloc(rest ? rest : 1);
  if (!bytes) return false;
  const bool moved = file.Read(bytes, rest) == rest && file.SetWritePosition(static_cast<int64_t>(entry.start), 0) &&
                     WriteAll(file, bytes, rest);
  MemoryFree(bytes);
  return moved;
}

}  // namespace

int32_t ReadKeyedRecord(const char* path, void* destination, int32_t maxLength, const void* key, int32_t keyLength) {
  KQ_AsyncFile file(path, 0, 0);
  if (!file.IsOpen()) return 0;
  if (keyLength <= 0) return 1;
  KeyBuffer keyBuffer(keyLength);
  Entry entry;
  if (keyBuffer.get() && FindEntry(file, key, keyLength, keyBuffer.get(), &entry) == Scan::Found) {
    file.Read(destination, static_cast<uint32_t>(std::clamp(entry.length, 0, std::max(maxLength, 0))));
  }
  return 1;
}

int32_t WriteKeyedRecord(const char* path, const void* data, int32_t length, const void* key, int32_t keyLength) {
  if (keyLength <= 0 || length < 0) return 0;
  KeyBuffer keyBuffer(keyLength);
  if (!keyBuffer.get()) return 0;
  // Another writer holds the file only for a moment.
  std::optional<KQ_AsyncFile> file;
  for (int attempt = 1;; ++attempt) {
    file.emplace(path, 1, 0);
    if (file->IsOpen()) break;
    file.reset();
    if (attempt >= kKeyedFileOpenTries) return 0;
    SleepEx(10, FALSE);
  }

  Entry entry;
  switch (FindEntry(*file, key, keyLength, keyBuffer.get(), &entry)) {
    case Scan::Short: return 0;
    case Scan::Found:
      if (entry.length == length) {
        file->SetWritePosition(static_cast<int64_t>(file->ReadPosition), 0);
        return WriteAll(*file, data, static_cast<uint32_t>(length)) ? 1 : 0;
      }
      if (!RemoveEntry(*file, entry)) return 0;
      break;
    case Scan::End: file->SetWritePosition(0, 2); break;
    case Scan::Damaged:
      // Nothing behind a damaged entry can be read, and an entry appended
      // behind it could make its length fit and be read as a shifted
      // record: the new entry replaces the damaged tail.
      file->SetWritePosition(static_cast<int64_t>(entry.start), 0);
      break;
  }
  const bool written = WriteAll(*file, key, static_cast<uint32_t>(keyLength)) && WriteAll(*file, &length, 4) &&
                       WriteAll(*file, data, static_cast<uint32_t>(length));
  return written && file->Truncate() ? 1 : 0;
}

int32_t ReadNamedRecord(void* record, const char* path, const void* key, int32_t keyLength) {
  constexpr int kRecordLength = 160, kNameAt = 128;
  if (!ReadKeyedRecord(path, record, kRecordLength, key, keyLength)) return 0;
  char* text = static_cast<char*>(record);
  if (text[kNameAt] == '\0') {
    const size_t n = std::min<size_t>(strnlen(text, kNameAt), kRecordLength - kNameAt - 1);
    MemoryCopy(text + kNameAt, text, n);
    text[kNameAt + n] = '\0';
  }
  return 1;
}
