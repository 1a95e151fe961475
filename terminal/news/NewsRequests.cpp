// The news requests of the news database manager (kind 'f'): one routine that
// sends them and checks the replies, the title query of a day range, the news
// sources and the server's day list.
#include "NewsManager.h"

#include "BoundedReader.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "Portvale.h"
#include "StringArray.h"

#include <string.h>

namespace
{
const BYTE NEWS_KIND = 'f';
// The payload begins at offset 10: kind, sub-kind, two skipped bytes, the four-byte total and two
// more bytes come before it.
const int NEWS_REPLY_HEAD = 10;
// The total counts two bytes after the payload.
const int NEWS_REPLY_TAIL = 2;
const int NEWS_SYNC_TIMEOUT = 20;

// A request block of the request library, given back when it goes out of scope.
class CRequestBlock
{
public:
    // The allocation can yield NULL, so users test Get() before writing. A copy would hold the
    // same pointer and give it back twice; keep a block local to its scope.
    explicit CRequestBlock(int nLength) : m_p(static_cast<BYTE*>(NetMemAlloc(nLength, 1))) {}
    ~CRequestBlock() { NetMemFree(m_p); }
    BYTE* Get() const { return m_p; }

private:
    BYTE* m_p;
};

// Without the program object there is no right either, so the title query is refused before
// anything is built.
BOOL HasNewsRight()
{
    return GpPortvale != NULL && GpPortvale->HaveNewsRight() != 0;
}

// A text field read up to its zero or its end.
int FieldLength(const char* pszField, int nFieldSize)
{
    return (int)strnlen(pszField, nFieldSize);
}
} // namespace

// Checks the head and returns the payload length, or -3 for a reply that is short, of another
// kind, or claims more bytes than were received. A total of 22 gives 22 - 10 - 2 = 10. Totals of
// 11 and 12 pass and give -1 and 0, so callers must treat every result up to zero as no payload
// and only -3 as an error.
int CNewsManager::NewsReplyPayload(const BYTE* pReply, unsigned long nReceived, BYTE bySubKind)
{
    CBoundedReader reader(pReply, pReply != NULL ? nReceived : 0);
    BYTE byKind = 0, bySub = 0;
    DWORD dwTotal = 0;
    if (!reader.ReadU8(byKind) || !reader.ReadU8(bySub) || !reader.Skip(2) || !reader.ReadU32(dwTotal))
        return -3;
    if (byKind != NEWS_KIND || bySub != bySubKind || dwTotal < NEWS_REPLY_HEAD + 1 || dwTotal > nReceived)
        return -3;
    return (int)dwTotal - NEWS_REPLY_HEAD - NEWS_REPLY_TAIL;
}

// Mode 1 waits for the reply and returns its payload length; mode 2 returns 0 once the request is
// sent and leaves the destination untouched. A zero can therefore mean sent, empty reply or
// unknown mode. Failures are -2 for sending, -3 for a bad reply and -4 for a payload that does not
// fit.
int CNewsManager::SendNewsRequest(CWnd* pWnd, BYTE* pRequest, int nRequestLength, BYTE* pDestination,
                                  int nDestinationSize, BYTE bySubKind, int nMode)
{
    if (nMode != 1 && nMode != 2)
        return 0;
    if (GpKelvora == NULL || pRequest == NULL || nRequestLength <= 0)
        return -2;
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    if (nMode == 2)
    {
        const int nSent =
            GpKelvora->SendReq(pWnd, reinterpret_cast<char*>(pRequest), nRequestLength, pReply, nReplyLength, 0, 2);
        if (nSent != KELVORA_OK)
            return -2;
        m_nAsyncRequestsSent++;
        return 0;
    }
    if (GpKelvora->SendReq(pWnd, reinterpret_cast<char*>(pRequest), nRequestLength, pReply, nReplyLength,
                           NEWS_SYNC_TIMEOUT, 1) != KELVORA_OK)
        return -2;
    return ReadNewsReply(reinterpret_cast<const BYTE*>(pReply), nReplyLength, bySubKind, pDestination,
                         nDestinationSize);
}

