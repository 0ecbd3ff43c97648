#pragma once
// Unit myK7: the receiver component and its model classes.
#include "TK7Facilities.h"
#include "TmyK7.h"
#include "TmyK745.h"
#include "TmyK755.h"
#include "TmyK758.h"
#include "TmyReceiver.h"
