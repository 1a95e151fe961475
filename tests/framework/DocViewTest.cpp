// A small document/view program built like the terminal: the frame makes its
// toolbar, status bar and view from resources; commands from the toolbar, the
// menu and the accelerators reach the view, document and frame; idle updates
// set the buttons; closing asks SaveModified.
#include "DocViewTestSupport.h"
#include "CommandLineInfo.h"
#include "DocManager.h"
#include "File.h"
#include "FrameworkStrings.h"
#include "GdiTestSupport.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

// ---- The test program's classes -----------------------------------------------------------

namespace DocViewTest
{
// The one record shared by the handlers of the test classes, which run inside the framework, and
// the test bodies, which have no other way to see them. Most fields are counters written by
// handlers; bStateEnable, nStateCheck, strIndicator, bIndicatorEnable and bFailStore go the other
// way: a test sets them and a handler reads them. The local static is built on the first call.
Events& Ev()
{
    static Events events;
    return events;
}

// Assigns a fresh record over the same object, so the inputs such as bStateEnable return to their
// defaults together with the counters. A test that resets in the middle must set its inputs again.
void ResetEvents()
{
    Ev() = Events();
}

// Read by CDvTestFrame::OnCreate, so a test has to change it before OpenFrame; a frame that
// already exists does not look again. The fixture's SetUp puts the defaults back.
FrameOptions& Options()
{
    static FrameOptions options;
    return options;
}
} // namespace DocViewTest

using DocViewTest::Ev;
using DocViewTest::TempFolder;

// The position in this array is the pane index the tests use: 0 is the message pane, 1 caps, 2 num
// and 3 the test's own indicator. Moving an entry means changing those numbers, and the count is
// passed separately in CDvTestFrame::OnCreate.
const UINT kDvTestIndicators[4] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_DVTEST_INDICATOR};

// The template creates document, frame and view from their runtime classes, which is what lets the
// fixture cast the base pointers it gets back to these types.
IMPLEMENT_DYNCREATE(CDvTestDoc, CDocument)

BEGIN_MESSAGE_MAP(CDvTestDoc, CDocument)
    ON_COMMAND(ID_DVTEST_DOCCMD, OnDocCmd)
    ON_COMMAND(ID_DVTEST_BOTHCMD, OnBothCmd)
    ON_COMMAND(ID_DVTEST_STATECMD, OnStateCmd)
    ON_UPDATE_COMMAND_UI(ID_DVTEST_STATECMD, OnUpdateStateCmd)
END_MESSAGE_MAP()

CDvTestDoc::CDvTestDoc() {}

// Tests compare this count to learn that the document is gone, since a deleted document can no
// longer be asked.
CDvTestDoc::~CDvTestDoc()
{
    ++Ev().nDocsDeleted;
}

// The stored form is the string and then the number. ReadSavedDocument reads the same two items in
// the same order without going through this class, so a change of format has to be made in both
// places.
void CDvTestDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_strData;
        // Fails after the string has gone into the archive and before the number, so the save
        // breaks off with half a document written. FailedSaveKeepsTheOldFile needs just that to
        // show that the earlier file survives.
        if (Ev().bFailStore)
            AfxThrowArchiveException(CArchiveException::genericException);
        ar << (LONG)m_nValue;
    }
    else
    {
        // Read into a local as LONG, the type that was stored. If the archive ends early and
        // throws, m_nValue has not been touched.
        LONG lValue = 0;
        ar >> m_strData;
        ar >> lValue;
        m_nValue = (int)lValue;
    }
}

// The single-document template keeps one document object from file to file, so the constructor
// does not run again and the old content has to be emptied here. A new data member needs its line
// here too.
void CDvTestDoc::DeleteContents()
{
    m_strData.Empty();
    m_nValue = 0;
}

void CDvTestDoc::OnDocCmd()
{
    ++Ev().nDocCmd;
}

// The view handles the same command and stands earlier in the route, so while a view is active
// this count is expected to stay 0.
void CDvTestDoc::OnBothCmd()
{
    ++Ev().nBothInDoc;
}

void CDvTestDoc::OnStateCmd()
{
    ++Ev().nStateCmd;
}

// Serves the toolbar button at idle and the menu item when its popup opens, and also decides
// whether OnStateCmd may run. A check value of 0 is off, 1 checked and 2 indeterminate.
void CDvTestDoc::OnUpdateStateCmd(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Ev().bStateEnable);
    pCmdUI->SetCheck(Ev().nStateCheck);
}

IMPLEMENT_DYNCREATE(CDvTestView, CView)

BEGIN_MESSAGE_MAP(CDvTestView, CView)
    ON_COMMAND(ID_DVTEST_VIEWCMD, OnViewCmd)
    ON_COMMAND(ID_DVTEST_BOTHCMD, OnBothCmd)
END_MESSAGE_MAP()

CDvTestView::CDvTestView() {}

// Paints nothing: the tests look at the view's place, its commands and its updates, not at its
// picture.
void CDvTestView::OnDraw(CDC*) {}

// In MFC the base call goes on to OnUpdate, so updatedViews may hold entries as soon as the frame
// is open. Tests that look at the list clear it first.
void CDvTestView::OnInitialUpdate()
{
    ++Ev().nInitialUpdate;
    CView::OnInitialUpdate();
}

// Records the view itself and not just a number, so a test can tell which view was updated and
// which was skipped. The pointers serve for comparison and own nothing.
void CDvTestView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    ++Ev().nViewUpdates;
    Ev().updatedViews.push_back(this);
    CView::OnUpdate(pSender, lHint, pHint);
}

void CDvTestView::OnViewCmd()
{
    ++Ev().nViewCmd;
}

void CDvTestView::OnBothCmd()
{
    ++Ev().nBothInView;
}

IMPLEMENT_DYNCREATE(CDvTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CDvTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_DVTEST_FRAMECMD, OnFrameCmd)
    ON_COMMAND(IDC_DVTEST_BARBUTTON, OnBarButton)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
    ON_UPDATE_COMMAND_UI(ID_DVTEST_INDICATOR, OnUpdateIndicator)
END_MESSAGE_MAP()

CDvTestFrame::CDvTestFrame() {}

