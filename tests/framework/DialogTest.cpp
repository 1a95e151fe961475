// Dialogs made from the test program's UTF-8 resource script (and from a
// language library): Chinese captions and font, initialisation, keyboard
// handling of a modeless dialog, modal dialogs answered by the modal seam
// and driven through the real modal loop, and the resource chain.
#include "Dialog.h"
#include "DialogTestIds.h"
#include "DialogTestSupport.h"
#include "GdiObject.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace DialogTestSupport;

namespace
{

// LetTheLoopRun starts the timer with this id and CMainDialog::OnTimer reacts to no other. If the
// two differed, the driving callback would never run and the real-loop tests would wait for their
// watchdog.
const UINT_PTR kDriveTimer = 1;
// MFC's convention sets bit 0x8000 in command ids and leaves it clear in control ids. The routing
// test needs a value of the first kind.
const UINT ID_TEST_ROUTED_COMMAND = 0x8123;

// An instrumented dialog: most overrides count the call and then hand over to CDialog, so the
// tests can see how often and when the framework called them without changing the behaviour under
// test. The starting values of the members pass the validation in DoDataExchange.
class CMainDialog : public CDialog
{
public:
    explicit CMainDialog(CWnd* pParent = NULL) : CDialog(IDD_DLGTEST_MAIN, pParent) {}
    CMainDialog(LPCTSTR lpszTemplateName, CWnd* pParent) : CDialog(lpszTemplateName, pParent) {}

    CString m_strCode = "CU2405";
    CString m_strPrice;
    int m_nLots = 1;

    int m_nInitCount = 0;
    int m_nOkCount = 0;
    int m_nCancelCount = 0;
    int m_nSetFontCount = 0;
    int m_nKickIdle = 0;
    // Kept as a raw handle so that it can be compared with what WM_GETFONT reports for the window.
    HFONT m_hFontSeen = NULL;
    BOOL m_bInitSawControls = FALSE;
    // Cleared for a template that lacks the edit fields, since DDX would look for controls that
    // are not there.
    BOOL m_bUseExchange = TRUE;
    // As 0 means "do not end", a test cannot ask for 0 as the early result.
    int m_nEndInInit = 0; // non-zero: OnInitDialog ends the dialog with it
    // Called from the drive timer inside the modal loop.
    std::function<void(CMainDialog*)> m_fnOnTimer;

    BOOL OnInitDialog() override
    {
        ++m_nInitCount;
        // Looked up before the base class call, so it proves that the controls exist on entry and
        // are not a result of the base initialisation.
        m_bInitSawControls = GetDlgItem(IDC_MAIN_CODE) != NULL;
        BOOL bResult = CDialog::OnInitDialog();
        // Ends the dialog after the normal initialisation; DoModal then has to return this value
        // without asking the answerer or entering its loop.
        if (m_nEndInInit != 0)
            EndDialog(m_nEndInInit);
        return bResult;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Leaving here turns the exchange off in both directions: nothing is shown at
        // initialisation, and nothing is read or validated on OK.
        if (!m_bUseExchange)
            return;
        // Each DDV call directly follows the DDX call for the same control, because a failed check
        // puts the focus on the control exchanged last. Code comes before lots, so bad lots are
        // found only after the code has been handled.
        DDX_Text(pDX, IDC_MAIN_CODE, m_strCode);
        DDV_MaxChars(pDX, m_strCode, 10);
        DDX_Text(pDX, IDC_MAIN_LOTS, m_nLots);
        DDV_MinMaxInt(pDX, m_nLots, 1, 100);
    }
    void OnOK() override
    {
        // Counted before the base class validates, so a refused OK counts as well: lots of 0 and
        // then 7 give a count of 2.
        ++m_nOkCount;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancelCount;
        CDialog::OnCancel();
    }
    // Only records the font, with NULL for a null pointer. It has no part in applying the font to
    // the window.
    void OnSetFont(CFont* pFont) override
    {
        ++m_nSetFontCount;
        m_hFontSeen = pFont != NULL ? (HFONT)pFont->GetSafeHandle() : NULL;
    }

protected:
    // Counts the idle messages the modal loop sends. FALSE tells the loop, as in MFC, that the
    // dialog wants no more idle time for now.
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        ++m_nKickIdle;
        return FALSE;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        if (nIDEvent == kDriveTimer)
        {
            // Killed before the callback, which makes the timer one-shot. Otherwise a callback
            // that pumps messages, or a loop that lives on after it, could run the same steps
            // again.
            KillTimer(kDriveTimer);
            if (m_fnOnTimer)
                m_fnOnTimer(this);
        }
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainDialog, CDialog)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// A top-level window to own the dialogs; counts the commands routed to it.
class COwnerWnd : public CWnd
{
public:
    int m_nRoutedCommands = 0;
    // The owner does have a handler for this control id, so a command forwarded by mistake would
    // be counted and not just vanish. The routing test expects it to stay 0.
    int m_nControlCommands = 0;

