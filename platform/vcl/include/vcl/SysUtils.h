#pragma once
// Text and number conversions in the style of the class library, using the
// user's number and date settings (see FormatSettings.h).
#include <cstdint>

#include "vcl/FormatSettings.h"
#include "vcl/System.h"

AnsiString IntToStr(int Value);
AnsiString IntToStr(long long Value);
// Upper-case hexadecimal, padded with zeros to at least Digits digits.
AnsiString IntToHex(long long Value, int Digits);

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
