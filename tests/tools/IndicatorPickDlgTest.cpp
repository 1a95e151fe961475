// The indicator picker worked through the modal seam: the store's indicators
// in store order with or without the formula right, a double click that
// confirms, OK without a choice.
#include "IndicatorPickDlg.h"

#include "FormulaStoreSupport.h"
#include "MessagePump.h"
#include "SelectIds.h"
#include "SelfFormulaMgr.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using formulatest::MakeFormula;
using testsupport::PumpDialog;

// What Answer saw while the dialog was open, copied here because the window is gone when the test
// checks it.
struct PickSeen
{
    std::vector<std::string> rows;
    std::vector<std::string> boxesWhileOpen;
    bool bOpenAfterOk = false;
    bool bFocusOnList = false;
};

// Joins a row's three columns with bars, such as SMA|系统|均线. An empty description leaves the
// closing bar, as in SVOL|系统|.
std::vector<std::string> Rows(CListCtrl& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); i++)
        rows.push_back(std::string(list.GetItemText(i, 0)) + "|" + std::string(list.GetItemText(i, 1)) + "|" +
                       std::string(list.GetItemText(i, 2)));
    return rows;
}

// SetUp writes a small formula file but loads nothing; each test calls LoadStore when its
// conditions are set. Answer then stands in for the modal loop, does what m_action asks and leaves
// its findings in m_seen.
class IndicatorPickDlgTest : public formulatest::FormulaStoreTest
{
protected:
    CSelfFormulaMgr* m_pStore = nullptr;
    // The global store pointer as LoadStore found it, to be put back afterwards.
    CSelfFormulaMgr* m_pOldStore = nullptr;
    // The way from the static Answer to the running test, set in SetUp and cleared in TearDown.
    static IndicatorPickDlgTest* s_pTest;
    PickSeen m_seen;
    // What the answering function does with the open dialog.
    enum Action
    {
        LOOK,
        DOUBLE_CLICK_THIRD,
        OK_WITHOUT_CHOICE,
    } m_action = LOOK;

    void SetUp() override
    {
        formulatest::FormulaStoreTest::SetUp();
        CopyShippedLibrary();
        CBaseIndexSet sma = MakeFormula("SMA", 0, "MA1: MA(C,5)", true);
        strcpy(sma.m_szDescription, "均线");
        CBaseIndexSet user = MakeFormula("UIND", 0, "X: C+1");
        strcpy(user.m_szDescription, "我的指标");
        // The order here is the order expected in the list. SEL, made with 1 where the others have
        // 0, must not show up among the indicators.
        const std::vector<CBaseIndexSet> stored = {sma, MakeFormula("SVOL", 0, "V: VOL", true), user,
                                                   MakeFormula("SEL", 1, "C>O")};
        ASSERT_TRUE(WriteFile("SelfIndex.dat", formulatest::Scramble(formulatest::MakeImage(stored, {}))));
        s_pTest = this;
        m_recorder.m_pfnDialog = Answer;
    }
    void TearDown() override
    {
        // The global is put back before the delete, so it doesn't point at a destroyed store.
        GpSelfFormulaMgr = m_pOldStore;
        delete m_pStore;
        s_pTest = nullptr;
        formulatest::FormulaStoreTest::TearDown();
    }
    // The picker is given no store by its callers here, so the loaded one is installed as the
    // global.
    void LoadStore()
    {
        m_pStore = new CSelfFormulaMgr;
        ASSERT_EQ(1, m_pStore->Load());
        m_pOldStore = GpSelfFormulaMgr;
        GpSelfFormulaMgr = m_pStore;
    }

