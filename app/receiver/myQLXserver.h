#pragma once
// Unit myQLXserver: the QLX plug-in host.
#include "TmyCustomQLXserver.h"
#include "TmyQLXserver.h"
