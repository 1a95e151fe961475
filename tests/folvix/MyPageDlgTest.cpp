// The My Page organiser with its template from the Simplified language
// library, worked through the modal seam.
#include "FileDialog.h"
#include "FolvixIds.h"
#include "FolvixTestSupport.h"
#include "ModalAnswerer.h"
#include "MyPageDlg.h"

#include <gtest/gtest.h>

#include <functional>

using folvixtest::BarFolder;

namespace
{
// Higher than any id MakeMyPage gives its entries, and also the starting value of m_nLastId, so
// the first page added gets 30010.
const UINT MAINTENANCE_ID = 30009;

// A My Page record laid out as the library keeps it: entries, a separator
// while there are entries, the maintenance item; menu ids from 30000.
CBCGTabInfo* MakeMyPage(std::initializer_list<const char*> entries, bool bSeparator = true)
{
    // The caller owns the returned tab; the tests keep it in m_pTab, which TearDown deletes.
    CBCGTabInfo* pTab = new CBCGTabInfo("我的页面", (UINT)-1, nullptr);
    pTab->m_strKind = "MYPAGE";
    pTab->m_pMenu = new CMenu;
    pTab->m_pMenu->CreatePopupMenu();
    UINT nId = 30000;
    // The three arrays and the menu run in parallel: index i must mean the same item in each. For
    // "ONE" as the first entry, index 0 holds the text and page ONE, the line [1]ONE(E:-1);ONE and
    // the menu item 30000.
    for (const char* psz : entries)
    {
        pTab->m_arMenuText.Add(psz);
        pTab->m_arMenuPage.Add(psz);
        pTab->m_arMenuLine.Add(CString("[1]") + psz + "(E:-1);" + psz);
        pTab->m_pMenu->AppendMenu(MF_STRING, nId++, psz);
    }
    if (bSeparator && entries.size() > 0)
    {
        // The separator takes an index in each array as well as a place in the menu, or the
        // maintenance item behind it would be out of step.
        pTab->m_arMenuText.Add("*");
        pTab->m_arMenuPage.Add("*");
        pTab->m_arMenuLine.Add("[1]*;");
        pTab->m_pMenu->AppendMenu(MF_SEPARATOR);
    }
    pTab->m_arMenuText.Add("页面维护");
    pTab->m_arMenuPage.Add("*MAINTENANCE*");
    pTab->m_arMenuLine.Add("[1]页面维护(E:-1);*MAINTENANCE*");
    pTab->m_pMenu->AppendMenu(MF_STRING, MAINTENANCE_ID, "页面维护");
    return pTab;
}

// Joins only the text array, so a test that needs the page or line array to agree has to look at
// those itself.
std::string Texts(const CBCGTabInfo* pTab)
{
    std::string str;
    for (int i = 0; i < pTab->m_arMenuText.GetSize(); ++i)
        str += std::string(i ? "," : "") + (LPCTSTR)pTab->m_arMenuText[i];
    return str;
}

// Menu items as text#id.
std::string MenuItems(const CBCGTabInfo* pTab)
{
    std::string str;
    for (UINT i = 0; i < pTab->m_pMenu->GetMenuItemCount(); ++i)
    {
        // Read by position, because a separator has no id to look it up by. Its text is empty and
        // its id 0, which gives "-#0".
        CString strText;
        pTab->m_pMenu->GetMenuString(i, strText, MF_BYPOSITION);
        str += std::string(i ? "," : "") + (strText.IsEmpty() ? "-" : (LPCTSTR)strText) + "#" +
               std::to_string(pTab->m_pMenu->GetMenuItemID(i));
    }
    return str;
}

// Runs the real dialog against a temporary user directory. Each test builds m_pTab, drives the
// dialog through Run and then compares the tab, the menu and the files on disk.
class MyPageDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_language.Loaded());
        // The dialog gets no folder of its own, so this must come before any Run for it to find
        // its page files in the temporary directory.
        m_folder.Use();
        CreateDirectoryA((m_folder.Dir() + "Data").c_str(), nullptr);
    }
    // Frees only the tab held last; a test that makes a second one must delete the first itself.
    void TearDown() override { delete m_pTab; }

    // Runs the organiser; work() gets the dialog once it is up. Returns the count.
    int Run(const std::function<void(CMyPageDlg&)>& work, int nEnd = IDCANCEL)
    {
        // The dialog callback below captures nothing, so all it needs travels through this struct.
        // The file answer is copied here, which means m_fileAnswer has to be set before Run is
        // called.
        struct Context
        {
            const std::function<void(CMyPageDlg&)>* pWork;
            std::function<BOOL(CWnd*, LPCTSTR, INT_PTR*)> fileAnswer;
            int nEnd;
            int nDialogs;
        } context = {&work, m_fileAnswer, nEnd, 0};
        CModalRecorder recorder;
        recorder.m_pDialogContext = &context;
        recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pv) -> BOOL
        {
            Context* pContext = (Context*)pv;
            // MAKEINTRESOURCE packs the id into the pointer value, so comparing pointers compares
            // ids. Any other template is treated as the file dialog, which comes through this same
            // callback while work() is still clicking Add.
            if (lpszTemplate == MAKEINTRESOURCE(IDD_MYPAGE_DLG))
            {
                ++pContext->nDialogs;
                CMyPageDlg* pDlg = (CMyPageDlg*)pDialog;
                (*pContext->pWork)(*pDlg);
                // Ends the dialog through its own OK or Cancel handling. SendMessage returns only
                // when that is done, so the count can be read after DoModal.
                pDlg->SendMessage(WM_COMMAND, pContext->nEnd);
                *pnResult = pContext->nEnd;
                return TRUE;
            }
            // Without a prepared answer a file dialog counts as cancelled.
            if (pContext->fileAnswer)
                return pContext->fileAnswer(pDialog, lpszTemplate, pnResult);
            *pnResult = IDCANCEL;
            return TRUE;
        };
        CModalAnswerScope scope(&recorder);
        // No real count is -1, so a dialog that never writes the count makes the comparison in the
        // test fail.
        int nCount = -1;
        // The tab and m_nLastId are changed in place, so a second Run in the same test goes on
        // from what the first one left.
        CMyPageDlg dlg(m_pTab, &nCount, &m_nLastId, nullptr);
        dlg.DoModal();
        EXPECT_EQ(1, context.nDialogs);
        // Taking away the organiser itself leaves the number of file dialogs that were opened.
        m_nFileDialogs = (int)recorder.m_dialogs.size() - context.nDialogs;
        return nCount;
    }
    // Sends the command a button sends to its parent. It is handled before the call returns, so
    // the list can be checked on the next line.
    static void Click(CMyPageDlg& dlg, int nId)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), (LPARAM)::GetDlgItem(dlg.GetSafeHwnd(), nId));
    }
    // A "+" marks a selected line, as in "THREE,ONE+,TWO+". The test for more than 0 keeps the
    // error value -1 from passing as selected.
    static std::string Lines(CMyPageDlg& dlg)
    {
        std::string str;
        for (int i = 0; i < dlg.m_lstPages.GetCount(); ++i)
        {
            CString strLine;
            dlg.m_lstPages.GetText(i, strLine);
            str += std::string(i ? "," : "") + (LPCTSTR)strLine + (dlg.m_lstPages.GetSel(i) > 0 ? "+" : "");
        }
        return str;
    }
    void MakePageFile(const char* pszName) { outsidetest::WriteWholeFile(m_folder.DataFile(pszName), "x"); }
    bool Exists(const std::string& strPath) { return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

    testsupport::LanguageScope m_language;
    BarFolder m_folder;
    CBCGTabInfo* m_pTab = nullptr;
    UINT m_nLastId = MAINTENANCE_ID;
    std::function<BOOL(CWnd*, LPCTSTR, INT_PTR*)> m_fileAnswer;
    int m_nFileDialogs = 0;
};

