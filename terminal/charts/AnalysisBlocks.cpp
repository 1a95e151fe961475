// The analysis lines' kind index and the allocation pair of their blocks.
#include "Graph.h"

#include "Exception.h"

#include <stdlib.h>

namespace
{
void* DefaultAlloc(size_t nBytes)
{
    return calloc(1, nBytes == 0 ? 1 : nBytes);
}

void DefaultFree(void* pBlock)
{
    free(pBlock);
}

ANALYSIS_BLOCK_ALLOCATOR s_allocator = {DefaultAlloc, DefaultFree};
} // namespace

int Gf_BitFlagToIndex(int nKind)
{
    if (nKind < 2 || nKind > 64)
        return 0;
    int nIndex = 0;
    while (nKind > 1)
    {
        nKind /= 2;
        nIndex++;
    }
    return nIndex;
}

void* Gf_AllocAnalysisBlock(size_t nBytes)
{
    void* pBlock = s_allocator.pfnAlloc(nBytes);
    if (pBlock == NULL)
        AfxThrowMemoryException();
    return pBlock;
}

void Gf_FreeAnalysisBlock(void* pBlock)
{
    if (pBlock != NULL)
        s_allocator.pfnFree(pBlock);
}

void Gf_SetAnalysisBlockAllocator(const ANALYSIS_BLOCK_ALLOCATOR* pAllocator)
{
    if (pAllocator == NULL || pAllocator->pfnAlloc == NULL || pAllocator->pfnFree == NULL)
        s_allocator = {DefaultAlloc, DefaultFree};
    else
        s_allocator = *pAllocator;
}
