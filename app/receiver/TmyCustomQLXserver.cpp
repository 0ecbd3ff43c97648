/*
 * Loads plug-in libraries into a list, runs their start, notify and done exports, and answers the
 * calls they make back. A call enters through qlxHostCallback, goes to each host until one
 * answers, and passes there through the OnCallback event, HostCommand and AfterHostCommand.
 * Stopping takes two steps: StopPlugin only sends the close notification, and the plug-in counts
 * as stopped once its closed command has come back. The record's reference count decides when a
 * library may be freed, so code holds a PluginRef while it calls a plug-in.
 */
#include "TmyCustomQLXserver.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "PluginTrace.h"
#include "QlxHostThread.h"
#include "vcl/Application.h"
#include "vcl/Seams.h"
#include "vcl/SysUtils.h"

namespace {

// Every host object of the process; the callback offers each call to them in
// order. Guarded because the stream-status command arrives on plug-in threads.
std::mutex hostsLock;
std::vector<TmyCustomQLXserver*>* hosts = nullptr;
std::atomic<bool> unloaded{false};

// Returns a copy so that hostsLock is free again before a host is called. A handler that
// constructed or destroyed a host under the lock would block on it, as both take it.
std::vector<TmyCustomQLXserver*> Hosts() {
  std::lock_guard<std::mutex> guard(hostsLock);
  return hosts ? *hosts : std::vector<TmyCustomQLXserver*>{};
}

int NonNegative(int size) { return size < 0 ? 0 : size; }

}  // namespace

AnsiString QlxNameFromBuffer(const void* Data, int Size) {
  if (!Data || Size <= 0) return {};
  const char* text = static_cast<const char*>(Data);
  // strnlen stops at Size when the buffer holds no NUL. With Size 8, the bytes of " Scope" and a
  // NUL give "Scope".
  return Trim(AnsiString(text, strnlen(text, static_cast<size_t>(Size))));
}

TmyCustomQLXserver::TmyCustomQLXserver(TComponent* AOwner)
    : TComponent(AOwner), FServerID(QLX_DEFAULT_HOST_IDENTITY), FCaps(QlxAllocCaps(QLX_CAPS_HEADER_SIZE)) {
  SetQlxHostThreadId(GetCurrentThreadId());
  std::lock_guard<std::mutex> guard(hostsLock);
  if (!hosts) hosts = new std::vector<TmyCustomQLXserver*>;
  hosts->push_back(this);
}

TmyCustomQLXserver::~TmyCustomQLXserver() {
  // The plug-ins go while this host is still in the hosts list: their closed command arrives
  // through qlxHostCallback, which finds hosts only there.
  UnloadPlugins();
  // Plug-ins loaded after the process's one unload still run: freeing their
  // libraries unasked would leave their windows and threads in unmapped code.
  CloseAndFreeAll();
  // The deferred list is emptied before the walk, because Release pumps messages and a
  // ReleaseTimer dispatched there would work on the same vector.
  for (PluginRef& p : std::exchange(FDeferred, {})) {
    if (p->HostThreadCalls > 0) p->KeepLoaded();  // the host goes under the plug-in's call
    else Release(std::move(p));
  }
  {
    std::lock_guard<std::mutex> guard(hostsLock);
    std::erase(*hosts, this);
    if (hosts->empty()) {
      delete hosts;
      hosts = nullptr;
    }
  }
  // Freed last, since each started plug-in was given this block's address.
  QlxFreeCaps(FCaps);
}

// ---------------------------------------------------------------------------
// The plug-in list

int TmyCustomQLXserver::GetPluginCount() {
  std::lock_guard<std::mutex> guard(FListLock);
  return static_cast<int>(FPlugins.size());
}

AnsiString TmyCustomQLXserver::GetPluginName(int Index) {
  std::lock_guard<std::mutex> guard(FListLock);
  if (Index < 0 || Index >= static_cast<int>(FPlugins.size())) return {};
  return FPlugins[Index]->Name;
}

TmyCustomQLXserver::PluginRef TmyCustomQLXserver::Find(const AnsiString& Name) const {
  std::lock_guard<std::mutex> guard(FListLock);
  for (const auto& p : FPlugins)
    if (p->Name == Name) return p;
  return nullptr;
}

