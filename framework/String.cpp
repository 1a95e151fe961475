#include "String.h"
#include "Exception.h"
#include "ResourceChain.h"
#include "ResourceHandle.h"
#include "TextConvert.h"
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <climits>
#include <new>
#include <string>

namespace
{
// The shared empty string: locked (never counted), never freed.
struct CStringNil
{
    CStringData data;
    char chNil[sizeof(void*)];
};
CStringNil g_stringNil = {{-1, 0, 0}, {0}};

inline LPTSTR NilString()
{
    return g_stringNil.data.data();
}
inline CStringData* NilData()
{
    return &g_stringNil.data;
}

inline int SafeStrlen(LPCTSTR lpsz)
{
    return lpsz != nullptr ? (int)strlen(lpsz) : 0;
}

inline bool IsAsciiSpace(BYTE by)
{
    return by == ' ' || by == '\t' || by == '\n' || by == '\v' || by == '\f' || by == '\r';
}

// Length of the character at p within a text of nLen bytes ending at p + nRemain.
inline int CharLengthIn(LPCTSTR p, int nRemain)
{
    if (nRemain <= 0)
        return 0;
    const BYTE* pb = reinterpret_cast<const BYTE*>(p);
    if (nRemain >= 2 && AfxIsGbkLeadByte(pb[0]) && AfxIsGbkTrailByte(pb[1]))
        return 2;
    return 1;
}

// TRUE when the character p (nCharLen bytes) is one of the characters of lpszSet.
bool IsCharInSet(LPCTSTR p, int nCharLen, LPCTSTR lpszSet)
{
    if (lpszSet == nullptr)
        return false;
    for (LPCTSTR q = lpszSet; *q != 0;)
    {
        int nSetLen = AfxGbkCharLength(q);
        if (nSetLen == nCharLen && memcmp(p, q, nCharLen) == 0)
            return true;
        q += nSetLen;
    }
    return false;
}

// Is the single-byte character p equal to ch? Double-byte characters never are.
inline bool IsSingleChar(LPCTSTR p, int nCharLen, TCHAR ch)
{
    return nCharLen == 1 && *p == ch;
}

// Byte index of the first occurrence of lpszSub (nSubLen bytes) that begins
// and ends on character boundaries, looking from the first boundary at or
// after nStart; -1 when none.
int FindSubAt(LPCTSTR pText, int nLen, LPCTSTR lpszSub, int nSubLen, int nStart)
{
    if (nStart < 0)
        nStart = 0;
    if (nStart > nLen)
        return -1;
    int i = 0;
    while (i < nStart)
        i += CharLengthIn(pText + i, nLen - i);
    for (;;)
    {
        if (nSubLen == 0)
            return i <= nLen ? i : -1;
        if (i + nSubLen > nLen)
            return -1;
        if (memcmp(pText + i, lpszSub, nSubLen) == 0)
        {
            // The last byte of the match must not be the lead of a character
            // that goes on after it.
            int j = i;
            while (j < i + nSubLen)
                j += CharLengthIn(pText + j, nLen - j);
            if (j == i + nSubLen)
                return i;
        }
        i += CharLengthIn(pText + i, nLen - i);
    }
}

struct FoldWalker
{
    const BYTE* p;
    bool bTrail;

    explicit FoldWalker(LPCTSTR psz) : p(reinterpret_cast<const BYTE*>(psz ? psz : "")), bTrail(false) {}

    // Next byte, ASCII letters of single-byte characters in lower case.
    BYTE Next()
    {
        BYTE by = *p;
        if (by == 0)
            return 0;
        ++p;
        if (bTrail)
        {
            bTrail = false;
            return by;
        }
        if (AfxIsGbkLeadByte(by) && AfxIsGbkTrailByte(*p))
        {
            bTrail = true;
            return by;
        }
        return (by >= 'A' && by <= 'Z') ? BYTE(by + ('a' - 'A')) : by;
    }
};

const LCID LCID_CHINESE_PRC = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);

int CollateWith(LPCTSTR lpsz1, LPCTSTR lpsz2, DWORD dwFlags)
{
    std::wstring str1 = AfxGbkToWide(lpsz1 ? lpsz1 : "");
    std::wstring str2 = AfxGbkToWide(lpsz2 ? lpsz2 : "");
    int nResult =
        CompareStringW(LCID_CHINESE_PRC, dwFlags, str1.c_str(), (int)str1.size(), str2.c_str(), (int)str2.size());
    if (nResult == 0)
        return strcmp(lpsz1 ? lpsz1 : "", lpsz2 ? lpsz2 : "");
    return nResult - CSTR_EQUAL;
}

