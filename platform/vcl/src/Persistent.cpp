/*
 * Lets the source do the copying when the target does not know how: Assign asks it to write itself
 * into this object, and a class without its own AssignTo raises EConvertError. With a null source,
 * the error names the target's class.
 */
#include "vcl/Component.h"

#include <typeinfo>

void TPersistent::Assign(TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  (void)Dest;
  throw EConvertError(AnsiString("Cannot assign a ") + typeid(*this).name());
}
