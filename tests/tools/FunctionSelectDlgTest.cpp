// The function picker on the shipped function library: the lists it shows,
// what OK hands back with and without a selected function, and the result
// inserted into a formula text control.
#include "FunctionSelectDlg.h"

#include "ControlHelpers.h"
#include "FormulaRichEdit.h"
#include "FormulaStoreSupport.h"
#include "ListCtrl.h"

#include <functional>

using namespace formulatest;

namespace
{
// Run stores a test's callback in m_work and calls DoModal; the recorder's hook hands that
// callback the dialog while it is open. The callback must press a button that ends the dialog,
// because the hook itself supplies no result. The static helpers read and drive the open dialog
// through its control ids.
class FunctionSelectDlgTest : public FormulaStoreTest
{
protected:
    CSelfFormulaMgr* m_pStore = nullptr;
    std::function<void(CFunctionSelectDlg&)> m_work;

    void SetUp() override
    {
        FormulaStoreTest::SetUp();
        // The library has to be in place before Load, which reads it.
        CopyShippedLibrary(true);
        m_pStore = new CSelfFormulaMgr;
        // A fatal failure here ends SetUp, and googletest then skips the test body but still calls
        // TearDown.
        ASSERT_EQ(1, m_pStore->Load());
        m_recorder.m_pDialogContext = this;
        // Captures nothing; the fixture arrives through pContext. The cast to CFunctionSelectDlg
        // is unchecked, so a test may open no other kind of dialog through this hook.
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR*, void* pContext) -> BOOL {
            auto* pTest = static_cast<FunctionSelectDlgTest*>(pContext);
            if (pTest->m_work)
                pTest->m_work(*static_cast<CFunctionSelectDlg*>(pDialog));
            return FALSE; // ended by the work, or the real loop would run
        };
    }
    void TearDown() override
    {
        // Still null if SetUp stopped before the store was made, which delete accepts.
        delete m_pStore;
        FormulaStoreTest::TearDown();
    }

    // FromHandlePermanent finds just those CWnd objects that are already attached to a handle and
    // makes no temporary one. The dialog must therefore have bound its list controls, or this
    // gives NULL.
    static CListCtrl* List(CFunctionSelectDlg& dlg, int nId)
    {
        return static_cast<CListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, nId)));
    }
    // The row texts of column 0, from top to bottom.
    static std::vector<std::string> Rows(CFunctionSelectDlg& dlg, int nId)
    {
        HWND hList = ::GetDlgItem(dlg.m_hWnd, nId);
        std::vector<std::string> rows;
        int nCount = int(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < nCount; i++)
            rows.push_back(std::string(List(dlg, nId)->GetItemText(i, 0)));
        return rows;
    }
    // A search from -1 starts at the first row. The result is the index of the first selected row,
    // or -1 when none is selected.
    static int Selected(CFunctionSelectDlg& dlg, int nId)
    {
        return int(::SendMessageW(::GetDlgItem(dlg.m_hWnd, nId), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    }
    // Selects the row with the text, as a click does.
    static void Select(CFunctionSelectDlg& dlg, int nId, const char* pszText)
    {
        std::vector<std::string> rows = Rows(dlg, nId);
        for (size_t i = 0; i < rows.size(); i++)
        {
            // Compares the whole text; of two equal rows the upper one is taken.
            if (rows[i] == pszText)
            {
                // The state change makes the list notify its parent before the call returns, so
                // the dialog has already reacted when the caller reads the other controls.
                List(dlg, nId)->SetItemState(int(i), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                return;
            }
        }
        // Records the failure without stopping, so the callback still reaches the button press
        // that ends the dialog.
        ADD_FAILURE() << "no row " << pszText;
    }
    static std::string FunctionText(CFunctionSelectDlg& dlg)
    {
        CString str;
        CWnd::FromHandle(::GetDlgItem(dlg.m_hWnd, IDC_FUNCTION_TEXT))->GetWindowText(str);
        return std::string(str);
    }
    static void SetFunctionText(CFunctionSelectDlg& dlg, const char* pszText)
    {
        CWnd::FromHandle(::GetDlgItem(dlg.m_hWnd, IDC_FUNCTION_TEXT))->SetWindowText(pszText);
    }
    static void Press(CFunctionSelectDlg& dlg, int nId)
    {
        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), LPARAM(::GetDlgItem(dlg.m_hWnd, nId)));
    }

    // Opens the picker, works it, and gives DoModal's result and the text.
    std::pair<INT_PTR, std::string> Run(std::function<void(CFunctionSelectDlg&)> work)
    {
        // The hook reads the callback from the fixture, so it must be stored before DoModal.
        m_work = work;
        CFunctionSelectDlg dlg(NULL, m_pStore);
        INT_PTR nResult = dlg.DoModal();
        // The callback may hold references to the calling test's locals, so it is dropped once the
        // dialog has ended.
        m_work = nullptr;
        // Read after the dialog has closed: the result has to live in the dialog object, not in
        // its controls.
        return {nResult, std::string(dlg.GetResult())};
    }
};

