/*
 * Finds the client's settings file and reads, writes and converts it. Gf_LocateIniFile stores the
 * path in g_IniPath, which the key functions and both migrations work on, so it has to come first.
 * A key table gives type, default and source of the known keys; Gf_ReadIniKey and Gf_ReadIniKeyInt
 * look a key up there and then read it from the settings file or from the framework's own profile.
 * The getters of CTradeSettings are thin calls of these two. Migrations turn older layouts into
 * the present one, Gf_MigrateOldConfig before Gf_MigrateServerSections.
 */
#include "TradeSettings.h"

#include "ModalAnswerer.h"
#include "Profile.h"
#include "ProfileFile.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "TradeCipher.h"
#include "TradeLog.h"

#include <wincrypt.h>

#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// Empty until Gf_LocateIniFile has found a file; a failed search leaves it as it was.
CString g_IniPath;

namespace
{
// Never a value of the file: tells a missing key from an empty one.
const char* const MISSING = "\x01\x02<missing>\x02\x01";

// Profile name set by Gf_SetAppProfileName, empty when none is set. As a local static it is built
// at the first call, so it can be used even while other globals are still being constructed.
CString& AppProfileOverride()
{
    static CString s_strName;
    return s_strName;
}

// The program's base name ("Cantrel" of "C:\x\Cantrel.exe").
CString ProgramBaseName()
{
    // The name held by the application object wins; the path of the module serves when there is no
    // such object or its name is empty.
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pszExeName != nullptr && *pApp->m_pszExeName != '\0')
        return CString(pApp->m_pszExeName);
    // GetModuleFileNameW gives the buffer size back when the path was cut, so a length that
    // reaches the size counts as failure, like 0, and the fixed name is used.
    std::vector<wchar_t> name(32768, L'\0');
    const DWORD nLength = GetModuleFileNameW(nullptr, name.data(), (DWORD)name.size());
    if (nLength == 0 || nLength >= name.size())
        return CString("Cantrel");
    CString strPath(name.data());
    CString strTitle = AfxPathTitle(strPath.Mid(AfxPathNameStart(strPath)));
    return strTitle;
}

