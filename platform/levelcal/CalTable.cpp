/*
 * Turns calibration text into models with frequency bands and answers offset lookups from them.
 * Parse goes line by line: a bracketed line selects its model through FindOrAdd, and ParseBand
 * turns the lines after it into bands of that model. Parsing and lookups share Find, so keys match
 * regardless of case in both, and models and bands are searched in file order.
 */
#include "CalTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace levelcal {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool SameKey(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Splits off the next whitespace-separated field.
std::string_view NextField(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  // At the end of the line the field is empty, which ParseNumber rejects, so a missing column
  // fails the band.
  std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

template <typename T>
bool ParseNumber(std::string_view field, T& out) {
  // from_chars accepts no leading plus sign. The end check below refuses leftovers, so "12x" fails
  // instead of giving 12.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size() && !field.empty();
}

std::optional<CalBand> ParseBand(std::string_view line) {
  CalBand band{};
  if (!ParseNumber(NextField(line), band.fromHz)) return std::nullopt;
  if (!ParseNumber(NextField(line), band.toHz)) return std::nullopt;
  if (!ParseNumber(NextField(line), band.offsetDb)) return std::nullopt;
  if (!Trim(line).empty() || band.fromHz >= band.toHz) return std::nullopt;
  return band;
}

}  // namespace

std::optional<CalTable> CalTable::Parse(std::string_view text) {
  CalTable table;
  Model* current = nullptr;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    // The last line may have no newline; npos + 1 would wrap to 0 and the loop would never end.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      // A lone "[" fails here too, so the size minus 2 below can not wrap.
      if (line.back() != ']') return std::nullopt;
      const std::string_view key = Trim(line.substr(1, line.size() - 2));
      if (key.empty()) return std::nullopt;
      // Adding a model may move the vector's elements, so the old pointer is replaced in the same
      // step. A repeated header continues the earlier model's bands.
      current = &table.FindOrAdd(key);
      continue;
    }
    const auto band = ParseBand(line);
    // A band before the first header has no model to belong to and fails the whole text.
    if (!band || !current) return std::nullopt;
    current->bands.push_back(*band);
  }
  if (table.models_.empty()) return std::nullopt;
  return table;
}

const CalTable::Model* CalTable::Find(std::string_view modelKey) const {
  for (const Model& m : models_)
    if (SameKey(m.key, modelKey)) return &m;
  return nullptr;
}

CalTable::Model& CalTable::FindOrAdd(std::string_view modelKey) {
  if (const Model* m = Find(modelKey)) return const_cast<Model&>(*m);
  models_.push_back(Model{std::string(modelKey), {}});
  return models_.back();
}

bool CalTable::HasModel(std::string_view modelKey) const { return Find(modelKey) != nullptr; }

double CalTable::OffsetDb(std::string_view modelKey, uint64_t hz) const {
  const Model* m = Find(modelKey);
  if (!m) return 0.0;
  for (const CalBand& b : m->bands)
    if (hz >= b.fromHz && hz < b.toHz) return b.offsetDb;
  return 0.0;
}

// Raw 51 with an offset of 1.5 gives 24 - 140 + 1.5 = -114.5 dBm.
double CalTable::LevelDbm(uint8_t raw, double offsetDb) { return raw * 120.0 / 255.0 - 140.0 + offsetDb; }

}  // namespace levelcal
