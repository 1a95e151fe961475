/*
 * Runs three modal windows: a box with a web link, a picture, the program's version and the memory
 * figures, a list of component versions, and a wrapper that shows a web address through MSHTML.
 * The box opens the list from its own command and hands over one version text beforehand; the list
 * collects the rest itself while it starts. The link is a plain control whose screen rectangle
 * decides both the cursor and the click. The component objects behind global pointers may be
 * absent, and their version text is then left empty.
 */
#include "AboutDlg.h"

#include "Ambrosel.h"
#include "Analysis.h"
#include "CreateDynamicMenu.h"
#include "DataManagers.h"
#include "Dc.h"
#include "Dravenko.h"
#include "EmpetyDialog.h"
#include "Grendavik.h"
#include "JxHollivar.h"
#include "Launcher.h"
#include "NetRequestManager.h"
#include "Portvale.h"
#include "QuovexApp.h"
#include "SendMail.h"
#include "ShellIds.h"
#include "ShellSettings.h"
#include "TabBar.h"
#include "Ulvestra.h"
#include "ZorvanicMgr.h"
#include "AboutIds.h"
#include "TextConvert.h"

#include <urlmon.h>

const char* const DEFAULT_WEB_SITE = "http://www.example.com/";
PFN_FORMULA_INDICATOR Gf_GetFormulaIndicator = NULL;
CAboutBoxDlg::PFN_MEMORY_STATUS CAboutBoxDlg::s_pfnMemoryStatus = CAboutBoxDlg::SystemMemoryStatus;

namespace
{
const UINT IDC_CURSOR_HAND_HELP = 106;
// The GetVersion functions receive a bare pointer without a size, so this length has to cover the
// longest version text that one of them writes, terminator included.
const int VERSION_BUFFER_SIZE = 64;
} // namespace

// ---- About box ------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CAboutBoxDlg, CDialog)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_CTLCOLOR()
    ON_STN_CLICKED(IDC_ABOUT_WEBSITE, OnLinkClicked)
    ON_BN_DOUBLECLICKED(IDC_ABOUT_PICTURE, OnPictureDoubleClick)
    ON_BN_CLICKED(IDC_ABOUT_VERSIONLIST, OnVersionList)
END_MESSAGE_MAP()
// clang-format on

CAboutBoxDlg::CAboutBoxDlg(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent), m_hHelpModule(NULL), m_hHandCursor(NULL)
{
    m_strWebSite = Gf_ReadUserStringBack("URL", "OurWebSite", DEFAULT_WEB_SITE, 256);
}

CAboutBoxDlg::~CAboutBoxDlg()
{
    // The hand cursor may come from this module's resources, so the module stays loaded as long as
    // the object that hands the cursor out.
    if (m_hHelpModule != NULL)
        ::FreeLibrary(m_hHelpModule);
}

BOOL CAboutBoxDlg::SystemMemoryStatus(ULONGLONG& ullTotal, ULONGLONG& ullAvailable)
{
    MEMORYSTATUSEX status = {};
    // GlobalMemoryStatusEx checks this size and fails when it was not set before the call.
    status.dwLength = sizeof(status);
    if (!::GlobalMemoryStatusEx(&status))
    {
        ullTotal = ullAvailable = 0;
        return FALSE;
    }
    ullTotal = status.ullTotalPhys;
    ullAvailable = status.ullAvailPhys;
    return TRUE;
}

BOOL CAboutBoxDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // 1. The address in the link.
    SetDlgItemText(IDC_ABOUT_WEBSITE, m_strWebSite);
    // 2. The picture.
    m_picture.SetBitmap(IDB_ABOUT_PICTURE);
    // Subclassing needs an existing control window, so it follows CDialog::OnInitDialog; from here
    // on m_picture receives the control's messages.
    m_picture.SubclassDlgItem(IDC_ABOUT_PICTURE, this);
    // 3. The program's version.
    CQuovexApp* pApp = Gf_GetQuovexApp();
    SetDlgItemText(IDC_ABOUT_VERSION, pApp != NULL ? pApp->GetVersionText() : CString());
    // 4. and 5. The memory.
    ULONGLONG ullTotal = 0, ullAvailable = 0;
    // A missing or failing source sets both figures to 0, whatever it left in the variables. The
    // free memory then reads 0 and the total line switches to the no-information text.
    if (s_pfnMemoryStatus == NULL || !s_pfnMemoryStatus(ullTotal, ullAvailable))
        ullTotal = ullAvailable = 0;
    CString strFormat, strText;
    strFormat.LoadString(IDS_ABOUT_FREEMEM);
    // In megabytes like the total beside it.
    strText.Format(strFormat, (unsigned long)(ullAvailable / (1024 * 1024)));
    SetDlgItemText(IDC_ABOUT_FREEMEM, strText);
    if (ullTotal == 0)
        strText.LoadString(IDS_ABOUT_NOMEMINFO);
    else
    {
        strFormat.LoadString(IDS_ABOUT_TOTALMEM);
        // The division drops the remainder: 8,589,934,592 bytes give 8192. The cast matters
        // because Format takes untyped arguments and would otherwise be handed 64 bits here.
        strText.Format(strFormat, (unsigned long)(ullTotal / (1024 * 1024)));
    }
    SetDlgItemText(IDC_ABOUT_TOTALMEM, strText);
    // 6.
    SetDlgItemText(IDC_ABOUT_BLANK, " ");
    SetDlgItemText(IDC_ABOUT_EXTRA, "");
    CenterWindow();
    // The link's hand.
    char szWindows[MAX_PATH] = "";
    ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    CString strHelp = CString(szWindows) + "\\winhlp32.exe";
    // Loaded as a data file, the program is mapped for its resources and none of its code runs.
    m_hHelpModule = ::LoadLibraryExA(strHelp, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (m_hHelpModule != NULL)
        m_hHandCursor = ::LoadCursorA(m_hHelpModule, MAKEINTRESOURCEA(IDC_CURSOR_HAND_HELP));
    // The handle is still NULL from the constructor when the module did not load, so this one test
    // covers both a missing module and a missing cursor.
    if (m_hHandCursor == NULL)
        m_hHandCursor = ::LoadCursor(NULL, IDC_HAND);
    return TRUE;
}

