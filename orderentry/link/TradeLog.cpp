/*
 * Writes time-stamped lines to the daily log and reads them back. WriteLine has FormatLine build a
 * padded line of whole DES blocks, enciphers it in place with the log key and appends it;
 * ReadLogFile deciphers a whole file and splits it where a block ends in CR LF. Both directions
 * depend on the same padding and on the key held in g_byLogKey, so a change to either makes
 * existing logs unreadable.
 */
#include "TradeLog.h"

#include "Clock.h"
#include "FileFind.h"
#include "TextConvert.h"
#include "TradeCipher.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>

CTradeLog g_TradeLog;

namespace
{
BYTE g_byLogKey[TRADE_KEY_SIZE] = {'w', 'o', 'b', 'n', 'e', 'l', 't', 'y'};

// Runs before each encipher or decipher call here, so a key given to Gf_SetLogKey counts from the
// next line on. Lines written earlier still need the key they were written under.
void UseLogKey()
{
    Gf_DesInit(0);
    Gf_DesSetKey(g_byLogKey);
}
}

void Gf_SetLogKey(LPCTSTR pszKey)
{
    if (pszKey == nullptr)
        pszKey = TRADE_DEFAULT_LOG_KEY;
    memset(g_byLogKey, 0, sizeof(g_byLogKey));
    memcpy(g_byLogKey, pszKey, strnlen(pszKey, sizeof(g_byLogKey)));
}

CString Gf_GetLogKey()
{
    // An 8-character key fills the array and leaves no terminator, hence the bounded length.
    return CString(reinterpret_cast<const char*>(g_byLogKey),
                   (int)strnlen(reinterpret_cast<const char*>(g_byLogKey), sizeof(g_byLogKey)));
}

CTradeLog::CTradeLog() {}

CTradeLog::~CTradeLog()
{
    // Closing at program end must never throw.
    if (m_hFile != hFileNull)
        Abort();
}

CString CTradeLog::DailyFileName()
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    CString strName;
    // 7 March gives Cantrel0307.Log. The name has no year, so the same day a year later appends to
    // that file if it still exists.
    strName.Format("Cantrel%02u%02u.Log", (unsigned)st.wMonth, (unsigned)st.wDay);
    return strName;
}

BOOL CTradeLog::Open(LPCTSTR pszFileName)
{
    if (pszFileName == nullptr || *pszFileName == '\0')
        return FALSE;
    if (m_hFile != hFileNull)
        Abort();

    // A plain file named Log does not count: the folder is made beside it (and fails).
    BOOL bHaveFolder = FALSE;
    CFileFind finder;
    BOOL bWorking = finder.FindFile("Log");
    while (bWorking)
    {
        bWorking = finder.FindNextFile();
        if (finder.IsDirectory())
            bHaveFolder = TRUE;
    }
    finder.Close();
    // The result is not checked: without the folder, the open below fails and Open returns FALSE.
    if (!bHaveFolder)
        CreateDirectoryW(L"Log", nullptr);

    CString strPath = CString(".\\Log\\") + pszFileName;
    CFileException error;
    if (!CFile::Open(strPath, modeReadWrite | shareDenyNone, &error))
    {
        // Create empties an existing file, so it is tried only when the file was not found. After
        // other errors, such as a sharing conflict, the log is left as it is.
        if (error.m_cause != CFileException::fileNotFound || !Create(strPath))
            return FALSE;
    }
    try
    {
        SeekToEnd();
    }
    catch (CException* pException)
    {
        pException->Delete();
        // Abort closes the file without throwing, so FALSE also means that no file is open.
        Abort();
        return FALSE;
    }
    return TRUE;
}

BOOL CTradeLog::OpenDaily()
{
    return Open(DailyFileName());
}

BOOL CTradeLog::Create(LPCTSTR pszPath)
{
    if (m_hFile != hFileNull)
        Abort();
    return CFile::Open(pszPath, modeCreate | modeReadWrite | shareDenyNone, nullptr);
}

int CTradeLog::PaddedLength(int nLength)
{
    // 14 bytes give 16, just enough for CR LF. 15 bytes also give 16 at first, with one byte left,
    // so the line grows to 24.
    int nLine = (nLength / 8 + 1) * 8;
    // CR LF needs two bytes of room.
    if (nLine - nLength < 2)
        nLine += 8;
    return nLine;
}

