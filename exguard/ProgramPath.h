#pragma once
// The program's path, which heads the report and captions the box. Looking
// it up needs the loader lock, which threads that keep starting can keep
// from a crash report for longer than the user waits: the library takes the
// path as it is loaded.
namespace exguard {

// Called as the library is loaded, when the loader lock is its own.
void RememberProgramPath();

// The path remembered at load, else looked up now; "" when it cannot be had.
const char* ProgramPath();

}  // namespace exguard
