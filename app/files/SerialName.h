#pragma once
// The receiver's serial number text as a part of the names built from it:
// the per-receiver list files and the sections of the settings file. The
// serial comes from the receiver's EEPROM, which may hold any bytes.
#include "vcl/System.h"

enum class TSerialUse {
  Section,   // a section name of the settings file
  FileName,  // a file name in a folder
};

// The serial as it is when it holds only letters, digits, '-', '_', ' ' and,
// in a section name, '*' (the demo receiver's "**DEMO**"), as receivers give
// it; any other serial becomes '#' and the hexadecimal digits of its bytes,
// which no serial kept as it is can be, so that a damaged serial can neither
// leave the folder, nor break the settings file, nor meet a real serial.
AnsiString SerialName(const AnsiString& serial, TSerialUse use);