// Tests by really opening the file, so one that exists but may not be read counts as not found.
// Sharing for reading and writing lets the test succeed while another program has the file open
// for either.
BOOL CanOpenForReading(const CString& strPath)
{
    const std::wstring strWide = AfxGbkToWide(strPath);
    HANDLE hFile = CreateFileW(strWide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(hFile);
    return TRUE;
}

// Cuts a value the way a buffer of nBufferChars characters would, never
// inside a Chinese character.
CString CutToBuffer(const CString& strValue, int nBufferChars)
{
    if (nBufferChars <= 0)
        return CString();
    // One character of the buffer belongs to the terminator: a size of 80 leaves 79 bytes of text.
    const int nMax = nBufferChars - 1;
    if (strValue.GetLength() <= nMax)
        return strValue;
    int nWhole = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>((LPCTSTR)strValue);
    // Walks from the start, because the second byte of a Chinese character can itself lie in the
    // range of first bytes and a look at the cut alone couldn't tell them apart. With nBufferChars
    // 4 and two Chinese characters of 2 bytes each, nMax is 3: the first fits, the second would
    // reach 4, and 2 bytes are kept.
    while (nWhole < nMax)
    {
        const int nChar = (p[nWhole] >= 0x81 && p[nWhole] <= 0xFE && p[nWhole + 1] != 0) ? 2 : 1;
        if (nWhole + nChar > nMax)
            break;
        nWhole += nChar;
    }
    return strValue.Left(nWhole);
}

// The integer rule of the file: missing -> default, empty -> 0, leading
// sign and digits -> their value, anything else -> default.
int ParseInt(const CString& strValue, int nDefault)
{
    // Tested before anything else, since the marker is a text too and must not be parsed.
    if (strValue == MISSING)
        return nDefault;
    if (strValue.IsEmpty())
        return 0;
    const char* p = strValue;
    // Only one sign is skipped and a digit has to follow, so "-" or "+-5" gives the default. Text
    // after the digits is ignored: "12abc" is 12.
    const char* pDigits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (*pDigits < '0' || *pDigits > '9')
        return nDefault;
    long long nValue = 0;
    for (; *pDigits >= '0' && *pDigits <= '9'; ++pDigits)
    {
        nValue = nValue * 10 + (*pDigits - '0');
        // Holding the value at the largest 32-bit number after each digit keeps nValue from
        // overflowing, however many digits the file has.
        if (nValue > 0xFFFFFFFFLL)
            nValue = 0xFFFFFFFFLL;
    }
    if (*p == '-')
        nValue = -nValue;
    // Keeps the low 32 bits, so the upper half of the unsigned range comes out negative:
    // "4294967295" gives -1. A value such as "-5" passes through unchanged.
    return (int)(unsigned int)nValue;
}

// May return MISSING, so the caller has to compare with it before using the text as a value.
CString ReadRaw(LPCTSTR pszFile, LPCTSTR pszSection, LPCTSTR pszKey)
{
    return AfxGetProfileStringFromFile(pszFile, pszSection, pszKey, MISSING);
}

// Section name without a trailing number ("ServerGroup" of "ServerGroup12",
// "Pre Order" of "Pre Order 3").
CString SectionStem(LPCTSTR pszSection)
{
    CString strSection(pszSection);
    int nEnd = strSection.GetLength();
    while (nEnd > 0 && strSection[nEnd - 1] >= '0' && strSection[nEnd - 1] <= '9')
        --nEnd;
    // A name without a trailing number, or one made of digits alone, is returned whole; a stem is
    // never empty for that reason.
    if (nEnd == strSection.GetLength() || nEnd == 0)
        return strSection;
    // Drops a single space between stem and number, which is what "Pre Order 3" has.
    if (strSection[nEnd - 1] == ' ')
        --nEnd;
    return strSection.Left(nEnd);
}

// The columns are section, key, whether the value is an integer, the integer default, the text
// default and whether the key lives in the framework's profile. Integer rows use the first default
// and text rows the second. Numbered sections stand here without their number, as SectionStem
// delivers them. Gf_FindIniKey stops at the first match, so a second row for the same section and
// key would have no effect.
const TradeIniKey s_keys[] = {
    // [Config]
    {"Config", "Client Mode", TRUE, 0, nullptr, FALSE},
    {"Config", "UseCmdLine", TRUE, 0, nullptr, FALSE},
    {"Config", "SingleApp", TRUE, 1, nullptr, FALSE},
    {"Config", "RandomKey", TRUE, 1, nullptr, FALSE},
    {"Config", "ViewCustName", TRUE, 1, nullptr, FALSE},
    {"Config", "EnableInputYHMM", TRUE, 1, nullptr, FALSE},
    {"Config", "ClearAllAfterOrder", FALSE, 0, nullptr, FALSE},
    {"Config", "HQRefurbisgTime", TRUE, 0, nullptr, FALSE},
    {"Config", "热键", TRUE, 123, nullptr, FALSE},
    {"Config", "热键状态", TRUE, 0, nullptr, FALSE},
    {"Config", "YQZZWaitingTime", TRUE, 8000, nullptr, FALSE},
    {"Config", "买入", FALSE, 0, "1", FALSE},
    {"Config", "卖出", FALSE, 0, "3", FALSE},
    {"Config", "开仓", FALSE, 0, "1", FALSE},
    {"Config", "平仓", FALSE, 0, "3", FALSE},
    {"Config", "平今", FALSE, 0, "2", FALSE},
    {"Config", "投机", FALSE, 0, "1", FALSE},
    {"Config", "保值", FALSE, 0, "3", FALSE},
    {"Config", "PLVerify", TRUE, 1, nullptr, FALSE},
    {"Config", "AutoFlushOrder", TRUE, 0, nullptr, FALSE},
    {"Config", "AutoFlushQOrder", TRUE, 0, nullptr, FALSE},
    {"Config", "AutoFlushFund", TRUE, 0, nullptr, FALSE},
    {"Config", "AutoFlushPosition", TRUE, 0, nullptr, FALSE},
    {"Config", "AutoFlushDeal", TRUE, 0, nullptr, FALSE},
    {"Config", "custom", FALSE, 0, "Brevanta期货交易系统", FALSE},
    {"Config", "SysModal", TRUE, 0, nullptr, FALSE},
    {"Config", "InfoPopup", TRUE, 0, nullptr, FALSE},
    {"Config", "SystemInfo", TRUE, 0, nullptr, FALSE},
    {"Config", "ManualInfo", TRUE, 0, nullptr, FALSE},
    {"Config", "ErrorInfo", TRUE, 0, nullptr, FALSE},
    {"Config", "InfoWindowStay", TRUE, 0, nullptr, FALSE},
    {"Config", "OrderDealed", TRUE, 0, nullptr, FALSE},
    {"Config", "OrderDeleted", TRUE, 0, nullptr, FALSE},
    {"Config", "OrderError", TRUE, 0, nullptr, FALSE},
    {"Config", "DealUnite", TRUE, 0, nullptr, FALSE},
    {"Config", "Top", TRUE, 136, nullptr, FALSE},
    {"Config", "Left", TRUE, 114, nullptr, FALSE},
    {"Config", "Right", TRUE, 636, nullptr, FALSE},
    {"Config", "Bottom", TRUE, 364, nullptr, FALSE},
    {"Config", "LogoURL", FALSE, 0, "http://www.brevanta.com.cn", FALSE},
    {"Config", "Print Font Size", FALSE, 0, "8", FALSE},
    {"Config", "Ping Interval", TRUE, 20, nullptr, FALSE},
    {"Config", "Ping TimeOut", TRUE, 2500, nullptr, FALSE},
    {"Config", "Warn", TRUE, 6000, nullptr, TRUE},
    {"Config", "Net Mask", FALSE, 0, "255.255.255.0", TRUE},
    // Keys this client adds to the settings file: the built-in keys and
    // whether a login answer may set the clock.
    {"Config", "Log Key", FALSE, 0, TRADE_DEFAULT_LOG_KEY, FALSE},
    {"Config", "Link Key", FALSE, 0, TRADE_DEFAULT_LINK_KEY, FALSE},
    {"Config", "SetClockFromServer", TRUE, 1, nullptr, FALSE},
    // [Login]
    {"Login", "ServerCount", TRUE, 0, nullptr, FALSE},
    {"Login", "ServerSelect", TRUE, 1, nullptr, FALSE},
    {"Login", "SaveName", TRUE, 0, nullptr, FALSE},
    {"Login", "LoginName", FALSE, 0, nullptr, FALSE},
    {"Login", "ProxyInuse", TRUE, 0, nullptr, FALSE},
    {"Login", "ProxyIP", FALSE, 0, nullptr, FALSE},
    {"Login", "ProxyPort", TRUE, 1080, nullptr, FALSE},
    {"Login", "ProxyUserName", FALSE, 0, nullptr, FALSE},
    {"Login", "ProxyPassword", FALSE, 0, nullptr, FALSE},
    // [ServerGroup<n>]
    {"ServerGroup", "ServerName", FALSE, 0, nullptr, FALSE},
    {"ServerGroup", "UseValidate", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "ValidateUsePassword", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "ValidateDefaultIP", FALSE, 0, "0", FALSE},
    {"ServerGroup", "ValidateIP", FALSE, 0, nullptr, FALSE},
    {"ServerGroup", "ValidatePort", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "ValidateDll", FALSE, 0, nullptr, FALSE},
    {"ServerGroup", "FirstServer", TRUE, 1, nullptr, FALSE},
    {"ServerGroup", "UseServer1", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "UseServer2", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "UseServer3", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "Server1IP", FALSE, 0, nullptr, FALSE},
    {"ServerGroup", "Server2IP", FALSE, 0, nullptr, FALSE},
    {"ServerGroup", "Server3IP", FALSE, 0, nullptr, FALSE},
    {"ServerGroup", "Server1Port", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "Server2Port", TRUE, 0, nullptr, FALSE},
    {"ServerGroup", "Server3Port", TRUE, 0, nullptr, FALSE},
    // Other sections
    {"version", "version", FALSE, 0, nullptr, FALSE},
    {"HQColor", "Read", TRUE, 0, nullptr, FALSE},
    {"HQColor", "Green", TRUE, 0, nullptr, FALSE},
    {"HQColor", "Blue", TRUE, 0, nullptr, FALSE},
    {"Order Cequence", "MM", TRUE, 1, nullptr, FALSE},
    {"Order Cequence", "SL", TRUE, 2, nullptr, FALSE},
    {"Order Cequence", "JG", TRUE, 3, nullptr, FALSE},
    {"Order Cequence", "KP", TRUE, 4, nullptr, FALSE},
    {"Order Cequence", "TB", TRUE, 5, nullptr, FALSE},
    {"Order Cequence", "SHSKIP", TRUE, 0, nullptr, FALSE},
    {"Pre Order", "LastDate", FALSE, 0, "1900", FALSE},
    {"Pre Order", "Count", TRUE, 0, nullptr, FALSE},
    {"Pre Order", "User_no", FALSE, 0, nullptr, FALSE},
    {"Pre Order", "contr", FALSE, 0, nullptr, FALSE},
    {"Pre Order", "custid", FALSE, 0, nullptr, FALSE},
    {"Pre Order", "price", FALSE, 0, nullptr, FALSE},
    {"Pre Order", "map_no", FALSE, 0, nullptr, FALSE},
    {"Pre Order", "vol", TRUE, 0, nullptr, FALSE},
    {"Pre Order", "flag", TRUE, 0, nullptr, FALSE},
};

// The key table stores these pointers and doesn't copy the texts, which is why the names are
// static constants instead of being formatted in the loops.
const char* const s_numberKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

// The pages' column sections: "<page> Page" holds the column shown at each
// position (default: the position itself), "<page> Width" its width
// (default -1: the page's own).
const struct
{
    // Name by which Gf_GetPageColumnCount finds the page; the two section names are spelled out
    // beside it so that the table can point at them.
    const char* m_pszPage;
    const char* m_pszOrderSection;
    const char* m_pszWidthSection;
    int m_nColumns;
} s_pageSections[] = {
    {"QOrder", "QOrder Page", "QOrder Width", 11},
    {"QDeal", "QDeal Page", "QDeal Width", 11},
    {"QFund", "QFund Page", "QFund Width", 13},
    {"QPosition", "QPosition Page", "QPosition Width", 11},
    {"QContract", "QContract Page", "QContract Width", 7},
    {"PreOrder", "PreOrder Page", "PreOrder Width", 8},
    {"Plsz", "Plsz Page", "Plsz Width", 4},
};
// 13 is the column count of QFund, the widest page. The check doesn't follow m_nColumns by itself:
// a wider page needs more names above and a higher number here.
static_assert(sizeof(s_numberKeys) / sizeof(s_numberKeys[0]) >= 13, "a key name for every column");

// The whole table: the fixed keys, then the numbered keys of the variety
// shortcuts and of the page column sections.
const std::vector<TradeIniKey>& AllKeys()
{
    // Built at the first call and not changed afterwards, so the pointers handed out by
    // Gf_FindIniKey and Gf_GetIniKeyTable stay valid.
    static const std::vector<TradeIniKey> s_all = []
    {
        std::vector<TradeIniKey> keys(std::begin(s_keys), std::end(s_keys));
        // The shortcuts add 2 times 10 entries; the pages have 65 columns together and add 130
        // more, one for the order and one for the width of each column.
        for (int i = 0; i < 10; ++i)
        {
            keys.push_back({"Variety key", s_numberKeys[i], FALSE, 0, nullptr, FALSE});
            keys.push_back({"Variety name", s_numberKeys[i], FALSE, 0, nullptr, FALSE});
        }
        for (const auto& page : s_pageSections)
        {
            for (int i = 0; i < page.m_nColumns; ++i)
                keys.push_back({page.m_pszOrderSection, s_numberKeys[i], TRUE, i, nullptr, FALSE});
            for (int i = 0; i < page.m_nColumns; ++i)
                keys.push_back({page.m_pszWidthSection, s_numberKeys[i], TRUE, -1, nullptr, FALSE});
        }
        return keys;
    }();
    return s_all;
}
}