// Reads string nID from the string table of hInstance; false when missing or empty.
bool LoadStringResource(HINSTANCE hInstance, UINT nID, std::wstring& strOut)
{
    HRSRC hRes = FindResourceW(hInstance, MAKEINTRESOURCEW((nID >> 4) + 1), MAKEINTRESOURCEW(6) /*RT_STRING*/);
    if (hRes == nullptr)
        return false;
    HGLOBAL hGlobal = LoadResource(hInstance, hRes);
    DWORD dwSize = SizeofResource(hInstance, hRes);
    const WORD* pBlock = hGlobal ? static_cast<const WORD*>(LockResource(hGlobal)) : nullptr;
    if (pBlock == nullptr)
        return false;
    // A block holds 16 counted UTF-16 strings.
    size_t nWords = dwSize / sizeof(WORD);
    size_t nPos = 0;
    for (UINT i = 0; i < (nID & 15); ++i)
    {
        if (nPos >= nWords)
            return false;
        nPos += 1 + pBlock[nPos];
    }
    if (nPos >= nWords)
        return false;
    size_t nCount = pBlock[nPos];
    if (nCount == 0 || nPos + 1 + nCount > nWords)
        return false;
    strOut.assign(reinterpret_cast<const wchar_t*>(pBlock + nPos + 1), nCount);
    return true;
}

// Replaces %1..%9 of lpszFormat by the texts.
void FormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString)
{
    std::string strResult;
    for (LPCTSTR p = lpszFormat; p != nullptr && *p != 0;)
    {
        int nCharLen = AfxGbkCharLength(p);
        if (nCharLen == 1 && p[0] == '%' && p[1] >= '1' && p[1] <= '9')
        {
            int nIndex = p[1] - '1';
            if (nIndex < nString)
            {
                if (rglpsz[nIndex] != nullptr)
                    strResult += rglpsz[nIndex];
            }
            else
            {
                strResult.append(p, 2);
            }
            p += 2;
            continue;
        }
        strResult.append(p, nCharLen);
        p += nCharLen;
    }
    rString = CString(strResult.data(), (int)strResult.size());
}
} // namespace

//////////////////////////////////////////////////////////////////////////////
// Construction and buffer management

void CString::Init()
{
    m_pchData = NilString();
}

CString::CString()
{
    Init();
}

CString::CString(const CString& stringSrc)
{
    if (stringSrc.GetData()->nRefs >= 0)
    {
        m_pchData = stringSrc.m_pchData;
        InterlockedIncrement(&GetData()->nRefs);
    }
    else
    {
        Init();
        AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
    }
}

CString::CString(CString&& stringSrc) noexcept
{
    if (stringSrc.GetData()->nRefs >= 0 || stringSrc.GetData() == NilData())
    {
        m_pchData = stringSrc.m_pchData;
        stringSrc.Init();
    }
    else
    {
        // A locked buffer stays with its owner.
        Init();
        AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
    }
}

CString::CString(TCHAR ch, int nRepeat)
{
    Init();
    if (nRepeat > 0)
    {
        AllocBuffer(nRepeat);
        memset(m_pchData, ch, nRepeat);
    }
}

CString::CString(LPCTSTR lpsz)
{
    Init();
    if (lpsz != nullptr && IS_INTRESOURCE(lpsz))
    {
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(lpsz)));
        return;
    }
    int nLen = SafeStrlen(lpsz);
    if (nLen != 0)
    {
        AllocBuffer(nLen);
        memcpy(m_pchData, lpsz, nLen);
    }
}

CString::CString(LPCTSTR lpch, int nLength)
{
    Init();
    if (lpch != nullptr && nLength > 0)
    {
        AllocBuffer(nLength);
        memcpy(m_pchData, lpch, nLength);
    }
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCTSTR>(psz)) {}

CString::CString(LPCWSTR lpsz)
{
    Init();
    if (lpsz != nullptr && *lpsz != 0)
    {
        std::string str = AfxWideToGbk(lpsz);
        AssignCopy((int)str.size(), str.data());
    }
}

