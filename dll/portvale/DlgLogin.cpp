/*
 * Runs the login dialog, from filling its controls out of ini files to writing the answers back
 * and ending with a result code. Opening takes the last user, server and port from the system ini
 * file first, because the user name decides which settings file then supplies the proxy and
 * saved-password choices. Log in and offline both pass through SaveAndEnd, which checks the name,
 * stores the answers and closes; cancel skips that step. m_bFilling mutes the change handlers
 * while the dialog sets its own controls. The remaining handlers fold the window, colour the
 * labels, draw a picture or a message and let the body drag the window.
 */
#include "DlgLogin.h"
#include "ProfileFile.h"

#include "DataExchange.h"
#include "Dc.h"
#include "DlgWarning.h"
#include "PasswordStore.h"
#include "Portvale.h"
#include "LoginIds.h"
#include "ModalAnswerer.h"
#include "PortvaleIds.h"
#include "Profile.h"
#include "ProgramDirectory.h"
#include "Proxy.h"
#include "TextConvert.h"

#include <cstring>
#include <string>

namespace
{
const char SECTION_LOGIN[] = "login";
const char SECTION_PROXY[] = "Proxy";
const int MAX_KEPT_SETTING = 29; // characters of a server or user name kept from the file
const int MAX_USER_BYTES = 18;   // 9 Chinese characters
const char LOGIN_PICTURE_FILE[] = "splsh16.bmp";
const int DEFAULT_PORT = 2118;

// The key is read with an empty default, and a longer value is cut to its first 29 characters, so
// 40 come back as 29.
CString ReadKept(LPCTSTR lpszFile, LPCTSTR lpszKey)
{
    CString strValue = AfxGetProfileStringFromFile(lpszFile, SECTION_LOGIN, lpszKey, "");
    if (strValue.GetLength() > MAX_KEPT_SETTING)
        strValue = strValue.Left(MAX_KEPT_SETTING);
    return strValue;
}

// The path goes from GBK to wide characters first, so Chinese folder names resolve whatever the
// system code page is. A directory of that name counts as not there.
BOOL FileExists(LPCTSTR lpszPath)
{
    DWORD dwAttributes = ::GetFileAttributesW(AfxGbkToWide(lpszPath).c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A user name that names one folder right under CFG: no separators, no
// characters a file name cannot hold, not "." or "..". Double-byte
// characters are stepped over whole (their trail bytes may look like '\\').
BOOL IsSingleNamePart(const CString& strName)
{
    // The dot is not among the characters refused below, so "." and ".." would pass the loop and
    // have to be turned away here.
    if (strName.IsEmpty() || strName == "." || strName == "..")
        return FALSE;
    const unsigned char* p = (const unsigned char*)(LPCTSTR)strName;
    int nLength = strName.GetLength();
    for (int i = 0; i < nLength; ++i)
    {
        unsigned char c = p[i];
        if (c >= 0x81 && c <= 0xFE)
        {
            // A lead byte at the very end is half a character, so the name is refused instead of
            // reading past its length.
            if (i + 1 >= nLength)
                return FALSE;
            // Skips the trail byte; the loop's own step then reaches the next character. The bytes
            // 0x81 0x5C 'a' therefore pass, although 0x5C on its own is a backslash and would be
            // refused.
            ++i;
            continue;
        }
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != NULL)
            return FALSE;
    }
    return TRUE;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CDlgLogin, CDialog)
    ON_BN_CLICKED(IDC_LOGIN_OK, CDlgLogin::OnLogin)
    ON_BN_CLICKED(IDC_LOGIN_OFFLINE, CDlgLogin::OnOffline)
    ON_BN_CLICKED(IDC_LOGIN_WARNING, CDlgLogin::OnWarning)
    ON_BN_CLICKED(IDC_LOGIN_EXPAND, CDlgLogin::OnExpand)
    ON_BN_CLICKED(IDC_LOGIN_CANCEL, CDlgLogin::OnCancelButton)
    ON_BN_CLICKED(IDC_LOGIN_SAVEPWD, CDlgLogin::OnSavePwd)
    ON_EN_CHANGE(IDC_LOGIN_USER, CDlgLogin::OnUserChange)
    ON_CBN_EDITCHANGE(IDC_LOGIN_SERVER, CDlgLogin::OnServerChange)
    ON_CBN_SELCHANGE(IDC_LOGIN_SERVER, CDlgLogin::OnServerChange)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()
// clang-format on

CDlgLogin::CDlgLogin(CWnd* pParent)
    : CDialog(IDD_LOGIN_DIALOG, pParent), m_nProxyPort(0), m_bShowMessage(FALSE), m_bUseProxy(FALSE), m_nPort(0),
      m_pFullSize(NULL), m_nExpanded(1), m_brBack(RGB(160, 240, 219)), m_brMessage(RGB(254, 249, 50)),
      m_bAnonymous(FALSE), m_crMessage(RGB(255, 0, 0)), m_bFilling(FALSE)
{
}

// The size is allocated at the first collapse in SetExpanded and is still null if that never
// happened, which delete accepts.
CDlgLogin::~CDlgLogin()
{
    delete m_pFullSize;
}

// Call this before the dialog opens, because OnInitDialog copies the text to its label once. The
// widths pad with spaces: 3, 5, 12 and 7 give "3. 5.12 Build   7".
void CDlgLogin::SetVersion(VERSION_INFO version)
{
    m_strVersion.Format("%d.%2d.%2d Build%4d", version.m_wMajor, version.m_wMinor, version.m_wRelease,
                        version.m_wBuild);
    if (g_nProductCategory == 2)
        m_strVersion += " 银行";
}

// Works from m_strUser, not from the edit box, so it follows a newly typed name after
// UpdateData(TRUE) has run. In anonymous mode the typed name is ignored and one fixed folder is
// used. Refusing anything but a single name part keeps the path directly under CFG.
CString CDlgLogin::GetUserIniPath()
{
    CString strUser = m_bAnonymous ? CString("AnonymityGuest") : m_strUser;
    if (!IsSingleNamePart(strUser))
        return CString();
    return AfxGetProgramDirectory() + "\\CFG\\" + strUser + "\\Data\\Quovex.ini";
}

// The disk is asked on each call, so the answer can change as soon as m_strUser does. Callers that
// need one file throughout keep the result in a local.
CString CDlgLogin::GetSettingsFile()
{
    CString strUserIni = GetUserIniPath();
    if (!strUserIni.IsEmpty() && FileExists(strUserIni))
        return strUserIni;
    return CString(g_szSysIniPath);
}

// Runs first inside CDialog::OnInitDialog, where the control members get attached to their
// windows; nothing may use those members earlier. m_nPort has no control here, so a login writes
// back the number read from the file unless the owner changed it.
void CDlgLogin::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGIN_OK, m_btnLogin);
    DDX_Control(pDX, IDC_LOGIN_OFFLINE, m_btnOffline);
    DDX_Control(pDX, IDC_LOGIN_WARNING, m_btnWarning);
    DDX_Control(pDX, IDC_LOGIN_EXPAND, m_btnExpand);
    DDX_Control(pDX, IDC_LOGIN_CANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_LOGIN_PASSWORD, m_edtPassword);
    DDX_Control(pDX, IDC_LOGIN_USER, m_edtUser);
    DDX_Control(pDX, IDC_LOGIN_PROXY_SERVER, m_edtProxyServer);
    DDX_Control(pDX, IDC_LOGIN_SERVER, m_cboServer);
    DDX_Control(pDX, IDC_LOGIN_SAVEPWD, m_chkSavePwd);
    DDX_Control(pDX, IDC_LOGIN_USE_PROXY, m_chkUseProxy);
    DDX_CBString(pDX, IDC_LOGIN_SERVER, m_strServer);
    DDX_Text(pDX, IDC_LOGIN_USER, m_strUser);
    DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_LOGIN_PROXY_SERVER, m_strProxyServer);
    DDX_Check(pDX, IDC_LOGIN_USE_PROXY, m_bUseProxy);
    DDX_Control(pDX, IDC_LOGIN_PROXY_PORT, m_edtProxyPort);
    DDX_Text(pDX, IDC_LOGIN_PROXY_PORT, m_strProxyPort);
}

