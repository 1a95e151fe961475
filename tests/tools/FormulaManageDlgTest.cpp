// The formula manager, its selection form and the note dialog on the store
// loaded from the shipped files: the lists per kind and right, the preview,
// the commands with their messages, import and export with the current
// directory, Enter and double click on the list, and the frame's command.
#include "FormulaManageDlg.h"

#include "Coordinator.h"
#include "FormulaDialogSupport.h"
#include "FormulaEditDlg.h"
#include "ImageList.h"
#include "MainFrameFixture.h"
#include "NeighbourServices.h"
#include "OutsideTestSupport.h"
#include "PasswordDlg.h"
#include "QuovexApp.h"
#include "ToolsIds.h"
#include "ToolsServices.h"

#include <richedit.h>

using namespace formulatest;

namespace
{
// Reads the directory as wide characters and converts it to GBK, the encoding of the other strings
// here. The tests only compare one result with a later one, so it doesn't matter whether the path
// ends in a backslash.
std::string CurrentDirectory()
{
    wchar_t szDir[MAX_PATH * 2] = L"";
    ::GetCurrentDirectoryW(MAX_PATH * 2, szDir);
    return AfxWideToGbk(szDir);
}

// The tests hand each dialog a piece of work in m_work, keyed by its template id, and that work
// runs while the dialog is open. Work that returns without ending its dialog leaves the dialog to
// end with IDCANCEL; several tests below rely on this to stand for the user's Cancel. The
// templates of the opened dialogs gather in m_opened in the order of opening.
class FormulaManageDlgTest : public FormulaDialogTest
{
protected:
    // Blocks in DoModal until the work has run and the dialog has ended, so the work may capture
    // the caller's locals by reference. Each call replaces the earlier work for the manager's
    // template, which lets one test open the manager several times with different steps.
    INT_PTR RunManager(int nKind, std::function<void(CDialog&)> work)
    {
        m_work[IDD_FORMULA_MANAGE] = work;
        CFormulaManageDlg dlg(IDD_FORMULA_MANAGE, nKind, NULL);
        return dlg.DoModal();
    }
    // Gives the names in the store's own order, because the tests compare them with the list rows
    // position by position. It reads the store at the moment of the call, so changes made by a
    // dialog before that are included.
    std::vector<std::string> StoredNames(int nKind)
    {
        std::vector<std::string> names;
        WORD wCount = 0;
        const CBaseIndexSet* p = m_pStore->GetFormulas(BYTE(nKind), &wCount);
        // A kind without formulas may come back as a null pointer; the result is then an empty
        // vector and the pointer is not read.
        for (int i = 0; p != nullptr && i < wCount; i++)
            names.push_back(p[i].m_szName);
        return names;
    }
    // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, and the
    // calling test goes on. The password is copied without a length check, so it must fit the
    // record's field.
    void AddFormula(const char* pszName, int nKind, const char* pszText, const char* pszPassword, bool bSystem)
    {
        CBaseIndexSet record = MakeFormula(pszName, nKind, pszText, bSystem);
        strcpy(record.m_szPassword, pszPassword);
        strcpy(record.m_szDescription, "描述");
        ASSERT_EQ(1, m_pStore->AddFormula(&record));
    }
    // Clicks the tab of the kind as the mouse does.
    static void ClickTab(CDialog& dlg, int nKind)
    {
        // The tab's index equals the formula kind, so the kind serves directly as the item whose
        // rectangle is asked for. Real mouse messages are used because the tab control then
        // notifies its parent of the change, which TCM_SETCURSEL does not do, and the dialog would
        // keep the old list.
        HWND hTab = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_KIND_TAB);
        RECT rc;
        ::SendMessageW(hTab, TCM_GETITEMRECT, WPARAM(nKind), LPARAM(&rc));
        // The middle of the tab, so that the click hits it whatever its width: a tab from 60 to
        // 140 across is clicked at 100.
        const LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        ::SendMessageW(hTab, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        ::SendMessageW(hTab, WM_LBUTTONUP, 0, lPoint);
    }
    static int CurrentTab(CDialog& dlg)
    {
        return int(::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_KIND_TAB), TCM_GETCURSEL, 0, 0));
    }
};

