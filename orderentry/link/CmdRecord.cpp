/*
 * Turns a command line into a CmdRecord and carries the result to other windows. Parsing copies
 * each field into its fixed-width place. The finished record then serves two ways: its window and
 * message numbers let the client report back to the program that started it, or the whole record
 * goes to an already running client found through the registry. Both ways check that the window
 * exists before sending.
 */
#include "CmdRecord.h"

#include "TradeLog.h"
#include "TradeUtil.h"

#include <stdlib.h>
#include <string.h>

namespace
{
// The work buffer of one field.
const int CMD_FIELD_BUFFER = 256;

// Field n cut to nMax characters into a zeroed target of its width.
void ReadField(LPCTSTR pszLine, int n, char* pszTarget, int nTargetSize, int nMax)
{
    char szField[CMD_FIELD_BUFFER];
    Gf_GetSepField(pszLine, szField, sizeof(szField), '|', n);
    const int nLength = (int)strnlen(szField, sizeof(szField));
    // nMax is smaller than the target in each call, so the zeroed rest ends the text: a
    // 25-character price keeps 19 characters and byte 20 stays zero.
    const int nCopy = nLength < nMax ? nLength : nMax;
    memset(pszTarget, 0, (size_t)nTargetSize);
    memcpy(pszTarget, szField, (size_t)nCopy);
}

// The leading digits' value; 0 when there are none.
DWORD NumberOf(const char* pszText)
{
    return (DWORD)strtoul(pszText, nullptr, 10);
}
}

BOOL Gf_ParseCmdRecord(LPCTSTR pszCommandLine, CmdRecord& record)
{
    // Cleared before the check, so a refused line leaves an all-zero record.
    memset(&record, 0, sizeof(record));
    if (pszCommandLine == nullptr || pszCommandLine[0] != '|')
    {
        g_TradeLog.WriteLine(CMD_TEXT_FORMAT_ERROR);
        return FALSE;
    }
    ReadField(pszCommandLine, 2, record.m_szCode, sizeof(record.m_szCode), 19);
    record.m_nCode = NumberOf(record.m_szCode);
    ReadField(pszCommandLine, 3, record.m_szText3, sizeof(record.m_szText3), 32);
    ReadField(pszCommandLine, 4, record.m_szText4, sizeof(record.m_szText4), 128);
    // Other codes, such as 1002, succeed here with the order fields, window and message numbers
    // left zero, so nobody is notified for them.
    if (record.m_nCode != CMD_CODE_ORDER)
        return TRUE;

    ReadField(pszCommandLine, 5, record.m_szContract, sizeof(record.m_szContract), 19);
    ReadField(pszCommandLine, 6, record.m_szTradeCode, sizeof(record.m_szTradeCode), 19);
    ReadField(pszCommandLine, 7, record.m_szBuySell, sizeof(record.m_szBuySell), 19);
    ReadField(pszCommandLine, 8, record.m_szOpenClose, sizeof(record.m_szOpenClose), 19);
    ReadField(pszCommandLine, 9, record.m_szHedge, sizeof(record.m_szHedge), 19);
    ReadField(pszCommandLine, 10, record.m_szPrice, sizeof(record.m_szPrice), 19);
    ReadField(pszCommandLine, 11, record.m_szQuantity, sizeof(record.m_szQuantity), 19);
    char szField[20];
    ReadField(pszCommandLine, 12, szField, sizeof(szField), 19);
    // Only a leading '0' holds the order back; an empty text gives 1.
    record.m_bSendAtOnce = szField[0] == '0' ? 0 : 1;
    ReadField(pszCommandLine, 13, szField, sizeof(szField), 19);
    record.m_hNotifyWnd = NumberOf(szField);
    ReadField(pszCommandLine, 14, szField, sizeof(szField), 19);
    record.m_nLoginMsg = NumberOf(szField);
    ReadField(pszCommandLine, 15, szField, sizeof(szField), 19);
    record.m_nStopMsg = NumberOf(szField);
    return TRUE;
}

BOOL Gf_IsCmdMessageNumber(DWORD nMessage)
{
    // WM_USER is 0x0400, so 0x0401 passes, while 0 (no number given) and WM_CLOSE (0x0010) are
    // refused.
    return nMessage >= WM_USER && nMessage <= 0xBFFF;
}

HWND Gf_CmdRecordWindow(const CmdRecord& record)
{
    if (record.m_hNotifyWnd == 0)
        return nullptr;
    // Window handles are 32-bit values on every Windows, also in a 64-bit process.
    HWND hWnd = (HWND)(ULONG_PTR)record.m_hNotifyWnd;
    return IsWindow(hWnd) ? hWnd : nullptr;
}

BOOL Gf_NotifyCmdWindow(const CmdRecord& record, DWORD nMessage, WPARAM wParam, LPARAM lParam)
{
    if (!Gf_IsCmdMessageNumber(nMessage))
        return FALSE;
    HWND hWnd = Gf_CmdRecordWindow(record);
    if (hWnd == nullptr)
        return FALSE;
    // Waits until the other window has handled the message; its answer is dropped, so TRUE says
    // only that it was sent.
    SendMessageW(hWnd, nMessage, wParam, lParam);
    return TRUE;
}

int Gf_HandOverCmdRecord(const CmdRecord& record)
{
    DWORD dwWindow = 0;
    DWORD cbData = sizeof(dwWindow);
    // A stored value that is not exactly four bytes long is no window number and counts as no
    // running client.
    if (!Gf_ReadRegValue(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, CMD_REGISTRY_VALUE, &dwWindow, nullptr, &cbData) ||
        cbData != sizeof(dwWindow))
        return 1;
    HWND hWnd = (HWND)(ULONG_PTR)dwWindow;
    if (dwWindow == 0 || !IsWindow(hWnd))
        return 1;
    COPYDATASTRUCT data;
    data.dwData = record.m_nCode;
    data.cbData = sizeof(record);
    data.lpData = const_cast<CmdRecord*>(&record);
    // Must be a send and not a post: the data pointer refers to the caller's record and has to
    // stay valid until the receiver is done.
    SendMessageW(hWnd, WM_COPYDATA, 0, (LPARAM)&data);
    return 1;
}
