// Property sheets with three pages made from the test program's templates:
// the order in which pages are made, activated and left, the data exchange
// on a page change (a page that refuses bad input keeps the focus), the
// standard buttons, modal sheets answered by the modal seam, wizards, and
// the resizable sheet, page and dialog whose anchored controls must stay
// where their rules say after every resize.
#include "PropertySheet.h"
#include "PropertySheetTestIds.h"
#include "SizingDialog.h"
#include "SizingPropSheet.h"
#include "DialogTestSupport.h"
#include "FrameworkIds.h"
#include "ModalAnswerer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace DialogTestSupport;

namespace
{

// Entries have the form page name, colon, event, such as "order:kill". All pages of a test write
// to the same log, so one comparison checks the order across pages.
typedef std::vector<std::string> EventLog;

// A page that writes what the sheet does to it into a shared log.
template <class TBase>
class CEventPage : public TBase
{
public:
    CEventPage(UINT nIDTemplate, const char* pszName, EventLog* pLog, UINT nIDCaption = 0)
        : TBase(nIDTemplate, nIDCaption), m_strName(pszName), m_pLog(pLog)
    {
    }

    std::string m_strName;
    EventLog* m_pLog;
    // Answers a test can switch. Setting one to FALSE makes the page refuse, but the event is
    // logged first, so a refused call still leaves its entry.
    BOOL m_bAllowSetActive = TRUE;
    BOOL m_bAllowCancel = TRUE;
    BOOL m_bAllowApply = TRUE;
    // What OnWizardNext returns. A template id sends the wizard to the page made from that
    // template instead of the following one.
    LRESULT m_nWizardNext = 0;
    std::function<void(CEventPage*)> m_fnInit; // rules of a resizable page

    void Log(const char* pszEvent) { m_pLog->push_back(m_strName + ":" + pszEvent); }

    BOOL OnInitDialog() override
    {
        Log("init");
        BOOL bResult = TBase::OnInitDialog();
        // Called after the base initialisation. The page's controls exist by now, which
        // AddListPageRules needs because it dereferences the result of GetDlgItem.
        if (m_fnInit)
            m_fnInit(this);
        return bResult;
    }
    BOOL OnSetActive() override
    {
        Log("set");
        return m_bAllowSetActive && TBase::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        // The base call comes first because its data exchange decides the entry: "kill" when the
        // page may be left, "refuse" when a field failed its check.
        BOOL bResult = TBase::OnKillActive();
        Log(bResult ? "kill" : "refuse");
        return bResult;
    }
    BOOL OnApply() override
    {
        Log("apply");
        return m_bAllowApply && TBase::OnApply();
    }
    void OnOK() override { Log("ok"); }
    void OnReset() override
    {
        Log("reset");
        TBase::OnReset();
    }
    BOOL OnQueryCancel() override
    {
        Log("querycancel");
        return m_bAllowCancel;
    }
    LRESULT OnWizardNext() override
    {
        Log("next");
        return m_nWizardNext;
    }
    BOOL OnWizardFinish() override
    {
        Log("finish");
        return TRUE;
    }
    // Derived pages override ExchangeFields, not this method. The same field list serves both
    // directions: members to controls when the page is shown, controls to members when it is left.
    void DoDataExchange(CDataExchange* pDX) override { ExchangeFields(pDX); }
    virtual void ExchangeFields(CDataExchange*) {}
};

typedef CEventPage<CPropertyPage> CPlainPage;
typedef CEventPage<cdxCSizingPropPage> CSizingPage;

// The order page: a code and a number of lots between 1 and 100.
class COrderTestPage : public CPlainPage
{
public:
    explicit COrderTestPage(EventLog* pLog) : CPlainPage(IDD_PSTEST_ORDER, "order", pLog) {}
    CString m_strCode = "CU2405";
    int m_nLots = 1;
    void ExchangeFields(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_PS_CODE, m_strCode);
        DDX_Text(pDX, IDC_PS_LOTS, m_nLots);
        // Has to follow the exchange of the lots field directly, because a failed check puts the
        // focus into the control exchanged last. With 500 typed, the user gets the range message
        // and lands in the lots field.
        DDV_MinMaxInt(pDX, m_nLots, 1, 100);
    }
};

// One text field without a range check, so this page can be left with any note typed in.
class CQueryTestPage : public CPlainPage
{
public:
    explicit CQueryTestPage(EventLog* pLog) : CPlainPage(IDD_PSTEST_QUERY, "query", pLog) {}
    CString m_strNote;
    void ExchangeFields(CDataExchange* pDX) override { DDX_Text(pDX, IDC_PS_NOTE, m_strNote); }
};

// The anchor rules of the resizable page.
void AddListPageRules(cdxCSizingPropPage* pPage)
{
    // The first mode is horizontal, the second vertical. IDC_PS_FIXED gets no rule on purpose, as
    // the control that must not move; the resize test counts the seven rules added here and checks
    // that it stays.
    pPage->AddSzControl(IDC_PS_LIST, cdxCDynamicControlsManager::mdResize, cdxCDynamicControlsManager::mdResize);
    pPage->AddSzControl(IDC_PS_BUTTON1, cdxCDynamicControlsManager::mdRepos, cdxCDynamicControlsManager::mdNone);
    pPage->AddSzControl(IDC_PS_BUTTON2, cdxCDynamicControlsManager::mdRepos, cdxCDynamicControlsManager::mdNone);
    pPage->AddSzControl(IDC_PS_BOTTOM, cdxCDynamicControlsManager::mdNone, cdxCDynamicControlsManager::mdRepos);
    pPage->AddSzControl(IDC_PS_STRETCH, cdxCDynamicControlsManager::mdResize, cdxCDynamicControlsManager::mdRepos);
    pPage->AddSzControl(IDC_PS_CENTER, cdxCDynamicControlsManager::mdRelative, cdxCDynamicControlsManager::mdRepos);
    // Percentages of the size change for the left, right, top and bottom edge. If the page grows
    // by 120 x 80, the right edge moves by 60 and the bottom edge by 80, while left and top stay.
    pPage->AddSzControl(*pPage->GetDlgItem(IDC_PS_HALF), 0, 50, 0, 100);
}

class CListTestPage : public CSizingPage
{
public:
    explicit CListTestPage(EventLog* pLog) : CSizingPage(IDD_PSTEST_LIST, "list", pLog)
    {
        // Only stored here, as no window exists during construction. OnInitDialog runs it when the
        // sheet makes the page.
        m_fnInit = [](CEventPage* pPage) { AddListPageRules(pPage); };
    }
};