// ---- Locating ------------------------------------------------------------------------------------

BOOL Gf_LocateIniFile(CString& strPath, LPCTSTR pszAppName)
{
    // Without a name from the caller the file is called after the program, "Cantrel.ini" for
    // Cantrel.exe.
    const CString strName = (pszAppName != nullptr ? CString(pszAppName) : ProgramBaseName()) + ".ini";
    // The current directory is tried first, so a file there hides one of the same name in the
    // Windows directory.
    CString strCandidate = CString(".\\") + strName;
    if (CanOpenForReading(strCandidate))
    {
        strPath = strCandidate;
        g_IniPath = strPath;
        return TRUE;
    }
    wchar_t szWindows[257] = {0};
    // The function returns the size it needs when the buffer is too small, so a result above 256
    // is a failure as well as 0.
    const UINT nLength = GetWindowsDirectoryW(szWindows, 256);
    if (nLength == 0 || nLength > 256)
    {
        AfxMessageBox("获取系统目录出错!", MB_OK);
        return FALSE;
    }
    strCandidate = CString(szWindows) + "\\" + strName;
    if (CanOpenForReading(strCandidate))
    {
        strPath = strCandidate;
        g_IniPath = strPath;
        return TRUE;
    }
    // Reached when neither place has a readable file. The user gets a message, and strPath and
    // g_IniPath keep their former values.
    AfxMessageBox("配置文件无法读取，请检查系统目录和当前目录下配置文件是否存在!", MB_OK);
    return FALSE;
}

