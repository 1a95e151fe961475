/*
 * Turns pushed packets into calls on a sink and keeps no state between calls. Gf_WalkQuotePacket
 * steps through the records of a quote body, has the sink decode each and, while the goods are
 * wanted, passes the result on to the merge, the ticker and the page in that order.
 * Gf_HandleServiceMessage picks one action by type and drops records too short for it.
 * Gf_CopyServicePacket makes a zero-terminated copy of a packet whose stated length fits the
 * readable bytes.
 */
#include "ReceiveDispatch.h"
#include "Time.h"

#include <new>
#include <string.h>

const char* const SERVICE_EXIT_REQUEST_TEXT = "请立即退出系统！";
const char* const SERVICE_SHUTDOWN_TEXT = "服务器已退出!";

namespace
{
inline WORD ReadU16(const BYTE* p)
{
    // Joined byte by byte, low byte first, so p may have any alignment: 34 12 (hex) gives 0x1234.
    return WORD(p[0] | (p[1] << 8));
}

inline DWORD ReadU32(const BYTE* p)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

inline bool IsMarketStats(BYTE byType)
{
    return (byType >= 41 && byType <= 48) || byType == QUOTE_RECORD_MARKET_STATS;
}

// A text of at most nLength bytes, ending at its zero byte.
CString TextOf(const BYTE* p, size_t nLength)
{
    // The search stops after nLength bytes, so a text without a zero is taken whole and not read
    // beyond its end.
    const void* pZero = memchr(p, 0, nLength);
    size_t n = pZero != NULL ? size_t(static_cast<const BYTE*>(pZero) - p) : nLength;
    return CString(reinterpret_cast<const char*>(p), int(n));
}
}

int Gf_WalkQuotePacket(const BYTE* pBody, size_t nLength, CQuoteWalkSink& sink)
{
    if (pBody == NULL || nLength < QUOTE_BODY_FIRST_TYPE)
        return 0;
    // The packet's own end offset counts only up to the readable length: an end of 40 in a 30-byte
    // body becomes 30.
    size_t nEnd = ReadU16(pBody);
    if (nEnd > nLength)
        nEnd = nLength;
    const BYTE byFirst = pBody[5];
    // A market-wide first record goes to the page whole, once.
    if (IsMarketStats(byFirst))
    {
        // Types 41 to 48 need an end of at least 6 + 864 = 870. Type 52 has no fixed size here, so
        // only the type byte itself must be present.
        size_t nNeed = byFirst == QUOTE_RECORD_MARKET_STATS ? 0 : MARKET_STATS_RECORD_SIZE;
        if (QUOTE_BODY_FIRST_TYPE + nNeed <= nEnd)
            sink.PageReceive(PACKET_CLASS_QUOTES, byFirst, const_cast<BYTE*>(pBody + QUOTE_BODY_FIRST_TYPE));
        return 0;
    }
    // Unlike the statistics above, a clear or close record does not end the walk: the page gets it
    // if the end is at least 14, and the loop below then decodes it as well.
    if (byFirst == QUOTE_RECORD_MARKET_CLEAR || byFirst == QUOTE_RECORD_MARKET_CLOSE)
    {
        if (QUOTE_BODY_FIRST_TYPE + MARKET_MASK_RECORD_SIZE <= nEnd)
            sink.PageReceive(PACKET_CLASS_QUOTES, byFirst, const_cast<BYTE*>(pBody + QUOTE_BODY_FIRST_TYPE));
    }
    const BYTE byClass = pBody[2];
    const WORD wGoodsId = ReadU16(pBody + 3);
    // Records nothing would follow are only decoded; the answer can change only
    // by a call out of the walk.
    BOOL bWanted = sink.WantsRecordsOf(wGoodsId);
    // The goods' item from the record before: any call out may grow the table.
    CGoodsPriceExItem* pKnown = NULL;
    int nPassed = 0;
    // At the top of the loop p stands on a type byte; 5 is that of the first record.
    size_t p = 5;
    bool bAfterRun = false;
    while (p < nEnd)
    {
        // A run needs the item of an earlier record. After a run, one record must go through
        // ReceiveQuoteRecord before the next run is tried, since the run stopped at a record it
        // could not take.
        if (!bWanted && pKnown != NULL && !bAfterRun)
        {
            // The plain records that follow, in one go; the record a run stops
            // at is decoded on its own.
            size_t nUsed = 0;
            const int nRun = sink.ReceivePlainRecords(pKnown, pBody + p, nEnd - p, &nUsed);
            if (nRun > 0)
            {
                nPassed += nRun;
                p += nUsed;
                bAfterRun = true;
                continue;
            }
        }
        bAfterRun = false;
        const BYTE byType = pBody[p];
        if (byType == QUOTE_RECORD_INVALIDATE)
        {
            // The period to drop: the first two data bytes of the packet's first record.
            if (nEnd < QUOTE_BODY_FIRST_VALUE)
                break;
            // The cast to short keeps the sign: bytes FF FF give period -1.
            sink.InvalidateGoods(wGoodsId, short(ReadU16(pBody + QUOTE_BODY_FIRST_TYPE)));
            bWanted = sink.WantsRecordsOf(wGoodsId);
            pKnown = NULL;
        }
        // The type byte is not counted: with nEnd 20 and p at 5, the decoder may read 14 bytes.
        const size_t nData = nEnd - p - 1;
        int nSize = 0;
        CGoodsPriceExItem* pItem =
            sink.ReceiveQuoteRecord(byClass, byType, wGoodsId, pBody + p + 1, int(nData), &nSize, &pKnown);
        if (pItem == NULL)
        {
            // The goods list changed: the page follows it, the record read from the goods id on.
            const bool bFirst = p == QUOTE_BODY_FIRST_TYPE - 1;
            if (bFirst && byType == QUOTE_RECORD_GOODS_REMOVED)
                sink.PageReceive(PACKET_CLASS_QUOTES, byType, const_cast<BYTE*>(pBody + 3));
            else if (bFirst && byType == QUOTE_RECORD_GOODS_ADDED && nData >= GOODS_ADDED_CODE_SIZE)
                sink.PageReceive(PACKET_CLASS_QUOTES, byType, const_cast<BYTE*>(pBody + 3));
            break;
        }
        if (bWanted)
        {
            sink.MergeRealTimeData(byClass, byType, wGoodsId, -1);
            sink.SetStockBarQuote(byType, pItem, 1, 0);
            sink.PageReceive(PACKET_CLASS_QUOTES, byType, pItem);
            bWanted = sink.WantsRecordsOf(wGoodsId);
            pKnown = NULL;
        }
        ++nPassed;
        // The record is already counted, but a size outside the remaining data gives no position
        // for the next one.
        if (nSize < 0 || size_t(nSize) > nData)
            break;
        // The added 1 is the type byte, so the walk moves on even after a record without data.
        p += size_t(nSize) + 1;
    }
    return nPassed;
}

