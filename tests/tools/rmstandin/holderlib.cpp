// The library that the holder program keeps loaded and open.
#include <windows.h>

extern "C" __declspec(dllexport) int HolderVersion() { return 1; }