// ---- Key by key ----------------------------------------------------------------------------------

CString Gf_ReadIniString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault, int nBufferChars)
{
    // The limit applies to the result, so a default longer than the buffer is cut as well.
    const CString strValue = AfxGetProfileStringFromFile(g_IniPath, pszSection, pszKey, pszDefault);
    return CutToBuffer(strValue, nBufferChars);
}

int Gf_ReadIniInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault)
{
    // Read through the marker because an empty key and a missing one differ here: the empty key
    // gives 0, the missing one nDefault.
    return ParseInt(ReadRaw(g_IniPath, pszSection, pszKey), nDefault);
}

// A null value deletes the key, and a null key as well deletes the whole section; the migrations
// below rely on both.
BOOL Gf_WriteIniString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue)
{
    return AfxWriteProfileStringToFile(g_IniPath, pszSection, pszKey, pszValue);
}

BOOL Gf_WriteIniInt(LPCTSTR pszSection, LPCTSTR pszKey, int nValue)
{
    return AfxWriteProfileIntToFile(g_IniPath, pszSection, pszKey, nValue);
}

BOOL Gf_IniKeyExists(LPCTSTR pszSection, LPCTSTR pszKey)
{
    // A key with an empty value exists.
    return ReadRaw(g_IniPath, pszSection, pszKey) != MISSING;
}

BOOL Gf_IniSectionExists(LPCTSTR pszSection)
{
    if (pszSection == nullptr)
        return FALSE;
    // Asked twice, first for the number of names and then for the names. The loop stays within
    // both counts, in case the second call gives another number than the first.
    const int nCount = AfxGetProfileSectionNamesFromFile(g_IniPath, nullptr, 0);
    if (nCount <= 0)
        return FALSE;
    std::vector<CString> names(nCount);
    const int nGot = AfxGetProfileSectionNamesFromFile(g_IniPath, names.data(), nCount);
    for (int i = 0; i < nGot && i < nCount; ++i)
        if (names[i].CompareNoCase(pszSection) == 0)
            return TRUE;
    return FALSE;
}

