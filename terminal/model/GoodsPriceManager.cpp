#include "GoodsPriceManager.h"

#include "ModalAnswerer.h"
#include "Clock.h"
#include "AppMode.h"
#include "BoundedReader.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "ModelMessage.h"
#include "Ambrosel.h"
#include "NetRequestManager.h"

#include <stdlib.h>
#include <string.h>
#include <unordered_map>
#include <unordered_set>

IMPLEMENT_SERIAL(CGoodsPriceManager, CObject, 1)

CGoodsPriceManager* GpGoodsPriceManager = NULL;

const char* const PRICE_TEXT_TOO_MANY_REQUESTED = "您请求浏览的商品数量过多，请减少请求商品的数量";
const char* const PRICE_TEXT_TOO_MANY_SHOWN = "您目前浏览的商品的数量过多，请减少浏览量";
const char* const PRICE_TEXT_CALCULATE_ERROR = "calculate error!";

// Our history-download library checks the goods of a page against this text.
const char* GpchVerifyGoods = "QVXGOODS1";

namespace
{
void* DefaultTableReAlloc(void* pBlock, size_t nBytes)
{
    return realloc(pBlock, nBytes);
}

CGoodsPriceManager::PFN_TABLE_REALLOC s_pfnTableReAlloc = DefaultTableReAlloc;

const int MAX_TABLE_CAPACITY = 65535;

void PutWord(char*& p, WORD w)
{
    p[0] = char(w & 0xFF);
    p[1] = char(w >> 8);
    p += 2;
}

void PutDword(char*& p, DWORD dw)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((dw >> (8 * i)) & 0xFF);
    p += 4;
}

// A u16 count followed by the ids.
void PutWordList(char*& p, const CWordArray& arIds)
{
    PutWord(p, WORD(arIds.GetSize()));
    for (int i = 0; i < arIds.GetSize(); ++i)
        PutWord(p, arIds[i]);
}

// The total length of a reply of kind 'e' and the sub-kind, read through the
// nLength bytes received: 0 when the reply is missing, short, of another kind
// or claims more bytes than came.
DWORD CheckedReplyLength(const char* pReply, unsigned long nLength, BYTE bySubKind)
{
    if (pReply == NULL || nLength < (unsigned long)PRICE_REPLY_HEADER)
        return 0;
    CBoundedReader reply(pReply, nLength);
    BYTE byKind, byReplySubKind;
    DWORD dwTotal;
    reply.ReadU8(byKind);
    reply.ReadU8(byReplySubKind);
    reply.ReadU32At(4, dwTotal);
    if (reply.HasFailed() || byKind != PRICE_REQUEST_KIND || byReplySubKind != bySubKind)
        return 0;
    if (dwTotal < DWORD(PRICE_REPLY_HEADER) || dwTotal > nLength)
        return 0;
    return dwTotal;
}

BOOL ContainsId(const CWordArray& arIds, WORD wId)
{
    const WORD* pIds = arIds.GetData();
    for (int i = 0, n = arIds.GetSize(); i < n; ++i)
    {
        if (pIds[i] == wId)
            return TRUE;
    }
    return FALSE;
}

// The page's goods as the shell lists them, each goods once (a goods shown by
// two panes, the ticker or an alarm is one goods), in first-seen order; pListed,
// when given, gets the list as the shell gave it (a goods once for each holder).
// The shell's result: FALSE when the page has an empty pane slot.
BOOL CollectPageGoods(CPriceShellService* pShell, CWordArray& arPage, CWordArray* pListed = NULL)
{
    arPage.RemoveAll();
    if (pShell == NULL)
        return FALSE;
    CWordArray arOwnList;
    CWordArray& arListed = pListed != NULL ? *pListed : arOwnList;
    arListed.RemoveAll();
    BOOL bComplete = pShell->GetPageGoodsIds(arListed);
    std::unordered_set<WORD> seen;
    for (int i = 0; i < arListed.GetSize(); ++i)
    {
        if (seen.insert(arListed[i]).second)
            arPage.Add(arListed[i]);
    }
    return bComplete;
}

// How many holders list each goods.
std::unordered_map<WORD, int> CountHolders(const CWordArray& arListed)
{
    std::unordered_map<WORD, int> holders;
    for (int i = 0; i < arListed.GetSize(); ++i)
        holders[arListed[i]]++;
    return holders;
}

void ShowLimitMessage(const char* pszText)
{
    AfxMessageBox(pszText, MB_OK | MB_ICONEXCLAMATION);
}

// Seconds of the current Beijing day.
int BeijingSecondsOfDay()
{
    FILETIME ft;
    AfxGetClockUtcTime(&ft);
    ULONGLONG n = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    long long nUnix = (long long)(n / 10000000ULL) - 11644473600LL;
    long long nLocal = nUnix + 8 * 3600;
    long long nSeconds = nLocal % 86400;
    if (nSeconds < 0)
        nSeconds += 86400;
    return int(nSeconds);
}

int HhmmToSeconds(WORD wTime)
{
    return (wTime / 100) * 3600 + (wTime % 100) * 60;
}

