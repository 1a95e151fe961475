#include "PortvaleModule.h"

#include "ControlHelpers.h"
#include "LoginWindows.h"
#include "PortvaleIds.h"
#include "ResourceChain.h"

namespace
{
struct PortvaleModuleRecord
{
    HINSTANCE m_hModule;
    BOOL m_bInitialized;
};
PortvaleModuleRecord g_module = {NULL, FALSE};

// TRUE when the module carries the library's string table.
BOOL HasPortvaleStrings(HINSTANCE hInstance)
{
    wchar_t szText[8];
    return ::LoadStringW(hInstance, IDS_CONNECT_FAILED, szText, 8) > 0 &&
           ::LoadStringW(hInstance, IDS_LOGIN_USERS_FULL, szText, 8) > 0;
}
} // namespace

BOOL Gf_AttachPortvaleModule(HINSTANCE hInstance)
{
    if (hInstance == NULL || !HasPortvaleStrings(hInstance))
        return FALSE;
    // One record per library: attaching it again is harmless, another module is refused.
    if (g_module.m_bInitialized)
        return g_module.m_hModule == hInstance;
    g_module.m_hModule = hInstance;
    g_module.m_bInitialized = TRUE;
    // The login dialog's warning text is a rich edit control.
    AfxInitRichEdit();
    // Looked up after the host's current resource module (its language library).
    AfxRegisterResourceModule(hInstance);
    // The library's own windows serve the login unless a caller installs others.
    if (Gf_GetLoginWindows() == NULL)
        Gf_SetLoginWindows(Gf_GetLibraryLoginWindows());
    return TRUE;
}

void Gf_DetachPortvaleModule()
{
    if (!g_module.m_bInitialized)
        return;
    if (Gf_GetLoginWindows() == Gf_GetLibraryLoginWindows())
        Gf_SetLoginWindows(NULL);
    AfxUnregisterResourceModule(g_module.m_hModule);
    g_module.m_bInitialized = FALSE;
    g_module.m_hModule = NULL;
}

HINSTANCE Gf_GetPortvaleInstance()
{
    return g_module.m_hModule;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        return Gf_AttachPortvaleModule(hInstance);
    if (dwReason == DLL_PROCESS_DETACH)
        Gf_DetachPortvaleModule();
    return TRUE;
}
