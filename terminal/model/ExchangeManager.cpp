/*
 * Keeps the exchange records in one block on the data heap and finds them by code through a table
 * of pointers into that block. Replacing the block or adding a record can move the records, so
 * both rebuild the table. The lookups and setters that take a code go through GetExchange and turn
 * its NULL into 0, FALSE, 0xFF or no action. Record pointers handed out earlier must not be used
 * after such a change.
 */
#include "ExchangeManager.h"

#include "DataHeap.h"
#include "ModelMessage.h"
#include "ModelText.h"

#include <string.h>

IMPLEMENT_SERIAL(CJXExchangeManager, CObject, 1)

CJXExchangeManager* GpExchangeManager = NULL;

namespace
{
const int EXCHANGE_NAME_CHARS = 10;
const BYTE ADDED_EXCHANGE_KIND = 10;
}

CJXExchangeManager::CJXExchangeManager() : m_nCount(0), m_pItems(NULL), m_pHeap(Gf_GetDataHeap())
{
    memset(m_apIndex, 0, sizeof(m_apIndex));
}

CJXExchangeManager::~CJXExchangeManager()
{
    m_pHeap->Free(m_pItems);
}

// NULL or a count of 0 or less empties the table and still returns TRUE. The new block is filled
// before the old one is freed, so pItems may point into the current table.
BOOL CJXExchangeManager::SetExchanges(const CExchangeItem* pItems, int nCount)
{
    CExchangeItem* pBlock = NULL;
    if (pItems != NULL && nCount > 0)
    {
        // The old table stays when the new one cannot be held.
        pBlock = static_cast<CExchangeItem*>(m_pHeap->Alloc(sizeof(CExchangeItem) * size_t(nCount)));
        if (pBlock == NULL)
        {
            Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
            return FALSE;
        }
        memcpy(pBlock, pItems, sizeof(CExchangeItem) * size_t(nCount));
    }
    else
    {
        nCount = 0;
    }
    m_pHeap->Free(m_pItems);
    m_pItems = pBlock;
    m_nCount = nCount;
    BuildIndex();
    return TRUE;
}

void CJXExchangeManager::BuildIndex()
{
    memset(m_apIndex, 0, sizeof(m_apIndex));
    for (int i = 0; i < m_nCount; ++i)
    {
        // A record with a code outside the index stays in the block and in the count, but cannot
        // be found by code. If two records share a code, the later one wins.
        if (m_pItems[i].m_byCode < MAX_EXCHANGE_CODES)
            m_apIndex[m_pItems[i].m_byCode] = &m_pItems[i];
    }
}

// Hands out the table itself, not a copy; the pointer is NULL when the table is empty.
int CJXExchangeManager::GetExchanges(CExchangeItem** ppItems) const
{
    if (ppItems != NULL)
        *ppItems = m_pItems;
    return m_nCount;
}

CExchangeItem* CJXExchangeManager::GetExchange(BYTE byCode) const
{
    if (m_pItems == NULL || byCode >= MAX_EXCHANGE_CODES)
        return NULL;
    return m_apIndex[byCode];
}

int CJXExchangeManager::GetExchangeName(BYTE byCode, char* pszName) const
{
    CExchangeItem* pItem = GetExchange(byCode);
    if (pItem == NULL)
    {
        if (pszName != NULL)
            pszName[0] = '\0';
        return 0;
    }
    Gf_CopyRecordText(pszName, EXCHANGE_NAME_CHARS, pItem->m_szName, int(sizeof(pItem->m_szName)));
    return 1;
}

BOOL CJXExchangeManager::IsFutures(BYTE byCode) const
{
    CExchangeItem* pItem = GetExchange(byCode);
    return pItem != NULL && pItem->m_byFutures == 'F';
}

BYTE CJXExchangeManager::GetExchangeKind(BYTE byCode) const
{
    CExchangeItem* pItem = GetExchange(byCode);
    // A stored kind of 0xFF could not be told from an unknown exchange.
    return pItem != NULL ? pItem->m_byKind : BYTE(0xFF);
}

int CJXExchangeManager::SetExchangeKind(BYTE byCode, BYTE byKind)
{
    CExchangeItem* pItem = GetExchange(byCode);
    if (pItem == NULL)
        return 0;
    pItem->m_byKind = byKind;
    return 1;
}

// For an unknown code the outputs are left as they were, so the caller has to test the result
// before using them.
int CJXExchangeManager::GetTradeTime(BYTE byCode, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2) const
{
    CExchangeItem* pItem = GetExchange(byCode);
    if (pItem == NULL)
        return 0;
    if (pwOpen1 != NULL)
        *pwOpen1 = pItem->m_wOpen1;
    if (pwClose1 != NULL)
        *pwClose1 = pItem->m_wClose1;
    if (pwOpen2 != NULL)
        *pwOpen2 = pItem->m_wOpen2;
    if (pwClose2 != NULL)
        *pwClose2 = pItem->m_wClose2;
    return 1;
}

void CJXExchangeManager::SetTradeTime(BYTE byCode, WORD wOpen1, WORD wClose1, WORD wOpen2, WORD wClose2)
{
    CExchangeItem* pItem = GetExchange(byCode);
    if (pItem == NULL)
        return;
    pItem->m_wOpen1 = wOpen1;
    pItem->m_wClose1 = wClose1;
    pItem->m_wOpen2 = wOpen2;
    pItem->m_wClose2 = wClose2;
}

// For a known code only the name and the futures mark change; its kind and trade times stay. A new
// code gets the default kind and times set below.
CExchangeItem* CJXExchangeManager::AddExchange(BYTE byCode, LPCTSTR lpszName, BYTE byFutures)
{
    if (byCode >= MAX_EXCHANGE_CODES)
        return NULL;
    int nNameSize = lpszName != NULL ? int(strlen(lpszName)) : 0;

    CExchangeItem* pItem = GetExchange(byCode);
    if (pItem != NULL)
    {
        // Cleared first so that no tail of a longer old name remains.
        memset(pItem->m_szName, 0, sizeof(pItem->m_szName));
        Gf_CopyRecordText(pItem->m_szName, EXCHANGE_NAME_CHARS, lpszName, nNameSize);
        pItem->m_byFutures = byFutures;
        return pItem;
    }

    // The block may move: the index is built again below.
    CExchangeItem* pBlock =
        static_cast<CExchangeItem*>(m_pHeap->ReAlloc(m_pItems, sizeof(CExchangeItem) * size_t(m_nCount + 1)));
    if (pBlock == NULL)
    {
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
        return NULL;
    }
    // Taken over only after the NULL test: a failed ReAlloc leaves the old block, and the index
    // into it, valid.
    m_pItems = pBlock;
    pItem = &m_pItems[m_nCount];
    *pItem = CExchangeItem();
    pItem->m_byCode = byCode;
    Gf_CopyRecordText(pItem->m_szName, EXCHANGE_NAME_CHARS, lpszName, nNameSize);
    pItem->m_byKind = ADDED_EXCHANGE_KIND;
    pItem->m_byFutures = byFutures;
    pItem->m_wOpen1 = 900;
    pItem->m_wClose1 = 1130;
    pItem->m_wOpen2 = 1300;
    pItem->m_wClose2 = 1530;
    // The count rises before the index is built, because BuildIndex walks m_nCount records. With
    // three exchanges the new one is m_pItems[3], reached only when the count is 4.
    ++m_nCount;
    BuildIndex();
    return pItem;
}