std::vector<int> Gf_NumberedSections(LPCTSTR pszPrefix, int nFirst, int nLast)
{
    std::vector<int> numbers;
    // An empty range, such as a server count of 0 with nFirst 1, gives an empty list without
    // reading the file.
    if (pszPrefix == nullptr || nLast < nFirst)
        return numbers;
    const int nNames = AfxGetProfileSectionNamesFromFile(g_IniPath, nullptr, 0);
    if (nNames <= 0)
        return numbers;
    std::vector<CString> names(nNames);
    const int nGot = AfxGetProfileSectionNamesFromFile(g_IniPath, names.data(), nNames);
    const int nPrefix = (int)strlen(pszPrefix);
    for (int i = 0; i < nGot && i < nNames; ++i)
    {
        const CString& strName = names[i];
        // The name must go on after the prefix, so "Server" alone is skipped. "ServerGroup1" does
        // begin with "Server", but its rest "Group1" fails the digit test below.
        if (strName.GetLength() <= nPrefix || strName.Left(nPrefix).CompareNoCase(pszPrefix) != 0)
            continue;
        // No sign, no leading zero.
        const CString strNumber = strName.Mid(nPrefix);
        // Nine digits reach at most 999999999, which fits an int, so the sum below can't overflow
        // for a number. Refusing a leading zero leaves one spelling per number: "Server1" is
        // taken, "Server01" is not.
        if (strNumber.GetLength() > 9 || (strNumber[0] == '0' && strNumber.GetLength() > 1))
            continue;
        int nValue = 0;
        bool bDigits = true;
        for (int k = 0; k < strNumber.GetLength() && bDigits; ++k)
        {
            bDigits = strNumber[k] >= '0' && strNumber[k] <= '9';
            nValue = nValue * 10 + (strNumber[k] - '0');
        }
        if (bDigits && nValue >= nFirst && nValue <= nLast)
            numbers.push_back(nValue);
    }
    // The file may hold the sections in any order, and names that differ in case, "Server2" and
    // "SERVER2", give the same number. Sorting puts equal numbers side by side, which unique needs
    // to remove them.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// ---- Key table -----------------------------------------------------------------------------------

const TradeIniKey* Gf_GetIniKeyTable(int* pnCount)
{
    // The returned array belongs to the table and must not be freed. pnCount may be null when the
    // caller doesn't need the length.
    const std::vector<TradeIniKey>& keys = AllKeys();
    if (pnCount != nullptr)
        *pnCount = (int)keys.size();
    return keys.data();
}

int Gf_GetPageColumnCount(LPCTSTR pszPage)
{
    if (pszPage == nullptr)
        return 0;
    // The page name is compared without regard to case; an unknown page has 0 columns.
    for (const auto& page : s_pageSections)
        if (CString(pszPage).CompareNoCase(page.m_pszPage) == 0)
            return page.m_nColumns;
    return 0;
}

const TradeIniKey* Gf_FindIniKey(LPCTSTR pszSection, LPCTSTR pszKey)
{
    if (pszSection == nullptr || pszKey == nullptr)
        return nullptr;
    // Both the stem and the full name are compared: the stem lets "ServerGroup2" find the
    // "ServerGroup" rows, and the full name keeps a table section that itself ends in a digit
    // reachable.
    const CString strStem = SectionStem(pszSection);
    for (const TradeIniKey& key : AllKeys())
    {
        if ((strStem.CompareNoCase(key.m_pszSection) == 0 ||
             CString(pszSection).CompareNoCase(key.m_pszSection) == 0) &&
            CString(pszKey).CompareNoCase(key.m_pszKey) == 0)
            return &key;
    }
    return nullptr;
}

// Reads a key as text with the default of the table. Integer keys are handed to Gf_ReadIniKeyInt,
// which hands text keys back to this function; each side passes on the type it doesn't read
// itself, so the two can't call each other endlessly.
CString Gf_ReadIniKey(LPCTSTR pszSection, LPCTSTR pszKey)
{
    const TradeIniKey* pKey = Gf_FindIniKey(pszSection, pszKey);
    CString strValue;
    if (pKey != nullptr && pKey->m_bInt)
    {
        // The number is formatted anew, so the caller sees the value in force and not the raw
        // text: a missing "Ping Interval" gives "20", an empty one "0".
        strValue.Format("%d", Gf_ReadIniKeyInt(pszSection, pszKey));
        return strValue;
    }
    LPCTSTR pszDefault = pKey != nullptr ? pKey->m_pszDefault : nullptr;
    if (pKey != nullptr && pKey->m_bAppProfile)
        return Gf_ReadAppProfileString(pszSection, pszKey, pszDefault);
    // The order codes, ClearAllAfterOrder and the broker's name have 80-character buffers.
    static const char* const s_shortKeys[] = {
        "买入", "卖出", "开仓", "平仓", "平今", "投机", "保值", "ClearAllAfterOrder", "custom"};
    // Sizes include the terminator, leaving 127 characters, or 79 for the short keys. The names
    // are compared in the table's spelling, so the case in which the caller wrote the key doesn't
    // matter.
    int nBufferChars = 128;
    if (pKey != nullptr && strcmp(pKey->m_pszSection, "Config") == 0)
        for (const char* pszShort : s_shortKeys)
            if (strcmp(pKey->m_pszKey, pszShort) == 0)
                nBufferChars = 80;
    return Gf_ReadIniString(pszSection, pszKey, pszDefault, nBufferChars);
}

int Gf_ReadIniKeyInt(LPCTSTR pszSection, LPCTSTR pszKey)
{
    const TradeIniKey* pKey = Gf_FindIniKey(pszSection, pszKey);
    // A key outside the table has no default of its own and reads as 0 when missing.
    if (pKey == nullptr)
        return Gf_ReadIniInt(pszSection, pszKey, 0);
    // Text keys holding a number are converted after their default is applied: a missing "平今" has
    // the text default "2" and gives 2.
    if (!pKey->m_bInt)
        return atoi(Gf_ReadIniKey(pszSection, pszKey));
    if (pKey->m_bAppProfile)
        return Gf_ReadAppProfileInt(pszSection, pszKey, pKey->m_nDefault);
    return Gf_ReadIniInt(pszSection, pszKey, pKey->m_nDefault);
}

// ---- Framework profile ---------------------------------------------------------------------------

CString Gf_GetAppProfileName()
{
    // An empty override counts as none, so setting an empty or null name goes back to the name
    // made from the program's.
    if (!AppProfileOverride().IsEmpty())
        return AppProfileOverride();
    return ProgramBaseName() + ".INI";
}

void Gf_SetAppProfileName(LPCTSTR pszName)
{
    // Null is turned into an empty text, which switches the override off.
    AppProfileOverride() = pszName != nullptr ? pszName : "";
}

CString Gf_ReadAppProfileString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault)
{
    return AfxGetProfileStringFromFile(Gf_GetAppProfileName(), pszSection, pszKey, pszDefault);
}

