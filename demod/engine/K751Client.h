#pragma once
// The plug-in's client of the K751's API library OVK7510API (44 exports).
#include "RadioDspClient.h"

class K751Client : public RadioDspClient {
 public:
  K751Client();

  int Bind() override;
  // Opens and names the receiver from its information record.
  int OpenBySerial(const char* serialText);
  int OpenByIndex(int index);

  OVK_EXPORT_FIELD(K7GetInfo)
};
