// Three exported functions, each on its own 64-byte boundary so that 16
// bytes past one still lie before the next.
extern "C" {

__attribute__((noinline, aligned(64))) int ExgFirst(int x) { return x * 3 + 1; }
__attribute__((noinline, aligned(64))) int ExgSecond(int x) { return x * 5 + 2; }
__attribute__((noinline, aligned(64))) int ExgUnnamed(int x) { return x * 7 + 3; }
}
