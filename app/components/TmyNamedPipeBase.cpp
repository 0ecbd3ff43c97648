#include "TmyNamedPipeBase.h"

#include "vcl/Registration.h"
#include "vcl/Seams.h"
#include "vcl/UtilWindow.h"

namespace {

constexpr DWORD kPacketSize = sizeof(TmyPipePacket);
// How often a waiting worker looks at its stop request.
constexpr DWORD kStopSliceMs = 100;
constexpr DWORD kSendLimitMs = 1000;
constexpr DWORD kOpenWaitMs = 1000;

}  // namespace

bool IsValidPipeName(const AnsiString& Name) {
  if (Name.empty() || Name.size() > kMaxPipeNameLength) return false;
  if (Name == "." || Name == "..") return false;
  return Name.find_first_of("\\/") == AnsiString::npos;
}

void TmyNamedPipeBase::HandleCloser::operator()(HANDLE Handle) const {
  if (Handle && Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
}

TmyNamedPipeBase::TmyNamedPipeBase(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd(TWndMethod(this, &TmyNamedPipeBase::WndProc));
}

TmyNamedPipeBase::~TmyNamedPipeBase() {
  Stop();
  DeallocateHWnd(window_);
}

bool TmyNamedPipeBase::Initialize(const AnsiString& Name) {
  if (!IsValidPipeName(Name)) return false;
  // The worker of a broken link is on its way out: it is awaited, and the
  // component starts over.
  if (thread_ && linkEnded_) Stop();
  if (thread_) return false;
  linkEnded_ = false;
  name_ = Name;
  path_ = "\\\\.\\pipe\\" + Name;
  // The sending event exists before the worker can report a connection.
  if (!sendEvent_) sendEvent_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  running_ = true;
  thread_.reset(CreateThread(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, nullptr));
  if (!thread_) {
    running_ = false;
    return false;
  }
  SetThreadPriority(thread_.get(), THREAD_PRIORITY_LOWEST);
  ResumeThread(thread_.get());
  for (DWORD waited = 0; waited < kOpenWaitMs && !Pipe(); waited += kStopSliceMs) {
    // A worker that left before its pipe was open, and not for a link that
    // broke, cannot open it (a server's name that another pipe holds).
    if (WaitForSingleObject(thread_.get(), kStopSliceMs) == WAIT_OBJECT_0 && !Pipe() && !linkEnded_) {
      Stop();
      return false;
    }
  }
  return true;
}

void TmyNamedPipeBase::Stop() {
  if (!thread_) return;
  running_ = false;
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

// ---- the worker ---------------------------------------------------------------

DWORD WINAPI TmyNamedPipeBase::ThreadMain(LPVOID Self) {
  static_cast<TmyNamedPipeBase*>(Self)->Execute();
  return 0;
}

void TmyNamedPipeBase::Execute() {
  SetPipe(CreatePipe(path_));
  WaitForConnect(running_);
  const HANDLE pipe = Pipe();
  if (running_ && pipe) {
    PostMessageA(window_, WM_PIPE_CONNECTED, 0, 0);
    const TOwnedHandle readEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    while (running_) {
      TmyPipePacket packet{};
      DWORD error = 0;
      const TReadResult result =
          readEvent ? ReadPacket(pipe, readEvent.get(), packet, error) : (error = GetLastError(), TReadResult::Failed);
      if (result == TReadResult::Stopped) break;
      if (result == TReadResult::Failed) {
        linkEnded_ = true;
        PostMessageA(window_, WM_PIPE_BROKEN, error, 0);
        break;
      }
      // An empty message carries no code: nothing arrived.
      if (result == TReadResult::Empty) continue;
      if (running_) OnAsyncPacketArrived(this, packet);
      PostMessageA(window_, WM_PIPE_PACKET, packet.Code, static_cast<LPARAM>(packet.Param));
    }
  }
  ClosePipe();
}

// Reads one message into Packet (zero-filled past a short one). Only a read
// that the system reports as successful is a packet: a peer that goes away
// fails the read, and what the buffer held then is no packet. A message
// longer than a packet is cut to its first 72 bytes and the rest is read
// away, so that it neither ends the link nor arrives as further packets.
TmyNamedPipeBase::TReadResult TmyNamedPipeBase::ReadPacket(HANDLE Pipe, HANDLE Event, TmyPipePacket& Packet,
                                                           DWORD& Error) {
  DWORD got = 0;
  TPartResult part = ReadPart(Pipe, Event, &Packet, kPacketSize, got, Error);
  if (part == TPartResult::MoreData) {
    char rest[kPacketSize];
    DWORD ignored = 0;
    do part = ReadPart(Pipe, Event, rest, sizeof rest, ignored, Error);
    while (part == TPartResult::MoreData);
    if (part == TPartResult::Complete) got = kPacketSize;
  }
  if (part == TPartResult::Stopped) return TReadResult::Stopped;
  if (part == TPartResult::Failed) return TReadResult::Failed;
  return got == 0 ? TReadResult::Empty : TReadResult::Packet;
}

// One overlapped read of up to Size bytes of the current message, waited
// for in slices while the worker runs.
TmyNamedPipeBase::TPartResult TmyNamedPipeBase::ReadPart(HANDLE Pipe, HANDLE Event, void* Buffer, DWORD Size,
                                                         DWORD& Got, DWORD& Error) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = Event;
  Got = 0;
  if (!ReadFile(Pipe, Buffer, Size, nullptr, &overlapped)) {
    Error = GetLastError();
    if (Error != ERROR_IO_PENDING && Error != ERROR_MORE_DATA) return TPartResult::Failed;
    for (;;) {
      const DWORD wait = WaitForSingleObject(Event, kStopSliceMs);
      if (wait == WAIT_OBJECT_0) break;
      if (wait == WAIT_TIMEOUT && running_) continue;
      // Stopped (or the wait itself failed): the read must be over before
      // its record goes out of scope.
      Error = wait == WAIT_TIMEOUT ? 0 : GetLastError();
      CancelIo(Pipe);
      GetOverlappedResult(Pipe, &overlapped, &Got, TRUE);
      return wait == WAIT_TIMEOUT ? TPartResult::Stopped : TPartResult::Failed;
    }
  }
  if (GetOverlappedResult(Pipe, &overlapped, &Got, FALSE)) return TPartResult::Complete;
  Error = GetLastError();
  return Error == ERROR_MORE_DATA ? TPartResult::MoreData : TPartResult::Failed;
}

void TmyNamedPipeBase::ClosePipe() {
  const std::lock_guard<std::mutex> lock(pipeLock_);
  const TOwnedHandle pipe(pipe_.exchange(nullptr));
  if (!pipe) return;
  CancelIo(pipe.get());
}

// ---- the owner's side -------------------------------------------------------

void TmyNamedPipeBase::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PIPE_CONNECTED: OnConnected(this); break;
    case WM_PIPE_PACKET: OnPacketArrived(this, static_cast<TmyK7MSMcode>(Message.WParam)); break;
    case WM_PIPE_BROKEN: OnBroken(this, static_cast<DWORD>(Message.WParam)); break;
  }
  Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
}

