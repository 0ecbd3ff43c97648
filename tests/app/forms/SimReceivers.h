#pragma once
// The simulated receivers a start-up test opens, and what their starts leave
// behind.
#include <windows.h>

#include <initializer_list>
#include <string>

#include "ExeDir.h"
#include "k7sim.h"

namespace formtest {

// The simulated devices live as long as any process holds the simulator (the
// test's own process does): each start begins from none.
inline void Devices(std::initializer_list<const char*> Serials) {
  SimReset();
  for (const char* s : Serials) SimAddDevice(s, TRUE);
}

// What a start and close of that receiver left behind in the settings file and
// the program folder.
inline void ForgetReceiver(const std::string& Serial, const std::string& FileSerial = {}) {
  for (const char* prefix : {"Receiver-", "Application-", "Scanner-", "Scope-", "S-Meter-", "Exclusions-"})
    WritePrivateProfileStringA((prefix + Serial).c_str(), nullptr, nullptr, "ovk751.ini");
  const std::string files = rxtest::ExeDir() + "\\" + (FileSerial.empty() ? Serial : FileSerial);
  for (const char* ext : {".k7s", ".k7e"}) DeleteFileA((files + ext).c_str());
  DeleteFileA((rxtest::ExeDir() + "\\K7memory.k7m").c_str());
}

}  // namespace formtest