// The box is locked while a saved password is in use, and opens again when the save box is cleared
// or the user or server changes.
void CDlgLogin::SetPasswordEnabled(BOOL bEnabled)
{
    m_edtPassword.EnableWindow(bEnabled);
}

BOOL CDlgLogin::OnInitDialog()
{
    // Raised before the base call because its data exchange already sets edit texts, and that
    // sends change notifications. Without the flag OnUserChange would clear the save mark and the
    // password box during filling.
    m_bFilling = TRUE;
    CDialog::OnInitDialog();
    // The constructor starts m_nExpanded at 1, so this call does collapse the window and records
    // its full size on the way.
    SetExpanded(0);

    // Last user and server, and the server list, from the system file.
    CString strSysIni(g_szSysIniPath);
    m_strUser = ReadKept(strSysIni, "UsrID20");
    m_strServer = ReadKept(strSysIni, "Server20");
    m_nPort = (int)AfxGetProfileIntFromFile(strSysIni, SECTION_LOGIN, "Port", DEFAULT_PORT);
    m_cboServer.EnableAutoCompletion(FALSE);
    m_cboServer.AddString(ReadKept(strSysIni, "Serversys1"));
    m_cboServer.AddString(ReadKept(strSysIni, "Serversys2"));
    const char* const extraServers[] = {"Server1", "Server2", "Server3"};
    for (const char* lpszKey : extraServers)
    {
        // These three keys are optional: a missing or blank one adds no row to the list.
        CString strServer = ReadKept(strSysIni, lpszKey);
        if (!strServer.IsEmpty())
            m_cboServer.AddString(strServer);
    }

    // Proxy settings from the settings file; the system's HTTP proxy gives the defaults.
    CString strSettings = GetSettingsFile();
    char szHost[260];
    std::memset(szHost, 0, sizeof(szHost));
    int nHostPort = 0;
    // Just the low byte of the result counts, so a return value of 0x100 would be taken as no
    // system proxy.
    BOOL bSystemProxy = (BYTE)GetHostHttpInfo(szHost, sizeof(szHost), &nHostPort) != 0;
    // Ends the text even if the host name filled the whole buffer.
    szHost[sizeof(szHost) - 1] = '\0';
    // This comes from the user's file when there is one, so it can differ from m_strServer, which
    // was read from the system file. It is also read whole, without the cut in ReadKept.
    CString strLastServer = AfxGetProfileStringFromFile(strSettings, SECTION_LOGIN, "Server20", "");
    // The stored port wins, then the system proxy's, then 80. With no stored keys and a system
    // proxy on port 8080 the fields show that host and 8080; without a system proxy they show the
    // last server and 80.
    m_nProxyPort = (int)AfxGetProfileIntFromFile(strSettings, SECTION_PROXY, "IEPort", bSystemProxy ? nHostPort : 80);
    m_strProxyServer = AfxGetProfileStringFromFile(strSettings, SECTION_PROXY, "IEProxyServer",
                                                   bSystemProxy ? szHost : (LPCTSTR)strLastServer);
    m_strProxyPort.Format("%d", m_nProxyPort);
    m_strTrueServer = strLastServer;
    AfxWriteProfileStringToFile(strSettings, SECTION_PROXY, "ProxyServer", m_strTrueServer);
    // Exactly 1 switches the proxy on; any other stored number counts as off.
    m_bUseProxy = AfxGetProfileIntFromFile(strSettings, SECTION_PROXY, "Use", 0) == 1;

    // The stored password goes into m_strPassword and reaches the locked box with the UpdateData
    // below.
    if (AfxGetProfileIntFromFile(strSettings, SECTION_LOGIN, "SavePwd", 0) != 0)
    {
        m_chkSavePwd.SetCheckState(1, TRUE);
        SetPasswordEnabled(FALSE);
        Gf_ReadStoredPassword(m_strPassword);
    }
    else
    {
        m_chkSavePwd.SetCheckState(0, TRUE);
        SetPasswordEnabled(TRUE);
    }

    struct HostText
    {
        int m_nControl;
        UINT m_nString;
    };
    // clang-format off
    static const HostText texts[] = {
        {IDC_LOGIN_USER_LABEL, IDS_HOST_USER_LABEL},    {IDC_LOGIN_PASSWORD_LABEL, IDS_HOST_PASSWORD_LABEL},
        {IDC_LOGIN_SAVEPWD, IDS_HOST_SAVE_PASSWORD},    {IDC_LOGIN_SERVER_LABEL, IDS_HOST_SERVER_LABEL},
        {IDC_LOGIN_VERSION_LABEL, IDS_HOST_VERSION_LABEL}, {IDC_LOGIN_USE_PROXY, IDS_HOST_USE_PROXY},
        {IDC_LOGIN_WARNING, IDS_HOST_WARNING_BUTTON},   {IDC_LOGIN_OFFLINE, IDS_HOST_OFFLINE},
        {IDC_LOGIN_OK, IDS_HOST_LOGIN},                 {IDC_LOGIN_PORT_LABEL, IDS_HOST_PORT_LABEL},
        {IDC_LOGIN_CANCEL, IDS_HOST_CANCEL},
    };
    // clang-format on
    CString strText;
    for (const HostText& text : texts)
    {
        // Emptied for each row so the previous label's text cannot carry over if a string fails to
        // load.
        strText.Empty();
        strText.LoadString(text.m_nString);
        SetDlgItemText(text.m_nControl, strText);
    }
    strText.Empty();
    strText.LoadString(IDS_HOST_LOGIN_CAPTION);
    SetWindowText(strText);
    SetDlgItemText(IDC_LOGIN_VERSION, m_strVersion);

    // Copies the members filled above into the controls. It has to come after the last of them is
    // set and before m_bFilling drops, or its own change notifications would be taken for typing.
    UpdateData(FALSE);
    m_bFilling = FALSE;
    return TRUE;
}