TEST_F(MyPageDlgTest, ListsTheEntriesUnsortedAndCountsOnCancelAndEnter)
{
    // The names are out of alphabetical order so that a sorting list box would show. The count of
    // 3 leaves out the separator and the maintenance item, and is the same for Cancel and OK.
    m_pTab = MakeMyPage({"ZED", "ALPHA", "MID"});
    std::string strLines;
    EXPECT_EQ(3, Run([&](CMyPageDlg& dlg) { strLines = Lines(dlg); }));
    EXPECT_EQ("ZED,ALPHA,MID", strLines);
    EXPECT_EQ(3, Run([&](CMyPageDlg&) {}, IDOK));
}

TEST_F(MyPageDlgTest, RemoveAllLeavesOnlyTheMaintenanceItem)
{
    // With no entries there is nothing to remove, and the maintenance item must stay.
    m_pTab = MakeMyPage({});
    EXPECT_EQ(0, Run([&](CMyPageDlg& dlg) { Click(dlg, IDC_MYPAGE_REMOVEALL); }));
    EXPECT_EQ("页面维护", Texts(m_pTab));
    delete m_pTab;

    m_pTab = MakeMyPage({"ONE", "TWO"});
    MakePageFile("ONE.pag");
    MakePageFile("TWO.pag");
    // This file has no entry in the tab. It must survive, which shows that files are deleted by
    // entry and not by emptying the folder.
    MakePageFile("KEEP.pag");
    EXPECT_EQ(0, Run([&](CMyPageDlg& dlg) { Click(dlg, IDC_MYPAGE_REMOVEALL); }));
    EXPECT_EQ("页面维护", Texts(m_pTab));
    EXPECT_EQ("页面维护#30009", MenuItems(m_pTab));
    EXPECT_EQ(1, m_pTab->m_arMenuLine.GetSize());
    EXPECT_EQ(1, m_pTab->m_arMenuPage.GetSize());
    EXPECT_FALSE(Exists(m_folder.DataFile("ONE.pag")));
    EXPECT_FALSE(Exists(m_folder.DataFile("TWO.pag")));
    EXPECT_TRUE(Exists(m_folder.DataFile("KEEP.pag")));
}

