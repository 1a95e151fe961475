// The program's hooks of the formula store: made and loaded at the start-up,
// deleted at the exit, and the one store behind the model's formula-store
// service while it lives.
#include "SelfFormulaMgr.h"

BOOL Gf_HasFormulaStore()
{
    return GpSelfFormulaMgr != NULL;
}

BOOL Gf_CreateFormulaStore()
{
    if (GpSelfFormulaMgr != NULL)
        return TRUE;
    CSelfFormulaMgr* pStore = new CSelfFormulaMgr;
    if (!pStore->Load())
    {
        // Its formulas were never read: the destructor leaves the file alone.
        delete pStore;
        return FALSE;
    }
    GpSelfFormulaMgr = pStore;
    GpFormulaStoreService = pStore;
    return TRUE;
}

void Gf_DeleteFormulaStore()
{
    CSelfFormulaMgr* pStore = GpSelfFormulaMgr;
    if (pStore == NULL)
        return;
    // The destructor saves first; the pointers go with it.
    delete pStore;
    GpSelfFormulaMgr = NULL;
    if (GpFormulaStoreService == pStore)
        GpFormulaStoreService = NULL;
}

void* Gf_FindStoredFormula(LPCTSTR lpszName, int nKind)
{
    if (GpSelfFormulaMgr == NULL || nKind < 0 || nKind > 3)
        return NULL;
    return GpSelfFormulaMgr->FindFormula(lpszName, BYTE(nKind));
}

CAnalysis* Gf_GetStoreAnalysis()
{
    return GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->GetAnalysis() : NULL;
}
