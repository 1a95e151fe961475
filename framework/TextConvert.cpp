#include "TextConvert.h"

std::wstring AfxGbkToWide(const char* pszText, int nLength)
{
    if (pszText == nullptr)
        return std::wstring();
    if (nLength < 0)
        nLength = (int)strlen(pszText);
    if (nLength == 0)
        return std::wstring();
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
