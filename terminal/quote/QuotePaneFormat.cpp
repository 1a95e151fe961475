/*
 * Moves display settings, column records and an ordered goods list to and from an archive, and
 * edits the goods list in memory. The list is one array from the data heap plus a map from goods
 * id to a pointer into that array, so replacing the array calls for a rebuilt map. Edits look the
 * goods up in the map, change the array, and then update the map or rebuild both. A saved copy of
 * the order is usable only while the array it was taken from is still in place. The sign colours
 * are global and follow a format record only when it is handed to Gf_SetSignColors.
 */
#include "QuotePaneFormat.h"

#include "DataHeap.h"
#include "DataManagers.h"
#include "Exception.h"
#include "ModalAnswerer.h"
#include "QuoteIds.h"

#include <string.h>

IMPLEMENT_SERIAL(CQTPaneFormat, CObject, 0)
IMPLEMENT_SERIAL(CTitleInfo, CObject, 0)
IMPLEMENT_SERIAL(CCommodityItemMgr, CObject, 0)

// spare (-2), fall (-1), unchanged (0), rise (1)
COLORREF g_crSignColors[4] = {RGB(128, 64, 0), RGB(0, 128, 0), RGB(0, 0, 0), RGB(255, 0, 0)};

COLORREF Gf_GetSignColor(int nSign)
{
    // An unknown sign takes the spare colour, which keeps the index within 0 to 3: a sign of 5
    // becomes -2 and reads entry 0, while 1 reads entry 3.
    if (nSign < -2 || nSign > 1)
        nSign = -2;
    return g_crSignColors[nSign + 2];
}

void Gf_SetSignColors(const CQTPaneFormat& format)
{
    // The order here must match the sign + 2 index of Gf_GetSignColor, not the field order of the
    // record, where rise comes first. The colours are copied, so a later change to the record
    // needs another call.
    g_crSignColors[0] = format.m_crSpare;
    g_crSignColors[1] = format.m_crFall;
    g_crSignColors[2] = format.m_crUnchanged;
    g_crSignColors[3] = format.m_crRise;
}

// ---- CQTPaneFormat ------------------------------------------------------------------------------

CQTPaneFormat::CQTPaneFormat() {}

void CQTPaneFormat::SetDefaults()
{
    m_nRowHeight = 15;
    m_nReserved1 = 8;
    m_nHeaderHeight = 19;
    m_nReserved2 = 18;
    m_byTextAlign = 2;
    m_byNumberAlign = 2;
    m_crRise = RGB(255, 0, 0);
    m_crFall = RGB(0, 128, 0);
    m_crUnchanged = RGB(0, 0, 0);
    m_crSpare = RGB(128, 64, 0);
    m_crFlash = RGB(0, 0, 255);
    m_crEvenRowBack = RGB(255, 255, 255);
    m_crOddRowBack = RGB(255, 255, 255);
    // Serialize writes all 32 bytes, so the array is cleared first; strcpy alone would leave
    // undefined bytes behind the name in the file.
    memset(m_szHeaderFace, 0, sizeof(m_szHeaderFace));
    strcpy(m_szHeaderFace, "Times New Roman");
    m_nHeaderStyle = 0;
    m_fHeaderSize = 16.0f;
    m_byHeaderAlign = 1;
    m_crHeaderText = RGB(0, 0, 0);
    m_crHeaderBack = RGB(192, 192, 192);
    memset(m_szCellFace, 0, sizeof(m_szCellFace));
    strcpy(m_szCellFace, "Courier New");
    m_nCellStyle = 0;
    m_fCellSize = 14.0f;
    m_byReserved = 2;
    m_crValueText = RGB(0, 0, 0);
    m_crFixedBack = RGB(255, 255, 255);
    m_nGridLineMode = 3;
    m_crGridLine = RGB(0, 0, 0);
    m_bHScrollBar = 0;
    m_bVScrollBar = 0;
}

