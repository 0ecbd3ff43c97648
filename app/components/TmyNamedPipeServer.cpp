#include "TmyNamedPipeServer.h"

namespace {

constexpr DWORD kRetryMs = 100;
// Two packets fit each way before a writer has to wait for the reader.
constexpr DWORD kBufferBytes = 2 * sizeof(TmyPipePacket);
constexpr DWORD kDefaultTimeoutMs = 60000;
constexpr DWORD kMaxInstances = 255;

}  // namespace

TmyNamedPipeServer::~TmyNamedPipeServer() { Stop(); }

HANDLE TmyNamedPipeServer::CreatePipe(const AnsiString& Path) {
  // The component's one instance is the name's first: a pipe of that name
  // made before by another program would otherwise take the client's
  // packets.
  const auto create = [&](DWORD Remote) {
    return CreateNamedPipeA(Path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | Remote, kMaxInstances, kBufferBytes,
                            kBufferBytes, kDefaultTimeoutMs, nullptr);
  };
  // Both ends are on one machine: a client from elsewhere is refused where
  // the system knows how (older systems reject the flag itself).
  HANDLE pipe = create(PIPE_REJECT_REMOTE_CLIENTS);
  if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) pipe = create(0);
  if (pipe == INVALID_HANDLE_VALUE) {
    // As the first instance, the pipe is refused only when the name exists:
    // access denied, or busy when that pipe allows no more instances.
    const DWORD error = GetLastError();
    nameTaken_ = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY;
    return nullptr;
  }
  // Not every system honours the first-instance flag (Wine adds the
  // instance): one that is not alone joined another program's pipe.
  DWORD instances = 0;
  nameTaken_ = GetNamedPipeHandleStateA(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0) && instances > 1;
  if (!nameTaken_) return pipe;
  CloseHandle(pipe);
  return nullptr;
}

bool TmyNamedPipeServer::WaitForConnect(const std::atomic<bool>& Running) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  while (Running) {
    HANDLE pipe = Pipe();
    // Not worth another try: the worker leaves without a pipe, and
    // Initialize fails.
    if (!pipe && nameTaken_) break;
    if (!pipe) {
      Sleep(kRetryMs);
      if (Running) SetPipe(CreatePipe(PipePath()));
      continue;
    }
    const TConnectResult result = Connect(pipe, event, Running);
    if (result != TConnectResult::Failed) break;
    // A client that came and went before the connect: the instance has to
    // be disconnected before it can wait again.
    DisconnectNamedPipe(pipe);
    Sleep(kRetryMs);
  }
  if (event) CloseHandle(event);
  return Running;
}

TmyNamedPipeServer::TConnectResult TmyNamedPipeServer::Connect(HANDLE Pipe, HANDLE Event,
                                                               const std::atomic<bool>& Running) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = Event;
  if (ConnectNamedPipe(Pipe, &overlapped)) return TConnectResult::Connected;
  const DWORD error = GetLastError();
  if (error == ERROR_PIPE_CONNECTED) return TConnectResult::Connected;
  if (error != ERROR_IO_PENDING) return TConnectResult::Failed;
  DWORD unused = 0;
  for (;;) {
    const DWORD wait = WaitForSingleObject(Event, kRetryMs);
    if (wait == WAIT_OBJECT_0) break;
    if (wait == WAIT_TIMEOUT && Running) continue;
    // The connect must be over before its record goes out of scope.
    CancelIo(Pipe);
    GetOverlappedResult(Pipe, &overlapped, &unused, TRUE);
    return wait == WAIT_TIMEOUT ? TConnectResult::Stopped : TConnectResult::Failed;
  }
  return GetOverlappedResult(Pipe, &overlapped, &unused, FALSE) ? TConnectResult::Connected : TConnectResult::Failed;
}
