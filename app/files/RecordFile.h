#pragma once
// What the four list files share: the sum word, reading a whole file,
// fixed-size record runs and the writer. A list is a TList of records that
// it owns (allocated with new).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DiskFileRead.h"

#include "vcl/List.h"
#include "vcl/System.h"

// The wrap-around sum of the record's 32-bit little-endian words, the word at
// sumOffset left out.
uint32_t RecordSum(const void* record, size_t size, size_t sumOffset);
bool RecordSumMatches(const void* record, size_t size, size_t sumOffset);
void StoreRecordSum(void* record, size_t size, size_t sumOffset);

// The file's bytes (empty unless Read). Only disk files are read.
TDiskRead ReadListFile(const AnsiString& fileName, std::string& bytes);
// Reads the fallback when the file cannot be read; answers for the file
// itself, which is the one the list is written to.
TDiskRead ReadListFile(const AnsiString& fileName, const AnsiString& fallback, std::string& bytes);

template <class T>
T* RecordAt(const TList& list, int index) {
  return static_cast<T*>(list.Items(index));
}

template <class T>
void FreeRecords(TList& list) {
  for (int i = 0; i < list.Count(); ++i) delete RecordAt<T>(list, i);
  list.Clear();
}

// Appends every whole record of the bytes whose sum word matches; a damaged
// record is skipped, a short tail dropped.
template <class T>
void AppendRecords(const std::string& bytes, TList& list) {
  for (size_t pos = 0; pos + sizeof(T) <= bytes.size(); pos += sizeof(T)) {
    if (!RecordSumMatches(bytes.data() + pos, sizeof(T), T::SumOffset)) continue;
    T* r = new T;
    std::memcpy(r, bytes.data() + pos, sizeof(T));
    TerminateTexts(*r);  // found by argument lookup beside each record type
    list.Add(r);
  }
}

// Truncates the file and writes every record of the list with a fresh sum
// word (stored in the record too). True when the file was created, every
// record written and the file closed cleanly. stopAtFailure ends at the
// first record that cannot be written; otherwise the rest is still tried.
bool WriteRecords(const AnsiString& fileName, const TList& list, size_t size, size_t sumOffset, bool stopAtFailure);

template <class T>
bool WriteRecords(const AnsiString& fileName, const TList& list, bool stopAtFailure = false) {
  return WriteRecords(fileName, list, sizeof(T), T::SumOffset, stopAtFailure);
}