// Uses the frame control IDC_LOGIN_COLLAPSED as a ruler: collapsed, the window ends at the frame's
// lower right corner, and the children outside the frame are disabled so that Tab cannot reach
// them out of sight.
void CDlgLogin::SetExpanded(int nExpanded)
{
    if (m_nExpanded == nExpanded)
        return;
    CWnd* pFrame = GetDlgItem(IDC_LOGIN_COLLAPSED);
    if (pFrame == NULL)
        return;
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != NULL; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        CRect rcChild, rcCommon;
        ::GetWindowRect(hChild, &rcChild);
        // Both rectangles are in screen coordinates. A child that overlaps the frame even partly
        // keeps its enabled state.
        if (!rcCommon.IntersectRect(&rcChild, &rcFrame))
            ::EnableWindow(hChild, nExpanded == 1);
    }
    if (nExpanded == 1)
    {
        if (m_pFullSize != NULL)
            SetWindowPos(NULL, 0, 0, m_pFullSize->cx, m_pFullSize->cy, SWP_NOMOVE | SWP_NOZORDER);
        // Asks the dialog to move itself back onto the screen, since growing may have pushed its
        // lower or right part off the edge.
        SendMessage(DM_REPOSITION);
        SetDlgItemText(IDC_LOGIN_EXPAND, "<<");
        m_nExpanded = 1;
    }
    else
    {
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        // Taken once, at the first collapse, while the window still has its full size; expanding
        // restores exactly this size.
        if (m_pFullSize == NULL)
        {
            m_pFullSize = new SIZE;
            m_pFullSize->cx = rcWindow.Width();
            m_pFullSize->cy = rcWindow.Height();
            pFrame->ShowWindow(SW_HIDE);
        }
        // The frame's right and bottom are measured from the window's own corner: a window at x
        // 100 with the frame's right edge at 420 becomes 320 wide.
        SetWindowPos(NULL, 0, 0, rcFrame.right - rcWindow.left, rcFrame.bottom - rcWindow.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        SetDlgItemText(IDC_LOGIN_EXPAND, ">>");
        m_nExpanded = 0;
    }
    // Focus may have been left on a child that was just disabled, so it moves to the next usable
    // tab stop after the expand button.
    CWnd* pExpand = GetDlgItem(IDC_LOGIN_EXPAND);
    if (pExpand != NULL)
    {
        HWND hNext = ::GetNextDlgTabItem(m_hWnd, pExpand->GetSafeHwnd(), FALSE);
        if (hNext != NULL)
            ::SetFocus(hNext);
    }
}

