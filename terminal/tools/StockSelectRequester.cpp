/*
 * Builds the select and test requests byte by byte, sends them through the request manager and
 * keeps what the replies bring. A send runs through three steps: a builder sizes a buffer from an
 * upper bound and fills it through CRequestWriter, Run sends and frees that buffer and checks the
 * reply, and HandOn calls the hook. Results and validity flags are stored before the hook runs, so
 * the hook can read them through the getters. A failed request makes its getter return NULL.
 * Results belong to the requester and last only until the next request of their kind replaces
 * them.
 */
#include "StockSelectRequester.h"

#include "AlarmIds.h"
#include "BoundedReader.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "Time.h"

#include <string.h>

CStockSelectRequester* g_pStockSelectRequester = NULL;
STOCK_SELECT_RESULT_HOOK g_pfnStockSelectResult = NULL;

namespace
{
// The kind and sub-kind are written as the first two bytes of a request and compared with the
// first two of its reply, so a reply to the other request is refused.
const BYTE SELECT_KIND = 106;
const BYTE SELECT_SUB_SELECT = 1;
const BYTE SELECT_SUB_TEST = 2;
const unsigned long TEST_ITEM_SIZE = sizeof(StockTestItem);
// The largest count a u16 field carries.
const int MAX_COUNT = 0xFFFF;

// Length of a text in a fixed field: up to its zero, at most the field.
size_t FieldLength(const char* pszField, size_t nField)
{
    // The search stops at the field's end because a completely filled field has no zero; strlen
    // would run on into the next member of the record.
    const void* pZero = memchr(pszField, 0, nField);
    return pZero != NULL ? size_t(static_cast<const char*>(pZero) - pszField) : nField;
}

size_t TextLength(LPCTSTR lpsz)
{
    return lpsz != NULL ? strlen(lpsz) : 0;
}

// The writers take both the count field and the loop limit from here, so the two agree. With 70000
// entries both are 65535; a bare WORD cast would announce 4464 while the loop wrote 70000. A NULL
// array counts as empty.
int CountOf(const CArray<WORD, WORD>* pArray)
{
    return pArray == NULL ? 0 : (pArray->GetSize() > MAX_COUNT ? MAX_COUNT : pArray->GetSize());
}

int CountOf(const CArray<void*, void*>* pArray)
{
    return pArray == NULL ? 0 : (pArray->GetSize() > MAX_COUNT ? MAX_COUNT : pArray->GetSize());
}

BOOL HasDoubleQuote(const CBaseIndexSet* pFormula)
{
    return memchr(pFormula->m_szFormula, '"', FieldLength(pFormula->m_szFormula, FORMULA_TEXT_SIZE)) != NULL;
}

// Writes into a buffer sized in advance by the request's bound.
class CRequestWriter
{
public:
    // No write is checked against the buffer's end. Whoever adds a field to a request must also
    // add its size to the builder's bound.
    explicit CRequestWriter(char* pBuffer) : m_p(reinterpret_cast<BYTE*>(pBuffer)), m_nPos(0) {}
    void U8(BYTE by) { m_p[m_nPos++] = by; }
    // Low byte first whatever the processor's order: 0x1234 goes out as 34 12. U32 builds on this
    // by sending the low word first.
    void U16(WORD w)
    {
        U8(BYTE(w));
        U8(BYTE(w >> 8));
    }
    void U32(DWORD dw)
    {
        U16(WORD(dw));
        U16(WORD(dw >> 16));
    }
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and goes out as
    // 00 00 80 3F.
    void Float(float f)
    {
        DWORD dw;
        memcpy(&dw, &f, 4);
        U32(dw);
    }
    void Bytes(const void* p, size_t n)
    {
        memcpy(m_p + m_nPos, p, n);
        m_nPos += n;
    }
    // The text and its zero.
    void Text(const char* psz, size_t n)
    {
        Bytes(psz, n);
        U8(0);
    }
    void Goods(const CWordArray* pGoods)
    {
        const int n = CountOf(pGoods);
        U16(WORD(n));
        for (int i = 0; i < n; i++)
            U16(pGoods->GetAt(i));
    }
    // A missing time is sent as 0 and still takes four bytes, which keeps the tail of a test
    // request at a fixed length.
    void Time(const CTime* pTime) { U32(DWORD(pTime != NULL ? pTime->GetTime32() : 0)); }
    void FormulaEntry(const CBaseIndexSet* pFormula);
    unsigned long Length() const { return (unsigned long)m_nPos; }

private:
    BYTE* m_p;
    size_t m_nPos;
};

// With two parameters this writes the text, two names, one empty name, then 2 lower bounds, 2
// upper bounds and 2 values, 12 bytes of numbers. A name behind an empty slot is not sent, and
// neither are its numbers.
void CRequestWriter::FormulaEntry(const CBaseIndexSet* pFormula)
{
    Text(pFormula->m_szFormula, FieldLength(pFormula->m_szFormula, FORMULA_TEXT_SIZE));
    int nNames = 0;
    while (nNames < MAX_FORMULA_PARAMS)
    {
        const size_t n = FieldLength(pFormula->m_szParamNames[nNames], FORMULA_NAME_SIZE);
        if (n == 0)
            break;
        Text(pFormula->m_szParamNames[nNames], n);
        nNames++;
    }
    // The empty name marks the end of the list; with every slot filled the maximum itself ends it.
    if (nNames < MAX_FORMULA_PARAMS)
        U8(0);
    // The three runs use the number of names written, since the receiver has no other count to
    // split them by. The cast keeps the low 16 bits, so -5 travels as 0xFFFB.
    for (int i = 0; i < nNames; i++)
        U16(WORD(pFormula->m_nLower[i]));
    for (int i = 0; i < nNames; i++)
        U16(WORD(pFormula->m_nUpper[i]));
    for (int i = 0; i < nNames; i++)
        U16(WORD(pFormula->m_nValue[i]));
}

// The head of a reply of the sub-kind: its count, and the reader at the items,
// which must all be there.
bool ReadReplyHead(CBoundedReader& reader, BYTE bySub, size_t nItemSize, WORD& wCount)
{
    BYTE byKind = 0, byReplySub = 0;
    // The chain stops at the first failed read. The last test covers all items at once: three
    // goods ids need 12 + 6 = 18 bytes, two test items 12 + 24 = 36. The callers rely on it and
    // read the items without further checks.
    return reader.ReadU8(byKind) && reader.ReadU8(byReplySub) && byKind == SELECT_KIND && byReplySub == bySub &&
           reader.ReadU16At(10, wCount) && reader.Seek(STOCK_SELECT_REPLY_HEAD) && reader.CanRead(nItemSize * wCount);
}

// The records of a request (formulas, quote rows): FALSE when an entry is missing.
BOOL AllPresent(const CPtrArray* pRecords)
{
    // Looks at the same capped number of entries that the builders write; a NULL array has none
    // and passes.
    const int n = CountOf(pRecords);
    for (int i = 0; i < n; i++)
    {
        if (pRecords->GetAt(i) == NULL)
            return FALSE;
    }
    return TRUE;
}
} // namespace