CString::CString(LPCWSTR lpch, int nLength)
{
    Init();
    if (lpch != nullptr && nLength > 0)
    {
        std::string str = AfxWideToGbk(lpch, nLength);
        AssignCopy((int)str.size(), str.data());
    }
}

CString::~CString()
{
    Release();
}

void CString::AllocBuffer(int nLen)
{
    if (nLen <= 0)
    {
        Init();
        return;
    }
    // Out of memory is the framework's memory exception, as for every allocation.
    void* pMemory = ::operator new(sizeof(CStringData) + (size_t)nLen + 1, std::nothrow);
    if (pMemory == nullptr)
        AfxThrowMemoryException();
    CStringData* pData = static_cast<CStringData*>(pMemory);
    pData->nRefs = 1;
    pData->nDataLength = nLen;
    pData->nAllocLength = nLen;
    pData->data()[nLen] = 0;
    m_pchData = pData->data();
}

void CString::FreeData(CStringData* pData)
{
    ::operator delete(static_cast<void*>(pData));
}

void CString::Release()
{
    if (GetData() != NilData())
    {
        Release(GetData());
        Init();
    }
}

void CString::Release(CStringData* pData)
{
    if (pData != NilData() && InterlockedDecrement(&pData->nRefs) <= 0)
        FreeData(pData);
}

void CString::Empty()
{
    if (GetData()->nDataLength == 0)
        return;
    if (GetData()->nRefs >= 0)
        Release();
    else
        *this = "";
}

void CString::CopyBeforeWrite()
{
    if (GetData()->nRefs > 1)
    {
        CStringData* pData = GetData();
        AllocBuffer(pData->nDataLength);
        memcpy(m_pchData, pData->data(), pData->nDataLength);
        Release(pData);
    }
}

void CString::AllocBeforeWrite(int nLen)
{
    if (GetData()->nRefs > 1 || nLen > GetData()->nAllocLength)
    {
        Release();
        AllocBuffer(nLen);
    }
}

void CString::AssignCopy(int nSrcLen, LPCTSTR lpszSrcData)
{
    if (nSrcLen <= 0)
    {
        if (GetData()->nRefs >= 0)
            Release();
        else
        {
            m_pchData[0] = 0;
            GetData()->nDataLength = 0;
        }
        return;
    }
    // The source may lie inside our own buffer.
    if (lpszSrcData >= m_pchData && lpszSrcData <= m_pchData + GetData()->nDataLength && GetData() != NilData())
    {
        CString strCopy(lpszSrcData, nSrcLen);
        AssignCopy(nSrcLen, strCopy.m_pchData);
        return;
    }
    AllocBeforeWrite(nSrcLen);
    memcpy(m_pchData, lpszSrcData, nSrcLen);
    GetData()->nDataLength = nSrcLen;
    m_pchData[nSrcLen] = 0;
}

CString ConcatStrings(int nLen1, LPCTSTR p1, int nLen2, LPCTSTR p2)
{
    CString strResult;
    if ((long long)nLen1 + nLen2 > INT_MAX - 64)
        AfxThrowMemoryException();
    int nNewLen = nLen1 + nLen2;
    if (nNewLen != 0)
    {
        strResult.AllocBuffer(nNewLen);
        if (nLen1 > 0)
            memcpy(strResult.m_pchData, p1, nLen1);
        if (nLen2 > 0)
            memcpy(strResult.m_pchData + nLen1, p2, nLen2);
    }
    return strResult;
}

void CString::ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData)
{
    if (nSrcLen <= 0)
        return;
    CStringData* pData = GetData();
    int nOldLen = pData->nDataLength;
    if ((long long)nOldLen + nSrcLen > INT_MAX - 64)
        AfxThrowMemoryException();
    if (pData->nRefs > 1 || nOldLen + nSrcLen > pData->nAllocLength)
    {
        // Grow by half again, so that appending in a loop stays linear.
        long long nNewAlloc = nOldLen + nSrcLen;
        if (pData->nRefs <= 1)
            nNewAlloc = std::max<long long>(nNewAlloc, std::min<long long>(nOldLen + nOldLen / 2LL, INT_MAX - 64));
        AllocBuffer((int)nNewAlloc);
        memcpy(m_pchData, pData->data(), nOldLen);
        memcpy(m_pchData + nOldLen, lpszSrcData, nSrcLen); // before the old buffer goes
        Release(pData);
    }
    else
    {
        memmove(m_pchData + nOldLen, lpszSrcData, nSrcLen);
    }
    GetData()->nDataLength = nOldLen + nSrcLen;
    m_pchData[nOldLen + nSrcLen] = 0;
}

