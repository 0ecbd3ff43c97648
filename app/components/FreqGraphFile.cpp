#include "FreqGraphFile.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace kssfile {
namespace {

// 17 characters and two NULs; the last byte is not compared on reading.
constexpr char kMagic[19] = "K7 Spectrum scope";
constexpr size_t kMagicCompared = 18;

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

template <class T>
void Put(std::string& Out, T Value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &Value, sizeof(T));
  Out.append(bytes, sizeof(T));
}

template <class T>
T Get(const char* In) {
  T value;
  std::memcpy(&value, In, sizeof(T));
  return value;
}

std::string FolderOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of("\\/:");
  if (slash == std::string::npos) return ".";
  return FileName.substr(0, slash + 1);
}

bool WriteAll(FILE* f, const void* Data, size_t Size) { return Size == 0 || fwrite(Data, 1, Size, f) == Size; }

bool WriteBody(FILE* f, const TKssContent& Content) {
  const std::string head = EncodeHead(Content);
  if (!WriteAll(f, head.data(), head.size())) return false;
  for (const TKssLine& line : Content.Lines) {
    const size_t count = static_cast<size_t>(line.Capacity) + 1;
    if (!line.Samples || !WriteAll(f, line.Samples, count * sizeof(float))) return false;
  }
  return fflush(f) == 0;
}

bool ReadAll(FILE* f, void* Data, size_t Size) { return Size == 0 || fread(Data, 1, Size, f) == Size; }

int64_t FileSize(FILE* f) {
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  const int64_t size = _ftelli64(f);
  if (_fseeki64(f, 0, SEEK_SET) != 0) return -1;
  return size;
}

// One record into a line; the strings end within their fields whatever the file says.
void DecodeRecord(const char* r, TKssLine& Line) {
  Line.Color = Get<int32_t>(r + 0);
  Line.Alt = Get<int32_t>(r + 4);
  Line.Capacity = Get<int32_t>(r + 8);
  Line.Length = Get<int32_t>(r + 12);
  Line.Pos = Get<int32_t>(r + 16);
  std::memcpy(Line.Name, r + 20, sizeof Line.Name);
  std::memcpy(Line.Text, r + 52, sizeof Line.Text);
  Line.Name[sizeof Line.Name - 1] = '\0';
  Line.Text[sizeof Line.Text - 1] = '\0';
  Line.Shown = static_cast<uint8_t>(r[88]);
}

}  // namespace

int64_t RangeSteps(int64_t Start, int64_t End, int64_t Step) {
  int64_t span = 0;
  if (Start >= End || Step <= 0 || __builtin_sub_overflow(End, Start, &span)) return -1;
  const int64_t steps = span / Step;
  return steps < 2 || steps >= INT32_MAX ? -1 : steps;
}

namespace {

// The position word is where a sweep writes next: a position past the
// samples would send the next sweep outside them.
bool LineFitsRange(const TKssLine& Line, int64_t Steps) {
  return Line.Capacity == Steps && Line.Length >= 0 && Line.Length <= Line.Capacity + 1 && Line.Pos >= 0 &&
         Line.Pos <= Line.Capacity + 1;
}

}  // namespace

bool Readable(const TKssContent& Content) {
  const int64_t steps = RangeSteps(Content.Start, Content.End, Content.Step);
  if (steps < 0 || Content.Lines.size() > static_cast<size_t>(kMaxLines)) return false;
  for (const TKssLine& line : Content.Lines)
    if (!LineFitsRange(line, steps)) return false;
  return true;
}

std::string EncodeHead(const TKssContent& Content) {
  std::string out(kMagic, sizeof kMagic);
  Put<int32_t>(out, static_cast<int32_t>(Content.Lines.size()));
  Put(out, Content.Start);
  Put(out, Content.End);
  Put(out, Content.Step);
  out.append(reinterpret_cast<const char*>(Content.Block), kBlockSize);
  for (const TKssLine& line : Content.Lines) {
    Put(out, line.Color);
    Put(out, line.Alt);
    Put(out, line.Capacity);
    Put(out, line.Length);
    Put(out, line.Pos);
    out.append(line.Name, sizeof line.Name);
    out.append(line.Text, sizeof line.Text);
    Put<int32_t>(out, 0);  // the writer's sample pointer has no meaning in a file
    Put(out, line.Shown);
    out.append(3, '\0');
  }
  return out;
}

bool Save(const std::string& FileName, const TKssContent& Content) {
  if (!Readable(Content)) return false;
  // A temporary name in the target's folder, so that the final rename never
  // crosses volumes and a failed write never touches the old file.
  char temp[MAX_PATH];
  if (GetTempFileNameA(FolderOf(FileName).c_str(), "kss", 0, temp) == 0) return false;
  bool ok = false;
  {
    File f(fopen(temp, "wb"));
    if (f) {
      ok = WriteBody(f.get(), Content);
      ok = fclose(f.release()) == 0 && ok;
    }
  }
  if (ok) ok = MoveFileExA(temp, FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileA(temp);
  return ok;
}

bool Load(const std::string& FileName, TKssContent& Content) {
  File f(fopen(FileName.c_str(), "rb"));
  if (!f) return false;
  const int64_t size = FileSize(f.get());
  char head[kHeaderSize];
  if (size < static_cast<int64_t>(kHeaderSize) || !ReadAll(f.get(), head, kHeaderSize)) return false;
  if (std::memcmp(head, kMagic, kMagicCompared) != 0) return false;
  const int32_t count = Get<int32_t>(head + 19);
  if (count < 0 || count > kMaxLines) return false;
  TKssContent read;
  read.Start = Get<int64_t>(head + 23);
  read.End = Get<int64_t>(head + 31);
  read.Step = Get<int64_t>(head + 39);
  std::memcpy(read.Block, head + 47, kBlockSize);
  const int64_t steps = RangeSteps(read.Start, read.End, read.Step);
  if (steps < 0) return false;

  // Every line spans the whole range (that is how the plot makes them), so
  // the file's exact size is known before a single sample array is sized.
  char records[kRecordSize * kMaxLines];
  if (!ReadAll(f.get(), records, kRecordSize * count)) return false;
  read.Lines.resize(count);
  int64_t expected = static_cast<int64_t>(kHeaderSize + kRecordSize * count);
  for (int i = 0; i < count; ++i) {
    TKssLine& line = read.Lines[i];
    DecodeRecord(records + kRecordSize * i, line);
    if (!LineFitsRange(line, steps)) return false;
    expected += (static_cast<int64_t>(line.Capacity) + 1) * static_cast<int64_t>(sizeof(float));
  }
  if (size != expected) return false;

  for (TKssLine& line : read.Lines) {
    const size_t n = static_cast<size_t>(line.Capacity) + 1;
    line.Owned.reset(new (std::nothrow) float[n]);
    if (!line.Owned || !ReadAll(f.get(), line.Owned.get(), n * sizeof(float))) return false;
    line.Samples = line.Owned.get();
  }
  Content = std::move(read);
  return true;
}

}  // namespace kssfile
