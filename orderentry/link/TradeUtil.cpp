/*
 * Helpers for GBK text and for the Windows calls around it: cutting out separated fields, padding
 * and trimming in place, registry values, version resources, key names, customer numbers and the
 * wiping of secrets. The program's strings are GBK while the system calls used here are the wide
 * ones, so text is converted on the way in and again on the way out. Both field functions rest on
 * Gf_FindNthChar, which steps by whole characters. The customer check normally walks the shared
 * g_CustomerList and writes trimmed numbers back into it, so it is a lookup with a side effect.
 */
#include "TradeUtil.h"

#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "TradeLists.h"

#include <string.h>
#include <string>
#include <vector>

namespace
{
// A GBK lead byte: the byte after it belongs to the same character.
inline bool IsLeadByte(unsigned char by)
{
    return by >= 0x81 && by <= 0xFE;
}

// Length of the character at p (1 or 2; a lead byte before the NUL counts alone).
inline int CharLength(const char* p)
{
    // Counting 2 for a lead byte that stands right before the NUL would carry a caller's pointer
    // past the end of the text. The cast matters because a plain char may be signed, and 0x81
    // would then compare as a negative number.
    return (IsLeadByte((unsigned char)p[0]) && p[1] != '\0') ? 2 : 1;
}

// Both blanks lie below 0x40, where the second bytes of GBK characters begin, so the trim
// functions can test single bytes from either end without cutting a character in half.
inline bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}
}

// Returns the byte offset, not the character count, of the n-th ch, counted from 1. The result is
// -1 for a null or empty text, for n below 1 and when there are fewer than n matches. In "10|20|"
// the second '|' is at 5.
int Gf_FindNthChar(LPCTSTR pszText, char ch, int n)
{
    if (pszText == nullptr || *pszText == '\0' || n <= 0)
        return -1;
    int nFound = 0;
    for (const char* p = pszText; *p != '\0'; p += CharLength(p))
    {
        // A separator never hides in the second byte of a Chinese character.
        if (CharLength(p) == 1 && *p == ch && ++nFound == n)
            return (int)(p - pszText);
    }
    return -1;
}

// A field counts only when a separator closes it: field 2 of "10|20|" runs from offset 3 to 5 and
// gives "20", while field 3 of "a|b|c" gives an empty text because there is no third separator.
// The result is empty both for a missing field and for one with nothing in it, so the caller
// cannot tell them apart.
LPTSTR Gf_GetSepField(LPCTSTR pszText, LPTSTR pszOut, int nOutSize, char chSep, int n)
{
    if (pszOut == nullptr || nOutSize <= 0)
        return pszOut;
    // Set before the other checks, so each later early return leaves an empty text instead of what
    // the buffer held before.
    pszOut[0] = '\0';
    if (pszText == nullptr || n < 1)
        return pszOut;
    int nStart = 0;
    if (n > 1)
    {
        const int nOpen = Gf_FindNthChar(pszText, chSep, n - 1);
        if (nOpen < 0)
            return pszOut;
        nStart = nOpen + 1;
    }
    const int nClose = Gf_FindNthChar(pszText, chSep, n);
    if (nClose < 0)
        return pszOut;
    int nLength = nClose - nStart;
    if (nLength > nOutSize - 1)
    {
        // One byte is kept back for the NUL. With nOutSize 4 and a field of two Chinese characters
        // (4 bytes) the limit is 3; the first character takes 2, the second would reach 4, so the
        // loop stops and 2 bytes are copied.
        nLength = nOutSize - 1;
        // Never keep half of a Chinese character at the cut.
        int nWhole = 0;
        while (nWhole < nLength)
        {
            const int nChar = CharLength(pszText + nStart + nWhole);
            if (nWhole + nChar > nLength)
                break;
            nWhole += nChar;
        }
        nLength = nWhole;
    }
    memcpy(pszOut, pszText + nStart, nLength);
    pszOut[nLength] = '\0';
    return pszOut;
}

CString Gf_GetSepField(LPCTSTR pszText, char chSep, int n)
{
    if (pszText == nullptr || n < 1)
        return CString();
    // A missing opening separator gives -1, which the + 1 turns into 0. A real one gives at least
    // 1, so for n above 1 a start of 0 can only mean that the field does not exist.
    const int nStart = (n == 1) ? 0 : Gf_FindNthChar(pszText, chSep, n - 1) + 1;
    if (n > 1 && nStart == 0)
        return CString();
    const int nClose = Gf_FindNthChar(pszText, chSep, n);
    if (nClose < 0)
        return CString();
    return CString(pszText + nStart, nClose - nStart);
}

