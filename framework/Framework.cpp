#include "FrameworkDefs.h"

// Entry point of the framework DLL. Thread notifications stay on: the
// framework keeps per-thread state whose clean-up runs when a thread ends.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