// Maps the screen rectangle into the parent's client area as two points, so the result does not
// depend on where the parent stands on the screen. The control has to exist.
CRect ChildRect(HWND hWndParent, int nID)
{
    CRect rect;
    HWND hWnd = ::GetDlgItem(hWndParent, nID);
    ::GetWindowRect(hWnd, &rect);
    ::MapWindowPoints(NULL, hWndParent, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

CRect ClientRect(HWND hWnd)
{
    CRect rect;
    ::GetClientRect(hWnd, &rect);
    return rect;
}

CRect WindowRect(HWND hWnd)
{
    CRect rect;
    ::GetWindowRect(hWnd, &rect);
    return rect;
}

std::wstring TabTextW(HWND hWndTab, int nItem)
{
    // Uses the wide message and a wide buffer, so the Chinese captions are compared without
    // passing through a code page. A caption longer than the 64 characters, end included, would be
    // cut.
    wchar_t szText[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = szText;
    item.cchTextMax = 64;
    ::SendMessageW(hWndTab, TCM_GETITEMW, (WPARAM)nItem, (LPARAM)&item);
    return szText;
}

// A click on a tab as the user does it.
void ClickTab(CTabCtrl* pTab, int nItem)
{
    CRect rect;
    pTab->GetItemRect(nItem, &rect);
    // The middle of the tab in the control's own client coordinates, packed as mouse messages
    // carry them. The messages are sent, not posted, so a page change they cause is over when this
    // function returns.
    LPARAM lPoint = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
    pTab->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    pTab->SendMessage(WM_LBUTTONUP, 0, lPoint);
}

// Keys pressed with Ctrl held, as the message loop hands them over.
BOOL PressWithControl(CWnd* pTarget, UINT nVirtKey, bool bShift = false)
{
    BYTE state[256];
    ::GetKeyboardState(state);
    BYTE saved[256];
    memcpy(saved, state, sizeof(state));
    // The high bit marks a key as held down. Only this thread's key table changes, and the saved
    // copy is put back afterwards so that later key tests do not run with Ctrl held.
    state[VK_CONTROL] = 0x80;
    if (bShift)
        state[VK_SHIFT] = 0x80;
    ::SetKeyboardState(state);
    MSG msg = KeyDownMessage(pTarget->m_hWnd, nVirtKey);
    // With no window to stop at, the walk goes from the target up through its parents, so page and
    // sheet can both take the key. The message is not dispatched; the result tells whether one of
    // them took it.
    BOOL bEaten = CWnd::WalkPreTranslateTree(NULL, &msg);
    ::SetKeyboardState(saved);
    return bEaten;
}

class PropertySheetTest : public ::testing::Test
{
protected:
    // From here on message boxes and modal dialogs go to the recorder, so no test waits for a
    // user.
    void SetUp() override { m_pScope = new CModalAnswerScope(&m_recorder); }
    void TearDown() override
    {
        delete m_pScope;
        // Messages still queued would otherwise reach windows of the next test, or their handlers
        // would run in the middle of it.
        DrainMessages();
    }
    static void DrainMessages()
    {
        MSG msg;
        while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        {
            // A quit message is taken from the queue and dropped. Left there, it would end the
            // next modal loop at once.
            if (msg.message != WM_QUIT)
                ::DispatchMessageW(&msg);
        }
    }

    CModalRecorder m_recorder;
    CModalAnswerScope* m_pScope = nullptr;
    EventLog m_log;
};

// The answerer runs a function on each modal dialog; it returns whether it answered.
struct DialogWorker
{
    std::function<BOOL(CWnd*, INT_PTR*)> fn;
    // A plain function pointer cannot carry captures, so the worker comes in through the context
    // pointer and has to live until DoModal has returned. TRUE ends the dialog with the value in
    // pnResult; FALSE leaves the result to what the worker did to the sheet.
    static BOOL Call(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        return static_cast<DialogWorker*>(pContext)->fn(pDialog, pnResult);
    }
};

} // namespace

TEST_F(PropertySheetTest, PagesAreMadeOnFirstActivationAndLeftBeforeTheNextIsActivated)
{
    // The sheet keeps pointers to its pages. Declared after them, it is destroyed before them.
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CListTestPage page3(&m_log);
    CPropertySheet sheet("交易");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    ASSERT_EQ(3, sheet.GetPageCount());
    EXPECT_EQ(&page2, sheet.GetPage(1));
    EXPECT_EQ(2, sheet.GetPageIndex(&page3));
    // The first page counts as the active one even before any window exists.
    EXPECT_EQ(&page1, sheet.GetActivePage());
    EXPECT_EQ(&sheet, page1.GetParentSheet());

    ASSERT_TRUE(sheet.Create());
    // Create makes only the page it shows; the other two have no window until they are first
    // activated.
    EXPECT_EQ((EventLog{"order:init", "order:set"}), m_log);
    EXPECT_EQ(NULL, page2.GetSafeHwnd());
    EXPECT_EQ(NULL, page3.GetSafeHwnd());
    EXPECT_EQ(L"交易", WindowTextW(sheet.m_hWnd));

    // The tab texts are the templates' captions.
    CTabCtrl* pTab = sheet.GetTabControl();
    ASSERT_NE(nullptr, pTab);
    ASSERT_EQ(3, pTab->GetItemCount());
    EXPECT_EQ(L"&1下单", TabTextW(pTab->m_hWnd, 0));
    EXPECT_EQ(L"&2委托", TabTextW(pTab->m_hWnd, 1));
    EXPECT_EQ(L"&7预埋单", TabTextW(pTab->m_hWnd, 2));

    m_log.clear();
    ASSERT_TRUE(sheet.SetActivePage(2));
    // The old page is left before the new one is made. If it refuses, the new page does not even
    // get a window.
    EXPECT_EQ((EventLog{"order:kill", "list:init", "list:set"}), m_log);
    EXPECT_EQ(2, sheet.GetActiveIndex());
    EXPECT_EQ(&page3, sheet.GetActivePage());
    EXPECT_EQ(2, pTab->GetCurSel());
    EXPECT_TRUE(page3.IsWindowVisible());
    EXPECT_FALSE(page1.IsWindowVisible());
    EXPECT_EQ(NULL, page2.GetSafeHwnd());

    // Back to a page that exists: no second OnInitDialog.
    m_log.clear();
    ASSERT_TRUE(sheet.SetActivePage(&page1));
    EXPECT_EQ((EventLog{"list:kill", "order:set"}), m_log);
    EXPECT_TRUE(page1.IsWindowVisible());
    EXPECT_FALSE(page3.IsWindowVisible());

    // The active page again changes nothing.
    m_log.clear();
    EXPECT_TRUE(sheet.SetActivePage(0));
    EXPECT_TRUE(m_log.empty());

    // A click on a tab, as the user does it.
    ClickTab(pTab, 1);
    // The log was empty after the last step, so these entries come from the click alone. It takes
    // the same path as SetActivePage: leave, make, activate.
    EXPECT_EQ((EventLog{"order:kill", "query:init", "query:set"}), m_log);
    EXPECT_EQ(1, sheet.GetActiveIndex());
    EXPECT_TRUE(page2.IsWindowVisible());

    // Ctrl+Tab and Ctrl+Shift+Tab go round the pages.
    m_log.clear();
    page2.SetFocus();
    // Three key presses go from page 1 to 2, wrap to 0, and with Shift wrap back to 2. All three
    // pages have been made by now, so the expected log has no "init" entries.
    EXPECT_TRUE(PressWithControl(&page2, VK_TAB));
    EXPECT_EQ(2, sheet.GetActiveIndex());
    EXPECT_TRUE(PressWithControl(&page3, VK_TAB));
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_TRUE(PressWithControl(&page1, VK_TAB, true));
    EXPECT_EQ(2, sheet.GetActiveIndex());
    EXPECT_EQ((EventLog{"query:kill", "list:set", "list:kill", "order:set", "order:kill", "list:set"}), m_log);

    // Out of range.
    EXPECT_FALSE(sheet.SetActivePage(3));
    EXPECT_FALSE(sheet.SetActivePage(-1));
    // A refused index leaves the active page as it was.
    EXPECT_EQ(2, sheet.GetActiveIndex());
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, EveryPageFillsTheDisplayAreaOfTheTabs)
{
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CListTestPage page3(&m_log);
    CPropertySheet sheet("交易");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    ASSERT_TRUE(sheet.Create());
    // Visits both other pages so that all three windows exist; the loop below asks each one for
    // its rectangle.
    sheet.SetActivePage(1);
    sheet.SetActivePage(2);

    CRect rectArea;
    sheet.GetTabControl()->GetWindowRect(&rectArea);
    sheet.ScreenToClient(&rectArea);
    // FALSE turns the outer rectangle of the tab control into the area inside its borders and
    // below the tabs. It is computed here from the control itself, so GetPageRect is checked
    // against an independent value.
    sheet.GetTabControl()->AdjustRect(FALSE, &rectArea);
    CRect rectPageArea;
    sheet.GetPageRect(&rectPageArea);
    EXPECT_EQ(rectArea, rectPageArea);
    for (CPropertyPage* pPage : {static_cast<CPropertyPage*>(&page1), static_cast<CPropertyPage*>(&page2),
                                 static_cast<CPropertyPage*>(&page3)})
    {
        CRect rect;
        pPage->GetWindowRect(&rect);
        sheet.ScreenToClient(&rect);
        EXPECT_EQ(rectArea, rect);
        // Pages are children of the sheet, no longer disabled or captioned.
        EXPECT_TRUE(pPage->GetStyle() & WS_CHILD);
        EXPECT_FALSE(pPage->GetStyle() & (WS_DISABLED | WS_CAPTION));
    }
    // The area holds the largest template (the list page: 200 x 125 units).
    CRect rectUnits(0, 0, 200, 125);
    // Turns dialog units into pixels with the font of the page, so the comparison holds at any
    // font size or screen scaling.
    page3.MapDialogRect(&rectUnits);
    EXPECT_GE(rectArea.Width(), rectUnits.Width());
    EXPECT_GE(rectArea.Height(), rectUnits.Height());
    // The lower bounds alone would accept an area that is far too big; at most two pixels more
    // than the template are allowed.
    EXPECT_LE(rectArea.Width(), rectUnits.Width() + 2);
    EXPECT_LE(rectArea.Height(), rectUnits.Height() + 2);
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, APageThatRefusesBadInputKeepsTheFocusAndTheTab)
{
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CListTestPage page3(&m_log);
    CPropertySheet sheet("交易");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    ASSERT_TRUE(sheet.Create());
    HWND hLots = ::GetDlgItem(page1.m_hWnd, IDC_PS_LOTS);
    EXPECT_EQ(L"1", ItemTextW(page1, IDC_PS_LOTS));
    EXPECT_EQ(L"CU2405", ItemTextW(page1, IDC_PS_CODE));

    // Outside the range of 1 to 100. The focus then goes to the code field, so that finding it in
    // the lots field later proves that the refusal moved it.
    TypeItemTextW(page1, IDC_PS_LOTS, L"500");
    ::SetFocus(::GetDlgItem(page1.m_hWnd, IDC_PS_CODE));
    m_log.clear();
    EXPECT_FALSE(sheet.SetActivePage(1));
    // Only the refusal is logged: the query page was neither made nor activated.
    EXPECT_EQ((EventLog{"order:refuse"}), m_log);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(0, sheet.GetTabControl()->GetCurSel());
    EXPECT_TRUE(page1.IsWindowVisible());
    EXPECT_EQ(NULL, page2.GetSafeHwnd());
    EXPECT_EQ(hLots, ::GetFocus());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    // Both limits in the message come from the range check in the page's field list.
    EXPECT_STREQ("请输入一个介于 1 和 100 之间的整数。", m_recorder.m_boxes[0].m_strText);

    // A click on another tab is refused the same way.
    m_log.clear();
    ::SetFocus(::GetDlgItem(page1.m_hWnd, IDC_PS_CODE));
    ClickTab(sheet.GetTabControl(), 2);
    EXPECT_EQ((EventLog{"order:refuse"}), m_log);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    // The sheet and the tab control each keep a selection, and both have to stay at 0. Otherwise
    // the highlighted tab would not belong to the page shown.
    EXPECT_EQ(0, sheet.GetTabControl()->GetCurSel());
    EXPECT_EQ(NULL, page3.GetSafeHwnd());
    EXPECT_EQ(hLots, ::GetFocus());
    EXPECT_EQ(2u, m_recorder.m_boxes.size());

    // Good input: the page's members take the values when it is left.
    TypeItemTextW(page1, IDC_PS_LOTS, L"50");
    TypeItemTextW(page1, IDC_PS_CODE, L"IF2406");
    m_log.clear();
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ((EventLog{"order:kill", "query:init", "query:set"}), m_log);
    // Typing changes only the controls. The members take the values in the exchange that runs when
    // the page is left.
    EXPECT_EQ(50, page1.m_nLots);
    EXPECT_STREQ("IF2406", page1.m_strCode);
    // The focus left the hidden page.
    HWND hFocus = ::GetFocus();
    // Keys typed into a control nobody can see would be lost, so the focus must be neither on the
    // page nor on a child of it.
    EXPECT_FALSE(hFocus == page1.m_hWnd || ::IsChild(page1.m_hWnd, hFocus));

    // Coming back, the page shows its members again.
    page1.m_strCode = "AU2412";
    page1.m_nLots = 7;
    EXPECT_TRUE(sheet.SetActivePage(0));
    // Activation copies members to controls. Values set by code while the page was hidden appear,
    // replacing the "50" and "IF2406" typed before.
    EXPECT_EQ(L"AU2412", ItemTextW(page1, IDC_PS_CODE));
    EXPECT_EQ(L"7", ItemTextW(page1, IDC_PS_LOTS));
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, EnterAndEscapeInAPageBecomeTheSheetsOkAndCancel)
{
    // Records OK and Cancel instead of handling them. TRUE reports them as done, so the sheet
    // stays open and both keys can be tried on it; other commands go to the base class.
    class CCommandSheet : public CPropertySheet
    {
    public:
        std::vector<WPARAM> m_commands;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
        {
            UINT nID = LOWORD(wParam);
            if (nID == IDOK || nID == IDCANCEL)
            {
                m_commands.push_back(nID);
                return TRUE;
            }
            return CPropertySheet::OnCommand(wParam, lParam);
        }
    };
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CCommandSheet sheet;
    sheet.SetTitle("交易");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    ASSERT_TRUE(sheet.Create());
    HWND hCode = ::GetDlgItem(page1.m_hWnd, IDC_PS_CODE);
    ::SetFocus(hCode);
    MSG msg = KeyDownMessage(hCode, VK_RETURN);
    // The key starts in the edit field and is taken on the way up, so the sheet gets IDOK although
    // the focus was in a page. Escape brings IDCANCEL the same way.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
    msg = KeyDownMessage(hCode, VK_ESCAPE);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
    EXPECT_EQ((std::vector<WPARAM>{IDOK, IDCANCEL}), sheet.m_commands);
    // A button with the id IDOK on a page is the page's own (its OnOK).
    m_log.clear();
    page1.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ((EventLog{"order:ok"}), m_log);
    // Still two commands: the button press went to the page's OnOK and was not passed on to the
    // sheet.
    EXPECT_EQ(2u, sheet.m_commands.size());
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, ModalSheetAnsweredBySeamAppliesOrResetsOnlyPagesThatWereMade)
{
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CListTestPage page3(&m_log);
    // The third argument is the index of the page shown first, so the query page is active before
    // the order page is even made.
    CPropertySheet sheet("交易", NULL, 1);
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    EXPECT_EQ(&page2, sheet.GetActivePage());

    DialogWorker worker;
    int nVisits = 0;
    // Runs inside DoModal, once the sheet and its first page exist. It captures by reference and
    // plays the user who types and presses buttons.
    worker.fn = [&](CWnd* pDialog, INT_PTR*) -> BOOL
    {
        ++nVisits;
        EXPECT_EQ(&sheet, pDialog);
        EXPECT_EQ(1, sheet.GetActiveIndex());
        sheet.SetActivePage(0);
        // Zero lies below the minimum of 1, so the first OK has to fail; 3 makes the second one
        // pass.
        TypeItemTextW(page1, IDC_PS_LOTS, L"0");
        m_log.clear();
        sheet.PressButton(PSBTN_OK);
        // Refused: the sheet stays with the page that failed.
        EXPECT_EQ((EventLog{"order:refuse"}), m_log);
        EXPECT_TRUE(::IsWindow(sheet.m_hWnd));
        TypeItemTextW(page1, IDC_PS_LOTS, L"3");
        m_log.clear();
        sheet.PressButton(PSBTN_OK);
        // Ended by the sheet: DoModal returns its result.
        return FALSE;
    };
    m_recorder.m_pfnDialog = &DialogWorker::Call;
    m_recorder.m_pDialogContext = &worker;
    CModalWatchdog watchdog(10000);
    EXPECT_EQ(IDOK, sheet.DoModal());
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(1, nVisits);
    // The active page is left first, then each made page gets apply and ok in page order. The list
    // page was not visited in this run, so it has no window and does not appear.
    EXPECT_EQ((EventLog{"order:kill", "order:apply", "order:ok", "query:apply", "query:ok"}), m_log);
    EXPECT_EQ(3, page1.m_nLots);
    // The windows are gone but the page objects remain, which lets the same sheet run DoModal
    // again below.
    EXPECT_EQ(NULL, page1.GetSafeHwnd());
    EXPECT_EQ(NULL, sheet.GetSafeHwnd());

    // Cancel: the active page may refuse; then every made page is reset.
    m_log.clear();
    worker.fn = [&](CWnd*, INT_PTR*) -> BOOL
    {
        page2.m_bAllowCancel = FALSE;
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_TRUE(::IsWindow(sheet.m_hWnd));
        page2.m_bAllowCancel = TRUE;
        sheet.PressButton(PSBTN_CANCEL);
        return FALSE;
    };
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    // The first run ended on the order page, yet this one starts with the query page again. Only
    // that page is made, so only it is reset. Two "querycancel" entries show one refusal and one
    // consent.
    EXPECT_EQ((EventLog{"query:init", "query:set", "query:querycancel", "query:querycancel", "query:reset"}), m_log);

    // A page whose OnApply fails becomes the active page and the sheet stays.
    m_log.clear();
    worker.fn = [&](CWnd*, INT_PTR*) -> BOOL
    {
        sheet.SetActivePage(0);
        page2.m_bAllowApply = FALSE;
        m_log.clear();
        sheet.PressButton(PSBTN_OK);
        // The order page has already been applied when the query page refuses, and that is not
        // undone. The refusing page is activated but gets no "ok".
        EXPECT_EQ((EventLog{"order:kill", "order:apply", "order:ok", "query:apply", "query:set"}), m_log);
        EXPECT_EQ(1, sheet.GetActiveIndex());
        EXPECT_TRUE(::IsWindow(sheet.m_hWnd));
        page2.m_bAllowApply = TRUE;
        sheet.PressButton(PSBTN_OK);
        return FALSE;
    };
    EXPECT_EQ(IDOK, sheet.DoModal());
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(PropertySheetTest, ApplyButtonFollowsModifiedPagesAndCancelToCloseLocksCancel)
{
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CPropertySheet sheet("交易");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    DialogWorker worker;
    worker.fn = [&](CWnd*, INT_PTR*) -> BOOL
    {
        CWnd* pApply = sheet.GetDlgItem(ID_APPLY_NOW);
        EXPECT_NE(nullptr, pApply);
        // ASSERT macros need a function that returns void, so inside this lambda the null case has
        // to be left by hand before the pointer is used.
        if (pApply == nullptr)
            return FALSE;
        EXPECT_EQ(L"应用(&A)", WindowTextW(pApply->m_hWnd));
        EXPECT_FALSE(pApply->IsWindowEnabled());
        page1.SetModified();
        EXPECT_TRUE(page1.IsModified());
        EXPECT_TRUE(pApply->IsWindowEnabled());
        sheet.SetActivePage(1);
        page2.SetModified();
        page1.SetModified(FALSE);
        // The button follows all pages together: page1 has taken its change back, but page2 is
        // still modified.
        EXPECT_TRUE(pApply->IsWindowEnabled());
        m_log.clear();
        sheet.PressButton(PSBTN_APPLYNOW);
        // Apply runs the same steps as OK without closing. The order page is applied too, although
        // it is no longer marked as modified.
        EXPECT_EQ((EventLog{"query:kill", "order:apply", "order:ok", "query:apply", "query:ok"}), m_log);
        EXPECT_FALSE(pApply->IsWindowEnabled());
        EXPECT_FALSE(page2.IsModified());
        EXPECT_TRUE(::IsWindow(sheet.m_hWnd));

        page2.CancelToClose();
        EXPECT_EQ(L"关闭", WindowTextW(sheet.GetDlgItem(IDOK)->m_hWnd));
        EXPECT_FALSE(sheet.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        // Escape now closes without undoing anything.
        m_log.clear();
        // Sent as a command, as Escape would arrive. The expected log is that of an OK, with
        // neither "querycancel" nor "reset", and DoModal returns IDOK.
        sheet.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ((EventLog{"query:kill", "order:apply", "order:ok", "query:apply", "query:ok"}), m_log);
        return FALSE;
    };
    m_recorder.m_pfnDialog = &DialogWorker::Call;
    m_recorder.m_pDialogContext = &worker;
    CModalWatchdog watchdog(10000);
    EXPECT_EQ(IDOK, sheet.DoModal());

    // No Apply button, no Help button unless asked; the icon of the header.
    CPropertySheet sheet2("交易");
    sheet2.AddPage(&page1);
    // Set before DoModal, because the sheet reads these flags when it makes its buttons.
    sheet2.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP | PSH_USEHICON;
    sheet2.m_psh.hIcon = ::LoadIconW(NULL, MAKEINTRESOURCEW(32512));
    worker.fn = [&](CWnd*, INT_PTR* pnResult) -> BOOL
    {
        EXPECT_EQ(nullptr, sheet2.GetDlgItem(ID_APPLY_NOW));
        EXPECT_NE(nullptr, sheet2.GetDlgItem(IDHELP));
        EXPECT_EQ(sheet2.m_psh.hIcon, sheet2.GetIcon(TRUE));
        *pnResult = IDCANCEL;
        // Here the worker itself gives the answer: TRUE ends DoModal with the IDCANCEL stored
        // above, and no button is pressed.
        return TRUE;
    };
    EXPECT_EQ(IDCANCEL, sheet2.DoModal());
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(PropertySheetTest, ModelessSheetHidesItsButtonsUnlessTheDerivedInitialisationKeepsThem)
{
    class CKeepButtonsSheet : public CPropertySheet
    {
    public:
        // The base initialisation lays the sheet out as if it were modal and so keeps the buttons.
        // The flag is put back right after, so later code treats the sheet as the modeless one it
        // is.
        BOOL OnInitDialog() override
        {
            // The modeless handling off: neither shrink nor hide.
            m_bModeless = FALSE;
            BOOL bResult = CPropertySheet::OnInitDialog();
            m_bModeless = TRUE;
            return bResult;
        }
    };
    COrderTestPage page1(&m_log);
    CPropertySheet plain("交易");
    plain.AddPage(&page1);
    ASSERT_TRUE(plain.Create());
    ASSERT_NE(nullptr, plain.GetDlgItem(IDOK));
    // The buttons of a modeless sheet exist and can be looked up by id; they are just not shown.
    EXPECT_FALSE(plain.GetDlgItem(IDOK)->IsWindowVisible());
    EXPECT_FALSE(plain.GetDlgItem(IDCANCEL)->IsWindowVisible());
    CRect rectTab;
    plain.GetTabControl()->GetWindowRect(&rectTab);
    plain.ScreenToClient(&rectTab);
    // The strip under the tabs once the sheet has shrunk. It serves as the measure for the sheet
    // that keeps its buttons.
    int nPlainBelowTab = ClientRect(plain.m_hWnd).bottom - rectTab.bottom;
    plain.DestroyWindow();

    COrderTestPage page2(&m_log);
    CKeepButtonsSheet keep;
    keep.SetTitle("交易");
    keep.AddPage(&page2);
    ASSERT_TRUE(keep.Create(NULL, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE));
    EXPECT_TRUE(keep.GetDlgItem(IDOK)->IsWindowVisible());
    EXPECT_TRUE(keep.GetDlgItem(IDCANCEL)->IsWindowVisible());
    EXPECT_TRUE(keep.GetStyle() & WS_THICKFRAME);
    keep.GetTabControl()->GetWindowRect(&rectTab);
    keep.ScreenToClient(&rectTab);
    CRect rectOK = ChildRect(keep.m_hWnd, IDOK);
    EXPECT_GT(rectOK.top, rectTab.bottom);
    // Compared with the shrunk sheet, there must be more than a full button height of extra room
    // under the tabs.
    EXPECT_GT(ClientRect(keep.m_hWnd).bottom - rectTab.bottom, nPlainBelowTab + rectOK.Height());
    // Buttons of a row, right-aligned with the tabs.
    EXPECT_EQ(rectTab.right, ChildRect(keep.m_hWnd, ID_APPLY_NOW).right);
    EXPECT_EQ(rectOK.top, ChildRect(keep.m_hWnd, IDCANCEL).top);
    // The order from left to right is OK, Cancel, Apply, with Apply ending at the right edge of
    // the tabs.
    EXPECT_LT(rectOK.right, ChildRect(keep.m_hWnd, IDCANCEL).left);
    keep.DestroyWindow();
}

TEST_F(PropertySheetTest, PagesComeAndGoWhileTheSheetIsOpen)
{
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CListTestPage page3(&m_log);
    CPropertySheet sheet("交易");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    ASSERT_TRUE(sheet.Create());
    sheet.AddPage(&page3);
    // A page added to an open sheet gets its tab at once, but its window only when it is
    // activated.
    EXPECT_EQ(3, sheet.GetTabControl()->GetItemCount());
    EXPECT_EQ(L"&7预埋单", TabTextW(sheet.GetTabControl()->m_hWnd, 2));
    ASSERT_TRUE(sheet.SetActivePage(2));
    // Removing the active page activates its neighbour first.
    m_log.clear();
    sheet.RemovePage(&page3);
    EXPECT_EQ(NULL, page3.GetSafeHwnd());
    EXPECT_EQ(nullptr, page3.GetParentSheet());
    EXPECT_EQ(2, sheet.GetPageCount());
    EXPECT_EQ(1, sheet.GetActiveIndex());
    EXPECT_EQ(2, sheet.GetTabControl()->GetItemCount());
    // The removed page is not asked whether it may be left, so no "list:kill" appears. Its
    // neighbour is shown for the first time here and therefore logs "init".
    EXPECT_EQ((EventLog{"query:init", "query:set"}), m_log);
    sheet.RemovePage(0);
    // Removing a page in front of the active one shifts the index from 1 to 0, while the active
    // page itself stays the same and is not activated anew.
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(&page2, sheet.GetActivePage());
    EXPECT_EQ(L"&2委托", TabTextW(sheet.GetTabControl()->m_hWnd, 0));
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, PageCaptionFromTheStringTableOrTheTitle)
{
    // Captions come from three places: a string table id given to the constructor, the title field
    // once its flag is set, and otherwise the caption of the dialog template. Three pages from one
    // template show each case.
    CPlainPage page1(IDD_PSTEST_QUERY, "a", &m_log, IDS_PSTEST_CAPTION);
    EXPECT_STREQ("&5资金", page1.GetPageTitle());
    CPlainPage page2(IDD_PSTEST_QUERY, "b", &m_log);
    page2.m_psp.dwFlags |= PSP_USETITLE;
    page2.m_psp.pszTitle = "&6合约";
    EXPECT_STREQ("&6合约", page2.GetPageTitle());
    CPlainPage page3(IDD_PSTEST_QUERY, "c", &m_log);
    EXPECT_STREQ("&2委托", page3.GetPageTitle());

    // A page whose template is missing is never shown; the sheet starts with another.
    CPlainPage missing(IDD_PSTEST_MISSING, "missing", &m_log);
    CPropertySheet sheet("交易");
    sheet.AddPage(&missing);
    sheet.AddPage(&page3);
    ASSERT_TRUE(sheet.Create());
    // Page 0 cannot be made, so Create moves on to page 1 instead of failing.
    EXPECT_EQ(1, sheet.GetActiveIndex());
    // The failed activation reports FALSE and must leave the working page active, not an empty
    // sheet.
    EXPECT_FALSE(sheet.SetActivePage(0));
    EXPECT_EQ(1, sheet.GetActiveIndex());
    sheet.SetTitle("设置", PSH_PROPTITLE);
    // PSH_PROPTITLE adds the word for properties after the given title.
    EXPECT_EQ(L"设置 属性", WindowTextW(sheet.m_hWnd));
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, WizardGoesForwardBackAndFinishes)
{
    COrderTestPage page1(&m_log);
    CQueryTestPage page2(&m_log);
    CListTestPage page3(&m_log);
    CPropertySheet sheet("向导");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    // Chosen before DoModal, because it decides which buttons are made: Back, Next and Finish in
    // place of OK.
    sheet.SetWizardMode();
    // The first page skips the second one.
    page1.m_nWizardNext = IDD_PSTEST_LIST;
    DialogWorker worker;
    worker.fn = [&](CWnd*, INT_PTR*) -> BOOL
    {
        // The modal sheet is shown only when its loop runs: look at the styles.
        EXPECT_FALSE(sheet.GetTabControl()->GetStyle() & WS_VISIBLE);
        EXPECT_NE(nullptr, sheet.GetDlgItem(ID_WIZNEXT));
        EXPECT_EQ(nullptr, sheet.GetDlgItem(IDOK));
        sheet.SetWizardButtons(PSWIZB_NEXT);
        // Only Next was named, so Back stays in its place but is disabled.
        EXPECT_FALSE(sheet.GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
        m_log.clear();
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(2, sheet.GetActiveIndex());
        // The page is left, with its fields checked, before it is asked where to go. Its answer
        // names the list page's template, so the wizard moves from 0 to 2 and the query page gets
        // no window.
        EXPECT_EQ((EventLog{"order:kill", "order:next", "list:init", "list:set"}), m_log);
        sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        EXPECT_TRUE(sheet.GetDlgItem(ID_WIZFINISH)->GetStyle() & WS_VISIBLE);
        // Finish replaces Next when it is among the named buttons; the two are not shown together.
        EXPECT_FALSE(sheet.GetDlgItem(ID_WIZNEXT)->GetStyle() & WS_VISIBLE);
        sheet.PressButton(PSBTN_BACK);
        // Back goes by page order, not by the path taken: the wizard came from page 0 to page 2
        // but returns to page 1.
        EXPECT_EQ(1, sheet.GetActiveIndex());
        sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        m_log.clear();
        sheet.PressButton(PSBTN_FINISH);
        // Finishing leaves the active page and calls its OnWizardFinish. Unlike OK, it sends no
        // "apply" or "ok" to the pages.
        EXPECT_EQ((EventLog{"query:kill", "query:finish"}), m_log);
        return FALSE;
    };
    m_recorder.m_pfnDialog = &DialogWorker::Call;
    m_recorder.m_pDialogContext = &worker;
    CModalWatchdog watchdog(10000);
    // The result is the id of the Finish button, so a caller that compares with IDOK would miss a
    // finished wizard.
    EXPECT_EQ(ID_WIZFINISH, sheet.DoModal());
    EXPECT_FALSE(watchdog.Fired());
}

// ---- Resizing ---------------------------------------------------------------------------------

namespace
{

// Where each anchored control of the list page is, relative to the page's size.
struct AnchorSnapshot
{
    CSize sizePage;
    CRect rectList, rectButton1, rectButton2, rectBottom, rectStretch, rectCenter, rectFixed, rectHalf;
};

// Reads the real window positions in the page's client coordinates, so two snapshots can be
// compared even if the page has moved within the sheet.
AnchorSnapshot TakeSnapshot(HWND hPage)
{
    AnchorSnapshot snap;
    CRect rectClient = ClientRect(hPage);
    snap.sizePage = CSize(rectClient.Width(), rectClient.Height());
    snap.rectList = ChildRect(hPage, IDC_PS_LIST);
    snap.rectButton1 = ChildRect(hPage, IDC_PS_BUTTON1);
    snap.rectButton2 = ChildRect(hPage, IDC_PS_BUTTON2);
    snap.rectBottom = ChildRect(hPage, IDC_PS_BOTTOM);
    snap.rectStretch = ChildRect(hPage, IDC_PS_STRETCH);
    snap.rectCenter = ChildRect(hPage, IDC_PS_CENTER);
    snap.rectFixed = ChildRect(hPage, IDC_PS_FIXED);
    snap.rectHalf = ChildRect(hPage, IDC_PS_HALF);
    return snap;
}

// Checks every rule between two layouts of the page.
void ExpectRulesHold(const AnchorSnapshot& a, const AnchorSnapshot& b)
{
    // Growth of the page between the snapshots, negative when it shrank. With 120 x 80, a list
    // whose right edge was at 150 must now end at 270.
    int dx = b.sizePage.cx - a.sizePage.cx, dy = b.sizePage.cy - a.sizePage.cy;
    // Both directions: the near edges stay, the far edges keep their distance.
    EXPECT_EQ(a.rectList.TopLeft(), b.rectList.TopLeft());
    EXPECT_EQ(a.rectList.right + dx, b.rectList.right);
    EXPECT_EQ(a.rectList.bottom + dy, b.rectList.bottom);
    // Keeps the distance to the right edge.
    for (auto pRect : {&AnchorSnapshot::rectButton1, &AnchorSnapshot::rectButton2})
    {
        // The loop runs over pointers to members, so both buttons pass the same checks on the old
        // and the new snapshot.
        CRect ra = a.*pRect, rb = b.*pRect;
        // With the size unchanged, an equal distance from the left side to the page's right edge
        // fixes the whole horizontal position.
        EXPECT_EQ(a.sizePage.cx - ra.left, b.sizePage.cx - rb.left);
        EXPECT_EQ(ra.top, rb.top);
        EXPECT_EQ(ra.Size(), rb.Size());
    }
    // Keeps the distance to the bottom edge.
    EXPECT_EQ(a.rectBottom.left, b.rectBottom.left);
    EXPECT_EQ(a.sizePage.cy - a.rectBottom.top, b.sizePage.cy - b.rectBottom.top);
    EXPECT_EQ(a.rectBottom.Size(), b.rectBottom.Size());
    // Stretches horizontally and keeps to the bottom.
    EXPECT_EQ(a.rectStretch.left, b.rectStretch.left);
    EXPECT_EQ(a.rectStretch.right + dx, b.rectStretch.right);
    EXPECT_EQ(a.sizePage.cy - a.rectStretch.top, b.sizePage.cy - b.rectStretch.top);
    EXPECT_EQ(a.rectStretch.Height(), b.rectStretch.Height());
    // Keeps its relative horizontal place (its centre's share of the width).
    EXPECT_EQ(a.rectCenter.Size(), b.rectCenter.Size());
    double fShareA = (a.rectCenter.left + a.rectCenter.right) / 2.0 / a.sizePage.cx;
    double fCentreB = (b.rectCenter.left + b.rectCenter.right) / 2.0;
    // A centre at 50 on a page 200 wide has a share of 0.25 and belongs at 80 when the page is 320
    // wide. The tolerance is there because windows stand on whole pixels and a centre can fall on
    // a half.
    EXPECT_NEAR(fShareA * b.sizePage.cx, fCentreB, 1.5);
    EXPECT_EQ(a.sizePage.cy - a.rectCenter.top, b.sizePage.cy - b.rectCenter.top);
    // No rule: stays.
    EXPECT_EQ(a.rectFixed, b.rectFixed);
    // Right edge half of the width change, bottom edge all of the height change.
    EXPECT_EQ(a.rectHalf.TopLeft(), b.rectHalf.TopLeft());
    // Half of a change by 37 is 18.5, which no window edge can meet exactly, so one pixel either
    // way is accepted.
    EXPECT_NEAR(a.rectHalf.right + dx / 2.0, b.rectHalf.right, 1.0);
    EXPECT_EQ(a.rectHalf.bottom + dy, b.rectHalf.bottom);
}

// Compares without tolerance. Positions worked out from the last layout instead of the first would
// gather rounding errors, and these show here.
void ExpectSameLayout(const AnchorSnapshot& a, const AnchorSnapshot& b)
{
    EXPECT_EQ(a.sizePage, b.sizePage);
    EXPECT_EQ(a.rectList, b.rectList);
    EXPECT_EQ(a.rectButton1, b.rectButton1);
    EXPECT_EQ(a.rectButton2, b.rectButton2);
    EXPECT_EQ(a.rectBottom, b.rectBottom);
    EXPECT_EQ(a.rectStretch, b.rectStretch);
    EXPECT_EQ(a.rectCenter, b.rectCenter);
    EXPECT_EQ(a.rectFixed, b.rectFixed);
    EXPECT_EQ(a.rectHalf, b.rectHalf);
}

void ResizeWindowBy(HWND hWnd, int dx, int dy)
{
    // The change is added to the outer size. The frame keeps its width, so the client area grows
    // by the same amount, which the callers check before relying on it.
    CRect rect = WindowRect(hWnd);
    ::SetWindowPos(hWnd, NULL, 0, 0, rect.Width() + dx, rect.Height() + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

TEST_F(PropertySheetTest, ResizedSizingSheetKeepsEveryAnchoredControlWhereItsRuleSays)
{
    COrderTestPage page1(&m_log);
    CListTestPage page3(&m_log);
    // Starts on index 1, the list page, so the page with the anchored controls is made by Create.
    cdxCSizingPropSheet sheet("预埋单", NULL, 1);
    sheet.AddPage(&page1);
    sheet.AddPage(&page3);
    ASSERT_TRUE(sheet.Create(NULL, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
    // The styles passed to Create have no sizing border; the sheet adds it on its own.
    EXPECT_TRUE(sheet.GetStyle() & WS_THICKFRAME);
    EXPECT_EQ(7, page3.GetControlCount());
    CRect rectWindow0 = WindowRect(sheet.m_hWnd);
    CRect rectClient0 = ClientRect(sheet.m_hWnd);
    CRect rectTab0;
    sheet.GetTabControl()->GetWindowRect(&rectTab0);
    sheet.ScreenToClient(&rectTab0);
    // The reference for every later comparison, taken at the first size, which is also the
    // smallest one allowed.
    AnchorSnapshot start = TakeSnapshot(page3.m_hWnd);

    // A table of resizes, each one from the sheet's first size.
    const struct
    {
        // Odd values such as 37 and 1 bring out rounding, and a zero in one direction shows that
        // the other one moves alone.
        int dx, dy;
    } kResizes[] = {{120, 80}, {37, 0}, {0, 51}, {301, 203}, {1, 1}};
    for (const auto& resize : kResizes)
    {
        SCOPED_TRACE(testing::Message() << "resize by " << resize.dx << " x " << resize.dy);
        ResizeWindowBy(sheet.m_hWnd, resize.dx, resize.dy);
        CRect rectClient = ClientRect(sheet.m_hWnd);
        // Fatal, because the expected values below are computed from the requested change. If the
        // system limited the window's size, they would all be wrong.
        ASSERT_EQ(rectClient0.Width() + resize.dx, rectClient.Width());
        ASSERT_EQ(rectClient0.Height() + resize.dy, rectClient.Height());
        // The tabs stretch, the page follows them, the sheet's buttons keep to the corner.
        CRect rectTab;
        sheet.GetTabControl()->GetWindowRect(&rectTab);
        sheet.ScreenToClient(&rectTab);
        EXPECT_EQ(rectTab0.TopLeft(), rectTab.TopLeft());
        EXPECT_EQ(rectTab0.right + resize.dx, rectTab.right);
        EXPECT_EQ(rectTab0.bottom + resize.dy, rectTab.bottom);
        CRect rectPageArea, rectPage;
        sheet.GetPageRect(&rectPageArea);
        page3.GetWindowRect(&rectPage);
        sheet.ScreenToClient(&rectPage);
        EXPECT_EQ(rectPageArea, rectPage);
        AnchorSnapshot now = TakeSnapshot(page3.m_hWnd);
        // The page takes the whole growth of the sheet, so the margins around it stay as they
        // were.
        EXPECT_EQ(start.sizePage.cx + resize.dx, now.sizePage.cx);
        EXPECT_EQ(start.sizePage.cy + resize.dy, now.sizePage.cy);
        ExpectRulesHold(start, now);
        // Back to the first size: exactly the first layout (no drift).
        ::SetWindowPos(sheet.m_hWnd, NULL, 0, 0, rectWindow0.Width(), rectWindow0.Height(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ExpectSameLayout(start, TakeSnapshot(page3.m_hWnd));
    }
    // A hidden page is resized too.
    ASSERT_TRUE(sheet.SetActivePage(0));
    // The step over page 0 makes the order page, which had no window so far, and coming back hides
    // it. Only then can a resize reach a hidden page.
    ASSERT_TRUE(sheet.SetActivePage(1));
    ResizeWindowBy(sheet.m_hWnd, 90, 60);
    CRect rectPage1;
    page1.GetWindowRect(&rectPage1);
    EXPECT_EQ(start.sizePage.cx + 90, rectPage1.Width());
    EXPECT_EQ(start.sizePage.cy + 60, rectPage1.Height());

    // Never smaller than the first size.
    ::SetWindowPos(sheet.m_hWnd, NULL, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A request for 100 x 80 is raised to the first size. The layout then has to match the start
    // exactly, although the window was larger just before.
    EXPECT_EQ(rectWindow0.Size(), WindowRect(sheet.m_hWnd).Size());
    EXPECT_EQ(rectWindow0.Size(), sheet.GetMinSize());
    ExpectSameLayout(start, TakeSnapshot(page3.m_hWnd));
    // The sheet's own buttons keep their distance to the bottom-right corner.
    ResizeWindowBy(sheet.m_hWnd, 40, 30);
    // Measured at a size above the minimum and again after a further 25 x 15, so the distances are
    // compared between two grown layouts.
    CRect rectOK = ChildRect(sheet.m_hWnd, IDOK);
    CRect rectClient = ClientRect(sheet.m_hWnd);
    ResizeWindowBy(sheet.m_hWnd, 25, 15);
    CRect rectOKNow = ChildRect(sheet.m_hWnd, IDOK);
    EXPECT_EQ(rectClient.right - rectOK.left, ClientRect(sheet.m_hWnd).right - rectOKNow.left);
    EXPECT_EQ(rectClient.bottom - rectOK.top, ClientRect(sheet.m_hWnd).bottom - rectOKNow.top);
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, SizingPageFollowsAPlainSheetThatLaysOutItsOwnTabs)
{
    // As a main window that moves the tabs and the pages itself on WM_SIZE.
    COrderTestPage page1(&m_log);
    CListTestPage page3(&m_log);
    CPropertySheet sheet("交易");
    // Added first so that the list page is the one Create makes and shows.
    sheet.AddPage(&page3);
    sheet.AddPage(&page1);
    ASSERT_TRUE(sheet.Create());
    AnchorSnapshot start = TakeSnapshot(page3.m_hWnd);
    CRect rectTab;
    sheet.GetTabControl()->GetWindowRect(&rectTab);
    sheet.ScreenToClient(&rectTab);

    const struct
    {
        // Each change counts from the first tab size. The middle one is negative: a plain sheet
        // sets no minimum, and the rules have to hold when the page gets smaller than it was made.
        int dx, dy;
    } kMoves[] = {{150, 90}, {-20, -10}, {0, 70}};
    for (const auto& move : kMoves)
    {
        SCOPED_TRACE(testing::Message() << "tabs grown by " << move.dx << " x " << move.dy);
        sheet.GetTabControl()->SetWindowPos(NULL, 0, 0, rectTab.Width() + move.dx, rectTab.Height() + move.dy,
                                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Moving the tab control does not move the pages. This call fits them to the new display
        // area, and the resize of the list page then moves its controls.
        sheet.RepositionPages();
        AnchorSnapshot now = TakeSnapshot(page3.m_hWnd);
        EXPECT_EQ(start.sizePage.cx + move.dx, now.sizePage.cx);
        EXPECT_EQ(start.sizePage.cy + move.dy, now.sizePage.cy);
        ExpectRulesHold(start, now);
    }
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, SizingDialogKeepsTextButtonsAndLineWhereTheirRulesSay)
{
    class CConfirmDialog : public cdxCSizingDialog
    {
    public:
        CConfirmDialog() : cdxCSizingDialog(IDD_PSTEST_CONFIRM) {}
        BOOL OnInitDialog() override
        {
            cdxCSizingDialog::OnInitDialog();
            // Rules count from the control positions at this moment, so they are added after the
            // base initialisation and before any resize.
            AddSzControl(IDC_PSC_TEXT, mdResize, mdResize);
            AddSzControl(IDC_PSC_LABEL, mdNone, mdRepos);
            AddSzControl(IDC_PSC_AGREE, mdNone, mdRepos);
            AddSzControl(IDC_PSC_DISAGREE, mdNone, mdRepos);
            AddSzControl(IDC_PSC_LINE, mdResize, mdRepos);
            // Relative placing keeps each centre's share of the width. In a client area 300 wide
            // with centres at 100 and 200, growing to 500 moves them to about 167 and 333, so the
            // gap widens by about 67.
            AddSzControl(IDOK, mdRelative, mdRepos);
            AddSzControl(IDCANCEL, mdRelative, mdRepos);
            return TRUE;
        }
    };
    CConfirmDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PSTEST_CONFIRM));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.GetStyle() & WS_THICKFRAME);
    // A size grip in the bottom-right corner.
    HWND hGrip = ::GetDlgItem(dialog.m_hWnd, AFX_IDW_SIZE_BOX);
    // Fatal, because the corner checks look the grip up by id and mean nothing without it.
    ASSERT_NE(nullptr, hGrip);
    EXPECT_EQ(ClientRect(dialog.m_hWnd).BottomRight(), ChildRect(dialog.m_hWnd, AFX_IDW_SIZE_BOX).BottomRight());
    CRect rectWindow0 = WindowRect(dialog.m_hWnd);
    CRect rectClient0 = ClientRect(dialog.m_hWnd);
    CRect rectText = ChildRect(dialog.m_hWnd, IDC_PSC_TEXT);
    CRect rectLabel = ChildRect(dialog.m_hWnd, IDC_PSC_LABEL);
    CRect rectLine = ChildRect(dialog.m_hWnd, IDC_PSC_LINE);
    CRect rectOK = ChildRect(dialog.m_hWnd, IDOK);
    CRect rectCancel = ChildRect(dialog.m_hWnd, IDCANCEL);

    ResizeWindowBy(dialog.m_hWnd, 200, 100);
    CRect rectClient = ClientRect(dialog.m_hWnd);
    int dx = rectClient.Width() - rectClient0.Width(), dy = rectClient.Height() - rectClient0.Height();
    // All expected positions below use dx and dy, so the test stops if the window did not take the
    // full change.
    ASSERT_EQ(200, dx);
    ASSERT_EQ(100, dy);
    CRect rectTextNow = ChildRect(dialog.m_hWnd, IDC_PSC_TEXT);
    EXPECT_EQ(rectText.TopLeft(), rectTextNow.TopLeft());
    EXPECT_EQ(rectText.Width() + dx, rectTextNow.Width());
    EXPECT_EQ(rectText.Height() + dy, rectTextNow.Height());
    // The offset shifts the whole rectangle down, so this one comparison checks the position and
    // the unchanged size.
    EXPECT_EQ(rectLabel + CPoint(0, dy), ChildRect(dialog.m_hWnd, IDC_PSC_LABEL));
    CRect rectLineNow = ChildRect(dialog.m_hWnd, IDC_PSC_LINE);
    EXPECT_EQ(rectLine.left, rectLineNow.left);
    EXPECT_EQ(rectLine.right + dx, rectLineNow.right);
    EXPECT_EQ(rectLine.top + dy, rectLineNow.top);
    // Both buttons keep their share of the width and their distance to the bottom.
    for (auto pair : {std::make_pair(IDOK, rectOK), std::make_pair(IDCANCEL, rectCancel)})
    {
        CRect rectNow = ChildRect(dialog.m_hWnd, pair.first);
        EXPECT_EQ(pair.second.Size(), rectNow.Size());
        EXPECT_EQ(pair.second.top + dy, rectNow.top);
        // Worked out from the first layout, with the centre in half pixels; the new centre may
        // differ from the ideal one by rounding only.
        double fShare = (pair.second.left + pair.second.right) / 2.0 / rectClient0.Width();
        EXPECT_NEAR(fShare * rectClient.Width(), (rectNow.left + rectNow.right) / 2.0, 1.5);
    }
    EXPECT_EQ(rectClient.BottomRight(), ChildRect(dialog.m_hWnd, AFX_IDW_SIZE_BOX).BottomRight());
    // The gap between the buttons grows with the width.
    EXPECT_GT(ChildRect(dialog.m_hWnd, IDCANCEL).left - ChildRect(dialog.m_hWnd, IDOK).right,
              rectCancel.left - rectOK.right + dx / 4);
    // Minimum: the first size.
    ::SetWindowPos(dialog.m_hWnd, NULL, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(rectWindow0.Size(), WindowRect(dialog.m_hWnd).Size());
    // Back at the minimum the text field has its first rectangle again, so growing and shrinking
    // left nothing behind.
    EXPECT_EQ(rectText, ChildRect(dialog.m_hWnd, IDC_PSC_TEXT));
    dialog.DestroyWindow();
}
