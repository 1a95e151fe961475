#pragma once
// Small helpers of the order-entry client: fields of separator-delimited
// texts, padding and trimming, one registry value, the program's version
// strings, readable names of virtual keys, the packed form of long customer
// numbers and the customer-number check of the order pages.
//
// All work on NUL-terminated GBK texts in buffers the caller provides.
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeRecords.h"

#include <functional>

// Index of the n-th occurrence (n from 1) of ch in the text; -1 when there
// are fewer, when n < 1 or when the text is empty or null.
int Gf_FindNthChar(LPCTSTR pszText, char ch, int n);

// Field n (from 1) of a text whose fields are closed by chSep: field 1
// starts at the beginning, field n after the (n-1)-th separator. A field is
// given only when a separator closes it; otherwise (and for n < 1 or a
// missing (n-1)-th separator) pszOut is empty. nOutSize is the size of the
// caller's buffer with its NUL: a longer field is cut to fit. Returns pszOut.
LPTSTR Gf_GetSepField(LPCTSTR pszText, LPTSTR pszOut, int nOutSize, char chSep, int n);
template <size_t N>
inline LPTSTR Gf_GetSepField(LPCTSTR pszText, char (&szOut)[N], char chSep, int n)
{
    return Gf_GetSepField(pszText, szOut, (int)N, chSep, n);
}
// The same as a text.
CString Gf_GetSepField(LPCTSTR pszText, char chSep, int n);

// In place: a shorter text is moved right and filled on the left with chFill
// up to nWidth, a longer one is cut to nWidth; the text always ends at nWidth.
// The buffer must hold nWidth + 1 bytes. Returns pszText.
LPTSTR Gf_PadLeft(LPTSTR pszText, int nWidth, char chFill);
// In place: leading (trailing) blanks and tabs removed. Return pszText.
LPTSTR Gf_TrimLeft(LPTSTR pszText);
LPTSTR Gf_TrimRight(LPTSTR pszText);
// Gf_TrimRight, then Gf_TrimLeft.
LPTSTR Gf_TrimField(LPTSTR pszText);

// Overwrites a password or other secret before emptying it, so that it does not
// stay behind in freed memory.
void Gf_ForgetSecret(CString& strSecret);

// One value under a key below hRoot (key created when missing, all access).
// Key path and value name are GBK. TRUE when the value was written.
BOOL Gf_WriteRegValue(HKEY hRoot, LPCTSTR pszKeyPath, LPCTSTR pszValueName, const void* pData, DWORD dwType,
                      DWORD cbData);
// Reads the value into pData (*pcbData: buffer size in, value size out);
// the buffer is untouched when the value is missing or larger than the
// buffer. pdwType may be null. TRUE when the value was read.
BOOL Gf_ReadRegValue(HKEY hRoot, LPCTSTR pszKeyPath, LPCTSTR pszValueName, void* pData, DWORD* pdwType, DWORD* pcbData);

// Texts of a file's version resource.
class CFileVersionInfo
{
public:
    CFileVersionInfo();
    // Reads the module's file at once (hModule NULL: the program).
    CFileVersionInfo(HMODULE hModule, LPCTSTR pszLanguageBlock, LPCTSTR pszKeyName);

    // The file of the module (NULL: the program).
    BOOL ReadModule(HMODULE hModule, LPCTSTR pszLanguageBlock, LPCTSTR pszKeyName);
    // TRUE when the file has a version resource. The language block (such as
    // "080404b0") and key name (such as "FileDescription") may be null or
    // empty: then only the two versions are read.
    BOOL ReadFile(LPCTSTR pszFileName, LPCTSTR pszLanguageBlock, LPCTSTR pszKeyName);

    CString m_strValue;          // the requested string value
    CString m_strFileVersion;    // "1.2.3.4"
    CString m_strProductVersion; // "1.2.3.4"
};

// Readable name of a virtual key (" (Return) ", "F12", "A", ...); empty for
// codes without a name.
CString Gf_KeyName(UINT nVirtualKey);

// Packed form of a customer number into szOut (at least 10 bytes): up to 9
// characters are copied unchanged; longer numbers of digits only become 9
// bytes (0x80 + byte count, 0x40 for an odd digit count, two digits per
// byte as value + 1 per nibble, '+' fill) and a NUL. 0 done; -1 a non-digit
// in a long number (szOut untouched); -2 more than 16 digits.
int PackClientNo(LPCTSTR pszNumber, char* szOut);

// A walk over customer records: calls visit on each record in list order
// until visit returns TRUE, and returns the number of records in the list.
typedef std::function<int(const std::function<BOOL(TradeCustomer&)>& visit)> TradeCustomerWalk;

// The order pages' customer check against g_CustomerList: empty -> FALSE;
// "*..." -> TRUE; empty list -> FALSE; a record whose customer number
// (trimmed at both ends, the trimmed text stays in the record) equals the
// number -> TRUE; else message box "客户不存在" and FALSE.
BOOL Gf_IsKnownCustomer(LPCTSTR pszNumber);
// The same over other records.
BOOL Gf_IsKnownCustomer(LPCTSTR pszNumber, const TradeCustomerWalk& walk);