static void ReadExact(CArchive& ar, void* pBuffer, UINT nBytes)
{
    // CArchive::Read reports a short read only through its count, so the count is checked and
    // turned into an exception before half-filled data is used.
    if (ar.Read(pBuffer, nBytes) != nBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
}

// Writes the tagged form only, but reads both the tagged and the untagged one. The order and width
// of the fields are the file format, so the storing and loading branches have to change together.
void CQTPaneFormat::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.Write("v001", 4);
        ar << m_nRowHeight << m_nReserved1 << m_nHeaderHeight << m_nReserved2;
        ar << m_byTextAlign << m_byNumberAlign;
        ar << (DWORD)m_crRise << (DWORD)m_crFall << (DWORD)m_crUnchanged << (DWORD)m_crSpare << (DWORD)m_crFlash;
        ar << (DWORD)m_crEvenRowBack << (DWORD)m_crOddRowBack;
        ar.Write(m_szHeaderFace, 32);
        ar << m_nHeaderStyle << m_fHeaderSize << m_byHeaderAlign;
        ar << (DWORD)m_crHeaderText << (DWORD)m_crHeaderBack;
        ar.Write(m_szCellFace, 32);
        ar << m_nCellStyle << m_fCellSize << m_byReserved;
        ar << (DWORD)m_crValueText << (DWORD)m_crFixedBack << m_nGridLineMode << (DWORD)m_crGridLine;
        ar << m_bHScrollBar << m_bVScrollBar;
        return;
    }
    // The first four bytes are either the tag or, in the untagged form, the row height itself.
    // Only the first byte decides: 'v' is a letter, while a height of 15 starts with byte 0x0F and
    // is not.
    BYTE tag[4];
    ReadExact(ar, tag, 4);
    BOOL bTagged = (tag[0] >= 'A' && tag[0] <= 'Z') || (tag[0] >= 'a' && tag[0] <= 'z');
    if (bTagged)
        ar >> m_nRowHeight;
    else
        memcpy(&m_nRowHeight, tag, 4);
    DWORD dw;
    ar >> m_nReserved1 >> m_nHeaderHeight >> m_nReserved2;
    ar >> m_byTextAlign >> m_byNumberAlign;
    // The comma makes this two steps: the read into dw finishes before the field takes the value.
    ar >> dw, m_crRise = dw;
    ar >> dw, m_crFall = dw;
    ar >> dw, m_crUnchanged = dw;
    ar >> dw, m_crSpare = dw;
    ar >> dw, m_crFlash = dw;
    // The untagged form lacks these two colours. Reading them there would consume 8 bytes of the
    // font name and shift every later field.
    if (bTagged)
    {
        ar >> dw, m_crEvenRowBack = dw;
        ar >> dw, m_crOddRowBack = dw;
    }
    ReadExact(ar, m_szHeaderFace, 32);
    // A stored name may fill all 32 bytes, so the last one is forced to zero to end the string
    // inside the array.
    m_szHeaderFace[31] = 0;
    ar >> m_nHeaderStyle >> m_fHeaderSize >> m_byHeaderAlign;
    ar >> dw, m_crHeaderText = dw;
    ar >> dw, m_crHeaderBack = dw;
    ReadExact(ar, m_szCellFace, 32);
    m_szCellFace[31] = 0;
    ar >> m_nCellStyle >> m_fCellSize >> m_byReserved;
    ar >> dw, m_crValueText = dw;
    ar >> dw, m_crFixedBack = dw;
    ar >> m_nGridLineMode;
    ar >> dw, m_crGridLine = dw;
    ar >> m_bHScrollBar >> m_bVScrollBar;
    // Has to follow the read of m_crFixedBack, which stands in for the two row backgrounds the
    // untagged form does not hold.
    if (!bTagged)
        m_crEvenRowBack = m_crOddRowBack = m_crFixedBack;
}

// ---- CTitleInfo ----------------------------------------------------------------------------------

CTitleInfo::CTitleInfo() : m_byTitleId(255), m_nWidth(8), m_nTag(0) {}

void CTitleInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The width is stored in hundredths: 8 is written as 800, and loading divides it back to
        // 8.
        ar << m_byTitleId << (int)(m_nWidth * 100) << (WORD)(m_nTag & 0xFFFF);
    }
    else
    {
        int nWidth;
        WORD wTag;
        ar >> m_byTitleId >> nWidth >> wTag;
        // Integer division drops any remainder, so a stored 850 also loads as 8.
        m_nWidth = nWidth / 100;
        m_nTag = wTag;
    }
}

// ---- CCommodityItemMgr ---------------------------------------------------------------------------

static const DWORD ROW_LIST_MAGIC = 0x434d4752; // "RGMC"

static CommodityItem* AllocItems(WORD wCapacity)
{
    // The entries are not filled in here: callers write the rows they count and must check for
    // NULL first.
    return (CommodityItem*)Gf_GetDataHeap()->Alloc((SIZE_T)wCapacity * sizeof(CommodityItem));
}

static void ShowMemoryMessage()
{
    AfxMessageBox(IDS_QUOTE_NO_MEMORY, MB_OK | MB_ICONERROR);
}

