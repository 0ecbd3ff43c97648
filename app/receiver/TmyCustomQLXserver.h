#pragma once
// The plug-in host without a receiver: finds the *.qlx libraries in the
// plug-in folders, keeps them sorted by name, starts, notifies and stops
// them, carries out their host commands and unloads them.
#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "QLXplugin.h"
#include "qlx.h"
#include "vcl/Closure.h"
#include "vcl/Component.h"

using TQLXCallbackEvent = TClosure<void(TObject* Sender, AnsiString PluginName, int uMsg, DWORD dwParam, int cbData,
                                        void* lpData, int& Return)>;
using TQLXPluginEvent = TClosure<void(TObject* Sender, AnsiString PluginName)>;
using TQLXMemoryEvent = TClosure<void(TObject* Sender, int msg, int param, MEMORYENTRY* entry, int& Result)>;
using TQLXMemoryFileEvent = TClosure<void(TObject* Sender, int msg, int filenamesize, char* filename, int& Result)>;
using TQLXGetSettingsEvent = TClosure<void(TObject* Sender, DWORD dwParam, int cbData, void* lpData, DWORD& Result)>;

class TmyCustomQLXserver : public TComponent {
 public:
  explicit TmyCustomQLXserver(TComponent* AOwner);
  ~TmyCustomQLXserver() override;

  virtual AnsiString GetPluginName(int Index);
  virtual int GetPluginCount();
  // 0 when no plug-in has that name.
  virtual int GetPluginType(const AnsiString& Name);
  virtual int qlxCallback(int Handle, int Cmd, uint32_t Value, int Size, void* Data);
  virtual void DoOnCallback(const AnsiString& Name, int Cmd, uint32_t Value, int Size, void* Data, int& Answer);
  virtual void DoOnPluginStart(const AnsiString& Name);
  virtual void DoOnPluginStop(const AnsiString& Name);
  virtual void DoOnDisableChanged();
  virtual void DoOnMinimizeChanged();
  virtual void DoOnVisibleChanged();
  virtual void DoOnResumeScanner();
  virtual int DoOnMemoryEvent(int Cmd, int Value, MEMORYENTRY* Entry);
  virtual int DoOnMemoryFileEvent(int Cmd, int Size, char* Name);
  virtual int DoOnGetSettings(uint32_t Code, int Size, void* Data);
  // Scans the folder named in the registry, then the one in the environment.
  virtual void LoadPlugins();
  // The plug-in handle when it started; its type | QLX_TYPE_RUNNING when it
  // already ran; QLX_NOT_HANDLED when the start failed; 0 for an unknown name.
  virtual int StartPlugin(const AnsiString& Name);
  // Asks a running plug-in to close; it runs until it confirms.
  virtual bool StopPlugin(const AnsiString& Name);

  void LoadPluginsFrom(const AnsiString& Folder);
  // To the named plug-in alone, running or not, whatever its mask.
  void NotifyPlugin(const AnsiString& Name, int Code, uint32_t Value, int Size, void* Data);
  // To every running plug-in whose mask lets the code through.
  void BroadcastNotify(int Code, uint32_t Value, int Size, void* Data);
  // Stops, finishes and frees every plug-in; only the first call in a
  // process does anything.
  void UnloadPlugins();

  const AnsiString& ServerID() const { return FServerID; }
  void SetServerID(const AnsiString& Value) { FServerID = Value; }
  int Disabled() const { return FDisabled; }
  bool Minimized() const { return FMinimized; }
  bool Visible() const { return FVisible; }
  // Tells the plug-ins on every set, changed or not.
  void SetVisible(bool Value);
  int HostHandle() const { return FHostHandle; }
  RADIODEVCAPS* Capabilities() const { return FCaps; }
  bool IsRunning(const AnsiString& Name);

  // How long UnloadPlugins waits for a plug-in to confirm its close.
  DWORD CloseWaitMs = 3000;

  // The callback every plug-in receives; offers the call to each host.
  static int32_t __stdcall qlxHostCallback(int32_t Handle, int32_t Cmd, uint32_t Value, int32_t Size, void* Data);
  // Lets a test process unload more than once.
  static void AllowUnloadAgain();