StockQuoteCondition::StockQuoteCondition() : m_bySpare(0)
{
    // Zero is the code for "＞", not for an empty condition. Whoever fills a row must set
    // QUOTE_COMPARATOR_NONE for an unused second or third comparison, or it is sent as "＞ 0".
    m_byComparator[0] = m_byComparator[1] = m_byComparator[2] = 0;
    m_fValue[0] = m_fValue[1] = m_fValue[2] = 0;
}

// Both flags start as valid, so before the first request the select getter gives an empty list,
// not NULL.
CStockSelectRequester::CStockSelectRequester()
    : m_bSelectValid(1), m_bTestValid(1), m_wTestCount(0), m_pTestItems(NULL), m_nTimeout(90)
{
}

CStockSelectRequester::~CStockSelectRequester()
{
    delete[] m_pTestItems;
}

char* CStockSelectRequester::BuildSelectRequest(const CWordArray* pGoods, LPCTSTR lpszQuery,
                                                const CPtrArray* pQuoteConditions, const CPtrArray* pFormulas,
                                                const IndicatorCondition* pIndicator, LPCTSTR lpszLineName,
                                                BYTE byFlags, const CTime* pStart, const CTime* pEnd,
                                                unsigned long& nLength, unsigned long& nBound, int& nResult)
{
    nLength = 0;
    nBound = 0;
    nResult = 0;
    // Must come before the sizing loop and the writing, which dereference the entries unchecked.
    if (!AllPresent(pFormulas) || !AllPresent(pQuoteConditions))
        return NULL;
    const int nGoods = CountOf(pGoods);
    const int nQuotes = CountOf(pQuoteConditions);
    const int nFormulas = CountOf(pFormulas);
    // Every part at its largest, each formula at its whole record.
    unsigned long nSize = 2 * nGoods + 7 + (unsigned long)TextLength(lpszQuery);
    for (int i = 0; i < nQuotes; i++)
        nSize += static_cast<const StockQuoteCondition*>(pQuoteConditions->GetAt(i))->m_strExpression.GetLength() + 17;
    // The 7 above covers kind, sub-kind, goods count, the query's zero and the quote count; the 17
    // covers the expression's zero, three comparators, the spare byte and three floats. Here come
    // the formula count and the indicator flag, and at the end 9 for the flags and two times. Two
    // goods and nothing else give a bound of 23, with 16 bytes written when no dates are given.
    nSize += 2 + STOCK_SELECT_FORMULA_BUDGET * nFormulas + 1;
    if (pIndicator != NULL)
        nSize += (unsigned long)TextLength(lpszLineName) + 2417;
    nSize += 9;
    nBound = nSize;
    char* pBuffer = static_cast<char*>(NetMemAlloc(nSize + 1, 1));
    if (pBuffer == NULL)
        return NULL;

    CRequestWriter writer(pBuffer);
    writer.U8(SELECT_KIND);
    writer.U8(SELECT_SUB_SELECT);
    writer.Goods(pGoods);
    writer.Text(lpszQuery != NULL ? lpszQuery : "", TextLength(lpszQuery));
    writer.U16(WORD(nQuotes));
    for (int i = 0; i < nQuotes; i++)
    {
        const StockQuoteCondition* pRow = static_cast<const StockQuoteCondition*>(pQuoteConditions->GetAt(i));
        writer.Text(pRow->m_strExpression, pRow->m_strExpression.GetLength());
        writer.Bytes(pRow->m_byComparator, 3);
        writer.U8(pRow->m_bySpare);
        for (int k = 0; k < 3; k++)
            writer.Float(pRow->m_fValue[k]);
    }
    writer.U16(WORD(nFormulas));
    for (int i = 0; i < nFormulas; i++)
    {
        const CBaseIndexSet* pFormula = static_cast<const CBaseIndexSet*>(pFormulas->GetAt(i));
        if (HasDoubleQuote(pFormula))
        {
            // The buffer is already partly filled here and the caller gets NULL, so it has to be
            // freed on the spot. The -1 lets the sender show a message instead of reporting a
            // failed select.
            NetMemFree(pBuffer);
            nResult = -1;
            return NULL;
        }
        writer.FormulaEntry(pFormula);
    }
    if (pIndicator != NULL)
    {
        if (HasDoubleQuote(&pIndicator->m_Formula))
        {
            NetMemFree(pBuffer);
            nResult = -1;
            return NULL;
        }
        writer.U8(1);
        writer.FormulaEntry(&pIndicator->m_Formula);
        writer.U8(pIndicator->m_byComparator);
        writer.U32(DWORD(pIndicator->m_nValue1));
        writer.U32(DWORD(pIndicator->m_nValue2));
        writer.Text(lpszLineName != NULL ? lpszLineName : "", TextLength(lpszLineName));
    }
    else
        writer.U8(0);
    writer.U8(byFlags);
    // The range goes out only when both ends are given; one date alone is dropped and the single
    // zero is sent.
    if (pStart != NULL && pEnd != NULL)
    {
        writer.Time(pStart);
        writer.Time(pEnd);
    }
    else
        writer.U8(0);
    // The length actually written is what gets sent; the bound only sizes the buffer.
    nLength = writer.Length();
    nResult = 1;
    return pBuffer;
}

