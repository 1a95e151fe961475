/*
 * Holds the application object's state and drives a program from start to exit. A CWinApp
 * constructed before the entry point runs becomes the process-wide instance; AfxWinMain finds it,
 * hands it the start data, then calls InitApplication, InitInstance and either Run or
 * ExitInstance. Settings take one of two routes: while m_pszRegistryKey is NULL they go to an INI
 * file, and once SetRegistryKey has given it a value they go to the current user's registry.
 * Document calls are passed on to the document manager, and icons and cursors are loaded by
 * resource name or number.
 */
#include "WinApp.h"

#include "ProgramDirectory.h"
#include "CommandLineInfo.h"
#include "DocManager.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include "Wnd.h"
#include <commctrl.h>
#include <stdlib.h>
#include <string.h>
#include <string>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

void AfxSetCurrentThreadObject(CWinThread* pThread);

namespace
{
// The first CWinApp constructed, kept until that same object is destroyed; a second one does not
// replace it.
CWinApp* g_pApp = NULL;

// Copies come from the C heap because FreeText releases them with free. NULL stays NULL, which the
// name fields use to mean "not set yet".
LPTSTR DuplicateText(LPCTSTR lpsz)
{
    return lpsz != NULL ? _strdup(lpsz) : NULL;
}

// Takes the pointer by reference and clears it, so the field counts as unset afterwards and a
// repeated call does nothing.
void FreeText(LPCTSTR& lpsz)
{
    free(const_cast<LPTSTR>(lpsz));
    lpsz = NULL;
}

// Binary settings in an INI file: two letters per byte, 'A' + low nibble then 'A' + high nibble.
CString EncodeBinary(const BYTE* pData, UINT nBytes)
{
    CString strText;
    // Two letters per byte plus the terminator: 3 bytes need 7 characters.
    LPTSTR lpsz = strText.GetBuffer((int)nBytes * 2 + 1);
    for (UINT i = 0; i < nBytes; i++)
    {
        // 0x3A becomes "KD": the low nibble 10 gives 'K', then the high nibble 3 gives 'D'.
        lpsz[i * 2] = (char)((pData[i] & 0x0F) + 'A');
        lpsz[i * 2 + 1] = (char)(((pData[i] >> 4) & 0x0F) + 'A');
    }
    strText.ReleaseBuffer((int)nBytes * 2);
    return strText;
}

// Reverses EncodeBinary. On success the caller owns *ppData and releases it with delete[]; on
// FALSE neither output has been touched.
BOOL DecodeBinary(const CString& strText, LPBYTE* ppData, UINT* pBytes)
{
    int nLen = strText.GetLength();
    // Empty text counts as no data, and an odd length cannot be whole bytes.
    if (nLen == 0 || (nLen % 2) != 0)
        return FALSE;
    // The whole text is checked before anything is allocated, so a bad letter leaves nothing to
    // free. 'P' is 'A' + 15, the largest nibble.
    for (int i = 0; i < nLen; i++)
    {
        char ch = strText[i];
        if (ch < 'A' || ch > 'P')
            return FALSE;
    }
    UINT nBytes = (UINT)nLen / 2;
    BYTE* pData = new BYTE[nBytes];
    // The second letter of each pair is the high nibble: "KD" gives 3 << 4 | 10, which is 0x3A
    // again.
    for (UINT i = 0; i < nBytes; i++)
        pData[i] = (BYTE)(((strText[(int)i * 2 + 1] - 'A') << 4) | (strText[(int)i * 2] - 'A'));
    *ppData = pData;
    *pBytes = nBytes;
    return TRUE;
}
} // namespace

CWinApp* AFXAPI AfxGetApp()
{
    return g_pApp;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    // The application's own handle comes first, since SetInstanceData may have given it one that
    // differs from the module of the EXE.
    if (g_pApp != NULL && g_pApp->m_hInstance != NULL)
        return g_pApp->m_hInstance;
    return ::GetModuleHandleW(NULL);
}

LPCTSTR AFXAPI AfxGetAppName()
{
    // The text still belongs to the application object, so it must not be freed or kept after that
    // object or its name has changed.
    return g_pApp != NULL ? g_pApp->GetAppName() : "";
}