CCommodityItemMgr::CCommodityItemMgr()
    : m_wCapacity(0), m_wCount(0), m_mapGoods(10), m_mapSaved(10), m_pSavedItems(NULL), m_pItems(NULL),
      m_pSavedFrom(NULL), m_wSavedCount(0)
{
}

CCommodityItemMgr::~CCommodityItemMgr()
{
    DiscardSaved();
    FreeItems();
}

void CCommodityItemMgr::FreeItems()
{
    // Capacity, count and m_mapGoods stay as they are, so until the caller clears or rebuilds the
    // map it still points into the freed array.
    if (m_pItems != NULL)
        Gf_GetDataHeap()->Free(m_pItems);
    m_pItems = NULL;
    // The saved index points into the array it was taken from: the copy goes with it.
    DiscardSaved();
}

void CCommodityItemMgr::RebuildIndex(UINT nHashSize)
{
    // InitHashTable expects an empty map, so the old entries go first.
    m_mapGoods.RemoveAll();
    m_mapGoods.InitHashTable(nHashSize);
    // Emptied slots get no entry. When an id stands in several rows, SetAt replaces the earlier
    // pointer and the map finds the last of them.
    for (WORD i = 0; m_pItems != NULL && i < m_wCount && i < m_wCapacity; i++)
        if (m_pItems[i].m_wGoodsId != EMPTY_GOODS_ID)
            m_mapGoods.SetAt(m_pItems[i].m_wGoodsId, &m_pItems[i]);
}

void CCommodityItemMgr::Reset()
{
    FreeItems();
    m_mapGoods.RemoveAll();
    m_pItems = AllocItems(11);
    if (m_pItems == NULL)
    {
        ShowMemoryMessage();
        m_wCapacity = 0;
        m_wCount = 0;
        return;
    }
    // An empty list is one placeholder row, not zero rows: IsEmpty recognises it by the id in the
    // first slot. The other ten slots are room for additions.
    m_wCapacity = 11;
    m_wCount = 1;
    m_pItems[0].m_wGoodsId = EMPTY_GOODS_ID;
    m_pItems[0].m_wRow = 0xFFFF;
}

void CCommodityItemMgr::SetGoodsList(const CWordArray& arGoodsIds)
{
    FreeItems();
    m_mapGoods.RemoveAll();
    INT_PTR nSize = arGoodsIds.GetSize();
    // With 65530 ids the sum would be 65540, so only the first 65525 are taken and the capacity
    // comes out at exactly 65535.
    if (nSize + 10 > 0xFFFF)
        nSize = 0xFFFF - 10; // the 16-bit capacity holds no more rows
    WORD wCapacity = (WORD)(nSize + 10);
    m_pItems = AllocItems(wCapacity);
    if (m_pItems == NULL)
    {
        ShowMemoryMessage();
        m_wCapacity = 0;
        m_wCount = 0;
        return;
    }
    m_wCapacity = wCapacity;
    m_wCount = (WORD)nSize;
    for (WORD i = 0; i < m_wCount; i++)
    {
        m_pItems[i].m_wGoodsId = arGoodsIds[i];
        m_pItems[i].m_wRow = (WORD)(i + 1);
    }
    // Sized from the capacity, not the count, so the ten spare rows are allowed for.
    RebuildIndex(Gf_GetHashTableSize(m_wCapacity, 4));
}