// The volume ratio of a price record and its goods record at the clock's now.
int ComputeVolumeRatio(const CGoodsPriceItem& price, const CGoodsMainInfo& goods, float* pfRatio)
{
    *pfRatio = 0.0f;
    if (goods.m_byStockFlag != 1 || price.m_nAvgMinuteVolume == 0 || GpExchangeManager == NULL)
        return 0;
    WORD wOpen1 = 0, wClose1 = 0, wOpen2 = 0, wClose2 = 0;
    if (!GpExchangeManager->GetTradeTime(goods.m_byExchange, &wOpen1, &wClose1, &wOpen2, &wClose2))
        return 0;
    int nO1 = HhmmToSeconds(wOpen1), nC1 = HhmmToSeconds(wClose1);
    int nO2 = HhmmToSeconds(wOpen2), nC2 = HhmmToSeconds(wClose2);
    int nNow = BeijingSecondsOfDay();
    long long nMinutes = 0;
    if (nNow < nO1)
        return 0;
    if (nNow < nC1)
        nMinutes = (nNow - nO1) / 60;
    else if (nNow <= nO2)
        nMinutes = (nC1 - nO1) / 60;
    else
    {
        int nEnd = nNow < nC2 ? nNow : nC2;
        nMinutes = (nEnd - nO1) / 60 - (nO2 - nC1) / 60;
    }
    double fDivisor = double(price.m_nAvgMinuteVolume) * double(nMinutes);
    if (fDivisor == 0.0)
        return 0;
    *pfRatio = float(double(price.m_Tick.m_nVolume) / fDivisor);
    return 1;
}
}

int Gf_GetPeriodStatTitleValue(const PeriodStatRecord& record, BYTE byTitleId)
{
    switch (byTitleId)
    {
    case 6:
        return record.m_nLastPrice > 0 ? record.m_nLastPrice : 0;
    case 7:
        return record.m_nOpen;
    case 8:
        return record.m_nHigh;
    case 9:
        return record.m_nLow;
    case 10:
        return record.m_nClose;
    case 13:
        return record.m_nVolume;
    case 15:
    case 17:
        return INT32(record.m_dwAmount);
    case 18:
        return record.m_nDayPrice;
    case 24:
        return record.m_nOuterVolume;
    case 25:
        return record.m_nInnerVolume;
    case 29:
    {
        // The average price; the middle of the day's range when it lies
        // outside the range or there was no volume.
        long long nMiddle = ((long long)record.m_nHigh + record.m_nLow) / 2;
        if (record.m_nVolume == 0)
            return int(nMiddle);
        int nAverage = Gf_TruncatedRatio(double(record.m_dwAmount) * 100.0, double(record.m_nVolume));
        if (nAverage > record.m_nHigh || nAverage < record.m_nLow)
            return int(nMiddle);
        return nAverage;
    }
    case 31:
        return record.m_dwCirculation > 0
                   ? Gf_TruncatedRatio(double(record.m_nVolume) * 100.0, double(record.m_dwCirculation))
                   : 0;
    case 32:
        return record.m_nEarnings > 0 ? Gf_TruncatedRatio(double(record.m_nClose) * 100.0, double(record.m_nEarnings))
                                      : 0;
    case 33:
        return record.m_nNetAssets > 0 ? Gf_TruncatedRatio(double(record.m_nClose) * 100.0, double(record.m_nNetAssets))
                                       : 0;
    case 34:
        return record.m_nEarnings > 0 ? record.m_nEarnings : 0;
    case 35:
        return record.m_dwCirculation > 0 ? INT32(record.m_dwCirculation) : 0;
    case 36:
        return record.m_dwShareFigure > 0 ? INT32(record.m_dwShareFigure) : 0;
    case 37:
        return record.m_nNetAssets > 0 ? record.m_nNetAssets : 0;
    case 64:
        return record.m_nThirdFigure;
    default:
        return 0;
    }
}

CGoodsPriceManager::PFN_TABLE_REALLOC CGoodsPriceManager::SetTableReAlloc(PFN_TABLE_REALLOC pfnReAlloc)
{
    PFN_TABLE_REALLOC pfnOld = s_pfnTableReAlloc;
    s_pfnTableReAlloc = pfnReAlloc != NULL ? pfnReAlloc : DefaultTableReAlloc;
    return pfnOld;
}

CGoodsPriceManager::CGoodsPriceManager()
    : m_pItems(NULL), m_wCapacity(0), m_wCount(0), m_pIdMap(NULL), m_pwSlotOfGoods(NULL), m_pPeriodStats(NULL),
      m_nPeriodStatCount(0), m_byLastChangeCode(0)
{
    m_arUnlisted.SetSize(0, PRICE_UNLISTED_GROWTH);
    memset(m_wMarketBreadth, 0, sizeof(m_wMarketBreadth));
}

CGoodsPriceManager::~CGoodsPriceManager()
{
    if (GpLivePriceService == this)
        GpLivePriceService = NULL;
    delete m_pIdMap;
    free(m_pwSlotOfGoods);
    free(m_pItems);
    FreePeriodStat();
}

// --- Table ---

CGoodsPriceExItem* CGoodsPriceManager::FindItem(WORD wGoodsId) const
{
    if (m_pwSlotOfGoods == NULL)
        return NULL;
    WORD wSlot = m_pwSlotOfGoods[wGoodsId];
    return wSlot != 0 ? &m_pItems[wSlot - 1] : NULL;
}

void CGoodsPriceManager::SetIdEntry(WORD wGoodsId, CGoodsPriceExItem* pItem)
{
    m_pIdMap->SetAt(wGoodsId, pItem);
    m_pwSlotOfGoods[wGoodsId] = WORD(pItem - m_pItems + 1);
}