    // Hidden unless asked: hiding or destroying a shown window costs Wine
    // seconds on a display without a window manager.
    BOOL CreateOwner(BOOL bVisible = FALSE)
    {
        // The position and size are what the centring test calculates with: its expected centre
        // (420, 340) is 100 + 640 / 2 and 100 + 480 / 2.
        return CreateEx(0, AfxRegisterWndClass(0), "行情主窗口", WS_OVERLAPPEDWINDOW | (bVisible ? WS_VISIBLE : 0), 100,
                        100, 640, 480, NULL, NULL);
    }

protected:
    afx_msg void OnRoutedCommand() { ++m_nRoutedCommands; }
    afx_msg void OnControlCommand() { ++m_nControlCommands; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
    ON_COMMAND(ID_TEST_ROUTED_COMMAND, OnRoutedCommand)
    ON_COMMAND(IDC_MAIN_PRICE, OnControlCommand)
END_MESSAGE_MAP()

std::wstring FaceNameOf(HWND hWnd)
{
    // Asked through the wide API so that a Chinese face name arrives as UTF-16. A window without a
    // font of its own answers NULL, which gives an empty string, as does a failed GetObjectW.
    HFONT hFont = (HFONT)::SendMessageW(hWnd, WM_GETFONT, 0, 0);
    LOGFONTW lf = {};
    if (hFont == NULL || ::GetObjectW(hFont, sizeof(lf), &lf) == 0)
        return std::wstring();
    return lf.lfFaceName;
}

// The control's rectangle in its dialog's client coordinates.
RECT ClientRectOfItem(HWND hWndDlg, int nID)
{
    // GetWindowRect answers in screen coordinates. Mapping from NULL (the screen) to the dialog
    // treats the RECT as its two corner points, hence the count of 2.
    RECT rect;
    ::GetWindowRect(::GetDlgItem(hWndDlg, nID), &rect);
    ::MapWindowPoints(NULL, hWndDlg, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CMainDialog* AsMainDialog(CWnd* pWnd)
{
    // NULL for an object of another class. The answerer uses this to show that the seam hands over
    // the very C++ object DoModal was called on, not a plain wrapper for its window.
    return dynamic_cast<CMainDialog*>(pWnd);
}

// ---- Modeless -----------------------------------------------------------------------------

TEST(DialogTest, ModelessDialogFromUtf8TemplateShowsChineseTexts)
{
    CMainDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_MAIN));
    HWND hWnd = dlg.m_hWnd;
    ASSERT_TRUE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &dlg);
    EXPECT_EQ(dlg.m_nIDHelp, (UINT)IDD_DLGTEST_MAIN);

    // Texts as written in the UTF-8 script, in UTF-16 on screen and GBK for the program.
    EXPECT_EQ(WindowTextW(hWnd), L"委托下单");
    CString strCaption;
    dlg.GetWindowText(strCaption);
    EXPECT_EQ(strCaption, CString("委托下单"));
    EXPECT_EQ(ItemTextW(dlg, IDC_MAIN_LABEL), L"合约代码：");
    EXPECT_EQ(ItemTextW(dlg, IDOK), L"下单");
    EXPECT_EQ(ItemTextW(dlg, IDCANCEL), L"取消");
    EXPECT_EQ(FaceNameOf(hWnd), L"宋体");

    // Initialisation ran once, after the controls existed, and filled them.
    EXPECT_EQ(dlg.m_nInitCount, 1);
    EXPECT_TRUE(dlg.m_bInitSawControls);
    EXPECT_EQ(ItemTextW(dlg, IDC_MAIN_CODE), L"CU2405");
    EXPECT_EQ(ItemTextW(dlg, IDC_MAIN_LOTS), L"1");
    EXPECT_EQ(dlg.m_nSetFontCount, 1);
    EXPECT_EQ(dlg.m_hFontSeen, (HFONT)::SendMessageW(hWnd, WM_GETFONT, 0, 0));
    EXPECT_FALSE(::IsWindowVisible(hWnd)); // the template is not WS_VISIBLE

    // Dialog units of the template's font place the controls: the origin and
    // the size are each mapped (their ends round apart from a mapped corner).
    RECT rectOrigin = {55, 10, 55, 10};
    // A rectangle with equal corners maps just the position. With a base height of 14, top 10
    // becomes 17.5, rounded to 18, and height 14 becomes 24.5, rounded to 25. Mapping the bottom
    // edge 24 gives 42, and 42 - 18 is only 24, one pixel short of the real control.
    dlg.MapDialogRect(&rectOrigin);
    RECT rectSize = {0, 0, 80, 14};
    dlg.MapDialogRect(&rectSize);
    RECT rectActual = ClientRectOfItem(hWnd, IDC_MAIN_CODE);
    EXPECT_EQ(rectOrigin.left, rectActual.left);
    EXPECT_EQ(rectOrigin.top, rectActual.top);
    EXPECT_EQ(rectSize.right, rectActual.right - rectActual.left);
    EXPECT_EQ(rectSize.bottom, rectActual.bottom - rectActual.top);
    // The mapped width is 80 * base width / 4, so more than 80 means a base width above 4. Without
    // this check, units taken as plain pixels on both sides would pass the comparisons above.
    EXPECT_GT(rectSize.right, 80);

    ASSERT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);
    EXPECT_FALSE(::IsWindow(hWnd));
    // FromHandlePermanent only looks up and never makes a temporary object, so NULL means that the
    // entry for the destroyed window has left the handle map.
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
}

TEST(DialogTest, ModelessDialogMovesTheFocusAndKnowsItsDefaultButton)
{
    CMainDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_MAIN));
    HWND hWndCode = ::GetDlgItem(dlg.m_hWnd, IDC_MAIN_CODE);
    HWND hWndPrice = ::GetDlgItem(dlg.m_hWnd, IDC_MAIN_PRICE);
    HWND hWndLots = ::GetDlgItem(dlg.m_hWnd, IDC_MAIN_LOTS);

    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_MAIN_CODE));
    EXPECT_EQ(::GetFocus(), hWndCode);
    dlg.NextDlgCtrl();
    EXPECT_EQ(::GetFocus(), hWndPrice);
    dlg.NextDlgCtrl();
    EXPECT_EQ(::GetFocus(), hWndLots);
    // The step back leaves the focus on the price field, which is where the Tab test further down
    // starts from.
    dlg.PrevDlgCtrl();
    EXPECT_EQ(::GetFocus(), hWndPrice);

    // The low word holds the button's id and the high word DC_HASDEFID, so both are compared in
    // one value.
    EXPECT_EQ(dlg.GetDefID(), (DWORD)MAKELONG(IDOK, DC_HASDEFID));
    dlg.SetDefID(IDCANCEL);
    EXPECT_EQ(dlg.GetDefID(), (DWORD)MAKELONG(IDCANCEL, DC_HASDEFID));
    dlg.SetDefID(IDOK);

    // Tab as the message loop hands it over: the dialog eats it and moves on.
    MSG msg = KeyDownMessage(hWndPrice, VK_TAB);
    // The walk starts at the message's window, the edit, and goes up through its parents, so the
    // dialog gets its turn. TRUE means that the key is used up and must not be dispatched.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
    EXPECT_EQ(::GetFocus(), hWndLots);
    // A message for another window is none of the dialog's business.
    COwnerWnd other;
    ASSERT_TRUE(other.CreateOwner());
    MSG msgOther = KeyDownMessage(other.m_hWnd, VK_TAB);
    // FALSE leaves the message to the caller for normal dispatch. A dialog that ate it would take
    // keys away from the program's other windows.
    EXPECT_FALSE(dlg.PreTranslateMessage(&msgOther));
    other.DestroyWindow();
}

