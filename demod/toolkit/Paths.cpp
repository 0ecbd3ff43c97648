/*
 * Splits backslash paths into folder and name, and makes the folders along a path one level at a
 * time, outermost first. Splitting fills the caller's buffers, while folder making edits a private
 * duplicate that it frees itself.
 */
#include "Paths.h"

#include <direct.h>

#include <cctype>
#include <cstring>

#include "ovk751rt.h"

namespace {

void CopyCut(char* to, const char* from, size_t n, size_t capacity) {
  if (capacity == 0) return;
  if (n > capacity - 1) n = capacity - 1;
  MemoryCopy(to, from, n);
  to[n] = '\0';
}

}  // namespace

void SplitPath(const char* path, char* folder, char* name, size_t capacity) {
  if (!path) path = "";
  const char* slash = std::strrchr(path, '\\');
  const size_t folderLength = slash ? size_t(slash - path) + 1 : 0;
  CopyCut(folder, path, folderLength, capacity);
  CopyCut(name, path + folderLength, StringLength(path + folderLength), capacity);
}

void CreateDirectoryPath(const char* path, int lastIsFile) {
  if (!path) return;
  char* copy = StringDuplicate(path);
  if (!copy) return;
  char* p = copy;
  while (*p == ' ') ++p;
  char* const start = p;
  size_t at = (std::isalpha(static_cast<unsigned char>(start[0])) && start[1] == ':') ? 2 : 0;
  if (start[at] == '\\') ++at;
  while (start[at]) {
    size_t end = at;
    while (start[end] && start[end] != '\\') ++end;
    const bool slash = start[end] == '\\';
    if (slash || !lastIsFile) {
      const char kept = start[end];
      // Ending the string here turns the prefix into a path of its own: C:\a\b.txt with lastIsFile
      // set makes C:\a and passes over b.txt.
      start[end] = '\0';
      _mkdir(start);  // an existing folder is fine
      start[end] = kept;
    }
    at = slash ? end + 1 : end;
  }
  MemoryFree(copy);
}
