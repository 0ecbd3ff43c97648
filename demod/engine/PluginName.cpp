/*
 * Holds the plug-in's name; sixteen characters and the terminator fill the array.
 */
#include "PluginName.h"

char PluginName[17] = "K751 Demodulator";