void CDlgLogin::OnExpand()
{
    SetExpanded(m_nExpanded == 1 ? 0 : 1);
}

// Both refusals return before anything is written and leave the dialog open for another try.
void CDlgLogin::SaveAndEnd(int nResult)
{
    UpdateData(TRUE);
    m_cboServer.GetWindowText(m_strServer);
    // Trimmed before the checks, so a name of blanks counts as empty and the folder name built
    // from it has no outer spaces.
    m_strUser.Trim();
    if (m_strUser.IsEmpty())
    {
        AfxMessageBox("请输入用户名!");
        return;
    }
    // The length is counted in bytes: nine double-byte characters make 18 and pass, nineteen Latin
    // letters do not.
    if (m_strUser.GetLength() > MAX_USER_BYTES)
    {
        AfxMessageBox("输入的用户名过长，请重新输入!");
        return;
    }
    // The settings file of the name just typed.
    CString strSettings = GetSettingsFile();
    CString strSysIni(g_szSysIniPath);
    CString strPort;
    strPort.Format("%d", m_nPort);
    // Without a user file both entries are the system file, which then gets the same values twice.
    const char* const files[] = {strSettings, strSysIni};
    // Each file's keys of this login change together.
    CProfileWriteScope settingsScope(strSettings), sysScope(strSysIni);
    for (const char* lpszFile : files)
    {
        AfxWriteProfileStringToFile(lpszFile, SECTION_LOGIN, "UsrID20", m_strUser);
        AfxWriteProfileStringToFile(lpszFile, SECTION_LOGIN, "Server20", m_strServer);
        AfxWriteProfileStringToFile(lpszFile, SECTION_LOGIN, "Port", strPort);
    }
    // The terminal's companion command reads quovex.bin whatever the box says.
    Gf_WriteStoredPassword(m_strPassword);
    // OnInitDialog loads the stored password at the next opening just when this flag is not 0.
    const char* lpszSave = m_chkSavePwd.GetCheck() ? "1" : "0";
    for (const char* lpszFile : files)
        AfxWriteProfileStringToFile(lpszFile, SECTION_LOGIN, "SavePwd", lpszSave);
    CString strUse;
    strUse.Format("%d", m_bUseProxy);
    // The proxy keys go to the chosen settings file alone, not to both files as the login keys do.
    AfxWriteProfileStringToFile(strSettings, SECTION_PROXY, "IEProxyServer", m_strProxyServer);
    AfxWriteProfileStringToFile(strSettings, SECTION_PROXY, "Use", strUse);
    AfxWriteProfileStringToFile(strSettings, SECTION_PROXY, "IEPort", m_strProxyPort);
    // Opening the dialog has already stored the last server under this key. It is still empty when
    // there was no last server, or when the typed name led to a different file without the key,
    // and then the server chosen now is used.
    if (AfxGetProfileStringFromFile(strSettings, SECTION_PROXY, "ProxyServer", "").IsEmpty())
        AfxWriteProfileStringToFile(strSettings, SECTION_PROXY, "ProxyServer", m_strServer);
    EndDialog(nResult);
}

