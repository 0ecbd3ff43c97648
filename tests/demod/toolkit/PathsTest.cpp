/*
 * Checks that a path is split into folder and name within the given buffer size, and that the
 * folders along a path are created, the latter on disk inside a temporary directory.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "Paths.h"
#include "TempDir.h"

namespace {

// The failure value has all bits set, the directory bit too, so it must be ruled out first.
bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(Paths, SplitPathAtTheLastBackslash) {
  struct Case {
    const char* path;
    // Includes the terminator: with 8, seven characters remain, "C:\reco" of the folder and
    // "recordi" of the name.
    size_t capacity;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\rec\\day\\file.wav", kSplitPathBuffer, "C:\\rec\\day\\", "file.wav"},
      {"file.wav", kSplitPathBuffer, "", "file.wav"},
      {"C:\\rec\\", kSplitPathBuffer, "C:\\rec\\", ""},
      {"", kSplitPathBuffer, "", ""},
      {"C:\\recordings\\a.wav", 8, "C:\\reco", "a.wav"},  // cut to the buffers
      {"C:\\a\\recording.wav", 8, "C:\\a\\", "recordi"},
  };
  for (const Case& c : cases) {
    char folder[kSplitPathBuffer + 1], name[kSplitPathBuffer + 1];  // one guard byte
    memset(folder, 'x', sizeof folder);
    memset(name, 'x', sizeof name);
    SplitPath(c.path, folder, name, c.capacity);
    EXPECT_STREQ(folder, c.folder) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_EQ(folder[c.capacity], 'x') << "nothing written beyond the buffer";
    EXPECT_EQ(name[c.capacity], 'x');
  }
}

TEST(Paths, CreateDirectoryPathMakesEveryFolder) {
  ovktest::TempDir dir;
  // With 1 the part after the last backslash is taken as a file name and not created; with 0 it
  // becomes a folder too.
  CreateDirectoryPath((dir.path() + "\\rec\\day\\take.wav").c_str(), 1);
  EXPECT_TRUE(IsFolder(dir.file("rec")));
  EXPECT_TRUE(IsFolder(dir.file("rec\\day")));
  EXPECT_FALSE(Exists(dir.file("rec\\day\\take.wav")));

  // Again, with existing folders, leading blanks and the last part a folder.
  CreateDirectoryPath(("  " + dir.path() + "\\rec\\day\\take.wav").c_str(), 0);
  EXPECT_TRUE(IsFolder(dir.file("rec\\day\\take.wav")));

  // Without a drive the path is relative to the current folder.
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  SetCurrentDirectoryA(dir.path().c_str());
  CreateDirectoryPath("rel\\inner\\", 1);
  // The current folder belongs to the whole process and Windows will not remove it while in use,
  // so it is put back before the checks.
  SetCurrentDirectoryA(current);
  EXPECT_TRUE(IsFolder(dir.file("rel\\inner")));
}

}  // namespace
