#pragma once
// The spectrum scope file: the plot's range, step and lines with all their
// samples plus 32 bytes that belong to the caller. Little-endian, no padding:
// a 79-byte header, one 92-byte record per line, then every line's
// capacity + 1 float32 samples.
//
// Files come from outside, so the reader checks everything it reads before
// it sizes a buffer or an index; a file that does not hold together is
// refused as a whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kssfile {

constexpr size_t kHeaderSize = 79;
constexpr size_t kRecordSize = 92;
constexpr size_t kBlockSize = 32;
constexpr int kMaxLines = 10;

// One line as it travels through the file.
struct TKssLine {
  int32_t Color = 0;
  int32_t Alt = 0;
  int32_t Capacity = 0;
  int32_t Length = 0;
  int32_t Pos = 0;
  char Name[32] = {};
  char Text[32] = {};
  uint8_t Shown = 0;
  const float* Samples = nullptr;  // Capacity + 1 values (writing)
  std::unique_ptr<float[]> Owned;  // the samples read (reading)
};

struct TKssContent {
  int64_t Start = 0, End = 0, Step = 0;
  uint8_t Block[kBlockSize] = {};
  std::vector<TKssLine> Lines;
};

// The header and line records, byte for byte as they go to the file.
std::string EncodeHead(const TKssContent& Content);

// Whether a reader takes the content: a range the plot accepts, 0..10
// lines, each over the whole range with no more filled samples than it
// holds. What a reader would refuse is never written.
bool Readable(const TKssContent& Content);

// Writes the file through a temporary one in the same folder, which replaces
// the target only when every write succeeded; the old file stays otherwise.
// False, with nothing written, for content that is not Readable.
bool Save(const std::string& FileName, const TKssContent& Content);

// Reads and checks the whole file. False for a file that cannot be opened,
// a wrong magic, a line count outside 0..10, a range the plot refuses, a
// line whose capacity does not match the range or whose length exceeds
// its samples, and a file shorter or longer than its records say.
bool Load(const std::string& FileName, TKssContent& Content);

// The plot's own rule for a range: start below end, a positive step and at
// least two steps between them. The capacity of a line over it, or -1.
int64_t RangeSteps(int64_t Start, int64_t End, int64_t Step);

}  // namespace kssfile