int CNewsManager::ReadNewsReply(const BYTE* pReply, unsigned long nReceived, BYTE bySubKind, BYTE* pDestination,
                                int nDestinationSize)
{
    const int nPayload = NewsReplyPayload(pReply, nReceived, bySubKind);
    if (nPayload == -3 || nPayload <= 0)
        return nPayload == -3 ? -3 : 0;
    // A payload that is too long is refused whole, never cut, so the destination holds either all
    // of it or nothing new.
    if (pDestination == NULL || nPayload > nDestinationSize)
        return -4;
    memcpy(pDestination, pReply + NEWS_REPLY_HEAD, nPayload);
    return nPayload;
}

int CNewsManager::RequestDayTitles(CWnd* pWnd, const NewsQueryRecord* pQuery, BYTE* pDestination, int nDestinationSize,
                                   int nMode)
{
    if (pQuery == NULL || !HasNewsRight())
        return -1;
    const int nExpression = FieldLength(pQuery->expression, sizeof(pQuery->expression));
    const int nKeyword = FieldLength(pQuery->keyword, sizeof(pQuery->keyword));
    const int nCode = FieldLength(pQuery->code, sizeof(pQuery->code));
    // The 14 bytes are kind, sub-kind, two dates of four bytes, a zero byte and one length byte
    // for each of three texts. With expression "ALL", no keyword and a six-character code the
    // block is 14 + 3 + 0 + 6 = 23 bytes. This sum must match what the loop below writes.
    const int nLength = 14 + nExpression + nKeyword + nCode;
    CRequestBlock block(nLength);
    BYTE* p = block.Get();
    if (p == NULL)
        return -2;
    p[0] = NEWS_KIND;
    p[1] = 1;
    // The dates lie at offsets 2 and 6, which are not aligned for INT32, hence the byte copies.
    memcpy(p + 2, &pQuery->dateFrom, 4);
    memcpy(p + 6, &pQuery->dateTo, 4);
    p[10] = 0;
    int nOffset = 11;
    const struct
    {
        const char* pText;
        int nLength;
    } texts[] = {{pQuery->expression, nExpression}, {pQuery->keyword, nKeyword}, {pQuery->code, nCode}};
    for (const auto& text : texts)
    {
        // One byte is enough for the length: the longest field, the expression, has 100
        // characters. The texts go without a zero, in the order of the array.
        p[nOffset++] = (BYTE)(text.nLength & 0xFF);
        memcpy(p + nOffset, text.pText, text.nLength);
        nOffset += text.nLength;
    }
    return SendNewsRequest(pWnd, p, nLength, pDestination, nDestinationSize, 1, nMode);
}

// TRUE does not promise a filled list: an empty or rejected reply also gives TRUE. The pending
// flag then stays set, so the next call asks the server again.
BOOL CNewsManager::LoadNewsSources(CWnd* pWnd)
{
    if (m_bSourcesPending == 0)
        return TRUE;
    if (GpKelvora == NULL)
        return FALSE;
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    int nSent;
    {
        CRequestBlock block(2);
        if (block.Get() == NULL)
            return FALSE;
        block.Get()[0] = NEWS_KIND;
        block.Get()[1] = 5;
        nSent = GpKelvora->SendReq(pWnd, reinterpret_cast<char*>(block.Get()), 2, pReply, nReplyLength,
                                   NEWS_SYNC_TIMEOUT, 1);
    }
    if (nSent != KELVORA_OK)
        return FALSE;
    const int nPayload = NewsReplyPayload(reinterpret_cast<const BYTE*>(pReply), nReplyLength, 5);
    if (nPayload <= 0)
        return TRUE;
    // The division drops an incomplete record at the end: 120 bytes give two records of 51, and 18
    // bytes are ignored.
    const int nCount = nPayload / (int)sizeof(NewsSourceRecord);
    if (nCount == 0)
        return TRUE;
    // The count travels as a BYTE; without the cap 256 would become 0 and be taken for an empty
    // list.
    return SetNewsSources(reinterpret_cast<const BYTE*>(pReply) + NEWS_REPLY_HEAD, (BYTE)(nCount > 255 ? 255 : nCount))
               ? TRUE
               : FALSE;
}