TEST_F(MyPageDlgTest, RemoveSelectedAndTheLastOneTakesTheSeparator)
{
    m_pTab = MakeMyPage({"ONE", "TWO", "THREE"});
    MakePageFile("TWO.pag");
    MakePageFile("ONE.pag");
    EXPECT_EQ(2, Run(
                     [&](CMyPageDlg& dlg)
                     {
                         dlg.m_lstPages.SetSel(1);
                         Click(dlg, IDC_MYPAGE_REMOVE);
                     }));
    EXPECT_EQ("ONE,THREE,*,页面维护", Texts(m_pTab));
    // Removing does not renumber: TWO had 30001, and THREE keeps 30002 behind the gap.
    EXPECT_EQ("ONE#30000,THREE#30002,-#0,页面维护#30009", MenuItems(m_pTab));
    EXPECT_FALSE(Exists(m_folder.DataFile("TWO.pag")));
    EXPECT_TRUE(Exists(m_folder.DataFile("ONE.pag")));

    EXPECT_EQ(0, Run(
                     [&](CMyPageDlg& dlg)
                     {
                         Click(dlg, IDC_MYPAGE_REMOVE); // nothing selected: nothing happens
                         EXPECT_EQ(2, dlg.m_lstPages.GetCount());
                         // Index -1 selects every line, here the ONE and THREE left by the first
                         // run.
                         dlg.m_lstPages.SetSel(-1);
                         Click(dlg, IDC_MYPAGE_REMOVE);
                     }));
    EXPECT_EQ("页面维护", Texts(m_pTab));
    EXPECT_EQ("页面维护#30009", MenuItems(m_pTab));
}

