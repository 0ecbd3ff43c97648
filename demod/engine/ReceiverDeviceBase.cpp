/*
 * Constructs the two identity strings and destroys them in reverse order.
 */
#include "ReceiverDeviceBase.h"

ReceiverDeviceBase::ReceiverDeviceBase() {
  KQString_Construct(&modelName);
  KQString_Construct(&serial);
}

ReceiverDeviceBase::~ReceiverDeviceBase() {
  KQString_Destruct(&serial, 0);
  KQString_Destruct(&modelName, 0);
}
