/*
 * Converts text between GBK and UTF-16 with the Win32 code page functions, and cuts GBK text to
 * fit fixed buffers. Null or empty input gives an empty string.
 */
#include "TextConvert.h"
#include <cstring>

std::wstring AfxGbkToWide(const char* pszText, int nLength)
{
    if (pszText == nullptr)
        return std::wstring();
    if (nLength < 0)
        nLength = (int)strlen(pszText);
    if (nLength == 0)
        return std::wstring();
    // The first call only measures. With an explicit length, no terminator is counted or written.
    int nWide = MultiByteToWideChar(CP_GBK, 0, pszText, nLength, nullptr, 0);
    std::wstring result(nWide, L'\0');
    if (nWide > 0)
        MultiByteToWideChar(CP_GBK, 0, pszText, nLength, &result[0], nWide);
    return result;
}

std::string AfxWideToGbk(const wchar_t* pszText, int nLength)
{
    if (pszText == nullptr)
        return std::string();
    if (nLength < 0)
        nLength = (int)wcslen(pszText);
    if (nLength == 0)
        return std::string();
    int nBytes = WideCharToMultiByte(CP_GBK, 0, pszText, nLength, nullptr, 0, nullptr, nullptr);
    std::string result(nBytes, '\0');
    if (nBytes > 0)
        WideCharToMultiByte(CP_GBK, 0, pszText, nLength, &result[0], nBytes, nullptr, nullptr);
    return result;
}

int AfxCopyGbk(const std::string& strText, char* pszBuffer, int nSize)
{
    if (pszBuffer == nullptr || nSize <= 0)
        return 0;
    int nLength = 0;
    const int nText = (int)strText.size();
    while (nLength < nText)
    {
        BYTE byLead = (BYTE)strText[nLength];
        int nChar = (byLead >= 0x81 && byLead <= 0xFE && nLength + 1 < nText) ? 2 : 1;
        // One byte is reserved for the terminator. With nSize 4, a one-byte and a two-byte
        // character fill 3 bytes; another two-byte character would need 5, so the copy stops
        // there.
        if (nLength + nChar > nSize - 1)
            break;
        nLength += nChar;
    }
    memcpy(pszBuffer, strText.data(), nLength);
    pszBuffer[nLength] = '\0';
    return nLength;
}