// Works in place, so the buffer must hold nWidth + 1 bytes whatever the text's length. "42" with
// width 5 and fill '0' becomes "00042"; a text longer than nWidth keeps only its first nWidth
// bytes.
LPTSTR Gf_PadLeft(LPTSTR pszText, int nWidth, char chFill)
{
    if (pszText == nullptr || nWidth < 0)
        return pszText;
    const int nLength = (int)strlen(pszText);
    if (nLength < nWidth)
    {
        // The regions overlap when the text is longer than the shift, hence memmove. It must run
        // before the fill, which overwrites the text's old start.
        memmove(pszText + (nWidth - nLength), pszText, nLength);
        memset(pszText, chFill, nWidth - nLength);
    }
    pszText[nWidth] = '\0';
    return pszText;
}

LPTSTR Gf_TrimLeft(LPTSTR pszText)
{
    if (pszText == nullptr)
        return pszText;
    const char* p = pszText;
    while (IsBlank(*p))
        ++p;
    // The + 1 moves the NUL along with the text.
    if (p != pszText)
        memmove(pszText, p, strlen(p) + 1);
    return pszText;
}

LPTSTR Gf_TrimRight(LPTSTR pszText)
{
    if (pszText == nullptr)
        return pszText;
    int nLength = (int)strlen(pszText);
    while (nLength > 0 && IsBlank(pszText[nLength - 1]))
        --nLength;
    pszText[nLength] = '\0';
    return pszText;
}

LPTSTR Gf_TrimField(LPTSTR pszText)
{
    // Cutting the tail first leaves fewer bytes for the left trim to move. A null pointer passes
    // through both calls unchanged.
    return Gf_TrimLeft(Gf_TrimRight(pszText));
}

// ---- Registry ------------------------------------------------------------------------------------

