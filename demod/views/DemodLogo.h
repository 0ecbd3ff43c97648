#pragma once
// The plug-in's small grey logo (37 x 17, 4 bits per pixel, 12 grey
// entries), shown by the About box and the setup dialog.
#include "KQDynamicPixMap.h"

const KQ_Image* DemodLogo();