void CGoodsPriceManager::ResetIdEntries()
{
    // The index first: a map never exists without it.
    if (m_pwSlotOfGoods == NULL)
        m_pwSlotOfGoods = static_cast<WORD*>(malloc(GOODS_ID_COUNT * sizeof(WORD)));
    if (m_pwSlotOfGoods == NULL)
        AfxThrowMemoryException();
    memset(m_pwSlotOfGoods, 0, GOODS_ID_COUNT * sizeof(WORD));
    if (m_pIdMap == NULL)
        m_pIdMap = new CMapWordToPtr;
    m_pIdMap->RemoveAll();
    m_pIdMap->InitHashTable(Gf_GetHashTableSize(m_wCapacity, 4));
}

int CGoodsPriceManager::GetRegCount(WORD wGoodsId) const
{
    CGoodsPriceExItem* pItem = FindItem(wGoodsId);
    return pItem != NULL ? pItem->m_nRegCount : 0;
}

void CGoodsPriceManager::FreeItem(CGoodsPriceExItem* pItem)
{
    WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    pItem->m_PriceItem.m_wGoodsId = 0xFFFF;
    pItem->m_nRegCount = 0;
    pItem->m_pGoods = NULL;
    m_arFreeSlots.Add(WORD(pItem - m_pItems));
    if (m_pIdMap != NULL)
    {
        m_pIdMap->RemoveKey(wGoodsId);
        if (m_pwSlotOfGoods[wGoodsId] == WORD(pItem - m_pItems + 1))
            m_pwSlotOfGoods[wGoodsId] = 0;
    }
}

BOOL CGoodsPriceManager::GrowTable(int nMore)
{
    int nCapacity = int(m_wCount) + nMore;
    if (nCapacity > MAX_TABLE_CAPACITY)
        nCapacity = MAX_TABLE_CAPACITY;
    if (nCapacity <= int(m_wCapacity))
        return FALSE;
    void* pBlock = s_pfnTableReAlloc(m_pItems, size_t(nCapacity) * sizeof(CGoodsPriceExItem));
    if (pBlock == NULL)
        return FALSE;
    m_pItems = static_cast<CGoodsPriceExItem*>(pBlock);
    memset(static_cast<void*>(m_pItems + m_wCapacity), 0, size_t(nCapacity - m_wCapacity) * sizeof(CGoodsPriceExItem));
    m_wCapacity = WORD(nCapacity);
    RebuildIdMap();
    return TRUE;
}

void CGoodsPriceManager::RebuildIdMap()
{
    ResetIdEntries();
    for (int i = 0; i < m_wCount; ++i)
    {
        CGoodsPriceExItem& item = m_pItems[i];
        if (item.m_PriceItem.m_wGoodsId != 0xFFFF)
            SetIdEntry(item.m_PriceItem.m_wGoodsId, &item);
    }
}

int CGoodsPriceManager::SetPriceItems(const CGoodsPriceItem* pRecords, int nCount)
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > MAX_TABLE_CAPACITY - 10)
        nCount = MAX_TABLE_CAPACITY - 10;
    int nCapacity = nCount + 10;
    void* pBlock = s_pfnTableReAlloc(NULL, size_t(nCapacity) * sizeof(CGoodsPriceExItem));
    if (pBlock == NULL)
    {
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_OK | MB_ICONERROR);
        return 0;
    }
    memset(pBlock, 0, size_t(nCapacity) * sizeof(CGoodsPriceExItem));
    free(m_pItems);
    m_pItems = static_cast<CGoodsPriceExItem*>(pBlock);
    m_wCapacity = WORD(nCapacity);
    m_wCount = 0;
    m_arFreeSlots.RemoveAll();
    ResetIdEntries();

    // The new table has room for every record: nothing grows.
    AddPriceRecords(pRecords, nCount, NULL);
    return 1;
}

BOOL CGoodsPriceManager::MergePriceItems(const CGoodsPriceItem* pRecords, int nCount)
{
    // The page's goods, and every holder of one: once for each pane or bar that lists it.
    CWordArray arPage, arHolders;
    BOOL bPageShows = CollectPageGoods(GpPriceShellService, arPage, &arHolders);
    return AddPriceRecords(pRecords, nCount, bPageShows ? &arPage : NULL, bPageShows ? &arHolders : NULL);
}