namespace
{
bool IsTextType(DWORD dwType)
{
    return dwType == REG_SZ || dwType == REG_EXPAND_SZ;
}

// Missing keys along the path are created, for the read function as well as for the write. The
// caller owns the returned handle and must close it; nullptr stands for a null path and for a
// refused open alike.
HKEY OpenOrCreateKey(HKEY hRoot, LPCTSTR pszKeyPath)
{
    if (pszKeyPath == nullptr)
        return nullptr;
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    const std::wstring strPath = AfxGbkToWide(pszKeyPath);
    if (RegCreateKeyExW(hRoot, strPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                        &dwDisposition) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}
}

// For text types cbData is only an upper limit on the bytes looked at, for other types it is the
// exact size stored. The text "AB" with cbData 3 has length 2 and is stored as (2 + 1) * 2 = 6
// bytes, since the registry expects the size to include the terminating NUL.
BOOL Gf_WriteRegValue(HKEY hRoot, LPCTSTR pszKeyPath, LPCTSTR pszValueName, const void* pData, DWORD dwType,
                      DWORD cbData)
{
    HKEY hKey = OpenOrCreateKey(hRoot, pszKeyPath);
    if (hKey == nullptr)
        return FALSE;
    const CWideText name(pszValueName);
    LONG nResult;
    if (IsTextType(dwType) && pData != nullptr)
    {
        // The text up to its NUL or the given size, stored in its UTF-16 form.
        const char* pszText = static_cast<const char*>(pData);
        const int nLength = (int)strnlen(pszText, cbData);
        const std::wstring strValue = AfxGbkToWide(pszText, nLength);
        nResult = RegSetValueExW(hKey, name.Get(), 0, dwType, reinterpret_cast<const BYTE*>(strValue.c_str()),
                                 (DWORD)((strValue.size() + 1) * sizeof(wchar_t)));
    }
    else
    {
        nResult = RegSetValueExW(hKey, name.Get(), 0, dwType, static_cast<const BYTE*>(pData), cbData);
    }
    RegCloseKey(hKey);
    return nResult == ERROR_SUCCESS;
}

// On entry *pcbData is the room in pData; once the value has been read it becomes the size needed,
// even if the data did not fit or pData is null. The result is then FALSE, but the caller can use
// that size to call again. For text the size is that of the GBK form with its NUL: "AB" takes 6
// bytes in the registry and reports 3.
BOOL Gf_ReadRegValue(HKEY hRoot, LPCTSTR pszKeyPath, LPCTSTR pszValueName, void* pData, DWORD* pdwType, DWORD* pcbData)
{
    if (pcbData == nullptr)
        return FALSE;
    HKEY hKey = OpenOrCreateKey(hRoot, pszKeyPath);
    if (hKey == nullptr)
        return FALSE;
    const CWideText name(pszValueName);
    DWORD dwType = 0;
    DWORD cbValue = 0;
    BOOL bRead = FALSE;
    if (RegQueryValueExW(hKey, name.Get(), nullptr, &dwType, nullptr, &cbValue) == ERROR_SUCCESS)
    {
        // Registry text may be stored without a NUL, so one zeroed wide character is added behind
        // the data. The second query is told only cbValue bytes, which keeps that spare character
        // untouched; if the value has grown in between, that query fails and nothing is returned.
        std::vector<BYTE> value(cbValue + sizeof(wchar_t), 0);
        DWORD cbGot = cbValue;
        if (RegQueryValueExW(hKey, name.Get(), nullptr, &dwType, value.data(), &cbGot) == ERROR_SUCCESS)
        {
            if (IsTextType(dwType))
            {
                const wchar_t* pszWide = reinterpret_cast<const wchar_t*>(value.data());
                const std::string strText = AfxWideToGbk(pszWide, (int)wcsnlen(pszWide, cbGot / sizeof(wchar_t)));
                const DWORD cbNeeded = (DWORD)strText.size() + 1;
                if (pData != nullptr && cbNeeded <= *pcbData)
                {
                    memcpy(pData, strText.c_str(), cbNeeded);
                    bRead = TRUE;
                }
                *pcbData = cbNeeded;
            }
            else
            {
                if (pData != nullptr && cbGot <= *pcbData)
                {
                    memcpy(pData, value.data(), cbGot);
                    bRead = TRUE;
                }
                *pcbData = cbGot;
            }
            if (pdwType != nullptr)
                *pdwType = dwType;
        }
    }
    RegCloseKey(hKey);
    return bRead;
}

// ---- Version resource ----------------------------------------------------------------------------

CFileVersionInfo::CFileVersionInfo() {}

CFileVersionInfo::CFileVersionInfo(HMODULE hModule, LPCTSTR pszLanguageBlock, LPCTSTR pszKeyName)
{
    ReadModule(hModule, pszLanguageBlock, pszKeyName);
}

// A return value equal to the buffer size means the path was cut off, so it is treated as a
// failure just like 0.
BOOL CFileVersionInfo::ReadModule(HMODULE hModule, LPCTSTR pszLanguageBlock, LPCTSTR pszKeyName)
{
    std::vector<wchar_t> name(32768, L'\0');
    const DWORD nLength = GetModuleFileNameW(hModule, name.data(), (DWORD)name.size());
    if (nLength == 0 || nLength >= name.size())
        return FALSE;
    return ReadFile(CString(name.data()), pszLanguageBlock, pszKeyName);
}

// TRUE means the file's version block could be read, not that every text was found: a missing
// fixed part or string entry just leaves its member empty. The members are emptied first, so no
// value of an earlier file survives a failed read.
BOOL CFileVersionInfo::ReadFile(LPCTSTR pszFileName, LPCTSTR pszLanguageBlock, LPCTSTR pszKeyName)
{
    m_strValue.Empty();
    m_strFileVersion.Empty();
    m_strProductVersion.Empty();
    if (pszFileName == nullptr)
        return FALSE;
    const std::wstring strFile = AfxGbkToWide(pszFileName);
    DWORD dwHandle = 0;
    const DWORD cbInfo = GetFileVersionInfoSizeW(strFile.c_str(), &dwHandle);
    if (cbInfo == 0)
        return FALSE;
    std::vector<BYTE> info;
    // The size comes from the file itself, so running out of memory is answered as an unreadable
    // version instead of an exception reaching the caller.
    try
    {
        info.resize(cbInfo);
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
    if (!GetFileVersionInfoW(strFile.c_str(), 0, cbInfo, info.data()))
        return FALSE;

    // VerQueryValueW hands back pointers into info, so the values have to be copied out while that
    // buffer lives.
    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT cbFixed = 0;
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&pFixed), &cbFixed) && pFixed != nullptr &&
        cbFixed >= sizeof(VS_FIXEDFILEINFO))
    {
        m_strProductVersion.Format(
            "%u,%u,%u,%u", (unsigned)HIWORD(pFixed->dwProductVersionMS), (unsigned)LOWORD(pFixed->dwProductVersionMS),
            (unsigned)HIWORD(pFixed->dwProductVersionLS), (unsigned)LOWORD(pFixed->dwProductVersionLS));
        m_strFileVersion.Format("%u,%u,%u,%u", (unsigned)HIWORD(pFixed->dwFileVersionMS),
                                (unsigned)LOWORD(pFixed->dwFileVersionMS), (unsigned)HIWORD(pFixed->dwFileVersionLS),
                                (unsigned)LOWORD(pFixed->dwFileVersionLS));
        m_strProductVersion.Replace(',', '.');
        m_strFileVersion.Replace(',', '.');
    }
    if (pszLanguageBlock != nullptr && *pszLanguageBlock != '\0' && pszKeyName != nullptr && *pszKeyName != '\0')
    {
        CString strSubBlock;
        strSubBlock.Format("\\StringFileInfo\\%s\\%s", pszLanguageBlock, pszKeyName);
        // The reported length counts characters and may include the NUL, so the text is measured
        // again within that limit before it is copied.
        const std::wstring strWideSubBlock = AfxGbkToWide(strSubBlock);
        wchar_t* pszValue = nullptr;
        UINT nChars = 0;
        if (VerQueryValueW(info.data(), strWideSubBlock.c_str(), reinterpret_cast<void**>(&pszValue), &nChars) &&
            pszValue != nullptr && nChars > 0)
            m_strValue = CString(pszValue, (int)wcsnlen(pszValue, nChars));
    }
    return TRUE;
}

