#pragma once
// CString: a counted string of GBK bytes (code page 936), shared between copies
// and copied on the first write. sizeof(CString) == sizeof(char*).
//
// Indexes and lengths are in bytes. Searching, trimming and replacing walk the
// text character by character from the start, so an ASCII byte that happens to
// be the trail byte of a double-byte character is never matched.
#include "FrameworkDefs.h"
#include <stdarg.h>

// Header in front of the characters of every string buffer.
// printf checking of format texts; a CString passed to "%s" without the
// (LPCTSTR) cast is caught here (it would print garbage).
#define FW_PRINTF_FORMAT(nFormat, nFirstArg) __attribute__((format(ms_printf, nFormat, nFirstArg)))

struct CStringData
{
    long nRefs;       // -1: locked, never shared
    int nDataLength;  // bytes, without the terminating zero
    int nAllocLength; // bytes that fit, without the terminating zero
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

class FWAPI CString
{
public:
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    CString(TCHAR ch, int nRepeat = 1);
    // A pointer below 0x10000 is a string resource id (MAKEINTRESOURCE) and is loaded.
    CString(LPCTSTR lpsz);
    CString(LPCTSTR lpch, int nLength);
    CString(const unsigned char* psz);
    // UTF-16 text, converted to GBK.
    CString(LPCWSTR lpsz);
    CString(LPCWSTR lpch, int nLength);
    ~CString();

    // Attributes
    int GetLength() const { return GetData()->nDataLength; }
    BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
    void Empty();
    TCHAR GetAt(int nIndex) const;
    TCHAR operator[](int nIndex) const;
    void SetAt(int nIndex, TCHAR ch);
    operator LPCTSTR() const { return m_pchData; }
    LPCTSTR GetString() const { return m_pchData; }

    // Assignment and concatenation
    const CString& operator=(const CString& stringSrc);
    const CString& operator=(CString&& stringSrc) noexcept;
    const CString& operator=(TCHAR ch);
    const CString& operator=(LPCTSTR lpsz);
    const CString& operator=(const unsigned char* psz);
    const CString& operator=(LPCWSTR lpsz);
    const CString& operator+=(const CString& string);
    const CString& operator+=(TCHAR ch);
    const CString& operator+=(LPCTSTR lpsz);

    friend FWAPI CString operator+(const CString& string1, const CString& string2);
    friend FWAPI CString operator+(const CString& string, TCHAR ch);
    friend FWAPI CString operator+(TCHAR ch, const CString& string);
    friend FWAPI CString operator+(const CString& string, LPCTSTR lpsz);
    friend FWAPI CString operator+(LPCTSTR lpsz, const CString& string);

    // Comparison: <0, 0, >0. Compare is byte order; CompareNoCase folds ASCII
    // letters only; Collate uses the Chinese (PRC) sort order of the system.
    int Compare(LPCTSTR lpsz) const;
    int CompareNoCase(LPCTSTR lpsz) const;
    int Collate(LPCTSTR lpsz) const;
    int CollateNoCase(LPCTSTR lpsz) const;

    // Extraction (byte positions, clamped to the string)
    CString Mid(int nFirst, int nCount) const;
    CString Mid(int nFirst) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    // Leading characters that are (not) in the set.
    CString SpanIncluding(LPCTSTR lpszCharSet) const;
    CString SpanExcluding(LPCTSTR lpszCharSet) const;

    // Case changes touch ASCII letters only; reversing keeps double-byte characters whole.
    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    // Editing; the counts returned are the number of replacements/removals,
    // Insert and Delete return the new length.
    int Replace(TCHAR chOld, TCHAR chNew);
    int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
    int Remove(TCHAR chRemove);
    int Insert(int nIndex, TCHAR ch);
    int Insert(int nIndex, LPCTSTR pstr);
    int Delete(int nIndex, int nCount = 1);

    // Trimming: ASCII white space (space, \t, \n, \v, \f, \r), a character, or a set
    // of characters. The full-width space (A1 A1) is not white space here.
    void TrimRight();
    void TrimRight(TCHAR chTarget);
    void TrimRight(LPCTSTR lpszTargets);
    void TrimLeft();
    void TrimLeft(TCHAR chTarget);
    void TrimLeft(LPCTSTR lpszTargets);
    void Trim();
    void Trim(TCHAR chTarget);
    void Trim(LPCTSTR lpszTargets);

    // Searching: byte index of the first match, or -1.
    int Find(TCHAR ch) const;
    int Find(TCHAR ch, int nStart) const;
    int Find(LPCTSTR lpszSub) const;
    int Find(LPCTSTR lpszSub, int nStart) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR lpszCharSet) const;
    // Next token after iStart separated by any of the characters in pszTokens;
    // iStart becomes -1 (and the result empty) when none is left.
    CString Tokenize(LPCTSTR pszTokens, int& iStart) const;