int Gf_ReadAppProfileInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault)
{
    // Same integer rule as Gf_ReadIniInt, applied to the framework's profile instead of the
    // settings file.
    return ParseInt(ReadRaw(Gf_GetAppProfileName(), pszSection, pszKey), nDefault);
}

// ---- Migrations ----------------------------------------------------------------------------------

namespace
{
// Reads a key (default empty), deletes it and gives the value.
CString TakeKey(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault = "")
{
    // Read before the deletion, and the value then exists only in the caller's hands until it is
    // written to its new place.
    const CString strValue = Gf_ReadIniString(pszSection, pszKey, pszDefault);
    Gf_WriteIniString(pszSection, pszKey, nullptr);
    return strValue;
}

// Moves a key that exists; a missing key stays missing (an empty key made in
// its place would read as a value and stop later steps from their defaults).
void MoveKey(LPCTSTR pszFromSection, LPCTSTR pszFromKey, LPCTSTR pszToSection, LPCTSTR pszToKey)
{
    // The test comes first because TakeKey gives "" both for an empty key and for a missing one.
    if (!Gf_IniKeyExists(pszFromSection, pszFromKey))
        return;
    const CString strValue = TakeKey(pszFromSection, pszFromKey);
    Gf_WriteIniString(pszToSection, pszToKey, strValue);
}

// Like MoveKey, but the target keeps its own value when the old key is missing.
void MoveKeyOver(LPCTSTR pszSection, LPCTSTR pszFromKey, LPCTSTR pszToKey, LPCTSTR pszDefault)
{
    // Three cases: an old key is moved and replaces the target; without it an existing target is
    // left alone, even if empty; with neither, the target is created with pszDefault.
    if (Gf_IniKeyExists(pszSection, pszFromKey))
        MoveKey(pszSection, pszFromKey, pszSection, pszToKey);
    else if (!Gf_IniKeyExists(pszSection, pszToKey))
        Gf_WriteIniString(pszSection, pszToKey, pszDefault);
}

}

void Gf_MigrateOldConfig()
{
    // "ServerSelect" under [Config] marks the old layout. Missing gives -1 and ends the function,
    // so a file already converted is left untouched.
    const int nOldSelect = Gf_ReadIniInt("Config", "ServerSelect", -1);
    if (nOldSelect < 0)
        return;
    // The whole migration is one change of the file: it runs once or not at all.
    CProfileWriteScope scope(g_IniPath);

    // The proxy keys move with their old names; Gf_MigrateServerSections gives them their present
    // ones and looks for them under [Login], so it has to run after this function.
    static const char* const s_loginKeys[] = {"SaveName", "LoginName", "Proxy Mode", "Proxy Addr", "Proxy Port"};
    for (const char* pszKey : s_loginKeys)
        MoveKey("Config", pszKey, "Login", pszKey);

    // The keys without a number describe the first server. Numbered ones start at the second, so
    // "TCP Host1" belongs to [Server2].
    MoveKey("Config", "Server Name", "Server1", "ServerName");
    MoveKey("Config", "TCP Host", "Server1", "ServerIP");
    MoveKey("Config", "TCP Port", "Server1", "ServerPort");

    // Declared outside the loop because its final value is the server count. With "TCP Host", "TCP
    // Host1" and "TCP Host2" the loop ends at n = 3, as the first server has no number; with no
    // numbered host it stays 1.
    int n = 1;
    for (;; ++n)
    {
        CString strKey;
        strKey.Format("TCP Host%d", n);
        const CString strHost = Gf_ReadIniString("Config", strKey, "");
        // The first missing or empty host ends the search, so numbers behind a gap are not moved.
        if (strHost.IsEmpty())
            break;
        Gf_WriteIniString("Config", strKey, nullptr);
        CString strSection;
        strSection.Format("Server%d", n + 1);
        Gf_WriteIniString(strSection, "ServerIP", strHost);
        strKey.Format("Server Name%d", n);
        MoveKey("Config", strKey, strSection, "ServerName");
        strKey.Format("TCP Port%d", n);
        MoveKey("Config", strKey, strSection, "ServerPort");
    }

    Gf_WriteIniInt("Login", "ServerCount", n);
    Gf_WriteIniInt("Login", "ServerSelect", nOldSelect);
    // Removes the mark tested at the start; without this the migration would run again at the next
    // call and write the server count and selection anew.
    Gf_WriteIniString("Config", "ServerSelect", nullptr);
}

