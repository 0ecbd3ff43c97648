#pragma once
#include <string>

namespace ovktest {

// A fresh folder under the temporary path, removed with its contents when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "\\" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Whole-file helpers for tests.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

}  // namespace ovktest
