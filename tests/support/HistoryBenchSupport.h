#pragma once
// What the history benchmarks share: a temporary user folder (with its Data
// folder) that is the terminal's user folder while it lives, and goods records.
#include "TempFolder.h"
#include "TextConvert.h"
#include "GoodsMainInfo.h"
#include "UserDir.h"

#include <string.h>

#include <string>

namespace historybench
{
class UserFolder
{
public:
    explicit UserFolder(const wchar_t* pszPrefix) : m_folder(pszPrefix)
    {
        memcpy(m_szOldUserDir, g_szUserDir, sizeof(m_szOldUserDir));
        CreateDirectoryW((m_folder.Wide() + L"\\Data").c_str(), NULL);
        const std::string strDir = AfxWideToGbk(m_folder.Wide().c_str()) + "\\";
        strncpy(g_szUserDir, strDir.c_str(), sizeof(g_szUserDir) - 1);
        g_szUserDir[sizeof(g_szUserDir) - 1] = '\0';
    }
    ~UserFolder() { memcpy(g_szUserDir, m_szOldUserDir, sizeof(m_szOldUserDir)); }
    bool IsValid() const { return m_folder.IsValid(); }

private:
    tempfolder::TempFolder m_folder;
    char m_szOldUserDir[MAX_PATH];
};

// A goods of exchange 1 with the code.
inline CGoodsMainInfo MakeGoods(WORD wId, const char* pszCode)
{
    CGoodsMainInfo info;
    info.m_wGoodsId = wId;
    memcpy(info.m_szCode, pszCode, strlen(pszCode));
    info.m_byExchange = 1;
    return info;
}
}
