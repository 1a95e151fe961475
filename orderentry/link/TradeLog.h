#pragma once
// The daily log: Log\Cantrel<MMDD>.Log under the current directory, one line
// per event, each line a whole number of DES blocks enciphered with the log
// key, so the file does not read as text.
//
// A plain line is "hh:mm:ss-" and the text (cut at 300 characters), blanks,
// then CR LF; the blanks bring the line to the smallest multiple of 8 that
// leaves at least 2 bytes for CR LF.
#include "FrameworkDefs.h"
#include "File.h"
#include "String.h"

#include <vector>

// The log key: 8 characters, a setting whose default is "wobnelty". A
// shorter text is padded with zero bytes, a longer one cut to 8 bytes.
#define TRADE_DEFAULT_LOG_KEY "wobnelty"
void Gf_SetLogKey(LPCTSTR pszKey);
CString Gf_GetLogKey();

const int TRADE_LOG_MAX_TEXT = 300;
const int TRADE_LOG_MAX_LINE = 8 + 1 + TRADE_LOG_MAX_TEXT + 7 + 2; // 318

class CTradeLog : public CFile
{
public:
    CTradeLog();
    virtual ~CTradeLog() override;

    // "Cantrel" + month and day of the clock's local date + ".Log".
    static CString DailyFileName();

    using CFile::Open;
    // Opens .\Log\<pszFileName> for appending (the Log folder made when
    // missing, the file made when it does not exist), shared for reading
    // and writing. TRUE when the file is open at its end.
    BOOL Open(LPCTSTR pszFileName);
    // Opens today's file (DailyFileName); the name stays for the whole run.
    BOOL OpenDaily();
    // Creates pszPath and opens it for reading and writing, shared. TRUE when done.
    BOOL Create(LPCTSTR pszPath);

    // Writes one time-stamped line at the end of the file, enciphered when
    // bEncipher. Returns 1; a log that is not open or a failed write is
    // skipped (the client runs on without its log).
    int WriteLine(LPCTSTR pszText, BOOL bEncipher = TRUE);
    // The same with a printf format (the result cut at 300 characters).
    int WriteLineFormat(LPCTSTR pszFormat, ...);

    // Enciphers the padded line in place with the log key: every whole
    // 8-byte block up to the terminating NUL.
    static void EncipherLine(char* pszLine);

    // Builds the plain line of a text at a given time into szLine (at least
    // TRADE_LOG_MAX_LINE + 1 bytes); returns its length (a multiple of 8).
    static int FormatLine(char* szLine, const SYSTEMTIME& stLocal, LPCTSTR pszText);
    // Length of a padded line whose stamp and text are nLength bytes.
    static int PaddedLength(int nLength);

    // Reading a log back: deciphers the blocks in place with the log key.
    static void DecipherBlocks(BYTE* pData, int nLength);
    // The plain lines of a log file, without their padding blanks and CR
    // LF. FALSE when the file cannot be read or its size is not a
    // multiple of 8.
    static BOOL ReadLogFile(LPCTSTR pszPath, std::vector<CString>& lines);
};

// The client's daily log.
extern CTradeLog g_TradeLog;
