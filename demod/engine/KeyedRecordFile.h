#pragma once
// A flat file of keyed records: each entry is the key (keyLength bytes), an
// int32 data length and that many data bytes, one after another to the end
// of the file, with no header. Entries of other key or data lengths are
// skipped by their length.
#include <cstdint>

// How often WriteKeyedRecord tries to open a file that another writer holds,
// 10 ms apart, before it gives up.
constexpr int kKeyedFileOpenTries = 100;

// Copies the data of the first entry with this key into destination, at most
// maxLength bytes (bytes beyond a shorter stored entry keep what the caller
// put there). 1 when the file was opened, found or not; 0 when it does not
// exist or cannot be opened. An entry whose length is negative or runs past
// the end of the file ends the search.
int32_t ReadKeyedRecord(const char* path, void* destination, int32_t maxLength, const void* key, int32_t keyLength);

// Stores data under key: an entry of the same length is rewritten in place;
// one of another length is removed (the entries behind it move forward) and
// the new entry goes to the end. An entry whose length is negative or runs
// past the end of the file is damaged: the new entry takes its place and the
// file ends behind it (nothing behind a damaged entry was readable). Creates the file and its folders when
// missing. 0 when the file cannot be opened within kKeyedFileOpenTries, when
// a stored entry is cut short (the file is left as it was), or when a write
// fails.
int32_t WriteKeyedRecord(const char* path, const void* data, int32_t length, const void* key, int32_t keyLength);

// Reads a 160-byte record whose text at byte 128 defaults to the text at
// byte 0: 1, or 0 when the file does not open.
int32_t ReadNamedRecord(void* record, const char* path, const void* key, int32_t keyLength);
