#pragma once
#include "vcl/Colors.h"
#include "vcl/GraphicsObject.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Size (points) and Height (pixels, negative: character height without the
// internal leading) describe the same thing through PixelsPerInch.
class TFont : public TGraphicsObject {
 public:
  TFont();

  HFONT Handle();
  void Assign(TPersistent* Source) override;

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& Value);
  int Size() const;
  void SetSize(int Value);
  int Height() const { return height_; }
  void SetHeight(int Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles Value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch Value);
  BYTE Charset() const { return charset_; }
  void SetCharset(BYTE Value);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int Value) { pixelsPerInch_ = Value; }

 private:
  AnsiString name_ = "MS Sans Serif";
  int height_;
  int pixelsPerInch_;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  TFontPitch pitch_ = fpDefault;
  BYTE charset_ = DEFAULT_CHARSET;
};

// The screen's logical pixels per inch (96 on an ordinary display).
int ScreenPixelsPerInch();
