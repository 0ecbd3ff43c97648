#pragma once

namespace ovktest {

// The number of this process's live GDI objects. Where the system keeps no
// count (Wine's GetGuiResources answers 0) every slot of the handle table
// is asked for its object's type, window device contexts aside (a cache of
// the system's); the stock objects are counted too, so only differences
// mean anything.
unsigned LiveGdiObjects();

}  // namespace ovktest
