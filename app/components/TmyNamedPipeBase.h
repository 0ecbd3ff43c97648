#pragma once
// Unit myNamedPipe: two processes on one machine exchange fixed 72-byte
// packets through a message-mode named pipe. Each component runs one worker
// thread that opens the pipe, waits for the other end and reads packets;
// the connection, every packet and a broken pipe reach the owner on the
// main thread through a hidden window, and every packet also on the worker
// thread (OnAsyncPacketArrived, which must not touch the user interface).
// Send is synchronous with a one-second limit.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "vcl/Closure.h"
#include "vcl/Component.h"
#include "vcl/Messages.h"

// A command code of the packets: opaque to the components, which pass it on.
using TmyK7MSMcode = uint32_t;

struct TmyPipePacket {
  TmyK7MSMcode Code;
  uint32_t Param;
  // Carried as it is.
  uint8_t Data[64];
};
static_assert(sizeof(TmyPipePacket) == 72, "a packet is one 72-byte pipe message");

using TPipePacketEvent = TClosure<void(TComponent* Sender, TmyK7MSMcode Code)>;
using TAsyncPipePacketEvent = TClosure<void(TComponent* Sender, const TmyPipePacket& Packet)>;
using TPipeBrokenEvent = TClosure<void(TComponent* Sender, DWORD ErrCode)>;

// The longest name whose pipe path "\\.\pipe\" + name fits the component's
// 36-character path.
constexpr size_t kMaxPipeNameLength = 26;
// A name that stays one pipe of the pipe namespace: not empty, not too
// long, no path separator and not a "." or ".." step that would lead out
// of the namespace.
bool IsValidPipeName(const AnsiString& Name);

// The messages of the hidden window, posted by the worker. The connection
// has a message of its own: whatever a peer sends stays a packet.
constexpr UINT WM_PIPE_PACKET = WM_USER;
constexpr UINT WM_PIPE_BROKEN = WM_USER + 1;
constexpr UINT WM_PIPE_CONNECTED = WM_USER + 2;

class TmyNamedPipeBase : public TComponent {
 public:
  explicit TmyNamedPipeBase(TComponent* AOwner);
  ~TmyNamedPipeBase() override;

  // Starts the worker for the pipe Name and waits up to one second for it
  // to open the pipe. False when the name is refused (see IsValidPipeName),
  // a worker already runs a link, the thread cannot start or the worker gave
  // up the pipe (a server's name that another pipe holds); true otherwise,
  // also when the pipe did not open in time. After a broken link (OnBroken)
  // it starts a new worker.
  bool Initialize(const AnsiString& Name);
  // Writes one packet; true only when all of it was written within about
  // one second. While it waits, the component's own messages are
  // dispatched, so OnPacketArrived may run inside Send.
  bool Send(const TmyPipePacket& Packet);

  const AnsiString& PipeName() const { return name_; }
  // "\\.\pipe\" followed by the name.
  const AnsiString& PipePath() const { return path_; }

  TPipePacketEvent OnPacketArrived;
  TAsyncPipePacketEvent OnAsyncPacketArrived;
  TNotifyEvent OnConnected;
  TPipeBrokenEvent OnBroken;

 protected:
  // The hidden window's procedure.
  virtual void WndProc(TMessage& Message);
  // Opens this side's end of the pipe; nullptr on failure.
  virtual HANDLE CreatePipe(const AnsiString& Path);
  // Waits until the other end is there; the result says whether the worker
  // goes on.
  virtual bool WaitForConnect(const std::atomic<bool>& Running);

  // The pipe while the worker has it open (nullptr otherwise).
  HANDLE Pipe() const { return pipe_.load(); }
  void SetPipe(HANDLE Pipe) { pipe_.store(Pipe); }
  // Stops the worker and waits for it. The destructor of every class that
  // overrides CreatePipe or WaitForConnect calls it first, so that the
  // worker never calls into a part of the object already destroyed.
  void Stop();

 private:
  struct HandleCloser {
    void operator()(HANDLE Handle) const;
  };
  using TOwnedHandle = std::unique_ptr<void, HandleCloser>;
  enum class TReadResult { Packet, Empty, Failed, Stopped };
  enum class TPartResult { Complete, MoreData, Failed, Stopped };

  static DWORD WINAPI ThreadMain(LPVOID Self);
  void Execute();
  TReadResult ReadPacket(HANDLE Pipe, HANDLE Event, TmyPipePacket& Packet, DWORD& Error);
  TPartResult ReadPart(HANDLE Pipe, HANDLE Event, void* Buffer, DWORD Size, DWORD& Got, DWORD& Error);
  bool WaitForWrite();
  void ClosePipe();

  HWND window_ = nullptr;
  TOwnedHandle thread_;
  std::atomic<bool> running_{false};
  // Set by a worker whose link broke: it is leaving, and Initialize may
  // start the next one.
  std::atomic<bool> linkEnded_{false};
  AnsiString name_;
  AnsiString path_;
  std::atomic<HANDLE> pipe_{nullptr};
  // Held by Send and by the worker's closing of the pipe, so that a write
  // never runs on a handle being closed.
  std::mutex pipeLock_;
  OVERLAPPED sendOverlapped_{};
  TOwnedHandle sendEvent_;
  // Set while a write is under way: a Send from a handler that runs inside
  // Send would reuse the overlapped record the system still owns.
  bool sending_ = false;
};

namespace myNamedPipe {
void Register();
}