//////////////////////////////////////////////////////////////////////////////
// Attributes

TCHAR CString::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength())
        return 0;
    return m_pchData[nIndex];
}

TCHAR CString::operator[](int nIndex) const
{
    return GetAt(nIndex);
}

void CString::SetAt(int nIndex, TCHAR ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        return;
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

//////////////////////////////////////////////////////////////////////////////
// Assignment and concatenation

const CString& CString::operator=(const CString& stringSrc)
{
    if (m_pchData != stringSrc.m_pchData)
    {
        if ((GetData()->nRefs < 0 && GetData() != NilData()) || stringSrc.GetData()->nRefs < 0)
        {
            AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
        }
        else
        {
            CStringData* pOld = GetData();
            m_pchData = stringSrc.m_pchData;
            InterlockedIncrement(&GetData()->nRefs);
            Release(pOld);
        }
    }
    return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept
{
    if (this == &stringSrc)
        return *this;
    bool bMine = GetData()->nRefs >= 0 || GetData() == NilData();
    bool bTheirs = stringSrc.GetData()->nRefs >= 0 && stringSrc.GetData() != NilData();
    if (bMine && bTheirs)
    {
        Release();
        m_pchData = stringSrc.m_pchData;
        stringSrc.Init();
    }
    else
    {
        AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
    }
    return *this;
}

const CString& CString::operator=(TCHAR ch)
{
    AssignCopy(1, &ch);
    return *this;
}

const CString& CString::operator=(LPCTSTR lpsz)
{
    AssignCopy(SafeStrlen(lpsz), lpsz);
    return *this;
}

const CString& CString::operator=(const unsigned char* psz)
{
    return *this = reinterpret_cast<LPCTSTR>(psz);
}

const CString& CString::operator=(LPCWSTR lpsz)
{
    std::string str = AfxWideToGbk(lpsz);
    AssignCopy((int)str.size(), str.data());
    return *this;
}

const CString& CString::operator+=(const CString& string)
{
    if (string.m_pchData == m_pchData)
    {
        CString strCopy(string);
        ConcatInPlace(strCopy.GetLength(), strCopy.m_pchData);
    }
    else
    {
        ConcatInPlace(string.GetLength(), string.m_pchData);
    }
    return *this;
}

const CString& CString::operator+=(TCHAR ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

const CString& CString::operator+=(LPCTSTR lpsz)
{
    int nLen = SafeStrlen(lpsz);
    if (nLen > 0 && lpsz >= m_pchData && lpsz <= m_pchData + GetLength())
    {
        CString strCopy(lpsz, nLen);
        ConcatInPlace(nLen, strCopy.m_pchData);
    }
    else
    {
        ConcatInPlace(nLen, lpsz);
    }
    return *this;
}

CString operator+(const CString& string1, const CString& string2)
{
    return ConcatStrings(string1.GetLength(), string1, string2.GetLength(), string2);
}

CString operator+(const CString& string, TCHAR ch)
{
    return ConcatStrings(string.GetLength(), string, 1, &ch);
}

CString operator+(TCHAR ch, const CString& string)
{
    return ConcatStrings(1, &ch, string.GetLength(), string);
}

CString operator+(const CString& string, LPCTSTR lpsz)
{
    return ConcatStrings(string.GetLength(), string, SafeStrlen(lpsz), lpsz);
}

CString operator+(LPCTSTR lpsz, const CString& string)
{
    return ConcatStrings(SafeStrlen(lpsz), lpsz, string.GetLength(), string);
}

//////////////////////////////////////////////////////////////////////////////
// Comparison

int CString::Compare(LPCTSTR lpsz) const
{
    return strcmp(m_pchData, lpsz ? lpsz : "");
}

int CString::CompareNoCase(LPCTSTR lpsz) const
{
    FoldWalker walk1(m_pchData), walk2(lpsz);
    for (;;)
    {
        BYTE by1 = walk1.Next();
        BYTE by2 = walk2.Next();
        if (by1 != by2)
            return by1 < by2 ? -1 : 1;
        if (by1 == 0)
            return 0;
    }
}

int CString::Collate(LPCTSTR lpsz) const
{
    return CollateWith(m_pchData, lpsz, 0);
}

int CString::CollateNoCase(LPCTSTR lpsz) const
{
    return CollateWith(m_pchData, lpsz, NORM_IGNORECASE);
}

bool operator==(const CString& s1, const CString& s2)
{
    return s1.GetLength() == s2.GetLength() && s1.Compare(s2) == 0;
}
bool operator==(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) == 0;
}
bool operator==(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) == 0;
}
bool operator!=(const CString& s1, const CString& s2)
{
    return !(s1 == s2);
}
bool operator!=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) != 0;
}
bool operator!=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) != 0;
}
bool operator<(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) < 0;
}
bool operator<(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) < 0;
}
bool operator<(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) > 0;
}
bool operator>(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) > 0;
}
bool operator>(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) > 0;
}
bool operator>(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) < 0;
}
bool operator<=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) <= 0;
}
bool operator<=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) <= 0;
}
bool operator<=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) >= 0;
}
bool operator>=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) >= 0;
}
bool operator>=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) >= 0;
}
bool operator>=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) <= 0;
}

