#pragma once
// Unit myK7: the receiver component and its model classes.
#include "TK7Facilities.h"
#include "TmyReceiver.h"
