#pragma once
// Everything of the class library in one include.
#include "vcl/Application.h"
#include "vcl/Closure.h"
#include "vcl/Component.h"
#include "vcl/FormatSettings.h"
#include "vcl/Messages.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"
#include "vcl/System.h"
#include "vcl/Timer.h"
#include "vcl/UtilWindow.h"