//////////////////////////////////////////////////////////////////////////////
// Extraction

CString CString::Mid(int nFirst, int nCount) const
{
    int nLen = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst >= nLen)
        return CString();
    if ((long long)nFirst + nCount > nLen)
        nCount = nLen - nFirst;
    if (nFirst == 0 && nCount == nLen)
        return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    int nLen = GetLength();
    if (nCount < 0)
        nCount = 0;
    if (nCount >= nLen)
        return *this;
    return CString(m_pchData + nLen - nCount, nCount);
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const
{
    int nLen = GetLength();
    int i = 0;
    while (i < nLen)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (!IsCharInSet(m_pchData + i, nCharLen, lpszCharSet))
            break;
        i += nCharLen;
    }
    return Left(i);
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const
{
    int nLen = GetLength();
    int i = 0;
    while (i < nLen)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (IsCharInSet(m_pchData + i, nCharLen, lpszCharSet))
            break;
        i += nCharLen;
    }
    return Left(i);
}

//////////////////////////////////////////////////////////////////////////////
// Case and order

void CString::MakeUpper()
{
    CopyBeforeWrite();
    int nLen = GetLength();
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (nCharLen == 1 && m_pchData[i] >= 'a' && m_pchData[i] <= 'z')
            m_pchData[i] = char(m_pchData[i] - ('a' - 'A'));
        i += nCharLen;
    }
}

void CString::MakeLower()
{
    CopyBeforeWrite();
    int nLen = GetLength();
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (nCharLen == 1 && m_pchData[i] >= 'A' && m_pchData[i] <= 'Z')
            m_pchData[i] = char(m_pchData[i] + ('a' - 'A'));
        i += nCharLen;
    }
}

void CString::MakeReverse()
{
    int nLen = GetLength();
    if (nLen < 2)
        return;
    CString strResult(m_pchData, nLen);
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        memcpy(strResult.m_pchData + nLen - i - nCharLen, m_pchData + i, nCharLen);
        i += nCharLen;
    }
    *this = std::move(strResult);
}

//////////////////////////////////////////////////////////////////////////////
// Editing

int CString::Replace(TCHAR chOld, TCHAR chNew)
{
    if (chOld == chNew)
        return 0;
    int nFirst = Find(chOld);
    if (nFirst < 0)
        return 0;
    CopyBeforeWrite();
    int nCount = 0;
    int nLen = GetLength();
    for (int i = nFirst; i < nLen;)
    {
        // Measure before writing: a replaced byte must not change how the rest is read.
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (IsSingleChar(m_pchData + i, nCharLen, chOld))
        {
            m_pchData[i] = chNew;
            ++nCount;
        }
        i += nCharLen;
    }
    return nCount;
}

int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew)
{
    int nOldLen = SafeStrlen(lpszOld);
    if (nOldLen == 0)
        return 0;
    int nNewLen = SafeStrlen(lpszNew);
    int nLen = GetLength();
    int nPos = FindSubAt(m_pchData, nLen, lpszOld, nOldLen, 0);
    if (nPos < 0)
        return 0;
    std::string strResult;
    int nCount = 0;
    int nDone = 0;
    while (nPos >= 0)
    {
        strResult.append(m_pchData + nDone, nPos - nDone);
        if (nNewLen > 0)
            strResult.append(lpszNew, nNewLen);
        nDone = nPos + nOldLen;
        ++nCount;
        nPos = FindSubAt(m_pchData, nLen, lpszOld, nOldLen, nDone);
    }
    strResult.append(m_pchData + nDone, nLen - nDone);
    AssignCopy((int)strResult.size(), strResult.data());
    return nCount;
}