TEST_F(FormulaManageDlgTest, TabsColumnsAndTheFirstRowOfEachKind)
{
    // Added after the shipped formulas, so this one is expected as the last row below, with the
    // word for user-defined in its second column.
    AddFormula("MINE", 0, "M: C", "", false);
    RunManager(0,
               [&](CDialog& dlg)
               {
                   HWND hTab = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_KIND_TAB);
                   // The manager must offer one tab for each of the kinds 0 to 3, in that order,
                   // because the index is used as the kind.
                   ASSERT_EQ(4, ::SendMessageW(hTab, TCM_GETITEMCOUNT, 0, 0));
                   const char* const pszTabs[] = {"指标公式", "条件选股公式", "买卖点公式", "颜色法规公式"};
                   for (int i = 0; i < 4; i++)
                   {
                       wchar_t szText[64] = L"";
                       TCITEMW item = {};
                       item.mask = TCIF_TEXT;
                       item.pszText = szText;
                       item.cchTextMax = 64;
                       ::SendMessageW(hTab, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
                       EXPECT_EQ(pszTabs[i], AfxWideToGbk(szText));
                   }
                   // The column titles and widths belong to the list view's header, a window of
                   // its own that only the list can name.
                   HWND hHeader = (HWND)::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_LIST), LVM_GETHEADER, 0, 0);
                   const char* const pszColumns[] = {"指标名称", "系统", "指标描述"};
                   const int nWidths[] = {110, 50, 280};
                   for (int i = 0; i < 3; i++)
                   {
                       wchar_t szText[64] = L"";
                       HDITEMW item = {};
                       item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
                       item.pszText = szText;
                       item.cchTextMax = 64;
                       ::SendMessageW(hHeader, HDM_GETITEMW, WPARAM(i), LPARAM(&item));
                       EXPECT_EQ(pszColumns[i], AfxWideToGbk(szText));
                       EXPECT_EQ(nWidths[i], item.cxy);
                       // HDF_LEFT is 0, so testing a single bit would prove nothing; the alignment
                       // bits are masked out and compared as a whole.
                       EXPECT_EQ(HDF_LEFT, item.fmt & HDF_JUSTIFYMASK);
                   }
                   // With a column count of 3, Rows joins the cells of each row with a bar, as in
                   // the two rows expected below.
                   std::vector<std::string> rows = Rows(dlg, IDC_FORMULA_LIST, 3);
                   ASSERT_FALSE(rows.empty());
                   EXPECT_EQ("MA|系统|均线", rows.front());
                   EXPECT_EQ("MINE|自定义|描述", rows.back());
                   EXPECT_EQ(StoredNames(0).size(), rows.size());
                   // Nothing has been selected by the test yet, so the first row and its preview
                   // are the manager's own doing when it opens.
                   EXPECT_EQ(0, SelectedRow(dlg, IDC_FORMULA_LIST));
                   EXPECT_EQ(std::string(Stored("MA", 0).m_szFormula), Text(dlg, IDC_FORMULA_PREVIEW));

                   // Another tab: its kind's list, first row selected and previewed.
                   ClickTab(dlg, 2);
                   EXPECT_EQ(2, CurrentTab(dlg));
                   EXPECT_EQ(StoredNames(2), Rows(dlg, IDC_FORMULA_LIST));
                   EXPECT_EQ(0, SelectedRow(dlg, IDC_FORMULA_LIST));
                   // The expected preview is looked up through the first stored name of kind 2, so
                   // the check holds whichever formulas are shipped.
                   EXPECT_EQ(std::string(Stored(StoredNames(2)[0].c_str(), 2).m_szFormula),
                             Text(dlg, IDC_FORMULA_PREVIEW));
                   ClickTab(dlg, 3);
                   EXPECT_EQ(StoredNames(3), Rows(dlg, IDC_FORMULA_LIST));
                   dlg.EndDialog(IDCANCEL);
               });
}

TEST_F(FormulaManageDlgTest, WithoutTheRightOnlyTheLeadingSystemIndicatorsShow)
{
    AddFormula("MINE", 0, "M: C", "", false);
    AddFormula("LATESYS", 0, "L: C", "", true);
    // The right is withdrawn before the manager opens, so the list is filled without it from the
    // start.
    SetRight(false);
    RunManager(0,
               [&](CDialog& dlg)
               {
                   std::vector<std::string> rows = Rows(dlg, IDC_FORMULA_LIST);
                   std::vector<std::string> leading;
                   WORD wCount = 0;
                   const CBaseIndexSet* p = m_pStore->GetFormulas(0, &wCount);
                   for (int i = 0; i < wCount; i++)
                       leading.push_back(p[i].m_szName);
                   EXPECT_EQ(leading, rows);
                   EXPECT_EQ(rows.end(), std::find(rows.begin(), rows.end(), "MINE"));
                   EXPECT_FALSE(Text(dlg, IDC_FORMULA_PREVIEW).empty());
                   // Without the right the other three tabs can still be clicked, but their lists
                   // stay empty. The preview must be cleared as well, or it would still show the
                   // indicator selected on the first tab.
                   for (int nKind : {1, 2, 3})
                   {
                       ClickTab(dlg, nKind);
                       EXPECT_TRUE(Rows(dlg, IDC_FORMULA_LIST).empty()) << nKind;
                       EXPECT_EQ("", Text(dlg, IDC_FORMULA_PREVIEW)) << nKind;
                   }
                   dlg.EndDialog(IDCANCEL);
               });
}

