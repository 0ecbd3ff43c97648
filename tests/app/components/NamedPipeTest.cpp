#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "TmyNamedPipeClient.h"
#include "TmyNamedPipeServer.h"

namespace {

using ovktest::PumpFor;
using ovktest::PumpUntil;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A pipe name of its own for every use, so that tests never meet each
// other's pipes.
std::string UniqueName() {
  static int counter = 0;
  return "ovkpipe" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
}

TmyPipePacket Packet(uint32_t code, uint32_t param) {
  TmyPipePacket p{};
  p.Code = code;
  p.Param = param;
  for (int i = 0; i < 64; ++i) p.Data[i] = static_cast<uint8_t>(i + code);
  return p;
}

// What one component reported, and on which threads.
struct Recorder {
  explicit Recorder(TmyNamedPipeBase* pipe) {
    pipe->OnConnected = [this](TObject*) { ++connected; };
    pipe->OnPacketArrived = [this](TComponent*, TmyK7MSMcode code) {
      codes.push_back(code);
      mainThreadOnly = mainThreadOnly && GetCurrentThreadId() == mainThread;
    };
    pipe->OnAsyncPacketArrived = [this](TComponent*, const TmyPipePacket& p) {
      const std::lock_guard<std::mutex> lock(asyncLock);
      async.push_back(p);
      asyncOnWorker = asyncOnWorker && GetCurrentThreadId() != mainThread;
    };
    pipe->OnBroken = [this](TComponent*, DWORD error) { broken.push_back(error); };
  }
  size_t AsyncCount() {
    const std::lock_guard<std::mutex> lock(asyncLock);
    return async.size();
  }

  const DWORD mainThread = GetCurrentThreadId();
  int connected = 0;
  std::vector<TmyK7MSMcode> codes;
  bool mainThreadOnly = true;
  std::mutex asyncLock;
  std::vector<TmyPipePacket> async;
  bool asyncOnWorker = true;
  std::vector<DWORD> broken;
};

// A server that begins to wait for its client only when told, so that the
// client can open the pipe before the server waits.
class TLateServer : public TmyNamedPipeServer {
 public:
  using TmyNamedPipeServer::TmyNamedPipeServer;
  ~TLateServer() override { Stop(); }
  std::atomic<bool> Go{false};