char* CStockSelectRequester::BuildTestRequest(const CWordArray* pGoods, const CPtrArray* pFormulas, WORD wTestValue,
                                              float fTestRate, BYTE byFlags, const CTime* pStart, const CTime* pEnd,
                                              unsigned long& nLength, unsigned long& nBound, int& nResult)
{
    nLength = 0;
    nBound = 0;
    nResult = 0;
    if (!AllPresent(pFormulas))
        return NULL;
    const int nGoods = CountOf(pGoods);
    const int nFormulas = CountOf(pFormulas);
    // Head and goods, the formula count, the formulas at their whole record,
    // test value, test rate, flags, start and end.
    const unsigned long nSize = 4 + 2 * nGoods + 2 + STOCK_SELECT_FORMULA_BUDGET * nFormulas + 2 + 4 + 1 + 8;
    nBound = nSize;
    char* pBuffer = static_cast<char*>(NetMemAlloc(nSize + 1, 1));
    if (pBuffer == NULL)
        return NULL;
    CRequestWriter writer(pBuffer);
    writer.U8(SELECT_KIND);
    writer.U8(SELECT_SUB_TEST);
    writer.Goods(pGoods);
    writer.U16(WORD(nFormulas));
    for (int i = 0; i < nFormulas; i++)
        writer.FormulaEntry(static_cast<const CBaseIndexSet*>(pFormulas->GetAt(i)));
    writer.U16(wTestValue);
    writer.Float(fTestRate);
    writer.U8(byFlags);
    writer.Time(pStart);
    writer.Time(pEnd);
    nLength = writer.Length();
    nResult = 1;
    return pBuffer;
}

