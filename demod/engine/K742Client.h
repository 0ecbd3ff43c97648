#pragma once
// Client of the K742's API library OVK742API: the basic exports and the
// codec stream, whose callback the codec thunk forwards.
#include "KQ_Callback.h"
#include "RadioApiClient.h"

#define RX_CODEC_EXPORTS(X) X(CodecRead) X(CodecStart) X(CodecStop)

class K742Client : public RadioApiClient {
 public:
  // Called as function(context, client); a null function means no call.
  using Callback = KQ_Callback<void(K742Client* client)>;

  K742Client();

  int Bind() override;
  int OpenBySerial(const char* serialText);
  int CodecRead(uint32_t first, uint32_t second);
  int CodecStart();
  int CodecStop();

  static void __stdcall CodecCallbackThunk(void* client);

  struct CodecApi {
    RX_CODEC_EXPORTS(OVK_EXPORT_FIELD)
  } codec;
  OVK_EXPORT_FIELD(K7GetInfo)
  Callback codecCallback;
};
