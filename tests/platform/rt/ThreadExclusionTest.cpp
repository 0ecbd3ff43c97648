// The runtime's lock: re-entrant, exclusive, and usable from another process.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "ovk751rt.h"

TEST(ThreadExclusion, HolderMayEnterAgainAndOthersWaitForTheLastLeave) {
  KQThreadExclusion lock;
  KQThreadExclusion_Construct(&lock);
  KQThreadExclusion_Enter(&lock);
  KQThreadExclusion_Enter(&lock);
  std::atomic<bool> entering{false}, entered{false};  // written by the other thread
  std::thread other([&] {
    entering = true;
    KQThreadExclusion_Enter(&lock);
    entered = true;
    KQThreadExclusion_Leave(&lock);
  });
  KQThreadExclusion_Leave(&lock);
  // Only once the other thread is about to enter does a pause show that the
  // lock, left once of twice, keeps it out.
  EXPECT_TRUE(ovktest::WaitUntil([&] { return entering.load(); }, 25000)) << "the other thread never tried";
  // A pause in which nothing may happen.
  Sleep(100);
  EXPECT_FALSE(entered) << "one leave of two must keep the lock";
  KQThreadExclusion_Leave(&lock);
  other.join();
  EXPECT_TRUE(entered);
  KQThreadExclusion_Destruct(&lock, 0);
}

TEST(ThreadExclusion, ExcludesContendingThreads) {
  KQThreadExclusion lock;
  KQThreadExclusion_Construct(&lock);
  long counter = 0;  // deliberately unsynchronised apart from the lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        KQThreadExclusion_Enter(&lock);
        KQThreadExclusion_Enter(&lock);
        const long seen = counter;
        if (i % 1000 == 0) SwitchToThread();
        counter = seen + 1;
        KQThreadExclusion_Leave(&lock);
        KQThreadExclusion_Leave(&lock);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4 * 20000);
}

namespace {

constexpr char kMappingName[] = "OVK751RT_LockTest";
constexpr char kEnteringEventName[] = "OVK751RT_LockTest_Entering";
struct SharedBlock {
  KQThreadExclusion lock;
  volatile LONG childEntered;
};

}  // namespace

OVK_CHILD(enter_shared_lock) {
  HANDLE m = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kMappingName);
  if (!m) return 1;
  auto block = static_cast<SharedBlock*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
  HANDLE entering = OpenEventA(EVENT_MODIFY_STATE, FALSE, kEnteringEventName);
  if (!entering) return 2;
  SetEvent(entering);
  CloseHandle(entering);
  KQThreadExclusion_Enter(&block->lock);
  block->childEntered = 1;
  KQThreadExclusion_Leave(&block->lock);
  UnmapViewOfFile(block);
  CloseHandle(m);
  return 0;
}

TEST(ThreadExclusion, WorksInSharedMemoryAcrossProcesses) {
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedBlock), kMappingName);
  ASSERT_NE(m, nullptr);
  auto block = static_cast<SharedBlock*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
  KQThreadExclusion_Construct(&block->lock);
  block->childEntered = 0;
  KQThreadExclusion_Enter(&block->lock);
  HANDLE entering = CreateEventA(nullptr, TRUE, FALSE, kEnteringEventName);
  ASSERT_NE(entering, nullptr);
  int childResult = -1;
  std::thread child([&] { childResult = ovktest::RunChild("enter_shared_lock"); });
  // The child may take seconds to start; only once it is about to enter
  // does a pause show that the held lock keeps it out.
  EXPECT_EQ(WaitForSingleObject(entering, 25000), WAIT_OBJECT_0) << "the other process never tried";
  // A pause in which nothing may happen.
  Sleep(200);
  EXPECT_EQ(block->childEntered, 0) << "the other process entered a held lock";
  KQThreadExclusion_Leave(&block->lock);
  child.join();
  EXPECT_EQ(childResult, 0);
  EXPECT_EQ(block->childEntered, 1);
  CloseHandle(entering);
  UnmapViewOfFile(block);
  CloseHandle(m);
}