// Compares in screen coordinates, so callers holding a client point convert it first, as
// OnLButtonDown does. The rectangle's right and bottom edges do not count as inside.
BOOL CAboutBoxDlg::IsOverLink(CPoint ptScreen)
{
    CWnd* pLink = GetDlgItem(IDC_ABOUT_WEBSITE);
    if (pLink == NULL)
        return FALSE;
    CRect rect;
    pLink->GetWindowRect(&rect);
    return rect.PtInRect(ptScreen);
}

// Chooses the cursor from the mouse position alone and returns TRUE, which ends the processing;
// passing the message on would let the default handling set another cursor over it.
BOOL CAboutBoxDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    CPoint pt;
    ::GetCursorPos(&pt);
    ::SetCursor(IsOverLink(pt) ? m_hHandCursor : ::LoadCursor(NULL, IDC_ARROW));
    return TRUE;
}

// Serves clicks that reach the dialog itself, which happens when the static control lets the mouse
// through. A control that reports its clicks arrives in OnLinkClicked instead, and both ways end
// in OpenWebSite.
void CAboutBoxDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    if (IsOverLink(ptScreen))
        OpenWebSite();
    else
        CDialog::OnLButtonDown(nFlags, point);
}

void CAboutBoxDlg::OnLinkClicked()
{
    OpenWebSite();
}

void CAboutBoxDlg::OpenWebSite()
{
    AfxShellExecute(GetSafeHwnd(), "open", m_strWebSite, NULL, NULL, SW_SHOWNORMAL);
}

HBRUSH CAboutBoxDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class goes first because it may set colours in the same device context; the link's
    // blue has to be the last word.
    HBRUSH hBrush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd != NULL && pWnd->GetDlgCtrlID() == IDC_ABOUT_WEBSITE)
        pDC->SetTextColor(RGB(0, 0, 255));
    return hBrush;
}

void CAboutBoxDlg::OnPictureDoubleClick()
{
    CEmpetydialog splash("cover.dat", FALSE, NULL);
    splash.DoModal();
}

void CAboutBoxDlg::OnVersionList()
{
    CVersionListDlg dlg;
    char szVersion[VERSION_BUFFER_SIZE] = "";
    if (GpKelvora != NULL)
        GpKelvora->GetVersion(szVersion);
    dlg.m_strVersion = szVersion;
    dlg.DoModal();
}

// ---- Version list ---------------------------------------------------------------------------

CVersionListDlg::CVersionListDlg(CWnd* pParent) : CDialog(IDD_VERSION_LIST, pParent) {}