TEST_F(FormulaManageDlgTest, AProtectedFormulaPreviewsOnlyAsProtected)
{
    // The text holds something recognisable and a password guards it, so the preview must show the
    // fixed notice instead of the formula.
    AddFormula("HIDDEN", 0, "SECRET: C*3", "pw", false);
    RunManager(0,
               [&](CDialog& dlg)
               {
                   SelectRow(dlg, IDC_FORMULA_LIST, "HIDDEN");
                   EXPECT_EQ("密码保护", Text(dlg, IDC_FORMULA_PREVIEW));
                   // Going back to a formula without a password proves that the notice belongs to
                   // the row and does not stay in the preview.
                   SelectRow(dlg, IDC_FORMULA_LIST, "MA");
                   EXPECT_EQ(std::string(Stored("MA", 0).m_szFormula), Text(dlg, IDC_FORMULA_PREVIEW));
                   dlg.EndDialog(IDCANCEL);
               });
}

// Modify and delete: the questions asked, the dialogs opened, what remains.
struct CommandCase
{
    const char* pszCase;
    // The name selects the row in the manager and is also the key for the lookup in the store
    // afterwards.
    const char* pszName;
    const char* pszPassword; // of the formula
    bool bSystem;
    int nCommand;
    // Answers to the message boxes in the order in which they appear. Boxes that merely inform,
    // such as the one for a wrong password, have no entry here.
    std::vector<int> boxAnswers;
    const char* pszTyped; // into the password dialog; nullptr: Cancel
    // The complete texts of the boxes in order. An empty list demands that no box appeared at all.
    std::vector<const char*> boxes;
    std::vector<UINT> dialogs; // after the manager's own
    // Checked twice, against the store and against the list as it stood before the manager closed.
    bool bStillStored;
};

// The cases fix the order of the steps. Modifying first warns about a system formula, then asks
// for the password, then opens the editor; cancelling or failing at one step keeps the later ones
// from opening. The password is compared with its case, so "key" does not open "Key". Deleting
// refuses a system formula without a question, and asks for a user's formula once but never for
// its password.
const CommandCase COMMAND_CASES[] = {
    {"ModifySystemCancelled",
     "SYS1",
     "",
     true,
     IDC_FORMULA_MODIFY,
     {IDCANCEL},
     nullptr,
     {"系统指标，建议不要随意改动算法!\n\n是否继续?"},
     {},
     true},
    {"ModifyProtectedSystemAsksBoth",
     "SYS2",
     "Key",
     true,
     IDC_FORMULA_MODIFY,
     {IDOK},
     "Key",
     {"系统指标，建议不要随意改动算法!\n\n是否继续?"},
     {IDD_PASSWORD_DLG, IDD_FORMULA_EDIT},
     true},
    {"ModifyWrongCasePassword",
     "USER1",
     "Key",
     false,
     IDC_FORMULA_MODIFY,
     {},
     "key",
     {"密码错!"},
     {IDD_PASSWORD_DLG},
     true},
    {"ModifyPasswordCancelled", "USER1", "Key", false, IDC_FORMULA_MODIFY, {}, nullptr, {}, {IDD_PASSWORD_DLG}, true},
    {"ModifyPlain", "USER1", "", false, IDC_FORMULA_MODIFY, {}, nullptr, {}, {IDD_FORMULA_EDIT}, true},
    {"DeleteSystemRefused", "SYS1", "", true, IDC_FORMULA_DELETE, {}, nullptr, {"系统公式无法删除!"}, {}, true},
    {"DeleteCancelled", "USER1", "", false, IDC_FORMULA_DELETE, {IDCANCEL}, nullptr, {"是否删除此公式?"}, {}, true},
    {"DeleteProtectedNeedsNoPassword",
     "USER1",
     "Key",
     false,
     IDC_FORMULA_DELETE,
     {IDOK},
     nullptr,
     {"是否删除此公式?"},
     {},
     false},
};