TEST(DialogTest, ModelessDialogEnterValidatesAndEndsOnlyWhenTheDataIsGood)
{
    CModalRecorder recorder;
    // Must be in place before the first Enter: the validation prompt then lands in
    // recorder.m_boxes, where the test can read it.
    CModalAnswerScope scope(&recorder);
    CMainDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_MAIN));
    dlg.ShowWindow(SW_SHOW);
    HWND hWndLots = ::GetDlgItem(dlg.m_hWnd, IDC_MAIN_LOTS);

    // Enter with bad data: the prompt, the dialog stays, the focus on the field.
    TypeItemTextW(dlg, IDC_MAIN_LOTS, L"0");
    // The focus is put on a different field first. Finding it on the lots field afterwards then
    // proves that the failed validation moved it there.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_MAIN_CODE));
    MSG msg = KeyDownMessage(::GetFocus(), VK_RETURN);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
    EXPECT_EQ(dlg.m_nOkCount, 1);
    // ASSERT and not EXPECT, because the next line indexes the first box and would read past an
    // empty vector.
    ASSERT_EQ(recorder.m_boxes.size(), 1u);
    EXPECT_EQ(recorder.m_boxes[0].m_strText, CString("请输入一个介于 1 和 100 之间的整数。"));
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(::GetFocus(), hWndLots);

    // Enter with good data: the members take it and the dialog hides (it still exists).
    TypeItemTextW(dlg, IDC_MAIN_LOTS, L"12");
    TypeItemTextW(dlg, IDC_MAIN_CODE, L"铝2406");
    msg = KeyDownMessage(hWndLots, VK_RETURN);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
    EXPECT_EQ(dlg.m_nOkCount, 2);
    EXPECT_EQ(dlg.m_nLots, 12);
    EXPECT_EQ(dlg.m_strCode, CString("铝2406"));
    EXPECT_EQ(recorder.m_boxes.size(), 1u);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    dlg.DestroyWindow();
}

TEST(DialogTest, EscapeInAMultiLineEditAndCloseCancelTheDialog)
{
    CMainDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_MAIN));
    dlg.ShowWindow(SW_SHOW);
    HWND hWndMemo = ::GetDlgItem(dlg.m_hWnd, IDC_MAIN_MEMO);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_MAIN_MEMO));
    MSG msg = KeyDownMessage(hWndMemo, VK_ESCAPE);
    // Called directly, and the cancel is complete when it returns: the count is checked without
    // pumping messages.
    EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
    EXPECT_EQ(dlg.m_nCancelCount, 1);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));

    // Closing posts the cancel command to the dialog.
    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_CLOSE);
    // The cancel command is only in the queue when SendMessage returns, so the count would still
    // be 1 without this pump.
    PumpMessages();
    EXPECT_EQ(dlg.m_nCancelCount, 2);
    EXPECT_EQ(dlg.m_nOkCount, 0);
    dlg.DestroyWindow();
}