TEST_F(MyPageDlgTest, MovesKeepOrderAndMenuIds)
{
    m_pTab = MakeMyPage({"ONE", "TWO", "THREE"});
    std::string strLines;
    Run(
        [&](CMyPageDlg& dlg)
        {
            // Two neighbours move as one block: THREE goes from below them to the top, and both
            // stay selected.
            dlg.m_lstPages.SetSel(0);
            dlg.m_lstPages.SetSel(1);
            Click(dlg, IDC_MYPAGE_MOVEDOWN);
            strLines = Lines(dlg);
        });
    EXPECT_EQ("THREE,ONE+,TWO+", strLines);
    EXPECT_EQ("THREE,ONE,TWO,*,页面维护", Texts(m_pTab));
    EXPECT_EQ("[1]THREE(E:-1);THREE", std::string(m_pTab->m_arMenuLine[0]));
    EXPECT_EQ("THREE", std::string(m_pTab->m_arMenuPage[0]));
    // Unlike a removal, a move leaves the ids with the positions: THREE now has 30000, which
    // belonged to ONE, while text, page and line travel together.
    EXPECT_EQ("THREE#30000,ONE#30001,TWO#30002,-#0,页面维护#30009", MenuItems(m_pTab));

    Run(
        [&](CMyPageDlg& dlg)
        {
            dlg.m_lstPages.SetSel(0);
            Click(dlg, IDC_MYPAGE_MOVEUP); // the top line stays
            // Clears the whole selection first, since SetSel adds to what is already selected in
            // this list.
            dlg.m_lstPages.SetSel(-1, FALSE);
            dlg.m_lstPages.SetSel(2);
            Click(dlg, IDC_MYPAGE_MOVEDOWN); // the bottom line stays
            dlg.m_lstPages.SetSel(-1, FALSE);
            dlg.m_lstPages.SetSel(2);
            Click(dlg, IDC_MYPAGE_MOVEUP);
            strLines = Lines(dlg);
        });
    EXPECT_EQ("THREE,TWO+,ONE", strLines);
    EXPECT_EQ("THREE,TWO,ONE,*,页面维护", Texts(m_pTab));
    EXPECT_EQ("THREE#30000,TWO#30001,ONE#30002,-#0,页面维护#30009", MenuItems(m_pTab));
}

TEST_F(MyPageDlgTest, AddCopiesTheFileAndPutsTheSeparatorFirst)
{
    m_pTab = MakeMyPage({});
    outsidetest::TempFolder elsewhere;
    outsidetest::WriteWholeFile(elsewhere.Path() + "Notes.v1.txt", "notes");
    std::string strPath = elsewhere.Path() + "Notes.v1.txt";
    std::string strFilter;
    std::string strInitialDir;
    // Captures strPath by reference, so giving it a new value later changes the file chosen in the
    // following runs without a new answer function.
    m_fileAnswer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL
    {
        CFileDialog* pFile = (CFileDialog*)pDialog;
        strInitialDir = pFile->m_ofn.lpstrInitialDir ? pFile->m_ofn.lpstrInitialDir : "";
        // The filter is a row of zero-terminated strings closed by an empty one. Each step skips a
        // string and its zero, and the "|" makes the row comparable as one text.
        const char* p = pFile->m_ofn.lpstrFilter;
        while (p != nullptr && *p != 0)
        {
            strFilter += std::string(p) + "|";
            p += strlen(p) + 1;
        }
        pFile->SetResultPath(strPath.c_str());
        *pnResult = IDOK;
        return TRUE;
    };
    std::string strLines;
    EXPECT_EQ(1, Run(
                     [&](CMyPageDlg& dlg)
                     {
                         Click(dlg, IDC_MYPAGE_ADD);
                         strLines = Lines(dlg);
                     }));
    EXPECT_EQ(1, m_nFileDialogs);
    EXPECT_EQ("Page files(*.pag)|*.pag|All files(*.*)|*.*|", strFilter);
    EXPECT_EQ(m_folder.Dir() + "Data", strInitialDir);
    // The entry name is the file name up to its first dot, in capitals: Notes.v1.txt gives NOTES.
    // The copy on disk keeps the full name.
    EXPECT_EQ("NOTES", strLines);
    EXPECT_EQ("NOTES,*,页面维护", Texts(m_pTab));
    EXPECT_EQ("[1]NOTES(E:-1);NOTES", std::string(m_pTab->m_arMenuLine[0]));
    EXPECT_EQ("[1]*;", std::string(m_pTab->m_arMenuLine[1]));
    // The new item takes the last id plus one, 30009 + 1 = 30010, and m_nLastId follows. It goes
    // in front of the maintenance item, with the separator between them.
    EXPECT_EQ("NOTES#30010,-#0,页面维护#30009", MenuItems(m_pTab));
    EXPECT_EQ(30010u, m_nLastId);
    EXPECT_EQ("notes", outsidetest::ReadWholeFile(m_folder.DataFile("Notes.v1.txt")));

    // The same name again (any case) changes nothing.
    outsidetest::WriteWholeFile(elsewhere.Path() + "notes.pag", "again");
    strPath = elsewhere.Path() + "notes.pag";
    EXPECT_EQ(1, Run([&](CMyPageDlg& dlg) { Click(dlg, IDC_MYPAGE_ADD); }));
    EXPECT_EQ("NOTES,*,页面维护", Texts(m_pTab));
    // A refused name uses up no id.
    EXPECT_EQ(30010u, m_nLastId);

    // A name the definition file cannot hold: copied, no entry.
    outsidetest::WriteWholeFile(elsewhere.Path() + "a;b.pag", "semi");
    // In a definition line the first ";" divides the item from its page, so a name containing one
    // would be split in the wrong place.
    strPath = elsewhere.Path() + "a;b.pag";
    EXPECT_EQ(1, Run([&](CMyPageDlg& dlg) { Click(dlg, IDC_MYPAGE_ADD); }));
    EXPECT_EQ("NOTES,*,页面维护", Texts(m_pTab));
    EXPECT_EQ("semi", outsidetest::ReadWholeFile(m_folder.DataFile("a;b.pag")));

    // Cancelled: nothing.
    m_fileAnswer = [](CWnd*, LPCTSTR, INT_PTR* pnResult) -> BOOL
    {
        *pnResult = IDCANCEL;
        return TRUE;
    };
    EXPECT_EQ(1, Run([&](CMyPageDlg& dlg) { Click(dlg, IDC_MYPAGE_ADD); }));
    EXPECT_EQ("NOTES,*,页面维护", Texts(m_pTab));
}