 protected:
  bool WaitForConnect(const std::atomic<bool>& Running) override {
    while (!Go && Running) Sleep(10);
    return TmyNamedPipeServer::WaitForConnect(Running);
  }
};

HANDLE OpenRaw(const std::string& name) {
  return CreateFileA(("\\\\.\\pipe\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}

TEST(NamedPipeTest, TheEndsConnectInEitherOrderAndCarryPackets) {
  enum Order { ServerFirst, ClientFirst, ClientBeforeServerWaits };
  const struct {
    const char* what;
    Order order;
  } cases[] = {
      {"server first", ServerFirst},
      {"client first", ClientFirst},
      {"client opens before the server waits", ClientBeforeServerWaits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = UniqueName();
    auto server = std::make_unique<TLateServer>(nullptr);
    auto client = std::make_unique<TmyNamedPipeClient>(nullptr);
    server->Go = c.order != ClientBeforeServerWaits;
    Recorder s(server.get()), k(client.get());
    if (c.order == ClientFirst) {
      ASSERT_TRUE(client->Initialize(name)) << "true although the pipe did not open";
      ASSERT_TRUE(server->Initialize(name));
    } else {
      ASSERT_TRUE(server->Initialize(name));
      const auto start = Clock::now();
      ASSERT_TRUE(client->Initialize(name));
      EXPECT_LT(MsSince(start), 600) << "the pipe is there: the client opens it at once";
      server->Go = true;
    }
    ASSERT_TRUE(PumpUntil([&] { return s.connected == 1 && k.connected == 1; }, 5000));

    ASSERT_TRUE(server->Send(Packet(5, 7)));
    ASSERT_TRUE(client->Send(Packet(9, 11)));
    ASSERT_TRUE(PumpUntil([&] { return !k.codes.empty() && !s.codes.empty(); }, 5000));
    EXPECT_EQ(k.codes, std::vector<TmyK7MSMcode>{5});
    EXPECT_EQ(s.codes, std::vector<TmyK7MSMcode>{9});
    ASSERT_EQ(k.AsyncCount(), 1u);
    const TmyPipePacket want = Packet(5, 7);
    EXPECT_EQ(memcmp(&k.async[0], &want, sizeof want), 0) << "all 72 bytes arrive";
    EXPECT_TRUE(k.mainThreadOnly && s.mainThreadOnly);
    EXPECT_TRUE(k.asyncOnWorker && s.asyncOnWorker);
    EXPECT_TRUE(s.broken.empty() && k.broken.empty());
  }
}

TEST(NamedPipeTest, APeerThatGoesAwayBreaksThePipeWithoutAStalePacket) {
  for (bool serverLeaves : {false, true}) {
    SCOPED_TRACE(serverLeaves ? "the server leaves" : "the client leaves");
    const std::string name = UniqueName();
    auto server = std::make_unique<TmyNamedPipeServer>(nullptr);
    auto client = std::make_unique<TmyNamedPipeClient>(nullptr);
    Recorder s(server.get()), k(client.get());
    ASSERT_TRUE(server->Initialize(name));
    ASSERT_TRUE(client->Initialize(name));
    ASSERT_TRUE(PumpUntil([&] { return s.connected == 1 && k.connected == 1; }));
    ASSERT_TRUE(client->Send(Packet(3, 4)));
    ASSERT_TRUE(server->Send(Packet(3, 4)));
    ASSERT_TRUE(PumpUntil([&] { return s.codes.size() == 1 && k.codes.size() == 1; }));

    Recorder& stays = serverLeaves ? k : s;
    if (serverLeaves) server.reset();
    else client.reset();
    ASSERT_TRUE(PumpUntil([&] { return !stays.broken.empty(); }));
    // A pause in which nothing may happen: no second break, no stale packet.
    PumpFor(200);
    EXPECT_EQ(stays.broken.size(), 1u);
    EXPECT_NE(stays.broken[0], 0u) << "the system's error code";
    EXPECT_EQ(stays.codes.size(), 1u) << "no packet after the one sent";
    EXPECT_EQ(stays.AsyncCount(), 1u);
    TmyNamedPipeBase* left = serverLeaves ? static_cast<TmyNamedPipeBase*>(client.get()) : server.get();
    EXPECT_FALSE(left->Send(Packet(1, 1))) << "nobody to send to";
  }
}

TEST(NamedPipeTest, ALinkThatBrokeStartsAgainWithInitialize) {
  const std::string name = UniqueName();
  TmyNamedPipeServer server(nullptr);
  Recorder s(&server);
  // The owner's natural answer to a break: wait for the next client.
  std::vector<bool> restarted;
  server.OnBroken = [&](TComponent*, DWORD error) {
    s.broken.push_back(error);
    restarted.push_back(server.Initialize(name));
  };
  ASSERT_TRUE(server.Initialize(name));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(testing::Message() << "client " << round);
    auto client = std::make_unique<TmyNamedPipeClient>(nullptr);
    Recorder k(client.get());
    ASSERT_TRUE(client->Initialize(name));
    ASSERT_TRUE(PumpUntil([&] { return s.connected == round && k.connected == 1; }, 5000));
    EXPECT_FALSE(server.Initialize(name)) << "a live link keeps its worker";
    ASSERT_TRUE(client->Send(Packet(round, 0)));
    ASSERT_TRUE(PumpUntil([&] { return s.codes.size() == static_cast<size_t>(round); }, 5000));
    EXPECT_EQ(s.codes.back(), static_cast<TmyK7MSMcode>(round));
    client.reset();
    ASSERT_TRUE(PumpUntil([&] { return s.broken.size() == static_cast<size_t>(round); }, 5000));
    ASSERT_EQ(restarted.size(), static_cast<size_t>(round));
    EXPECT_TRUE(restarted.back()) << "Initialize after the break";
  }
}

// A raw peer writes what a well-behaved end never would: a message longer
// than a packet, an empty one, and a packet whose words are both -1.
TEST(NamedPipeTest, APeersOddMessagesNeitherEndTheLinkNorPassAsSomethingElse) {
  const std::string name = UniqueName();
  TmyNamedPipeServer server(nullptr);
  Recorder s(&server);
  ASSERT_TRUE(server.Initialize(name));
  const HANDLE peer = OpenRaw(name);
  ASSERT_NE(peer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(PumpUntil([&] { return s.connected == 1; }));

  const auto write = [&](const void* data, DWORD size) {
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD written = 0;
    if (!WriteFile(peer, data, size, nullptr, &ov)) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    EXPECT_TRUE(GetOverlappedResult(peer, &ov, &written, TRUE));
    EXPECT_EQ(written, size);
    CloseHandle(ov.hEvent);
  };
  unsigned char longMessage[100];
  for (int i = 0; i < 100; ++i) longMessage[i] = static_cast<unsigned char>(i);
  longMessage[0] = 5, longMessage[1] = longMessage[2] = longMessage[3] = 0;
  write(longMessage, sizeof longMessage);
  write("", 0);
  const TmyPipePacket allOnes = Packet(0xFFFFFFFFu, 0xFFFFFFFFu);
  write(&allOnes, sizeof allOnes);
  const TmyPipePacket last = Packet(8, 9);
  write(&last, sizeof last);

  ASSERT_TRUE(PumpUntil([&] { return s.codes.size() >= 3 || !s.broken.empty(); }, 5000));
  // A pause in which nothing may happen: no break, no packet made of the rest.
  PumpFor(200);
  EXPECT_TRUE(s.broken.empty()) << "the link stays";
  EXPECT_EQ(s.connected, 1) << "a packet of -1 words is no connection";
  EXPECT_EQ(s.codes, (std::vector<TmyK7MSMcode>{5, 0xFFFFFFFFu, 8})) << "the empty message is no packet";
  ASSERT_EQ(s.AsyncCount(), 3u);
  EXPECT_EQ(memcmp(&s.async[0], longMessage, sizeof(TmyPipePacket)), 0) << "the long one cut to 72 bytes";
  EXPECT_EQ(memcmp(&s.async[2], &last, sizeof last), 0) << "nothing of the long one's rest in later packets";

  // The link still carries packets both ways.
  ASSERT_TRUE(server.Send(Packet(6, 0)));
  TmyPipePacket p{};
  OVERLAPPED ov{};
  ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD got = 0;
  if (!ReadFile(peer, &p, sizeof p, nullptr, &ov)) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }
  EXPECT_TRUE(GetOverlappedResult(peer, &ov, &got, TRUE));
  EXPECT_EQ(p.Code, 6u);
  CloseHandle(ov.hEvent);
  CloseHandle(peer);
}

TEST(NamedPipeTest, SendGivesUpAfterASecondWhenThePeerDoesNotRead) {
  const std::string name = UniqueName();
  TmyNamedPipeServer server(nullptr);
  Recorder s(&server);
  EXPECT_FALSE(server.Send(Packet(1, 1))) << "not initialised";
  ASSERT_TRUE(server.Initialize(name));
  const HANDLE peer = OpenRaw(name);
  ASSERT_NE(peer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(PumpUntil([&] { return s.connected == 1; }));
  // The pipe buffers a few packets; then a write has to wait for the reader.
  int sent = 0;
  long long failedAfter = -1;
  for (int i = 0; i < 20 && failedAfter < 0; ++i) {
    const auto start = Clock::now();
    if (server.Send(Packet(i, 0))) ++sent;
    else failedAfter = MsSince(start);
  }
  EXPECT_GE(sent, 1);
  ASSERT_GE(failedAfter, 0) << "every write fitted";
  // The limit is a time the component promises: a loaded machine only makes
  // the wait longer, so the lower bound holds as it is; the upper one is ten
  // times the honest second, far below a wait that never gives up or starts
  // over with each dispatched message.
  EXPECT_GE(failedAfter, 900);
  EXPECT_LE(failedAfter, 10000);
  CloseHandle(peer);
}

TEST(NamedPipeTest, DestructionEndsAWaitingWorkerWithinATenthOfASecond) {
  for (bool isServer : {true, false}) {
    SCOPED_TRACE(isServer ? "server waiting for a client" : "client waiting for a server");
    std::unique_ptr<TmyNamedPipeBase> pipe;
    if (isServer) pipe = std::make_unique<TmyNamedPipeServer>(nullptr);
    else pipe = std::make_unique<TmyNamedPipeClient>(nullptr);
    Recorder r(pipe.get());
    const std::string name = UniqueName();
    ASSERT_TRUE(pipe->Initialize(name));
    if (isServer) {
      // The server's worker waits for a client once its pipe is there.
      const std::string path = "\\\\.\\pipe\\" + name;
      EXPECT_TRUE(PumpUntil([&] { return WaitNamedPipeA(path.c_str(), 1) != FALSE; }, 20000));
    } else {
      // Nothing outside shows the client's worker retrying the open: time
      // for a few tries. Destroyed sooner, the case would only ask less.
      PumpFor(150);
    }
    const auto start = Clock::now();
    pipe.reset();
    // About 100 ms (one slice of the worker's wait); the bound is ten times
    // that, while a worker that does not look at the stop request blocks in
    // its wait for good.
    EXPECT_LT(MsSince(start), 1000);
    // A pause in which nothing may happen: no late report from the worker.
    PumpFor(50);
    EXPECT_EQ(r.connected, 0);
    EXPECT_TRUE(r.broken.empty());
  }
}

TEST(NamedPipeTest, DestructionDoesNotWaitForAPeerThatDoesNotRead) {
  const std::string name = UniqueName();
  auto server = std::make_unique<TmyNamedPipeServer>(nullptr);
  Recorder s(server.get());
  ASSERT_TRUE(server->Initialize(name));
  const HANDLE peer = OpenRaw(name);
  ASSERT_NE(peer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(PumpUntil([&] { return s.connected == 1; }));
  ASSERT_TRUE(server->Send(Packet(6, 0)));
  const auto start = Clock::now();
  server.reset();
  // About 100 ms (one slice of the worker's read); ten times that as the
  // bound, while a close that waits for the peer to read blocks for good.
  EXPECT_LT(MsSince(start), 1000);
  // What was sent is still there for the peer.
  TmyPipePacket p{};
  OVERLAPPED ov{};
  ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD got = 0;
  if (!ReadFile(peer, &p, sizeof p, nullptr, &ov)) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }
  EXPECT_TRUE(GetOverlappedResult(peer, &ov, &got, TRUE));
  EXPECT_EQ(got, sizeof p);
  EXPECT_EQ(p.Code, 6u);
  CloseHandle(ov.hEvent);
  CloseHandle(peer);
}

TEST(NamedPipeTest, OnlyNamesThatFitTheirPipePathAreTaken) {
  const std::string base = UniqueName();
  const std::string fits = base + std::string(kMaxPipeNameLength - base.size(), 'x');
  // Refused names never reach the system; the two plain ones show whether a
  // pipe was made (the others name paths that exist anyway: "\\.\pipe\.."
  // leads out of the pipe namespace).
  const struct {
    std::string name;
    bool taken, plain;
  } cases[] = {
      {fits, true, true},         {fits + "y", false, true}, {"", false, false},   {"a\\b", false, false},
      {"..\\pipe", false, false}, {"a/b", false, false},     {"..", false, false}, {".", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    TmyNamedPipeServer server(nullptr);
    EXPECT_EQ(server.Initialize(c.name), c.taken);
    // Asked while its link is untouched: once a peer has come and gone, the
    // component may start over (the worker of a broken link leaves).
    if (c.taken) {
      EXPECT_FALSE(server.Initialize(c.name)) << "one worker per component";
    }
    if (c.plain) {
      const HANDLE h = OpenRaw(c.name);
      EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.taken) << "a pipe was made only for a name taken";
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
}

// A pipe of the name made first, by another program: the server does not
// add an instance to it (that pipe would take its client's packets), and
// Initialize says so; once the name is free, it is taken.
TEST(NamedPipeTest, AServerDoesNotShareItsNameWithAPipeMadeBeforeIt) {
  for (DWORD instances : {DWORD{1}, DWORD{2}, DWORD{PIPE_UNLIMITED_INSTANCES}}) {
    SCOPED_TRACE(std::to_string(instances) + " instances allowed by the other pipe");
    const std::string name = UniqueName();
    HANDLE other = CreateNamedPipeA(("\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, instances,
                                    72, 72, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    TmyNamedPipeServer server(nullptr);
    Recorder s(&server);
    EXPECT_FALSE(server.Initialize(name));
    // A client that comes finds the other pipe's instance, never the server.
    const HANDLE client = OpenRaw(name);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    CloseHandle(client);
    PumpFor(200);
    EXPECT_EQ(s.connected, 0);
    EXPECT_TRUE(s.broken.empty());
    CloseHandle(other);

    ASSERT_TRUE(server.Initialize(name));
    TmyNamedPipeClient mine(nullptr);
    Recorder k(&mine);
    ASSERT_TRUE(mine.Initialize(name));
    ASSERT_TRUE(PumpUntil([&] { return s.connected == 1 && k.connected == 1; }));
    ASSERT_TRUE(mine.Send(Packet(5, 7)));
    ASSERT_TRUE(PumpUntil([&] { return s.codes.size() == 1; }));
    EXPECT_EQ(s.codes[0], 5u);
  }
}

// The other process: a client that answers the first packet with its
// parameter doubled.
OVK_CHILD(pipe_echo_client) {
  TmyNamedPipeClient client(nullptr);
  TmyK7MSMcode code = 0;
  int got = 0;
  uint32_t param = 0;
  client.OnAsyncPacketArrived = [&](TComponent*, const TmyPipePacket& p) { param = p.Param; };
  client.OnPacketArrived = [&](TComponent*, TmyK7MSMcode c) {
    if (++got == 1) code = c;
  };
  if (!client.Initialize(arg)) return 2;
  if (!PumpUntil([&] { return got == 1; }, 10000)) return 3;
  if (!client.Send(Packet(code + 1, param * 2))) return 4;
  // Stays until the server says it has the answer.
  if (!PumpUntil([&] { return got == 2; }, 10000)) return 5;
  return 0;
}

// Runs the echo client child; a thread procedure, stdcall in 32 bits.
DWORD WINAPI RunEchoClient(LPVOID p) {
  auto* args = static_cast<std::pair<std::string, std::pair<int*, std::atomic<bool>*>>*>(p);
  *args->second.first = ovktest::RunChild("pipe_echo_client", args->first);
  *args->second.second = true;
  return 0;
}

TEST(NamedPipeTest, TwoProcessesTalkThroughThePipe) {
  const std::string name = UniqueName();
  TmyNamedPipeServer server(nullptr);
  Recorder s(&server);
  ASSERT_TRUE(server.Initialize(name));
  int childExit = -1;
  std::atomic<bool> childDone{false};
  const HANDLE runner = CreateThread(
      nullptr, 0, &RunEchoClient,
      new std::pair<std::string, std::pair<int*, std::atomic<bool>*>>(name, {&childExit, &childDone}), 0, nullptr);
  ASSERT_NE(runner, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return s.connected == 1; }, 15000));
  ASSERT_TRUE(server.Send(Packet(20, 21)));
  ASSERT_TRUE(PumpUntil([&] { return !s.codes.empty(); }, 15000));
  EXPECT_EQ(s.codes[0], 21u);
  ASSERT_EQ(s.AsyncCount(), 1u);
  EXPECT_EQ(s.async[0].Param, 42u);
  EXPECT_TRUE(server.Send(Packet(1, 0))) << "the answer came";
  ASSERT_TRUE(PumpUntil([&] { return childDone.load(); }, 15000));
  WaitForSingleObject(runner, INFINITE);
  CloseHandle(runner);
  EXPECT_EQ(childExit, 0);
}

}  // namespace
