#pragma once
#include "ovk7510api.h"

// The built-in EEPROM image that every slot starts with and the demo keeps.
const OV_K7_EEPROM& DefaultEeprom();