// Appends a goods as the last row and refuses an id the map already holds. Growing moves the list
// to a new array, so it also ends a saved order and requires a new index.
BOOL CCommodityItemMgr::AddGoods(WORD wGoodsId)
{
    void* p;
    if (m_mapGoods.Lookup(wGoodsId, p))
        return FALSE;
    if (m_pItems == NULL || m_wCount >= m_wCapacity)
    {
        // A failed growth left the array full: grow before writing.
        if (m_wCapacity > 0xFFFF - 10)
            return FALSE;
        WORD wCapacity = (WORD)(m_wCount + 10);
        CommodityItem* pNew = AllocItems(wCapacity);
        if (pNew == NULL)
        {
            ShowMemoryMessage();
            return FALSE;
        }
        // The rows must be copied before FreeItems releases their source.
        if (m_pItems != NULL)
            memcpy(pNew, m_pItems, (SIZE_T)m_wCount * sizeof(CommodityItem));
        FreeItems();
        m_pItems = pNew;
        m_wCapacity = wCapacity;
        RebuildIndex(Gf_GetHashTableSize(m_wCapacity, 4));
    }
    CommodityItem* pItem = &m_pItems[m_wCount];
    pItem->m_wGoodsId = wGoodsId;
    pItem->m_wRow = (WORD)(m_wCount + 1);
    m_mapGoods.SetAt(wGoodsId, pItem);
    m_wCount++;
    // Grows as soon as the last slot is used, so the next call finds room. A list set with 3 goods
    // has capacity 13; the tenth addition fills it and it becomes 23. The second test keeps the
    // count plus ten within 16 bits.
    if (m_wCount >= m_wCapacity && m_wCapacity <= 0xFFFF - 10)
    {
        WORD wCapacity = (WORD)(m_wCount + 10);
        CommodityItem* pNew = AllocItems(wCapacity);
        if (pNew == NULL)
        {
            ShowMemoryMessage();
            return FALSE;
        }
        memcpy(pNew, m_pItems, (SIZE_T)m_wCount * sizeof(CommodityItem));
        FreeItems();
        m_pItems = pNew;
        m_wCapacity = wCapacity;
        RebuildIndex(Gf_GetHashTableSize(m_wCapacity, 4));
    }
    return TRUE;
}

// Closes the gaps left by removed goods. The caller has already put EMPTY_GOODS_ID in the slots
// and lowered m_wCount, while wOldCount is the length still to be scanned. Ids 7, empty, 9 with an
// old count of 3 become 7 in row 1 and 9 in row 2.
BOOL CCommodityItemMgr::Renumber(CommodityItem* pOld, WORD wOldCount)
{
    m_mapGoods.RemoveAll();
    m_mapGoods.InitHashTable(Gf_GetHashTableSize(m_wCapacity, 4));
    if (m_wCount == 0)
    {
        // Nothing left: the empty list in the same array.
        m_wCount = 1;
        pOld[0].m_wGoodsId = EMPTY_GOODS_ID;
        pOld[0].m_wRow = 1;
        // The array is kept on this path, so FreeItems does not run and the saved copy must be
        // dropped here.
        DiscardSaved();
        return TRUE;
    }
    CommodityItem* pNew = AllocItems(m_wCapacity);
    if (pNew == NULL)
    {
        ShowMemoryMessage();
        return FALSE;
    }
    WORD wRow = 0;
    for (WORD i = 0; i < wOldCount; i++)
    {
        if (pOld[i].m_wGoodsId == EMPTY_GOODS_ID)
            continue;
        pNew[wRow].m_wGoodsId = pOld[i].m_wGoodsId;
        pNew[wRow].m_wRow = (WORD)(wRow + 1);
        m_mapGoods.SetAt(pNew[wRow].m_wGoodsId, &pNew[wRow]);
        wRow++;
    }
    // pOld is m_pItems in both callers, so it can be freed only after the loop has copied from it.
    FreeItems();
    m_pItems = pNew;
    return TRUE;
}

BOOL CCommodityItemMgr::RemoveGoods(WORD wGoodsId)
{
    void* p;
    if (m_pItems == NULL || !m_mapGoods.Lookup(wGoodsId, p))
        return FALSE;
    // Kept because Renumber must scan the full old length; with the lowered count it would miss
    // the last row.
    WORD wOldCount = m_wCount;
    ((CommodityItem*)p)->m_wGoodsId = EMPTY_GOODS_ID;
    m_wCount--;
    return Renumber(m_pItems, wOldCount);
}

// Returns the number of goods removed, 0 when none was found, or 0xFFFF when the new array could
// not be allocated. The slots are all emptied first and closed up once at the end.
WORD CCommodityItemMgr::RemoveGoodsList(const CWordArray& arGoodsIds)
{
    if (arGoodsIds.GetSize() == 0 || m_pItems == NULL)
        return 0;
    WORD wOldCount = m_wCount;
    WORD wRemoved = 0;
    for (INT_PTR i = 0; i < arGoodsIds.GetSize(); i++)
    {
        void* p;
        // Map entries stay until Renumber, so an id given twice is found again. The test on the
        // slot keeps it from lowering the count a second time.
        if (m_mapGoods.Lookup(arGoodsIds[i], p) && ((CommodityItem*)p)->m_wGoodsId != EMPTY_GOODS_ID)
        {
            ((CommodityItem*)p)->m_wGoodsId = EMPTY_GOODS_ID;
            m_wCount--;
            wRemoved++;
        }
    }
    if (wRemoved == 0)
        return 0;
    if (!Renumber(m_pItems, wOldCount))
        return 0xFFFF;
    // Once everything is removed, m_wCount is 1 for the placeholder, so the id is tested as well
    // to tell that from one remaining goods.
    return m_wCount == 1 && m_pItems[0].m_wGoodsId == EMPTY_GOODS_ID ? wOldCount : wRemoved;
}