// Takes the helpers of the manager's fixture and adds the parameter, so that each table row runs
// as a test of its own with a fresh fixture.
class FormulaCommandTest : public FormulaManageDlgTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(FormulaCommandTest, QuestionsDialogsAndTheStore)
{
    const CommandCase& c = GetParam();
    AddFormula(c.pszName, 0, "Z: C", c.pszPassword, c.bSystem);
    // The answers have to be in place before the manager opens, because the boxes appear inside
    // the Click below.
    m_recorder.m_boxAnswers = c.boxAnswers;
    m_work[IDD_PASSWORD_DLG] = [&](CDialog& dlg)
    {
        // Leaves the password dialog unanswered, which ends it with IDCANCEL. In the cases that
        // expect no password dialog this work never runs.
        if (c.pszTyped == nullptr)
            return;
        SetText(dlg, IDC_PASSWORD_EDIT, c.pszTyped);
        Click(dlg, IDOK);
    };
    std::vector<std::string> rows;
    RunManager(0,
               [&](CDialog& dlg)
               {
                   SelectRow(dlg, IDC_FORMULA_LIST, c.pszName);
                   Click(dlg, c.nCommand);
                   // Read after the command has finished, with every box and dialog it opened, and
                   // before the manager closes, so this is the refreshed list and not a newly
                   // built one.
                   rows = Rows(dlg, IDC_FORMULA_LIST);
                   dlg.EndDialog(IDCANCEL);
               });
    std::vector<std::string> boxes(c.boxes.begin(), c.boxes.end());
    EXPECT_EQ(boxes, Boxes());
    // The manager itself is always the first dialog opened; the table lists just those that follow
    // it.
    std::vector<UINT> dialogs = {IDD_FORMULA_MANAGE};
    dialogs.insert(dialogs.end(), c.dialogs.begin(), c.dialogs.end());
    EXPECT_EQ(dialogs, m_opened);
    EXPECT_EQ(c.bStillStored, m_pStore->FindFormula(c.pszName, 0) != nullptr);
    EXPECT_EQ(c.bStillStored, std::find(rows.begin(), rows.end(), c.pszName) != rows.end());
}

// The case name becomes part of the test's name, so it must be unique within the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaCommandTest, ::testing::ValuesIn(COMMAND_CASES),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.pszCase; });

TEST_F(FormulaManageDlgTest, ANewFormulaOfEachKindOpensItsDialogAndShowsAfterOk)
{
    // Kinds 0 and 2 stand for the two templates: a trade formula (kind 2) is edited in the
    // parameter dialog, an indicator in the plain editor.
    for (int nKind : {0, 2})
    {
        SCOPED_TRACE(nKind);
        // The list of opened dialogs grows over the whole test, so the second round would
        // otherwise also see the templates of the first.
        m_opened.clear();
        const UINT nTemplate = nKind == 2 ? IDD_FORMULA_PARAM : IDD_FORMULA_EDIT;
        // The trade formula carries a BUY and a SELL line, while the indicator needs just one
        // output line.
        const char* pszText = nKind == 2 ? "BUY: CROSS(C,O);\r\nSELL: CROSS(O,C)" : "N: C";
        m_work[nTemplate] = [&](CDialog& dlg)
        {
            // The cast holds for both templates, because the object behind each of them is a
            // CFormulaEditDlg. A new formula starts with its note still pending.
            EXPECT_EQ(1, static_cast<CFormulaEditDlg&>(dlg).m_bNotePending);
            SetText(dlg, IDC_FORMULA_NAME, "NEWONE");
            SetText(dlg, IDC_FORMULA_DESCRIPTION, "d");
            SetText(dlg, IDC_FORMULA_TEXT, pszText);
            Click(dlg, IDOK);
        };
        std::vector<std::string> rows;
        RunManager(nKind,
                   [&](CDialog& dlg)
                   {
                       // The click returns only after the editor opened by it has closed, so the
                       // rows read next already contain the new formula.
                       Click(dlg, IDC_FORMULA_NEW);
                       rows = Rows(dlg, IDC_FORMULA_LIST);
                       dlg.EndDialog(IDCANCEL);
                   });
        EXPECT_EQ((std::vector<UINT>{IDD_FORMULA_MANAGE, nTemplate}), m_opened);
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "NEWONE"));
        // The same name is stored under kind 0 in the first round and under kind 2 in the second,
        // so a name has to be unique only within its kind.
        EXPECT_EQ(BYTE(nKind), Stored("NEWONE", nKind).m_byKind);
    }
}