BOOL CGoodsPriceManager::AddPriceRecords(const CGoodsPriceItem* pRecords, int nCount, const CWordArray* pPageIds,
                                         const CWordArray* pHolders)
{
    std::unordered_map<WORD, int> holders;
    if (pHolders != NULL)
        holders = CountHolders(*pHolders);
    const BYTE* pbyRecords = reinterpret_cast<const BYTE*>(pRecords);
    for (int i = 0; i < nCount; ++i)
    {
        CGoodsPriceItem record;
        memcpy(&record, pbyRecords + size_t(i) * sizeof(CGoodsPriceItem), sizeof(record));
        WORD wGoodsId = record.m_wGoodsId;
        if (wGoodsId == 0xFFFF)
            continue;
        if (pPageIds != NULL && !ContainsId(*pPageIds, wGoodsId))
            continue;
        CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
        if (GpAmbrosel != NULL)
            GpAmbrosel->AddToOffLineQtList(&record, pGoods);
        CGoodsPriceExItem* pItem = FindItem(wGoodsId);
        if (pItem != NULL)
        {
            // The same goods twice: one item, one more registration. Not more
            // than the page holds: a reply that comes after a later request
            // released and registered the goods again (the replies of one pane
            // overlap) would count the same holder twice, and its release
            // would then never reach the server.
            pItem->m_PriceItem = record;
            if (pHolders == NULL || pItem->m_nRegCount < holders[wGoodsId])
                pItem->m_nRegCount++;
            continue;
        }
        int nSlot;
        if (m_arFreeSlots.GetSize() > 0)
        {
            nSlot = m_arFreeSlots[0];
            m_arFreeSlots.RemoveAt(0);
        }
        else
        {
            if (m_wCount >= m_wCapacity)
            {
                int nLeft = nCount - i;
                if (!GrowTable(nLeft > 10 ? nLeft : 10))
                {
                    Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_OK | MB_ICONERROR);
                    return FALSE;
                }
            }
            nSlot = m_wCount++;
        }
        pItem = &m_pItems[nSlot];
        *pItem = CGoodsPriceExItem();
        pItem->m_PriceItem = record;
        pItem->m_nRegCount = 1;
        pItem->m_pGoods = pGoods;
        SetIdEntry(wGoodsId, pItem);
    }
    return TRUE;
}

int CGoodsPriceManager::ProcessPriceReply(const char* pReply, unsigned long nLength)
{
    const DWORD dwTotal = CheckedReplyLength(pReply, nLength, PRICE_SUBKIND_REGISTER);
    if (dwTotal == 0)
        return 0;
    int nCount = int((dwTotal - PRICE_REPLY_HEADER) / sizeof(CGoodsPriceItem));
    const CGoodsPriceItem* pRecords = reinterpret_cast<const CGoodsPriceItem*>(pReply + PRICE_REPLY_HEADER);
    int nResult = 1;
    if (m_pIdMap == NULL)
        nResult = SetPriceItems(pRecords, nCount);
    else if (!MergePriceItems(pRecords, nCount))
        nResult = 0;
    m_arUnlisted.RemoveAll();
    return nResult;
}

void CGoodsPriceManager::ReleaseGoods(WORD wGoodsId)
{
    if (DropRegistration(wGoodsId) && !ContainsId(m_arUntoldReleases, wGoodsId))
        m_arUntoldReleases.Add(wGoodsId);
}

BOOL CGoodsPriceManager::DropRegistration(WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = FindItem(wGoodsId);
    if (pItem == NULL)
        return FALSE;
    if (--pItem->m_nRegCount > 0)
        return FALSE;
    FreeItem(pItem);
    return TRUE;
}

void CGoodsPriceManager::ReleaseGoodsList(const CWordArray& arIds)
{
    for (int i = 0; i < arIds.GetSize(); ++i)
        ReleaseGoods(arIds[i]);
}

void CGoodsPriceManager::CollectUnlistedGoods(const CWordArray& arIds)
{
    if (m_pIdMap == NULL)
        return;
    POSITION pos = m_pIdMap->GetStartPosition();
    while (pos != NULL)
    {
        WORD wGoodsId = 0;
        void* p = NULL;
        m_pIdMap->GetNextAssoc(pos, wGoodsId, p);
        if (!ContainsId(arIds, wGoodsId))
            m_arUnlisted.Add(wGoodsId);
    }
}

// --- Registration ---

namespace
{
// The registration counts as one pass of DeleteAddGoods sees them: in a trial
// pass the changes go into an overlay, so that the limits can be checked before
// any real count changes.
struct RegistrationPass
{
    CGoodsPriceManager* m_pManager;
    BOOL m_bApply;
    std::unordered_map<WORD, int> m_overlay; // -1: no item

    int GetCount(WORD wGoodsId)
    {
        if (!m_bApply)
        {
            auto it = m_overlay.find(wGoodsId);
            if (it != m_overlay.end())
                return it->second;
        }
        CGoodsPriceExItem* pItem = m_pManager->FindItem(wGoodsId);
        return pItem != NULL ? pItem->m_nRegCount : -1;
    }
};
}

