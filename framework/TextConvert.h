#pragma once
// Conversions between the programs' GBK texts (code page 936) and UTF-16 at the
// Win32 boundary, so texts come out right whatever the system's code page.
#include "FrameworkDefs.h"
#include <string>

// GBK bytes to UTF-16; nLength -1 means up to the terminating zero.
FWAPI std::wstring AfxGbkToWide(const char* pszText, int nLength = -1);
// UTF-16 to GBK bytes; characters without a GBK form become '?'.
FWAPI std::string AfxWideToGbk(const wchar_t* pszText, int nLength = -1);
// Copies GBK text into a buffer of nSize bytes (the terminating zero
// included) without splitting a double-byte character; the bytes copied.
FWAPI int AfxCopyGbk(const std::string& strText, char* pszBuffer, int nSize);

// The UTF-16 form of an optional text argument: a null pointer stays null.
class CWideText
{
public:
    explicit CWideText(const char* pszText) : m_bPresent(pszText != nullptr)
    {
        if (m_bPresent)
            m_str = AfxGbkToWide(pszText);
    }
    const wchar_t* Get() const { return m_bPresent ? m_str.c_str() : nullptr; }

private:
    std::wstring m_str;
    bool m_bPresent;
};

// Code page of every narrow text in the programs.
const UINT CP_GBK = 936;