  TQLXCallbackEvent OnCallback;
  TQLXPluginEvent OnPluginStart;
  TQLXPluginEvent OnPluginStop;
  TQLXPluginEvent OnPluginLoad;
  TNotifyEvent OnDisableChanged;
  TNotifyEvent OnMinimizeChanged;
  TNotifyEvent OnVisibleChanged;
  TQLXMemoryEvent OnMemoryEvent;
  TQLXMemoryFileEvent OnMemoryFileEvent;
  TQLXPluginEvent OnStartDemodulator;
  TQLXGetSettingsEvent OnGetSettings;
  TNotifyEvent OnResumeScanner;
  TNotifyEvent OnCapabilities;

 protected:
  using PluginRef = std::shared_ptr<QLXplugin>;
  // A listed record stays alive while a caller holds its reference, also
  // when the main thread takes it off the list meanwhile.
  PluginRef Find(const AnsiString& Name) const;
  // The running plug-in with that handle, searched from the end; null when none.
  PluginRef FindRunning(int Handle) const;
  // The plug-in's command after the host's own handling, while the call
  // still holds the plug-in: a bound host gives receiver commands to its
  // receiver here.
  virtual int AfterHostCommand(QLXplugin& Plugin, int Cmd, uint32_t Value, int Size, void* Data, int Answer);
  // Replaces the capability block by a plug-in's; false when the block is
  // not fit to be copied.
  bool ReplaceCapabilities(const void* Block, int Size);
  void SetHostHandle(int Value) { FHostHandle = Value; }
  // The capability block, for a receiver to rebuild in place.
  RADIODEVCAPS** CapabilitiesSlot() { return &FCaps; }
  static void PumpMessages();

 private:
  int HostCommand(QLXplugin& Plugin, int Cmd, uint32_t Value, int Size, void* Data, int Answer);
  int EnumPlugins(int Size, void* Data);
  int StartNamed(const AnsiString& Name);
  int StopNamed(const AnsiString& Name);
  void BroadcastPluginState(int Code, const QLXplugin& Plugin);
  void WaitUntilStopped(const QLXplugin& Plugin);
  // Pumps messages while Busy() holds, at most CloseWaitMs; false on timeout.
  template <class Busy>
  bool WaitWhile(Busy busy);
  void SortByName();
  // The list as weak references: a walk that calls into plug-ins holds only
  // the record it is calling, never the list's lock.
  std::vector<std::weak_ptr<QLXplugin>> Listed() const;
  PluginRef First() const;
  // Takes a record off the list, waits until no other thread is inside one
  // of its exports, and frees its library; when one of the plug-in's calls
  // is on this thread's stack, the freeing waits until the last returned.
  void Unlist(PluginRef Plugin);
  void Release(PluginRef Plugin);
  // Frees the deferred libraries whose calls have all returned.
  void ReleaseReturned();
  static void CALLBACK ReleaseTimer(HWND, UINT, UINT_PTR Id, DWORD);
  class PluginCall;

  // The list is changed on the main thread only, but the stream-status
  // relay reads it on plug-in threads: every access holds FListLock, and no
  // call into a plug-in is made while it is held.
  mutable std::mutex FListLock;
  std::vector<PluginRef> FPlugins;
  // Unlisted plug-ins whose library waits for their calls to return; host
  // thread only.
  std::vector<PluginRef> FDeferred;
  AnsiString FServerID;
  int FDisabled = 0;
  bool FMinimized = false;
  bool FVisible = true;
  // Set while UnloadPlugins stops and frees the libraries: no plug-in may be
  // started then, or its library would be freed while it runs.
  bool FUnloading = false;
  void CloseAndFreeAll();
  int FHostHandle = 0;
  RADIODEVCAPS* FCaps = nullptr;
};

// A plug-in name handed over in a buffer of Size bytes: up to the first NUL,
// blanks and control characters removed at both ends.
AnsiString QlxNameFromBuffer(const void* Data, int Size);