int CGoodsPriceManager::DeleteAddGoods(CWnd* pTarget, const CWordArray& arRelease, const CWordArray& arRegister,
                                       BOOL bReleaseUnlisted, int nMode)
{
    if (nMode == 0)
        nMode = 1;
    CPriceShellService* pShell = GpPriceShellService;
    BOOL bQuotePane = pTarget != NULL && pShell != NULL && pShell->IsQuotePane(pTarget);
    if (Gf_GetAppMode() == APPMODE_OFFLINE)
    {
        if (bQuotePane)
            pShell->RefreshOfflineQuotes(pTarget);
        return 1;
    }

    // Beside an empty pane slot the ids still name every goods the other panes
    // show: they decide the unlisted goods. Only the request's page part (the
    // verify text and the page's goods) needs a page without empty slots.
    CWordArray arPage;
    BOOL bPageShows = CollectPageGoods(pShell, arPage);

    CWordArray arReleaseAll;
    arReleaseAll.Copy(arRelease);
    if (bReleaseUnlisted)
    {
        // Without a main frame nothing tells which goods are still shown:
        // releasing every goods would stop the quotes of all of them.
        if (pShell == NULL)
            return 0;
        m_arUnlisted.RemoveAll();
        CollectUnlistedGoods(arPage);
        arReleaseAll.Append(m_arUnlisted);
    }
    // A caller that registers too has changed what it shows, and the page
    // lists its new goods; a goods the page still shows then stays registered
    // at the server though its count goes. A holder whose registration reply
    // has not come yet has not counted its goods: its release would otherwise
    // take the count of another holder of the same goods (a list switched
    // before its reply, beside a chart of one of its goods) and stop that
    // goods' prices; the late reply counts it again. A plain release (a
    // window that closes) is made while its holder may still list the goods.
    std::unordered_set<WORD> stillShown;
    if (arRegister.GetSize() > 0)
        stillShown.insert(arPage.GetData(), arPage.GetData() + arPage.GetSize());
    if (!bPageShows)
        arPage.RemoveAll();
    if (arReleaseAll.GetSize() == 0 && arRegister.GetSize() == 0)
        return 1;
    // Goods freed without a request go with this one, as far as its limit leaves
    // room; a goods registered again is no release any more.
    CWordArray arUntold;
    for (int i = 0; i < m_arUntoldReleases.GetSize(); ++i)
    {
        const WORD wGoodsId = m_arUntoldReleases[i];
        if (ContainsId(arRegister, wGoodsId) || FindItem(wGoodsId) != NULL || ContainsId(arReleaseAll, wGoodsId))
            continue;
        if (arReleaseAll.GetSize() < PRICE_MAX_REQUEST_GOODS)
            arReleaseAll.Add(wGoodsId);
        else
            arUntold.Add(wGoodsId);
    }

    // Two passes of the same rules: the first only plans (counts untouched),
    // the second, once the limits allow the request and its buffer is there,
    // changes the counts. Both give the same lists.
    CWordArray arSendRelease, arSendRegister;
    size_t nVerifyLength = bPageShows ? strlen(GpchVerifyGoods) + 1 : 0;
    unsigned long nLength = 0;
    char* pRequest = NULL;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        RegistrationPass pass;
        pass.m_pManager = this;
        pass.m_bApply = nPass == 1;
        arSendRelease.RemoveAll();
        arSendRegister.RemoveAll();
        for (int i = 0; i < arReleaseAll.GetSize(); ++i)
        {
            WORD wGoodsId = arReleaseAll[i];
            // A goods of the index ticker stays registered.
            if (pShell != NULL && !pShell->IsGoodsAbsent(wGoodsId))
                continue;
            int nCount = pass.GetCount(wGoodsId);
            if (nCount < 0)
            {
                if (stillShown.count(wGoodsId) == 0)
                    arSendRelease.Add(wGoodsId);
                continue;
            }
            --nCount;
            if (nCount <= 0 && stillShown.count(wGoodsId) == 0)
                arSendRelease.Add(wGoodsId);
            if (pass.m_bApply)
                DropRegistration(wGoodsId);
            else
                pass.m_overlay[wGoodsId] = nCount <= 0 ? -1 : nCount;
        }
        for (int i = 0; i < arRegister.GetSize(); ++i)
        {
            WORD wGoodsId = arRegister[i];
            int nCount = pass.GetCount(wGoodsId);
            if (nCount < 0)
            {
                arSendRegister.Add(wGoodsId);
                continue;
            }
            if (pass.m_bApply)
                FindItem(wGoodsId)->m_nRegCount++;
            else
                pass.m_overlay[wGoodsId] = nCount + 1;
        }

        if (nPass == 1)
            break;
        if (arSendRelease.GetSize() == 0 && arSendRegister.GetSize() == 0)
            continue; // nothing to send: apply the counts, no limit to check
        if (arSendRelease.GetSize() > PRICE_MAX_REQUEST_GOODS || arSendRegister.GetSize() > PRICE_MAX_REQUEST_GOODS)
        {
            ShowLimitMessage(PRICE_TEXT_TOO_MANY_REQUESTED);
            return 0;
        }
        if (bPageShows && arPage.GetSize() > PRICE_MAX_PAGE_GOODS)
        {
            ShowLimitMessage(PRICE_TEXT_TOO_MANY_SHOWN);
            return 0;
        }
        // A request that cannot be made fails before any count changes.
        if (GpKelvora == NULL)
            return 0;
        nLength = 2 + 2 + 2 * arSendRelease.GetSize() + 2 + 2 * arSendRegister.GetSize();
        if (bPageShows)
            nLength += (unsigned long)nVerifyLength + 2 + 2 * arPage.GetSize();
        pRequest = static_cast<char*>(NetMemAlloc(nLength, 1));
        if (pRequest == NULL)
            return 0;
    }

    if (pRequest == NULL)
    {
        // Nothing to send: only the counts changed.
        if (nMode == 2 && bQuotePane)
            pShell->RefreshQuotes(pTarget);
        return 1;
    }
    m_arUntoldReleases.Copy(arUntold);

    char* p = pRequest;
    *p++ = char(PRICE_REQUEST_KIND);
    *p++ = char(PRICE_SUBKIND_REGISTER);
    PutWordList(p, arSendRelease);
    PutWordList(p, arSendRegister);
    if (bPageShows)
    {
        memcpy(p, GpchVerifyGoods, nVerifyLength);
        p += nVerifyLength;
        PutWordList(p, arPage);
    }
    return SendPriceRequest(bQuotePane ? pTarget : NULL, pRequest, nLength, bQuotePane ? nMode : 1);
}