int CString::Remove(TCHAR chRemove)
{
    if (Find(chRemove) < 0)
        return 0;
    CopyBeforeWrite();
    int nLen = GetLength();
    int nDest = 0;
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (!IsSingleChar(m_pchData + i, nCharLen, chRemove))
        {
            memmove(m_pchData + nDest, m_pchData + i, nCharLen);
            nDest += nCharLen;
        }
        i += nCharLen;
    }
    int nCount = nLen - nDest;
    m_pchData[nDest] = 0;
    GetData()->nDataLength = nDest;
    return nCount;
}

int CString::Insert(int nIndex, TCHAR ch)
{
    char sz[2] = {ch, 0};
    if (ch == 0)
    {
        // A zero byte is inserted as it is, like any other character.
        int nLen = GetLength();
        nIndex = nIndex < 0 ? 0 : (nIndex > nLen ? nLen : nIndex);
        CString strResult = ConcatStrings(nIndex, m_pchData, 1, sz);
        *this = ConcatStrings(strResult.GetLength(), strResult, nLen - nIndex, m_pchData + nIndex);
        return GetLength();
    }
    return Insert(nIndex, sz);
}

int CString::Insert(int nIndex, LPCTSTR pstr)
{
    int nLen = GetLength();
    int nInsertLen = SafeStrlen(pstr);
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > nLen)
        nIndex = nLen;
    if (nInsertLen == 0)
        return nLen;
    std::string strResult(m_pchData, nIndex);
    strResult.append(pstr, nInsertLen);
    strResult.append(m_pchData + nIndex, nLen - nIndex);
    AssignCopy((int)strResult.size(), strResult.data());
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int nLen = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    if (nCount > 0 && nIndex < nLen)
    {
        if ((long long)nIndex + nCount > nLen)
            nCount = nLen - nIndex;
        CopyBeforeWrite();
        memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, nLen - nIndex - nCount + 1);
        GetData()->nDataLength = nLen - nCount;
    }
    return GetLength();
}

//////////////////////////////////////////////////////////////////////////////
// Trimming

namespace
{
bool MatchSpace(LPCTSTR p, int nCharLen, const void*)
{
    return nCharLen == 1 && IsAsciiSpace(BYTE(*p));
}
bool MatchChar(LPCTSTR p, int nCharLen, const void* pContext)
{
    return IsSingleChar(p, nCharLen, *static_cast<const TCHAR*>(pContext));
}
bool MatchSet(LPCTSTR p, int nCharLen, const void* pContext)
{
    return IsCharInSet(p, nCharLen, static_cast<LPCTSTR>(pContext));
}
}

void CString::TrimRightWhere(bool (*pfnMatch)(LPCTSTR, int, const void*), const void* pContext)
{
    int nLen = GetLength();
    int nKeep = 0;
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (!pfnMatch(m_pchData + i, nCharLen, pContext))
            nKeep = i + nCharLen;
        i += nCharLen;
    }
    if (nKeep < nLen)
    {
        CopyBeforeWrite();
        m_pchData[nKeep] = 0;
        GetData()->nDataLength = nKeep;
    }
}

void CString::TrimLeftWhere(bool (*pfnMatch)(LPCTSTR, int, const void*), const void* pContext)
{
    int nLen = GetLength();
    int i = 0;
    while (i < nLen)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (!pfnMatch(m_pchData + i, nCharLen, pContext))
            break;
        i += nCharLen;
    }
    if (i > 0)
    {
        CopyBeforeWrite();
        memmove(m_pchData, m_pchData + i, nLen - i + 1);
        GetData()->nDataLength = nLen - i;
    }
}

