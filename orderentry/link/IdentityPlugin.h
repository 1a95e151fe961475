#pragma once
// Identity-check plug-ins: libraries named "QV*.DLL" in the program's folder
// that a site may require before the trading login. The client knows them
// only by six exports (standard calling convention, 8-bit texts, a port as
// a 32-bit argument); each use loads the library by its full path, calls
// and frees it at once.
//
// Only plain file names that begin with "QV" and end with ".DLL" in the
// program's folder are ever loaded: the name comes from the settings file.
#include "FrameworkDefs.h"
#include "String.h"

#include <vector>

struct TradeConnectSettings;

// One plug-in found.
struct PluginInfo
{
    char m_szFileName[128];   // as found, no folder
    char m_szCaption[128];    // GetCaption
    int m_bUsePassword;       // UsePassword: the identity password must be typed
    int m_bDefaultIP;         // DefaultIP: no identity server needs to be set
    char m_szOrderMethod[32]; // GetWTFS
};

// The exports.
typedef void(WINAPI* PFN_PLUGIN_GETCAPTION)(char* pszBuffer, int nSize);
typedef int(WINAPI* PFN_PLUGIN_USEPASSWORD)();
typedef int(WINAPI* PFN_PLUGIN_DEFAULTIP)();
typedef void(WINAPI* PFN_PLUGIN_GETWTFS)(char* pszBuffer, int nSize);
typedef int(WINAPI* PFN_PLUGIN_IDENTIFY)(const char* pszServer, int nPort, const char* pszAccount,
                                         const char* pszPassword, int bProxy, const char* pszProxyAddress,
                                         int nProxyPort, char* pszMessage, int nMessageSize);
typedef int(WINAPI* PFN_PLUGIN_CHANGEPASSWORD)(const char* pszServer, int nPort, const char* pszAccount,
                                               const char* pszOldPassword, const char* pszNewPassword, int bProxy,
                                               const char* pszProxyAddress, int nProxyPort, char* pszMessage,
                                               int nMessageSize);

// Texts.
#define PLUGIN_TEXT_LOAD_FAILED "身份论证装载动态连接库失败！"
#define PLUGIN_TEXT_NO_IDENTIFY "取得身份论证或委托方式的函数接口失败！"
#define PLUGIN_TEXT_NOT_SET     "没有设置身份验证！"
#define PLUGIN_TEXT_NO_CHANGE   "取得身份论证修改密码的函数接口失败！"
#define PLUGIN_TEXT_CHANGED     "通讯密码修改成功！"

// The folder plug-ins come from: the running program's folder, or the one a
// test set (empty text: back to the program's).
CString Gf_GetPluginFolder();
void Gf_SetPluginFolder(LPCTSTR pszFolder);
// A plain file name (no folder, drive or "..") that begins with "QV" and
// ends with ".DLL" (letters in either case).
BOOL Gf_IsPluginFileName(LPCTSTR pszName);
// Loads a plug-in of the folder by its full path; nullptr when the name is
// not a plug-in name or the library does not load.
HMODULE Gf_LoadPlugin(LPCTSTR pszFileName);

// The four listing exports of a plug-in: caption (nCaptionSize, 128),
// flags and order method (nMethodSize, 32). FALSE when it does not load or
// lacks one of them.
BOOL Gf_QueryPlugin(LPCTSTR pszFileName, char* pszCaption, int nCaptionSize, int* pbUsePassword, int* pbDefaultIP,
                    char* pszOrderMethod, int nMethodSize);
// Appends every plug-in of the folder that answers the listing; returns how
// many were appended.
int Gf_FindPlugins(std::vector<PluginInfo>& plugins);

// The identity check: the IdendifyArgument result, or 0. On success the
// message buffer holds the order method (GetWTFS), otherwise the reason.
int Gf_IdentifyByPlugin(LPCTSTR pszFileName, LPCTSTR pszServer, UINT nPort, LPCTSTR pszAccount, LPCTSTR pszPassword,
                        int bProxy, LPCTSTR pszProxyAddress, UINT nProxyPort, char* pszMessage, int nMessageSize);
// The identity-password change of the site in the settings, with its message
// boxes. TRUE when the plug-in changed it.
BOOL Gf_ChangeIdentityPassword(const TradeConnectSettings& settings, LPCTSTR pszOldPassword, LPCTSTR pszNewPassword);