int CGoodsPriceManager::SendPriceRequest(CWnd* pQuotePane, char* pRequest, unsigned long nLength, int nMode)
{
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    int nResult = KELVORA_NOT_SENT;
    if (GpKelvora != NULL)
    {
        if (pQuotePane != NULL)
            nResult = GpKelvora->SendReq(pQuotePane, pRequest, nLength, pReply, nReplyLength, 0, nMode);
        else
            nResult = GpKelvora->SendReq(NULL, pRequest, nLength, pReply, nReplyLength, 20, 1);
    }
    NetMemFree(pRequest);
    if (nResult != KELVORA_OK)
        return 0;
    if (pQuotePane != NULL && nMode != 1)
        return 1; // the pane applies the reply when it comes
    return ProcessPriceReply(pReply, nReplyLength);
}

int CGoodsPriceManager::RequestAllPaneGoods()
{
    if (Gf_GetAppMode() == APPMODE_OFFLINE || GpPriceShellService == NULL)
        return 0;
    CWordArray arPage;
    if (!CollectPageGoods(GpPriceShellService, arPage))
        return 0;
    // A new session: the server holds only what this request registers.
    m_arUntoldReleases.RemoveAll();
    int nPage = arPage.GetSize();
    size_t nVerifyLength = strlen(GpchVerifyGoods) + 1;
    unsigned long nExpected = 2 + 2 + 2 + 2 * nPage + (unsigned long)nVerifyLength + 2 + 2 * nPage;
    char* pRequest = static_cast<char*>(NetMemAlloc(nExpected, 1));
    if (pRequest == NULL)
        return 0;
    char* p = pRequest;
    *p++ = char(PRICE_REQUEST_KIND);
    *p++ = char(PRICE_SUBKIND_REGISTER);
    PutWord(p, 0);
    PutWordList(p, arPage);
    memcpy(p, GpchVerifyGoods, nVerifyLength);
    p += nVerifyLength;
    PutWordList(p, arPage);
    unsigned long nBuilt = (unsigned long)(p - pRequest);
    if (nBuilt != nExpected)
        AfxMessageBox(PRICE_TEXT_CALCULATE_ERROR, MB_OK);
    if (!SendPriceRequest(NULL, pRequest, nBuilt, 1))
        return 0;
    // The reply's merge counted every goods shown once more, though the panes
    // registered nothing new: each count becomes what the panes hold (one for each
    // pane or bar that lists the goods), so that their later releases reach 0.
    CWordArray arListed;
    GpPriceShellService->GetPageGoodsIds(arListed);
    for (const auto& entry : CountHolders(arListed))
    {
        CGoodsPriceExItem* pItem = FindItem(entry.first);
        if (pItem != NULL)
            pItem->m_nRegCount = entry.second;
    }
    return 1;
}

// --- Title values and period statistics ---

int CGoodsPriceManager::RequestTitleData(CWnd* pTarget, const CWordArray& arGoodsIds, const CByteArray& arTitleIds,
                                         char* pBuffer, unsigned long nCapacity, unsigned long* pnCopied)
{
    if (pnCopied != NULL)
        *pnCopied = 0;
    if (GpKelvora == NULL || arGoodsIds.GetSize() > 0xFFFF || arTitleIds.GetSize() > 0xFF)
        return 0;
    unsigned long nLength = 2 + 2 + 2 * arGoodsIds.GetSize() + 1 + arTitleIds.GetSize();
    char* pRequest = static_cast<char*>(NetMemAlloc(nLength, 1));
    if (pRequest == NULL)
        return 0;
    char* p = pRequest;
    *p++ = char(PRICE_REQUEST_KIND);
    *p++ = char(PRICE_SUBKIND_TITLES);
    PutWordList(p, arGoodsIds);
    *p++ = char(arTitleIds.GetSize());
    for (int i = 0; i < arTitleIds.GetSize(); ++i)
        *p++ = char(arTitleIds[i]);
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    int nResult = GpKelvora->SendReq(pTarget, pRequest, nLength, pReply, nReplyLength, 50, 1);
    NetMemFree(pRequest);
    if (nResult != KELVORA_OK)
        return 0;
    return TakeTitleReply(pReply, nReplyLength, pBuffer, nCapacity, pnCopied);
}

int CGoodsPriceManager::TakeTitleReply(const char* pReply, unsigned long nReplyLength, char* pBuffer,
                                       unsigned long nCapacity, unsigned long* pnCopied)
{
    if (pnCopied != NULL)
        *pnCopied = 0;
    const DWORD dwTotal = CheckedReplyLength(pReply, nReplyLength, PRICE_SUBKIND_TITLES);
    if (dwTotal == 0)
        return 0;
    unsigned long nPayload = dwTotal - PRICE_REPLY_HEADER;
    if (nPayload > nCapacity)
        nPayload = nCapacity;
    if (pBuffer == NULL)
        nPayload = 0;
    if (nPayload > 0)
        memcpy(pBuffer, pReply + PRICE_REPLY_HEADER, nPayload);
    if (pnCopied != NULL)
        *pnCopied = nPayload;
    return 1;
}