// Builds the bars while the frame window is being created. The base class goes first, then toolbar
// and status bar, then docking, which needs the bars to exist. Any step that fails returns -1,
// which makes Windows give up creating the frame, so OpenFrame gets no half-built one.
int CDvTestFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The order within the condition matters: the resource is loaded only into a bar whose window
    // was created, and a failure of either ends the creation.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !m_wndToolBar.LoadToolBar(IDR_DVTEST_FRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kDvTestIndicators, 4))
        return -1;
    // The frame permits docking on its sides first, then each bar names the sides it accepts, and
    // only then is it docked. A bar added here should keep to that order.
    EnableDocking(CBRS_ALIGN_ANY);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    DockControlBar(&m_wndToolBar);
    // The side bars are made on request only, so that the other tests work with a plain frame
    // whose view fills the width.
    if (DocViewTest::Options().bSideBars)
    {
        if (!m_wndDialogBar.Create(this, IDD_DVTEST_BAR, WS_VISIBLE | CBRS_LEFT, AFX_IDW_DIALOGBAR))
            return -1;
        m_wndDialogBar.EnableDocking(CBRS_ALIGN_LEFT);
        DockControlBar(&m_wndDialogBar, AFX_IDW_DOCKBAR_LEFT);
        // The second toolbar needs an id of its own, because GetControlBar(AFX_IDW_TOOLBAR) is
        // expected to find the main toolbar.
        if (!m_wndRightBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_RIGHT, CRect(0, 0, 0, 0),
                                    AFX_IDW_TOOLBAR + 5) ||
            !m_wndRightBar.LoadToolBar(IDR_DVTEST_TB16))
            return -1;
        m_wndRightBar.EnableDocking(CBRS_ALIGN_RIGHT);
        DockControlBar(&m_wndRightBar, AFX_IDW_DOCKBAR_RIGHT);
    }
    return 0;
}

void CDvTestFrame::OnFrameCmd()
{
    ++Ev().nFrameCmd;
}

void CDvTestFrame::OnBarButton()
{
    ++Ev().nBarButton;
}

// Copies the printer name out of the shell command at the moment the command runs. The text
// "(none)" tells a missing command info apart from one whose printer name is empty.
void CDvTestFrame::OnFilePrintDirect()
{
    ++Ev().nPrintDirect;
    CCommandLineInfo* pInfo = AfxGetShellCommandInfo();
    Ev().strPrinter = pInfo != NULL ? pInfo->m_strPrinterName : CString("(none)");
}

// The text is set even when the pane is disabled. The pane then keeps its text while the control
// shows nothing, which IdleUpdateSetsIndicatorPanes checks with its last row.
void CDvTestFrame::OnUpdateIndicator(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(Ev().strIndicator);
    pCmdUI->Enable(Ev().bIndicatorEnable);
}

// ---- Fixture ------------------------------------------------------------------------------

