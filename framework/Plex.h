#pragma once
// Blocks of equal-sized elements for the lists and maps: nodes are carved out
// of blocks of m_nBlockSize and chained on a free list, so adding and removing
// elements does not go to the heap each time. Blocks are freed all together
// when the collection becomes empty.
#include "FrameworkDefs.h"
#include "Exception.h"

#include <cstddef>
#include <new>

struct alignas(alignof(std::max_align_t)) CPlex
{
    CPlex* pNext;

    // The elements follow the header, aligned for any type.
    void* data() { return this + 1; }

    // A new block of nMax elements of cbElement bytes, put at the front of
    // the chain pHead. Throws CMemoryException when memory is exhausted.
    static CPlex* PASCAL Create(CPlex*& pHead, UINT nMax, UINT cbElement)
    {
        if (nMax == 0 || cbElement == 0)
            nMax = cbElement = 1;
        const size_t cbData = (size_t)nMax * cbElement;
        void* pBlock = ::operator new(sizeof(CPlex) + cbData, std::nothrow);
        if (pBlock == NULL)
            AfxThrowMemoryException();
        CPlex* p = static_cast<CPlex*>(pBlock);
        p->pNext = pHead;
        pHead = p;
        return p;
    }

    // Frees this block and every block after it in the chain.
    void FreeDataChain()
    {
        CPlex* p = this;
        while (p != NULL)
        {
            CPlex* pNextBlock = p->pNext;
            ::operator delete(static_cast<void*>(p));
            p = pNextBlock;
        }
    }
};