int CGoodsPriceManager::RequestPeriodStat(CWnd* pTarget, INT32 nStartTime, INT32 nEndTime, const CWordArray& arGoodsIds)
{
    FreePeriodStat();
    int nCount = arGoodsIds.GetSize();
    if (nCount > 0xFFFF)
        nCount = 0xFFFF;
    m_pPeriodStats = static_cast<PeriodStatRecord*>(calloc(size_t(nCount > 0 ? nCount : 1), sizeof(PeriodStatRecord)));
    // A request that is not sent is a failure, whatever kept it back.
    if (m_pPeriodStats == NULL)
        return 0;
    if (GpKelvora == NULL)
        return 0;
    unsigned long nLength = 12 + 2 * (unsigned long)nCount;
    char* pRequest = static_cast<char*>(NetMemAlloc(nLength, 1));
    if (pRequest == NULL)
        return 0;
    char* p = pRequest;
    *p++ = char(PRICE_REQUEST_KIND);
    *p++ = char(PRICE_SUBKIND_PERIODSTAT);
    PutDword(p, DWORD(nStartTime));
    PutDword(p, DWORD(nEndTime));
    PutWord(p, WORD(nCount));
    for (int i = 0; i < nCount; ++i)
        PutWord(p, arGoodsIds[i]);
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    int nResult = GpKelvora->SendReq(pTarget, pRequest, nLength, pReply, nReplyLength, 20, 1);
    NetMemFree(pRequest);
    if (nResult != KELVORA_OK)
        return 0;
    return TakePeriodStatReply(pReply, nReplyLength, nCount);
}

int CGoodsPriceManager::TakePeriodStatReply(const char* pReply, unsigned long nReplyLength, int nCount)
{
    // The statistics hold nCount records, filled by the reply alone.
    FreePeriodStat();
    if (nCount < 0)
        nCount = 0;
    m_pPeriodStats = static_cast<PeriodStatRecord*>(calloc(size_t(nCount > 0 ? nCount : 1), sizeof(PeriodStatRecord)));
    if (m_pPeriodStats == NULL)
        return 0;
    const DWORD dwTotal = CheckedReplyLength(pReply, nReplyLength, PRICE_SUBKIND_PERIODSTAT);
    if (dwTotal == 0)
        return 0;
    // Only whole records that came are kept: a zero-filled record would pass
    // for goods 0.
    unsigned long nRecords = (dwTotal - PRICE_REPLY_HEADER) / PERIOD_STAT_RECORD_SIZE;
    if (nRecords > (unsigned long)nCount)
        nRecords = nCount;
    memcpy(m_pPeriodStats, pReply + PRICE_REPLY_HEADER, nRecords * PERIOD_STAT_RECORD_SIZE);
    m_nPeriodStatCount = int(nRecords);
    return 1;
}

void CGoodsPriceManager::FreePeriodStat()
{
    free(m_pPeriodStats);
    m_pPeriodStats = NULL;
    m_nPeriodStatCount = 0;
}

PeriodStatRecord* CGoodsPriceManager::FindPeriodStat(WORD wGoodsId) const
{
    for (int i = 0; i < m_nPeriodStatCount; ++i)
    {
        if (m_pPeriodStats[i].m_wGoodsId == wGoodsId)
            return &m_pPeriodStats[i];
    }
    return NULL;
}

PeriodStatRecord* CGoodsPriceManager::GetPeriodStat(int nPosition) const
{
    if (nPosition < 1 || nPosition > m_nPeriodStatCount)
        return NULL;
    return &m_pPeriodStats[nPosition - 1];
}

int CGoodsPriceManager::GetPeriodStatValue(WORD wGoodsId, BYTE byTitleId, int* pnValue) const
{
    const PeriodStatRecord* pRecord = FindPeriodStat(wGoodsId);
    int nValue = pRecord != NULL ? Gf_GetPeriodStatTitleValue(*pRecord, byTitleId) : 0;
    *pnValue = nValue;
    return (byTitleId == 10 && nValue == 0) ? 0 : 1;
}

int CGoodsPriceManager::ComparePeriodStat(WORD wGoodsA, WORD wGoodsB, BYTE byTitleId, BOOL bDescending) const
{
    int nA = 0, nB = 0;
    GetPeriodStatValue(wGoodsA, byTitleId, &nA);
    GetPeriodStatValue(wGoodsB, byTitleId, &nB);
    int nOrder = nA < nB ? -1 : (nA > nB ? 1 : 0);
    return bDescending ? -nOrder : nOrder;
}

// --- Items ---

CGoodsPriceExItem* CGoodsPriceManager::GetGoodsPriceExItem(WORD wGoodsId)
{
    if (Gf_GetAppMode() == APPMODE_ONLINE)
    {
        CGoodsPriceExItem* pItem = FindItem(wGoodsId);
        return (pItem != NULL && pItem->m_pGoods != NULL) ? pItem : NULL;
    }
    if (GpAmbrosel == NULL)
        return NULL;
    tag_GoodsInfo* pInfo = GpAmbrosel->GetCommodityInfo(wGoodsId);
    if (pInfo == NULL || pInfo->pPriceItem == NULL)
        return NULL;
    m_scratchItem.m_PriceItem.m_wGoodsId = wGoodsId;
    m_scratchItem.m_PriceItem.m_byPriceUnit = pInfo->pPriceItem->m_byPriceUnit;
    m_scratchItem.m_PriceItem.m_byDecimals = pInfo->pPriceItem->m_byDecimals;
    m_scratchItem.m_pGoods = pInfo->pMainInfo;
    return &m_scratchItem;
}