TEST(DialogTest, CommandIdsGoOnToTheOwnerControlIdsDoNot)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateOwner());
    CMainDialog dlg(&owner);
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_MAIN, &owner));
    // A template window that is not a child takes the given parent as its owner, so GW_OWNER and
    // not GetParent's child relation is checked.
    EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_OWNER), owner.m_hWnd);

    // With a zero notification code and no control handle this looks like a menu command. It is
    // sent, not posted, so the owner's counter is final when the call returns.
    dlg.SendMessage(WM_COMMAND, ID_TEST_ROUTED_COMMAND, 0);
    EXPECT_EQ(owner.m_nRoutedCommands, 1);
    dlg.SendMessage(WM_COMMAND, IDC_MAIN_PRICE, 0);
    EXPECT_EQ(owner.m_nControlCommands, 0);
    dlg.DestroyWindow();
    owner.DestroyWindow();
}

// ---- Modal, answered by the seam ----------------------------------------------------------

struct AnswerContext
{
    // Set by the test before DoModal as the owner it expects. This and typedLots are the inputs;
    // AnswerOrderDialog fills in the rest.
    HWND hWndOwner = NULL;
    int nCalls = 0;
    BOOL bWasCMainDialog = FALSE;
    BOOL bWindowExisted = FALSE;
    BOOL bOwnerDisabled = FALSE;
    BOOL bOwnerIsTopLevel = FALSE;
    // Starts at -1 so that an answerer that was never reached cannot be mistaken for a dialog that
    // was not initialised (0).
    int nInitCount = -1;
    std::wstring strCodeShown;
    std::wstring strCaption;
    POINT ptDialogCentre = {};
    std::vector<std::wstring> typedLots; // tried one after the other, each with OnOK
    BOOL bEndedAfterOk = FALSE;
};

BOOL AnswerOrderDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    // The context pointer carries the test's AnswerContext. The function first records the state
    // the dialog is in, then works it like a user, and finally answers with IDOK and TRUE, which
    // makes DoModal return that value.
    AnswerContext* pCtx = static_cast<AnswerContext*>(pContext);
    ++pCtx->nCalls;
    CMainDialog* pDlg = AsMainDialog(pDialog);
    pCtx->bWasCMainDialog = pDlg != NULL;
    if (pDlg == NULL)
        return FALSE;
    pCtx->bWindowExisted = ::IsWindow(pDlg->m_hWnd);
    pCtx->nInitCount = pDlg->m_nInitCount;
    // Has to be read before the typing below, or it would show AL2406 and not the text that
    // initialisation put there.
    pCtx->strCodeShown = ItemTextW(*pDlg, IDC_MAIN_CODE);
    pCtx->strCaption = WindowTextW(pDlg->m_hWnd);
    HWND hWndOwner = ::GetWindow(pDlg->m_hWnd, GW_OWNER);
    pCtx->bOwnerIsTopLevel = hWndOwner == pCtx->hWndOwner;
    // A dialog without an owner gives FALSE here, so the flag is set only for a real owner that is
    // disabled.
    pCtx->bOwnerDisabled = hWndOwner != NULL && !::IsWindowEnabled(hWndOwner);
    RECT rect;
    ::GetWindowRect(pDlg->m_hWnd, &rect);
    pCtx->ptDialogCentre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};

    // Typed once, ahead of the loop. A refused OK does not write the members back to the controls,
    // so the text is still there for the accepted try.
    TypeItemTextW(*pDlg, IDC_MAIN_CODE, L"AL2406");
    for (const std::wstring& strLots : pCtx->typedLots)
    {
        TypeItemTextW(*pDlg, IDC_MAIN_LOTS, strLots.c_str());
        // With {"0", "7"} the first call fails validation and leaves the dialog open for the
        // second, which ends it. The window handle stays valid after that, because ending hides
        // the window and leaves its destruction to DoModal.
        pDlg->OnOK();
    }
    // A hidden window is taken as ended. With no lots to type OnOK never ran, and the flag is
    // simply set.
    pCtx->bEndedAfterOk = !::IsWindowVisible(pDlg->m_hWnd) || pCtx->typedLots.empty();
    *pnResult = IDOK;
    return TRUE;
}

