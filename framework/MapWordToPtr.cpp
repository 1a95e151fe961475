/*
 * Gives the 16-bit-key pointer map its run-time class and a Serialize without entries.
 */
#include "MapWordToPtr.h"

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

CMapWordToPtr::CMapWordToPtr(int nBlockSize) : CMap<WORD, WORD, void*, void*>(nBlockSize) {}

CMapWordToPtr::~CMapWordToPtr() {}

void CMapWordToPtr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}
