#pragma once
// Client of the K745's API library OVK745API. Its K742 part loads OVK742API
// first; the K745's library then replaces it, so the client holds one library.
#include "K742Client.h"

class K745Client : public K742Client {
 public:
  K745Client();

  int Bind() override;
  int OpenBySerial(const char* serialText);
  void SetFMW(int on);

  // The information export that this model's open uses.
  decltype(&::K7GetInfo) K7GetInfo2 = nullptr;
  struct FmwApi {
    OVK_EXPORT_FIELD(SetFMW)
  } fmwApi;
  int32_t fmw = 0;
};