// Fills the list top to bottom. The modules write into one shared buffer, which is emptied before
// each of them is asked, so an absent module gives a blank version instead of repeating the row
// above.
BOOL CVersionListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_VERSION_LIST, this);
    m_list.InsertColumn(0, " 程序名称", LVCFMT_CENTER, 200);
    m_list.InsertColumn(1, "版本号", LVCFMT_CENTER, 90);
    m_list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);

    int nRow = 0;
    // nRow is captured by reference, so successive calls append. InsertItem makes the row with its
    // first column and has to come before the second column is set.
    auto addRow = [this, &nRow](LPCTSTR lpszName, LPCTSTR lpszVersion)
    {
        m_list.InsertItem(nRow, lpszName);
        m_list.SetItemText(nRow, 1, lpszVersion);
        nRow++;
    };
    // Each version is asked for just before its row.
    char szVersion[VERSION_BUFFER_SIZE];
    addRow("Kelvora.dll", m_strVersion);

    szVersion[0] = '\0';
    // Two things may be missing: the function that supplies the indicator, and the indicator
    // itself.
    CAnalysis* pIndicator = Gf_GetFormulaIndicator != NULL ? Gf_GetFormulaIndicator() : NULL;
    if (pIndicator != NULL)
        pIndicator->GetVersion(szVersion);
    addRow("analysis.dll", szVersion);

    szVersion[0] = '\0';
    if (GpKelvora != NULL && GpKelvora->m_pDravenko != NULL)
        GpKelvora->m_pDravenko->GetVersion(szVersion);
    addRow("Dravenko.dll", szVersion);

    szVersion[0] = '\0';
    {
        // The object exists just to be asked; the block destroys it before the row is added.
        CUlvestra expressions;
        expressions.GetVersion(szVersion);
    }
    addRow("Ulvestra.dll", szVersion);

    szVersion[0] = '\0';
    CCreateDynamicMenu::GetVersion(szVersion);
    addRow("Pellandro.dll", szVersion);

    szVersion[0] = '\0';
    CTabBar::GetVersion(szVersion);
    addRow("Folvix.dll", szVersion);

    szVersion[0] = '\0';
    CZorvanicMgr::GetVersion(szVersion);
    addRow("Zorvanic.dll", szVersion);

    szVersion[0] = '\0';
    CJxHollivar::GetVersion(szVersion);
    addRow("Hollivar.dll", szVersion);

    szVersion[0] = '\0';
    {
        CGrendavik download(NULL);
        download.GetVersion(szVersion);
    }
    addRow("Grendavik.dll", szVersion);

    szVersion[0] = '\0';
    if (GpPortvale != NULL)
        GpPortvale->GetDllVersion(szVersion);
    addRow("Portvale.dll", szVersion);

    szVersion[0] = '\0';
    // This text is a member rather than a call's result, so the copy is bounded: at most 63
    // characters and the terminator.
    if (GpPortvale != NULL)
        lstrcpynA(szVersion, GpPortvale->m_szProxyVersion, sizeof(szVersion));
    addRow("proxy.dll", szVersion);

    // This row differs from the others: its name is the library name reported by the program
    // object, and its version is a string resource.
    char szLanguage[MAX_PATH] = "";
    CQuovexApp* pApp = Gf_GetQuovexApp();
    if (pApp != NULL)
        pApp->GetLanguageLibraryName(szLanguage);
    CString strLanguageVersion;
    strLanguageVersion.LoadString(IDS_LANG_VERSION);
    addRow(szLanguage, strLanguageVersion);

    szVersion[0] = '\0';
    if (GpAmbrosel != NULL)
        GpAmbrosel->GetVersion(szVersion);
    addRow("Ambrosel.dll", szVersion);

    szVersion[0] = '\0';
    {
        CSendMail mail(NULL);
        mail.GetVersion(szVersion);
    }
    addRow("Fenwarra.dll", szVersion);
    return TRUE;
}

// ---- HTML dialog ----------------------------------------------------------------------------

CHtmlDialogBox::CHtmlDialogBox(LPCTSTR lpszText, BOOL, CWnd* pParent)
    : m_hInstMSHTML(::LoadLibraryA("MSHTML.DLL")), m_hWndParent(pParent != NULL ? pParent->GetSafeHwnd() : NULL),
      m_strUrl(lpszText != NULL ? lpszText : "")
{
}

// Balances the constructor's LoadLibraryA, so one object can run DoModal several times without
// reloading the library.
CHtmlDialogBox::~CHtmlDialogBox()
{
    if (m_hInstMSHTML != NULL)
        ::FreeLibrary(m_hInstMSHTML);
}

// Replaces the whole option string, so an earlier SetOptions is lost, and the reverse holds too.
// SetSize(400, 300) gives "dialogWidth: 400; dialogHeight: 300".
void CHtmlDialogBox::SetSize(int cx, int cy)
{
    m_strOptions.Format("dialogWidth: %d; dialogHeight: %d", cx, cy);
}

void CHtmlDialogBox::SetOptions(LPCTSTR lpszOptions)
{
    m_strOptions = lpszOptions != NULL ? lpszOptions : "";
}

// Looks the function up by name at run time, wraps the address in a URL moniker and blocks until
// the dialog closes.
INT_PTR CHtmlDialogBox::DoModal()
{
    typedef HRESULT(STDAPICALLTYPE * PFN_SHOW_HTML_DIALOG)(HWND, IMoniker*, VARIANT*, WCHAR*, VARIANT*);
    if (m_hInstMSHTML == NULL)
        return -1;
    PFN_SHOW_HTML_DIALOG pfnShow =
        reinterpret_cast<PFN_SHOW_HTML_DIALOG>(::GetProcAddress(m_hInstMSHTML, "ShowHTMLDialog"));
    if (pfnShow == NULL)
        return -1;
    std::wstring strUrl = AfxGbkToWide(m_strUrl);
    IMoniker* pMoniker = NULL;
    if (FAILED(::CreateURLMoniker(NULL, strUrl.c_str(), &pMoniker)) || pMoniker == NULL)
        return -1;
    // The dialog function takes a writable pointer, hence the local copy, which has to live until
    // the call returns. Empty options are passed as NULL.
    std::wstring strOptions = AfxGbkToWide(m_strOptions);
    HRESULT hr = pfnShow(m_hWndParent, pMoniker, NULL, m_strOptions.IsEmpty() ? NULL : &strOptions[0], NULL);
    // Released before the result is looked at, so a failed dialog does not leak the moniker.
    pMoniker->Release();
    return FAILED(hr) ? -1 : 0;
}
