/*
 * Seals fixed-size records with a sum word and moves them between memory and disk. StoreRecordSum
 * lays the sum down in the byte order that WordAt reads, so a record saved here matches when it is
 * loaded.
 */
#include "RecordFile.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Built byte by byte, so neither alignment nor the host's byte order matters: 01 02 00 00 gives
// 513.
uint32_t WordAt(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t RecordSum(const void* record, size_t size, size_t sumOffset) {
  const auto* bytes = static_cast<const unsigned char*>(record);
  uint32_t sum = 0;
  // Whole words only: with size 10 the words at 0 and 4 count and the last two bytes do not.
  for (size_t off = 0; off + 4 <= size; off += 4)
    if (off != sumOffset) sum += WordAt(bytes + off);
  return sum;
}

bool RecordSumMatches(const void* record, size_t size, size_t sumOffset) {
  return RecordSum(record, size, sumOffset) == WordAt(static_cast<const unsigned char*>(record) + sumOffset);
}

void StoreRecordSum(void* record, size_t size, size_t sumOffset) {
  const uint32_t sum = RecordSum(record, size, sumOffset);
  auto* p = static_cast<unsigned char*>(record) + sumOffset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(sum >> (8 * i));
}

TDiskRead ReadListFile(const AnsiString& fileName, std::string& bytes) { return ReadDiskFile(fileName.c_str(), bytes); }

TDiskRead ReadListFile(const AnsiString& fileName, const AnsiString& fallback, std::string& bytes) {
  const TDiskRead own = ReadListFile(fileName, bytes);
  if (own != TDiskRead::Read) ReadListFile(fallback, bytes);
  return own;
}

bool WriteRecords(const AnsiString& fileName, const TList& list, size_t size, size_t sumOffset, bool stopAtFailure) {
  FilePtr f(std::fopen(fileName.c_str(), "wb"));
  if (!f) return false;
  bool ok = true;
  for (int i = 0; i < list.Count(); ++i) {
    void* r = list.Items(i);
    StoreRecordSum(r, size, sumOffset);
    if (std::fwrite(r, size, 1, f.get()) != 1) {
      ok = false;
      if (stopAtFailure) break;
    }
  }
  // release() keeps FilePtr from closing the file a second time. The close stands first in the
  // test so that it also happens after a failed write, and since it flushes the buffer, a full
  // disk may show only here.
  return std::fclose(f.release()) == 0 && ok;
}
