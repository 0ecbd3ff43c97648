/*
 * Classifies recording names by their endings and rewrites them by character counts: 4 for ".wav"
 * or ".owf", 7 with ".if" before it. The rewriting functions cut from the end, so they rely on an
 * ending test or a length check passed first.
 */
#include "RecordingNames.h"

#include <cctype>
#include <cstdint>

namespace recnames {
namespace {

// ending must be given in lower case, since only the name's characters are lowered.
bool EndsWith(const std::string& name, const char* ending) {
  const std::string e = ending;
  if (name.size() < e.size()) return false;
  for (size_t i = 0; i < e.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - e.size() + i])) != e[i]) return false;
  return true;
}

}  // namespace

bool IsRecordingName(const std::string& name) { return EndsWith(name, ".wav") || EndsWith(name, ".owf"); }

bool IsIfName(const std::string& name) {
  return name.size() > 6 && (EndsWith(name, ".if.wav") || EndsWith(name, ".if.owf"));
}

bool IsOwfName(const std::string& name) { return EndsWith(name, ".owf"); }

std::string FixExtension(const std::string& name, bool ifDown) {
  if (!IsRecordingName(name)) return name;
  const bool owf = IsOwfName(name);
  if (ifDown) {
    // A name of 1,019 characters grows to 1,022 and still fits the record's field.
    if (EndsWith(name, owf ? ".if.owf" : ".if.wav") || name.size() > kMaxNameForIfEnding) return name;
    return name.substr(0, name.size() - 4) + (owf ? ".if.owf" : ".if.wav");
  }
  if (!IsIfName(name)) return name;
  return name.substr(0, name.size() - 7) + (owf ? ".owf" : ".wav");
}

// "rec009.if.wav" splits into "rec" and n = 9 and gives "rec10.if.wav"; "a.wav" has no digits and
// gives "a1.wav".
std::string NextNumberedName(const std::string& name, bool isIf) {
  const size_t endingLength = isIf ? 7 : 4;
  if (name.size() < endingLength) return name;
  const size_t end = name.size() - endingLength;
  size_t first = end;
  while (first > 0 && std::isdigit(static_cast<unsigned char>(name[first - 1]))) --first;
  // Wraps for absurdly long digit runs; the name stays a valid name.
  uint64_t n = 0;
  for (size_t i = first; i < end; ++i) n = n * 10 + static_cast<uint64_t>(name[i] - '0');
  return name.substr(0, first) + std::to_string(n + 1) + (isIf ? ".if" : "") + name.substr(name.size() - 4);
}

}  // namespace recnames