// ---- Key names -----------------------------------------------------------------------------------

CString Gf_KeyName(UINT nVirtualKey)
{
    if (nVirtualKey >= '0' && nVirtualKey <= '9')
        return CString((char)nVirtualKey);
    if (nVirtualKey >= 'A' && nVirtualKey <= 'Z')
        return CString((char)nVirtualKey);
    CString strName;
    if (nVirtualKey >= 112 && nVirtualKey <= 123)
    {
        // 112 is F1 and 123 is F12.
        strName.Format("F%u", nVirtualKey - 111);
        return strName;
    }
    // The number pad's digits: 96 is 0 and 105 is 9.
    if (nVirtualKey >= 96 && nVirtualKey <= 105)
    {
        strName.Format(" ([Extended]%u) ", nVirtualKey - 96);
        return strName;
    }
    static const struct
    {
        UINT m_nKey;
        const char* m_pszName;
    } s_names[] = {
        {3, " (Cancel) "},
        {8, " (Back Space) "},
        {9, " (Tab) "},
        {12, " (Clear) "},
        {13, " (Return) "},
        {16, " (Shift) "},
        {17, " (Ctrl) "},
        {18, " (Alt) "},
        {19, " (Pause) "},
        {20, " (Caps Lock) "},
        {27, " (Esc) "},
        {32, " (Space) "},
        {33, " (Page Up) "},
        {34, " (Page Dawn) "},
        {35, " (End) "},
        {36, " (Home) "},
        {37, " (Left Arrow) "},
        {38, " (Up Arrow) "},
        {39, " (Right Arrow) "},
        {40, " (Down Arrow) "},
        {44, " (Print Screen) "},
        {45, " (Insert) "},
        {46, " (Delete) "},
        {91, " (Left Windows) "},
        {92, " (Right Windows) "},
        {93, " (Menu) "},
        {95, " (Sleep) "},
        {106, " ([Extended]*) "},
        {107, " ([Extended]+) "},
        {109, " ([Extended]-) "},
        {110, " ([Extended].) "},
        {111, " ([Extended]/) "},
        {144, " (Num Lock) "},
        {145, " (Scroll Lock) "},
        {186, ";"},
        {187, "="},
        {188, ","},
        {189, "-"},
        {190, "."},
        {191, "/"},
        {192, "`"},
        {219, "["},
        {220, "\\"},
        {221, "]"},
        {222, "'"},
        {255, " (WakeUp/ShutDown) "},
    };
    for (const auto& entry : s_names)
        if (entry.m_nKey == nVirtualKey)
            return CString(entry.m_pszName);
    return CString();
}

// ---- Customer numbers ----------------------------------------------------------------------------

