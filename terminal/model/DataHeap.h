#pragma once
// The private heap of the data managers: one heap for every table of the goods,
// price, exchange and title managers, used on the user-interface thread only
// (no serialization). Gf_CreateDataManagers installs it in GpDataHeap and
// Gf_DestroyDataManagers deletes it after the managers.
#include "FrameworkDefs.h"

class CDataHeap
{
public:
    // bPrivate FALSE: the blocks come from the process heap (used while no
    // private heap has been created).
    explicit CDataHeap(BOOL bPrivate = TRUE);
    virtual ~CDataHeap();

    // A zero-filled block; NULL when memory is exhausted.
    virtual void* Alloc(SIZE_T nBytes);
    // The block grown or shrunk, its new part zero-filled; NULL when memory is
    // exhausted, and the old block is then untouched. pBlock NULL: Alloc.
    virtual void* ReAlloc(void* pBlock, SIZE_T nBytes);
    // pBlock NULL does nothing.
    virtual void Free(void* pBlock);

    HANDLE GetHandle() const { return m_hHeap; }

private:
    HANDLE m_hHeap;
    BOOL m_bPrivate;

    CDataHeap(const CDataHeap&) = delete;
    CDataHeap& operator=(const CDataHeap&) = delete;
};

extern CDataHeap* GpDataHeap;

// GpDataHeap, or a heap over the process heap while there is none. A manager
// takes it once at construction and frees its blocks into the same heap.
CDataHeap* Gf_GetDataHeap();