TEST_F(FormulaManageDlgTest, ExportAndImportKeepTheCurrentDirectory)
{
    outsidetest::TempFolder elsewhere;
    const std::string strBefore = CurrentDirectory();
    // The Chinese file name takes the path through the GBK conversion on the way out and on the
    // way back in.
    const std::string strFile = elsewhere.Path() + "公式.idx";
    std::string strFilter;
    // Stands in for the system's file dialog for both export and import, so the options checked
    // here must hold for both commands.
    m_fileAnswer = [&](CFileDialog& file) -> INT_PTR
    {
        strFilter.clear();
        // The filter is a row of strings, each ended by a zero, with an empty string closing the
        // row. Every step jumps over one string and its zero; joining the parts with bars gives
        // one line that is easy to compare.
        for (const char* p = file.m_ofn.lpstrFilter; p != nullptr && *p != 0; p += strlen(p) + 1)
            strFilter += std::string(p) + "|";
        EXPECT_STREQ("idx", file.m_ofn.lpstrDefExt);
        EXPECT_TRUE(file.m_ofn.Flags & OFN_HIDEREADONLY);
        EXPECT_TRUE(file.m_ofn.Flags & OFN_OVERWRITEPROMPT);
        // The system's dialog moves the current directory to the file's folder.
        ::SetCurrentDirectoryW(AfxGbkToWide(elsewhere.Path().c_str()).c_str());
        file.SetResultPath(strFile.c_str());
        return IDOK;
    };
    AddFormula("EXPORTED", 0, "E: C", "", false);
    RunManager(0,
               [&](CDialog& dlg)
               {
                   Click(dlg, IDC_FORMULA_EXPORT);
                   dlg.EndDialog(IDCANCEL);
               });
    EXPECT_EQ("自定义公式文件 (*.idx)|*.idx|所有文件 (*.*)|*.*|", strFilter);
    // The answer above moved the process to the other folder, so equality here means that the
    // export put the directory back.
    EXPECT_EQ(strBefore, CurrentDirectory());
    // Asks the file system itself, so a file that was never written is noticed before the import
    // relies on it.
    ASSERT_TRUE(::GetFileAttributesW(AfxGbkToWide(strFile.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES);

    // Changed meanwhile, then the exported store imported back.
    ASSERT_EQ(1, m_pStore->DeleteFormula("EXPORTED", 0));
    std::vector<std::string> rows;
    RunManager(0,
               [&](CDialog& dlg)
               {
                   Click(dlg, IDC_FORMULA_IMPORT);
                   // Read while the same manager is still open, which proves that the import
                   // refills the visible list as well as the store.
                   rows = Rows(dlg, IDC_FORMULA_LIST);
                   dlg.EndDialog(IDCANCEL);
               });
    EXPECT_EQ(strBefore, CurrentDirectory());
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "EXPORTED"));
    EXPECT_NE(nullptr, m_pStore->FindFormula("EXPORTED", 0));
}

TEST_F(FormulaManageDlgTest, ImportOfAFileThatIsNoExchangeFileLeavesTheList)
{
    outsidetest::TempFolder elsewhere;
    const std::string strFile = elsewhere.Path() + "other.idx";
    // Carries the right extension but the wrong content, so the refusal must come from reading the
    // file and not from its name.
    outsidetest::WriteWholeFile(strFile, "not an exchange file at all");
    m_fileAnswer = [&](CFileDialog& file) -> INT_PTR
    {
        file.SetResultPath(strFile.c_str());
        return IDOK;
    };
    AddFormula("KEPT", 0, "K: C", "", false);
    const std::string strBefore = CurrentDirectory();
    std::vector<std::string> before, after;
    RunManager(0,
               [&](CDialog& dlg)
               {
                   before = Rows(dlg, IDC_FORMULA_LIST);
                   Click(dlg, IDC_FORMULA_IMPORT);
                   after = Rows(dlg, IDC_FORMULA_LIST);
                   dlg.EndDialog(IDCANCEL);
               });
    EXPECT_EQ(before, after);
    // Exactly one message may appear; its wording is left open here.
    EXPECT_EQ(1u, Boxes().size());
    EXPECT_NE(nullptr, m_pStore->FindFormula("KEPT", 0));
    // A refused import must restore the directory just like a successful one.
    EXPECT_EQ(strBefore, CurrentDirectory());
}

TEST_F(FormulaManageDlgTest, EnterAndDoubleClickOnTheListModify)
{
    AddFormula("USER1", 0, "U: C", "", false);
    // Enter reaches the list through the dialog's own message loop.
    m_nLoopTemplate = IDD_FORMULA_MANAGE;
    // The key and the Cancel command are posted, so they wait in the queue until the work has
    // returned and are then handled in that order. Posting matters: only queued messages pass
    // through the dialog's key handling, which would normally turn Enter into OK, whereas a sent
    // message goes straight to the list's window procedure.
    RunManager(0,
               [&](CDialog& dlg)
               {
                   SelectRow(dlg, IDC_FORMULA_LIST, "USER1");
                   HWND hList = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_LIST);
                   ::SetFocus(hList);
                   ::PostMessageW(hList, WM_KEYDOWN, VK_RETURN, 1);
                   ::PostMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
               });
    EXPECT_EQ((std::vector<UINT>{IDD_FORMULA_MANAGE, IDD_FORMULA_EDIT}), m_opened);

    // The second half checks the mouse. The opened dialogs are forgotten first, so the same
    // expected list can be used again.
    m_opened.clear();
    // Sent mouse messages need no message loop, and the work below ends the manager itself.
    m_nLoopTemplate = 0;
    RunManager(0,
               [&](CDialog& dlg)
               {
                   SelectRow(dlg, IDC_FORMULA_LIST, "USER1");
                   HWND hList = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_LIST);
                   // LVM_GETITEMRECT takes the wanted part of the item in the left member and
                   // overwrites the whole rectangle with the answer, so the initial value is an
                   // input and not a coordinate.
                   RECT rc = {LVIR_LABEL, 0, 0, 0};
                   const int nRow = SelectedRow(dlg, IDC_FORMULA_LIST);
                   ::SendMessageW(hList, LVM_GETITEMRECT, WPARAM(nRow), LPARAM(&rc));
                   // Just inside the label and at half the row's height. A label from 20 to 38
                   // down is hit at 29.
                   const LPARAM lPoint = MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
                   ::SendMessageW(hList, WM_LBUTTONDBLCLK, MK_LBUTTON, lPoint);
                   ::SendMessageW(hList, WM_LBUTTONUP, 0, lPoint);
                   dlg.EndDialog(IDCANCEL);
               });
    EXPECT_EQ((std::vector<UINT>{IDD_FORMULA_MANAGE, IDD_FORMULA_EDIT}), m_opened);
}

