// The settlement statement confirmation dialog: its three modes (what is
// shown, which choice is made, when "确认" is enabled), the statement text,
// and the anchors when it is resized.
#include "SettleConfirmDlg.h"

#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "TradeLists.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The modal recorder passes its callback a single untyped context pointer. Wrapping the
// std::function in a struct lets that pointer carry a whole lambda with its captures to
// WorkDialog.
struct DialogWork
{
    std::function<INT_PTR(CSettleConfirmDlg*)> fn;
};

// Stands in for the user of the modal dialog: it runs the test's function on the dialog and hands
// the function's return value back as the modal result. A dialog of another class gets FALSE, and
// *pnResult is then left as it was.
BOOL WorkDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    CSettleConfirmDlg* pConfirm = dynamic_cast<CSettleConfirmDlg*>(pDialog);
    if (pConfirm == nullptr)
        return FALSE;
    *pnResult = static_cast<DialogWork*>(pContext)->fn(pConfirm);
    return TRUE;
}

// CheckRadioButton changes the two buttons but sends the dialog no notification, so the BN_CLICKED
// command is sent by hand. The check goes first, so a handler that reads the buttons finds the new
// state. SendMessage returns after the handler has run, and the caller can test the outcome on its
// next line.
void Click(CSettleConfirmDlg* pDialog, int nID)
{
    pDialog->CheckRadioButton(IDC_SETTLE_AGREE, IDC_SETTLE_DISAGREE, nID);
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pDialog->GetDlgItem(nID)->m_hWnd);
}

// The dialog as the test makes it: its own end result can be read.
class CProbeConfirmDlg : public CSettleConfirmDlg
{
public:
    int ModalResult() const { return m_nModalResult; }
};

// What the dialog ended itself with (after a button), -1 while it runs.
INT_PTR Ended(CSettleConfirmDlg* pDialog)
{
    // The cast holds because Run constructs a CProbeConfirmDlg. Tests return this value from their
    // function, so what DoModal gives back is the result the dialog itself ended with.
    return static_cast<CProbeConfirmDlg*>(pDialog)->ModalResult();
}

bool Checked(CSettleConfirmDlg* pDialog, int nID)
{
    return pDialog->IsDlgButtonChecked(nID) == BST_CHECKED;
}

bool Enabled(CSettleConfirmDlg* pDialog, int nID)
{
    return ::IsWindowEnabled(pDialog->GetDlgItem(nID)->m_hWnd) != FALSE;
}

// Reads the control's own WS_VISIBLE bit. IsWindowVisible would also ask for visible parents, and
// the answer would then depend on whether the dialog is on the screen.
bool Visible(CSettleConfirmDlg* pDialog, int nID)
{
    return (::GetWindowLongW(pDialog->GetDlgItem(nID)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The rectangle is converted from screen to dialog client coordinates, so that positions taken
// before and after a resize can be compared wherever the window stands. The count of 2 treats the
// rectangle as its two corner points.
CRect ChildRect(CSettleConfirmDlg* pDialog, int nID)
{
    CRect rect;
    ::GetWindowRect(pDialog->GetDlgItem(nID)->m_hWnd, &rect);
    ::MapWindowPoints(NULL, pDialog->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class SettleConfirmDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recorder.m_pfnDialog = &WorkDialog;
        m_recorder.m_pDialogContext = &m_work;
        m_cFlag = g_SettleFlag;
    }
    // The mode flag is global and Run overwrites it; putting the saved value back keeps one test's
    // mode out of the next.
    void TearDown() override { g_SettleFlag = m_cFlag; }
    INT_PTR Run(char cMode, std::function<INT_PTR(CSettleConfirmDlg*)> fn)
    {
        // The mode goes in before the dialog is built, so it is in place whenever the dialog reads
        // it.
        g_SettleFlag = cMode;
        m_work.fn = [this, fn](CSettleConfirmDlg* p)
        {
            m_nRuns++;
            return fn(p);
        };
        // Declared before the dialog, so it is destroyed after it and the recorder is in force for
        // the dialog's whole life.
        CModalAnswerScope scope(&m_recorder);
        CProbeConfirmDlg dlg;
        dlg.m_strStatement = "客户交易结算日报\r\n第二行\r\n";
        return dlg.DoModal();
    }

    CModalRecorder m_recorder;
    DialogWork m_work;
    char m_cFlag = 0;
    int m_nRuns = 0;
};
}

TEST_F(SettleConfirmDlgTest, CompulsoryModeStartsWithDisagreementAndConfirmDisabled)
{
    const INT_PTR nResult =
        Run('2',
            [](CSettleConfirmDlg* p) -> INT_PTR
            {
                EXPECT_EQ(L"客户交易结算日报\r\n第二行\r\n", AfxGbkToWide(
                                                                 [&]
                                                                 {
                                                                     CString s;
                                                                     p->GetDlgItemText(IDC_SETTLE_TEXT, s);
                                                                     return s;
                                                                 }()));
                EXPECT_TRUE(Visible(p, IDC_SETTLE_AGREE));
                EXPECT_FALSE(Checked(p, IDC_SETTLE_AGREE));
                EXPECT_TRUE(Checked(p, IDC_SETTLE_DISAGREE));
                // The choice is 1 for disagreement and 0 for agreement, as the clicks below show;
                // it is -1 where no choice is offered.
                EXPECT_EQ(1, p->m_nChoice);
                EXPECT_FALSE(Enabled(p, IDOK));
                Click(p, IDC_SETTLE_AGREE);
                EXPECT_TRUE(Enabled(p, IDOK));
                EXPECT_EQ(0, p->m_nChoice);
                // Going back to disagreement shows that the confirm button follows the choice both
                // ways and does not stay enabled after one agreement.
                Click(p, IDC_SETTLE_DISAGREE);
                EXPECT_FALSE(Enabled(p, IDOK));
                Click(p, IDC_SETTLE_AGREE);
                p->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)p->GetDlgItem(IDOK)->m_hWnd);
                return Ended(p);
            });
    EXPECT_EQ(IDOK, nResult);
}

