#include "AutoStepList.h"

#include <cstring>
#include <string>

#include "RecordFile.h"

namespace {

// Older files had one more word in front of the description.
constexpr size_t OLD_SIZE = 72;
constexpr size_t OLD_SUM_OFFSET = 68;
constexpr size_t OLD_DESCRIPTION_OFFSET = 36;

enum class Kind { None, Current, Old };

Kind KindAt(const std::string& bytes, size_t pos) {
  auto passes = [&](size_t size, size_t sumOffset) {
    return pos + size <= bytes.size() && RecordSumMatches(bytes.data() + pos, size, sumOffset);
  };
  if (passes(sizeof(TAutoStepRecord), TAutoStepRecord::SumOffset)) return Kind::Current;
  if (passes(OLD_SIZE, OLD_SUM_OFFSET)) return Kind::Old;
  return Kind::None;
}

size_t SizeOf(Kind kind) { return kind == Kind::Old ? OLD_SIZE : sizeof(TAutoStepRecord); }

TAutoStepRecord* Take(const char* p, Kind kind) {
  auto* r = new TAutoStepRecord;
  InitAutoStepRecord(*r);
  std::memcpy(r, p, offsetof(TAutoStepRecord, Description));
  const size_t description = kind == Kind::Old ? OLD_DESCRIPTION_OFFSET : offsetof(TAutoStepRecord, Description);
  std::memcpy(r->Description, p + description, sizeof r->Description);
  std::memcpy(&r->Sum, p + SizeOf(kind) - 4, sizeof r->Sum);
  TerminateTexts(*r);
  return r;
}

// 68-byte and older 72-byte records may be mixed; a damaged record costs
// that record only.
void AppendAutoSteps(const std::string& bytes, TList& list) {
  size_t stride = sizeof(TAutoStepRecord);  // of the last good record
  for (size_t pos = 0; pos + sizeof(TAutoStepRecord) <= bytes.size();) {
    const Kind kind = KindAt(bytes, pos);
    if (kind != Kind::None) {
      list.Add(Take(bytes.data() + pos, kind));
      stride = SizeOf(kind);
      pos += stride;
      continue;
    }
    // A damaged record: go on where a good record of either size follows,
    // else by the size of the records before, so that one bad byte never
    // puts the rest of the file out of step.
    if (KindAt(bytes, pos + sizeof(TAutoStepRecord)) != Kind::None) pos += sizeof(TAutoStepRecord);
    else if (KindAt(bytes, pos + OLD_SIZE) != Kind::None) pos += OLD_SIZE;
    else pos += stride;
  }
}

}  // namespace

TDiskRead LoadAutoSteps(const TListFileNames& names, TList& list) {
  std::string bytes;
  const TDiskRead own = ReadListFile(names.AutoSteps(), AUTOSTEP_FALLBACK_FILE, bytes);
  AppendAutoSteps(bytes, list);
  return own;
}

bool SaveAutoSteps(const TListFileNames& names, const TList& list) {
  return WriteRecords<TAutoStepRecord>(names.AutoSteps(), list);
}

void FreeAutoSteps(TList& list) { FreeRecords<TAutoStepRecord>(list); }
