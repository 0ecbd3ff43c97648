#pragma once
#include "SharedTable.h"

// Enters the receivers' device interfaces into the slots of a new table.
void DiscoverReceivers(SHARED_RADIO_TABLE* table);