    // Returning TRUE makes *pnResult the result of DoModal; FALSE leaves the result the dialog
    // ended with. IDCANCEL is preset, so each path that returns TRUE cancels.
    static BOOL Answer(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
    {
        CIndicatorPickDlg* pPick = dynamic_cast<CIndicatorPickDlg*>(pDialog);
        *pnResult = IDCANCEL;
        // Any other dialog is simply cancelled.
        if (pPick == nullptr)
            return TRUE;
        IndicatorPickDlgTest* pTest = s_pTest;
        HWND hDlg = pPick->GetSafeHwnd();
        HWND hList = ::GetDlgItem(hDlg, IDC_INDICATOR_PICK_LIST);
        // Read before the action, which may close the dialog.
        pTest->m_seen.rows = Rows(pPick->m_List);
        switch (pTest->m_action)
        {
        case LOOK:
            break;
        case DOUBLE_CLICK_THIRD:
        {
            RECT rc = {};
            // Rows count from 0, so 2 is the third one, UIND when the right is given.
            ListView_GetItemRect(hList, 2, &rc, LVIR_LABEL);
            const LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            ::PostMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
            ::PostMessageW(hList, WM_LBUTTONUP, 0, lPoint);
            ::PostMessageW(hList, WM_LBUTTONDBLCLK, MK_LBUTTON, lPoint);
            ::PostMessageW(hList, WM_LBUTTONUP, 0, lPoint);
            // The clicks were only queued until now. The button-up has to be waiting already when
            // the list handles the button-down, since the list view tracks the mouse there.
            PumpDialog(hDlg);
            // Ended by the dialog itself: its own result.
            if (!pPick->GetSelectedName().IsEmpty())
                return FALSE;
            // No name was taken: ends as a cancel, so the test fails on its expectation and
            // doesn't hang in the modal loop.
            break;
        }
        case OK_WITHOUT_CHOICE:
            ::SendMessageW(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
            PumpDialog(hDlg);
            // The window is checked first; a dialog that accepted the press would be gone or have
            // a name.
            pTest->m_seen.bOpenAfterOk = ::IsWindow(hDlg) && pPick->GetSelectedName().IsEmpty();
            // Taken now to show that the warning came while the dialog was still up.
            pTest->m_seen.boxesWhileOpen = pTest->Boxes();
            pTest->m_seen.bFocusOnList = ::GetFocus() == hList;
            break;
        }
        return TRUE;
    }
};
IndicatorPickDlgTest* IndicatorPickDlgTest::s_pTest = nullptr;

// Without the right, the user's own UIND drops out and the two system indicators ahead of it
// remain.
TEST_F(IndicatorPickDlgTest, ListsTheStoresIndicatorsInStoreOrderAndOnlyTheLeadingSystemOnesWithoutTheRight)
{
    struct Case
    {
        bool bRight;
        std::vector<std::string> rows;
    } const cases[] = {
        {true, {"SMA|系统|均线", "SVOL|系统|", "UIND|自定义|我的指标"}},
        {false, {"SMA|系统|均线", "SVOL|系统|"}},
    };
    for (const Case& c : cases)
    {
        SetRight(c.bRight);
        // On the second pass this takes the first store out of the global before it is deleted,
        // and lets LoadStore save the earlier pointer again instead of a dead one.
        GpSelfFormulaMgr = m_pOldStore;
        delete m_pStore;
        m_pStore = nullptr;
        LoadStore();
        CString strName = "old";
        // LOOK ends the dialog with IDCANCEL, which the function reports as false.
        EXPECT_FALSE(Gf_PickIndicator(NULL, strName)) << c.bRight;
        EXPECT_EQ(c.rows, m_seen.rows) << c.bRight;
    }
}

TEST_F(IndicatorPickDlgTest, ADoubleClickConfirmsItsRowAndOkWithoutAChoiceWarnsAndStaysOpen)
{
    LoadStore();
    m_action = DOUBLE_CLICK_THIRD;
    CString strName;
    EXPECT_TRUE(Gf_PickIndicator(NULL, strName));
    EXPECT_EQ("UIND", std::string(strName));
    EXPECT_TRUE(m_recorder.m_boxes.empty());

    m_action = OK_WITHOUT_CHOICE;
    // Built directly, not through Gf_PickIndicator, so that its selected name can be read after
    // the run.
    CIndicatorPickDlg dlg;
    // This IDCANCEL is Answer's preset value. That OK itself didn't close the dialog is shown by
    // bOpenAfterOk.
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(std::vector<std::string>{"请选择指标!"}, m_seen.boxesWhileOpen);
    EXPECT_TRUE(m_seen.bOpenAfterOk);
    EXPECT_TRUE(m_seen.bFocusOnList);
    EXPECT_TRUE(dlg.GetSelectedName().IsEmpty());
}
} // namespace
