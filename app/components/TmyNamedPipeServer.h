#pragma once
// The end of a pipe that creates it and waits for the client.
#include "TmyNamedPipeBase.h"

class TmyNamedPipeServer : public TmyNamedPipeBase {
 public:
  using TmyNamedPipeBase::TmyNamedPipeBase;
  ~TmyNamedPipeServer() override;

 protected:
  HANDLE CreatePipe(const AnsiString& Path) override;
  // Until a client is connected or the worker is stopped; a pipe that could
  // not be created, or a connect that failed, is tried again every 100 ms.
  // A name that another pipe holds ends the wait at once, without a pipe.
  bool WaitForConnect(const std::atomic<bool>& Running) override;

 private:
  enum class TConnectResult { Connected, Failed, Stopped };
  TConnectResult Connect(HANDLE Pipe, HANDLE Event, const std::atomic<bool>& Running);

  // Set by the last CreatePipe when a pipe of the name already existed; the
  // worker thread alone writes and reads it.
  bool nameTaken_ = false;
};