TEST(DialogModalTest, AnswererWorksTheInitialisedDialogAndDoModalReturnsItsAnswer)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateOwner(TRUE)); // centring wants a visible owner
    CModalRecorder recorder;
    AnswerContext ctx;
    ctx.hWndOwner = owner.m_hWnd;
    ctx.typedLots = {L"0", L"7"}; // refused first, then accepted
    recorder.m_pfnDialog = &AnswerOrderDialog;
    recorder.m_pDialogContext = &ctx;
    // Declared after the recorder it points to. Locals are destroyed in reverse order, so the
    // scope ends while the recorder still exists.
    CModalAnswerScope scope(&recorder);

    CMainDialog dlg(&owner);
    INT_PTR nResult = dlg.DoModal();

    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(ctx.nCalls, 1);
    EXPECT_TRUE(ctx.bWasCMainDialog);
    EXPECT_TRUE(ctx.bWindowExisted);
    EXPECT_EQ(ctx.nInitCount, 1);
    EXPECT_EQ(ctx.strCodeShown, L"CU2405");
    EXPECT_EQ(ctx.strCaption, L"委托下单");
    EXPECT_TRUE(ctx.bOwnerIsTopLevel);
    EXPECT_TRUE(ctx.bOwnerDisabled);
    // Centred over its owner (100, 100, 640 x 480).
    EXPECT_NEAR(ctx.ptDialogCentre.x, 100 + 320, 2);
    // The tolerance of 2 pixels covers integer halving: a dialog of odd width or height has no
    // exact centre pixel.
    EXPECT_NEAR(ctx.ptDialogCentre.y, 100 + 240, 2);
    EXPECT_TRUE(ctx.bEndedAfterOk);

    // The refused try showed the prompt; the accepted one filled the members.
    ASSERT_EQ(recorder.m_boxes.size(), 1u);
    EXPECT_EQ(recorder.m_boxes[0].m_strText, CString("请输入一个介于 1 和 100 之间的整数。"));
    EXPECT_EQ(dlg.m_nOkCount, 2);
    EXPECT_EQ(dlg.m_nLots, 7);
    EXPECT_EQ(dlg.m_strCode, CString("AL2406"));
    ASSERT_EQ(recorder.m_dialogs.size(), 1u);
    // Compares the pointers themselves. MAKEINTRESOURCE packs a number into the pointer, so a
    // string comparison would read from an invalid address.
    EXPECT_EQ(recorder.m_dialogs[0].m_lpszTemplateName, MAKEINTRESOURCE(IDD_DLGTEST_MAIN));

    // Afterwards the window is gone and the owner works again.
    EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    owner.DestroyWindow();
}

TEST(DialogModalTest, OwnerOfAChildParentIsItsPopup)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateOwner());
    CMainDialog child;
    // A dialog template as a child of the owner stands in for any child window.
    ASSERT_TRUE(child.Create(IDD_DLGTEST_MAIN, &owner));
    HWND hWndChildEdit = ::GetDlgItem(child.m_hWnd, IDC_MAIN_CODE);

    CModalRecorder recorder;
    // typedLots stays empty, so the answerer only looks at the dialog, types a code and answers
    // IDOK without calling OnOK.
    AnswerContext ctx;
    recorder.m_pfnDialog = &AnswerOrderDialog;
    recorder.m_pDialogContext = &ctx;
    CModalAnswerScope scope(&recorder);

    // The parent given is an edit inside a popup owned by the frame: the owner is the popup.
    ctx.hWndOwner = child.m_hWnd;
    // Only a top-level window can own another. The edit cannot serve, so the search has to go up
    // from it to the popup and stop there, not go on to the frame.
    CMainDialog dlg(CWnd::FromHandle(hWndChildEdit));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ctx.bOwnerIsTopLevel);
    EXPECT_TRUE(ctx.bOwnerDisabled);
    // Both the popup and the frame above it were disabled, and both are back.
    EXPECT_TRUE(::IsWindowEnabled(child.m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    child.DestroyWindow();
    owner.DestroyWindow();
}

BOOL AnswerCheckingFrameDisabled(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    // The context is the window handle itself, not a pointer to one. What is seen goes out through
    // the dialog result: 1000 for an enabled frame, 2000 for a disabled one, both unlike a
    // standard button id.
    HWND hWndFrame = static_cast<HWND>(pContext);
    *pnResult = ::IsWindowEnabled(hWndFrame) ? 1000 : 2000;
    (void)pDialog;
    return TRUE;
}

TEST(DialogModalTest, FrameAbovePopupOwnerIsDisabledDuringTheDialog)
{
    COwnerWnd frame;
    ASSERT_TRUE(frame.CreateOwner());
    CMainDialog popup;
    ASSERT_TRUE(popup.Create(IDD_DLGTEST_MAIN, &frame));

    CModalRecorder recorder;
    recorder.m_pfnDialog = &AnswerCheckingFrameDisabled;
    recorder.m_pDialogContext = frame.m_hWnd;
    CModalAnswerScope scope(&recorder);
    CMainDialog dlg(&popup);
    EXPECT_EQ(dlg.DoModal(), 2000);
    EXPECT_TRUE(::IsWindowEnabled(frame.m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(popup.m_hWnd));
    popup.DestroyWindow();
    frame.DestroyWindow();
}

TEST(DialogModalTest, DefaultAnswerCancelsWithoutTouchingTheMembers)
{
    CModalRecorder recorder;
    CModalAnswerScope scope(&recorder);
    CMainDialog dlg;
    dlg.m_strCode = "SR409";
    // No dialog callback is set, so this is the recorder's own default answer. The members must
    // keep SR409, as cancelling does not run the exchange that saves.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_strCode, CString("SR409"));
    EXPECT_EQ(dlg.m_nInitCount, 1);
    EXPECT_EQ(dlg.m_nOkCount, 0);
    EXPECT_EQ(recorder.m_dialogs.size(), 1u);
    EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);

    // The same object shows again (the login dialog does so after a failed attempt).
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // DoModal makes a new window each time and initialises it again. The counter belongs to the
    // C++ object and therefore adds up.
    EXPECT_EQ(dlg.m_nInitCount, 2);
    EXPECT_EQ(recorder.m_dialogs.size(), 2u);
}

TEST(DialogModalTest, EndDialogInOnInitDialogEndsWithoutAnswerOrLoop)
{
    CModalRecorder recorder;
    CModalAnswerScope scope(&recorder);
    // Nothing would end the dialog if the loop were entered by mistake; the watchdog keeps such a
    // failure from hanging the test run.
    CModalWatchdog watchdog(10000);
    CMainDialog dlg;
    dlg.m_nEndInInit = 77;
    EXPECT_EQ(dlg.DoModal(), 77);
    // An answerer that had been asked would have left an entry here, and its default answer would
    // have been IDCANCEL, not 77.
    EXPECT_TRUE(recorder.m_dialogs.empty());
    EXPECT_FALSE(watchdog.Fired());
}

TEST(DialogModalTest, MissingTemplateFailsBothWays)
{
    CModalRecorder recorder;
    CModalAnswerScope scope(&recorder);
    CDialog dlg(IDD_DLGTEST_MISSING);
    EXPECT_EQ(dlg.DoModal(), -1);
    // The template is looked for before the seam is asked, so a failed DoModal leaves no record.
    // The same object is then used for the modeless try.
    EXPECT_TRUE(recorder.m_dialogs.empty());
    EXPECT_FALSE(dlg.Create(IDD_DLGTEST_MISSING));
    EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);
}