void CDlgLogin::OnLogin()
{
    SaveAndEnd(IDOK);
}

void CDlgLogin::OnOffline()
{
    SaveAndEnd(LOGIN_RESULT_OFFLINE);
}

// Enter arrives here. Sending it through OnLogin keeps the base class from closing the dialog
// before the answers are checked and stored.
void CDlgLogin::OnOK()
{
    OnLogin();
}

// Escape ends up here, and like the cancel button it leaves without SaveAndEnd, so edited fields
// are dropped.
void CDlgLogin::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDlgLogin::OnCancelButton()
{
    EndDialog(IDCANCEL);
}

void CDlgLogin::OnWarning()
{
    CDlgWarning dlg(this);
    dlg.DoModal();
}

void CDlgLogin::OnSavePwd()
{
    if (m_bFilling)
        return;
    SetPasswordEnabled(!m_chkSavePwd.GetCheck());
}

// A saved password belongs to the name it was saved with, so typing another name clears the save
// mark, opens the password box and empties it.
void CDlgLogin::OnUserChange()
{
    if (m_bFilling)
        return;
    m_chkSavePwd.SetCheckState(0, TRUE);
    m_chkSavePwd.UpdateWindow();
    SetPasswordEnabled(TRUE);
    m_edtPassword.SetWindowText("");
}

// Unlike a changed user name, a changed server leaves the password text in place and just clears
// the save mark and opens the box.
void CDlgLogin::OnServerChange()
{
    if (m_bFilling)
        return;
    m_chkSavePwd.SetCheckState(0, TRUE);
    SetPasswordEnabled(TRUE);
}

