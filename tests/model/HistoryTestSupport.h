#pragma once
// Helpers of the history cache and group tests: a user directory of the test's
// own with a small goods table, Beijing times, reading and writing whole files,
// and a reader of the application mode.
#include "ModelTestSupport.h"
#include "AppMode.h"
#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "PeriodRecord.h"
#include "TickRecord.h"
#include "UserDirScope.h"
#include "WholeFile.h"
#include "ZoneTime.h"

#include <string.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace historytest
{
inline CGoodsMainInfo MakeGoods(WORD wId, const char* pszCode, BYTE byExchange, BYTE byKind = 0, short nCategory = 0,
                                BYTE byStockFlag = 0, const char* pszName = "G")
{
    CGoodsMainInfo info;
    info.m_wGoodsId = wId;
    memcpy(info.m_szName, pszName, strnlen(pszName, sizeof(info.m_szName) - 1));
    size_t nCode = strlen(pszCode);
    memcpy(info.m_szCode, pszCode, nCode < sizeof(info.m_szCode) ? nCode : sizeof(info.m_szCode));
    info.m_byExchange = byExchange;
    info.m_byKind = byKind;
    info.m_nCategory = nCategory;
    info.m_byStockFlag = byStockFlag;
    return info;
}

// The goods every test starts with.
inline std::vector<CGoodsMainInfo> StandardGoods()
{
    return {
        MakeGoods(1234, "AB01", 1),      MakeGoods(7, "CU0501", 2, 3, 5),
        MakeGoods(8, "CU0502", 2, 4, 5), MakeGoods(9, "600000", 12, 1, -1, 1),
        MakeGoods(2000, "AB01", 3), // the same code on another exchange
        MakeGoods(20, "..\\a", 1),       MakeGoods(21, "C:x", 1),
        MakeGoods(22, "a/b", 1),         MakeGoods(23, "CU0503", 2, 3, 6),
    };
}

// A user directory of the test's own (Data\Quote, Data\System) in g_szUserDir
// and a goods manager with the standard goods in GpGoodsManager while it lives.
class ModelScope
{
public:
    ModelScope()
    {
        m_pOldGoods = GpGoodsManager;
        m_pGoods.reset(new CGoodsManager);
        std::vector<CGoodsMainInfo> goods = StandardGoods();
        m_pGoods->SetAllGoods(goods.data(), WORD(goods.size()));
        GpGoodsManager = m_pGoods.get();
    }
    ~ModelScope()
    {
        GpGoodsManager = m_pOldGoods;
        m_pGoods.reset();
    }

    CGoodsManager* Goods() { return m_pGoods.get(); }
    const testsupport::UserDirScope& Dir() const { return m_userDir; }
    std::string PathOf(const char* pszRelative) const { return m_userDir.PathOf(pszRelative); }
    std::wstring WidePathOf(const std::wstring& strRelative) const { return m_userDir.WidePathOf(strRelative); }

private:
    testsupport::UserDirScope m_userDir{L"model"};
    CGoodsManager* m_pOldGoods;
    std::unique_ptr<CGoodsManager> m_pGoods;
};

// Beijing time to a time value.
inline CTime Beijing(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0)
{
    return CTime(__time64_t(CZoneTime::MakeTime(nYear, nMonth, nDay, nHour, nMinute, nSecond)));
}

using testsupport::ReadWholeFileBytes;
using testsupport::WriteWholeFile;

inline bool FileExists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void AppendU16(std::vector<BYTE>& bytes, unsigned n)
{
    bytes.push_back(BYTE(n));
    bytes.push_back(BYTE(n >> 8));
}
inline void AppendU32(std::vector<BYTE>& bytes, unsigned long n)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(BYTE(n >> (8 * i)));
}
inline void AppendBytes(std::vector<BYTE>& bytes, const std::string& str)
{
    std::copy(str.begin(), str.end(), std::back_inserter(bytes));
}

// Installs an application mode while it lives.
class AppModeScope
{
public:
    explicit AppModeScope(int nMode)
    {
        Mode() = nMode;
        m_pfnOld = Gf_SetAppModeReader(&Read);
    }
    ~AppModeScope() { Gf_SetAppModeReader(m_pfnOld); }
    void Set(int nMode) { Mode() = nMode; }

private:
    PFN_GET_APP_MODE m_pfnOld;
    static int& Mode()
    {
        static int s_nMode = APPMODE_NOT_LOGGED_IN;
        return s_nMode;
    }
    static int Read() { return Mode(); }
};
}