// ---- The selection form ------------------------------------------------------

TEST_F(FormulaManageDlgTest, SelectionOkGivesTheFormulaWithoutItsSystemFlag)
{
    m_work[IDD_FORMULA_SELECT] = [&](CDialog& dlg)
    {
        SelectRow(dlg, IDC_FORMULA_LIST, "MACD");
        Click(dlg, IDOK);
    };
    // The form is opened alone for kind 0, without the manager or an editor, so the result comes
    // from its OK alone.
    CFormulaSelectDlg dlg(IDD_FORMULA_SELECT, 0, NULL);
    ASSERT_EQ(IDOK, dlg.DoModal());
    const CBaseIndexSet stored = Stored("MACD", 0);
    // The check on the cleared flag means something only if the stored formula has it set, so that
    // is made certain first.
    ASSERT_EQ(1, stored.m_bySystem);
    // Compares everything but the last byte. The flag is 1 in the store and 0 in the result, so
    // this passes only while m_bySystem is the record's last byte; a field added after it would
    // break the comparison.
    EXPECT_EQ(0, memcmp(&stored, &dlg.GetFormula(), sizeof(stored) - 1));
    EXPECT_EQ(0, dlg.GetFormula().m_bySystem);
}

TEST_F(FormulaManageDlgTest, SelectionFromABuySellFormulaShowsTheThirdTab)
{
    std::vector<std::string> rows;
    // No tab has index -1, so the value shows if the form never opened and the work never ran.
    int nTab = -1;
    // Only looks and presses nothing, so the form ends with Cancel and the parameter dialog goes
    // on without a copied formula.
    m_work[IDD_FORMULA_SELECT] = [&](CDialog& dlg)
    {
        nTab = CurrentTab(dlg);
        rows = Rows(dlg, IDC_FORMULA_LIST);
    };
    // Opened by the parameter dialog's copy command, as the user does.
    m_work[IDD_FORMULA_PARAM] = [&](CDialog& dlg) { Click(dlg, IDC_FORMULA_COPY); };
    // Three dialogs are nested here: New opens the parameter dialog, whose copy command opens the
    // selection form. The kind is handed down this chain, and the form must turn it into the third
    // tab.
    RunManager(FORMULA_KIND_TRADE,
               [&](CDialog& dlg)
               {
                   Click(dlg, IDC_FORMULA_NEW);
                   dlg.EndDialog(IDCANCEL);
               });
    EXPECT_EQ((std::vector<UINT>{IDD_FORMULA_MANAGE, IDD_FORMULA_PARAM, IDD_FORMULA_SELECT}), m_opened);
    EXPECT_EQ(2, nTab);
    EXPECT_EQ(StoredNames(2), rows);
}

TEST_F(FormulaManageDlgTest, SelectionOkWithoutARowKeepsTheDialogOpen)
{
    bool bOpen = false;
    m_work[IDD_FORMULA_SELECT] = [&](CDialog& dlg)
    {
        // The state stays 0 and only the mask names the selection bit, which clears the selection.
        // The item index -1 in the message applies it to all rows.
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED;
        ::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_LIST), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
        // Inside a lambda a failed ASSERT returns from the lambda only. bOpen then stays false,
        // and the last check of the test fails too.
        ASSERT_EQ(-1, SelectedRow(dlg, IDC_FORMULA_LIST));
        Click(dlg, IDOK);
        // ContinueModal turns false once EndDialog has been called, so it tells right after the
        // click whether OK tried to close the form.
        bOpen = dlg.ContinueModal() != FALSE;
    };
    CFormulaSelectDlg dlg(IDD_FORMULA_SELECT, 0, NULL);
    // The IDCANCEL comes from the work returning with the form still open, not from the OK pressed
    // in it.
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(bOpen);
}