// Expected rows come from the library file itself, so the test holds for whatever classes ship.
// With n records in the file the list must show n - 1 rows, in file order.
TEST_F(FunctionSelectDlgTest, ListsEveryClassButTheClosingRecordAndSelectsTheFirst)
{
    std::vector<BYTE> file = ReadFile("Funclass.dat");
    const size_t nRecords = file.size() / sizeof(FunctionClassRecord);
    // Two records at least: one for the first class read below and the closing one. It also keeps
    // nRecords - 1 from being zero.
    ASSERT_GT(nRecords, 1u);
    const FunctionClassRecord* pRecords = reinterpret_cast<const FunctionClassRecord*>(file.data());
    Run([&](CFunctionSelectDlg& dlg) {
        std::vector<std::string> classes = Rows(dlg, IDC_FUNCTION_CLASS_LIST);
        ASSERT_EQ(nRecords - 1, classes.size());
        for (size_t i = 0; i < classes.size(); i++)
            EXPECT_EQ(pRecords[i].m_szName, classes[i]);
        // Nothing has been selected by the test yet, so this is the dialog's own initial choice.
        EXPECT_EQ(0, Selected(dlg, IDC_FUNCTION_CLASS_LIST));
        WORD wCount = 0;
        // The store gives the expected functions of the first class, with their number in wCount.
        const FunctionRecord* pFunctions = m_pStore->GetFunctionsOfClass(pRecords[0].m_byClassId, &wCount);
        std::vector<std::string> functions = Rows(dlg, IDC_FUNCTION_LIST);
        ASSERT_EQ(size_t(wCount), functions.size());
        for (size_t i = 0; i < functions.size(); i++)
            EXPECT_EQ(pFunctions[i].m_szTitle, functions[i]);
        // With no function selected the text is a single space, not an empty string.
        EXPECT_EQ(" ", FunctionText(dlg));
        // Each list headed by what it lists.
        auto heading = [&](int nId)
        {
            wchar_t szText[32] = L"";
            LVCOLUMNW column = {};
            column.mask = LVCF_TEXT;
            column.pszText = szText;
            // Counted in characters, not bytes, to match szText.
            column.cchTextMax = 32;
            ::SendMessageW(::GetDlgItem(dlg.m_hWnd, nId), LVM_GETCOLUMNW, 0, (LPARAM)&column);
            return std::wstring(szText);
        };
        EXPECT_EQ(L"函数类型:", heading(IDC_FUNCTION_CLASS_LIST));
        EXPECT_EQ(L"函数:", heading(IDC_FUNCTION_LIST));
        Press(dlg, IDCANCEL);
    });
}

// One run of the picker: select a class, optionally a function, optionally overwrite the text,
// then press OK. A NULL in pszTitle or pszTyped skips that step.
struct PickCase
{
    const char* pszName;
    const char* pszClass;
    const char* pszTitle; // NULL: no function selected
    const char* pszTyped; // NULL: the text the selection put there
    INT_PTR nResult;
    const char* pszResult;
};

// The name comes from the text, the argument list from the selected function if there is one.
// Selecting 移动平均 puts SMA in the text; typing EMA over it still gives EMA( , ,). Without a
// selection, ABS gets its own brackets and C stays bare.
const PickCase PICK_CASES[] = {
    {"ThreeArguments", "引用函数", "移动平均", NULL, IDOK, "SMA( , ,)"},
    {"OneArgument", "数学函数", "绝对值", NULL, IDOK, "ABS()"},
    {"ChangedNameKeepsTheSelectedList", "引用函数", "移动平均", "EMA", IDOK, "EMA( , ,)"},
    {"TypedFunctionWithoutSelection", "数学函数", NULL, "ABS", IDOK, "ABS()"},
    {"TypedNameWithoutArguments", "行情数据", NULL, "C", IDOK, "C"},
    {"BlankTextEndsAsCancel", "数学函数", NULL, NULL, IDCANCEL, ""},
};

// The base fixture is already a googletest Test, so just the parameter interface is added.
class FunctionSelectPickTest : public FunctionSelectDlgTest, public ::testing::WithParamInterface<PickCase>
{
};

