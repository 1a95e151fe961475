#pragma once
#include <vector>
// The settings file Cantrel.ini: where it is found, every key with its
// default, the two migrations of older login layouts, and the protected
// proxy password.
//
// Nothing is cached: every value is read from the file when it is needed and
// written back key by key through the profile functions.
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeLinkHost.h"
#include "ProtectedText.h"

// Name under which the settings file was found: ".\Cantrel.ini" or the
// Windows directory, a backslash and "Cantrel.ini".
extern CString g_IniPath;

// The product identification text written to [version] version at start.
#define TRADE_VERSION_TEXT "07251146-02-0204-001"

// Looks for "<application name>.ini" in the current directory, then in the
// Windows directory; sets strPath and g_IniPath. Not found: a message box
// ("获取系统目录出错!" or "配置文件无法读取，请检查系统目录和当前目录下配置文件是否存在!")
// and FALSE. pszAppName NULL: the program's base name.
BOOL Gf_LocateIniFile(CString& strPath, LPCTSTR pszAppName = NULL);

// ---- Key by key in g_IniPath ----------------------------------------------------------------------
// Text value, pszDefault (NULL: empty) when missing; read through a buffer
// of nBufferChars characters, so longer values are cut.
CString Gf_ReadIniString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault = NULL, int nBufferChars = 128);
// Integer value: nDefault when missing or not a number at all; an empty
// value reads as 0.
int Gf_ReadIniInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault);
// Writes a key; pszValue NULL deletes the key, pszKey NULL the section.
BOOL Gf_WriteIniString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue);
BOOL Gf_WriteIniInt(LPCTSTR pszSection, LPCTSTR pszKey, int nValue);
// TRUE when the section has the key (with any value, also an empty one).
BOOL Gf_IniKeyExists(LPCTSTR pszSection, LPCTSTR pszKey);
BOOL Gf_IniSectionExists(LPCTSTR pszSection);
// The numbers n, nFirst <= n <= nLast, of the sections named pszPrefix and n
// (written as "%d" writes it) that the file holds, rising. Only the file's
// section names are read, so a damaged count used as nLast costs nothing.
std::vector<int> Gf_NumberedSections(LPCTSTR pszPrefix, int nFirst, int nLast);

// ---- The key table ---------------------------------------------------------------------------------
// One key of the file with the default its reads use. Sections that come in
// numbered copies (ServerGroup<n>, Pre Order <n>) are named without the number.
struct TradeIniKey
{
    LPCTSTR m_pszSection;
    LPCTSTR m_pszKey;
    BOOL m_bInt;          // read with the integer function
    int m_nDefault;       // integer default
    LPCTSTR m_pszDefault; // text default (NULL: empty)
    BOOL m_bAppProfile;   // read through the framework's profile (exe name + ".INI")
};
// The table; *pnCount receives its length.
const TradeIniKey* Gf_GetIniKeyTable(int* pnCount);
// Columns of a page's column sections "<page> Page" and "<page> Width"
// (keys "0" up to the count less one): QOrder 11, QDeal 11, QFund 13,
// QPosition 11, QContract 7, PreOrder 8, Plsz 4; 0 for any other name.
int Gf_GetPageColumnCount(LPCTSTR pszPage);
// The entry of a key, NULL when the table has none (section compared
// without its number).
const TradeIniKey* Gf_FindIniKey(LPCTSTR pszSection, LPCTSTR pszKey);
// A key of the table read with its own default (integers as decimal text).
CString Gf_ReadIniKey(LPCTSTR pszSection, LPCTSTR pszKey);
int Gf_ReadIniKeyInt(LPCTSTR pszSection, LPCTSTR pszKey);

// ---- The framework's profile ----------------------------------------------------------------------
// "<program base name>.INI" with no directory, which the profile functions
// look for in the Windows directory ([Config] Warn, Net Mask, the order
// codes when the pages read them).
CString Gf_GetAppProfileName();
// Replaces the name (tests); NULL goes back to the program's.
void Gf_SetAppProfileName(LPCTSTR pszName);
CString Gf_ReadAppProfileString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault = NULL);
int Gf_ReadAppProfileInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault);

// ---- Migrations (the login dialog runs both, in this order, each time it opens) ---------------------
// Oldest layout: [Config] login and server keys moved to [Login] and
// [Server<n>]; only when [Config] ServerSelect exists.
void Gf_MigrateOldConfig();
// [Server<n>] sections to [ServerGroup<n>]; only when [Login] ProxyInuse is
// missing or empty.
void Gf_MigrateServerSections();

// [Login] ProxyPassword: a protected value is deciphered, any other value is
// the plain password of an older file. 1 read; 0 when a protected value
// cannot be read back (strPassword empty, the stored value is left as it
// is, *pstrError says why).
int Gf_ReadProxyPassword(CString& strPassword, CString* pstrError = NULL);
// Writes the password protected (an empty one as an empty value). FALSE
// when it could not be protected: nothing is written then.
BOOL Gf_WriteProxyPassword(LPCTSTR pszPassword);
#define TRADE_PROXY_PASSWORD_ERROR "代理服务器密码无法读取，请重新输入并保存。"

// ---- Values of the client -------------------------------------------------------------------------
class CTradeSettings
{
public:
    // 7 when [Config] Client Mode is non-zero (customer self-service), else 1.
    static int GetClientMode();
    // [Config] Net Mask through the framework's profile ("255.255.255.0").
    static CString GetNetMask();
    // [Login] ProxyInuse.
    static BOOL IsProxyInUse();
    // [Config] YQZZWaitingTime, ms (8000).
    static DWORD GetTransferWaitTime();
    // [Config] Ping Interval (20 s) and Ping TimeOut (2500 ms).
    static int GetPingInterval();
    static int GetPingTimeOut();
    // [Config] Warn through the framework's profile: the notice window's
    // time, ms (6000).
    static int GetNoticeTime();
    // The options page's switches: [Config] InfoPopup, SystemInfo,
    // ManualInfo, ErrorInfo (0) and the message window's stay time
    // InfoWindowStay (0 s).
    static BOOL GetInfoPopup();
    static BOOL GetSystemInfo();
    static BOOL GetManualInfo();
    static BOOL GetErrorInfo();
    static int GetInfoWindowStay();
    // [Config] SetClockFromServer (1): a login answer may set the clock.
    static BOOL IsClockFromLoginEnabled();
    // [Config] Log Key ("wobnelty") and Link Key ("PLOWMEDU"): the keys of the
    // daily log and of the trade link's first exchange.
    static CString GetLogKey();
    static CString GetLinkKey();
    // Hands both keys to the log and the cipher module.
    static void ApplyCipherKeys();
    // What the start writes: [Config] ClearAllAfterOrder "1" when missing
    // or empty, and [version] version. Returns g_ClearAllAfterOrder's value
    // (1 when the number of the key's text is non-zero).
    static int WriteStartDefaults();
};

// The trade link's host values from the settings file; the sheet and pages
// are left to the client's own host.
class CTradeSettingsLinkHost : public CTradeLinkDefaultHost
{
public:
    int GetClientMode() override { return CTradeSettings::GetClientMode(); }
    CString GetNetMask() override { return CTradeSettings::GetNetMask(); }
    BOOL IsProxyInUse() override { return CTradeSettings::IsProxyInUse(); }
    DWORD GetTransferWaitTime() override { return CTradeSettings::GetTransferWaitTime(); }
    BOOL IsClockFromLoginEnabled() override { return CTradeSettings::IsClockFromLoginEnabled(); }
};