// Usually runs for a global object, before AfxWinMain. A name passed in is copied first, so
// SetNamesFromModule finds it set and leaves it alone.
CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_hInstance(::GetModuleHandleW(NULL)), m_hPrevInstance(NULL), m_lpCmdLine(NULL), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(DuplicateText(lpszAppName)), m_pszExeName(NULL), m_pszHelpFilePath(NULL), m_pszProfileName(NULL),
      m_pszRegistryKey(NULL), m_bIniFromDefault(FALSE)
{
    if (g_pApp == NULL)
        g_pApp = this;
    // This thread was not started by CreateThread, which would otherwise set the id;
    // PostThreadMessage needs it to reach the application's thread.
    m_nThreadID = ::GetCurrentThreadId();
    AfxSetCurrentThreadObject(this);
    SetNamesFromModule();
}

CWinApp::~CWinApp()
{
    // Each name is released with free, so a program that replaces one must supply memory from
    // malloc or _strdup.
    FreeText(m_pszAppName);
    FreeText(m_pszExeName);
    FreeText(m_pszHelpFilePath);
    FreeText(m_pszProfileName);
    FreeText(m_pszRegistryKey);
    free(m_lpCmdLine);
    m_lpCmdLine = NULL;
    if (g_pApp == this)
        g_pApp = NULL;
    // Clears the slot only if the destroying thread's current object is this one, so another
    // thread object is not unhooked by mistake.
    if (AfxGetThread() == this)
        AfxSetCurrentThreadObject(NULL);
}

// Fills in the names that are still NULL, from the path of the module m_hInstance. It runs in the
// constructor and again in SetInstanceData; the second run leaves alone what the first run or the
// program has set. For C:\App\Tool.exe the results are "Tool", C:\App\Tool.HLP and "Tool.INI".
void CWinApp::SetNamesFromModule()
{
    wchar_t szPath[MAX_PATH + 1] = {};
    DWORD nLen = ::GetModuleFileNameW(m_hInstance, szPath, MAX_PATH);
    std::string strPath = AfxWideToGbk(szPath, (int)nLen);
    std::wstring strWide(szPath, nLen);

    // File name without folder and extension.
    size_t nSlash = strWide.find_last_of(L"\\/");
    std::wstring strFile = nSlash == std::wstring::npos ? strWide : strWide.substr(nSlash + 1);
    // The dot is searched for in the file name alone, so a dot in a folder name is not taken for
    // the start of the extension.
    size_t nDot = strFile.find_last_of(L'.');
    std::wstring strBase = nDot == std::wstring::npos ? strFile : strFile.substr(0, nDot);
    std::string strExeName = AfxWideToGbk(strBase.c_str(), (int)strBase.size());

    if (m_pszExeName == NULL)
        m_pszExeName = DuplicateText(strExeName.c_str());
    // The title string from the program's resources wins; if it is absent or empty, the file name
    // without extension serves as the title.
    if (m_pszAppName == NULL)
    {
        CString strTitle;
        if (strTitle.LoadString(m_hInstance, AFX_IDS_APP_TITLE) && !strTitle.IsEmpty())
            m_pszAppName = DuplicateText(strTitle);
        else
            m_pszAppName = DuplicateText(strExeName.c_str());
    }
    if (m_pszHelpFilePath == NULL)
    {
        // Cuts the extension off the full path. For C:\App\Tool.exe, strFile has 8 characters and
        // its dot is at 4, so 4 of the path's 15 are dropped. Without a dot nothing is cut and
        // .HLP is simply added.
        std::wstring strHelp =
            strWide.substr(0, strWide.size() - (nDot == std::wstring::npos ? 0 : strFile.size() - nDot)) + L".HLP";
        m_pszHelpFilePath = DuplicateText(AfxWideToGbk(strHelp.c_str()).c_str());
    }
    if (m_pszProfileName == NULL)
    {
        // A bare name: the system puts it in the Windows folder, as it always has.
        std::string strIni = strExeName + ".INI";
        m_pszProfileName = DuplicateText(strIni.c_str());
        m_bIniFromDefault = TRUE;
    }
}

