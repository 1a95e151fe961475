#pragma once
// Where resources are looked up: the current resource module (a language DLL
// set with AfxSetResourceHandle), then each module that registered itself
// (in registration order), then the program's module, last the framework
// DLL itself (its own cursors).
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif
#include "ResourceHandle.h"

// A DLL with resources of its own registers itself when it loads (DllMain or
// its init function) and unregisters when it unloads. Registering twice is harmless.
FWAPI void AFXAPI AfxRegisterResourceModule(HINSTANCE hInstance);
FWAPI void AFXAPI AfxUnregisterResourceModule(HINSTANCE hInstance);

// Fills phModules with the chain in look-up order (duplicates removed) and
// returns how many modules it holds; phModules may be NULL to count.
FWAPI int AFXAPI AfxGetResourceChain(HINSTANCE* phModules, int nMaxModules);

// The first module of the chain that has the resource (type RT_DIALOG,
// RT_MENU, ..., or a name); the current resource module when none has it.
// lpszName and lpszType may be MAKEINTRESOURCE ids or GBK names.
FWAPI HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
// The first module of the chain whose string table has a (non-empty) string nID;
// NULL when none has it.
FWAPI HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID);
// Loads string nID from the first module that has it into lpszBuf (GBK,
// zero-terminated, cut at nMaxBuf - 1 bytes on a character boundary).
// Returns the bytes stored, 0 when no module has it.
FWAPI int AFXAPI AfxLoadStringFromChain(UINT nID, LPTSTR lpszBuf, int nMaxBuf);

// Registers a module's resources for the object's lifetime (a DLL creates one
// when it attaches and deletes it when it detaches; a test keeps one in scope).
class AfxResourceModuleRegistration
{
public:
    explicit AfxResourceModuleRegistration(HINSTANCE hInstance) : m_hInstance(hInstance)
    {
        AfxRegisterResourceModule(hInstance);
    }
    ~AfxResourceModuleRegistration() { AfxUnregisterResourceModule(m_hInstance); }
    AfxResourceModuleRegistration(const AfxResourceModuleRegistration&) = delete;
    AfxResourceModuleRegistration& operator=(const AfxResourceModuleRegistration&) = delete;

private:
    HINSTANCE m_hInstance;
};