TmyCustomQLXserver::PluginRef TmyCustomQLXserver::FindRunning(int Handle) const {
  std::lock_guard<std::mutex> guard(FListLock);
  // A stopped record holds QLX_NOT_HANDLED, so a caller passing that very value would match it;
  // the Running test turns that match into null. Among equal handles the record nearest the end of
  // the list wins.
  for (auto it = FPlugins.rbegin(); it != FPlugins.rend(); ++it)
    if ((*it)->Handle == Handle) return (*it)->Running() ? *it : nullptr;
  return nullptr;
}

std::vector<std::weak_ptr<QLXplugin>> TmyCustomQLXserver::Listed() const {
  std::lock_guard<std::mutex> guard(FListLock);
  // Strong references here would keep the use count of every listed record up for the whole walk,
  // and a Release run meanwhile would wait for them until it timed out.
  return {FPlugins.begin(), FPlugins.end()};
}

TmyCustomQLXserver::PluginRef TmyCustomQLXserver::First() const {
  std::lock_guard<std::mutex> guard(FListLock);
  return FPlugins.empty() ? nullptr : FPlugins.front();
}

int TmyCustomQLXserver::GetPluginType(const AnsiString& Name) {
  const PluginRef p = Find(Name);
  return p ? p->PluginType : 0;
}

bool TmyCustomQLXserver::IsRunning(const AnsiString& Name) {
  const PluginRef p = Find(Name);
  return p && p->Running();
}

void TmyCustomQLXserver::LoadPlugins() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\QLX", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char folder[MAX_PATH] = {};
    // One byte is held back: registry strings may be stored without a terminator, and the zeroed
    // last byte of the buffer then ends the text.
    DWORD size = sizeof folder - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, "SearchPath", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && folder[0])
      LoadPluginsFrom(folder);
    RegCloseKey(key);
  }
  char folder[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("QLX_PLUGIN_PATH", folder, sizeof folder);
  // An empty or overlong value names no folder; scanning the drive's root
  // instead would load whatever libraries happen to lie there.
  if (n > 0 && n < sizeof folder) LoadPluginsFrom(folder);
}