// Must run before InitApplication and InitInstance, which may rely on the handle, the command line
// and the names.
void CWinApp::SetInstanceData(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    m_hInstance = hInstance != NULL ? hInstance : ::GetModuleHandleW(NULL);
    m_hPrevInstance = hPrevInstance;
    m_nCmdShow = nCmdShow;
    // The object owns its copy of the command line, so an earlier one is released before it is
    // replaced.
    free(m_lpCmdLine);
    if (lpCmdLine != NULL)
        m_lpCmdLine = _strdup(lpCmdLine);
    else
    {
        // The arguments after the program's name, in GBK whatever the system's code page.
        LPCWSTR lpsz = ::GetCommandLineW();
        // A quoted program name may contain spaces, so it ends at the closing quote: "C:\My
        // App\a.exe" /x leaves /x once the blanks are skipped.
        if (*lpsz == L'"')
        {
            ++lpsz;
            while (*lpsz != L'\0' && *lpsz != L'"')
                ++lpsz;
            if (*lpsz == L'"')
                ++lpsz;
        }
        else
        {
            // An unquoted name ends at the first blank or control character. The terminator is
            // below a space as well, so the loop cannot run past the end.
            while (*lpsz > L' ')
                ++lpsz;
        }
        // The terminator also satisfies <= L' ', hence the separate test for it. A command line
        // without arguments ends up as an empty string, not NULL.
        while (*lpsz != L'\0' && *lpsz <= L' ')
            ++lpsz;
        m_lpCmdLine = _strdup(AfxWideToGbk(lpsz).c_str());
    }
    SetNamesFromModule();
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

// The base class returns FALSE here, which would end the program without a message loop; TRUE lets
// AfxWinMain go on to Run.
BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // After Run this is the exit code carried by WM_QUIT. If InitInstance failed before m_msgCur
    // was ever filled, it is 0, as the constructor cleared it.
    return (int)m_msgCur.wParam;
}

