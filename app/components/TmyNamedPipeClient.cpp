/*
 * Opens the existing pipe with CreateFile and polls for it on the worker thread, until there is a
 * handle or the worker is told to stop.
 */
#include "TmyNamedPipeClient.h"

namespace {

constexpr DWORD kRetryMs = 100;

}  // namespace

TmyNamedPipeClient::~TmyNamedPipeClient() { Stop(); }

HANDLE TmyNamedPipeClient::CreatePipe(const AnsiString& Path) {
  // The server learns who we are but cannot act as us.
  const HANDLE pipe = CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return nullptr;
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  return pipe;
}

bool TmyNamedPipeClient::WaitForConnect(const std::atomic<bool>& Running) {
  while (!Pipe() && Running) {
    Sleep(kRetryMs);
    SetPipe(CreatePipe(PipePath()));
  }
  // True also when a stop ended the loop, so the result alone does not prove that a pipe is open.
  return true;
}