TEST_F(FormulaManageDlgTest, EnterInTheSelectionListChoosesTheRow)
{
    m_nLoopTemplate = IDD_FORMULA_SELECT;
    // No Cancel is posted after the key here: Enter itself has to close the form, with IDOK as the
    // result.
    m_work[IDD_FORMULA_SELECT] = [&](CDialog& dlg)
    {
        SelectRow(dlg, IDC_FORMULA_LIST, "KDJ");
        HWND hList = ::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_LIST);
        ::SetFocus(hList);
        ::PostMessageW(hList, WM_KEYDOWN, VK_RETURN, 1);
    };
    CFormulaSelectDlg dlg(IDD_FORMULA_SELECT, 0, NULL);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_STREQ("KDJ", dlg.GetFormula().m_szName);
}

// ---- The note dialog ----------------------------------------------------------

TEST_F(FormulaManageDlgTest, TheNoteStartsWithTheCaretAtTheBeginning)
{
    // Starts at -1 so that a range that was never read cannot pass for a caret at position 0.
    CHARRANGE range = {-1, -1};
    std::string strShown;
    m_work[IDD_FORMULA_NOTE] = [&](CDialog& dlg)
    {
        ::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_NOTE_TEXT), EM_EXGETSEL, 0, LPARAM(&range));
        strShown = Text(dlg, IDC_FORMULA_NOTE_TEXT);
        // The text must have the focus while nothing in it is selected. Dialogs commonly select
        // the whole text of an edit field they give the focus to, and the first key typed would
        // then replace the note.
        EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_FORMULA_NOTE_TEXT), ::GetFocus());
        SetText(dlg, IDC_FORMULA_NOTE_TEXT, "改了");
        Click(dlg, IDOK);
    };
    // The note goes in through the constructor and comes out through GetNote once OK has closed
    // the dialog.
    CFormulaNoteDlg dlg("原来的注释", NULL);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(0, range.cpMin);
    EXPECT_EQ(0, range.cpMax);
    EXPECT_EQ("原来的注释", strShown);
    EXPECT_EQ("改了", std::string(dlg.GetNote()));
}

TEST_F(FormulaManageDlgTest, ANoteOverTheLimitIsRefusedAndChangesNothing)
{
    AddFormula("NOTED", 0, "N: C", "", false);
    // Works on a copy of the stored record; the old note reaches the store only through
    // ReplaceFormula.
    CBaseIndexSet record = Stored("NOTED", 0);
    strcpy(record.m_szNote, "旧注释");
    ASSERT_EQ(1, m_pStore->ReplaceFormula(&record));
    std::string strLong;
    // 513 characters are one more than the 512 named in the message. In GBK each takes two bytes,
    // which makes 1026 bytes.
    for (int i = 0; i < 513; i++)
        strLong += "字";
    m_work[IDD_FORMULA_NOTE] = [&](CDialog& dlg)
    {
        SetText(dlg, IDC_FORMULA_NOTE_TEXT, strLong);
        Click(dlg, IDOK);
    };
    // Runs when Modify opens the editor, and its click opens the note dialog inside it. After the
    // refusal the editor's working record must still hold the old note.
    m_work[IDD_FORMULA_EDIT] = [&](CDialog& dlg)
    {
        Click(dlg, IDC_FORMULA_NOTE);
        EXPECT_STREQ("旧注释", static_cast<CFormulaEditDlg&>(dlg).GetWorkingRecord().m_szNote);
    };
    RunManager(0,
               [&](CDialog& dlg)
               {
                   SelectRow(dlg, IDC_FORMULA_LIST, "NOTED");
                   Click(dlg, IDC_FORMULA_MODIFY);
                   dlg.EndDialog(IDCANCEL);
               });
    // One box with exactly this text: the refusal is reported once, and closing the dialogs
    // afterwards adds no further message.
    EXPECT_EQ(std::vector<std::string>{"错误: 注释的长度超过512个字!"}, Boxes());
    EXPECT_STREQ("旧注释", Stored("NOTED", 0).m_szNote);
}

// ---- The frame's command and the application's icons ---------------------------

class FormulaManagerFrameTest : public FrameEnvironmentTest
{
protected:
    // The global store pointer as it was before the test, put back by both the test and TearDown.
    CSelfFormulaMgr* m_pOldStore = nullptr;

    void SetUp() override
    {
        // Saved before the environment is started, because TearDown runs even when SetUp fails and
        // would otherwise replace the global with a null pointer.
        m_pOldStore = GpSelfFormulaMgr;
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"FormulaFrame", {L"Data\\System", L"Data\\SelfFunc"}));
    }
    void TearDown() override
    {
        // The frame goes first, before the services and the environment it works with are taken
        // away.
        DestroyFrame();
        GpSelfFormulaMgr = m_pOldStore;
        // Clears the installed function pointers so that the following tests do not find the
        // manager's entry still set.
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        StopEnvironment();
    }
};

