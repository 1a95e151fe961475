/*
 * Finds, loads and calls the identity plug-ins, DLLs named QV*.DLL in the plug-in folder. Every
 * load goes through Gf_LoadPlugin, which checks the name before building a path, so settings and
 * folder scans meet the same rule. Each operation loads the DLL, looks up the exports it needs,
 * calls them and frees the DLL again on every way out; no module handle or export pointer is kept
 * between calls. Texts come back in buffers of the caller, which are terminated here after the
 * plug-in has written to them.
 */
#include "IdentityPlugin.h"

#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "TradeConnect.h"

#include <string.h>

#include <string>

namespace
{
// Holds the folder set by Gf_SetPluginFolder; while it is empty, the program's own folder is used.
// The local static is built on first use, so it does not depend on the initialization order of
// other files.
CString& PluginFolderOverride()
{
    static CString s_strFolder;
    return s_strFolder;
}

std::wstring ProgramFolder()
{
    std::wstring strPath(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, &strPath[0], (DWORD)strPath.size());
    // GetModuleFileNameW returns 0 on failure and the buffer size when the path was cut; both
    // leave an empty path here, which ends as "." below.
    strPath.resize(n < strPath.size() ? n : 0);
    const size_t nSlash = strPath.find_last_of(L"\\/");
    return nSlash == std::wstring::npos ? std::wstring(L".") : strPath.substr(0, nSlash);
}

std::wstring FolderWide()
{
    if (!PluginFolderOverride().IsEmpty())
        return AfxGbkToWide(PluginFolderOverride());
    return ProgramFolder();
}

// A buffer the plug-in filled ends within its size whatever it wrote.
void Terminate(char* pszBuffer, int nSize)
{
    // Only the last byte is forced to zero, so a shorter text keeps its own end and an overlong
    // one loses its last character.
    if (pszBuffer != nullptr && nSize > 0)
        pszBuffer[nSize - 1] = '\0';
}

void CopyText(char* pszTarget, size_t nSize, const char* pszSource)
{
    if (nSize == 0)
        return;
    // strncpy writes no terminator when the source fills the space, hence the zero set afterwards.
    strncpy(pszTarget, pszSource != nullptr ? pszSource : "", nSize - 1);
    pszTarget[nSize - 1] = '\0';
}

// Looks up an export and gives it the function type T; the result is null when the DLL lacks the
// name, so callers test it before calling.
template <class T>
T Export(HMODULE hModule, const char* pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
}
}

CString Gf_GetPluginFolder()
{
    return CString(AfxWideToGbk(FolderWide().c_str()).c_str());
}

void Gf_SetPluginFolder(LPCTSTR pszFolder)
{
    // Null or an empty text brings back the program's folder.
    PluginFolderOverride() = pszFolder != nullptr ? pszFolder : "";
}

BOOL Gf_IsPluginFileName(LPCTSTR pszName)
{
    if (pszName == nullptr)
        return FALSE;
    const size_t nLength = strlen(pszName);
    // Six is the length of the shortest name possible, "QV.DLL"; prefix and extension are compared
    // without regard to case.
    if (nLength < 6 || _strnicmp(pszName, "QV", 2) != 0 || _stricmp(pszName + nLength - 4, ".DLL") != 0)
        return FALSE;
    for (size_t i = 0; i < nLength; i++)
    {
        // A GBK trail byte can have the value of '\\' (0x5C) or '|' (0x7C). Without skipping it, a
        // valid Chinese file name would be refused as containing a separator.
        const unsigned char ch = (unsigned char)pszName[i];
        // A GBK lead byte and its trail count as one character.
        if (ch >= 0x81 && ch <= 0xFE && i + 1 < nLength)
        {
            i++;
            continue;
        }
        if (ch < 0x20 || strchr("\\/:*?\"<>|", ch) != nullptr)
            return FALSE;
    }
    // A plain byte search is enough here, because '.' (0x2E) lies below the range of GBK trail
    // bytes.
    return strstr(pszName, "..") == nullptr;
}