// Replaces the whole list; pRecords must hold byCount records of 51 bytes. A count of zero keeps
// the old list and the pending flag.
BOOL CNewsManager::SetNewsSources(const BYTE* pRecords, BYTE byCount)
{
    if (pRecords == NULL)
        return FALSE;
    if (byCount == 0)
        return TRUE;
    // The array holds bare pointers to records made with new, so they are deleted before RemoveAll
    // drops them.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete static_cast<NewsSourceRecord*>(GetAt(i));
    RemoveAll();
    delete m_pSourceTexts;
    m_pSourceTexts = new CStringArray;
    for (int i = 0; i < byCount; i++)
    {
        NewsSourceRecord* pCopy = new NewsSourceRecord;
        memcpy(pCopy, pRecords + i * sizeof(NewsSourceRecord), sizeof(NewsSourceRecord));
        // The name ends within its 50 bytes.
        pCopy->m_szName[sizeof(pCopy->m_szName) - 1] = 0;
        Add(pCopy);
        CString strText;
        // Text i belongs to record i. The name is padded to ten characters but not cut, so a
        // longer one pushes the number to the right.
        strText.Format("%-10s          %d", pCopy->m_szName, (int)pCopy->m_byNumber);
        m_pSourceTexts->Add(strText);
    }
    m_bSourcesPending = 0;
    return TRUE;
}

int CNewsManager::RequestServerDays(int* pDays)
{
    // Room for the count and 63 days (4 + 63 * 4 = 256); a longer payload comes back as -4 and
    // ends as -1 here.
    BYTE buffer[256];
    int nPayload;
    {
        CRequestBlock block(2);
        if (block.Get() == NULL)
            return -1;
        block.Get()[0] = NEWS_KIND;
        block.Get()[1] = 7;
        nPayload = SendNewsRequest(NULL, block.Get(), 2, buffer, sizeof(buffer), 7, 1);
    }
    return ParseServerDays(buffer, nPayload, pDays);
}

// Returns how many days were copied, or -1. pDays needs room for NEWS_DAY_COUNT entries. A
// negative nPayload, the error of a failed request, makes the reader empty, so the unfilled buffer
// is not read.
int CNewsManager::ParseServerDays(const BYTE* pPayload, int nPayload, int* pDays)
{
    CBoundedReader reader(pPayload, pPayload != NULL && nPayload > 0 ? nPayload : 0);
    DWORD dwCount = 0;
    if (pDays == NULL || !reader.ReadU32(dwCount))
        return -1;
    const INT32 nCount = (INT32)dwCount;
    // The size must match exactly: three days need 16 bytes. In 32 bits a count of 1073741824
    // times 4 would wrap to 0, hence long long.
    if (nCount < 0 || (long long)nCount * 4 + 4 != nPayload)
        return -1;
    // Oldest first: a longer list keeps its newest days.
    const int nSkip = nCount > NEWS_DAY_COUNT ? nCount - NEWS_DAY_COUNT : 0;
    const int nKept = nCount - nSkip;
    // Skipping two days starts the copy at offset 4 + 4 * 2 = 12, past the count and the two
    // oldest.
    memcpy(pDays, pPayload + 4 + 4 * nSkip, 4 * nKept);
    return nKept;
}

int CNewsManager::RequestNewsCount(CWnd* pWnd)
{
    BYTE buffer[8];
    CRequestBlock block(2);
    if (block.Get() == NULL)
        return -1;
    block.Get()[0] = NEWS_KIND;
    block.Get()[1] = 6;
    const int nPayload = SendNewsRequest(pWnd, block.Get(), 2, buffer, sizeof(buffer), 6, 1);
    // Covers the negative error codes as well as a payload too short for the count.
    if (nPayload < 4)
        return -1;
    INT32 nCount;
    memcpy(&nCount, buffer, 4);
    return nCount;
}

// Only tells whether the reply was accepted: an empty payload gives TRUE, one of more than 80
// bytes FALSE.
BOOL CNewsManager::RequestNewsInfo()
{
    BYTE buffer[80];
    CRequestBlock block(6);
    if (block.Get() == NULL)
        return FALSE;
    block.Get()[0] = NEWS_KIND;
    block.Get()[1] = 3;
    return SendNewsRequest(NULL, block.Get(), 6, buffer, sizeof(buffer), 3, 1) >= 0 ? TRUE : FALSE;
}