namespace
{
// The narrow strings of the tests are GBK; control texts are read as UTF-16, so the expected side
// is converted before the two are compared.
std::wstring Wide(LPCTSTR lpsz)
{
    return AfxGbkToWide(lpsz);
}

// Asks the Windows control what it displays, where CStatusBar::GetPaneText gives the text the bar
// keeps. The two may differ on purpose, as for a disabled pane.
std::wstring StatusPaneText(HWND hWndBar, int nIndex)
{
    // The reply packs two values: the length is in the low word and the drawing type in the high
    // word, so using it whole would give a wrong length.
    int nLen = LOWORD(::SendMessageW(hWndBar, SB_GETTEXTLENGTHW, (WPARAM)nIndex, 0));
    // One place more than the length, for the terminator the control writes. An empty pane has
    // length 0, gets a buffer of one character, and the resize makes the result empty.
    std::wstring strText((size_t)nLen + 1, L'\0');
    ::SendMessageW(hWndBar, SB_GETTEXTW, (WPARAM)nIndex, reinterpret_cast<LPARAM>(&strText[0]));
    strText.resize((size_t)nLen);
    return strText;
}

// A rectangle of a child in its parent's client coordinates.
CRect ChildRect(CWnd* pChild)
{
    CRect rect;
    // These are screen coordinates; the mapping then treats the rectangle as two points and moves
    // both corners into the parent's client area. The layout test compares bars and view directly,
    // which works because they have the frame as their common parent.
    pChild->GetWindowRect(&rect);
    ::MapWindowPoints(NULL, ::GetParent(pChild->m_hWnd), reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// The file name prompter of the tests: answers from here instead of a dialog.
struct PromptAnswer
{
    // Refusing is the default, so a prompt that a test did not expect acts like a cancelled dialog
    // and yields no path.
    BOOL bAccept = FALSE;
    CString strPath;
    int nCalls = 0;
};

// Stands in for the file dialog. The context is the address of the fixture's m_prompt, registered
// in SetUp, so a test steers the answer by filling that member. On refusal rFileName is left as it
// came.
BOOL AnswerFileName(CString& rFileName, UINT, DWORD, BOOL, CDocTemplate*, void* pContext)
{
    PromptAnswer* pAnswer = static_cast<PromptAnswer*>(pContext);
    // Counted before the answer is looked at, so that refused prompts count as well.
    ++pAnswer->nCalls;
    if (!pAnswer->bAccept)
        return FALSE;
    rFileName = pAnswer->strPath;
    return TRUE;
}

// Goes through the wide API after converting from GBK, so Chinese file names do not depend on the
// system's code page. A directory of that name would count as existing too.
BOOL FileExists(const CString& strPath)
{
    return ::GetFileAttributesW(AfxGbkToWide(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What a saved test document holds.
void ReadSavedDocument(const CString& strPath, CString& strData, LONG& lValue)
{
    // Opens the file anew instead of asking the document, so the tests see what reached the disk.
    // The archive is declared after the file and is therefore destroyed before the file it reads
    // from.
    CFile file(strPath, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ar >> strData;
    ar >> lValue;
}

// Prepares an application, a template and scripted answers for message boxes and the file prompt,
// but opens no frame. Each test calls OpenFrame itself, which leaves it room to set Options first.
// The frame, view and document belong to the framework; the pointers here merely watch them.
class DocViewFixture : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    // Works with m_recorder, so it must end before the recorder does; TearDown resets it, and the
    // order of the members would see to it as well.
    std::unique_ptr<CModalAnswerScope> m_scope;
    CWinApp* m_pApp = nullptr;
    CSingleDocTemplate* m_pTemplate = nullptr;
    CDvTestDoc* m_pDoc = nullptr;
    CDvTestFrame* m_pFrame = nullptr;
    CDvTestView* m_pView = nullptr;
    // Kept beside m_pFrame because a window handle can still be tested with IsWindow after the
    // frame object behind it has gone.
    HWND m_hWndFrame = NULL;
    PromptAnswer m_prompt;
    AFX_PFNPROMPTFILENAME m_pfnOldPrompter = nullptr;

    void SetUp() override
    {
        // The record and the options are statics that outlive a test, so what the test before left
        // in them is cleared first.
        DocViewTest::ResetEvents();
        DocViewTest::Options() = DocViewTest::FrameOptions();
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        // The returned prompter is kept so that TearDown can put it back; m_prompt must live as
        // long as it is registered.
        m_pfnOldPrompter = AfxSetFileNamePrompter(&AnswerFileName, &m_prompt);
        m_pApp = new CWinApp("DocView测试");
        // Not added to the application, so the fixture owns the template and deletes it itself.
        m_pTemplate = new CSingleDocTemplate(IDR_DVTEST_FRAME, RUNTIME_CLASS(CDvTestDoc), RUNTIME_CLASS(CDvTestFrame),
                                             RUNTIME_CLASS(CDvTestView));
    }

    // Takes things down in the reverse order of their use: the open frame and its document refer
    // to the template and the application, so they go first. The message box scope ends last, so
    // that a box raised while closing would still be answered without a user.
    void TearDown() override
    {
        CloseFrame();
        delete m_pTemplate;
        delete m_pApp;
        AfxSetFileNamePrompter(m_pfnOldPrompter);
        m_scope.reset();
    }

    // A new document in its frame, as File New makes it.
    void OpenFrame()
    {
        // NULL asks for a new, empty document. View and frame are then found from the document:
        // its first view, and that view's parent frame.
        m_pDoc = static_cast<CDvTestDoc*>(m_pTemplate->OpenDocumentFile(NULL));
        ASSERT_NE(m_pDoc, nullptr);
        POSITION pos = m_pDoc->GetFirstViewPosition();
        m_pView = static_cast<CDvTestView*>(m_pDoc->GetNextView(pos));
        ASSERT_NE(m_pView, nullptr);
        m_pFrame = static_cast<CDvTestFrame*>(m_pView->GetParentFrame());
        ASSERT_NE(m_pFrame, nullptr);
        m_hWndFrame = m_pFrame->m_hWnd;
        // The idle message the frame posted to itself.
        WindowTest::DrainMessages();
    }

    // Can be called at any time, also when the frame was never opened or is closed already, and
    // leaves the fixture ready for another OpenFrame.
    void CloseFrame()
    {
        if (m_hWndFrame != NULL && ::IsWindow(m_hWndFrame))
        {
            // After a refused close the document is still modified. Clearing the flag and
            // destroying the window directly, without WM_CLOSE, ends it with no question about
            // saving.
            m_pDoc->SetModifiedFlag(FALSE);
            m_pFrame->DestroyWindow();
        }
        // Destroying the frame takes the view and the document with it, so none of these may be
        // used afterwards.
        m_hWndFrame = NULL;
        m_pFrame = nullptr;
        m_pView = nullptr;
        m_pDoc = nullptr;
        WindowTest::DrainMessages();
    }

    // Looks like a menu command: notification code 0 and no control handle. It is sent, not
    // posted, so the handler has finished when this returns.
    void Command(UINT nID) { ::SendMessageW(m_hWndFrame, WM_COMMAND, MAKEWPARAM(nID, 0), 0); }

    // The frame's client area made a known size.
    void SizeClient(int cx, int cy)
    {
        CRect rectWindow, rectClient;
        m_pFrame->GetWindowRect(&rectWindow);
        m_pFrame->GetClientRect(&rectClient);
        // SetWindowPos takes the outer size, so the share of borders, caption and menu is measured
        // and added. With a window of 800 x 600 and a client area of 784 x 520 that is 16 and 80,
        // and a wish for 640 x 420 sets 656 x 500.
        int cxFrame = rectWindow.Width() - rectClient.Width();
        int cyFrame = rectWindow.Height() - rectClient.Height();
        m_pFrame->SetWindowPos(NULL, 0, 0, cx + cxFrame, cy + cyFrame, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Called explicitly so that the bars are placed even if the size was already right and no
        // WM_SIZE came.
        m_pFrame->RecalcLayout();
    }
};
} // namespace

// ---- Structure ----------------------------------------------------------------------------

TEST_F(DocViewFixture, FrameMakesMenuBarsAndViewFromResources)
{
    OpenFrame();

    // The view joined the document and is the frame's active view.
    EXPECT_TRUE(m_pView->IsKindOf(RUNTIME_CLASS(CDvTestView)));
    EXPECT_EQ(m_pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(m_pView->GetDocument(), m_pDoc);
    EXPECT_EQ(m_pFrame->GetActiveView(), m_pView);
    EXPECT_EQ(m_pFrame->GetActiveDocument(), m_pDoc);
    EXPECT_EQ(m_pDoc->GetDocTemplate(), m_pTemplate);
    EXPECT_EQ(m_pTemplate->GetOnlyDocument(), m_pDoc);
    EXPECT_EQ(m_pDoc->GetViewCount(), 1);
    EXPECT_EQ(Ev().nInitialUpdate, 1);
    EXPECT_EQ(AfxGetMainWnd(), m_pFrame);
    EXPECT_TRUE(m_pFrame->IsWindowVisible());
    EXPECT_EQ(m_pView->GetParentFrame(), m_pFrame);

    // Title: the document's name from the template's string, then the frame's title.
    EXPECT_EQ(WindowTest::WideText(m_hWndFrame), L"测试文档 - DocView测试");
    EXPECT_EQ(CString(m_pDoc->GetTitle()), CString("测试文档"));

    // The menu of the resource.
    CMenu* pMenu = m_pFrame->GetMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->GetMenuItemCount(), 3u);
    CString strItem;
    pMenu->GetMenuString(1, strItem, MF_BYPOSITION);
    EXPECT_EQ(strItem, CString("测试(&T)"));
    EXPECT_EQ(m_pFrame->m_hMenuDefault, pMenu->GetSafeHmenu());

    // The toolbar of the resource: three buttons and a separator, the bitmap's images.
    CToolBar& toolBar = m_pFrame->m_wndToolBar;
    ASSERT_EQ(toolBar.GetCount(), 4);
    // The separator takes an index like a button, so the second real button is at 2 and the third
    // at 3.
    const UINT expectedIds[] = {ID_DVTEST_VIEWCMD, ID_SEPARATOR, ID_DVTEST_STATECMD, ID_DVTEST_NOHANDLER};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(toolBar.GetItemID(i), expectedIds[i]) << i;
    // The low byte holds the kind of the button; its states, such as disabled or checked, are in
    // the high word and would spoil the comparison.
    EXPECT_EQ(toolBar.GetButtonStyle(1) & 0xFF, (UINT)TBSTYLE_SEP);
    UINT nID, nStyle;
    int iImage;
    toolBar.GetButtonInfo(3, nID, nStyle, iImage);
    // Separators use up no image: the buttons at 0, 2 and 3 show the images 0, 1 and 2.
    EXPECT_EQ(iImage, 2);
    EXPECT_EQ(toolBar.GetImageSize(), CSize(16, 15));
    // The button is 7 pixels larger than its image in both directions: 16 + 7 = 23 and 15 + 7 =
    // 22.
    EXPECT_EQ(toolBar.GetButtonSize(), CSize(23, 22));
    EXPECT_EQ(toolBar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_TOOLBAR), &toolBar);

    // The status bar: a message pane and three indicators.
    CStatusBar& statusBar = m_pFrame->m_wndStatusBar;
    EXPECT_EQ(statusBar.GetCount(), 4);
    EXPECT_EQ(statusBar.CommandToIndex(ID_DVTEST_INDICATOR), 3);
    EXPECT_EQ(statusBar.GetPaneText(1), CString("CAP"));
    EXPECT_EQ(statusBar.GetPaneText(3), CString("行情"));
    EXPECT_EQ(m_pFrame->GetMessageBar(), &statusBar);
}

TEST_F(DocViewFixture, ToolbarClickReachesTheView)
{
    OpenFrame();
    CToolBar& toolBar = m_pFrame->m_wndToolBar;
    HWND hWndBar = toolBar.m_hWnd;

    // A click in the middle of the first button.
    CRect rect;
    toolBar.GetItemRect(0, &rect);
    ASSERT_FALSE(rect.IsRectEmpty());
    // Press and release are both sent to this point, because the control reports a click only if
    // the release falls on the button that was pressed.
    CPoint pt = rect.CenterPoint();
    ::SendMessageW(hWndBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(hWndBar, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    WindowTest::DrainMessages();
    EXPECT_EQ(Ev().nViewCmd, 1);

    // The command the button sends its parent, as the control sends it.
    ::SendMessageW(m_hWndFrame, WM_COMMAND, MAKEWPARAM(ID_DVTEST_VIEWCMD, BN_CLICKED),
                   reinterpret_cast<LPARAM>(hWndBar));
    // One from the real click and one from the message sent by hand.
    EXPECT_EQ(Ev().nViewCmd, 2);
    EXPECT_EQ(Ev().nDocCmd, 0);
    EXPECT_EQ(Ev().nFrameCmd, 0);
}

TEST_F(DocViewFixture, ToolTipsShowTheTipOfTheCommandsString)
{
    OpenFrame();
    struct Case
    {
        UINT nID;
        BOOL bAnswered;
        const wchar_t* pszTip;
    };
    const Case cases[] = {
        {ID_DVTEST_VIEWCMD, TRUE, L"视图命令"},
        {ID_DVTEST_STATECMD, TRUE, L"状态"},
        // A string without a tip part, and a command without a string.
        {ID_DVTEST_FRAMECMD, FALSE, L"unchanged"},
        {ID_DVTEST_NOHANDLER, FALSE, L"unchanged"},
    };
    for (const Case& c : cases)
    {
        // What the toolbar's tip window asks its owner.
        NMTTDISPINFOW info = {};
        info.hdr.hwndFrom = NULL;
        // Without the TTF_IDISHWND flag this is a plain id, here the command whose tip is wanted.
        info.hdr.idFrom = c.nID;
        info.hdr.code = TTN_GETDISPINFOW;
        // Filled beforehand so that a request nobody answered can be told from one answered with
        // an empty text.
        wcscpy(info.szText, L"unchanged");
        ::SendMessageW(m_hWndFrame, WM_NOTIFY, c.nID, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(info.szText, c.pszTip) << c.nID;
        if (c.bAnswered)
        {
            // The tip was written into the buffer inside the structure, so the asker depends on no
            // string of the frame's that might go away.
            EXPECT_EQ(info.lpszText, info.szText) << c.nID;
        }
    }
}

TEST_F(DocViewFixture, CommandsGoViewThenDocumentThenFrame)
{
    OpenFrame();
    struct Case
    {
        UINT nID;
        int nView, nDoc, nFrame, nBothInView, nBothInDoc;
    };
    const Case cases[] = {
        {ID_DVTEST_VIEWCMD, 1, 0, 0, 0, 0},
        {ID_DVTEST_DOCCMD, 0, 1, 0, 0, 0},
        {ID_DVTEST_FRAMECMD, 0, 0, 1, 0, 0},
        // The view comes first: the document never sees it.
        {ID_DVTEST_BOTHCMD, 0, 0, 0, 1, 0},
        {ID_DVTEST_NOHANDLER, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Each row states absolute counts, so the counts of the row before must not add up.
        DocViewTest::ResetEvents();
        Command(c.nID);
        EXPECT_EQ(Ev().nViewCmd, c.nView) << c.nID;
        EXPECT_EQ(Ev().nDocCmd, c.nDoc) << c.nID;
        EXPECT_EQ(Ev().nFrameCmd, c.nFrame) << c.nID;
        EXPECT_EQ(Ev().nBothInView, c.nBothInView) << c.nID;
        EXPECT_EQ(Ev().nBothInDoc, c.nBothInDoc) << c.nID;
    }

    // Without an active view the document is out of the route.
    m_pFrame->SetActiveView(NULL, FALSE);
    // The frame reaches the document by way of its active view. With none, the first command below
    // finds no handler, while the frame still gets its own.
    DocViewTest::ResetEvents();
    Command(ID_DVTEST_DOCCMD);
    Command(ID_DVTEST_FRAMECMD);
    EXPECT_EQ(Ev().nDocCmd, 0);
    EXPECT_EQ(Ev().nFrameCmd, 1);
}

TEST_F(DocViewFixture, AcceleratorsOfTheFrameRunCommands)
{
    OpenFrame();
    // Accelerator matching takes the Ctrl state from the thread's key table and not from the
    // message, so the test writes that table and restores the saved copy at the end.
    BYTE keys[256], saved[256];
    ASSERT_TRUE(::GetKeyboardState(saved));
    memcpy(keys, saved, sizeof(keys));

    MSG msg = {};
    msg.hwnd = m_pView->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'K';
    msg.lParam = 0x00250001;

    // Without Ctrl: no accelerator.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_FALSE(m_pApp->PreTranslateMessage(&msg));
    WindowTest::DrainMessages();
    EXPECT_EQ(Ev().nViewCmd, 0);

    // Ctrl+K goes to the view, F7 to the frame.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(keys);
    EXPECT_TRUE(m_pApp->PreTranslateMessage(&msg));
    // Ctrl has to be up again before F7, since an accelerator without Ctrl does not match while
    // the key is held.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    ::SetKeyboardState(keys);
    msg.wParam = VK_F7;
    msg.lParam = 0x00410001;
    EXPECT_TRUE(m_pApp->PreTranslateMessage(&msg));
    WindowTest::DrainMessages();
    ::SetKeyboardState(saved);
    EXPECT_EQ(Ev().nViewCmd, 1);
    EXPECT_EQ(Ev().nFrameCmd, 1);
}

// ---- Idle and menu updates ----------------------------------------------------------------

TEST_F(DocViewFixture, IdleUpdateEnablesAndChecksToolbarButtons)
{
    OpenFrame();
    CToolBar& toolBar = m_pFrame->m_wndToolBar;
    int nState = toolBar.CommandToIndex(ID_DVTEST_STATECMD);
    ASSERT_EQ(nState, 2);
    struct Case
    {
        BOOL bEnable;
        int nCheck;
    };
    // The rows walk from state to state, so each must also remove what the one before left: going
    // from {FALSE, 1} to {TRUE, 2} has to take away both disabled and checked. The last row
    // returns to a plain button.
    const Case cases[] = {{TRUE, 0}, {TRUE, 1}, {FALSE, 1}, {TRUE, 2}, {FALSE, 0}, {TRUE, 0}};
    for (const Case& c : cases)
    {
        Ev().bStateEnable = c.bEnable;
        Ev().nStateCheck = c.nCheck;
        // The count 0 marks the first idle round, the one in which MFC updates the command UI.
        m_pApp->OnIdle(0);
        UINT nStyle = toolBar.GetButtonStyle(nState);
        EXPECT_EQ((nStyle & TBBS_DISABLED) != 0, !c.bEnable) << c.bEnable << c.nCheck;
        EXPECT_EQ((nStyle & TBBS_CHECKED) != 0, c.nCheck == 1) << c.bEnable << c.nCheck;
        EXPECT_EQ((nStyle & TBBS_INDETERMINATE) != 0, c.nCheck == 2) << c.bEnable << c.nCheck;
        // The control shows the same.
        EXPECT_EQ(::SendMessageW(toolBar.m_hWnd, TB_ISBUTTONENABLED, ID_DVTEST_STATECMD, 0) != 0, c.bEnable);
        EXPECT_EQ(::SendMessageW(toolBar.m_hWnd, TB_ISBUTTONCHECKED, ID_DVTEST_STATECMD, 0) != 0, c.nCheck == 1);
    }
    // A button nobody handles goes grey; one the view handles stays enabled.
    EXPECT_TRUE(toolBar.GetButtonStyle(toolBar.CommandToIndex(ID_DVTEST_NOHANDLER)) & TBBS_DISABLED);
    EXPECT_FALSE(toolBar.GetButtonStyle(0) & TBBS_DISABLED);
    // The ids, images and places stay as they were.
    EXPECT_EQ(toolBar.GetItemID(nState), (UINT)ID_DVTEST_STATECMD);
    UINT nID, nStyle;
    int iImage;
    toolBar.GetButtonInfo(nState, nID, nStyle, iImage);
    EXPECT_EQ(iImage, 1);
}

TEST_F(DocViewFixture, MenuPopupUpdatesItemsThroughCmdUI)
{
    OpenFrame();
    CMenu* pMenu = m_pFrame->GetMenu();
    ASSERT_NE(pMenu, nullptr);
    CMenu* pTest = pMenu->GetSubMenu(1);
    ASSERT_NE(pTest, nullptr);
    HMENU hTest = pTest->GetSafeHmenu();
    // Reads the flags from the menu itself at the time of the call, so it can be used again after
    // each simulated popup.
    auto state = [hTest](UINT nID) { return ::GetMenuState(hTest, nID, MF_BYCOMMAND); };

    Ev().bStateEnable = FALSE;
    // In the message that follows, the low word of the last parameter is the popup's position in
    // the menu bar, and FALSE says that it is not the window menu.
    Ev().nStateCheck = 1;
    ::SendMessageW(m_hWndFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hTest), MAKELPARAM(1, FALSE));
    EXPECT_FALSE(state(ID_DVTEST_VIEWCMD) & MF_GRAYED);
    EXPECT_FALSE(state(ID_DVTEST_FRAMECMD) & MF_GRAYED);
    EXPECT_TRUE(state(ID_DVTEST_NOHANDLER) & MF_GRAYED);
    EXPECT_TRUE(state(ID_DVTEST_STATECMD) & MF_GRAYED);
    EXPECT_TRUE(state(ID_DVTEST_STATECMD) & MF_CHECKED);

    // A command its update handler disables does not run from the menu.
    Command(ID_DVTEST_STATECMD);
    EXPECT_EQ(Ev().nStateCmd, 0);
    Ev().bStateEnable = TRUE;
    Command(ID_DVTEST_STATECMD);
    EXPECT_EQ(Ev().nStateCmd, 1);

    // Without automatic enabling the items without handlers stay as they are.
    m_pFrame->m_bAutoMenuEnable = FALSE;
    ::EnableMenuItem(hTest, ID_DVTEST_NOHANDLER, MF_BYCOMMAND | MF_ENABLED);
    // The first popup had greyed the item without a handler, so it was enabled by hand just above;
    // the next popup must leave it so. The state item has a handler and must still follow these
    // new values.
    Ev().bStateEnable = TRUE;
    Ev().nStateCheck = 0;
    ::SendMessageW(m_hWndFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hTest), MAKELPARAM(1, FALSE));
    EXPECT_FALSE(state(ID_DVTEST_NOHANDLER) & MF_GRAYED);
    EXPECT_FALSE(state(ID_DVTEST_STATECMD) & (MF_GRAYED | MF_CHECKED));

    // The View menu shows which bars are up.
    HMENU hView = pMenu->GetSubMenu(2)->GetSafeHmenu();
    // The last argument asks for the change at once instead of later, so the popup opened next
    // already finds the toolbar hidden.
    m_pFrame->ShowControlBar(&m_pFrame->m_wndToolBar, FALSE, FALSE);
    ::SendMessageW(m_hWndFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hView), MAKELPARAM(2, FALSE));
    EXPECT_FALSE(::GetMenuState(hView, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(hView, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
}

// ---- Status bar ---------------------------------------------------------------------------

TEST_F(DocViewFixture, StatusBarShowsMessageTexts)
{
    OpenFrame();
    CStatusBar& statusBar = m_pFrame->m_wndStatusBar;
    HWND hWndBar = statusBar.m_hWnd;

    // The idle message once the frame ran.
    EXPECT_EQ(statusBar.GetPaneText(0), CString("就绪"));
    EXPECT_EQ(StatusPaneText(hWndBar, 0), L"就绪");

    struct Case
    {
        UINT nID;
        LPCTSTR lpszText; // set as text when nID is 0
        LPCTSTR lpszExpected;
    };
    // A row with id 0 uses the overload that takes a text, the others the one that takes a string
    // id. The row without a string comes after one that filled the pane, so its empty result shows
    // that the old text was cleared and not left standing.
    const Case cases[] = {
        {0, "正在接收数据", "正在接收数据"},
        // A command's prompt is its string up to the '\n'.
        {ID_DVTEST_VIEWCMD, NULL, "执行视图命令"},
        {ID_DVTEST_FRAMECMD, NULL, "执行框架命令"},
        {AFX_IDS_IDLEMESSAGE, NULL, "就绪"},
        {ID_DVTEST_NOHANDLER, NULL, ""},
    };
    for (const Case& c : cases)
    {
        if (c.nID == 0)
            m_pFrame->SetMessageText(c.lpszText);
        else
            m_pFrame->SetMessageText(c.nID);
        EXPECT_EQ(statusBar.GetPaneText(0), CString(c.lpszExpected)) << c.nID;
        EXPECT_EQ(StatusPaneText(hWndBar, 0), Wide(c.lpszExpected)) << c.nID;
    }

    // Going over menu items shows their prompts; closing the menu brings back the idle message.
    ::SendMessageW(m_hWndFrame, WM_MENUSELECT, MAKEWPARAM(ID_DVTEST_STATECMD, MF_STRING),
                   reinterpret_cast<LPARAM>(m_pFrame->GetMenu()->GetSafeHmenu()));
    // The next message has the flags 0xFFFF and no menu handle, which is how Windows says that the
    // menu was closed.
    EXPECT_EQ(statusBar.GetPaneText(0), CString("切换状态"));
    ::SendMessageW(m_hWndFrame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(statusBar.GetPaneText(0), CString("就绪"));

    // The bar's window text is its message pane.
    statusBar.SetWindowText("买入开仓");
    EXPECT_EQ(statusBar.GetPaneText(0), CString("买入开仓"));
    CString strWindowText;
    statusBar.GetWindowText(strWindowText);
    EXPECT_EQ(strWindowText, CString("买入开仓"));
}

TEST_F(DocViewFixture, IdleUpdateSetsIndicatorPanes)
{
    OpenFrame();
    CStatusBar& statusBar = m_pFrame->m_wndStatusBar;
    HWND hWndBar = statusBar.m_hWnd;
    BYTE keys[256], saved[256];
    ASSERT_TRUE(::GetKeyboardState(saved));
    // A copy is changed so that apart from Caps Lock the keys stay as they are, and the saved
    // table can be put back unchanged.
    memcpy(keys, saved, sizeof(keys));

    struct Case
    {
        BOOL bCapsOn;
        LPCTSTR lpszIndicator;
        BOOL bIndicatorEnable;
    };
    const Case cases[] = {{TRUE, "IF2406 3850.2", TRUE}, {FALSE, "螺纹钢 3721", TRUE}, {TRUE, "停牌", FALSE}};
    for (const Case& c : cases)
    {
        // Whether Caps Lock is on is the lowest bit of its entry; the highest bit would mean that
        // the key is held down.
        keys[VK_CAPITAL] = c.bCapsOn ? 0x01 : 0x00;
        ::SetKeyboardState(keys);
        Ev().strIndicator = c.lpszIndicator;
        Ev().bIndicatorEnable = c.bIndicatorEnable;
        m_pApp->OnIdle(0);
        // The caps pane shows its name only while the key is on; its text stays.
        EXPECT_EQ((statusBar.GetPaneStyle(1) & SBPS_DISABLED) == 0, c.bCapsOn);
        EXPECT_EQ(StatusPaneText(hWndBar, 1), c.bCapsOn ? std::wstring(L"CAP") : std::wstring());
        EXPECT_EQ(statusBar.GetPaneText(1), CString("CAP"));
        EXPECT_EQ(statusBar.GetPaneText(3), CString(c.lpszIndicator));
        // In the last row the bar still returns "停牌" from GetPaneText while the control shows an
        // empty pane.
        EXPECT_EQ(StatusPaneText(hWndBar, 3), c.bIndicatorEnable ? Wide(c.lpszIndicator) : std::wstring());
    }
    ::SetKeyboardState(saved);
}

// ---- Title, document and views ------------------------------------------------------------

TEST_F(DocViewFixture, TitleFollowsTheDocument)
{
    OpenFrame();
    m_pDoc->SetTitle("橡胶 主力");
    EXPECT_EQ(WindowTest::WideText(m_hWndFrame), L"橡胶 主力 - DocView测试");
    TempFolder folder;
    // The path is just a name here, no file is written. FALSE keeps it out of the list of recent
    // files.
    m_pDoc->SetPathName(folder.File("期货页面.dvt"), FALSE);
    EXPECT_EQ(CString(m_pDoc->GetTitle()), CString("期货页面.dvt"));
    EXPECT_EQ(WindowTest::WideText(m_hWndFrame), L"期货页面.dvt - DocView测试");
    EXPECT_EQ(CString(m_pDoc->GetPathName()), folder.File("期货页面.dvt"));
}

TEST_F(DocViewFixture, UpdateAllViewsSkipsTheSender)
{
    OpenFrame();
    // A second view of the same document in the frame.
    CCreateContext context;
    // The context tells CreateView which class to make and which document the new view joins.
    context.m_pCurrentDoc = m_pDoc;
    context.m_pNewViewClass = RUNTIME_CLASS(CDvTestView);
    // The first pane id belongs to the view the frame already has, so the second view takes the
    // next one.
    CWnd* pSecond = m_pFrame->CreateView(&context, AFX_IDW_PANE_FIRST + 1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(m_pDoc->GetViewCount(), 2);

    // Opening the views may have caused updates of its own; the list has to start empty for the
    // sizes below to hold.
    Ev().updatedViews.clear();
    // The view given as sender is left out, so of two views one is updated. With NULL below nobody
    // is left out and both are.
    m_pDoc->UpdateAllViews(m_pView, 7);
    ASSERT_EQ(Ev().updatedViews.size(), 1u);
    EXPECT_EQ(Ev().updatedViews[0], pSecond);
    Ev().updatedViews.clear();
    m_pDoc->UpdateAllViews(NULL);
    EXPECT_EQ(Ev().updatedViews.size(), 2u);

    // A view that goes leaves its document; the document stays while a view is left.
    pSecond->DestroyWindow();
    EXPECT_EQ(m_pDoc->GetViewCount(), 1);
    EXPECT_EQ(Ev().nDocsDeleted, 0);
}

// ---- Closing ------------------------------------------------------------------------------

TEST_F(DocViewFixture, ClosingAsksSaveModified)
{
    TempFolder folder;
    struct Case
    {
        int nAnswer;
        BOOL bHasPath;       // the document has a file already
        BOOL bPromptAccepts; // the file name prompt (no file yet) gives a name
        BOOL bClosed;
        BOOL bSaved;
    };
    // Yes with a path saves straight to it; Yes without one depends on the file prompt, and a
    // refused prompt stops the close just as Cancel does. No closes and drops the changes.
    const Case cases[] = {
        {IDNO, FALSE, FALSE, TRUE, FALSE},   {IDCANCEL, FALSE, FALSE, FALSE, FALSE},
        {IDYES, TRUE, FALSE, TRUE, TRUE},    {IDYES, FALSE, TRUE, TRUE, TRUE},
        {IDYES, FALSE, FALSE, FALSE, FALSE}, {IDCANCEL, TRUE, FALSE, FALSE, FALSE},
    };
    int nCase = 0;
    for (const Case& c : cases)
    {
        ++nCase;
        OpenFrame();
        // The record is not reset between rows, so deletions are counted as a difference.
        int nDeletedBefore = Ev().nDocsDeleted;
        // The rows share one folder, and the fourth leaves "新建.dvt" behind. The file is deleted
        // before each row, or the fifth, which must not save, would find it there.
        CString strPath = folder.File(c.bHasPath ? "已有.dvt" : "新建.dvt");
        ::DeleteFileW(AfxGbkToWide(strPath).c_str());
        if (c.bHasPath)
        {
            // A document read from its file earlier.
            m_pDoc->m_strData = "旧内容";
            m_pDoc->m_nValue = 1;
            ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath));
            m_pDoc->SetPathName(strPath, FALSE);
        }
        m_pDoc->m_strData = "螺纹钢 3850";
        // Differs from row to row, so content from another row cannot pass for this one's: the
        // third row must store 3853.
        m_pDoc->m_nValue = 3850 + nCase;
        m_pDoc->SetModifiedFlag();
        // A document with a file is asked about by its full path, a new one by its title.
        CString strName = c.bHasPath ? CString(m_pDoc->GetPathName()) : CString("测试文档");
        m_prompt = PromptAnswer();
        m_prompt.bAccept = c.bPromptAccepts;
        m_prompt.strPath = strPath;
        m_recorder.m_boxes.clear();
        // One answer for the one question expected.
        m_recorder.m_boxAnswers = {c.nAnswer};

        ::SendMessageW(m_hWndFrame, WM_CLOSE, 0, 0);
        WindowTest::DrainMessages();

        // One question, naming the file (or the document's title).
        ASSERT_EQ(m_recorder.m_boxes.size(), 1u) << nCase;
        EXPECT_EQ(m_recorder.m_boxes[0].m_strText, CString("是否保存对 ") + strName + " 的更改?") << nCase;
        // The mask leaves the set of buttons and drops icon and default button flags.
        EXPECT_EQ(m_recorder.m_boxes[0].m_nType & MB_TYPEMASK, (UINT)MB_YESNOCANCEL) << nCase;
        EXPECT_EQ(m_prompt.nCalls, c.nAnswer == IDYES && !c.bHasPath ? 1 : 0) << nCase;

        EXPECT_EQ(::IsWindow(m_hWndFrame) == FALSE, c.bClosed) << nCase;
        EXPECT_EQ(Ev().nDocsDeleted - nDeletedBefore, c.bClosed ? 1 : 0) << nCase;
        // A document with a path had its file written before the close, so that file exists
        // whatever the answer was.
        EXPECT_EQ(FileExists(strPath) != FALSE, c.bSaved || c.bHasPath) << nCase;
        if (c.bSaved || c.bHasPath)
        {
            // Saved: the new content; not saved: the file as it was.
            CString strData;
            LONG lValue = 0;
            ReadSavedDocument(strPath, strData, lValue);
            EXPECT_EQ(strData, CString(c.bSaved ? "螺纹钢 3850" : "旧内容")) << nCase;
            // The third row saves and finds 3853; the sixth is cancelled and still finds the 1
            // written before the close.
            EXPECT_EQ(lValue, c.bSaved ? 3850 + nCase : 1) << nCase;
        }
        if (c.bClosed)
        {
            // The window is gone and Windows may give its handle value to another one, so it must
            // not stay here for CloseFrame to test.
            m_hWndFrame = NULL;
            m_pDoc = nullptr;
        }
        else
        {
            // Still open and still modified.
            EXPECT_TRUE(m_pDoc->IsModified()) << nCase;
            // Nothing has closed this frame, and the next row opens its own.
            CloseFrame();
        }
    }
}

TEST_F(DocViewFixture, UnmodifiedDocumentClosesWithoutAsking)
{
    OpenFrame();
    m_pDoc->SetModifiedFlag(FALSE);
    ::SendMessageW(m_hWndFrame, WM_CLOSE, 0, 0);
    WindowTest::DrainMessages();
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_FALSE(::IsWindow(m_hWndFrame));
    EXPECT_EQ(Ev().nDocsDeleted, 1);
    // The main window went: the thread's main window is gone too.
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
    m_hWndFrame = NULL;
    m_pDoc = nullptr;
}

TEST_F(DocViewFixture, OpeningAnotherDocumentReusesTheFrame)
{
    TempFolder folder;
    OpenFrame();
    CString strPath = folder.File("页面一.dvt");
    m_pDoc->m_strData = "沪深300";
    m_pDoc->m_nValue = 300;
    ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath));
    EXPECT_FALSE(m_pDoc->IsModified());
    m_pDoc->m_strData = "changed";
    m_pDoc->SetModifiedFlag();

    // Another file: the old content may go (No), the same document and frame read it.
    m_recorder.m_boxAnswers = {IDNO};
    // The template has its one document already and loads into it. Because that document is
    // modified, the save question comes first and takes the IDNO set above.
    CDocument* pOpened = m_pTemplate->OpenDocumentFile(strPath);
    EXPECT_EQ(pOpened, m_pDoc);
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_pDoc->m_strData, CString("沪深300"));
    EXPECT_EQ(m_pDoc->m_nValue, 300);
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_EQ(m_pView->GetParentFrame(), m_pFrame);
    EXPECT_EQ(WindowTest::WideText(m_hWndFrame), L"页面一.dvt - DocView测试");

    // A file that does not open: a message, the document as it was.
    m_recorder.m_boxes.clear();
    // The document is unmodified at this point, so no save question is due and the single box
    // counted below is the message about the file.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(folder.File("没有.dvt")), nullptr);
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_pDoc->m_strData, CString("沪深300"));
    EXPECT_TRUE(::IsWindow(m_hWndFrame));
}

TEST_F(DocViewFixture, FailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    OpenFrame();
    CString strPath = folder.File("保留.dvt");
    m_pDoc->m_strData = "第一版";
    m_pDoc->m_nValue = 1;
    ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath));

    m_pDoc->m_strData = "第二版";
    m_pDoc->m_nValue = 2;
    m_pDoc->SetModifiedFlag();
    Ev().bFailStore = TRUE;
    m_recorder.m_boxes.clear();
    // The exception thrown in Serialize does not reach the caller: the save reports it in a box
    // and returns FALSE.
    EXPECT_FALSE(m_pDoc->OnSaveDocument(strPath));
    Ev().bFailStore = FALSE;
    // The user was told, the file is the old one whole, no temporary file is left.
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_TRUE(m_pDoc->IsModified());
    CString strData;
    LONG lValue = 0;
    ReadSavedDocument(strPath, strData, lValue);
    EXPECT_EQ(strData, CString("第一版"));
    EXPECT_EQ(lValue, 1);
    WIN32_FIND_DATAW data;
    // The pattern also matches the entries "." and "..", which are directories and are left out of
    // the count.
    HANDLE hFind = ::FindFirstFileW((folder.Wide() + L"\\*").c_str(), &data);
    int nFiles = 0;
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++nFiles;
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    // The one file is the saved document itself; a temporary file left behind would make it 2.
    EXPECT_EQ(nFiles, 1);
}

// ---- Layout -------------------------------------------------------------------------------

TEST_F(DocViewFixture, RecalcLayoutPutsBarsOnTheEdgesAndTheViewInTheRest)
{
    // Has to come before OpenFrame, because the frame decides about its side bars while it is
    // created.
    DocViewTest::Options().bSideBars = TRUE;
    OpenFrame();
    SizeClient(640, 420);
    CRect rectClient;
    m_pFrame->GetClientRect(&rectClient);
    ASSERT_EQ(rectClient.Size(), CSize(640, 420));

    CRect rectTool = ChildRect(&m_pFrame->m_wndToolBar);
    CRect rectStatus = ChildRect(&m_pFrame->m_wndStatusBar);
    CRect rectDialog = ChildRect(&m_pFrame->m_wndDialogBar);
    CRect rectRight = ChildRect(&m_pFrame->m_wndRightBar);
    CRect rectView = ChildRect(m_pView);

    // Fonts and system settings change the thickness of the bars, so the bars are asked and the
    // expected rectangles worked out from the replies. A size of 0 would make the comparisons
    // below say nothing, hence the assertions.
    int cyTool = m_pFrame->m_wndToolBar.CalcFixedLayout(TRUE, TRUE).cy;
    int cyStatus = m_pFrame->m_wndStatusBar.CalcFixedLayout(TRUE, TRUE).cy;
    int cxDialog = m_pFrame->m_wndDialogBar.GetDefaultSize().cx;
    // The second argument is FALSE for a vertical layout, as this bar stands at the right edge.
    int cxRight = m_pFrame->m_wndRightBar.CalcFixedLayout(TRUE, FALSE).cx;
    ASSERT_GT(cyTool, 0);
    ASSERT_GT(cyStatus, 0);
    ASSERT_GT(cxDialog, 0);
    ASSERT_GT(cxRight, 0);

    // The status bar (never docked) is outermost at the bottom; the top bar spans the width.
    EXPECT_EQ(rectStatus, CRect(0, 420 - cyStatus, 640, 420));
    EXPECT_EQ(rectTool, CRect(0, 0, 640, cyTool));
    // The side bars between them.
    EXPECT_EQ(rectDialog, CRect(0, cyTool, cxDialog, 420 - cyStatus));
    EXPECT_EQ(rectRight, CRect(640 - cxRight, cyTool, 640, 420 - cyStatus));
    // The view takes the rest exactly.
    EXPECT_EQ(rectView, CRect(cxDialog, cyTool, 640 - cxRight, 420 - cyStatus));
    // The vertical toolbar stacks its buttons.
    CRect rectFirst, rectSecond;
    m_pFrame->m_wndRightBar.GetItemRect(0, &rectFirst);
    m_pFrame->m_wndRightBar.GetItemRect(2, &rectSecond);
    EXPECT_GT(rectSecond.top, rectFirst.top);
    EXPECT_EQ(rectSecond.left, rectFirst.left);

    // A new size: the bars follow the edges.
    SizeClient(500, 300);
    EXPECT_EQ(ChildRect(&m_pFrame->m_wndStatusBar), CRect(0, 300 - cyStatus, 500, 300));
    EXPECT_EQ(ChildRect(m_pView), CRect(cxDialog, cyTool, 500 - cxRight, 300 - cyStatus));

    // A hidden bar gives its room to the view (through the View menu's command).
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(m_pFrame->m_wndToolBar.IsVisible());
    // Without the toolbar the top of the view and of the side bars moves to 0; the bottom stays
    // above the status bar.
    EXPECT_EQ(ChildRect(m_pView), CRect(cxDialog, 0, 500 - cxRight, 300 - cyStatus));
    EXPECT_EQ(ChildRect(&m_pFrame->m_wndDialogBar), CRect(0, 0, cxDialog, 300 - cyStatus));
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_EQ(ChildRect(m_pView), CRect(cxDialog, 0, 500 - cxRight, 300));
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(m_pFrame->m_wndToolBar.IsVisible());
    // The top is back below the toolbar, but the bottom is still 300 because the status bar
    // remains hidden.
    EXPECT_EQ(ChildRect(m_pView), CRect(cxDialog, cyTool, 500 - cxRight, 300));
}

TEST_F(DocViewFixture, BarsPaintTheButtonFaceBehindTheirItems)
{
    OpenFrame();
    SizeClient(500, 300);
    CToolBar& toolBar = m_pFrame->m_wndToolBar;
    CRect rectBar;
    toolBar.GetClientRect(&rectBar);
    CRect rectLast;
    toolBar.GetItemRect(toolBar.GetCount() - 1, &rectLast);
    // Makes sure there is bare bar beyond the last button: the samples below lie 10 pixels right
    // of it and 5 pixels before the bar's end.
    ASSERT_LT(rectLast.right + 20, rectBar.right);

    // Drawn as the screen shows it, over a colour nothing paints.
    const COLORREF crUnpainted = RGB(255, 0, 255);
    // The canvas has the size of the client area and the window is printed without its frame, so
    // item rectangles fit the canvas with no shift.
    CDibCanvas canvas(rectBar.Width(), rectBar.Height(), crUnpainted);
    ASSERT_TRUE(::PrintWindow(toolBar.m_hWnd, canvas.m_dc.GetSafeHdc(), PW_CLIENTONLY));
    COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
    // Beyond the buttons, and between the frame's view and the bar's edge.
    EXPECT_EQ(canvas.Pixel(rectBar.right - 5, rectBar.Height() / 2), crFace);
    EXPECT_EQ(canvas.Pixel(rectLast.right + 10, 1), crFace);
    // Not one pixel of the filler colour is left, so the bar covered its whole client area.
    EXPECT_EQ(canvas.CountColor(crUnpainted), 0);
    // The first button's picture: the red of the bitmap in the middle.
    CRect rectFirst;
    toolBar.GetItemRect(0, &rectFirst);
    // A loose bound: a button has 23 x 22 = 506 pixels, and the picture need not be matched
    // exactly.
    EXPECT_GT(canvas.CountColor(RGB(255, 0, 0), &rectFirst), 50);
}

TEST_F(DocViewFixture, DialogBarIsADockedChildThatCommandsTheFrame)
{
    DocViewTest::Options().bSideBars = TRUE;
    OpenFrame();
    CDialogBar& bar = m_pFrame->m_wndDialogBar;
    DWORD dwStyle = bar.GetStyle();
    // The popup template became a child.
    EXPECT_TRUE(dwStyle & WS_CHILD);
    EXPECT_FALSE(dwStyle & WS_POPUP);
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole value is compared; a
    // border alone would not make a caption.
    EXPECT_FALSE((dwStyle & WS_CAPTION) == WS_CAPTION);
    EXPECT_EQ(bar.GetParent(), m_pFrame);
    EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_DIALOGBAR);
    // Its size is the template's.
    CRect rectDialogUnits(0, 0, 60, 80);
    ::MapDialogRect(bar.m_hWnd, &rectDialogUnits);
    // The 60 x 80 are dialog units; MapDialogRect turns them into pixels with the bar's own font,
    // so the check holds for different fonts and resolutions.
    EXPECT_EQ(bar.GetDefaultSize(), rectDialogUnits.Size());

    // A button of the bar commands the frame.
    HWND hWndButton = ::GetDlgItem(bar.m_hWnd, IDC_DVTEST_BARBUTTON);
    ASSERT_NE(hWndButton, (HWND)NULL);
    ::SendMessageW(hWndButton, BM_CLICK, 0, 0);
    WindowTest::DrainMessages();
    // The button notifies the bar, which is its parent; the count shows that the command travelled
    // on to CDvTestFrame::OnBarButton.
    EXPECT_EQ(Ev().nBarButton, 1);

    // At idle a button without a handler goes grey, the one with a handler stays.
    m_pApp->OnIdle(0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, IDC_DVTEST_BARORPHAN)));
    EXPECT_TRUE(::IsWindowEnabled(hWndButton));
    // No message map here has an entry for the edit control either, yet it stays enabled: greying
    // for want of a handler is meant for buttons.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, IDC_DVTEST_BAREDIT)));
}
