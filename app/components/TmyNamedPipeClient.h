#pragma once
// The end of a pipe that opens the server's pipe, trying again every 100 ms
// until the server has created it.
#include "TmyNamedPipeBase.h"

class TmyNamedPipeClient : public TmyNamedPipeBase {
 public:
  using TmyNamedPipeBase::TmyNamedPipeBase;
  ~TmyNamedPipeClient() override;

 protected:
  HANDLE CreatePipe(const AnsiString& Path) override;
  bool WaitForConnect(const std::atomic<bool>& Running) override;
};
