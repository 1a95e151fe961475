#pragma once
// Base definitions shared by every framework header: the Windows headers,
// the export macro of the framework DLL and the few helper macros.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <windows.h>

#ifdef FRAMEWORK_BUILD
#define FWAPI __declspec(dllexport)
#else
#define FWAPI __declspec(dllimport)
#endif

#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif

// Safe-handle getters (GetSafeHwnd, GetSafeHandle, GetSafeHdc, GetSafeHmenu,
// ...) may be called through a NULL object pointer (a missing window, font,
// DC or menu). The compiler takes 'this' as never NULL and would drop a plain
// test, so the pointer goes through an empty asm first.
inline bool AfxIsNullObject(const void* p)
{
    __asm__("" : "+r"(p));
    return p == nullptr;
}

// Iteration position of the framework's lists and maps.
struct __POSITION
{
};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)