HMODULE Gf_LoadPlugin(LPCTSTR pszFileName)
{
    if (!Gf_IsPluginFileName(pszFileName))
        return nullptr;
    const std::wstring strPath = FolderWide() + L"\\" + AfxGbkToWide(pszFileName);
    // With this flag Windows looks for the DLLs the plug-in itself needs in the plug-in's folder
    // first; it expects a full path. The caller has to free the returned module.
    return LoadLibraryExW(strPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

BOOL Gf_QueryPlugin(LPCTSTR pszFileName, char* pszCaption, int nCaptionSize, int* pbUsePassword, int* pbDefaultIP,
                    char* pszOrderMethod, int nMethodSize)
{
    HMODULE hModule = Gf_LoadPlugin(pszFileName);
    if (hModule == nullptr)
        return FALSE;
    auto pfnCaption = Export<PFN_PLUGIN_GETCAPTION>(hModule, "GetCaption");
    auto pfnUsePassword = Export<PFN_PLUGIN_USEPASSWORD>(hModule, "UsePassword");
    auto pfnDefaultIP = Export<PFN_PLUGIN_DEFAULTIP>(hModule, "DefaultIP");
    auto pfnMethod = Export<PFN_PLUGIN_GETWTFS>(hModule, "GetWTFS");
    // All four exports are required, even when the caller passes null for some of the results.
    if (pfnCaption == nullptr || pfnUsePassword == nullptr || pfnDefaultIP == nullptr || pfnMethod == nullptr)
    {
        FreeLibrary(hModule);
        return FALSE;
    }
    if (pszCaption != nullptr && nCaptionSize > 0)
    {
        // Emptied first, so a plug-in that writes nothing leaves an empty text.
        pszCaption[0] = '\0';
        pfnCaption(pszCaption, nCaptionSize);
        Terminate(pszCaption, nCaptionSize);
    }
    if (pszOrderMethod != nullptr && nMethodSize > 0)
    {
        pszOrderMethod[0] = '\0';
        pfnMethod(pszOrderMethod, nMethodSize);
        Terminate(pszOrderMethod, nMethodSize);
    }
    const int bUsePassword = pfnUsePassword();
    const int bDefaultIP = pfnDefaultIP();
    if (pbUsePassword != nullptr)
        *pbUsePassword = bUsePassword;
    if (pbDefaultIP != nullptr)
        *pbDefaultIP = bDefaultIP;
    FreeLibrary(hModule);
    return TRUE;
}

int Gf_FindPlugins(std::vector<PluginInfo>& plugins)
{
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW((FolderWide() + L"\\QV*.DLL").c_str(), &info);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    int nAdded = 0;
    do
    {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The pattern also matches a short name: the long name decides.
        const std::string strName = AfxWideToGbk(info.cFileName);
        // The size test uses >= to leave room for the terminator: a name exactly as long as the
        // field is passed over.
        if (strName.empty() || strName[0] == '.' || strName.size() >= sizeof(PluginInfo::m_szFileName) ||
            !Gf_IsPluginFileName(strName.c_str()))
            continue;
        PluginInfo plugin;
        memset(&plugin, 0, sizeof(plugin));
        CopyText(plugin.m_szFileName, sizeof(plugin.m_szFileName), strName.c_str());
        // Each candidate is really loaded to be asked. One that fails is skipped and the scan goes
        // on.
        if (!Gf_QueryPlugin(strName.c_str(), plugin.m_szCaption, sizeof(plugin.m_szCaption), &plugin.m_bUsePassword,
                            &plugin.m_bDefaultIP, plugin.m_szOrderMethod, sizeof(plugin.m_szOrderMethod)))
            continue;
        // Appends to what the caller's list already holds; the returned count covers only this
        // scan.
        plugins.push_back(plugin);
        nAdded++;
    } while (FindNextFileW(hFind, &info));
    FindClose(hFind);
    return nAdded;
}

int Gf_IdentifyByPlugin(LPCTSTR pszFileName, LPCTSTR pszServer, UINT nPort, LPCTSTR pszAccount, LPCTSTR pszPassword,
                        int bProxy, LPCTSTR pszProxyAddress, UINT nProxyPort, char* pszMessage, int nMessageSize)
{
    if (pszMessage == nullptr || nMessageSize <= 0)
        return 0;
    pszMessage[0] = '\0';
    HMODULE hModule = Gf_LoadPlugin(pszFileName);
    if (hModule == nullptr)
    {
        CopyText(pszMessage, (size_t)nMessageSize, PLUGIN_TEXT_LOAD_FAILED);
        return 0;
    }
    auto pfnIdentify = Export<PFN_PLUGIN_IDENTIFY>(hModule, "IdendifyArgument");
    auto pfnMethod = Export<PFN_PLUGIN_GETWTFS>(hModule, "GetWTFS");
    if (pfnIdentify == nullptr || pfnMethod == nullptr)
    {
        FreeLibrary(hModule);
        CopyText(pszMessage, (size_t)nMessageSize, PLUGIN_TEXT_NO_IDENTIFY);
        return 0;
    }
    // Ports are cut to their low 16 bits, so 65616 would reach the plug-in as 80. Null texts
    // become empty ones, so the plug-in gets no null pointer.
    const int nResult =
        pfnIdentify(pszServer != nullptr ? pszServer : "", (int)(WORD)nPort, pszAccount != nullptr ? pszAccount : "",
                    pszPassword != nullptr ? pszPassword : "", bProxy,
                    pszProxyAddress != nullptr ? pszProxyAddress : "", (int)(WORD)nProxyPort, pszMessage, nMessageSize);
    Terminate(pszMessage, nMessageSize);
    // The buffer has two meanings: after a zero result it holds the plug-in's message, after any
    // other result the order method, which replaces whatever the identification wrote. The caller
    // must test the result before using the text.
    if (nResult != 0)
    {
        pfnMethod(pszMessage, nMessageSize);
        Terminate(pszMessage, nMessageSize);
    }
    FreeLibrary(hModule);
    return nResult;
}

// Unlike the identification, this reports every outcome in a message box itself, so the caller
// needs only the result. It works only while validation is switched on in the settings.
BOOL Gf_ChangeIdentityPassword(const TradeConnectSettings& settings, LPCTSTR pszOldPassword, LPCTSTR pszNewPassword)
{
    if (settings.m_nUseValidate == 0)
    {
        AfxMessageBox(PLUGIN_TEXT_NOT_SET);
        return FALSE;
    }
    HMODULE hModule = Gf_LoadPlugin(settings.m_strValidateDll);
    if (hModule == nullptr)
    {
        AfxMessageBox(PLUGIN_TEXT_LOAD_FAILED);
        return FALSE;
    }
    auto pfnChange = Export<PFN_PLUGIN_CHANGEPASSWORD>(hModule, "ChangePassword");
    if (pfnChange == nullptr)
    {
        FreeLibrary(hModule);
        AfxMessageBox(PLUGIN_TEXT_NO_CHANGE);
        return FALSE;
    }
    char szMessage[128] = {};
    const int nResult = pfnChange(settings.m_strValidateAddress, (int)settings.m_nValidatePort, settings.m_strAccount,
                                  pszOldPassword != nullptr ? pszOldPassword : "",
                                  pszNewPassword != nullptr ? pszNewPassword : "", settings.m_nProxyInUse,
                                  settings.m_strProxyAddress, (int)settings.m_nProxyPort, szMessage, sizeof(szMessage));
    // The message lies in a local buffer, so the DLL can go before the box is shown and does not
    // stay loaded while the user reads it.
    Terminate(szMessage, sizeof(szMessage));
    FreeLibrary(hModule);
    if (nResult != 0)
    {
        AfxMessageBox(PLUGIN_TEXT_CHANGED);
        return TRUE;
    }
    AfxMessageBox(szMessage);
    return FALSE;
}