bool TmyNamedPipeBase::Send(const TmyPipePacket& Packet) {
  if (sending_) return false;
  const std::lock_guard<std::mutex> lock(pipeLock_);
  const HANDLE pipe = Pipe();
  if (!pipe || !sendEvent_) return false;
  sending_ = true;
  sendOverlapped_ = OVERLAPPED{};
  sendOverlapped_.hEvent = sendEvent_.get();
  bool sent = false;
  // A write that completes at once signals the event as well.
  if (WriteFile(pipe, &Packet, kPacketSize, nullptr, &sendOverlapped_) || GetLastError() == ERROR_IO_PENDING) {
    if (!WaitForWrite()) CancelIo(pipe);
    // After a cancel this waits until the write is over; it may have
    // completed in the meantime, which the result then says.
    DWORD written = 0;
    sent = GetOverlappedResult(pipe, &sendOverlapped_, &written, TRUE) && written == kPacketSize;
  }
  sending_ = false;
  return sent;
}

// Waits for the write while dispatching the component's own messages; false
// after the time limit.
bool TmyNamedPipeBase::WaitForWrite() {
  const DWORD start = TickCount();
  const HANDLE event = sendEvent_.get();
  for (;;) {
    const DWORD spent = TickCount() - start;
    if (spent >= kSendLimitMs) return false;
    const DWORD wait = MsgWaitForMultipleObjects(1, &event, FALSE, kSendLimitMs - spent, QS_POSTMESSAGE);
    if (wait == WAIT_OBJECT_0) return true;
    if (wait != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

// ---- what the two ends override -------------------------------------------

HANDLE TmyNamedPipeBase::CreatePipe(const AnsiString&) { return nullptr; }

bool TmyNamedPipeBase::WaitForConnect(const std::atomic<bool>& Running) { return Running; }

void myNamedPipe::Register() { RegisterComponents("Samples", {"TmyNamedPipeServer", "TmyNamedPipeClient"}); }