int PackClientNo(LPCTSTR pszNumber, char* szOut)
{
    if (pszNumber == nullptr || szOut == nullptr)
        return -1;
    const size_t nDigits = strlen(pszNumber);
    if (nDigits <= 9)
    {
        memcpy(szOut, pszNumber, nDigits + 1);
        return 0;
    }
    for (size_t i = 0; i < nDigits; ++i)
        if (pszNumber[i] < '0' || pszNumber[i] > '9')
            return -1;
    if (nDigits > 16)
        return -2;
    // Rounded up, so an odd last digit gets a byte of its own. 16 digits need 8 bytes, which with
    // the lead byte fill packed exactly; shorter numbers keep '+' in the rest.
    const int nBytes = (int)((nDigits + 1) / 2);
    unsigned char packed[9];
    memset(packed, '+', sizeof(packed));
    // The lead byte carries the count of packed bytes, plus 0x40 when the number of digits is odd.
    // Its high bit is set, which no ASCII digit has, so it marks the packed form. 10 digits give
    // 0x85, 11 give 0xC6.
    packed[0] = (unsigned char)(0x80 + nBytes + ((nDigits & 1) ? 0x40 : 0));
    for (int i = 1; i <= nBytes; ++i)
        packed[i] = 0;
    for (size_t i = 0; i < nDigits; ++i)
    {
        // Storing digit + 1 keeps a 0 digit apart from an unused half byte and keeps zero bytes
        // out of the result, which can therefore be handled as a C string. "1234567890" becomes 85
        // 23 45 67 89 A1 and three '+'.
        const unsigned char byValue = (unsigned char)(pszNumber[i] - '0' + 1);
        unsigned char& by = packed[1 + i / 2];
        by |= (i % 2 == 0) ? (unsigned char)(byValue << 4) : byValue;
    }
    memcpy(szOut, packed, sizeof(packed));
    szOut[9] = '\0';
    return 0;
}

BOOL Gf_IsKnownCustomer(LPCTSTR pszNumber)
{
    return Gf_IsKnownCustomer(pszNumber,
                              [](const std::function<BOOL(TradeCustomer&)>& visit)
                              {
                                  POSITION pos = g_CustomerList.GetHeadPosition();
                                  while (pos != nullptr)
                                  {
                                      // GetNext has already moved pos on, so stopping here is only
                                      // a matter of leaving the loop. The whole list's count is
                                      // returned, not the number visited.
                                      if (visit(g_CustomerList.GetNext(pos)))
                                          break;
                                  }
                                  return (int)g_CustomerList.GetCount();
                              });
}

// A number starting with '*' is accepted without a lookup. The walk must call the visitor per
// record, stop when it returns TRUE, and return the size of its list. An empty list gives a silent
// FALSE; only a number missing from a filled list brings up the message box, which is modal and
// holds the caller until it is closed.
BOOL Gf_IsKnownCustomer(LPCTSTR pszNumber, const TradeCustomerWalk& walk)
{
    if (pszNumber == nullptr || *pszNumber == '\0')
        return FALSE;
    if (*pszNumber == '*')
        return TRUE;
    if (!walk)
        return FALSE;
    BOOL bFound = FALSE;
    const int nCount = walk(
        [&](TradeCustomer& customer)
        {
            // The field may fill its 10 bytes without a NUL.
            char szCustomer[sizeof(customer.m_szCustomer) + 1];
            memcpy(szCustomer, customer.m_szCustomer, sizeof(customer.m_szCustomer));
            szCustomer[sizeof(customer.m_szCustomer)] = '\0';
            // Only the record's side is trimmed: pszNumber is compared as given, so blanks in it
            // prevent a match. Records behind the match are not visited and keep their padding.
            Gf_TrimField(szCustomer);
            // The trimmed text stays in the record.
            memset(customer.m_szCustomer, 0, sizeof(customer.m_szCustomer));
            memcpy(customer.m_szCustomer, szCustomer, strlen(szCustomer));
            if (strcmp(szCustomer, pszNumber) == 0)
                bFound = TRUE;
            return bFound;
        });
    if (nCount <= 0)
        return FALSE;
    if (bFound)
        return TRUE;
    AfxMessageBox("客户不存在", MB_OK);
    return FALSE;
}

void Gf_ForgetSecret(CString& strSecret)
{
    if (!strSecret.IsEmpty())
    {
        LPTSTR p = strSecret.GetBuffer(strSecret.GetLength());
        // The characters are overwritten before the string lets go of them, since emptying it
        // alone need not clear the memory. SecureZeroMemory is used because a plain memset on a
        // buffer that is not read again may be optimized away.
        SecureZeroMemory(p, (SIZE_T)strSecret.GetLength());
        strSecret.ReleaseBuffer(0);
    }
    strSecret.Empty();
}
