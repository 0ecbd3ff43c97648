/*
 * Holds a font description and keeps its shared GDI handle in step with it. Setters store a value
 * only when it differs; Changed then tells the owner while the old handle is still held and gives
 * that handle back, and the next GetHandle fetches one for the new record. Before the first
 * GetHandle there is no handle, and a change is silent.
 */
#include "KQ_Font.h"

#include "GdiCaches.h"

KQ_Font::KQ_Font() {
  // A negative value asks GDI for a character height of 11 units rather than a cell height.
  record.lfHeight = -11;
  record.lfWeight = FW_NORMAL;
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfOutPrecision = OUT_CHARACTER_PRECIS;
  record.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  record.lfQuality = PROOF_QUALITY;
  StringCopy(record.lfFaceName, "Arial");
}

LONG KQ_Font::SetHeight(LONG value) { return SetField(record.lfHeight, value); }
LONG KQ_Font::SetWidth(LONG value) { return SetField(record.lfWidth, value); }
LONG KQ_Font::SetEscapement(LONG value) { return SetField(record.lfEscapement, value); }
LONG KQ_Font::SetOrientation(LONG value) { return SetField(record.lfOrientation, value); }
LONG KQ_Font::SetWeight(LONG value) { return SetField(record.lfWeight, value); }
BYTE KQ_Font::SetItalic(BYTE value) { return SetField(record.lfItalic, value); }
BYTE KQ_Font::SetUnderline(BYTE value) { return SetField(record.lfUnderline, value); }
BYTE KQ_Font::SetStrikeOut(BYTE value) { return SetField(record.lfStrikeOut, value); }
BYTE KQ_Font::SetCharSet(BYTE value) { return SetField(record.lfCharSet, value); }
BYTE KQ_Font::SetOutPrecision(BYTE value) { return SetField(record.lfOutPrecision, value); }
BYTE KQ_Font::SetClipPrecision(BYTE value) { return SetField(record.lfClipPrecision, value); }
BYTE KQ_Font::SetQuality(BYTE value) { return SetField(record.lfQuality, value); }
BYTE KQ_Font::SetPitchAndFamily(BYTE value) { return SetField(record.lfPitchAndFamily, value); }

char* KQ_Font::SetFaceName(const char* name) {
  // Compared as it would be stored, so a long name set again is no change.
  char face[LF_FACESIZE] = {};
  if (name) {
    const size_t n = StringLength(name);
    // At most 31 characters are copied, so the zero-filled last byte ends the string; a null name
    // leaves it empty.
    MemoryCopy(face, name, n < LF_FACESIZE - 1 ? n : LF_FACESIZE - 1);
  }
  if (MemoryCompare(face, record.lfFaceName, LF_FACESIZE) == 0) return record.lfFaceName;
  MemoryCopy(record.lfFaceName, face, LF_FACESIZE);
  Changed();
  return record.lfFaceName;
}

void KQ_Font::Assign(const KQ_Font& other) {
  if (&other == this || MemoryCompare(&other.record, &record, sizeof record) == 0) return;
  // Only the description is copied; each font keeps its own handle and cache reference.
  MemoryCopy(&record, &other.record, sizeof record);
  Changed();
}

KQ_GdiCache<LOGFONTA>& KQ_Font::Cache() { return FontCache; }
