// The analysis lines' kind index, the allocation pair of their blocks and
// the stored form of one line.
#include "Graph.h"

#include "Archive.h"
#include "Exception.h"

#include <stdlib.h>

namespace
{
void* DefaultAlloc(size_t nBytes)
{
    // A request for zero bytes still asks for one, because calloc may return NULL for size 0 and
    // Gf_AllocAnalysisBlock would take that for exhausted memory.
    return calloc(1, nBytes == 0 ? 1 : nBytes);
}

void DefaultFree(void* pBlock)
{
    free(pBlock);
}

// The pair in use. A block must go back to the pair it came from, so switch pairs only while no
// block is outstanding.
ANALYSIS_BLOCK_ALLOCATOR s_allocator = {DefaultAlloc, DefaultFree};
} // namespace

int Gf_BitFlagToIndex(int nKind)
{
    // Kind 1 and values out of range both give 0, so callers needing the difference test
    // Gf_IsAnalysisKind first. Otherwise halvings are counted: 8, 4, 2, 1 gives 3.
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

AnalysisLineKind Gf_IndexToBitFlag(int nIndex)
{
    return AnalysisLineKind(nIndex >= 0 && nIndex < ANALYSIS_KIND_COUNT ? 1 << nIndex : 0);
}

BOOL Gf_IsAnalysisKind(int nKind)
{
    // A single set bit passes: 8 & 7 is 0, while 12 & 11 is 8. The test above 0 is needed because
    // 0 would pass the mask.
    return nKind > 0 && nKind <= 64 && (nKind & (nKind - 1)) == 0;
}

int Gf_GetAnalysisPointCount(int nKind)
{
    // Trend, parallel, Gann, golden, speed, cycle, reserved.
    static const int s_nPoints[ANALYSIS_KIND_COUNT] = {2, 3, 2, 3, 2, 2, 2};
    return Gf_IsAnalysisKind(nKind) ? s_nPoints[Gf_BitFlagToIndex(nKind)] : 0;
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
    // Half a pair is refused as a whole, so allocation and release stay matched.
    if (pAllocator == NULL || pAllocator->pfnAlloc == NULL || pAllocator->pfnFree == NULL)
        s_allocator = {DefaultAlloc, DefaultFree};
    else
        s_allocator = *pAllocator;
}

void Gf_WriteAnalysisLine(CArchive& ar, const AnalysisPoint* pAnchor, WORD wFlag, const AnalysisLineRecord* pRecord)
{
    // NULL arguments are stored as default values, which keeps the byte count the reader expects.
    const AnalysisPoint anchor = pAnchor != NULL ? *pAnchor : AnalysisPoint();
    const AnalysisLineRecord record = pRecord != NULL ? *pRecord : AnalysisLineRecord();
    ar.Write(&anchor, sizeof(anchor));
    ar << wFlag;
    ar.Write(&record, sizeof(record));
}

void Gf_ReadAnalysisLine(CArchive& ar, AnalysisPoint* pAnchor, WORD& wFlag, AnalysisLineRecord* pRecord)
{
    // Read reports a short count at the end of the data instead of throwing, hence the explicit
    // check.
    if (ar.Read(pAnchor, sizeof(AnalysisPoint)) != sizeof(AnalysisPoint))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
    ar >> wFlag;
    if (ar.Read(pRecord, sizeof(AnalysisLineRecord)) != sizeof(AnalysisLineRecord))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
}