BOOL CCommodityItemMgr::SetGoodsId(WORD nRow, WORD wGoodsId)
{
    if (nRow < 1 || nRow > m_wCount || m_pItems == NULL)
        return FALSE;
    CommodityItem* pItem = &m_pItems[nRow - 1];
    if (pItem->m_wGoodsId == wGoodsId)
        return TRUE;
    void* p;
    // The key goes only if it points to this very row; another row may have taken over the same
    // id, as happens halfway through SwapItems.
    if (m_mapGoods.Lookup(pItem->m_wGoodsId, p) && p == pItem)
        m_mapGoods.RemoveKey(pItem->m_wGoodsId);
    pItem->m_wGoodsId = wGoodsId;
    m_mapGoods.SetAt(wGoodsId, pItem);
    return TRUE;
}

BOOL CCommodityItemMgr::SwapItems(WORD nRowA, WORD nRowB)
{
    if (nRowA < 1 || nRowB < 1 || nRowA > m_wCount || nRowB > m_wCount || m_pItems == NULL)
        return FALSE;
    // Only the ids change places; row numbers stay with their slots. With A in row 1 and B in row
    // 2, the first call maps B to row 1. The second sees that B no longer points to row 2, keeps
    // that key, and maps A to row 2.
    WORD wA = m_pItems[nRowA - 1].m_wGoodsId;
    WORD wB = m_pItems[nRowB - 1].m_wGoodsId;
    SetGoodsId(nRowA, wB);
    SetGoodsId(nRowB, wA);
    return TRUE;
}

// The pointer leads into the live array and is good only until a call replaces that array.
BOOL CCommodityItemMgr::GetItem(WORD nRow, CommodityItem** ppItem)
{
    if (nRow < 1 || nRow > m_wCount || m_pItems == NULL)
        return FALSE;
    *ppItem = &m_pItems[nRow - 1];
    return TRUE;
}

UINT CCommodityItemMgr::GetGoodsId(WORD nRow) const
{
    // A row out of range gives 0, whereas the placeholder row of an empty list gives
    // EMPTY_GOODS_ID, so callers have two values to tell apart.
    if (nRow < 1 || nRow > m_wCount || m_pItems == NULL)
        return 0;
    return m_pItems[nRow - 1].m_wGoodsId;
}

BOOL CCommodityItemMgr::LookupGoods(WORD wGoodsId, CommodityItem** ppItem) const
{
    void* p;
    if (!m_mapGoods.Lookup(wGoodsId, p))
        return FALSE;
    *ppItem = (CommodityItem*)p;
    return TRUE;
}

BOOL CCommodityItemMgr::IsEmpty() const
{
    return m_pItems == NULL || m_pItems[0].m_wGoodsId == EMPTY_GOODS_ID;
}

// Not a plain getter: for an empty list it sets the stored count to 0, after which the row checks
// in GetItem and SetGoodsId refuse even row 1.
WORD CCommodityItemMgr::GetCount()
{
    if (IsEmpty())
        m_wCount = 0;
    return m_wCount;
}

BOOL CCommodityItemMgr::SaveOrder()
{
    DiscardSaved();
    if (m_pItems == NULL)
        return FALSE;
    // Asks for at least one entry, so an empty list does not request a block of zero bytes.
    SIZE_T nBytes = (SIZE_T)(m_wCount ? m_wCount : 1) * sizeof(CommodityItem);
    CommodityItem* pCopy = (CommodityItem*)Gf_GetDataHeap()->Alloc(nBytes);
    if (pCopy == NULL)
        return FALSE;
    memcpy(pCopy, m_pItems, (SIZE_T)m_wCount * sizeof(CommodityItem));
    m_pSavedItems = pCopy;
    m_pSavedFrom = m_pItems;
    m_wSavedCount = m_wCount;
    // The copied entries still point into the live array, not into the copy, which is why
    // RestoreSaved insists on the same array.
    m_mapSaved.RemoveAll();
    POSITION pos = m_mapGoods.GetStartPosition();
    while (pos != NULL)
    {
        WORD wKey = 0;
        void* pValue = NULL;
        m_mapGoods.GetNextAssoc(pos, wKey, pValue);
        m_mapSaved.SetAt(wKey, pValue);
    }
    return TRUE;
}

