#pragma once
// One loaded plug-in library: its module, its exports, the name and type it
// gave at init, and its run state. Records never move once listed: the host
// gives the plug-in the address of its notification mask.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "qlx.h"
#include "vcl/System.h"

struct QLXplugin {
  QLXplugin() = default;
  QLXplugin(const QLXplugin&) = delete;
  QLXplugin& operator=(const QLXplugin&) = delete;
  // Releases the library (one reference).
  ~QLXplugin();

  // Loads the library at Path and asks it for its name and type. Returns the
  // system error code when the library could not be loaded, else 0; Loaded()
  // tells whether it stayed loaded (it is let go when an export is missing
  // or the plug-in refuses this host).
  DWORD Load(const AnsiString& FilePath, const AnsiString& HostIdentity);
  bool Loaded() const { return Module != nullptr; }
  bool Running() const { return Handle != QLX_NOT_HANDLED; }
  // Delivers one notification, masked or not as the caller decided.
  void Notify(int HostHandle, int Code, uint32_t Value, int Size, void* Data) const;
  // Lets go of the record's reference without freeing the library: for a
  // plug-in whose code may still be running when its record goes.
  void KeepLoaded() { Module = nullptr; }

  HMODULE Module = nullptr;
  AnsiString Path;
  AnsiString Name;
  int PluginType = 0;
  // Read by the stream-status relay on plug-in threads.
  std::atomic<int> Handle{QLX_NOT_HANDLED};
  // The plug-in's calls into the host now on the host thread's stack; each
  // returns into the library. Counted and read on the host thread only.
  int HostThreadCalls = 0;
  // Off the list while one of those calls ran: the library goes once the
  // last has returned. Host thread only.
  bool ReleaseDeferred = false;
  DWORD StartTime = 0;
  uint32_t Mask = 0;
  QLX_PLUGIN_INIT qlxPluginInit = nullptr;
  QLX_PLUGIN_DONE qlxPluginDone = nullptr;
  QLX_PLUGIN_START qlxPluginStart = nullptr;
  QLX_PLUGIN_NOTIFY qlxPluginNotify = nullptr;

 private:
  void Release();
};