TEST_F(MyPageDlgTest, UnsafeNamesDeleteNothing)
{
    // Apart from the second, these names hold a path, a drive, a parent folder or a control
    // character. Their entries are still removed, hence the count of 0, but no file is deleted for
    // them.
    m_pTab = MakeMyPage({"..\\VICTIM", "乗", "C:VICTIM", "..", "A\x01"});
    // Lies one level above Data, just where "..\VICTIM" with .pag added would lead.
    outsidetest::WriteWholeFile(m_folder.Dir() + "VICTIM.pag", "keep");
    MakePageFile("乗.pag");
    EXPECT_EQ(0, Run([&](CMyPageDlg& dlg) { Click(dlg, IDC_MYPAGE_REMOVEALL); }));
    EXPECT_EQ("keep", outsidetest::ReadWholeFile(m_folder.Dir() + "VICTIM.pag"));
    // A trail byte equal to "\" is no separator: that page file goes.
    EXPECT_FALSE(Exists(m_folder.DataFile("乗.pag")));
    EXPECT_TRUE(Gf_IsPlainFileName("乗"));
    EXPECT_FALSE(Gf_IsPlainFileName("..\\VICTIM"));
    EXPECT_FALSE(Gf_IsPlainFileName("C:VICTIM"));
    EXPECT_FALSE(Gf_IsPlainFileName("a/b"));
    EXPECT_FALSE(Gf_IsPlainFileName(""));
}

TEST_F(MyPageDlgTest, OddBlockNeverLosesTheMaintenanceItem)
{
    // No separator, and a maintenance item in the middle of the entries.
    m_pTab = MakeMyPage({"ONE", "TWO"}, false);
    // Inserted at index 1 in all three arrays and in the menu, to keep them in step. The page text
    // differs from the usual one in case and outer blanks, yet the item must still be kept out of
    // the list.
    m_pTab->m_arMenuText.InsertAt(1, CString("维护"));
    m_pTab->m_arMenuPage.InsertAt(1, CString(" *maintenance* "));
    m_pTab->m_arMenuLine.InsertAt(1, CString("[1]维护(E:-1);*MAINTENANCE*"));
    m_pTab->m_pMenu->InsertMenu(1, MF_BYPOSITION | MF_STRING, 30005, "维护");
    std::string strLines;
    EXPECT_EQ(0, Run(
                     [&](CMyPageDlg& dlg)
                     {
                         strLines = Lines(dlg);
                         Click(dlg, IDC_MYPAGE_REMOVEALL);
                     }));
    EXPECT_EQ("ONE,TWO", strLines);
    // Both maintenance items stay, in their order and with their own ids, though every listed
    // entry is gone.
    EXPECT_EQ("维护,页面维护", Texts(m_pTab));
    EXPECT_EQ("维护#30005,页面维护#30009", MenuItems(m_pTab));
}
} // namespace
