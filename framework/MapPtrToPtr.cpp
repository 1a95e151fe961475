/*
 * Gives the pointer map its run-time class and a Serialize that bypasses CMap's entry loop.
 */
#include "MapPtrToPtr.h"

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::CMapPtrToPtr(int nBlockSize) : CMap<void*, void*, void*, void*>(nBlockSize) {}

CMapPtrToPtr::~CMapPtrToPtr() {}

void CMapPtrToPtr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}
