#include "PaneTestSupport.h"
#include "Archive.h"
#include "Page.h"
#include "TextConvert.h"
#include "UserDir.h"
#include "WindowTestSupport.h"
#include <algorithm>

// Each class gets its own s_bThrow, shared by all its panes. Types 1 to 3 load their menu in the
// constructor; any other type leaves the pane without that call.
#define IMPLEMENT_TEST_PANE(name, type)                                                                                \
    IMPLEMENT_SERIAL(name, CPane, 0)                                                                                   \
    bool name::s_bThrow = false;                                                                                       \
    name::name()                                                                                                       \
    {                                                                                                                  \
        m_nPaneType = type;                                                                                            \
        if (type >= 1 && type <= 3)                                                                                    \
            LoadPaneMenu(type);                                                                                        \
    }

IMPLEMENT_TEST_PANE(CQuotePane, PANE_TYPE_QUOTE)
IMPLEMENT_TEST_PANE(CNewsPane, PANE_TYPE_NEWS)
IMPLEMENT_TEST_PANE(CGraphPane, PANE_TYPE_CHART)
IMPLEMENT_TEST_PANE(CTestMarketStatPane, PANE_TYPE_MARKETSTAT)

IMPLEMENT_SERIAL(CDataPane, CPane, 0)

void CDataPane::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nValue << m_strText;
    else
    {
        // Must read in the order the storing branch writes, since the archive holds no field
        // names.
        ar >> m_nValue >> m_strText;
        // Read outside a page load there is no loading page, and m_strVersionsSeen keeps its old
        // value.
        CPage* pPage = CPage::GetLoadingPage();
        if (pPage != NULL)
            m_strVersionsSeen = pPage->GetChartVersion() + CString("/") + pPage->GetQuoteVersion() + CString("/") +
                                pPage->GetNewsVersion();
    }
}

CFakePaneFrame::CFakePaneFrame()
{
    // Each menu holds one entry. The first three have command ids of their own, so an id tells
    // which menu it came from; the last has just a separator.
    m_hQuote = ::CreatePopupMenu();
    ::AppendMenuA(m_hQuote, MF_STRING, 46001, "上证A股");
    m_hNewsSource = ::CreatePopupMenu();
    ::AppendMenuA(m_hNewsSource, MF_STRING, 46101, "来源1");
    m_hNewsQuery = ::CreatePopupMenu();
    ::AppendMenuA(m_hNewsQuery, MF_STRING, 46201, "查询1");
    m_hOutside = ::CreatePopupMenu();
    ::AppendMenuA(m_hOutside, MF_SEPARATOR, 0, NULL);
}

CFakePaneFrame::~CFakePaneFrame()
{
    ::DestroyMenu(m_hQuote);
    ::DestroyMenu(m_hNewsSource);
    ::DestroyMenu(m_hNewsQuery);
    ::DestroyMenu(m_hOutside);
}

CWnd* CFakeCodeInput::CreatePopup(CWnd* pMainWnd)
{
    // The two pointers hold one popup at a time, so Destroy belongs between two calls. The counter
    // is not reset by Destroy.
    m_nCreated++;
    m_pPopup = new CWnd;
    m_pPopup->CreateEx(WS_EX_TOOLWINDOW, "STATIC", "code", WS_POPUP | WS_BORDER, CRect(0, 0, 120, 40), pMainWnd, 0);
    m_pEntry = new CWnd;
    m_pEntry->CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), m_pPopup, 1001);
    return m_pPopup;
}

void CFakeCodeInput::Destroy()
{
    // The edit goes before its parent popup, whose destruction would take the child window along.
    // The null checks and resets let Destroy run twice or without a popup.
    if (m_pEntry != nullptr)
    {
        m_pEntry->DestroyWindow();
        delete m_pEntry;
        m_pEntry = nullptr;
    }
    if (m_pPopup != nullptr)
    {
        m_pPopup->DestroyWindow();
        delete m_pPopup;
        m_pPopup = nullptr;
    }
}

void PaneFixture::SetUp()
{
    // The base creates m_folder, which the paths below are built from.
    SplitFixture::SetUp();
    // The trailing backslash lets UserPath append a relative name directly.
    std::string strDir = AfxWideToGbk(m_folder->Wide().c_str()) + "\\";
    lstrcpynA(g_szUserDir, strDir.c_str(), MAX_PATH);
    ::CreateDirectoryW((m_folder->Wide() + L"\\Data").c_str(), NULL);
    ::CreateDirectoryW((m_folder->Wide() + L"\\Data\\System").c_str(), NULL);
    GpPaneFrameService = &m_frameService;
    GpCodeInputService = &m_codeInput;
    GpCodeInputDlg = NULL;
}

void PaneFixture::DeleteWindows()
{
    // DestroyPane takes the pane out of m_panes, which is what ends this loop.
    while (!m_panes.empty())
        DestroyPane(m_panes.back());
}

void PaneFixture::DestroyPane(CPane* pPane)
{
    // Removed before the window goes, because the pointer is dead afterwards. A pane not in the
    // list changes nothing here.
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pPane), m_panes.end());
    pPane->DestroyWindow(); // a view deletes itself
}

void PaneFixture::TearDown()
{
    // Runs first so that panes and frame are destroyed while the service pointers are still set.
    SplitFixture::TearDown();
    m_codeInput.Destroy();
    GpCodeInputDlg = NULL;
    GpCodeInputService = NULL;
    GpPaneFrameService = NULL;
    g_szUserDir[0] = '\0';
}

CString PaneFixture::UserPath(const char* pszRelative) const
{
    return CString(g_szUserDir) + pszRelative;
}

CString MenuItemText(HMENU hMenu, int nPos)
{
    // Zeroed, so an item without text gives an empty string; a text over 255 bytes is cut.
    char szText[256] = "";
    ::GetMenuStringA(hMenu, nPos, szText, sizeof(szText), MF_BYPOSITION);
    return CString(szText);
}
