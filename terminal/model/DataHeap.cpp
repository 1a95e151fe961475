/*
 * Hands out zero-filled blocks from a private Windows heap or from the process heap.
 */
#include "DataHeap.h"

CDataHeap* GpDataHeap = NULL;

CDataHeap::CDataHeap(BOOL bPrivate) : m_hHeap(NULL), m_bPrivate(bPrivate)
{
    if (m_bPrivate)
        m_hHeap = ::HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
    // If the private heap cannot be created, the process heap serves instead; m_bPrivate is
    // cleared so that the destructor does not destroy it.
    if (m_hHeap == NULL)
    {
        m_hHeap = ::GetProcessHeap();
        m_bPrivate = FALSE;
    }
}

CDataHeap::~CDataHeap()
{
    if (m_bPrivate && m_hHeap != NULL)
        ::HeapDestroy(m_hHeap);
}

void* CDataHeap::Alloc(SIZE_T nBytes)
{
    return ::HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, nBytes != 0 ? nBytes : 1);
}

void* CDataHeap::ReAlloc(void* pBlock, SIZE_T nBytes)
{
    if (pBlock == NULL)
        return Alloc(nBytes);
    return ::HeapReAlloc(m_hHeap, HEAP_ZERO_MEMORY, pBlock, nBytes != 0 ? nBytes : 1);
}

void CDataHeap::Free(void* pBlock)
{
    if (pBlock != NULL)
        ::HeapFree(m_hHeap, 0, pBlock);
}

CDataHeap* Gf_GetDataHeap()
{
    if (GpDataHeap != NULL)
        return GpDataHeap;
    // Static, so a manager that took it before the private heap existed can still free into it.
    static CDataHeap s_processHeap(FALSE);
    return &s_processHeap;
}