    // printf formatting (%s %d %ld %u %x %f %I64d %lld %c %% ...). Pass a
    // CString argument as (LPCTSTR)str or str.GetString(), never as the object.
    void Format(LPCTSTR lpszFormat, ...) FW_PRINTF_FORMAT(2, 3);
    void Format(UINT nFormatID, ...);
    void FormatV(LPCTSTR lpszFormat, va_list argList);
    void AppendFormat(LPCTSTR lpszFormat, ...) FW_PRINTF_FORMAT(2, 3);

    // String resource of the current resource module (AfxGetResourceHandle),
    // or of hInstance. FALSE (and the string unchanged) when the id is missing.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // Direct buffer access. GetBuffer gives room for at least nMinBufLength bytes
    // plus the terminating zero; ReleaseBuffer(-1) takes the length up to the zero.
    LPTSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);
    LPTSTR GetBufferSetLength(int nNewLength);
    void FreeExtra();
    LPTSTR LockBuffer();
    void UnlockBuffer();

protected:
    LPTSTR m_pchData; // the characters, behind a CStringData header

    CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
    void Init();
    void AllocBuffer(int nLen);
    void AssignCopy(int nSrcLen, LPCTSTR lpszSrcData);
    void ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData);
    void CopyBeforeWrite();
    void AllocBeforeWrite(int nLen);
    void Release();
    static void Release(CStringData* pData);
    static void FreeData(CStringData* pData);
    void TrimRightWhere(bool (*pfnMatch)(LPCTSTR, int, const void*), const void* pContext);
    void TrimLeftWhere(bool (*pfnMatch)(LPCTSTR, int, const void*), const void* pContext);
    friend CString ConcatStrings(int nLen1, LPCTSTR p1, int nLen2, LPCTSTR p2);
};

// Comparisons with CString and LPCTSTR on either side (byte order).
FWAPI bool operator==(const CString& s1, const CString& s2);
FWAPI bool operator==(const CString& s1, LPCTSTR s2);
FWAPI bool operator==(LPCTSTR s1, const CString& s2);
FWAPI bool operator!=(const CString& s1, const CString& s2);
FWAPI bool operator!=(const CString& s1, LPCTSTR s2);
FWAPI bool operator!=(LPCTSTR s1, const CString& s2);
FWAPI bool operator<(const CString& s1, const CString& s2);
FWAPI bool operator<(const CString& s1, LPCTSTR s2);
FWAPI bool operator<(LPCTSTR s1, const CString& s2);
FWAPI bool operator>(const CString& s1, const CString& s2);
FWAPI bool operator>(const CString& s1, LPCTSTR s2);
FWAPI bool operator>(LPCTSTR s1, const CString& s2);
FWAPI bool operator<=(const CString& s1, const CString& s2);
FWAPI bool operator<=(const CString& s1, LPCTSTR s2);
FWAPI bool operator<=(LPCTSTR s1, const CString& s2);
FWAPI bool operator>=(const CString& s1, const CString& s2);
FWAPI bool operator>=(const CString& s1, LPCTSTR s2);
FWAPI bool operator>=(LPCTSTR s1, const CString& s2);

// GBK character walking: a lead byte 0x81..0xFE followed by a trail byte
// 0x40..0xFE (not 0x7F) is one double-byte character; any other byte is one
// character on its own.
inline BOOL AfxIsGbkLeadByte(BYTE by)
{
    return by >= 0x81 && by <= 0xFE;
}
inline BOOL AfxIsGbkTrailByte(BYTE by)
{
    return by >= 0x40 && by <= 0xFE && by != 0x7F;
}
// Bytes of the character at p (1 or 2; 0 at the terminating zero).
inline int AfxGbkCharLength(LPCTSTR p)
{
    const BYTE* pb = reinterpret_cast<const BYTE*>(p);
    if (pb[0] == 0)
        return 0;
    return (AfxIsGbkLeadByte(pb[0]) && AfxIsGbkTrailByte(pb[1])) ? 2 : 1;
}

// rString = the resource string nIDS with "%1" (and "%2") replaced by the texts.
FWAPI void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
FWAPI void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
// The same on a format text: "%n" (n = 1..9) becomes rglpsz[n-1]; "%n" beyond nString stays.
FWAPI void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);
// Field iSubString (from 0) of lpszFullString separated by chSep; FALSE when
// there are fewer fields (rString empty then).
FWAPI BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = '\n');