int CGoodsPriceManager::GetTitleValue(WORD wGoodsId, BYTE byTitleId, int* pnValue)
{
    *pnValue = 0;
    if (m_pIdMap == NULL)
        return 0;
    CGoodsPriceExItem* pItem = GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL)
        return 0;
    pItem->GetTitleValue(byTitleId, pnValue);
    return (byTitleId == 10 && *pnValue == 0) ? 0 : 1;
}

int CGoodsPriceManager::GetTitleValues(WORD wGoodsId, const CByteArray& arTitleIds, int* pnValues)
{
    return GetTitleValueList(wGoodsId, arTitleIds.GetData(), arTitleIds.GetSize(), pnValues);
}

int CGoodsPriceManager::GetTitleValueList(WORD wGoodsId, const BYTE* pbyTitleIds, int nCount, int* pnValues)
{
    CGoodsPriceExItem* pItem = GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL)
    {
        for (int i = 0; i < nCount; ++i)
            pnValues[i] = 0;
        return 0;
    }
    for (int i = 0; i < nCount; ++i)
        pItem->GetTitleValue(pbyTitleIds[i], &pnValues[i]);
    return 1;
}

int CGoodsPriceManager::CompareLastPrice(WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL)
        return 0;
    INT32 nLast = pItem->m_PriceItem.m_Tick.m_nPrice;
    INT32 nPrevious = pItem->m_PriceItem.m_nLastPrices[0];
    return nLast > nPrevious ? 1 : (nLast < nPrevious ? -1 : 0);
}

int CGoodsPriceManager::GetTradeTime(WORD wGoodsId, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2)
{
    CGoodsPriceExItem* pItem = GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL || pItem->m_pGoods == NULL || GpExchangeManager == NULL)
        return 0;
    return GpExchangeManager->GetTradeTime(pItem->m_pGoods->m_byExchange, pwOpen1, pwClose1, pwOpen2, pwClose2);
}

BYTE CGoodsPriceManager::GetExchangeKind(WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL || pItem->m_pGoods == NULL || GpExchangeManager == NULL)
        return 0xFF;
    return GpExchangeManager->GetExchangeKind(pItem->m_pGoods->m_byExchange);
}

int CGoodsPriceManager::GetTitleTexts(WORD wGoodsId, const CByteArray& arTitleIds, CStringArray& arTexts) const
{
    if (GpGoodsManager == NULL)
        return 0;
    return GpGoodsManager->GetTitleTexts(wGoodsId, arTitleIds, arTexts);
}

void CGoodsPriceManager::ApplyToExchanges(const BYTE* pbyMask, void (CGoodsPriceExItem::*pfnApply)())
{
    for (int i = 0; i < m_wCount; ++i)
    {
        CGoodsPriceExItem& item = m_pItems[i];
        if (item.m_PriceItem.m_wGoodsId == 0xFFFF || item.m_pGoods == NULL)
            continue;
        BYTE byExchange = item.m_pGoods->m_byExchange;
        if (byExchange < 64 && (pbyMask[byExchange / 8] & (1 << (byExchange % 8))) != 0)
            (item.*pfnApply)();
    }
}

int CGoodsPriceManager::OnMarketClear(const BYTE* pbyMask)
{
    ApplyToExchanges(pbyMask, &CGoodsPriceExItem::ClearQuote);
    return 1;
}

int CGoodsPriceManager::OnMarketClose(const BYTE* pbyMask)
{
    ApplyToExchanges(pbyMask, &CGoodsPriceExItem::SetClosed);
    return 1;
}

int CGoodsPriceManager::GetVolumeRatio(WORD wGoodsId, float* pfRatio)
{
    *pfRatio = 0.0f;
    CGoodsPriceExItem* pItem = GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL || pItem->m_pGoods == NULL)
        return 0;
    return ComputeVolumeRatio(pItem->m_PriceItem, *pItem->m_pGoods, pfRatio);
}

int CGoodsPriceManager::GetOffLineVolumeRatio(WORD wGoodsId, float* pfRatio)
{
    *pfRatio = 0.0f;
    if (GpAmbrosel == NULL)
        return 0;
    tag_GoodsInfo* pInfo = GpAmbrosel->GetCommodityInfo(wGoodsId);
    if (pInfo == NULL || pInfo->pPriceItem == NULL || pInfo->pMainInfo == NULL)
        return 0;
    return ComputeVolumeRatio(*pInfo->pPriceItem, *pInfo->pMainInfo, pfRatio);
}

// --- Market breadth ---

BOOL CGoodsPriceManager::SetMarketBreadth(BYTE byEntry, WORD wRising, WORD wFalling, WORD wUnchanged)
{
    if (byEntry >= PRICE_BREADTH_ENTRIES)
        return FALSE;
    m_wMarketBreadth[byEntry][0] = wRising;
    m_wMarketBreadth[byEntry][1] = wFalling;
    m_wMarketBreadth[byEntry][2] = wUnchanged;
    m_byLastChangeCode = PRICE_CHANGE_BREADTH;
    return TRUE;
}

BOOL CGoodsPriceManager::GetMarketBreadth(BYTE byEntry, WORD* pwRising, WORD* pwFalling, WORD* pwUnchanged) const
{
    const BOOL bValid = byEntry < PRICE_BREADTH_ENTRIES;
    *pwRising = bValid ? m_wMarketBreadth[byEntry][0] : 0;
    *pwFalling = bValid ? m_wMarketBreadth[byEntry][1] : 0;
    *pwUnchanged = bValid ? m_wMarketBreadth[byEntry][2] : 0;
    return bValid;
}
