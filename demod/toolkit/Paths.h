#pragma once
// Path helpers of the plug-in's file writers. Paths use backslashes.
#include <cstddef>

// Every buffer the plug-in hands to SplitPath holds this many bytes.
constexpr size_t kSplitPathBuffer = 1024;

// folder receives the path up to and including its last backslash (empty
// when there is none), name the rest. Each part is cut to fit its buffer of
// capacity bytes (terminator included).
void SplitPath(const char* path, char* folder, char* name, size_t capacity = kSplitPathBuffer);

// Creates each missing folder along path, after leading blanks and a drive
// prefix. With lastIsFile non-zero the part after the last backslash is a file
// name and is not created. Folders that exist or cannot be made are passed
// over without a report.
void CreateDirectoryPath(const char* path, int lastIsFile);