void CString::TrimRight()
{
    TrimRightWhere(MatchSpace, nullptr);
}
void CString::TrimRight(TCHAR chTarget)
{
    TrimRightWhere(MatchChar, &chTarget);
}
void CString::TrimRight(LPCTSTR lpszTargets)
{
    if (lpszTargets != nullptr)
        TrimRightWhere(MatchSet, lpszTargets);
}
void CString::TrimLeft()
{
    TrimLeftWhere(MatchSpace, nullptr);
}
void CString::TrimLeft(TCHAR chTarget)
{
    TrimLeftWhere(MatchChar, &chTarget);
}
void CString::TrimLeft(LPCTSTR lpszTargets)
{
    if (lpszTargets != nullptr)
        TrimLeftWhere(MatchSet, lpszTargets);
}
void CString::Trim()
{
    TrimRight();
    TrimLeft();
}
void CString::Trim(TCHAR chTarget)
{
    TrimRight(chTarget);
    TrimLeft(chTarget);
}
void CString::Trim(LPCTSTR lpszTargets)
{
    TrimRight(lpszTargets);
    TrimLeft(lpszTargets);
}

//////////////////////////////////////////////////////////////////////////////
// Searching

int CString::Find(TCHAR ch) const
{
    return Find(ch, 0);
}

int CString::Find(TCHAR ch, int nStart) const
{
    int nLen = GetLength();
    if (nStart < 0)
        nStart = 0;
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (i >= nStart && IsSingleChar(m_pchData + i, nCharLen, ch))
            return i;
        i += nCharLen;
    }
    return -1;
}

int CString::Find(LPCTSTR lpszSub) const
{
    return Find(lpszSub, 0);
}

int CString::Find(LPCTSTR lpszSub, int nStart) const
{
    return FindSubAt(m_pchData, GetLength(), lpszSub ? lpszSub : "", SafeStrlen(lpszSub), nStart);
}

int CString::ReverseFind(TCHAR ch) const
{
    int nLen = GetLength();
    int nFound = -1;
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (IsSingleChar(m_pchData + i, nCharLen, ch))
            nFound = i;
        i += nCharLen;
    }
    return nFound;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const
{
    int nLen = GetLength();
    for (int i = 0; i < nLen;)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (IsCharInSet(m_pchData + i, nCharLen, lpszCharSet))
            return i;
        i += nCharLen;
    }
    return -1;
}

CString CString::Tokenize(LPCTSTR pszTokens, int& iStart) const
{
    int nLen = GetLength();
    if (iStart < 0 || iStart >= nLen)
    {
        iStart = -1;
        return CString();
    }
    // Step to the first character boundary at or after iStart.
    int i = 0;
    while (i < iStart)
        i += CharLengthIn(m_pchData + i, nLen - i);
    while (i < nLen)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (!IsCharInSet(m_pchData + i, nCharLen, pszTokens))
            break;
        i += nCharLen;
    }
    if (i >= nLen)
    {
        iStart = -1;
        return CString();
    }
    int nFrom = i;
    while (i < nLen)
    {
        int nCharLen = CharLengthIn(m_pchData + i, nLen - i);
        if (IsCharInSet(m_pchData + i, nCharLen, pszTokens))
        {
            iStart = i + nCharLen;
            return CString(m_pchData + nFrom, i - nFrom);
        }
        i += nCharLen;
    }
    iStart = nLen + 1;
    return CString(m_pchData + nFrom, nLen - nFrom);
}

//////////////////////////////////////////////////////////////////////////////
// Formatting

void CString::FormatV(LPCTSTR lpszFormat, va_list argList)
{
    if (lpszFormat == nullptr)
    {
        Empty();
        return;
    }
    // The format may be our own text.
    CString strFormat;
    if (lpszFormat >= m_pchData && lpszFormat <= m_pchData + GetLength() && GetData() != NilData())
    {
        strFormat = CString(lpszFormat);
        lpszFormat = strFormat;
    }
    va_list argCount;
    va_copy(argCount, argList);
    int nLen = vsnprintf(nullptr, 0, lpszFormat, argCount);
    va_end(argCount);
    if (nLen <= 0)
    {
        Empty();
        return;
    }
    CString strResult;
    strResult.AllocBuffer(nLen);
    vsnprintf(strResult.m_pchData, (size_t)nLen + 1, lpszFormat, argList);
    *this = std::move(strResult);
}

void CString::Format(LPCTSTR lpszFormat, ...)
{
    va_list argList;
    va_start(argList, lpszFormat);
    FormatV(lpszFormat, argList);
    va_end(argList);
}

