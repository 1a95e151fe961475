// The dispatcher's stored-procedure results (by query code), transfer
// receipts and settlement statement files.
#include "TradeDispatch.h"

#include "File.h"
#include "FileException.h"
#include "TextConvert.h"
#include "TradeLists.h"
#include "TradeSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

namespace
{
// One byte more than the record's text field, for a terminating zero. Row and field buffers use
// the same size because a piece can't be longer than the text it was taken from.
const int RESULT_BUFFER_SIZE = TRADE_RESULT_TEXT_SIZE + 1;

// Fields of a row: the first n - 1 popped, the last the rest of the row.
struct RowFields
{
    CString strRow;        // the row as it was popped
    CString strFields[21]; // at most 21 fields are read
    int nFields = 0;

    // The number is not checked and must lie between 1 and nFields. Field(1) is strFields[0]; of
    // 13 fields read, Field(13) is strFields[12].
    const CString& Field(int n) const { return strFields[n - 1]; } // from 1
};

// Every row of n separators of every result record of the packet, in order.
void ForEachRow(const std::vector<BYTE>& body, int n, int nRead, const std::function<void(RowFields&)>& visit)
{
    // nRead must lie between 1 and 21, as it indexes strFields. With n 13 and nRead 11, ten fields
    // are popped and the eleventh receives whatever is left of the row.
    const int nRecords = Gf_TradeRecordCount(static_cast<int>(body.size()), TRADE_LQUERY_RESULT_SIZE);
    for (int r = 0; r < nRecords; r++)
    {
        const TradeLQueryResult* pRecord =
            reinterpret_cast<const TradeLQueryResult*>(body.data() + static_cast<size_t>(r) * TRADE_LQUERY_RESULT_SIZE);
        char szText[RESULT_BUFFER_SIZE];
        // Popping takes text away from the buffer it reads, so the rows are cut from a terminated
        // copy and the packet stays unchanged.
        memcpy(szText, pRecord->m_szResult, TRADE_RESULT_TEXT_SIZE);
        szText[TRADE_RESULT_TEXT_SIZE] = '\0';
        // Counted before the first pop, which shortens szText. The buffer is refilled for each
        // record, so a row has to lie whole within one record; no remainder is carried into the
        // next.
        const int nRows = CTradeSession::CountRows(n, szText);
        for (int i = 0; i < nRows; i++)
        {
            char szRow[RESULT_BUFFER_SIZE];
            // The argument order differs between the two helpers: PopRow takes the destination
            // before the source, PopField the source before the destination.
            CTradeSession::PopRow(n, szRow, szText);
            RowFields fields;
            fields.strRow = szRow;
            fields.nFields = nRead;
            for (int f = 0; f < nRead - 1; f++)
            {
                char szField[RESULT_BUFFER_SIZE];
                CTradeSession::PopField(szRow, szField);
                fields.strFields[f] = szField;
            }
            fields.strFields[nRead - 1] = szRow;
            visit(fields);
        }
    }
}

// The result text of the packet's first record, terminated.
void FirstResultText(const std::vector<BYTE>& body, char (&szText)[RESULT_BUFFER_SIZE])
{
    // Reads the first record without checking the body's length. OnLQueryAnswer has already
    // returned for a packet without records.
    memcpy(szText, reinterpret_cast<const TradeLQueryResult*>(body.data())->m_szResult, TRADE_RESULT_TEXT_SIZE);
    szText[TRADE_RESULT_TEXT_SIZE] = '\0';
}

int Number(const CString& strText)
{
    // atoi gives 0 for an empty or non-numeric text and stops at the first character that is not a
    // digit, so "12.5" gives 12.
    return atoi(strText);
}

// Expects a row read as 13 fields, as TRADE_LQ_POSITIONS does; with fewer, the higher fields would
// be empty and become zeros.
void ParsePositionRow(const RowFields& fields, PositionRow& row)
{
    // Clears the whole row first, so bytes that are not set below are zero. This needs PositionRow
    // to stay a plain struct without members such as CString.
    memset(&row, 0, sizeof(row));
    // An empty field has no first character to take, so it is stored as a zero character.
    row.m_chField1 = fields.Field(1).IsEmpty() ? '\0' : fields.Field(1)[0];
    Gf_SetTradeText(row.m_szCustomer, fields.Field(2));
    Gf_SetTradeText(row.m_szContract, fields.Field(3));
    row.m_nBought = Number(fields.Field(4));
    row.m_nSold = Number(fields.Field(5));
    Gf_SetTradeText(row.m_szBuyPrice, fields.Field(6));
    Gf_SetTradeText(row.m_szSellPrice, fields.Field(7));
    row.m_chHedge = fields.Field(8).IsEmpty() ? '\0' : fields.Field(8)[0];
    Gf_SetTradeText(row.m_szField9, fields.Field(9));
    Gf_SetTradeText(row.m_szTradeCode, fields.Field(10));
    Gf_SetTradeText(row.m_szProfit, fields.Field(11));
    row.m_nBoughtToday = Number(fields.Field(12));
    row.m_nSoldToday = Number(fields.Field(13));
}

void ParseFundRow(const RowFields& fields, FundRow& row)
{
    memset(&row, 0, sizeof(row));
    Gf_SetTradeText(row.m_szCustomer, fields.Field(1));
    // Field 1 is the customer, hence the offset of 2: m_szField[0] takes Field(2) and
    // m_szField[13] takes Field(15), the last of the 15 read.
    for (int i = 0; i < 14; i++)
        Gf_SetTradeText(row.m_szField[i], fields.Field(i + 2));
}

// Rows appended to a text list, the list emptied by the first packet.
void AppendRows(CStringList& list, BOOL bFirst, const std::vector<BYTE>& body, int n)
{
    // Emptying on the first packet alone lets an answer spread over several packets build one
    // list. Each row is kept unsplit, as strRow.
    if (bFirst)
        list.RemoveAll();
    ForEachRow(body, n, 1, [&](RowFields& fields) { list.AddTail(fields.strRow); });
}

std::wstring SettlePath(const CString& strName)
{
    char szPath[MAX_PATH];
    // snprintf cuts a path that is too long at MAX_PATH - 1 bytes and terminates it. The result is
    // widened for the W functions of Windows.
    snprintf(szPath, sizeof(szPath), TRADE_SETTLE_PATH, static_cast<LPCTSTR>(strName));
    return AfxGbkToWide(szPath);
}

// The statements' folder under the current directory.
void EnsureSettleFolder()
{
    const std::wstring strFolder = AfxGbkToWide(TRADE_SETTLE_FOLDER);
    const DWORD dwAttributes = GetFileAttributesW(strFolder.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, so the directory
    // bit alone would make a missing folder look present. A failed creation is not reported here;
    // it shows when the statement file can't be opened.
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
        CreateDirectoryW(strFolder.c_str(), nullptr);
}
} // namespace

// Sorts an answer by the code of its first record, which is why a packet without records returns
// before anything is read. FALSE stands for a refused fund password or settlement confirmation, a
// confirmation query that is refused or brings no row, or a statement that could not be stored.
BOOL CTradeDispatcher::OnLQueryAnswer(ReceivedPacket& packet)
{
    if (packet.RecordCount(TRADE_LQUERY_RESULT_SIZE) == 0)
        return TRUE;
    ITradePages* pPages = GetPages();
    const BOOL bRefused = packet.IsRefused();
    const BOOL bFirst = packet.IsFirst();
    const BOOL bLast = packet.IsLast();
    const BYTE byCode = reinterpret_cast<const TradeLQueryResult*>(packet.body.data())->m_byCode;
    char szText[RESULT_BUFFER_SIZE];
    FirstResultText(packet.body, szText);
    // A text is shown once per answer: the packets after the first that bring
    // the same text again show nothing (a message box holds the link's reading
    // until it is closed).
    if (bFirst)
        m_strAnswerBoxShown.Empty();
    auto showOnce = [&](LPCTSTR pszText)
    {
        // Only the latest text is remembered: A, A, A over three packets shows one box, but A, B,
        // A shows three. The text is recorded before the box opens, so a packet handled while it
        // is open would already find it.
        if (!bFirst && m_strAnswerBoxShown == pszText)
            return;
        m_strAnswerBoxShown = pszText;
        ShowMessageBox(packet, pszText);
    };
    // A list kept row by row: a refusal shows the server's text, the pages
    // are filled after the last packet.
    auto appendList = [&](CStringList& rows, int nFields, const std::function<void()>& fill)
    {
        // A refusal returns before the rows are touched, so the list keeps its former content and
        // the pages are not filled again.
        if (bRefused)
        {
            showOnce(packet.strText);
            return;
        }
        AppendRows(rows, bFirst, packet.body, nFields);
        if (bLast)
            fill();
    };

    switch (byCode)
    {
    case TRADE_LQ_MAX_POSITION:
    {
        // The position counts from 1: a last separator in position 6 leaves the first 5 bytes.
        // Position 1 has nothing before it, and a refusal counts as 0; both give an empty hint.
        const int p = bRefused ? 0 : CTradeSession::LastSepPos(szText);
        // The text without its last separator.
        pPages->OrderPageShowHint(p > 1 ? CString(szText, p - 1) : CString());
        break;
    }
    case TRADE_LQ_TRANSFER_STATE:
        if (bRefused)
        {
            pPages->BankTransferSetBankInfo(packet.strText);
            pPages->SecuritiesTransferSetSecuritiesInfo(packet.strText);
            showOnce(packet.strText);
            break;
        }
        // Each row sets the same two fields, so with several rows the last one is set last. Field
        // 11 is the last one read and holds the rest of the row.
        ForEachRow(packet.body, 13, 11,
                   [&](RowFields& fields)
                   {
                       CString strAmount = fields.Field(9);
                       CString strState = fields.Field(10);
                       CString strResult = fields.Field(11);
                       strAmount.Trim(' ');
                       strState.Trim(' ');
                       strResult.Trim(' ');
                       CString strInfo;
                       strInfo.Format(TRADE_TEXT_TRANSFER_STATE, static_cast<LPCTSTR>(strAmount),
                                      static_cast<LPCTSTR>(strState), static_cast<LPCTSTR>(strResult));
                       pPages->BankTransferSetBankInfo(strInfo);
                       pPages->SecuritiesTransferSetSecuritiesInfo(strInfo);
                   });
        break;
    case TRADE_LQ_BANK_ACCOUNTS:
        appendList(g_BankAccountRows, 6,
                   [&]
                   {
                       pPages->BankTransferSetLocalInfo(packet.strText);
                       pPages->BankTransferFillBankList();
                       pPages->SecuritiesTransferSetLocalInfo(packet.strText);
                       pPages->SecuritiesTransferFillBankList();
                   });
        break;
    case TRADE_LQ_TRANSFERS:
        appendList(g_TransferRows, 13,
                   [&]
                   {
                       pPages->BankTransferQueryFillList();
                       pPages->SecuritiesTransferQueryFillList();
                   });
        break;
    case TRADE_LQ_CUSTOMER_DETAIL:
        if (bRefused)
            break;
        ForEachRow(packet.body, 21, 21,
                   [&](RowFields& fields)
                   {
                       // The name is taken only while g_CustomerDetailPending is set. The page
                       // call after the loop runs either way, with whatever g_CustomerName then
                       // holds.
                       if (g_CustomerDetailPending)
                           g_CustomerName = fields.Field(2);
                   });
        pPages->OrderPageSetCustomerName(g_CustomerName);
        break;
    case TRADE_LQ_FUND_PASSWORD:
    case TRADE_LQ_SETTLE_CONFIRM:
        // These two answers are judged by the refusal flag alone; no row is read.
        return bRefused ? FALSE : TRUE;
    case TRADE_LQ_SETTLEMENT:
        return OnSettlementChunks(packet);
    case TRADE_LQ_SETTLE_CONFIRM_QUERY:
    {
        if (bRefused)
            return FALSE;
        const int p = CTradeSession::LastSepPos(szText);
        // At least one byte must stand before the last separator. An answer without it fails like
        // a refusal and leaves g_SettleConfirmRow as it was.
        if (p <= 1)
            return FALSE;
        g_SettleConfirmRow = CString(szText, p - 1);
        return TRUE;
    }
    case TRADE_LQ_WITHDRAWABLE:
    {
        if (bRefused)
        {
            showOnce(packet.strText);
            break;
        }
        if (CTradeSession::CountRows(2, szText) < 1)
            break;
        char szRow[RESULT_BUFFER_SIZE];
        char szField[RESULT_BUFFER_SIZE];
        // Of the first row the first field is popped and dropped, and what remains in szRow goes
        // to the page. Further rows are ignored.
        CTradeSession::PopRow(2, szRow, szText);
        CTradeSession::PopField(szRow, szField);
        pPages->SetWithdrawableFunds(szRow);
        break;
    }
    case TRADE_LQ_POSITIONS:
        // Unlike appendList, this empties the list on the first packet even when it is refused, so
        // old positions don't remain beside an error message.
        if (bFirst)
            g_PositionRowList.RemoveAll();
        if (bRefused)
        {
            showOnce(TRADE_TEXT_POSITIONS_FAILED);
        }
        else
        {
            ForEachRow(packet.body, 13, 13,
                       [&](RowFields& fields)
                       {
                           PositionRow row;
                           ParsePositionRow(fields, row);
                           g_PositionRowList.AddTail(row);
                       });
        }
        // Stands outside the refusal branch, so the page is filled and the status button enabled
        // after a failed query too.
        if (bLast)
        {
            pPages->PositionPageFillList();
            pPages->EnableStatusButton();
        }
        break;
    case TRADE_LQ_FUNDS:
        // Follows the course of the positions above with rows of 15 fields: emptied first, even on
        // a refusal, and shown after the last packet.
        if (bFirst)
            g_FundRowList.RemoveAll();
        if (bRefused)
        {
            showOnce(TRADE_TEXT_FUNDS_FAILED);
        }
        else
        {
            ForEachRow(packet.body, 15, 15,
                       [&](RowFields& fields)
                       {
                           FundRow row;
                           ParseFundRow(fields, row);
                           g_FundRowList.AddTail(row);
                       });
        }
        if (bLast)
            pPages->FundPageFillList();
        break;
    case TRADE_LQ_RESERVED_QUERY:
        appendList(g_ReservedQueryRows, 9, [&] { pPages->ReservedQueryFillList(); });
        break;
    case TRADE_LQ_RESERVED_BANKS:
        appendList(g_ReservedBankRows, 5, [&] { pPages->ReservedApplyFillBankList(); });
        break;
    case TRADE_LQ_RESERVED_APPLY:
    case TRADE_LQ_RESERVED_CANCEL:
        if (bRefused)
        {
            showOnce(packet.strText);
            break;
        }
        {
            // One box for the packet's rows, each text once, however many rows
            // the answer holds.
            CString strRows;
            std::set<CString> seen;
            ForEachRow(packet.body, 1, 1,
                       [&](RowFields& fields)
                       {
                           // insert reports in second whether the text was new. Rows A, B, A give
                           // "A" and "B" on two lines; empty rows are left out.
                           if (fields.strRow.IsEmpty() || !seen.insert(fields.strRow).second)
                               return;
                           if (!strRows.IsEmpty())
                               strRows += "\r\n";
                           strRows += fields.strRow;
                       });
            // Compares the joined text of the whole packet with the last text shown, using the
            // same member as showOnce, so a later packet with identical rows opens no second box.
            if (!strRows.IsEmpty() && (bFirst || m_strAnswerBoxShown != strRows))
            {
                m_strAnswerBoxShown = strRows;
                packet.pSession->GetHost()->ShowInformationBox(strRows);
            }
        }
        // Reached only by an accepted answer, as the refusal above has left the switch.
        if (bLast)
            pPages->ReservedApplyQueryRequests();
        break;
    case TRADE_LQ_RESERVED_REQUESTS:
        appendList(g_ReservedRequestRows, 9, [&] { pPages->ReservedApplyFillRequestList(); });
        break;
    default:
        break;
    }
    return TRUE;
}

// Stores a statement that arrives in several packets, one call per packet. It relies on
// OnLQueryAnswer having found a record, because the file name is read from the first one
// unchecked. Each FALSE return is preceded by a message box.
BOOL CTradeDispatcher::OnSettlementChunks(ReceivedPacket& packet)
{
    const TradeLQueryResult* pFirst = reinterpret_cast<const TradeLQueryResult*>(packet.body.data());
    const CString strName = Gf_GetTradeText(pFirst->m_szName);
    EnsureSettleFolder();
    // Only a plain file name is used: the name comes from the server.
    const BOOL bPlain = Gf_IsPlainFileName(strName);
    // Handled before the name check, so the server's text is shown even when the name can't be
    // used. Deleting removes what earlier packets or an earlier query left under that name.
    if (packet.IsRefused())
    {
        if (bPlain)
            DeleteFileW(SettlePath(strName).c_str());
        ShowMessageBox(packet, packet.strText);
        return FALSE;
    }
    if (!bPlain)
    {
        ShowMessageBox(packet, TRADE_TEXT_SETTLE_WRITE_FAILED);
        return FALSE;
    }
    char szPath[MAX_PATH];
    // Open takes the narrow path, so it is formatted here without widening. SettlePath must use
    // the same pattern, or a refusal would delete another file.
    snprintf(szPath, sizeof(szPath), TRADE_SETTLE_PATH, static_cast<LPCTSTR>(strName));
    CFile file;
    // The first packet starts the file anew, the others are appended.
    const UINT nFlags =
        CFile::modeWrite | CFile::shareDenyWrite | CFile::modeCreate | (packet.IsFirst() ? 0 : CFile::modeNoTruncate);
    if (!file.Open(szPath, nFlags))
    {
        ShowMessageBox(packet, TRADE_TEXT_SETTLE_WRITE_FAILED);
        return FALSE;
    }
    try
    {
        // A file opened without truncation starts at position 0, so without the seek a later
        // packet would overwrite the beginning of the statement.
        file.SeekToEnd();
        const int nRecords = packet.RecordCount(TRADE_LQUERY_RESULT_SIZE);
        for (int i = 0; i < nRecords; i++)
        {
            const TradeLQueryResult* pRecord =
                reinterpret_cast<const TradeLQueryResult*>(packet.Record(i, TRADE_LQUERY_RESULT_SIZE));
            // The length comes from the record, not from a terminating zero, and the bytes are
            // written as received. A chunk of zero or negative length is skipped.
            const int nLength = Gf_SettleChunkLength(*pRecord);
            if (nLength > 0)
                file.Write(pRecord->m_szResult, static_cast<UINT>(nLength));
        }
        // Closed inside the try block, so an error raised while closing is also reported as a
        // failed write.
        file.Close();
    }
    catch (CFileException* pError)
    {
        // A framework exception caught by pointer is released with Delete. Abort then closes the
        // file without throwing, which Close could do.
        pError->Delete();
        file.Abort();
        ShowMessageBox(packet, TRADE_TEXT_SETTLE_WRITE_FAILED);
        return FALSE;
    }
    return TRUE;
}

void CTradeDispatcher::OnTransferAnswer(ReceivedPacket& packet)
{
    ITradePages* pPages = GetPages();
    const BOOL bWhole = packet.BodyLength() >= TRADE_TRANSFER_SIZE;
    // The pointer is formed before the length is known to suffice, so it may be read only where
    // bWhole is TRUE.
    const TradeTransfer* pReceipt = reinterpret_cast<const TradeTransfer*>(packet.body.data());
    CString strInfo;
    if (packet.IsRefused())
    {
        if (bWhole)
            strInfo = Gf_GetTradeText(pReceipt->m_szLocalInfo);
        // The receipt's own text comes first; the packet's text stands in when the record is
        // incomplete or its text empty.
        if (strInfo.IsEmpty())
            strInfo = packet.strText;
    }
    else
    {
        // Without its record the receipt names no serial number.
        if (!bWhole)
            return;
        strInfo.Format(TRADE_TEXT_TRANSFER_SENT, static_cast<LPCTSTR>(Gf_GetTradeText(pReceipt->m_szSerial)));
    }
    pPages->BankTransferSetLocalInfo(strInfo);
    pPages->SecuritiesTransferSetLocalInfo(strInfo);
}
