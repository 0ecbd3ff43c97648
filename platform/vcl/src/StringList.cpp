/*
 * Keeps an ordered list of strings, with access by index, conversion to and from multi-line text,
 * and file loading and saving built on that conversion. Methods that modify the list call Changed
 * after the items are in their new state. Index checks come before the change, so a rejected index
 * leaves the list as it was.
 */
#include "vcl/StringList.h"

#include <fstream>
#include <sstream>

#include "ListIndex.h"
#include "vcl/SysUtils.h"

const AnsiString& TStringList::Strings(int Index) const {
  vcl::detail::CheckListIndex(Index, Count());
  return items_[static_cast<size_t>(Index)];
}

void TStringList::SetStrings(int Index, const AnsiString& Value) {
  vcl::detail::CheckListIndex(Index, Count());
  items_[static_cast<size_t>(Index)] = Value;
  Changed();
}

int TStringList::Add(const AnsiString& S) {
  items_.push_back(S);
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int Index, const AnsiString& S) {
  // The extra one admits Index equal to Count(), which appends.
  vcl::detail::CheckListIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, S);
  Changed();
}

void TStringList::Delete(int Index) {
  vcl::detail::CheckListIndex(Index, Count());
  items_.erase(items_.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  vcl::detail::CheckListIndex(Index1, Count());
  vcl::detail::CheckListIndex(Index2, Count());
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
  Changed();
}

// Finds the first match, ignoring the case of ASCII letters; -1 means none.
int TStringList::IndexOf(const AnsiString& S) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], S)) return static_cast<int>(i);
  return -1;
}

void TStringList::Assign(const TStringList& Source) {
  items_ = Source.items_;
  Changed();
}

AnsiString TStringList::Text() const {
  AnsiString out;
  for (const auto& s : items_) out += s + "\r\n";
  return out;
}

// Accepts CR, LF and CR LF as line ends. "a\r\n\nb" gives "a", "" and "b", while a break at the
// very end adds no empty item, so the closing break that Text() writes does not grow the list on
// reloading.
void TStringList::SetText(const AnsiString& Value) {
  items_.clear();
  size_t start = 0;
  while (start < Value.size()) {
    size_t end = Value.find_first_of("\r\n", start);
    if (end == AnsiString::npos) end = Value.size();
    items_.push_back(Value.substr(start, end - start));
    if (end < Value.size() && Value[end] == '\r' && end + 1 < Value.size() && Value[end + 1] == '\n') ++end;
    start = end + 1;
  }
  Changed();
}

void TStringList::LoadFromFile(const AnsiString& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  // Thrown before SetText runs, so a file that cannot be opened leaves the items untouched.
  if (!in) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  std::ostringstream all;
  all << in.rdbuf();
  SetText(all.str());
}

void TStringList::SaveToFile(const AnsiString& FileName) const {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + FileName + "\"");
  out << Text();
  if (!out) throw EFCreateError("Cannot write file \"" + FileName + "\"");
}