void Gf_MigrateServerSections()
{
    // A value in "ProxyInuse" shows that the sections have been converted. An empty one counts as
    // not converted, which is why a value is always written below.
    if (!Gf_ReadIniString("Login", "ProxyInuse", "").IsEmpty())
        return;
    CProfileWriteScope scope(g_IniPath);

    // ProxyInuse always gets a value, so the migration never runs again; the
    // address and port keep what they hold when there is no old key to move.
    CString strProxyMode = TakeKey("Login", "Proxy Mode", "0");
    // The default of TakeKey covers a missing key but not one that exists with an empty value, so
    // that case is set here.
    if (strProxyMode.IsEmpty())
        strProxyMode = "0";
    Gf_WriteIniString("Login", "ProxyInuse", strProxyMode);
    MoveKeyOver("Login", "Proxy Addr", "ProxyIP", "");
    MoveKeyOver("Login", "Proxy Port", "ProxyPort", "");

    const int nCount = Gf_ReadIniInt("Login", "ServerCount", 0);
    // The numbers are collected before the loop starts, so deleting sections inside it doesn't
    // disturb the walk. Numbers up to ServerCount that have no section are passed over, and no
    // empty group is created for them.
    for (const int i : Gf_NumberedSections("Server", 1, nCount))
    {
        CString strOld, strNew;
        strOld.Format("Server%d", i);
        strNew.Format("ServerGroup%d", i);
        // All known keys are taken out before the test below, since the old section can be removed
        // only when nothing is left in it. The "0" defaults give the new switches a value where
        // the old section had none.
        const CString strServerName = TakeKey(strOld, "ServerName");
        const CString strDefaultIP = TakeKey(strOld, "ValidateDefaultIP", "0");
        const CString strUsePassword = TakeKey(strOld, "ValidateUsePassword", "0");
        const CString strDll = TakeKey(strOld, "ValidateDll");
        const CString strUseValidate = TakeKey(strOld, "UseValidate", "0");
        const CString strValidateIP = TakeKey(strOld, "ValidateIP");
        const CString strValidatePort = TakeKey(strOld, "ValidatePort");
        const CString strServerIP = TakeKey(strOld, "ServerIP");
        const CString strServerPort = TakeKey(strOld, "ServerPort");
        const CString strUseServer1 = TakeKey(strOld, "UseServer1");
        const CString strServerIP1 = TakeKey(strOld, "ServerIP1");
        const CString strServerPort1 = TakeKey(strOld, "ServerPort1");
        const CString strUseServer2 = TakeKey(strOld, "UseServer2");
        const CString strServerIP2 = TakeKey(strOld, "ServerIP2");
        const CString strServerPort2 = TakeKey(strOld, "ServerPort2");
        // Keys the new layout has no place for stay where they were.
        if (AfxGetProfileEntryNamesFromFile(g_IniPath, strOld, nullptr, 0) == 0)
            Gf_WriteIniString(strOld, nullptr, nullptr);

        Gf_WriteIniString(strNew, "ServerName", strServerName);
        Gf_WriteIniString(strNew, "ValidateDefaultIP", strDefaultIP);
        Gf_WriteIniString(strNew, "ValidateUsePassword", strUsePassword);
        Gf_WriteIniString(strNew, "ValidateDll", strDll);
        Gf_WriteIniString(strNew, "UseValidate", strUseValidate);
        Gf_WriteIniString(strNew, "ValidateIP", strValidateIP);
        Gf_WriteIniString(strNew, "ValidatePort", strValidatePort);
        // The old layout had a main server with up to two further ones; the new one numbers all
        // three. The main server becomes number 1, switched on and first in line.
        Gf_WriteIniString(strNew, "FirstServer", "1");
        Gf_WriteIniString(strNew, "UseServer1", "1");
        Gf_WriteIniString(strNew, "Server1IP", strServerIP);
        Gf_WriteIniString(strNew, "Server1Port", strServerPort);
        // From here the numbers shift by one: UseServer1, ServerIP1 and ServerPort1 become the
        // entries of server 2, and those numbered 2 become server 3.
        Gf_WriteIniString(strNew, "UseServer2", strUseServer1);
        Gf_WriteIniString(strNew, "Server2IP", strServerIP1);
        Gf_WriteIniString(strNew, "Server2Port", strServerPort1);
        Gf_WriteIniString(strNew, "UseServer3", strUseServer2);
        Gf_WriteIniString(strNew, "Server3IP", strServerIP2);
        Gf_WriteIniString(strNew, "Server3Port", strServerPort2);
    }
}