TEST_F(SettleConfirmDlgTest, ConfirmedWithoutChoiceShowsOnlyTheText)
{
    const INT_PTR nResult =
        Run('1',
            [](CSettleConfirmDlg* p) -> INT_PTR
            {
                EXPECT_FALSE(Visible(p, IDC_SETTLE_QUESTION));
                EXPECT_FALSE(Visible(p, IDC_SETTLE_AGREE));
                EXPECT_FALSE(Visible(p, IDC_SETTLE_DISAGREE));
                EXPECT_TRUE(Visible(p, IDC_SETTLE_TEXT));
                EXPECT_TRUE(Enabled(p, IDOK));
                // Nothing is chosen and the button is enabled all the same: the requirement to
                // agree belongs to the other modes.
                EXPECT_EQ(-1, p->m_nChoice);
                p->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)p->GetDlgItem(IDOK)->m_hWnd);
                return Ended(p);
            });
    EXPECT_EQ(IDOK, nResult);
}

TEST_F(SettleConfirmDlgTest, OtherModesShowTheChoiceWithoutRequiringIt)
{
    for (char cMode : {'3', '0', '\0'})
    {
        // The character is traced as a number because '\0' has no printable form; '3' shows as 51.
        SCOPED_TRACE(int(cMode));
        const INT_PTR nResult = Run(cMode,
                                    [](CSettleConfirmDlg* p) -> INT_PTR
                                    {
                                        EXPECT_TRUE(Visible(p, IDC_SETTLE_AGREE));
                                        EXPECT_FALSE(Checked(p, IDC_SETTLE_AGREE));
                                        EXPECT_FALSE(Checked(p, IDC_SETTLE_DISAGREE));
                                        EXPECT_TRUE(Enabled(p, IDOK));
                                        Click(p, IDC_SETTLE_DISAGREE);
                                        // With no choice made the button was enabled, but an
                                        // explicit disagreement disables it here too.
                                        EXPECT_FALSE(Enabled(p, IDOK));
                                        p->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                                       (LPARAM)p->GetDlgItem(IDCANCEL)->m_hWnd);
                                        return Ended(p);
                                    });
        EXPECT_EQ(IDCANCEL, nResult);
    }
}

TEST_F(SettleConfirmDlgTest, ResizingKeepsTheAnchors)
{
    Run('3',
        [](CSettleConfirmDlg* p) -> INT_PTR
        {
            const CRect text = ChildRect(p, IDC_SETTLE_TEXT), question = ChildRect(p, IDC_SETTLE_QUESTION),
                        agree = ChildRect(p, IDC_SETTLE_AGREE), line = ChildRect(p, IDC_SETTLE_LINE),
                        ok = ChildRect(p, IDOK), cancel = ChildRect(p, IDCANCEL);
            CRect window;
            p->GetWindowRect(&window);
            const int dx = 200, dy = 120;
            // The borders keep their size, so growing the window by dx and dy grows the client
            // area by the same amounts. SWP_NOMOVE makes the two zero coordinates count for
            // nothing.
            p->SetWindowPos(NULL, 0, 0, window.Width() + dx, window.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
            const CRect text2 = ChildRect(p, IDC_SETTLE_TEXT), question2 = ChildRect(p, IDC_SETTLE_QUESTION),
                        agree2 = ChildRect(p, IDC_SETTLE_AGREE), line2 = ChildRect(p, IDC_SETTLE_LINE),
                        ok2 = ChildRect(p, IDOK), cancel2 = ChildRect(p, IDCANCEL);
            // The text follows both ways; the rest keeps to the bottom.
            EXPECT_EQ(text.TopLeft(), text2.TopLeft());
            EXPECT_EQ(text.Width() + dx, text2.Width());
            EXPECT_EQ(text.Height() + dy, text2.Height());
            EXPECT_EQ(question.left, question2.left);
            EXPECT_EQ(question.top + dy, question2.top);
            EXPECT_EQ(agree.top + dy, agree2.top);
            EXPECT_EQ(line.Width() + dx, line2.Width());
            EXPECT_EQ(line.top + dy, line2.top);
            EXPECT_EQ(ok.top + dy, ok2.top);
            EXPECT_EQ(cancel.top + dy, cancel2.top);
            // The buttons keep their share of the width.
            CRect client;
            p->GetClientRect(&client);
            // The client area is measured after the resize, so its former width is the present one
            // less dx. The tolerance is a share of the width: at 1000 pixels the centre may be 20
            // off.
            EXPECT_NEAR(double(ok.CenterPoint().x) / (client.Width() - dx),
                        double(ok2.CenterPoint().x) / client.Width(), 0.02);
            EXPECT_EQ(ok.Width(), ok2.Width());
            EXPECT_LT(ok2.right, cancel2.left);
            // No button is pressed here. The value just ends the modal call, and the test does not
            // look at Run's result.
            return IDCANCEL;
        });
}
