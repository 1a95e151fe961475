/*
 * Gives the text-to-pointer map its run-time class and a Serialize that skips CMap's entries.
 */
#include "MapStringToPtr.h"

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)

CMapStringToPtr::CMapStringToPtr(int nBlockSize) : CMap<CString, LPCTSTR, void*, void*>(nBlockSize) {}

CMapStringToPtr::~CMapStringToPtr() {}

void CMapStringToPtr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}