// ---- Modal, through the real loop ---------------------------------------------------------

BOOL LetTheLoopRun(CWnd* pDialog, LPCTSTR, INT_PTR*, void*)
{
    // Drive the dialog from inside its own loop.
    pDialog->SetTimer(kDriveTimer, 20);
    // FALSE declines to answer, which sends DoModal into its real loop. The timer set above fires
    // there and reaches the test's callback through CMainDialog::OnTimer.
    return FALSE;
}

struct LoopObservations
{
    // These have to be noted inside the loop: once DoModal returns, the window is gone and the
    // owner is enabled again.
    BOOL bVisible = FALSE;
    BOOL bOwnerDisabled = FALSE;
};

TEST(DialogModalTest, RealLoopTranslatesKeysAndEndsOnEnter)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateOwner());
    CModalRecorder recorder;
    recorder.m_pfnDialog = &LetTheLoopRun;
    CModalAnswerScope scope(&recorder);

    CMainDialog dlg(&owner);
    LoopObservations seen;
    // Captures by reference, which holds because seen and owner are locals of this test and
    // outlive the DoModal call that runs the callback.
    dlg.m_fnOnTimer = [&](CMainDialog* pDlg)
    {
        seen.bVisible = ::IsWindowVisible(pDlg->m_hWnd);
        seen.bOwnerDisabled = !::IsWindowEnabled(owner.m_hWnd);
        TypeItemTextW(*pDlg, IDC_MAIN_LOTS, L"25");
        HWND hWndLots = ::GetDlgItem(pDlg->m_hWnd, IDC_MAIN_LOTS);
        ::SetFocus(hWndLots);
        // A posted key goes through the loop's pre-translation (the dialog manager).
        ::PostMessageW(hWndLots, WM_KEYDOWN, VK_RETURN, 1);
    };
    INT_PTR nResult;
    {
        // The inner block limits the watchdog to the modal call, so it is gone before the results
        // are checked and the owner is destroyed.
        CModalWatchdog watchdog(10000);
        nResult = dlg.DoModal();
        EXPECT_FALSE(watchdog.Fired());
    }
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nOkCount, 1);
    EXPECT_EQ(dlg.m_nLots, 25);
    EXPECT_TRUE(seen.bVisible); // shown when the queue first went empty
    EXPECT_TRUE(seen.bOwnerDisabled);
    EXPECT_GT(dlg.m_nKickIdle, 0); // idle processing reached the dialog
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);
    owner.DestroyWindow();
}

TEST(DialogModalTest, RealLoopReturnsTheValueGivenToEndDialog)
{
    CModalRecorder recorder;
    recorder.m_pfnDialog = &LetTheLoopRun;
    CModalAnswerScope scope(&recorder);
    CMainDialog dlg;
    // Ends the dialog directly and so passes by OnOK and OnCancel; both counters must stay at 0.
    dlg.m_fnOnTimer = [](CMainDialog* pDlg) { pDlg->EndDialog(4242); };
    CModalWatchdog watchdog(10000);
    EXPECT_EQ(dlg.DoModal(), 4242);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(dlg.m_nOkCount, 0);
    EXPECT_EQ(dlg.m_nCancelCount, 0);
}

TEST(DialogModalTest, RealLoopEscapeCancels)
{
    CModalRecorder recorder;
    recorder.m_pfnDialog = &LetTheLoopRun;
    CModalAnswerScope scope(&recorder);
    CMainDialog dlg;
    dlg.m_fnOnTimer = [](CMainDialog* pDlg)
    {
        HWND hWndCode = ::GetDlgItem(pDlg->m_hWnd, IDC_MAIN_CODE);
        ::SetFocus(hWndCode);
        ::PostMessageW(hWndCode, WM_KEYDOWN, VK_ESCAPE, 1);
    };
    CModalWatchdog watchdog(10000);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(watchdog.Fired());
    // Shows that the posted Escape went through the dialog's OnCancel, and that IDCANCEL did not
    // come from another way of ending.
    EXPECT_EQ(dlg.m_nCancelCount, 1);
}

// ---- Templates: resource chain, names, memory ---------------------------------------------

class DialogChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hLang = ::LoadLibraryW(L"DialogTestLang.dll");
        ASSERT_NE(m_hLang, (HMODULE)NULL);
    }
    void TearDown() override
    {
        // The framework must let go of the library before it is freed, or later resource lookups
        // in other tests would use the handle of an unloaded module.
        AfxSetResourceHandle(NULL);
        // Google Test calls TearDown even after a failed ASSERT in SetUp, so the library may not
        // have been loaded.
        if (m_hLang != NULL)
            ::FreeLibrary(m_hLang);
    }
    HMODULE m_hLang = NULL;
};

TEST_F(DialogChainTest, LanguageLibraryTemplateComesFirst)
{
    // Stays in force for the whole test; TearDown resets it. The blocks below each destroy their
    // dialog before the next one starts.
    AfxSetResourceHandle(m_hLang);
    {
        CMainDialog dlg;
        dlg.m_bUseExchange = FALSE; // the library's template has fewer controls
        ASSERT_TRUE(dlg.Create(IDD_DLGTEST_MAIN));
        EXPECT_EQ(WindowTextW(dlg.m_hWnd), L"委託下單");
        EXPECT_EQ(ItemTextW(dlg, IDC_MAIN_LABEL), L"合約代碼：");
        dlg.DestroyWindow();
    }
    {
        CDialog dlg(IDD_DLGTEST_LANGONLY);
        ASSERT_TRUE(dlg.Create(IDD_DLGTEST_LANGONLY));
        EXPECT_EQ(WindowTextW(dlg.m_hWnd), L"僅在語言庫");
        dlg.DestroyWindow();
    }
    {
        // What the library lacks comes from the program.
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_DLGTEST_RICH));
        EXPECT_EQ(WindowTextW(dlg.m_hWnd), L"风险提示");
        dlg.DestroyWindow();
    }
    {
        // Modal dialogs use the chain too.
        CModalRecorder recorder;
        AnswerContext ctx;
        recorder.m_pfnDialog = &AnswerOrderDialog;
        recorder.m_pDialogContext = &ctx;
        CModalAnswerScope scope(&recorder);
        CMainDialog dlg;
        dlg.m_bUseExchange = FALSE;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(ctx.strCaption, L"委託下單");
    }
}

TEST_F(DialogChainTest, RegisteredModulesComeAfterTheCurrentOne)
{
    CDialog dlg;
    // The counterpart to the registered case: without the library in the chain this template
    // cannot be found.
    EXPECT_FALSE(dlg.Create(IDD_DLGTEST_LANGONLY));
    {
        // Adds the library to the chain only until the end of this block.
        AfxResourceModuleRegistration registration(m_hLang);
        ASSERT_TRUE(dlg.Create(IDD_DLGTEST_LANGONLY));
        EXPECT_EQ(WindowTextW(dlg.m_hWnd), L"僅在語言庫");
        dlg.DestroyWindow();

        // The program is the current module here: its own template wins.
        CMainDialog main;
        ASSERT_TRUE(main.Create(IDD_DLGTEST_MAIN));
        EXPECT_EQ(WindowTextW(main.m_hWnd), L"委托下单");
        main.DestroyWindow();
    }
    // The failure returns once the registration object is destroyed, which shows that its
    // destructor takes the library out of the chain again.
    EXPECT_FALSE(dlg.Create(IDD_DLGTEST_LANGONLY));
}

TEST(DialogTemplateTest, NamedTemplateWithAChineseName)
{
    CDialog dlg(DLGTEST_NAMED_TEMPLATE);
    // The name is copied: the caller's buffer may go away.
    ASSERT_NE(dlg.m_lpszTemplateName, (LPCTSTR)DLGTEST_NAMED_TEMPLATE);
    EXPECT_STREQ(dlg.m_lpszTemplateName, DLGTEST_NAMED_TEMPLATE);
    ASSERT_TRUE(dlg.Create(DLGTEST_NAMED_TEMPLATE));
    EXPECT_EQ(WindowTextW(dlg.m_hWnd), L"行情设置");
    dlg.DestroyWindow();

    CModalRecorder recorder;
    CModalAnswerScope scope(&recorder);
    // Uses the name stored in the object, and shows that an object can go modal after its modeless
    // window was destroyed.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(recorder.m_dialogs.size(), 1u);
    // A named template is compared by its text, unlike a numeric id, because the object holds a
    // copy at another address.
    EXPECT_STREQ(recorder.m_dialogs[0].m_lpszTemplateName, DLGTEST_NAMED_TEMPLATE);
}

TEST(DialogTemplateTest, RichEditTemplateLoadsItsLibrary)
{
    CDialog dlg;
    // Creating the dialog fails if a control's window class is not registered. The rich edit
    // library must therefore be loaded before the template's controls are made.
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_RICH));
    HWND hWndRich = ::GetDlgItem(dlg.m_hWnd, IDC_RICH_TEXT);
    ASSERT_NE(hWndRich, (HWND)NULL);
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWndRich, szClass, 32);
    // Window class names are not case-sensitive, so the comparison is not either.
    EXPECT_EQ(_wcsicmp(szClass, L"RichEdit20W"), 0);
    ::SetWindowTextW(hWndRich, L"期货交易有风险");
    EXPECT_EQ(WindowTextW(hWndRich), L"期货交易有风险");
    EXPECT_EQ(FaceNameOf(dlg.m_hWnd), L"宋体");
    dlg.DestroyWindow();
}

