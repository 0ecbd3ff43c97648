#pragma once
// The plug-in's random-access file: 64-bit positions, independent read and
// write positions, and optionally a worker thread that gives write-behind
// (a write returns once a copy is queued) and read-ahead (a window of the
// file ahead of the read position kept in memory).
//
// The recording files derive from it and use its fields directly. Every
// operation answers 0 when no file is open.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "ovk751rt.h"

class KQ_Thread;

// One queued write, its data bytes right behind it in the same allocation.
// A request keeps its capacity for life and is reused for smaller writes.
struct WriteRequest {
  WriteRequest* older;  // also the free-list link
  WriteRequest* newer;
  uint64_t offset;
  uint32_t capacity;
  uint32_t length;
  uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

class KQ_AsyncFile {
 public:
  // Opens path for reading and writing (others may read, not write). When it
  // does not exist and createIfMissing is non-zero, its folders and the file
  // are created. windowSize 0 gives an unbuffered object; otherwise a worker
  // thread serves reads through a window of that many bytes and writes the
  // queued data. Callers test File.
  KQ_AsyncFile(const char* path, int createIfMissing, uint32_t windowSize);
  // Writes every queued request before the file is closed.
  ~KQ_AsyncFile();
  KQ_AsyncFile(const KQ_AsyncFile&) = delete;
  KQ_AsyncFile& operator=(const KQ_AsyncFile&) = delete;

  // Bytes written (or queued) at WritePosition; 0 for length 0, on failure,
  // and once a queued write has failed (so a full disk stops a recording).
  uint32_t Write(const void* data, uint32_t length);
  // Writes at offset straight to the file once the queued writes have been
  // tried, even after one of them failed: the sizes of a recording that met
  // a full disk still belong in its header. Moves neither position.
  uint32_t WriteThrough(uint64_t offset, const void* data, uint32_t length);
  // Whether a write failed, once every queued write has been tried.
  bool WritesFailed();
  // Whether a queued write has failed so far, without waiting for the queue.
  bool WriteFailedSoFar() const { return WriteFailed.load() != 0; }
  // The file's length on disk once every queued write has been tried; after
  // a failed write FileSize counts bytes that never reached the file.
  uint64_t LengthOnDisk();
  // Bytes delivered from ReadPosition; 0 at the end of the file.
  uint32_t Read(void* buffer, uint32_t length);
  // origin 1: from the current position, 2: from FileSize, else from the
  // start. The result is kept within 0 .. FileSize. 1, or 0 without a file.
  int SetReadPosition(int64_t offset, int origin);
  int SetWritePosition(int64_t offset, int origin);
  // Cuts the file at WritePosition (after the queued writes have reached it);
  // ReadPosition and the window do not stay beyond the cut.
  int Truncate();
  void DiscardReadAhead();

  bool IsOpen() const { return File != INVALID_HANDLE_VALUE; }
  bool IsBuffered() const { return Worker != nullptr; }

  uint8_t* WindowData = nullptr;
  uint32_t WindowSize = 0;
  uint32_t WindowFill = 0;
  uint64_t WindowBase = 0;
  // 1 when an existing file was opened; the recording files also set it
  // once they have written their header.
  int32_t Existed = 0;
  HANDLE File = INVALID_HANDLE_VALUE;
  uint64_t FileSize = 0;
  uint64_t ReadPosition = 0;
  // The worker's auto-reset event, null until it has started and after it
  // has ended.
  std::atomic<HANDLE> WakeEvent{nullptr};
  KQ_Thread* Worker = nullptr;
  std::atomic<int32_t> StopRequest{0};
  KQThreadExclusion WindowLock;  // window fields, ReadPosition, positioning; taken before FileLock
  KQThreadExclusion FileLock;    // one positioning of File with the call that follows it
  KQThreadExclusion FreeLock;
  WriteRequest* FreeList = nullptr;
  KQThreadExclusion QueueLock;
  WriteRequest* QueueNewest = nullptr;
  WriteRequest* QueueOldest = nullptr;
  uint64_t WritePosition = 0;
  // No write puts a byte at or past this offset: the rest of the request is
  // refused as a full volume refuses it. Lowered by tests only.
  std::atomic<uint64_t> WriteLimit{UINT64_MAX};

 private:
  static DWORD WINAPI WorkerThread(void* self);
  void StartWorker();
  void StopWorker();
  void RunWorker(uint8_t* scratch);
  void DrainQueue();
  void SlideWindow();
  void TopUpWindow(uint8_t* scratch);

  uint32_t WriteDirect(const void* data, uint32_t length);
  uint32_t WriteQueued(const void* data, uint32_t length);
  void Enqueue(WriteRequest* request, const uint8_t* data, uint32_t length);
  void PatchWindow(uint64_t offset, const uint8_t* data, uint32_t length);
  uint32_t ReadDirect(void* buffer, uint32_t length);
  uint32_t ReadWindowed(uint8_t* buffer, uint32_t length);
  void RefillWindow(uint64_t offset);
  bool QueueEmpty();
  void WaitForQueue();
  void Wake();
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length);
  uint32_t WriteAt(uint64_t offset, const void* data, uint32_t length);
  static int Clamp(uint64_t* position, uint64_t base, int64_t offset, uint64_t size);

  // Counts the changes of the file's bytes and length made by clients, so a
  // window top-up read before a change is not appended after it.
  uint32_t WindowGeneration = 0;
  // Set by the worker when a queued write did not reach the file; every
  // write queued after it is dropped, so the file stays a clean prefix.
  std::atomic<int32_t> WriteFailed{0};
};
