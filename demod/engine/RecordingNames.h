#pragma once
// The rules of recording file names, apart from the panel: which endings
// make a recording and of which kind, the IF button's rewrite of the ending,
// and the next number of a numbered name.
#include <string>

namespace recnames {

// Longest name the IF ending may still be added to (the record's field holds
// 1,023 characters).
constexpr size_t kMaxNameForIfEnding = 1019;

// At least 4 characters ending in ".wav" or ".owf", in any case.
bool IsRecordingName(const std::string& name);
// Longer than 6 characters and ending in ".if.wav" or ".if.owf".
bool IsIfName(const std::string& name);
// Ends in ".owf" (with or without ".if" before it).
bool IsOwfName(const std::string& name);

// The name with its ending made to agree with the IF button: down adds
// ".if" before ".wav" / ".owf", up takes it out. Other names stay.
std::string FixExtension(const std::string& name, bool ifDown);

// The digits right before the ending (".wav", or ".if.wav" for IF), read as
// N (0 without digits), replaced by N + 1 without leading zeros; the ending
// keeps its last 4 characters.
std::string NextNumberedName(const std::string& name, bool isIf);

}  // namespace recnames