int CTradeLog::FormatLine(char* szLine, const SYSTEMTIME& stLocal, LPCTSTR pszText)
{
    if (pszText == nullptr)
        pszText = "";
    int nLength = snprintf(szLine, TRADE_LOG_MAX_LINE + 1, "%02u:%02u:%02u-", (unsigned)stLocal.wHour,
                           (unsigned)stLocal.wMinute, (unsigned)stLocal.wSecond);
    // Hours above 99 cannot come from a clock; keep the stamp at its width anyway.
    if (nLength != 9)
        nLength = 9;
    const int nText = (int)strnlen(pszText, TRADE_LOG_MAX_TEXT);
    memcpy(szLine + nLength, pszText, nText);
    nLength += nText;
    const int nLine = PaddedLength(nLength);
    // PaddedLength leaves at least 2 bytes, so this count cannot be negative. The longest line, 9
    // + 300 bytes, becomes 312 and fits TRADE_LOG_MAX_LINE.
    memset(szLine + nLength, ' ', nLine - 2 - nLength);
    szLine[nLine - 2] = '\r';
    szLine[nLine - 1] = '\n';
    szLine[nLine] = '\0';
    return nLine;
}

void CTradeLog::EncipherLine(char* pszLine)
{
    if (pszLine == nullptr)
        return;
    UseLogKey();
    Gf_DesEncryptBlocks(reinterpret_cast<BYTE*>(pszLine), (int)strlen(pszLine));
}

void CTradeLog::DecipherBlocks(BYTE* pData, int nLength)
{
    if (pData == nullptr || nLength <= 0)
        return;
    UseLogKey();
    Gf_DesDecryptBlocks(pData, nLength);
}

int CTradeLog::WriteLine(LPCTSTR pszText, BOOL bEncipher)
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    char szLine[TRADE_LOG_MAX_LINE + 1];
    const int nLine = FormatLine(szLine, st, pszText);
    if (bEncipher)
    {
        // The whole padded line; a cipher byte may be 0, so the length is kept.
        UseLogKey();
        Gf_DesEncryptBlocks(reinterpret_cast<BYTE*>(szLine), nLine);
    }
    if (m_hFile == hFileNull)
        return 1;
    try
    {
        // The file is shared for writing, so its end may have moved since the last line.
        SeekToEnd();
        Write(szLine, (UINT)nLine);
    }
    catch (CException* pException)
    {
        // The client runs on without its log line.
        pException->Delete();
    }
    return 1;
}

int CTradeLog::WriteLineFormat(LPCTSTR pszFormat, ...)
{
    char szText[TRADE_LOG_MAX_TEXT + 1];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat != nullptr ? pszFormat : "", args);
    va_end(args);
    return WriteLine(szText, TRUE);
}

BOOL CTradeLog::ReadLogFile(LPCTSTR pszPath, std::vector<CString>& lines)
{
    lines.clear();
    CFile file;
    // Sharing must allow writers, or a log still open in the client could not be read.
    if (!file.Open(pszPath, modeRead | shareDenyNone, nullptr))
        return FALSE;
    std::string data;
    try
    {
        const DWORD nLength = file.GetLength();
        data.resize(nLength);
        if (nLength > 0 && file.Read(&data[0], nLength) != nLength)
            return FALSE;
    }
    catch (CException* pException)
    {
        pException->Delete();
        return FALSE;
    }
    if (data.size() % TRADE_DES_BLOCK != 0)
        return FALSE;
    DecipherBlocks(reinterpret_cast<BYTE*>(&data[0]), (int)data.size());
    // Lines end with CR LF at the end of a block.
    size_t nStart = 0;
    // CR LF counts only at a block end. For a 5-character text, the block ending at 8 holds part
    // of the stamp and is passed over; the one ending at 16 closes the line, and its text is bytes
    // 0 to 13. Blanks that ended the text itself are trimmed with the padding.
    for (size_t nEnd = TRADE_DES_BLOCK; nEnd <= data.size(); nEnd += TRADE_DES_BLOCK)
    {
        if (data[nEnd - 2] != '\r' || data[nEnd - 1] != '\n')
            continue;
        size_t nTextEnd = nEnd - 2;
        while (nTextEnd > nStart && data[nTextEnd - 1] == ' ')
            --nTextEnd;
        lines.push_back(CString(data.data() + nStart, (int)(nTextEnd - nStart)));
        nStart = nEnd;
    }
    // Bytes after the last CR LF mean a cut-off file or a different key. The lines found before
    // them stay in the result although it is FALSE.
    if (nStart != data.size())
        return FALSE;
    return TRUE;
}