int CStockSelectRequester::Run(int nKind, char* pRequest, unsigned long nLength, CWnd* pWnd)
{
    if (pRequest == NULL)
        return 0;
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    int nResult = 0;
    // Without a request manager the result stays 0 and the request counts as failed.
    if (GpKelvora != NULL)
        nResult = GpKelvora->SendReq(pWnd, pRequest, nLength, pReply, nReplyLength, m_nTimeout, 1);
    // Run owns the request from the call on, so it is freed whether or not a reply came, and
    // callers must not touch it afterwards.
    NetMemFree(pRequest);
    if (nResult != 1 || pReply == NULL)
        return 0;
    const BOOL bTaken = nKind == STOCK_SELECT_RESULT_SELECT ? TakeSelectReply(pReply, nReplyLength)
                                                            : TakeTestReply(pReply, nReplyLength);
    return bTaken ? 1 : 0;
}

void CStockSelectRequester::HandOn(int nKind, CWnd* pWnd)
{
    if (g_pfnStockSelectResult != NULL)
        g_pfnStockSelectResult(nKind, pWnd);
}

void CStockSelectRequester::SendSelectRequest(CWordArray* pGoods, LPCTSTR lpszQuery, CPtrArray* pQuoteConditions,
                                              CPtrArray* pFormulas, IndicatorCondition* pIndicator,
                                              LPCTSTR lpszLineName, BYTE byFlags, const CTime* pStart,
                                              const CTime* pEnd, CWnd* pWnd)
{
    // The old goods go first, so a select that fails or is refused cannot leave them behind as its
    // own result.
    m_arSelectResult.RemoveAll();
    m_bSelectValid = 1;
    unsigned long nLength = 0, nBound = 0;
    int nResult = 0;
    char* pRequest = BuildSelectRequest(pGoods, lpszQuery, pQuoteConditions, pFormulas, pIndicator, lpszLineName,
                                        byFlags, pStart, pEnd, nLength, nBound, nResult);
    if (nResult < 0)
    {
        // Returns with the validity flag still 1 and the list empty, so the getter then gives an
        // empty list, not NULL.
        AfxMessageBox(IDS_ALARM_FORMULA_QUOTE, MB_OK);
        return;
    }
    // A missing formula record or no memory: nothing is sent, the select fails.
    m_bSelectValid = Run(STOCK_SELECT_RESULT_SELECT, pRequest, nLength, pWnd);
    HandOn(STOCK_SELECT_RESULT_SELECT, pWnd);
}