TEST(DialogTemplateTest, InitialStringsFromTheResourceFillListAndCombo)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DLGTEST_INIT));
    HWND hWndList = ::GetDlgItem(dlg.m_hWnd, IDC_INIT_LIST);
    HWND hWndCombo = ::GetDlgItem(dlg.m_hWnd, IDC_INIT_COMBO);
    ASSERT_EQ(::SendMessageW(hWndList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListItemTextW(hWndList, 0, false), L"Alpha");
    EXPECT_EQ(ListItemTextW(hWndList, 1, false), L"Beta");
    ASSERT_EQ(::SendMessageW(hWndCombo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ListItemTextW(hWndCombo, 0, true), L"Gamma");
    dlg.DestroyWindow();
}

// An initialisation block: id, 16-bit add-string code, 32-bit length, GBK text with its zero.
std::vector<BYTE> MakeDlgInit(const std::vector<std::pair<WORD, const char*>>& entries)
{
    std::vector<BYTE> block;
    for (const auto& entry : entries)
    {
        WORD nIDC = entry.first;
        // Only the list's id gets the list code; any other id is treated as a combo box.
        WORD nMsg = nIDC == IDC_INIT_LIST ? 0x0401 : 0x0403;
        // The length counts the terminating zero. Two GBK characters take 4 bytes, so cb is 5 and
        // the whole entry is 2 + 2 + 4 + 5 = 13 bytes.
        DWORD cb = (DWORD)strlen(entry.second) + 1;
        const BYTE* p = reinterpret_cast<const BYTE*>(&nIDC);
        // Appended byte by byte with no padding: after a 13-byte entry the next one starts at an
        // odd offset.
        block.insert(block.end(), p, p + 2);
        p = reinterpret_cast<const BYTE*>(&nMsg);
        block.insert(block.end(), p, p + 2);
        p = reinterpret_cast<const BYTE*>(&cb);
        block.insert(block.end(), p, p + 4);
        block.insert(block.end(), entry.second, entry.second + cb);
    }
    // A zero id ends the block. CreateIndirect is given the block without its length, so this is
    // what stops the reading.
    block.push_back(0);
    block.push_back(0);
    return block;
}

TEST(DialogTemplateTest, TemplateAndInitialStringsFromMemory)
{
    LPCDLGTEMPLATE lpTemplate = NULL;
    DWORD cbTemplate = 0;
    // Gives the template's memory and size for use without a resource lookup. The pointer serves
    // both the modeless and the modal dialog below.
    ASSERT_NE(AfxFindDialogTemplate(MAKEINTRESOURCE(IDD_DLGTEST_INIT), &lpTemplate, &cbTemplate), (HINSTANCE)NULL);
    ASSERT_GT(cbTemplate, (DWORD)sizeof(DLGTEMPLATE));
    std::vector<BYTE> init = MakeDlgInit({{IDC_INIT_LIST, "上海"}, {IDC_INIT_LIST, "大连"}, {IDC_INIT_COMBO, "郑州"}});

    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(lpTemplate, NULL, init.data()));
    HWND hWndList = ::GetDlgItem(dlg.m_hWnd, IDC_INIT_LIST);
    HWND hWndCombo = ::GetDlgItem(dlg.m_hWnd, IDC_INIT_COMBO);
    EXPECT_EQ(WindowTextW(dlg.m_hWnd), L"初始列表");
    ASSERT_EQ(::SendMessageW(hWndList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListItemTextW(hWndList, 0, false), L"上海");
    EXPECT_EQ(ListItemTextW(hWndList, 1, false), L"大连");
    ASSERT_EQ(::SendMessageW(hWndCombo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ListItemTextW(hWndCombo, 0, true), L"郑州");

    // A block whose entry runs past its end is refused and adds nothing.
    std::vector<BYTE> damaged = MakeDlgInit({{IDC_INIT_LIST, "郑州"}});
    // One 13-byte entry and the 2-byte end mark make 15 bytes. Passing 11 leaves the 8 header
    // bytes whole but only 3 of the 5 text bytes, so the stated length runs past the end.
    EXPECT_FALSE(dlg.ExecuteDlgInit(damaged.data(), (DWORD)damaged.size() - 4));
    EXPECT_EQ(::SendMessageW(hWndList, LB_GETCOUNT, 0, 0), 2);
    dlg.DestroyWindow();

    // The same template for a modal dialog.
    CModalRecorder recorder;
    CModalAnswerScope scope(&recorder);
    CDialog modal;
    ASSERT_TRUE(modal.InitModalIndirect(lpTemplate));
    // Set after the scope was opened, which works because the scope was given the recorder's
    // address. The lambda captures nothing and so converts to a plain function pointer. It answers
    // 5 if the dialog has no template name and the right caption, otherwise 6.
    recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszName, INT_PTR* pnResult, void*) -> BOOL
    {
        *pnResult = lpszName == NULL && WindowTextW(pDialog->m_hWnd) == L"初始列表" ? 5 : 6;
        return TRUE;
    };
    EXPECT_EQ(modal.DoModal(), 5);
}

} // namespace