int CWinApp::Run()
{
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    return CWinThread::PreTranslateMessage(pMsg);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    // Boxes without an icon get the usual one for their buttons.
    if ((nType & MB_ICONMASK) == 0)
    {
        // Only the button bits choose the icon. Button sets not named here, such as
        // MB_RETRYCANCEL, are shown without one.
        switch (nType & MB_TYPEMASK)
        {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    HWND hWndTop = NULL;
    CWnd* pOwner = CWnd::GetSafeOwner(NULL, &hWndTop);
    return AfxShowMessageBox(pOwner->GetSafeHwnd(), lpszPrompt, GetAppName(), nType);
}

// ---- Documents -----------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The template list and the recent files live in the document manager; this method and the
    // ones below only pass the call on, so that programs can reach or override them through the
    // application.
    AfxGetDocManager()->AddDocTemplate(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return AfxGetDocManager()->OpenDocumentFile(lpszFileName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    AfxGetDocManager()->LoadStdProfileSettings(nMaxMRU);
}

void CWinApp::SaveStdProfileSettings()
{
    AfxGetDocManager()->SaveStdProfileSettings();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    AfxGetDocManager()->AddToRecentFileList(lpszPathName);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // The stored text is preferred because SetInstanceData may have received it from the entry
    // point; before that call the overload without text is used.
    if (m_lpCmdLine != NULL)
        AfxParseCommandLine(rCmdInfo, m_lpCmdLine);
    else
        AfxParseCommandLine(rCmdInfo);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    return AfxProcessShellCommand(rCmdInfo);
}

void CWinApp::OnFileNew()
{
    AfxGetDocManager()->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    AfxGetDocManager()->OnFileOpen();
}

// ---- Settings ------------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    FreeText(m_pszRegistryKey);
    m_pszRegistryKey = DuplicateText(lpszRegistryKey);
    FreeText(m_pszProfileName);
    // The default profile name ends in .INI, which suits a file and not a key, so the application
    // name takes its place as the sub-key.
    m_pszProfileName = DuplicateText(GetAppName());
    m_bIniFromDefault = FALSE;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString strKey;
    strKey.LoadString(nIDRegistryKey);
    // The CString converts to LPCTSTR, so this reaches the text overload and not this one again.
    SetRegistryKey(strKey);
}

HKEY CWinApp::GetAppRegistryKey()
{
    if (m_pszRegistryKey == NULL || m_pszProfileName == NULL)
        return NULL;
    std::wstring strPath = L"Software\\" + AfxGbkToWide(m_pszRegistryKey) + L"\\" + AfxGbkToWide(m_pszProfileName);
    HKEY hKey = NULL;
    DWORD dwDisposition = 0;
    // Creates the key and any missing level above it, or opens it if it exists, so even reading a
    // setting can leave new keys behind.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, strPath.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          NULL, &hKey, &dwDisposition) != ERROR_SUCCESS)
        return NULL;
    return hKey;
}

// Opens or creates the section's key under the application's key. The caller must close the handle
// it gets; NULL means that there is no registry key, no section name, or that the registry
// refused.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY hAppKey = GetAppRegistryKey();
    if (hAppKey == NULL || lpszSection == NULL)
    {
        // The application key may have been opened even though the section is NULL, so it is
        // closed before leaving.
        if (hAppKey != NULL)
            ::RegCloseKey(hAppKey);
        return NULL;
    }
    HKEY hSectionKey = NULL;
    DWORD dwDisposition = 0;
    if (::RegCreateKeyExW(hAppKey, AfxGbkToWide(lpszSection).c_str(), 0, NULL, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, NULL, &hSectionKey, &dwDisposition) != ERROR_SUCCESS)
        hSectionKey = NULL;
    ::RegCloseKey(hAppKey);
    return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey == NULL)
        return AfxGetProfileIntFromFile(m_pszProfileName, lpszSection, lpszEntry, nDefault);

    HKEY hKey = GetSectionKey(lpszSection);
    if (hKey == NULL)
        return (UINT)nDefault;
    DWORD dwValue = 0;
    DWORD dwType = 0;
    DWORD dwCount = sizeof(dwValue);
    LONG lResult = ::RegQueryValueExW(hKey, AfxGbkToWide(lpszEntry).c_str(), NULL, &dwType,
                                      reinterpret_cast<LPBYTE>(&dwValue), &dwCount);
    ::RegCloseKey(hKey);
    // A value of another type or size is treated as missing, so text stored under this name yields
    // the default. A negative number written by WriteProfileInt comes back as the same bits: -1 is
    // 0xFFFFFFFF until cast to int.
    if (lResult == ERROR_SUCCESS && dwType == REG_DWORD && dwCount == sizeof(dwValue))
        return (UINT)dwValue;
    return (UINT)nDefault;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey == NULL)
        return AfxWriteProfileIntToFile(m_pszProfileName, lpszSection, lpszEntry, nValue);

    HKEY hKey = GetSectionKey(lpszSection);
    if (hKey == NULL)
        return FALSE;
    DWORD dwValue = (DWORD)nValue;
    LONG lResult = ::RegSetValueExW(hKey, AfxGbkToWide(lpszEntry).c_str(), 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    ::RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    if (m_pszRegistryKey == NULL)
        return AfxGetProfileStringFromFile(m_pszProfileName, lpszSection, lpszEntry, lpszDefault);

    CString strDefault(lpszDefault != NULL ? lpszDefault : "");
    HKEY hKey = GetSectionKey(lpszSection);
    if (hKey == NULL)
        return strDefault;
    std::wstring strEntry = AfxGbkToWide(lpszEntry);
    DWORD dwType = 0;
    DWORD dwCount = 0;
    // The first query passes no buffer and only asks for the type and the size in bytes.
    LONG lResult = ::RegQueryValueExW(hKey, strEntry.c_str(), NULL, &dwType, NULL, &dwCount);
    CString strValue = strDefault;
    if (lResult == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ))
    {
        // Registry text need not be stored with a terminator, so one character more is reserved.
        // "AB" stored with its terminator takes 6 bytes, which makes 6 / 2 + 1 = 4 characters.
        std::wstring strBuffer(dwCount / sizeof(wchar_t) + 1, L'\0');
        dwCount = (DWORD)(strBuffer.size() * sizeof(wchar_t));
        lResult = ::RegQueryValueExW(hKey, strEntry.c_str(), NULL, &dwType, reinterpret_cast<LPBYTE>(&strBuffer[0]),
                                     &dwCount);
        // If the value has grown past the buffer since the size was asked for, this query fails
        // and the default is returned.
        if (lResult == ERROR_SUCCESS)
        {
            // Forces an end on the text, so the conversion below stops inside the buffer whatever
            // was stored.
            strBuffer[strBuffer.size() - 1] = L'\0';
            strValue = CString(strBuffer.c_str());
        }
    }
    ::RegCloseKey(hKey);
    return strValue;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (m_pszRegistryKey == NULL)
        return AfxWriteProfileStringToFile(m_pszProfileName, lpszSection, lpszEntry, lpszValue);

    // Handled before GetSectionKey, which would create the section that is about to be removed.
    if (lpszEntry == NULL)
    {
        // The whole section goes.
        HKEY hAppKey = GetAppRegistryKey();
        if (hAppKey == NULL)
            return FALSE;
        // RegDeleteKeyW refuses a key that has sub-keys, so the section goes only if it holds
        // nothing but values.
        LONG lResult = ::RegDeleteKeyW(hAppKey, AfxGbkToWide(lpszSection).c_str());
        ::RegCloseKey(hAppKey);
        return lResult == ERROR_SUCCESS;
    }
    HKEY hKey = GetSectionKey(lpszSection);
    if (hKey == NULL)
        return FALSE;
    LONG lResult;
    // Removing an entry that does not exist makes RegDeleteValueW fail, so the result is then
    // FALSE.
    if (lpszValue == NULL)
        lResult = ::RegDeleteValueW(hKey, AfxGbkToWide(lpszEntry).c_str());
    else
    {
        std::wstring strValue = AfxGbkToWide(lpszValue);
        // The size is in bytes and includes the terminator: "AB" is written as (2 + 1) * 2 = 6
        // bytes.
        lResult = ::RegSetValueExW(hKey, AfxGbkToWide(lpszEntry).c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(strValue.c_str()),
                                   (DWORD)((strValue.size() + 1) * sizeof(wchar_t)));
    }
    ::RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    // Both outputs are required. They are cleared before any lookup, so a caller sees NULL and 0
    // on each later failure.
    if (ppData == NULL || pBytes == NULL)
        return FALSE;
    *ppData = NULL;
    *pBytes = 0;
    if (m_pszRegistryKey == NULL)
    {
        CString strText = AfxGetProfileStringFromFile(m_pszProfileName, lpszSection, lpszEntry, NULL);
        return DecodeBinary(strText, ppData, pBytes);
    }

    HKEY hKey = GetSectionKey(lpszSection);
    if (hKey == NULL)
        return FALSE;
    std::wstring strEntry = AfxGbkToWide(lpszEntry);
    DWORD dwType = 0;
    DWORD dwCount = 0;
    LONG lResult = ::RegQueryValueExW(hKey, strEntry.c_str(), NULL, &dwType, NULL, &dwCount);
    BOOL bOk = FALSE;
    if (lResult == ERROR_SUCCESS && dwType == REG_BINARY)
    {
        // An empty value still gets a one-byte block, so success means a non-NULL pointer that the
        // caller must delete[], even with *pBytes at 0.
        BYTE* pData = new BYTE[dwCount > 0 ? dwCount : 1];
        DWORD dwRead = dwCount;
        lResult = ::RegQueryValueExW(hKey, strEntry.c_str(), NULL, &dwType, pData, &dwRead);
        // The size is compared again because the value may have changed between the two queries; a
        // shorter one is rejected, not returned with unset bytes at its end.
        if (lResult == ERROR_SUCCESS && dwRead == dwCount)
        {
            *ppData = pData;
            *pBytes = dwCount;
            bOk = TRUE;
        }
        else
            delete[] pData;
    }
    ::RegCloseKey(hKey);
    return bOk;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    // An INI file holds only text, so the bytes go in as letters, twice as many as there are
    // bytes.
    if (m_pszRegistryKey == NULL)
        return AfxWriteProfileStringToFile(m_pszProfileName, lpszSection, lpszEntry, EncodeBinary(pData, nBytes));

    HKEY hKey = GetSectionKey(lpszSection);
    if (hKey == NULL)
        return FALSE;
    LONG lResult = ::RegSetValueExW(hKey, AfxGbkToWide(lpszEntry).c_str(), 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

// ---- Icons and cursors ---------------------------------------------------------------------

namespace
{
// Gives the wide form of a resource name. The result may point into strBuffer, which therefore
// belongs to the caller and must stay unchanged until the load call is done.
LPCWSTR ResourceNameW(LPCTSTR lpszName, std::wstring& strBuffer)
{
    // A numeric id travels as a pointer whose value fits in 16 bits. It is no address, so it must
    // be passed through without being read as text.
    if (IS_INTRESOURCE(lpszName))
        return reinterpret_cast<LPCWSTR>(lpszName);
    strBuffer = AfxGbkToWide(lpszName);
    return strBuffer.c_str();
}
} // namespace

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    std::wstring strName;
    // The search goes by RT_GROUP_ICON because LoadIconW picks an image out of an icon group; the
    // group must be in the module that is handed to it.
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON);
    return ::LoadIconW(hInst, ResourceNameW(lpszResourceName, strName));
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    // MAKEINTRESOURCEA yields a narrow string pointer, which selects the name overload above.
    return LoadIcon(MAKEINTRESOURCEA(nIDResource));
}

HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const
{
    std::wstring strName;
    // With a NULL instance Windows loads one of its predefined icons, so the resource chain is not
    // consulted.
    return ::LoadIconW(NULL, ResourceNameW(lpszIconName, strName));
}

HICON CWinApp::LoadOEMIcon(UINT nIDIcon) const
{
    return ::LoadIconW(NULL, MAKEINTRESOURCEW(nIDIcon));
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    std::wstring strName;
    // As in LoadIcon, the module is found by the group type, from which LoadCursorW picks the
    // image.
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR);
    return ::LoadCursorW(hInst, ResourceNameW(lpszResourceName, strName));
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return LoadCursor(MAKEINTRESOURCEA(nIDResource));
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    std::wstring strName;
    // NULL again means the predefined cursors of the system.
    return ::LoadCursorW(NULL, ResourceNameW(lpszCursorName, strName));
}

HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const
{
    return ::LoadCursorW(NULL, MAKEINTRESOURCEW(nIDCursor));
}

// ---- Entry -----------------------------------------------------------------------------------

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    // Before any library is loaded by name: none may come from the folder the program was started in.
    AfxSetSafeLibrarySearch();
    // The object must exist by now, as nothing here creates one; without it the program ends with
    // -1.
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return -1;

    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES | ICC_INTERNET_CLASSES |
                ICC_PAGESCROLLER_CLASS | ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
    ::InitCommonControlsEx(&icc);

    pApp->SetInstanceData(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
    int nReturnCode = -1;
    // A FALSE from InitApplication ends the program with -1, and neither InitInstance nor
    // ExitInstance is called.
    if (pApp->InitApplication())
    {
        if (!pApp->InitInstance())
        {
            // InitInstance may have created the main window before it failed, so a window that
            // still exists is destroyed before ExitInstance.
            if (pApp->m_pMainWnd != NULL && pApp->m_pMainWnd->m_hWnd != NULL)
                pApp->m_pMainWnd->DestroyWindow();
            // Called here because Run is skipped; on the other path CWinThread::Run calls
            // ExitInstance itself when WM_QUIT arrives.
            nReturnCode = pApp->ExitInstance();
        }
        else
            nReturnCode = pApp->Run();
    }
    AfxDeleteTempMaps();
    return nReturnCode;
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    // AfxGetMainWnd prefers the thread's active window, if one is set, to its main window. Without
    // either, help is opened with no owner.
    CWnd* pMain = AfxGetMainWnd();
    AfxWinHelp(pMain != NULL ? pMain->GetSafeHwnd() : NULL, m_pszHelpFilePath, nCmd, (ULONG_PTR)dwData);
}