void CStockSelectRequester::SendTestRequest(CWordArray* pGoods, CPtrArray* pFormulas, WORD wTestValue, float fTestRate,
                                            BYTE byFlags, const CTime* pStart, const CTime* pEnd, CWnd* pWnd)
{
    m_bTestValid = 1;
    unsigned long nLength = 0, nBound = 0;
    int nResult = 0;
    char* pRequest =
        BuildTestRequest(pGoods, pFormulas, wTestValue, fTestRate, byFlags, pStart, pEnd, nLength, nBound, nResult);
    // nResult needs no look here: the test builder has no double-quote check, and its NULL makes
    // Run return 0. Earlier test items stay in memory after a failure, hidden by the flag.
    m_bTestValid = Run(STOCK_SELECT_RESULT_TEST, pRequest, nLength, pWnd);
    HandOn(STOCK_SELECT_RESULT_TEST, pWnd);
}

BOOL CStockSelectRequester::TakeSelectReply(const char* pReply, unsigned long nLength)
{
    CBoundedReader reader(pReply, nLength);
    WORD wCount = 0;
    // A refused reply returns before the list is touched.
    if (!ReadReplyHead(reader, SELECT_SUB_SELECT, sizeof(WORD), wCount))
        return FALSE;
    m_arSelectResult.SetSize(wCount);
    for (int i = 0; i < wCount; i++)
    {
        WORD wId = 0;
        reader.ReadU16(wId);
        m_arSelectResult.SetAt(i, wId);
    }
    return TRUE;
}

BOOL CStockSelectRequester::TakeTestReply(const char* pReply, unsigned long nLength)
{
    CBoundedReader reader(pReply, nLength);
    WORD wCount = 0;
    if (!ReadReplyHead(reader, SELECT_SUB_TEST, TEST_ITEM_SIZE, wCount))
        return FALSE;
    SetTestResult(wCount, reader.GetCurrent());
    return TRUE;
}

CWordArray* CStockSelectRequester::GetSelectResult()
{
    return m_bSelectValid ? &m_arSelectResult : NULL;
}

StockTestItem* CStockSelectRequester::GetTestResult(WORD& wCount)
{
    // NULL with 0 also comes back for an accepted reply without items; IsTestValid tells the two
    // cases apart.
    if (!m_bTestValid)
    {
        wCount = 0;
        return NULL;
    }
    wCount = m_wTestCount;
    return m_pTestItems;
}

void CStockSelectRequester::SetTestResult(WORD wCount, const void* pSource)
{
    // The old items are deleted before the copy, so pSource must not point into them. Pointers
    // handed out by GetTestResult end here too.
    delete[] m_pTestItems;
    m_pTestItems = NULL;
    m_wTestCount = 0;
    if (wCount == 0)
        return;
    m_pTestItems = new StockTestItem[wCount];
    memcpy(m_pTestItems, pSource, TEST_ITEM_SIZE * wCount);
    // Set last, so the count stays 0 with a NULL pointer if the allocation throws.
    m_wTestCount = wCount;
}