CString Gf_RightsChangeList(const BYTE* pbyKinds, size_t nCount)
{
    CString strList;
    for (size_t i = 0; i < nCount; ++i)
    {
        // Other bytes add nothing and the order is kept: 'C', 0, 'N' gives the first and the third
        // text, without a separator.
        switch (pbyKinds[i])
        {
        case 'C':
            strList += "<交易所>";
            break;
        case 'F':
            strList += "<固定画面>";
            break;
        case 'N':
            strList += "<新闻来源>";
            break;
        default:
            break;
        }
    }
    return strList;
}

BOOL Gf_IsValidClockTime(const SYSTEMTIME& st)
{
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999 || st.wDay < 1)
        return FALSE;
    // Reached only with a month of 1 to 12; the upper limit for the day depends on month and year,
    // so 30 February fails.
    return st.wDay <= AfxGetDaysInMonth(st.wYear, st.wMonth);
}

int Gf_HandleServiceMessage(BYTE byType, const BYTE* pData, size_t nLength, CServiceMessageSink& sink)
{
    // A null record counts as an empty one, which the length checks of the fixed-size types then
    // drop.
    if (pData == NULL)
        nLength = 0;
    switch (byType)
    {
    case SERVICE_CLOCK:
    {
        if (nLength < SERVICE_CLOCK_SIZE || !sink.IsClockSettingOn())
            break;
        SYSTEMTIME st;
        // SYSTEMTIME is eight WORDs in a row, so the 16 bytes fill it in field order: E8 07 at the
        // start gives the year 2024.
        WORD* pwFields = &st.wYear;
        for (int i = 0; i < 8; ++i)
            pwFields[i] = ReadU16(pData + 2 * i);
        if (Gf_IsValidClockTime(st))
            sink.SetLocalClock(st);
        break;
    }
    case SERVICE_RIGHTS:
        if (nLength < SERVICE_RIGHTS_SIZE)
            break;
        sink.ShowNotice(SERVICE_RIGHTS, sink.FormatRightsNotice(Gf_RightsChangeList(pData, SERVICE_RIGHTS_SIZE)));
        break;
    case SERVICE_NOTICE:
        sink.ShowNotice(SERVICE_NOTICE, TextOf(pData, nLength));
        break;
    case SERVICE_EXIT_REQUEST:
        sink.ShowServerMessageLater(SERVICE_EXIT_REQUEST, SERVICE_EXIT_REQUEST_TEXT);
        break;
    case SERVICE_BREADTH:
        if (nLength < SERVICE_BREADTH_SIZE)
            break;
        sink.SetMarketBreadth(pData[0], ReadU16(pData + 1), ReadU16(pData + 3), ReadU16(pData + 5));
        break;
    case SERVICE_SHUTDOWN:
    {
        CString strText = TextOf(pData, nLength);
        // Only an exact match tells the sink that the server has exited, and it does so before the
        // message is handed over. Any other text is just shown.
        if (strText == SERVICE_SHUTDOWN_TEXT)
            sink.OnServerExited();
        sink.ShowServerMessageLater(SERVICE_SHUTDOWN, strText);
        break;
    }
    default:
        break;
    }
    return 1;
}

DWORD Gf_PacketBodyLength(const BYTE* pPacket)
{
    return ReadU32(pPacket + 4);
}

BYTE* Gf_CopyServicePacket(const BYTE* pPacket, size_t nAvailable, size_t* pnBodyLength)
{
    if (pPacket == NULL || nAvailable < PACKET_HEADER_SIZE)
        return NULL;
    const DWORD dwBody = Gf_PacketBodyLength(pPacket);
    // Subtracting cannot wrap, because the header size was checked above; adding 10 to a huge
    // stated length could.
    if (dwBody > nAvailable - PACKET_HEADER_SIZE)
        return NULL;
    // Four bytes go before the body and a zero after it: a body of 20 takes 25 bytes, with the
    // zero at index 24.
    BYTE* pCopy = new (std::nothrow) BYTE[size_t(dwBody) + 5];
    if (pCopy == NULL)
        return NULL;
    pCopy[0] = 0;
    pCopy[1] = 0;
    pCopy[2] = pPacket[0];
    pCopy[3] = pPacket[1];
    memcpy(pCopy + 4, pPacket + PACKET_HEADER_SIZE, dwBody);
    pCopy[4 + size_t(dwBody)] = 0;
    *pnBodyLength = dwBody;
    return pCopy;
}
