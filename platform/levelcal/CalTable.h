#pragma once
// One calibration file: per model key, a list of frequency bands with the
// offset in dB that corrects the receiver's level reading in that band.
//
// File format (text, one item per line; '#' or ';' starts a comment line):
//   [OV-K751]                 a model key; the bands below belong to it
//   from_Hz  to_Hz  offset_dB one band, from_Hz <= f < to_Hz
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levelcal {

struct CalBand {
  uint64_t fromHz;
  uint64_t toHz;
  double offsetDb;
};

class CalTable {
 public:
  // Parses a whole file's text; nothing when any line is malformed, because a
  // half-read calibration would give wrong levels without anyone noticing.
  static std::optional<CalTable> Parse(std::string_view text);

  bool HasModel(std::string_view modelKey) const;
  // The offset for a frequency of a model: that of the first band holding it,
  // 0 where no band does. Only meaningful when HasModel.
  double OffsetDb(std::string_view modelKey, uint64_t hz) const;

  // The level in dBm for a reading on the 0..255 scale (-140 .. -20 dBm) plus the offset.
  static double LevelDbm(uint8_t raw, double offsetDb);

 private:
  struct Model {
    std::string key;
    std::vector<CalBand> bands;
  };
  const Model* Find(std::string_view modelKey) const;
  Model& FindOrAdd(std::string_view modelKey);

  std::vector<Model> models_;
};

}  // namespace levelcal