void CDlgLogin::OnPaint()
{
    // Constructed before any return, because it marks the window as painted; without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    CString strUserIni = GetUserIniPath();
    if (!strUserIni.IsEmpty())
        AfxWriteProfileStringToFile(strUserIni, SECTION_LOGIN, "LoginBackgroundPic", LOGIN_PICTURE_FILE);
    CWnd* pArea = GetDlgItem(IDC_LOGIN_PICTURE);
    if (pArea == NULL)
        return;
    if (!m_bShowMessage)
    {
        // Just the width and height are used: the picture is stretched to the area's size but
        // drawn from the dialog's upper left corner.
        CRect rcArea;
        pArea->GetWindowRect(&rcArea);
        // The picture of the current directory (a bare name would be searched
        // for beside the program first).
        wchar_t szDirectory[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, szDirectory);
        std::wstring strPicture = std::wstring(szDirectory) + L"\\" + AfxGbkToWide(LOGIN_PICTURE_FILE);
        HBITMAP hBitmap = (HBITMAP)::LoadImageW(NULL, strPicture.c_str(), IMAGE_BITMAP, 0, 0,
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
        // Without a readable picture the area keeps the dialog's background.
        if (hBitmap == NULL)
            return;
        BITMAP bm;
        ::GetObject(hBitmap, sizeof(bm), &bm);
        HDC hMem = ::CreateCompatibleDC(dc.GetSafeHdc());
        // The earlier object is kept so it can be selected back, since a bitmap must be out of the
        // device context before it is deleted.
        HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
        ::StretchBlt(dc.GetSafeHdc(), 0, 0, rcArea.Width(), rcArea.Height(), hMem, 0, 0, bm.bmWidth, bm.bmHeight,
                     SRCCOPY);
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
        ::DeleteObject(hBitmap);
        return;
    }
    CRect rcArea;
    pArea->GetClientRect(&rcArea);
    dc.FillRect(&rcArea, &m_brMessage);
    CRect rcText = rcArea;
    // The text starts halfway down: an area 120 high puts its top at 60.
    rcText.top = rcArea.Height() / 2;
    // Measured before the message font is selected, so this is the width in the context's current
    // font. In an area 300 wide, a text of 280 gets height 25 and one of 320 gets 20.
    CSize sizeText = dc.GetTextExtent(m_strMessage);
    LOGFONT lf;
    ::GetObject(::GetStockObject(ANSI_VAR_FONT), sizeof(lf), &lf);
    lf.lfHeight = sizeText.cx < rcArea.Width() ? 25 : 20;
    lf.lfWidth = 0;
    lf.lfWeight = 700;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(lf.lfFaceName, "黑体", LF_FACESIZE - 1);
    // strncpy adds no terminator when the name fills the space it was given.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* pOldFont = dc.SelectObject(&font);
    int nOldMode = dc.SetBkMode(TRANSPARENT);
    COLORREF crOld = dc.SetTextColor(m_crMessage);
    dc.DrawText(m_strMessage, &rcText, DT_CENTER | DT_WORDBREAK);
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    // The old font goes back before the local CFont is destroyed, as a font still selected cannot
    // be deleted properly.
    dc.SelectObject(pOldFont);
}

// Labels and check boxes get a hollow brush and transparent text, so whatever the dialog painted
// beneath them shows through. The returned brushes are a stock object or a member of the dialog,
// and the receiver must not delete them.
HBRUSH CDlgLogin::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    int nId = pWnd != NULL ? pWnd->GetDlgCtrlID() : 0;
    switch (nId)
    {
    case IDC_LOGIN_USER_LABEL:
    case IDC_LOGIN_PASSWORD_LABEL:
    case IDC_LOGIN_SERVER_LABEL:
    case IDC_LOGIN_VERSION_LABEL:
    case IDC_LOGIN_PORT_LABEL:
    case IDC_LOGIN_SAVEPWD:
    case IDC_LOGIN_USE_PROXY:
        pDC->SetBkMode(TRANSPARENT);
        return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
    case IDC_LOGIN_VERSION:
        pDC->SetBkMode(TRANSPARENT);
        if (g_nProductCategory == 2)
            pDC->SetTextColor(RGB(255, 0, 0));
        return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
    default:
        break;
    }
    // Other static controls and the dialog's body share m_brBack; edits, lists and the rest keep
    // the base class colours.
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG)
        return (HBRUSH)m_brBack.GetSafeHandle();
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgLogin::OnLButtonDown(UINT, CPoint point)
{
    // The dialog has no caption: its body drags it.
    ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
    // WM_NCLBUTTONDOWN carries screen coordinates, while the click arrived in client ones.
    // Reported as a hit on the caption, it starts the system's own window move.
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
}