void CString::Format(UINT nFormatID, ...)
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    va_list argList;
    va_start(argList, nFormatID);
    FormatV(strFormat, argList);
    va_end(argList);
}

void CString::AppendFormat(LPCTSTR lpszFormat, ...)
{
    CString strMore;
    va_list argList;
    va_start(argList, lpszFormat);
    strMore.FormatV(lpszFormat, argList);
    va_end(argList);
    *this += strMore;
}

//////////////////////////////////////////////////////////////////////////////
// Resources

BOOL CString::LoadString(UINT nID)
{
    // The first module of the resource chain that has the string: the current
    // resource module (a language library), then the registered modules, then
    // the program.
    HINSTANCE hInstance = AfxFindStringResourceHandle(nID);
    return LoadString(hInstance != NULL ? hInstance : AfxGetResourceHandle(), nID);
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID)
{
    std::wstring strWide;
    if (!LoadStringResource(hInstance, nID, strWide))
        return FALSE;
    std::string str = AfxWideToGbk(strWide.c_str(), (int)strWide.size());
    AssignCopy((int)str.size(), str.data());
    return TRUE;
}

//////////////////////////////////////////////////////////////////////////////
// Direct buffer access

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < 0)
        nMinBufLength = 0;
    CStringData* pData = GetData();
    if (pData->nRefs > 1 || nMinBufLength > pData->nAllocLength)
    {
        int nOldLen = pData->nDataLength;
        if (nMinBufLength < nOldLen)
            nMinBufLength = nOldLen;
        if (nMinBufLength == 0)
            return m_pchData; // the empty string: only its zero may be written
        AllocBuffer(nMinBufLength);
        memcpy(m_pchData, pData->data(), (size_t)nOldLen + 1);
        GetData()->nDataLength = nOldLen;
        Release(pData);
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (GetData() == NilData())
    {
        m_pchData[0] = 0;
        return;
    }
    CopyBeforeWrite();
    int nAlloc = GetData()->nAllocLength;
    if (nNewLength < 0)
        nNewLength = (int)strnlen(m_pchData, (size_t)nAlloc);
    if (nNewLength > nAlloc)
        nNewLength = nAlloc;
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    GetBuffer(nNewLength);
    if (GetData() != NilData())
    {
        GetData()->nDataLength = nNewLength;
        m_pchData[nNewLength] = 0;
    }
    return m_pchData;
}

void CString::FreeExtra()
{
    CStringData* pData = GetData();
    if (pData != NilData() && pData->nDataLength != pData->nAllocLength)
    {
        long nRefs = pData->nRefs;
        AllocBuffer(pData->nDataLength);
        memcpy(m_pchData, pData->data(), pData->nDataLength);
        if (nRefs < 0 && GetData() != NilData())
            GetData()->nRefs = -1;
        Release(pData);
    }
}

LPTSTR CString::LockBuffer()
{
    LPTSTR lpsz = GetBuffer(0);
    if (GetData() != NilData())
        GetData()->nRefs = -1;
    return lpsz;
}

void CString::UnlockBuffer()
{
    if (GetData() != NilData() && GetData()->nRefs < 0)
        GetData()->nRefs = 1;
}

//////////////////////////////////////////////////////////////////////////////
// Global helpers

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    CString strFormat;
    strFormat.LoadString(nIDS);
    FormatStrings(rString, strFormat, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString strFormat;
    strFormat.LoadString(nIDS);
    LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
    FormatStrings(rString, strFormat, rglpsz, 2);
}

void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString)
{
    FormatStrings(rString, lpszFormat, rglpsz, nString);
}

BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep)
{
    rString.Empty();
    if (lpszFullString == nullptr || iSubString < 0)
        return FALSE;
    LPCTSTR p = lpszFullString;
    // Skip iSubString separators.
    while (iSubString > 0)
    {
        int nCharLen = AfxGbkCharLength(p);
        if (nCharLen == 0)
            return FALSE;
        if (nCharLen == 1 && *p == chSep)
            --iSubString;
        p += nCharLen;
    }
    LPCTSTR pEnd = p;
    for (int nCharLen; (nCharLen = AfxGbkCharLength(pEnd)) != 0; pEnd += nCharLen)
    {
        if (nCharLen == 1 && *pEnd == chSep)
            break;
    }
    rString = CString(p, (int)(pEnd - p));
    return TRUE;
}