TEST_P(FunctionSelectPickTest, OkHandsBackTheNameAndItsArgumentList)
{
    const PickCase& c = GetParam();
    auto result = Run([&](CFunctionSelectDlg& dlg) {
        // The order matters: choosing a class blanks the text, and choosing a function writes its
        // name there, so typed text must come last.
        Select(dlg, IDC_FUNCTION_CLASS_LIST, c.pszClass);
        if (c.pszTitle != NULL)
            Select(dlg, IDC_FUNCTION_LIST, c.pszTitle);
        if (c.pszTyped != NULL)
            SetFunctionText(dlg, c.pszTyped);
        // OK is pressed in the blank case too; the IDCANCEL expected there is the dialog's own
        // answer to a blank text.
        Press(dlg, IDOK);
    });
    EXPECT_EQ(c.nResult, result.first);
    EXPECT_EQ(c.pszResult, result.second);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FunctionSelectPickTest, ::testing::ValuesIn(PICK_CASES),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return info.param.pszName; });

TEST_F(FunctionSelectDlgTest, AnotherClassBlanksTheFunctionText)
{
    Run([&](CFunctionSelectDlg& dlg) {
        Select(dlg, IDC_FUNCTION_CLASS_LIST, "引用函数");
        Select(dlg, IDC_FUNCTION_LIST, "移动平均");
        EXPECT_EQ("SMA", FunctionText(dlg));
        Select(dlg, IDC_FUNCTION_CLASS_LIST, "数学函数");
        EXPECT_EQ(" ", FunctionText(dlg));
        // The new class starts without a selected function, so the old selection can't supply an
        // argument list.
        EXPECT_EQ(-1, Selected(dlg, IDC_FUNCTION_LIST));
        std::vector<std::string> functions = Rows(dlg, IDC_FUNCTION_LIST);
        // The refilled list must hold a function of the new class and have lost the one of the old
        // class.
        EXPECT_NE(functions.end(), std::find(functions.begin(), functions.end(), "绝对值"));
        EXPECT_EQ(functions.end(), std::find(functions.begin(), functions.end(), "移动平均"));
        Press(dlg, IDCANCEL);
    });
}

// The same selections with OK would give SMA( , ,), so the empty result is due to Cancel alone.
TEST_F(FunctionSelectDlgTest, CancelHandsBackNothing)
{
    auto result = Run([&](CFunctionSelectDlg& dlg) {
        Select(dlg, IDC_FUNCTION_CLASS_LIST, "引用函数");
        Select(dlg, IDC_FUNCTION_LIST, "移动平均");
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result.first);
    EXPECT_EQ("", result.second);
}

TEST_F(FunctionSelectDlgTest, InsertedFunctionReplacesTheSelectionAndIsColoured)
{
    // Loads the library that registers the rich edit window class; creating the control fails
    // without it.
    AfxInitRichEdit2();
    CDialog host;
    // Serves merely as a parent window for the edit control; the picker under test is opened
    // separately by Run.
    ASSERT_TRUE(host.Create(IDD_FUNCTION_SELECT, NULL));
    CFormulaRichEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(4, 4, 300, 100), &host, 4000));
    edit.InitFormat();
    // Keywords are in place before any text is set, so the later colouring can find SMA.
    edit.AddKeywords(" SMA ABS ");
    edit.SetWindowText("X:=ABC;");
    // Characters 3 to 6 of X:=ABC; are ABC, the part to be replaced.
    edit.SetSel(3, 6);

    auto result = Run([&](CFunctionSelectDlg& dlg) {
        Select(dlg, IDC_FUNCTION_CLASS_LIST, "引用函数");
        Select(dlg, IDC_FUNCTION_LIST, "移动平均");
        Press(dlg, IDOK);
    });
    ASSERT_EQ(IDOK, result.first);
    // The picker returns just a string; putting it into the control is the caller's step. TRUE
    // lets the replacement be undone.
    edit.ReplaceSel(result.second.c_str(), TRUE);
    CString strText;
    edit.GetWindowText(strText);
    EXPECT_EQ("X:=SMA( , ,);", std::string(strText));
    CHARFORMAT cf;
    memset(&cf, 0, sizeof(cf));
    cf.cbSize = sizeof(cf);
    // SMA is as long as the ABC it replaced, so the same range now covers the function name
    // without its brackets.
    edit.SetSel(3, 6);
    edit.GetSelectionCharFormat(cf);
    // The mask bit is set when the whole selection has one colour; with mixed colours crTextColor
    // would say nothing about all three letters.
    EXPECT_TRUE(cf.dwMask & CFM_COLOR);
    EXPECT_EQ(RGB(0, 0, 255), cf.crTextColor);
    // With the automatic colour in effect, crTextColor would be ignored when drawing.
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    edit.DestroyWindow();
    host.DestroyWindow();
}
} // namespace