void CCommodityItemMgr::RestoreSaved()
{
    // Only the saved count, and only into the array the copy came from.
    if (m_pSavedItems == NULL || m_pItems == NULL || m_pSavedFrom != m_pItems)
        return;
    WORD wCount = m_wSavedCount < m_wCount ? m_wSavedCount : m_wCount;
    memcpy(m_pItems, m_pSavedItems, (SIZE_T)wCount * sizeof(CommodityItem));
    // The array is at the same address as when it was saved, so the saved pointers fit again. The
    // copy itself is kept and can be restored once more.
    m_mapGoods.RemoveAll();
    POSITION pos = m_mapSaved.GetStartPosition();
    while (pos != NULL)
    {
        WORD wKey = 0;
        void* pValue = NULL;
        m_mapSaved.GetNextAssoc(pos, wKey, pValue);
        m_mapGoods.SetAt(wKey, pValue);
    }
}

// Returns whether there was a copy to free, so a repeated call is harmless and gives FALSE.
BOOL CCommodityItemMgr::DiscardSaved()
{
    m_mapSaved.RemoveAll();
    m_pSavedFrom = NULL;
    m_wSavedCount = 0;
    if (m_pSavedItems == NULL)
        return FALSE;
    Gf_GetDataHeap()->Free(m_pSavedItems);
    m_pSavedItems = NULL;
    return TRUE;
}

// A record is the magic number, a 16-bit count and 4 bytes per row. A failed save is reported and
// swallowed here; a failed load resets the list and then throws to the caller.
void CCommodityItemMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        try
        {
            ar << ROW_LIST_MAGIC << m_wCount;
            if (m_wCount != 0 && m_pItems != NULL)
                ar.Write(m_pItems, (UINT)m_wCount * sizeof(CommodityItem));
        }
        catch (CException* e)
        {
            e->Delete();
            AfxMessageBox(IDS_QUOTE_ROWS_UNSAVED, MB_OK | MB_ICONWARNING);
        }
        return;
    }
    BOOL bFailed = FALSE;
    try
    {
        FreeItems();
        m_wCapacity = 0;
        m_wCount = 0;
        m_mapGoods.RemoveAll();
        DWORD dwMagic;
        ar >> dwMagic;
        if (dwMagic != ROW_LIST_MAGIC)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
        WORD wCount;
        ar >> wCount;
        // The capacity is 16 bits: a count it cannot hold is a damaged record.
        if ((DWORD)wCount + 10 > 0xFFFF)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
        WORD wCapacity = (WORD)(wCount + 10);
        CommodityItem* pItems = AllocItems(wCapacity);
        if (pItems == NULL)
            AfxThrowMemoryException();
        // The member takes the array before the read, so if the read throws, Reset frees it
        // through FreeItems.
        m_pItems = pItems;
        m_wCapacity = wCapacity;
        UINT nBytes = (UINT)wCount * sizeof(CommodityItem);
        if (ar.Read(m_pItems, nBytes) != nBytes)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
        // Set only after the whole block has arrived; until then the count is 0 and no half-read
        // row is reachable.
        m_wCount = wCount;
        RebuildIndex(Gf_GetHashTableSize(wCount, 4));
    }
    catch (CMemoryException* e)
    {
        // This handler must stand before the one for CException, its base class, which would
        // otherwise catch the memory failure and show the wrong message.
        e->Delete();
        bFailed = TRUE;
        AfxMessageBox(IDS_QUOTE_NO_MEMORY, MB_OK | MB_ICONERROR);
    }
    catch (CException* e)
    {
        e->Delete();
        bFailed = TRUE;
        AfxMessageBox(IDS_QUOTE_RECORD_BAD, MB_OK | MB_ICONWARNING);
    }
    if (bFailed)
    {
        AfxMessageBox(IDS_QUOTE_ROWS_RESET, MB_OK | MB_ICONWARNING);
        Reset();
        // The caller's read must not go on from a misaligned position.
        AfxThrowArchiveException(CArchiveException::generic, ar.GetFileName());
    }
}

// ---- Gf_PumpMessages ------------------------------------------------------------------------------

void Gf_PumpMessages()
{
    MSG msg;
    // Returns as soon as the queue is empty and does not wait. Dispatched messages run their
    // handlers inside this call, so the caller's state must be ready for that.
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    {
        switch (msg.message)
        {
        // PM_REMOVE has already taken the message off the queue, so continuing the outer loop
        // discards it.
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONUP:
            continue;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}
