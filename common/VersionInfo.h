#pragma once
// VERSION_INFO: a program version (12 bytes), handed to the login library and
// sent whole in the login request.
#include "FrameworkDefs.h"
#include "QuovexVersion.h"
#include "String.h"

#include <stddef.h>

#pragma pack(push, 4)
struct VERSION_INFO
{
    WORD m_wMajor = 0;
    WORD m_wMinor = 0;
    WORD m_wRelease = 0;
    WORD m_wBuild = 0;
    BYTE m_byReserved[4] = {};

    VERSION_INFO() {}
    VERSION_INFO(WORD wMajor, WORD wMinor, WORD wRelease, WORD wBuild)
        : m_wMajor(wMajor), m_wMinor(wMinor), m_wRelease(wRelease), m_wBuild(wBuild)
    {
    }

    // The shown form, "%d.%2d.%2d Build%4d".
    CString GetText() const
    {
        CString str;
        str.Format("%d.%2d.%2d Build%4d", int(m_wMajor), int(m_wMinor), int(m_wRelease), int(m_wBuild));
        return str;
    }
};
#pragma pack(pop)

static_assert(sizeof(VERSION_INFO) == 12, "version record is 12 bytes");
static_assert(offsetof(VERSION_INFO, m_wMinor) == 2, "version record layout");
static_assert(offsetof(VERSION_INFO, m_wRelease) == 4, "version record layout");
static_assert(offsetof(VERSION_INFO, m_wBuild) == 6, "version record layout");
static_assert(offsetof(VERSION_INFO, m_byReserved) == 8, "version record layout");

// This version of the terminal.
inline VERSION_INFO Gf_GetQuovexVersion()
{
    return VERSION_INFO(QUOVEX_VERSION_MAJOR, QUOVEX_VERSION_MINOR, QUOVEX_VERSION_RELEASE, QUOVEX_VERSION_BUILD);
}
