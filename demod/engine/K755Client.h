#pragma once
// Client of the K755's API library OVK755API: the K751's exports and the
// wide-FM switch.
#include "RadioDspClient.h"

class K755Client : public RadioDspClient {
 public:
  K755Client();

  int Bind() override;
  int OpenBySerial(const char* serialText);
  int OpenByIndex(int index);
  void SetFMW(int on);

  OVK_EXPORT_FIELD(K7GetInfo)
  struct FmwApi {
    OVK_EXPORT_FIELD(SetFMW)
  } fmwApi;
  int32_t fmw = 0;
};
