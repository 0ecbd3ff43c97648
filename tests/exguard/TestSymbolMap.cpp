// A module whose only description is its symbol-map resource.
extern "C" __declspec(dllexport) int ExgMapped(int x) { return x + 11; }
