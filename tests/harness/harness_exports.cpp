// A DLL built by the project's DLL rule, for checking how its exports are named.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall HarnessAdd(int a, int b) { return a + b; }
