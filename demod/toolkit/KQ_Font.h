#pragma once
// A font description (LOGFONTA, all 60 bytes count for sharing, the face-name
// buffer behind its terminator too) whose HFONT comes from the process-wide
// font cache. Derived windows read record.lfHeight for their text layout.
#include "KQ_GdiObject.h"

class KQ_Font : public KQ_GdiObject<KQ_Font, LOGFONTA, HFONT> {
 public:
  KQ_Font();  // -11, weight 400, default charset, "Arial"

  LONG SetHeight(LONG value);
  LONG SetWidth(LONG value);
  LONG SetEscapement(LONG value);
  LONG SetOrientation(LONG value);
  LONG SetWeight(LONG value);
  BYTE SetItalic(BYTE value);
  BYTE SetUnderline(BYTE value);
  BYTE SetStrikeOut(BYTE value);
  BYTE SetCharSet(BYTE value);
  BYTE SetOutPrecision(BYTE value);
  BYTE SetClipPrecision(BYTE value);
  BYTE SetQuality(BYTE value);
  BYTE SetPitchAndFamily(BYTE value);
  // Clears the whole 32-byte buffer and copies the name cut to 31
  // characters, so equal names always give equal records. Returns the buffer.
  char* SetFaceName(const char* name);
  void Assign(const KQ_Font& other);

  static KQ_GdiCache<LOGFONTA>& Cache();
};
