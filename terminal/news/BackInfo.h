#pragma once
// Company background files and request 104/2.
//
// Local files under the program directory D (shared by all users), one row of
// the first match per goods (k: 1 stock, 0 futures; e: exchange; v: number):
//   k = 1, e = 12   D\BACKSH\<code>.txt
//   k = 1, e = 13   D\BACKSZ\<code>.txt
//   k = 1, e = 14   D\BACKHK\<code>.htm
//   e = 11          D\BACKSZ\<code>.htm
//   k = 0           D\BACKQH\<e>-<v>.htm
// A .txt file holds the service's text as received; a .htm file the page
// without its leading date, its modification time that date at local midnight.
// A code that is not a plain file name part has no file.
//
// Request 104/2: 'h', 2, the code and a zero, the local copy's date
// ("%Y-%m-%d") and a zero or "Empty" and a zero: code length + 14 bytes.
// Reply: 'h', 2, .., from byte 10 the code (at most 11 characters) and a zero,
// then the content up to a zero or the reply's end: "Use Local File" or new
// content (a .htm's begins with its 10-character date).
#include "FrameworkDefs.h"
#include "String.h"
#include "Time.h"

#include "GoodsMainInfo.h"

#include <string>

const BYTE BACKINFO_REQUEST_KIND = 104;
const BYTE BACKINFO_REQUEST_SUB = 2;
// Buffer size for the date text of Gf_GetBackInfoDate.
const int BACKINFO_DATE_SIZE = 13;
const char* const BACKINFO_NO_DATE = "Empty";
const char* const BACKINFO_USE_LOCAL = "Use Local File";

enum BackInfoKind
{
    BACKINFO_NONE = 0,
    BACKINFO_TEXT = 1,
    BACKINFO_PAGE = 2,
};

// The local file of a goods (strPath empty for BACKINFO_NONE: no row, or a code
// that cannot be a file name).
BackInfoKind Gf_GetBackInfoPath(LPCTSTR lpszCode, BYTE byExchange, short nNumber, BYTE byKind, CString& strPath);

// Creates the four folders when missing, then gives the local copy's date in
// pszDate (BACKINFO_DATE_SIZE bytes): a .htm's modification date, a .txt's date
// from the 12 bytes 10 bytes after the first "更新时间" in its 7th line (after
// that line's first character), "年" and "月" made "-"; "Empty" when there is none.
void Gf_GetBackInfoDate(LPCTSTR lpszCode, char* pszDate, BYTE byExchange, short nNumber, BYTE byKind);
// The whole content of a local file; FALSE when it cannot be read.
BOOL Gf_ReadBackInfoFile(LPCTSTR lpszPath, std::string& strData);

// The modification time of the local file; 0 when there is none.
CTime& Gf_GetBackInfoFileTime(CTime& time, LPCTSTR lpszCode, BYTE byExchange, short nNumber, BYTE byKind);

// Writes request 104/2 into pBuffer (zero-filled by the caller); its length
// (code length + 14), 0 when it does not fit in nSize.
int Gf_BuildBackInfoRequest(LPCTSTR lpszCode, LPCTSTR lpszDate, char* pBuffer, int nSize);

// A reply 104/2 taken apart; FALSE when it is not a valid one.
struct BackInfoReply
{
    CString m_strCode;
    const char* m_pContent; // within the reply
    int m_nContent;         // bytes, up to the zero or the reply's end
    BOOL IsUseLocal() const;
};
BOOL Gf_ParseBackInfoReply(const char* pReply, unsigned long nLength, BackInfoReply& reply);

// The date of new .htm content: its first 10 characters as "%Y-%m-%d" naming a
// calendar day. FALSE for shorter content or no such day.
BOOL Gf_ParseBackInfoDate(const char* pContent, int nLength, int& nYear, int& nMonth, int& nDay);

// Stores content in a background file: written beside it and moved over it
// (a failed write keeps the old file and its date); a .htm's time is then set
// to the given day's local midnight (nYear 0: no stamp). FALSE when nothing changed.
BOOL Gf_WriteBackInfoFile(LPCTSTR lpszPath, const char* pData, int nLength, int nYear, int nMonth, int nDay);

// The page as plain text for a text box: tags, script and style blocks left
// out, entities decoded, a line break at br, p, div, tr, li and headings; the
// bytes are GBK. Reads exactly nLength bytes.
CString Gf_HtmlToText(const char* pHtml, int nLength);

// The same for a goods record.
inline BackInfoKind Gf_GetBackInfoPath(const CGoodsMainInfo& goods, CString& strPath)
{
    char szCode[sizeof(goods.m_szCode) + 1];
    goods.GetCode(szCode);
    return Gf_GetBackInfoPath(szCode, goods.m_byExchange, goods.m_nCategory, goods.m_byStockFlag, strPath);
}
