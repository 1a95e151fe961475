/*
 * Turns a class name into a new pane, asking a shared table of creator functions first and the MFC
 * run-time class list second; the availability check follows the same order without making
 * anything.
 */
#include "PaneFactory.h"
#include "Pane.h"

#include <map>
#include <string>

namespace
{
// Built on first call, so a creator can be set even during static initialization.
std::map<std::string, PFN_CREATE_PANE>& Creators()
{
    static std::map<std::string, PFN_CREATE_PANE> s_creators;
    return s_creators;
}
} // namespace

CPane* Gf_CreatePaneByName(LPCTSTR lpszClassName)
{
    if (lpszClassName == NULL || lpszClassName[0] == '\0')
        return NULL;
    auto it = Creators().find(lpszClassName);
    if (it != Creators().end())
        return it->second();
    CRuntimeClass* pClass = CRuntimeClass::FromName(lpszClassName);
    if (pClass == NULL || !pClass->IsDerivedFrom(RUNTIME_CLASS(CPane)))
        return NULL;
    // The IsDerivedFrom test above is what makes this downcast from CObject valid.
    return static_cast<CPane*>(pClass->CreateObject());
}

void Gf_SetPaneCreator(LPCTSTR lpszClassName, PFN_CREATE_PANE pfnCreate)
{
    if (lpszClassName == NULL)
        return;
    // Erasing an unknown name does nothing; afterwards the name resolves through its run-time
    // class again.
    if (pfnCreate == NULL)
        Creators().erase(lpszClassName);
    else
        Creators()[lpszClassName] = pfnCreate;
}

void Gf_ClearPaneCreators()
{
    Creators().clear();
}

BOOL Gf_CanCreatePane(LPCTSTR lpszClassName)
{
    if (lpszClassName == NULL || lpszClassName[0] == '\0')
        return FALSE;
    if (Creators().count(lpszClassName) != 0)
        return TRUE;
    CRuntimeClass* pClass = CRuntimeClass::FromName(lpszClassName);
    return pClass != NULL && pClass->IsDerivedFrom(RUNTIME_CLASS(CPane));
}