void TmyCustomQLXserver::LoadPluginsFrom(const AnsiString& Folder) {
  // Keeps the system from showing error boxes for a library that cannot be loaded. The former mode
  // is put back once the scan is over.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((Folder + "\\*.qlx").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      auto record = std::make_shared<QLXplugin>();
      const AnsiString path = Folder + "\\" + found.cFileName;
      if (const DWORD error = record->Load(path, FServerID))
        WritePluginTrace("Loading " + path + "failed, err=" + IntToStr(static_cast<int>(error)));
      // In this do-while, continue goes to the FindNextFileA test, so the scan moves on to the
      // next file. The record's destructor runs on the way and finds no module to free.
      if (!record->Loaded()) continue;
      const PluginRef listed = Find(record->Name);
      if (!listed) {
        // The name is copied because the record is moved into the list next, and the event is
        // called after the lock is let go, so its handler may use the list.
        const AnsiString name = record->Name;
        {
          std::lock_guard<std::mutex> guard(FListLock);
          FPlugins.push_back(std::move(record));
        }
        if (OnPluginLoad.Assigned()) OnPluginLoad(this, name);
      } else if (listed->Module != record->Module) {
        ShowMessageBox("Two plugins named '" + record->Name + "' found !\nThe second one is ignored.", "QLX server",
                       MB_ICONWARNING | MB_TOPMOST);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  SetErrorMode(oldMode);
  // Comes after the whole folder, so OnPluginLoad handlers see new plug-ins at the end of the list
  // and indexes may change afterwards.
  SortByName();
}

void TmyCustomQLXserver::SortByName() {
  std::lock_guard<std::mutex> guard(FListLock);
  // strcmp orders by byte value, so capitals come before small letters: "Zeta" (90) precedes
  // "alpha" (97). EnumPlugins hands out names in this order.
  std::stable_sort(FPlugins.begin(), FPlugins.end(),
                   [](const auto& a, const auto& b) { return std::strcmp(a->Name.c_str(), b->Name.c_str()) < 0; });
}

// ---------------------------------------------------------------------------
// Start, stop, notify, unload

int TmyCustomQLXserver::StartPlugin(const AnsiString& Name) {
  const PluginRef p = Find(Name);
  if (!p) return 0;
  if (p->Running()) return p->PluginType | QLX_TYPE_RUNNING;
  if (FUnloading) return QLX_NOT_HANDLED;
  // Cleared before the start export receives the mask's address, so that a mask from an earlier
  // run is gone and one written during the start is kept.
  p->Mask = 0;
  // The plug-in may call back while it starts; it knows itself as handle 0 then.
  p->Handle = 0;
  const int handle = p->qlxPluginStart(FHostHandle, FCaps, &TmyCustomQLXserver::qlxHostCallback, &p->Mask);
  if (handle == QLX_START_FAILED) {
    p->Handle = QLX_NOT_HANDLED;
  } else {
    // Stored before DoOnPluginStart, so the new plug-in already counts as running under its own
    // handle when the start is announced.
    p->Handle = handle;
    DoOnPluginStart(Name);
    p->StartTime = TickCount();
  }
  // Read afresh instead of returning the local handle: a plug-in that closed during the start
  // event has reset it to QLX_NOT_HANDLED.
  return p->Handle;
}

bool TmyCustomQLXserver::StopPlugin(const AnsiString& Name) {
  const PluginRef p = Find(Name);
  if (!p || !p->Running()) return false;
  p->StartTime = 0;
  // Handle stays as it is here; the plug-in's QLX_CMD_CLOSED resets it, perhaps before Notify
  // returns. True thus means that the close was requested, not that it is complete.
  p->Notify(FHostHandle, QLX_NOTIFY_CLOSE, 0, 0, nullptr);
  return true;
}

void TmyCustomQLXserver::NotifyPlugin(const AnsiString& Name, int Code, uint32_t Value, int Size, void* Data) {
  if (const PluginRef p = Find(Name)) p->Notify(FHostHandle, Code, Value, Size, Data);
}

void TmyCustomQLXserver::BroadcastNotify(int Code, uint32_t Value, int Size, void* Data) {
  // Runs on plug-in threads too (the stream status). A plug-in may start or
  // stop others while it is being told; one unloaded meanwhile is skipped.
  for (const auto& listed : Listed()) {
    const PluginRef p = listed.lock();
    if (p && p->Running() && QlxMaskDelivers(Code, p->Mask)) p->Notify(FHostHandle, Code, Value, Size, Data);
  }
}

void TmyCustomQLXserver::SetVisible(bool Value) {
  FVisible = Value;
  BroadcastNotify(QLX_NOTIFY_VISIBLE, Value, 0, nullptr);
}

void TmyCustomQLXserver::PumpMessages() { Application->ProcessMessages(); }

template <class Busy>
bool TmyCustomQLXserver::WaitWhile(Busy busy) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
  // it gives 0x200, or 512 ms.
  const DWORD start = GetTickCount();
  PumpMessages();
  while (busy()) {
    if (GetTickCount() - start >= CloseWaitMs) return false;
    // Wakes for a message or after 10 ms, because busy() may change on another thread without any
    // message being posted. The first pump above runs even if nothing is busy.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  return true;
}

void TmyCustomQLXserver::WaitUntilStopped(const QLXplugin& Plugin) {
  // Freeing a library whose plug-in still runs would leave its windows,
  // timers and threads executing unmapped code; give it time to confirm.
  WaitWhile([&] { return Plugin.Running(); });
}

void TmyCustomQLXserver::Unlist(PluginRef Plugin) {
  {
    std::lock_guard<std::mutex> guard(FListLock);
    std::erase(FPlugins, Plugin);
  }
  // A call of the plug-in's below on this stack cannot return while this
  // waits, and returns into the library: it goes after that call.
  if (Plugin->HostThreadCalls > 0) {
    Plugin->ReleaseDeferred = true;
    FDeferred.push_back(std::move(Plugin));
    return;
  }
  // Moved, not copied: a reference left behind here would keep the count above 1, and Release
  // would wait for its own caller until the timeout.
  Release(std::move(Plugin));
}

void TmyCustomQLXserver::Release(PluginRef Plugin) {
  // Off the list no new relay reaches it; one already inside its
  // notification holds a reference until it returns.
  if (WaitWhile([&] { return Plugin.use_count() > 1; })) {
    // use_count gives no ordering with other threads. The fence makes what the last other holder
    // did before dropping its reference visible here, ahead of the record's destruction when this
    // parameter goes out of scope.
    std::atomic_thread_fence(std::memory_order_acquire);
  } else {
    Plugin->KeepLoaded();  // still called: unmapping it would crash that caller
  }
}

void TmyCustomQLXserver::ReleaseReturned() {
  // Two passes are needed: Release pumps messages, which can run ReleaseTimer and enter this
  // method again. With the finished records already moved to a local vector, such a nested call
  // cannot invalidate the iterator or release a record twice.
  std::vector<PluginRef> returned;
  for (auto it = FDeferred.begin(); it != FDeferred.end();) {
    if ((*it)->HostThreadCalls > 0) {
      ++it;
      continue;
    }
    returned.push_back(std::move(*it));
    it = FDeferred.erase(it);
  }
  for (PluginRef& p : returned) Release(std::move(p));
}

void CALLBACK TmyCustomQLXserver::ReleaseTimer(HWND, UINT, UINT_PTR Id, DWORD) {
  // A timer repeats until it is killed, and without a window the Id passed in is what identifies
  // it. Killing it first also keeps it from firing again while ReleaseReturned pumps messages.
  KillTimer(nullptr, Id);
  for (TmyCustomQLXserver* host : Hosts()) host->ReleaseReturned();
}

// Holds a plug-in for the whole of one call it makes into the host. The last
// of its calls on the host thread to return leaves the freeing of a library
// unlisted meanwhile to the message loop: the plug-in's own code still runs
// until its caller is back there.
class TmyCustomQLXserver::PluginCall {
 public:
  // The thread test is made once and remembered, so that the count goes down exactly when it went
  // up, even if a new host changes the host thread id during the call.
  explicit PluginCall(PluginRef Plugin)
      : plugin_(std::move(Plugin)), onHostThread_(GetCurrentThreadId() == QlxHostThreadId()) {
    if (onHostThread_) ++plugin_->HostThreadCalls;
  }
  ~PluginCall() {
    // The count reaches 0 only when the outermost of nested calls returns. With two calls on the
    // stack it goes from 2 to 1 first, and no timer is set.
    if (onHostThread_ && --plugin_->HostThreadCalls == 0 && plugin_->ReleaseDeferred)
      SetTimer(nullptr, 0, 0, &TmyCustomQLXserver::ReleaseTimer);
  }
  PluginCall(const PluginCall&) = delete;
  PluginCall& operator=(const PluginCall&) = delete;

 private:
  PluginRef plugin_;
  bool onHostThread_;
};

void TmyCustomQLXserver::UnloadPlugins() {
  // The flag belongs to the process, not to the host: with two hosts, the second one's call
  // returns here and its plug-ins are closed by its destructor.
  if (unloaded.exchange(true)) return;
  CloseAndFreeAll();
}

void TmyCustomQLXserver::CloseAndFreeAll() {
  FUnloading = true;
  // Takes the front record anew each round instead of iterating, because the waits pump messages
  // and handlers may change the list. The loop ends because Unlist removes the record just
  // handled.
  while (PluginRef p = First()) {
    StopPlugin(p->Name);
    WaitUntilStopped(*p);
    // Called only after the wait for the close and before the library can be freed, as the export
    // lives in that library.
    if (p->qlxPluginDone) p->qlxPluginDone();
    Unlist(std::move(p));
  }
  FUnloading = false;
}

void TmyCustomQLXserver::AllowUnloadAgain() { unloaded = false; }

// ---------------------------------------------------------------------------
// Events

void TmyCustomQLXserver::DoOnCallback(const AnsiString& Name, int Cmd, uint32_t Value, int Size, void* Data,
                                      int& Answer) {
  if (OnCallback.Assigned()) OnCallback(this, Name, Cmd, Value, Size, Data, Answer);
}

void TmyCustomQLXserver::BroadcastPluginState(int Code, const QLXplugin& Plugin) {
  // The size is the name's length without its terminator: "Scope" is sent with 5. The caller's
  // reference keeps the text alive until the broadcast is over.
  BroadcastNotify(Code, static_cast<uint32_t>(Plugin.PluginType), static_cast<int>(Plugin.Name.size()),
                  const_cast<char*>(Plugin.Name.c_str()));
}

void TmyCustomQLXserver::DoOnPluginStart(const AnsiString& Name) {
  if (const PluginRef p = Find(Name)) BroadcastPluginState(QLX_NOTIFY_PLUGIN_STARTED, *p);
  if (OnPluginStart.Assigned()) OnPluginStart(this, Name);
}

void TmyCustomQLXserver::DoOnPluginStop(const AnsiString& Name) {
  if (const PluginRef p = Find(Name)) BroadcastPluginState(QLX_NOTIFY_PLUGIN_STOPPED, *p);
  if (OnPluginStop.Assigned()) OnPluginStop(this, Name);
}

void TmyCustomQLXserver::DoOnDisableChanged() {
  if (OnDisableChanged.Assigned()) OnDisableChanged(this);
}

void TmyCustomQLXserver::DoOnMinimizeChanged() {
  if (OnMinimizeChanged.Assigned()) OnMinimizeChanged(this);
}

void TmyCustomQLXserver::DoOnVisibleChanged() {
  if (OnVisibleChanged.Assigned()) OnVisibleChanged(this);
}

void TmyCustomQLXserver::DoOnResumeScanner() {
  if (OnResumeScanner.Assigned()) OnResumeScanner(this);
}

int TmyCustomQLXserver::DoOnMemoryEvent(int Cmd, int Value, MEMORYENTRY* Entry) {
  // The preset answer stands when no handler is assigned or the handler leaves it alone, and
  // HostCommand then broadcasts no change.
  int result = QLX_NOT_HANDLED;
  if (OnMemoryEvent.Assigned()) OnMemoryEvent(this, Cmd, Value, Entry, result);
  return result;
}

int TmyCustomQLXserver::DoOnMemoryFileEvent(int Cmd, int Size, char* Name) {
  int result = QLX_NOT_HANDLED;
  if (OnMemoryFileEvent.Assigned()) OnMemoryFileEvent(this, Cmd, Size, Name, result);
  return result;
}

// ---------------------------------------------------------------------------
// Commands and queries from plug-ins

int32_t __stdcall TmyCustomQLXserver::qlxHostCallback(int32_t Handle, int32_t Cmd, uint32_t Value, int32_t Size,
                                                      void* Data) {
  // The beep only signals a call from an unexpected thread; the call is carried out all the same.
  if (Cmd != QLX_CMD_STREAM_STATUS && GetCurrentThreadId() != QlxHostThreadId()) SoundBeep(MB_OK);
  // A size that no buffer backs is never passed on: handlers and plug-ins
  // that receive a relayed notification read as many bytes as it says.
  const int size = Data ? NonNegative(Size) : 0;
  for (TmyCustomQLXserver* host : Hosts()) {
    // Handles are matched by each host against its own list, so a host without a running plug-in
    // of that handle declines and the next one is asked.
    const int answer = host->qlxCallback(Handle, Cmd, Value, size, Data);
    if (answer != QLX_NOT_HANDLED) return answer;
  }
  return QLX_NOT_HANDLED;
}

int TmyCustomQLXserver::qlxCallback(int Handle, int Cmd, uint32_t Value, int Size, void* Data) {
  const PluginRef p = FindRunning(Handle);
  if (!p) return QLX_NOT_HANDLED;
  // Must stand before the event and the command: either can unload this plug-in, and the raised
  // count then makes Unlist defer the freeing until the call has returned.
  const PluginCall call(p);
  int answer = QLX_NOT_HANDLED;
  DoOnCallback(p->Name, Cmd, Value, Size, Data, answer);
  // The event's answer is passed in, but it survives only for commands that return Answer; the
  // others replace it. The size is clamped again because this public method can be called without
  // qlxHostCallback.
  answer = HostCommand(*p, Cmd, Value, NonNegative(Size), Data, answer);
  return AfterHostCommand(*p, Cmd, Value, Size, Data, answer);
}

int TmyCustomQLXserver::AfterHostCommand(QLXplugin&, int, uint32_t, int, void*, int Answer) { return Answer; }

bool TmyCustomQLXserver::ReplaceCapabilities(const void* Block, int Size) {
  // Copied before the old block goes: a plug-in may send back the very block
  // it was given.
  RADIODEVCAPS* copy = QlxCopyCaps(Block, Size);
  if (!copy) return false;
  QlxFreeCaps(FCaps);
  FCaps = copy;
  return true;
}

int TmyCustomQLXserver::HostCommand(QLXplugin& Plugin, int Cmd, uint32_t Value, int Size, void* Data, int Answer) {
  switch (Cmd) {
    case QLX_CMD_RESUME_SCANNER: DoOnResumeScanner(); return Answer;
    case QLX_CMD_CLOSED:
      // Announced before the handle is reset, so handlers still find the plug-in running and the
      // broadcast can reach it too. The reset afterwards is what ends WaitUntilStopped.
      DoOnPluginStop(Plugin.Name);
      Plugin.Handle = QLX_NOT_HANDLED;
      return 0;
    case QLX_CMD_SET_DISABLED:
      FDisabled = static_cast<int>(Value);
      DoOnDisableChanged();
      return 0;
    case QLX_CMD_SET_MINIMIZED:
      FMinimized = Value != 0;
      DoOnMinimizeChanged();
      return 0;
    case QLX_CMD_SET_VISIBLE:
      FVisible = Value != 0;
      DoOnVisibleChanged();
      return 0;
    // A second way to the same field: the plug-in can also write it through the address it got at
    // start.
    case QLX_CMD_SET_NOTIFY_MASK: Plugin.Mask = Value; return 0;
    case QLX_CMD_GET_SETTING: return DoOnGetSettings(Value, Size, Data);
    case QLX_CMD_SET_CAPABILITIES:
      if (!ReplaceCapabilities(Data, Size)) return QLX_NOT_HANDLED;
      BroadcastNotify(QLX_NOTIFY_CAPABILITIES, 0, Size, Data);
      if (OnCapabilities.Assigned()) OnCapabilities(this);
      return 0;
    case QLX_CMD_MEMORY_RECALL:
    case QLX_CMD_MEMORY_COUNT:
    case QLX_CMD_MEMORY_NEXT: {
      // The entry is optional here; one too short to fill counts as none.
      MEMORYENTRY* entry = Size >= static_cast<int>(sizeof(MEMORYENTRY)) ? static_cast<MEMORYENTRY*>(Data) : nullptr;
      const int answer = DoOnMemoryEvent(Cmd, static_cast<int>(Value), entry);
      if (Cmd == QLX_CMD_MEMORY_RECALL && answer != QLX_NOT_HANDLED)
        BroadcastNotify(QLX_NOTIFY_MEMORY_RECALLED, Value, 0, nullptr);
      return answer;
    }
    case QLX_CMD_MEMORY_WRITE:
    case QLX_CMD_MEMORY_READ: {
      // The handler reads and fills a whole entry: it must be there.
      if (!Data || Size < static_cast<int>(sizeof(MEMORYENTRY))) return QLX_NOT_HANDLED;
      const int answer = DoOnMemoryEvent(Cmd, static_cast<int>(Value), static_cast<MEMORYENTRY*>(Data));
      if (Cmd == QLX_CMD_MEMORY_WRITE && answer != QLX_NOT_HANDLED)
        BroadcastNotify(QLX_NOTIFY_MEMORY_WRITTEN, Value, QLX_MEMORY_ENTRY_SIZE, Data);
      return answer;
    }
    case QLX_CMD_MEMORY_GET_FILE:
      // Without a buffer the handler can still tell the size it needs.
      return DoOnMemoryFileEvent(Cmd, Data ? Size : 0, static_cast<char*>(Data));
    case QLX_CMD_MEMORY_SET_FILE: {
      if (!Data) return QLX_NOT_HANDLED;
      const int answer = DoOnMemoryFileEvent(Cmd, Size, static_cast<char*>(Data));
      if (answer != QLX_NOT_HANDLED) BroadcastNotify(QLX_NOTIFY_MEMORY_FILE, 0, Size, Data);
      return answer;
    }
    case QLX_CMD_ENUM_PLUGINS: return EnumPlugins(Size, Data);
    case QLX_CMD_START_PLUGIN: return StartNamed(QlxNameFromBuffer(Data, Size));
    case QLX_CMD_STOP_PLUGIN: return StopNamed(QlxNameFromBuffer(Data, Size));
    default: return Answer;
  }
}

// Walks the list one call at a time, with the caller's buffer as the cursor. For plug-ins A and B,
// an empty name yields A, "A" yields B, and "B" yields QLX_NOT_HANDLED, as does a name no longer
// listed.
int TmyCustomQLXserver::EnumPlugins(int Size, void* Data) {
  if (!Data || Size <= 0) return QLX_NOT_HANDLED;
  const AnsiString name = QlxNameFromBuffer(Data, Size);
  PluginRef p;
  {
    std::lock_guard<std::mutex> guard(FListLock);
    if (FPlugins.empty()) return QLX_NOT_HANDLED;
    size_t next = 0;
    if (!name.empty()) {
      auto it = std::find_if(FPlugins.begin(), FPlugins.end(), [&](const auto& q) { return q->Name == name; });
      if (it == FPlugins.end()) return QLX_NOT_HANDLED;
      next = static_cast<size_t>(it - FPlugins.begin()) + 1;
      if (next >= FPlugins.size()) return QLX_NOT_HANDLED;
    }
    p = FPlugins[next];
  }
  // Copied after the lock is released, which the reference in p allows. strncpy zero-fills the
  // rest of the buffer, so nothing of a longer previous name remains.
  std::strncpy(static_cast<char*>(Data), p->Name.c_str(), static_cast<size_t>(Size));
  return p->PluginType | (p->Running() ? QLX_TYPE_RUNNING : 0);
}

int TmyCustomQLXserver::StartNamed(const AnsiString& Name) {
  PluginRef p = Find(Name);
  if (!p) return QLX_NOT_HANDLED;
  if (p->Running()) return 1;
  const int type = p->PluginType;
  if (QlxCategory(type) == QLX_CATEGORY_DEMODULATOR && (type & QLX_TYPE_FLAG_DOCKED_DEMOD)) {
    // A docked demodulator is not started here: the handler is expected to do it, and without one
    // the plug-in stays stopped and the result is QLX_NOT_HANDLED.
    if (OnStartDemodulator.Assigned()) OnStartDemodulator(this, Name);
  } else {
    StartPlugin(Name);
  }
  // Looked up again because the start runs handlers and plug-in code that may have changed the
  // list. Success is judged by the state found now, not by StartPlugin's return value, whose 0 can
  // also be a valid handle.
  p = Find(Name);
  return p && p->Running() ? 0 : QLX_NOT_HANDLED;
}

int TmyCustomQLXserver::StopNamed(const AnsiString& Name) {
  const PluginRef p = Find(Name);
  if (!p) return QLX_NOT_HANDLED;
  if (!p->Running()) return 1;
  // 0 means that the close was requested; 1 above means that there was nothing to stop.
  return StopPlugin(Name) ? 0 : QLX_NOT_HANDLED;
}

int TmyCustomQLXserver::DoOnGetSettings(uint32_t Code, int Size, void* Data) {
  switch (static_cast<int>(Code)) {
    case QLX_GET_DISABLED: return FDisabled;
    case QLX_GET_MEMORY_0:
    case QLX_GET_MEMORY_1:
    case QLX_GET_MEMORY_2: {
      DWORD result = static_cast<DWORD>(QLX_NOT_HANDLED);
      if (OnGetSettings.Assigned()) OnGetSettings(this, Code, Size, Data, result);
      return static_cast<int>(result);
    }
    case QLX_GET_PLUGIN_RUNNING:
    case QLX_GET_PLUGIN_STOPPED: {
      const PluginRef p = Find(QlxNameFromBuffer(Data, Size));
      if (!p) return QLX_NOT_HANDLED;
      // Answers whether the state matches the question: for a running plug-in,
      // QLX_GET_PLUGIN_RUNNING gives 1 and QLX_GET_PLUGIN_STOPPED gives 0. An unknown name is
      // neither and was turned away above.
      return (p->Running() == (static_cast<int>(Code) == QLX_GET_PLUGIN_RUNNING)) ? 1 : 0;
    }
    case QLX_GET_VISIBLE: return FVisible ? 1 : 0;
    case QLX_GET_CAPABILITIES:
      // The protocol carries the address in 32 bits; it holds in the 32-bit build.
      return static_cast<int>(reinterpret_cast<uintptr_t>(FCaps));
    default: return QLX_NOT_HANDLED;
  }
}
