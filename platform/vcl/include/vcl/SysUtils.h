#pragma once
// Text and number conversions in the style of the class library, using the
// user's number and date settings (see FormatSettings.h).
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "vcl/FormatSettings.h"
#include "vcl/System.h"

AnsiString IntToStr(int Value);
AnsiString IntToStr(long long Value);
// Upper-case hexadecimal of the value's own width (a negative 32-bit value
// gives 8 digits), padded with zeros to at least Digits digits.
AnsiString HexDigits(unsigned long long Value, int Digits);
template <std::integral T>
AnsiString IntToHex(T Value, int Digits) {
  return HexDigits(static_cast<std::make_unsigned_t<T>>(Value), Digits);
}

// Decimal integers with an optional sign; "$" or "0x" introduce hexadecimal.
// Blanks around the number are allowed.
bool TryStrToInt(const AnsiString& S, int& Value);
int StrToInt(const AnsiString& S);  // raises EConvertError
int StrToIntDef(const AnsiString& S, int Default);

// Numbers written with DecimalSeparator (and an optional exponent).
bool TryStrToFloat(const AnsiString& S, double& Value);
double StrToFloat(const AnsiString& S);  // raises EConvertError

// General format: at most 15 significant digits without trailing zeros;
// exponent form below 0.00001 or from 1E15 on.
AnsiString FloatToStr(double Value);

// Removes characters up to and including the blank from both ends (or one).
AnsiString Trim(const AnsiString& S);
AnsiString TrimLeft(const AnsiString& S);
AnsiString TrimRight(const AnsiString& S);
AnsiString LowerCase(const AnsiString& S);
AnsiString UpperCase(const AnsiString& S);
bool SameText(const AnsiString& A, const AnsiString& B);

// Formats Value by a pattern of '0' (digit always shown), '#' (digit shown
// when significant), '.' (the decimal point, printed as DecimalSeparator and
// left out when no digit follows it) and ',' (thousands grouping); other
// characters and quoted texts stand as they are. Up to three sections split
// by ';' serve positive, negative and zero values. Halves are rounded away
// from zero on the exact value of the double.
AnsiString FormatFloat(const AnsiString& Format, double Value);

// Paths (the separators are '\', '/' and ':' for a drive).
AnsiString ExtractFilePath(const AnsiString& FileName);
AnsiString ExtractFileName(const AnsiString& FileName);
AnsiString ExtractFileExt(const AnsiString& FileName);
AnsiString ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension);
bool FileExists(const AnsiString& FileName);

// The program's command line: ParamStr(0) is the program file, 1 .. ParamCount
// the arguments (quotes removed).
int ParamCount();
AnsiString ParamStr(int Index);

// Pseudo-random numbers from RandSeed: Random(Range) is 0 .. Range-1,
// Random() is in [0, 1). Randomize seeds from the clock.
extern unsigned RandSeed;
int Random(int Range);
double Random();
void Randomize();
