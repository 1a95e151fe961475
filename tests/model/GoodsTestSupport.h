#pragma once
// Helpers of the goods manager tests: goods records, a user directory of the
// test's own, and reading a whole file.
#include "ModelTestSupport.h"
#include "GoodsMainInfo.h"
#include "UserDir.h"

#include <string.h>

#include <string>
#include <vector>

namespace goodstest
{
inline CGoodsMainInfo MakeGoods(WORD wId, const char* pszName, const char* pszCode, BYTE byExchange = 1,
                                BYTE byKind = 0, short nCategory = 0, BYTE byStockFlag = 0)
{
    CGoodsMainInfo info;
    info.m_wGoodsId = wId;
    strncpy(info.m_szName, pszName, sizeof(info.m_szName) - 1);
    size_t nCode = strlen(pszCode);
    memcpy(info.m_szCode, pszCode, nCode < sizeof(info.m_szCode) ? nCode : sizeof(info.m_szCode));
    info.m_byExchange = byExchange;
    info.m_byKind = byKind;
    info.m_nCategory = nCategory;
    info.m_byStockFlag = byStockFlag;
    return info;
}

// A temporary user directory (with Data\Quote and Data\System) in g_szUserDir
// while it lives.
class UserDirScope
{
public:
    UserDirScope()
    {
        memcpy(m_szOld, g_szUserDir, sizeof(m_szOld));
        m_dir.MakeDirs(L"Data\\Quote");
        m_dir.MakeDirs(L"Data\\System");
        std::string strDir = m_dir.Path() + "\\";
        strncpy(g_szUserDir, strDir.c_str(), sizeof(g_szUserDir) - 1);
        g_szUserDir[sizeof(g_szUserDir) - 1] = '\0';
    }
    ~UserDirScope() { memcpy(g_szUserDir, m_szOld, sizeof(m_szOld)); }

    const modeltest::TempDir& Dir() const { return m_dir; }
    // The GBK path of a file under the user directory.
    std::string PathOf(const char* pszRelative) const { return m_dir.Path() + "\\" + pszRelative; }
    std::wstring WidePathOf(const wchar_t* pszRelative) const { return m_dir.Wide() + L"\\" + pszRelative; }

private:
    modeltest::TempDir m_dir;
    char m_szOld[MAX_PATH];
};

// The whole file, or an empty vector with bExists false when it cannot be read.
inline std::vector<BYTE> ReadWholeFile(const std::wstring& strPath, bool* pbExists = nullptr)
{
    std::vector<BYTE> bytes;
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (pbExists != nullptr)
        *pbExists = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    BYTE buffer[4096];
    DWORD nRead = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &nRead, NULL) && nRead > 0)
        bytes.insert(bytes.end(), buffer, buffer + nRead);
    CloseHandle(h);
    return bytes;
}

inline bool FileExists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}