TEST_F(FormulaManagerFrameTest, Command50004OpensTheManagerOnIndicatorsWithTheApplicationsIcons)
{
    // The frame reaches the manager through a function pointer in g_NeighbourServices, and this
    // call fills it in. Without it the command would have no dialog to run.
    Gf_InstallToolsServices();
    ASSERT_NE(nullptr, g_NeighbourServices.pfnRunFormulaManageDialog);
    // The icons must exist before the command is sent, because the manager's list is expected to
    // show this very image list.
    ASSERT_TRUE(m_pApp->CreateSmallIconList());
    ASSERT_NE(nullptr, m_pApp->GetSmallIconList());
    EXPECT_EQ(4, ::ImageList_GetImageCount(m_pApp->GetSmallIconList()->GetSafeHandle()));
    // One formula of the indicators in a store of the test's own.
    // Saved into the test's user directory: gone before the directory goes.
    std::unique_ptr<CSelfFormulaMgr> pStore(new CSelfFormulaMgr);
    GpSelfFormulaMgr = pStore.get();
    CBaseIndexSet record = MakeFormula("ONE", 0, "O: C");
    strcpy(record.m_szDescription, "d");
    ASSERT_EQ(1, pStore->AddFormula(&record));
    ASSERT_TRUE(CreateFrameAs(new CCoordinator, false));

    // Collects what the callback sees. The starting values differ from the expected ones, for
    // instance a parent of 1 where null is expected, so a callback that never ran cannot pass.
    struct Seen
    {
        UINT nTemplate = 0;
        int nKind = -1;
        HWND hParent = (HWND)1;
        HIMAGELIST hImages = NULL;
        int nImage = -1;
    } seen;
    m_recorder.m_pDialogContext = &seen;
    // The recorder takes a plain function pointer, so the lambda cannot capture anything and gets
    // the result structure through the context pointer.
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        Seen* p = static_cast<Seen*>(pContext);
        // The template is a resource number passed in place of a string pointer, and the number
        // sits in the low word.
        p->nTemplate = UINT(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)));
        // Other dialogs would arrive here too; for them only the template is noted and the cast
        // gives null.
        CFormulaManageDlg* pManager = dynamic_cast<CFormulaManageDlg*>(pDialog);
        if (pManager != nullptr)
        {
            p->nKind = pManager->GetKind();
            // GetParent also gives the owner of a popup window, so the null expected below means
            // the manager is opened without an owner.
            p->hParent = ::GetParent(pManager->m_hWnd);
            HWND hList = ::GetDlgItem(pManager->m_hWnd, IDC_FORMULA_LIST);
            p->hImages = (HIMAGELIST)::SendMessageW(hList, LVM_GETIMAGELIST, LVSIL_SMALL, 0);
            // Only the image of row 0 is asked for. The store holds a single formula, so that row
            // is ONE.
            LVITEMW item = {};
            item.mask = LVIF_IMAGE;
            ::SendMessageW(hList, LVM_GETITEMW, 0, LPARAM(&item));
            p->nImage = item.iImage;
        }
        *pnResult = IDCANCEL;
        return TRUE;
    };
    // The command as the menu sends it: the item is in the analysis popup.
    CMenu* pMenu = m_pFrame->GetMenu();
    ASSERT_NE(nullptr, pMenu);
    char szItem[64] = "";
    ::GetMenuStringA(pMenu->GetSafeHmenu(), ID_FRAME_FORMULA_MANAGER, szItem, sizeof(szItem), MF_BYCOMMAND);
    EXPECT_STREQ("公式管理器...", szItem);
    // The message is sent and not posted, so the manager has been opened and answered when the
    // call returns and seen is filled.
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_FORMULA_MANAGER, 0);
    EXPECT_EQ(UINT(IDD_FORMULA_MANAGE), seen.nTemplate);
    EXPECT_EQ(0, seen.nKind);
    EXPECT_EQ(HWND(nullptr), seen.hParent);
    // The handle itself is compared: the list must use the application's image list and not a copy
    // of it.
    EXPECT_EQ(m_pApp->GetSmallIconList()->GetSafeHandle(), seen.hImages);
    EXPECT_EQ(0, seen.nImage);

    // The frame is destroyed and the old store put back while pStore still lives, so the global
    // pointer is not left on a deleted store at the end of the test.
    DestroyFrame();
    GpSelfFormulaMgr = m_pOldStore;
    m_pApp->DeleteSmallIconList();
    EXPECT_EQ(nullptr, m_pApp->GetSmallIconList());
}
} // namespace