// Returns 1 when the password could be read, in whichever form it was stored, and 0 when the
// protected form can't be opened; the error text then goes to pstrError, which may be null. Both
// outputs are emptied first, so nothing from an earlier call remains.
int Gf_ReadProxyPassword(CString& strPassword, CString* pstrError)
{
    strPassword.Empty();
    if (pstrError != nullptr)
        pstrError->Empty();
    // The protected form is far longer than the 128 characters of other texts.
    const CString strStored = Gf_ReadIniString("Login", "ProxyPassword", "", 4096);
    if (!Gf_IsProtectedText(strStored))
    {
        // A password of an older file, kept in the clear until the next save.
        strPassword = strStored;
        return 1;
    }
    if (Gf_UnprotectText(strStored, strPassword))
        return 1;
    if (pstrError != nullptr)
        *pstrError = TRADE_PROXY_PASSWORD_ERROR;
    return 0;
}

// Stores the protected form. If the protection fails nothing is written, and the password already
// in the file stays.
BOOL Gf_WriteProxyPassword(LPCTSTR pszPassword)
{
    CString strHex;
    if (!Gf_ProtectText(pszPassword, strHex))
        return FALSE;
    return Gf_WriteIniString("Login", "ProxyPassword", strHex);
}

// ---- Values of the client ------------------------------------------------------------------------

int CTradeSettings::GetClientMode()
{
    // Any value but 0 means customer mode; a missing key means trader mode.
    return Gf_ReadIniKeyInt("Config", "Client Mode") != 0 ? TRADE_CLIENT_MODE_CUSTOMER : TRADE_CLIENT_MODE_TRADER;
}

CString CTradeSettings::GetNetMask()
{
    // Marked in the key table as a key of the framework's profile, so it isn't read from
    // g_IniPath. "Warn" in GetNoticeTime is the other such key.
    return Gf_ReadIniKey("Config", "Net Mask");
}

BOOL CTradeSettings::IsProxyInUse()
{
    return Gf_ReadIniKeyInt("Login", "ProxyInuse") != 0;
}

DWORD CTradeSettings::GetTransferWaitTime()
{
    // 8000 when the key is missing, by the key table.
    return (DWORD)Gf_ReadIniKeyInt("Config", "YQZZWaitingTime");
}

int CTradeSettings::GetPingInterval()
{
    return Gf_ReadIniKeyInt("Config", "Ping Interval");
}

int CTradeSettings::GetPingTimeOut()
{
    return Gf_ReadIniKeyInt("Config", "Ping TimeOut");
}

int CTradeSettings::GetNoticeTime()
{
    return Gf_ReadIniKeyInt("Config", "Warn");
}

BOOL CTradeSettings::GetInfoPopup()
{
    // The four message switches from here to GetErrorInfo are off while their keys are missing,
    // and any number other than 0 turns them on.
    return Gf_ReadIniKeyInt("Config", "InfoPopup") != 0;
}

BOOL CTradeSettings::GetSystemInfo()
{
    return Gf_ReadIniKeyInt("Config", "SystemInfo") != 0;
}

BOOL CTradeSettings::GetManualInfo()
{
    return Gf_ReadIniKeyInt("Config", "ManualInfo") != 0;
}

BOOL CTradeSettings::GetErrorInfo()
{
    return Gf_ReadIniKeyInt("Config", "ErrorInfo") != 0;
}

int CTradeSettings::GetInfoWindowStay()
{
    // Handed on as the number in the file, not reduced to on or off like the switches above.
    return Gf_ReadIniKeyInt("Config", "InfoWindowStay");
}

BOOL CTradeSettings::IsClockFromLoginEnabled()
{
    // On unless the file says 0, since the table's default is 1.
    return Gf_ReadIniKeyInt("Config", "SetClockFromServer") != 0;
}

CString CTradeSettings::GetLogKey()
{
    // A key in the file takes the place of the built-in TRADE_DEFAULT_LOG_KEY.
    return Gf_ReadIniKey("Config", "Log Key");
}

CString CTradeSettings::GetLinkKey()
{
    return Gf_ReadIniKey("Config", "Link Key");
}

// Passes both keys from the settings to the cipher routines. They are read through g_IniPath, so
// the settings file has to be located before.
void CTradeSettings::ApplyCipherKeys()
{
    Gf_SetLogKey(GetLogKey());
    Gf_SetInitialLinkKey(GetLinkKey());
}

// Writes the values expected at the start and returns the ClearAllAfterOrder switch as 0 or 1. The
// scope joins the writes into one change of the file.
int CTradeSettings::WriteStartDefaults()
{
    CProfileWriteScope scope(g_IniPath);
    const CString strClear = Gf_ReadIniString("Config", "ClearAllAfterOrder", "", 80);
    int nClear;
    if (strClear.IsEmpty())
    {
        // The table gives this key no text default, so it would read as 0 through
        // Gf_ReadIniKeyInt; writing "1" makes on the starting value for later readers too.
        Gf_WriteIniString("Config", "ClearAllAfterOrder", "1");
        nClear = 1;
    }
    else
    {
        // Normalised to 0 or 1: "2" gives 1, and a text without a leading number gives 0. The file
        // keeps what it holds.
        nClear = atoi(strClear) != 0 ? 1 : 0;
    }
    // Written at each call, so the file names the version of the client that last ran this
    // function.
    Gf_WriteIniString("version", "version", TRADE_VERSION_TEXT);
    return nClear;
}
