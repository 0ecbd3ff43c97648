#include "KQ_AsyncFile.h"

#include <algorithm>

#include "ExclusionScope.h"
#include "KQ_Thread.h"
#include "Paths.h"

namespace {

constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kAttributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS;

HANDLE OpenFile(const char* path, DWORD disposition) {
  return CreateFileA(path, kAccess, FILE_SHARE_READ, nullptr, disposition, kAttributes, nullptr);
}

bool Seek(HANDLE file, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

KQ_AsyncFile::KQ_AsyncFile(const char* path, int createIfMissing, uint32_t windowSize) {
  KQThreadExclusion_Construct(&WindowLock);
  KQThreadExclusion_Construct(&FileLock);
  KQThreadExclusion_Construct(&FreeLock);
  KQThreadExclusion_Construct(&QueueLock);
  if (!path) return;
  File = OpenFile(path, OPEN_EXISTING);
  if (File != INVALID_HANDLE_VALUE) {
    Existed = 1;
  } else if (createIfMissing) {
    CreateDirectoryPath(path, 1);
    File = OpenFile(path, CREATE_NEW);
  }
  if (File == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(File, &size)) FileSize = static_cast<uint64_t>(size.QuadPart);
  if (windowSize > 0) {
    WindowSize = windowSize;
    StartWorker();
  }
}

KQ_AsyncFile::~KQ_AsyncFile() {
  StopWorker();
  DiscardReadAhead();
  MemoryFree(WindowData);
  WindowData = nullptr;
  if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
  File = INVALID_HANDLE_VALUE;
  KQThreadExclusion_Destruct(&QueueLock, 0);
  KQThreadExclusion_Destruct(&FreeLock, 0);
  KQThreadExclusion_Destruct(&FileLock, 0);
  KQThreadExclusion_Destruct(&WindowLock, 0);
}

// ---- the worker ----

// Any failure on the way leaves the object unbuffered: no window, no worker.
// The worker publishes its event only once it has everything it needs, so a
// running worker never ends before the destructor asks it to.
void KQ_AsyncFile::StartWorker() {
  WindowData = static_cast<uint8_t*>(MemoryAlloc(WindowSize));
  if (WindowData) Worker = new KQ_Thread(&KQ_AsyncFile::WorkerThread, this);
  if (Worker && Worker->handle) {
    StopRequest = 0;
    ResumeThread(Worker->handle);
    while (!WakeEvent.load() && WaitForSingleObject(Worker->handle, 1) == WAIT_TIMEOUT) {
    }
    if (WakeEvent.load()) return;
    CloseHandle(Worker->handle);
  }
  delete Worker;
  Worker = nullptr;
  MemoryFree(WindowData);
  WindowData = nullptr;
  WindowSize = 0;
}

// Waits for the worker's end without a time limit: it ends as soon as the
// queue is written, and freeing the object earlier would pull its fields
// from under it.
void KQ_AsyncFile::StopWorker() {
  if (!Worker) return;
  StopRequest = 1;
  Wake();
  WaitForSingleObject(Worker->handle, INFINITE);
  CloseHandle(Worker->handle);
  delete Worker;
  Worker = nullptr;
}

DWORD WINAPI KQ_AsyncFile::WorkerThread(void* param) {
  auto* self = static_cast<KQ_AsyncFile*>(param);
  auto* scratch = static_cast<uint8_t*>(MemoryAlloc(self->WindowSize));
  HANDLE event = scratch ? CreateEventA(nullptr, FALSE, FALSE, nullptr) : nullptr;
  if (!event) {
    MemoryFree(scratch);
    return 0;
  }
  self->WakeEvent = event;
  self->RunWorker(scratch);
  {
    ExclusionScope free(&self->FreeLock);
    while (WriteRequest* r = self->FreeList) {
      self->FreeList = r->older;
      MemoryFree(r);
    }
  }
  {
    ExclusionScope window(&self->WindowLock);
    self->WakeEvent = nullptr;
  }
  CloseHandle(event);
  MemoryFree(scratch);
  self->StopRequest = 0;
  return 0;
}

void KQ_AsyncFile::RunWorker(uint8_t* scratch) {
  for (;;) {
    if (!StopRequest.load() && QueueEmpty()) WaitForSingleObject(WakeEvent.load(), INFINITE);
    DrainQueue();
    SlideWindow();
    TopUpWindow(scratch);
    if (StopRequest.load() && QueueEmpty()) return;
  }
}

// A request stays the oldest in the queue while it is written, so a reader
// waiting for an empty queue also waits for the bytes to reach the file.
void KQ_AsyncFile::DrainQueue() {
  for (;;) {
    WriteRequest* r;
    {
      ExclusionScope queue(&QueueLock);
      r = QueueOldest;
    }
    if (!r) return;
    // Bytes behind a failed write would leave a hole before them, and a
    // header rewritten behind it would count data that is not there.
    if (WriteFailed.load() || WriteAt(r->offset, r->data(), r->length) != r->length) WriteFailed = 1;
    // Free before the queue shows empty, so a writer that waited for the
    // queue finds the request for reuse.
    ExclusionScope queue(&QueueLock);
    QueueOldest = r->newer;
    if (QueueOldest) {
      QueueOldest->older = nullptr;
    } else {
      QueueNewest = nullptr;
    }
    ExclusionScope free(&FreeLock);
    r->older = FreeList;
    r->newer = nullptr;
    FreeList = r;
  }
}

// Once the reader has passed the window's first quarter, the bytes behind it
// make room for more ahead.
void KQ_AsyncFile::SlideWindow() {
  ExclusionScope window(&WindowLock);
  if (ReadPosition < WindowBase + WindowSize / 4 || ReadPosition > WindowBase + WindowFill) return;
  const uint32_t drop = static_cast<uint32_t>(ReadPosition - WindowBase);
  if (drop == 0) return;
  MemoryCopy(WindowData, WindowData + drop, WindowFill - drop);
  WindowFill -= drop;
  WindowBase = ReadPosition;
}

// The file is read without the window lock held; what was read is appended
// only when no client changed the file meanwhile and nothing written is
// still on its way to the file.
void KQ_AsyncFile::TopUpWindow(uint8_t* scratch) {
  uint64_t end;
  uint32_t space, generation;
  {
    ExclusionScope window(&WindowLock);
    end = WindowBase + WindowFill;
    space = WindowSize - WindowFill;
    generation = WindowGeneration;
    if (space == 0 || end >= FileSize) return;
  }
  if (!QueueEmpty()) return;
  const uint32_t got = ReadAt(end, scratch, space);
  ExclusionScope window(&WindowLock);
  if (generation != WindowGeneration) return;
  const uint64_t now = WindowBase + WindowFill;
  if (now < end || now >= end + got) return;
  const uint32_t skip = static_cast<uint32_t>(now - end);
  const uint32_t take = std::min(got - skip, WindowSize - WindowFill);
  MemoryCopy(WindowData + WindowFill, scratch + skip, take);
  WindowFill += take;
}

bool KQ_AsyncFile::QueueEmpty() {
  ExclusionScope queue(&QueueLock);
  return QueueOldest == nullptr;
}

void KQ_AsyncFile::WaitForQueue() {
  while (!QueueEmpty()) {
    Wake();
    Sleep(0);
  }
}

void KQ_AsyncFile::Wake() {
  if (HANDLE event = WakeEvent.load()) SetEvent(event);
}

// ---- the handle ----

uint32_t KQ_AsyncFile::ReadAt(uint64_t offset, void* buffer, uint32_t length) {
  ExclusionScope file(&FileLock);
  DWORD got = 0;
  if (!Seek(File, offset) || !ReadFile(File, buffer, length, &got, nullptr)) return 0;
  return got;
}

uint32_t KQ_AsyncFile::WriteAt(uint64_t offset, const void* data, uint32_t length) {
  const uint64_t limit = WriteLimit.load();
  if (offset >= limit) return 0;
  if (limit - offset < length) length = static_cast<uint32_t>(limit - offset);
  ExclusionScope file(&FileLock);
  DWORD put = 0;
  if (!Seek(File, offset) || !WriteFile(File, data, length, &put, nullptr)) return 0;
  return put;
}

// ---- writing ----

uint32_t KQ_AsyncFile::Write(const void* data, uint32_t length) {
  if (!IsOpen() || !data || length == 0) return 0;
  return IsBuffered() ? WriteQueued(data, length) : WriteDirect(data, length);
}

uint32_t KQ_AsyncFile::WriteDirect(const void* data, uint32_t length) {
  ExclusionScope window(&WindowLock);
  const uint32_t put = WriteAt(WritePosition, data, length);
  WritePosition += put;
  FileSize = std::max(FileSize, WritePosition);
  return put;
}

uint32_t KQ_AsyncFile::WriteQueued(const void* data, uint32_t length) {
  if (WriteFailed.load()) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint64_t start = WritePosition;
  uint32_t queued = 0;
  while (queued < length) {
    WriteRequest* r;
    {
      ExclusionScope free(&FreeLock);
      r = FreeList;
      if (r) FreeList = r->older;
    }
    if (!r) break;
    const uint32_t chunk = std::min(length - queued, r->capacity);
    r->offset = start + queued;
    Enqueue(r, bytes + queued, chunk);
    queued += chunk;
  }
  if (queued < length) {
    const uint32_t rest = length - queued;
    auto* r = static_cast<WriteRequest*>(MemoryAlloc(sizeof(WriteRequest) + rest));
    if (r) {
      r->capacity = rest;
      r->offset = start + queued;
      Enqueue(r, bytes + queued, rest);
      queued = length;
    }
  }
  {
    // After the queueing, so that a window top-up read before these bytes
    // reach the file is thrown away.
    ExclusionScope window(&WindowLock);
    PatchWindow(start, bytes, queued);
    ++WindowGeneration;
    WritePosition = start + queued;
    FileSize = std::max(FileSize, WritePosition);
  }
  Wake();
  return queued == length ? length : 0;
}

uint32_t KQ_AsyncFile::WriteThrough(uint64_t offset, const void* data, uint32_t length) {
  if (!IsOpen() || !data || length == 0) return 0;
  WaitForQueue();
  ExclusionScope window(&WindowLock);
  const uint32_t put = WriteAt(offset, data, length);
  if (IsBuffered()) {
    PatchWindow(offset, static_cast<const uint8_t*>(data), put);
    ++WindowGeneration;
  }
  FileSize = std::max(FileSize, offset + put);
  return put;
}

bool KQ_AsyncFile::WritesFailed() {
  WaitForQueue();
  return WriteFailed.load() != 0;
}

uint64_t KQ_AsyncFile::LengthOnDisk() {
  if (!IsOpen()) return 0;
  WaitForQueue();
  ExclusionScope file(&FileLock);
  LARGE_INTEGER size;
  return GetFileSizeEx(File, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

void KQ_AsyncFile::Enqueue(WriteRequest* r, const uint8_t* data, uint32_t length) {
  r->length = length;
  MemoryCopy(r->data(), data, length);
  ExclusionScope queue(&QueueLock);
  r->newer = nullptr;
  r->older = QueueNewest;
  if (QueueNewest) {
    QueueNewest->newer = r;
  } else {
    QueueOldest = r;
  }
  QueueNewest = r;
}

// Keeps the read-ahead window equal to the file: the written bytes replace
// the ones the window holds at the same offsets.
void KQ_AsyncFile::PatchWindow(uint64_t offset, const uint8_t* data, uint32_t length) {
  const uint64_t from = std::max(offset, WindowBase);
  const uint64_t to = std::min(offset + length, WindowBase + WindowFill);
  if (from >= to) return;
  MemoryCopy(WindowData + (from - WindowBase), data + (from - offset), static_cast<size_t>(to - from));
}

// ---- reading ----

uint32_t KQ_AsyncFile::Read(void* buffer, uint32_t length) {
  if (!IsOpen() || !buffer || length == 0) return 0;
  if (!IsBuffered()) return ReadDirect(buffer, length);
  // Every earlier write must have reached the file before it is read; a
  // write queued by another thread meanwhile makes us wait again.
  for (;;) {
    WaitForQueue();
    ExclusionScope window(&WindowLock);
    if (!QueueEmpty()) continue;
    uint32_t got;
    if (length > WindowSize) {
      WindowFill = 0;
      got = ReadDirect(buffer, length);
    } else {
      got = ReadWindowed(static_cast<uint8_t*>(buffer), length);
    }
    Wake();
    return got;
  }
}

uint32_t KQ_AsyncFile::ReadDirect(void* buffer, uint32_t length) {
  ExclusionScope window(&WindowLock);
  const uint32_t got = ReadAt(ReadPosition, buffer, length);
  ReadPosition += got;
  FileSize = std::max(FileSize, ReadPosition);
  return got;
}

// Called with WindowLock held and length <= WindowSize.
uint32_t KQ_AsyncFile::ReadWindowed(uint8_t* buffer, uint32_t length) {
  const uint64_t at = ReadPosition;
  const uint64_t windowEnd = WindowBase + WindowFill;
  uint32_t done = 0;
  if (at >= WindowBase && at < windowEnd) {
    done = static_cast<uint32_t>(std::min<uint64_t>(length, windowEnd - at));
    MemoryCopy(buffer, WindowData + (at - WindowBase), done);
  }
  if (done < length) {
    RefillWindow(at + done);
    const uint32_t more = std::min(length - done, WindowFill);
    MemoryCopy(buffer + done, WindowData, more);
    done += more;
  }
  ReadPosition = at + done;
  FileSize = std::max(FileSize, ReadPosition);
  return done;
}

void KQ_AsyncFile::RefillWindow(uint64_t offset) {
  WindowBase = offset;
  WindowFill = ReadAt(offset, WindowData, WindowSize);
}

void KQ_AsyncFile::DiscardReadAhead() {
  ExclusionScope window(&WindowLock);
  WindowFill = 0;
}

// ---- positions ----

int KQ_AsyncFile::Clamp(uint64_t* position, uint64_t base, int64_t offset, uint64_t size) {
  uint64_t to;
  if (offset < 0) {
    const uint64_t back = 0 - static_cast<uint64_t>(offset);
    to = back > base ? 0 : base - back;
  } else {
    to = base + static_cast<uint64_t>(offset);
    if (to < base) to = size;  // wrapped: far beyond the end
  }
  *position = std::min(to, size);
  return 1;
}

int KQ_AsyncFile::SetReadPosition(int64_t offset, int origin) {
  if (!IsOpen()) return 0;
  ExclusionScope window(&WindowLock);
  const uint64_t base = origin == 1 ? ReadPosition : origin == 2 ? FileSize : 0;
  return Clamp(&ReadPosition, base, offset, FileSize);
}

int KQ_AsyncFile::SetWritePosition(int64_t offset, int origin) {
  if (!IsOpen()) return 0;
  ExclusionScope window(&WindowLock);
  const uint64_t base = origin == 1 ? WritePosition : origin == 2 ? FileSize : 0;
  return Clamp(&WritePosition, base, offset, FileSize);
}

// Waits for the queue: a queued write landing behind the cut would grow the
// file again past the FileSize this sets.
int KQ_AsyncFile::Truncate() {
  if (!IsOpen()) return 0;
  WaitForQueue();
  ExclusionScope window(&WindowLock);
  bool cut;
  {
    ExclusionScope file(&FileLock);
    cut = Seek(File, WritePosition) && SetEndOfFile(File);
  }
  if (!cut) return 0;
  FileSize = WritePosition;
  ReadPosition = std::min(ReadPosition, WritePosition);
  if (WindowBase >= WritePosition) {
    WindowFill = 0;
  } else if (WindowBase + WindowFill > WritePosition) {
    WindowFill = static_cast<uint32_t>(WritePosition - WindowBase);
  }
  ++WindowGeneration;
  return 1;
}
