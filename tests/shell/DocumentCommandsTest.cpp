// The document's page-file commands with the file dialogs and boxes answered
// by the modal seam: open (a tab before the file), save as (always the system
// page folder), rename (current file, another file, bad names), delete, the
// page map's limit, closing, the question before closing, the snapshots of
// the back function and the send-mail command's state.
#include "Archive.h"
#include "CmdUI.h"
#include "Document.h"
#include "EmptyPane.h"
#include "FrameCommandsTestSupport.h"
#include "FrameworkIds.h"
#include "GlobalObjects.h"
#include "MemFile.h"
#include "PageDialogs.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The answers of the page-file and new-page dialogs.
struct DialogAnswer
{
    // When false, the dialog returns IDCANCEL and a page-file dialog gets neither path nor new
    // name; a new-page dialog still gets its layout.
    bool bOk = true;
    std::string strPath;    // the file the user chose
    std::string strNewName; // the rename field
    int nLayout = 1;
    std::string strInitialDir; // what the dialog was started in
    // Counts the dialogs of whatever type that reached Answer. It is not reset between commands,
    // so a test reads the total so far.
    int nDialogs = 0;
};

// SetUp gives this function to the recorder together with the address of the fixture's m_answer,
// which comes back here as pContext. The dialog's runtime type decides what is filled in; a dialog
// of neither type gets just its result, IDOK or IDCANCEL.
BOOL Answer(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    DialogAnswer* pAnswer = static_cast<DialogAnswer*>(pContext);
    pAnswer->nDialogs++;
    if (CPageFileDlg* pFile = dynamic_cast<CPageFileDlg*>(pDialog))
    {
        // Recorded before bOk is looked at, so a test can check the starting folder of a cancelled
        // dialog too. A null pointer is stored as "", because a std::string must not be assigned
        // from null.
        pAnswer->strInitialDir = pFile->m_ofn.lpstrInitialDir != NULL ? pFile->m_ofn.lpstrInitialDir : "";
        if (pAnswer->bOk)
        {
            pFile->SetResultPath(pAnswer->strPath.c_str());
            pFile->m_strNewName = pAnswer->strNewName.c_str();
        }
    }
    else if (CNewPageDlg* pNew = dynamic_cast<CNewPageDlg*>(pDialog))
        pNew->m_nLayout = pAnswer->nLayout;
    *pnResult = pAnswer->bOk ? IDOK : IDCANCEL;
    return TRUE;
}

class DocumentCommandsTest : public FrameCommandsFixture
{
protected:
    // Shared with Answer by pointer. A test changes it between two commands to change what the
    // next dialog answers, and reads strInitialDir and nDialogs back from it.
    DialogAnswer m_answer;

    void SetUp() override
    {
        FrameCommandsFixture::SetUp();
        // The base class is set up first, and then the dialog callback and its context are set as
        // a pair, since Answer casts the context without checking it.
        m_recorder.m_pfnDialog = Answer;
        m_recorder.m_pDialogContext = &m_answer;
    }
    void TearDown() override
    {
        // Takes out the check that the send-mail test installs. It is set through a free function
        // and not held by the fixture, so it would otherwise outlast this test.
        AfxSetMailRegisteredCheck(NULL);
        FrameCommandsFixture::TearDown();
    }
    // A page file of a two-pane page at the path.
    void WritePage(const std::string& strPath)
    {
        // The frame's own page is split into two panes, saved, and put back to one pane. A later
        // PaneCount() of 2 therefore shows that a page was really read from a file and not left
        // over from here. The reset comes after the save, or the file would hold one pane.
        CPage* pPage = m_pFrame->GetPage();
        pPage->SplitActivePane(0);
        ASSERT_TRUE(pPage->SavePageFile(strPath.c_str()));
        pPage->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        WindowTest::DrainMessages();
    }
    int PaneCount() { return m_pFrame->GetPage()->GetPaneCount(0); }
};
} // namespace

// ---- Open ---------------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, OpenTakesThePageBarsTabOfTheNameBeforeTheFile)
{
    ASSERT_TRUE(CreateFrame());
    // The file lies in Data\SysPage, while the dialog below answers with Data\abc.pag. Two panes
    // at the end can thus come just from the tab's page.
    WritePage(UserPath("Data\\SysPage\\abc.pag"));
    m_tabs.m_tabs = {"abc"};
    m_answer.strPath = UserPath("Data\\abc.pag"); // not there: the tab's page opens instead
    Command(ID_FILE_OPEN);
    EXPECT_EQ(UserPath("Data"), m_answer.strInitialDir);
    EXPECT_EQ(std::vector<std::string>{"abc"}, m_tabs.m_activated);
    EXPECT_EQ(2, PaneCount());
    EXPECT_STREQ("abc.pag", m_pDoc->GetTitle());
    // The document keeps the path the user chose, although the page was read from
    // Data\SysPage\abc.pag. The page map gets the same chosen path.
    EXPECT_STREQ(UserPath("Data\\abc.pag").c_str(), m_pDoc->m_strPagePath);
    EXPECT_TRUE(m_pDoc->m_bHasPageFile);
    EXPECT_STREQ(UserPath("Data\\abc.pag").c_str(), m_pDoc->GetPageEntryPath("abc.pag"));
    EXPECT_STREQ(UserPath("Data").c_str(), m_pDoc->m_strLastDir);
    // Each page-file command leaves its own mode behind: 0 after open here, 1 after delete and 2
    // after rename in the tests below.
    EXPECT_EQ(0, m_pDoc->GetFileDlgMode());
}

TEST_F(DocumentCommandsTest, OpenReadsTheFileWhenNoTabHasItsName)
{
    ASSERT_TRUE(CreateFrame());
    ::CreateDirectoryA(UserPath("Data\\Mine").c_str(), NULL);
    WritePage(UserPath("Data\\Mine\\xyz.pag"));
    m_pDoc->m_bNewPage = 1;
    m_answer.strPath = UserPath("Data\\Mine\\xyz.pag");
    Command(ID_FILE_OPEN);
    // The bar is asked to activate "xyz" although m_tabs.m_tabs was left unset here; the name is
    // the file's name without folder and extension. The two panes then show that the file itself
    // was read.
    EXPECT_EQ(std::vector<std::string>{"xyz"}, m_tabs.m_activated);
    EXPECT_EQ(2, PaneCount());
    EXPECT_STREQ("xyz.pag", m_pDoc->GetTitle());
    EXPECT_FALSE(m_pDoc->m_bNewPage);
    EXPECT_STREQ(UserPath("Data\\Mine").c_str(), m_pDoc->m_strLastDir);
    // The next dialog starts where the last one ended; a cancel changes nothing.
    m_answer.bOk = false;
    // A title that no page file would give, so that any change made by the cancelled command would
    // show.
    m_pDoc->SetTitle("keep");
    Command(ID_FILE_OPEN);
    EXPECT_EQ(UserPath("Data\\Mine"), m_answer.strInitialDir);
    EXPECT_STREQ("keep", m_pDoc->GetTitle());
}

TEST_F(DocumentCommandsTest, TheHundredAndFirstPageIsOpenedButNotMapped)
{
    ASSERT_TRUE(CreateFrame());
    auto path = [&](int i) { return UserPath(("Data\\p" + std::to_string(i) + ".pag").c_str()); };
    // The first page opened, the 2nd to the 99th entered as the page commands
    // enter the pages they open, the 100th and the 101st opened.
    WritePage(path(0));
    // The count runs p0 = 1 entry, p1 to p98 = 99 entries, p99 = 100 entries. p100 is then the
    // 101st and finds the map full.
    ASSERT_TRUE(m_pDoc->OpenPage(path(0).c_str()));
    // AddPageEntry takes paths of files that do not exist: p1.pag to p98.pag are not created. Just
    // the pages really opened need a file, which is why p99 and p100 are copied below.
    for (int i = 1; i <= 98; i++)
        ASSERT_TRUE(m_pDoc->AddPageEntry(path(i).c_str())) << i;
    for (int i = 99; i <= 100; i++)
    {
        ASSERT_TRUE(::CopyFileA(path(0).c_str(), path(i).c_str(), FALSE)) << i;
        ASSERT_TRUE(m_pDoc->OpenPage(path(i).c_str())) << i;
    }
    // Opening succeeds in full at the limit: the title changes to p100.pag. What is left out is
    // the map entry, so the lookup by name gives an empty path while p99.pag, the last one to fit,
    // is found.
    EXPECT_STREQ("p100.pag", m_pDoc->GetTitle());
    EXPECT_STREQ("", m_pDoc->GetPageEntryPath("p100.pag"));
    EXPECT_STREQ(UserPath("Data\\p99.pag").c_str(), m_pDoc->GetPageEntryPath("p99.pag"));
    CStringArray names;
    m_pDoc->GetPageNames(names);
    EXPECT_EQ(100, names.GetSize());
}

TEST_F(DocumentCommandsTest, OpenPageSetsThePageModeForTheSpecialPage)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\special.PAG"));
    ASSERT_TRUE(m_pDoc->OpenPage(UserPath("Data\\special.PAG").c_str()));
    EXPECT_TRUE(m_pDoc->IsPageMode());
    EXPECT_STREQ("1", UserKey("Login", "PageMode"));
    // A copy with the same contents under another name, so the page mode can depend on nothing but
    // the file's name. Opening it must also switch the mode off again, both in the document and in
    // the stored key.
    ASSERT_TRUE(::CopyFileA(UserPath("Data\\special.PAG").c_str(), UserPath("Data\\other.pag").c_str(), FALSE));
    ASSERT_TRUE(m_pDoc->OpenPage(UserPath("Data\\other.pag").c_str()));
    EXPECT_FALSE(m_pDoc->IsPageMode());
    EXPECT_STREQ("0", UserKey("Login", "PageMode"));
    // A page that cannot be read keeps the path and the title.
    EXPECT_FALSE(m_pDoc->OpenPage(UserPath("Data\\none.pag").c_str()));
    // Empties the recorder of whatever the failed read reported; the texts are not checked here.
    TakeBoxes();
    EXPECT_STREQ("other.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(UserPath("Data\\other.pag").c_str(), m_pDoc->m_strPagePath);
}

// ---- New, save and save as ----------------------------------------------------------------------

TEST_F(DocumentCommandsTest, NewMakesAnEmptyOnePanePageOfTheChosenOrientation)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\two.pag"));
    ASSERT_TRUE(m_pDoc->OpenPage(UserPath("Data\\two.pag").c_str()));
    ASSERT_EQ(2, PaneCount());
    // Sets a kind other than the ordinary one first, so that the check below shows the new-page
    // command putting it back.
    m_pFrame->SetPageKind(PAGE_KIND_MULTICHART);
    // The default answer is layout 1. With 0 the expected orientation 0 shows that the dialog's
    // choice reaches the page.
    m_answer.nLayout = 0;
    Command(ID_FILE_NEW);
    EXPECT_EQ(1, m_pFrame->GetPage()->GetSplitterCount());
    EXPECT_EQ(1, PaneCount());
    EXPECT_EQ(0, m_pFrame->GetPage()->GetOrientation());
    EXPECT_EQ(PAGE_KIND_ORDINARY, m_pFrame->GetPageKind());
    EXPECT_TRUE(m_pDoc->m_bNewPage);
    EXPECT_FALSE(m_pDoc->m_bHasPageFile);
    EXPECT_STREQ("", m_pDoc->GetTitle());
    EXPECT_STREQ("0", UserKey("Login", "PageMode"));
    EXPECT_FALSE(g_bNewDefaultPage);
}

TEST_F(DocumentCommandsTest, SaveAsLandsInTheSystemPageFolderWhateverFolderWasShown)
{
    ASSERT_TRUE(CreateFrame());
    ::CreateDirectoryA(UserPath("Elsewhere").c_str(), NULL);
    m_answer.strPath = UserPath("Elsewhere\\mine.pag");
    Command(ID_FILE_SAVE_AS);
    // Just the file name of the chosen path is kept: Elsewhere\mine.pag becomes
    // Data\Syspage\mine.pag. The title, the page path, the stored key and the map entry all follow
    // the place where the file was really written.
    std::string strSaved = UserPath("Data\\Syspage\\mine.pag");
    EXPECT_EQ(UserPath("Data\\Syspage"), m_answer.strInitialDir);
    EXPECT_TRUE(Exists(strSaved));
    EXPECT_FALSE(Exists(UserPath("Elsewhere\\mine.pag")));
    EXPECT_STREQ("mine.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(strSaved.c_str(), m_pDoc->m_strPagePath);
    EXPECT_STREQ(strSaved.c_str(), UserKey("Login", "PageFile"));
    // The bar is given the full path when a tab is added, unlike an activation, which names the
    // tab without folder and extension.
    EXPECT_EQ(std::vector<std::string>{strSaved}, m_tabs.m_added);
    EXPECT_STREQ(strSaved.c_str(), m_pDoc->GetPageEntryPath("mine.pag"));
    EXPECT_TRUE(m_pDoc->m_bHasPageFile);
}

TEST_F(DocumentCommandsTest, SaveAsksForANameThroughSaveAs)
{
    ASSERT_TRUE(CreateFrame());
    m_pDoc->m_bNewPage = 1;
    m_answer.bOk = false;
    Command(ID_FILE_SAVE);
    // One dialog shows that saving a new page goes through the save-as dialog. After the cancel
    // both flags must stand as before, so that the next save asks again.
    EXPECT_EQ(1, m_answer.nDialogs);
    EXPECT_FALSE(m_pDoc->m_bHasPageFile);
    EXPECT_TRUE(m_pDoc->m_bNewPage);
    m_answer.bOk = true;
    m_answer.strPath = UserPath("Data\\neu.pag");
    // The same command with OK: Data\neu.pag is chosen, Data\Syspage\neu.pag is written, and both
    // flags turn over.
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(Exists(UserPath("Data\\Syspage\\neu.pag")));
    EXPECT_TRUE(m_pDoc->m_bHasPageFile);
    EXPECT_FALSE(m_pDoc->m_bNewPage);
}

// ---- Rename and delete ------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, RenameTheCurrentPageFileAndAnother)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\a.pag"));
    ASSERT_TRUE(::CopyFileA(UserPath("Data\\a.pag").c_str(), UserPath("Data\\b.pag").c_str(), FALSE));
    ASSERT_TRUE(m_pDoc->OpenPage(UserPath("Data\\a.pag").c_str()));
    m_recorder.m_boxAnswers = {IDYES};
    m_answer.strPath = UserPath("Data\\a.pag");
    // The spaces around the name are cut off and the extension is added, so the file becomes
    // 新名.pag.
    m_answer.strNewName = "  新名 ";
    Command(32771);
    EXPECT_EQ(std::vector<std::string>{"确定要更改页面文件 a.pag 吗?"}, TakeBoxes());
    EXPECT_TRUE(Exists(UserPath("Data\\新名.pag")));
    EXPECT_FALSE(Exists(UserPath("Data\\a.pag")));
    EXPECT_STREQ("新名.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(UserPath("Data\\新名.pag").c_str(), m_pDoc->m_strPagePath);
    // Renaming the current page also rewrites the stored page file, which would otherwise still
    // name a.pag, a file that is gone.
    EXPECT_STREQ(UserPath("Data\\新名.pag").c_str(), UserKey("Login", "PageFile"));
    EXPECT_EQ(2, m_pDoc->GetFileDlgMode());

    m_recorder.m_boxAnswers = {IDYES};
    // b.pag is not the page shown. Its file is renamed to c.pag, but the title and the page path
    // must stay with 新名.pag.
    m_answer.strPath = UserPath("Data\\b.pag");
    m_answer.strNewName = "c";
    Command(32771);
    TakeBoxes();
    EXPECT_TRUE(Exists(UserPath("Data\\c.pag")));
    EXPECT_STREQ("新名.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(UserPath("Data\\新名.pag").c_str(), m_pDoc->m_strPagePath);

    // No: nothing happens.
    m_recorder.m_boxAnswers = {IDNO};
    m_answer.strPath = UserPath("Data\\c.pag");
    m_answer.strNewName = "d";
    Command(32771);
    TakeBoxes();
    EXPECT_TRUE(Exists(UserPath("Data\\c.pag")));
    EXPECT_FALSE(Exists(UserPath("Data\\d.pag")));
}

// Runs the refusal test once for each name in the table below, with a.pag as both the open page
// and the file to rename.
class RenameBadNameTest : public DocumentCommandsTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RenameBadNameTest, IsRefusedAndNothingChanges)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\a.pag"));
    ASSERT_TRUE(m_pDoc->OpenPage(UserPath("Data\\a.pag").c_str()));
    ::CreateDirectoryA(UserPath("Data\\sub").c_str(), NULL);
    m_recorder.m_boxAnswers = {IDYES};
    m_answer.strPath = UserPath("Data\\a.pag");
    m_answer.strNewName = GetParam();
    Command(32771);
    // The order matters: the question comes first and is answered Yes, and then the name is
    // refused. The name check therefore runs after the confirmation.
    EXPECT_EQ((std::vector<std::string>{"确定要更改页面文件 a.pag 吗?", "请输入页面文件名 !"}), TakeBoxes());
    EXPECT_TRUE(Exists(UserPath("Data\\a.pag")));
    EXPECT_STREQ("a.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(UserPath("Data\\a.pag").c_str(), m_pDoc->m_strPagePath);
    EXPECT_STREQ("<none>", UserKey("Login", "PageFile"));
}

// The blank names, the tab character included, are empty once trimmed. The folder Data\sub exists,
// so "sub\x" is refused for its form and not because the move would fail. ".." holds no forbidden
// character and needs a rule of its own, and "c:x" would name a place on a drive.
INSTANTIATE_TEST_SUITE_P(Table, RenameBadNameTest,
                         ::testing::Values("", "   ", "sub\\x", "..\\x", "a/b", "c:x", "x*y", "x?y", "<x>", "x|y",
                                           "x\"y", "..", "\t"));

TEST_F(DocumentCommandsTest, AFailedRenameChangesNothing)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\a.pag"));
    ASSERT_TRUE(::CopyFileA(UserPath("Data\\a.pag").c_str(), UserPath("Data\\taken.pag").c_str(), FALSE));
    ASSERT_TRUE(m_pDoc->OpenPage(UserPath("Data\\a.pag").c_str()));
    m_recorder.m_boxAnswers = {IDYES};
    m_answer.strPath = UserPath("Data\\a.pag");
    // A well-formed name whose file already exists. It passes the name check, so the failure comes
    // from the file system, after which title and path must still name a.pag.
    m_answer.strNewName = "taken";
    Command(32771);
    std::vector<std::string> boxes = TakeBoxes();
    EXPECT_EQ(2u, boxes.size()); // the question and the file error
    EXPECT_TRUE(Exists(UserPath("Data\\a.pag")));
    EXPECT_STREQ("a.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(UserPath("Data\\a.pag").c_str(), m_pDoc->m_strPagePath);
}

TEST_F(DocumentCommandsTest, DeleteAsksWithTheFullPath)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\gone.pag"));
    m_answer.strPath = UserPath("Data\\gone.pag");
    m_recorder.m_boxAnswers = {IDNO};
    Command(50012);
    // This question shows the full path, where the rename question shows just the file name.
    EXPECT_EQ(std::vector<std::string>{"确定要删除文件 " + UserPath("Data\\gone.pag") + " 吗?"}, TakeBoxes());
    EXPECT_TRUE(Exists(UserPath("Data\\gone.pag")));
    // The mode is set even though the user answered No, so it does not tell whether a file was
    // deleted.
    EXPECT_EQ(1, m_pDoc->GetFileDlgMode());
    m_recorder.m_boxAnswers = {IDYES};
    Command(50012);
    TakeBoxes();
    EXPECT_FALSE(Exists(UserPath("Data\\gone.pag")));
    EXPECT_STREQ(UserPath("Data").c_str(), m_pDoc->m_strLastDir);
}

// ---- Closing ------------------------------------------------------------------------------------

struct SaveModifiedCase
{
    // nAnswer is the button pressed in the box, bResult what SaveModified returns for it, and
    // bSaved whether the page file exists afterwards.
    int nAnswer;
    BOOL bResult;
    bool bSaved;
};

class SaveModifiedTest : public DocumentCommandsTest, public ::testing::WithParamInterface<SaveModifiedCase>
{
};

TEST_P(SaveModifiedTest, AsksWithThePagePath)
{
    const SaveModifiedCase& c = GetParam();
    ASSERT_TRUE(CreateFrame());
    // The path is set directly and no file is there yet, so the file's existence at the end shows
    // that this call saved it.
    m_pDoc->m_strPagePath = UserPath("Data\\q.pag").c_str();
    EXPECT_TRUE(m_pDoc->SaveModified()); // not modified: no question
    EXPECT_TRUE(TakeBoxes().empty());
    m_pDoc->SetModifiedFlag(TRUE);
    m_recorder.m_boxAnswers = {c.nAnswer};
    EXPECT_EQ(c.bResult, m_pDoc->SaveModified());
    EXPECT_EQ(std::vector<std::string>{"页面文件 " + UserPath("Data\\q.pag") + " 已经改变，要保存吗?"}, TakeBoxes());
    EXPECT_EQ(c.bSaved, Exists(UserPath("Data\\q.pag")));
}

// Yes and No both let the closing go on, and they differ in whether the file is written. Cancel
// returns FALSE and writes nothing.
INSTANTIATE_TEST_SUITE_P(Table, SaveModifiedTest,
                         ::testing::Values(SaveModifiedCase{IDYES, TRUE, true}, SaveModifiedCase{IDNO, TRUE, false},
                                           SaveModifiedCase{IDCANCEL, FALSE, false}));

TEST_F(DocumentCommandsTest, ClosingRemovesTheSnapshotAndCountedTemporaryFiles)
{
    ASSERT_TRUE(CreateFrame());
    for (const char* pszName : {"TPG0000.TPG", "TPG0001.TPG", "TEMP0000.TPG", "TEMP0001.TPG", "TEMP0002.TPG"})
        Touch(UserPath(pszName));
    // A count of 2 covers TEMP0000 and TEMP0001. TEMP0002 lies past the count and must survive, so
    // the cleaning goes by the count and not by a file pattern. The TPG files go without being
    // counted.
    m_pDoc->m_nTempCount = 2;
    DestroyFrame();
    EXPECT_FALSE(Exists(UserPath("TPG0000.TPG")));
    EXPECT_FALSE(Exists(UserPath("TPG0001.TPG")));
    EXPECT_FALSE(Exists(UserPath("TEMP0000.TPG")));
    EXPECT_FALSE(Exists(UserPath("TEMP0001.TPG")));
    EXPECT_TRUE(Exists(UserPath("TEMP0002.TPG")));
}

// ---- Snapshots ------------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, EscapeSequenceOverTheSnapshotFiles)
{
    ASSERT_TRUE(CreateFrame());
    WritePage(UserPath("Data\\SysPage\\行情.pag"));
    // The first Escape: no snapshot yet, no message, the page stays.
    m_pFrame->GetPage()->SplitActivePane(0);
    // Having no snapshot is not an error: the call returns TRUE and leaves the split page alone.
    ASSERT_TRUE(m_pDoc->RestoreSnapshotPage());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(2, PaneCount());

    // A snapshot of the two-pane page, then a one-pane page; Escape goes back.
    m_pDoc->SaveSnapshotPage("");
    // Before any page has been opened the slot gets this marker in place of a page name. The
    // marker means that the page is to be read from the snapshot file and not from a tab.
    EXPECT_STREQ("MYPELMAR", m_pDoc->m_astrSnapshot[0]);
    m_pFrame->GetPage()->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
    ASSERT_EQ(1, PaneCount());
    // The marker must be recognised whatever its case. Otherwise "mypelmar" would be taken for a
    // page name, and the empty m_activated below shows that no tab was asked for.
    m_pDoc->m_astrSnapshot[0] = "mypelmar";
    ASSERT_TRUE(m_pDoc->RestoreSnapshotPage());
    EXPECT_EQ(2, PaneCount());
    EXPECT_TRUE(m_tabs.m_activated.empty());

    // A snapshot named after a page of the bar opens that tab and empties the slot.
    m_pDoc->m_strPagePath = UserPath("Data\\SysPage\\行情.pag").c_str();
    m_pDoc->SaveSnapshotPage("其它");
    // The slot takes the name from the page path, 行情, and not the argument 其它.
    EXPECT_STREQ("行情", m_pDoc->m_astrSnapshot[0]);
    m_tabs.m_tabs = {"行情"};
    m_pFrame->GetPage()->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
    ASSERT_TRUE(m_pDoc->RestoreSnapshotPage());
    // Both the snapshot and the tab's file hold two panes, so the pane count cannot tell them
    // apart; the activated tab shows which way was taken.
    EXPECT_EQ(std::vector<std::string>{"行情"}, m_tabs.m_activated);
    EXPECT_EQ(2, PaneCount());
    EXPECT_STREQ("", m_pDoc->m_astrSnapshot[0]);
}

TEST_F(DocumentCommandsTest, SecondSnapshotAndItsPromotion)
{
    ASSERT_TRUE(CreateFrame());
    m_pDoc->m_strPagePath = UserPath("Data\\一页.pag").c_str();
    m_pDoc->SaveSnapshotPage2();
    EXPECT_TRUE(Exists(UserPath("TPG0002.TPG")));
    // Slot 2 belongs to TPG0002.TPG and holds the page path's file name without folder and
    // extension.
    EXPECT_STREQ("一页", m_pDoc->m_astrSnapshot[2]);
    // With this flag set the same call ignores the page path and writes the marker into slot 0 as
    // well as slot 2.
    m_pFrame->SetSnapshotSaved(TRUE);
    m_pDoc->SaveSnapshotPage2();
    EXPECT_STREQ("MYPELMAR", m_pDoc->m_astrSnapshot[0]);
    EXPECT_STREQ("MYPELMAR", m_pDoc->m_astrSnapshot[2]);
    m_pDoc->m_astrSnapshot[2] = "二页";
    // An older first snapshot stands in the way, and a plain rename fails on an existing target.
    // The promotion must still end with TPG0002 gone, TPG0000 there and the name moved from slot 2
    // to slot 0.
    Touch(UserPath("TPG0000.TPG"));
    m_pDoc->PromoteSnapshot2();
    EXPECT_TRUE(Exists(UserPath("TPG0000.TPG")));
    EXPECT_FALSE(Exists(UserPath("TPG0002.TPG")));
    EXPECT_STREQ("二页", m_pDoc->m_astrSnapshot[0]);
    // A path without ".pag" leaves the slot as it was.
    m_pDoc->m_strPagePath = "nofolder.pag";
    m_pFrame->SetSnapshotSaved(FALSE);
    m_pDoc->SaveSnapshotPage2();
    EXPECT_STREQ("二页", m_pDoc->m_astrSnapshot[2]);
    ::DeleteFileA(UserPath("TPG0002.TPG").c_str());
}

TEST_F(DocumentCommandsTest, TheBackStepThroughTemporaryFiles)
{
    ASSERT_TRUE(CreateFrame());
    // With no temporary page counted there is nothing to go back to, and the call returns FALSE.
    EXPECT_FALSE(m_pDoc->OpenLastTempPage());
    WritePage(UserPath("TEMP0000.TPG"));
    // One counted page means that TEMP0000.TPG is the last one. Going back reads it and then
    // deletes it, so a step uses up its file.
    m_pDoc->m_nTempCount = 1;
    EXPECT_TRUE(m_pDoc->OpenLastTempPage());
    EXPECT_EQ(0, m_pDoc->GetSnapshotIndex());
    EXPECT_EQ(2, PaneCount());
    EXPECT_FALSE(Exists(UserPath("TEMP0000.TPG")));
}

// ---- Small commands -------------------------------------------------------------------------------

namespace
{
// The two fixed answers for AfxSetMailRegisteredCheck keep the test independent of the mail setup
// of the machine it runs on.
BOOL MailRegistered()
{
    return TRUE;
}
BOOL MailNotRegistered()
{
    return FALSE;
}
} // namespace

TEST_F(DocumentCommandsTest, SendMailIsEnabledOnlyWhereAMailSystemIsRegistered)
{
    ASSERT_TRUE(CreateFrame());
    CTestCmdUI state;
    state.m_nID = ID_FILE_SEND_MAIL;
    AfxSetMailRegisteredCheck(MailNotRegistered);
    EXPECT_TRUE(state.DoUpdate(m_pDoc, TRUE));
    EXPECT_FALSE(state.m_bEnabled);
    // The same state object is updated again after the check is swapped, so the answer must be
    // asked for at each update and not remembered from the first.
    AfxSetMailRegisteredCheck(MailRegistered);
    EXPECT_TRUE(state.DoUpdate(m_pDoc, TRUE));
    EXPECT_TRUE(state.m_bEnabled);
}

TEST_F(DocumentCommandsTest, TheActivePaneEmptyAndTheAcceptedCommand)
{
    ASSERT_TRUE(CreateFrame());
    EXPECT_TRUE(m_pDoc->IsActivePaneEmpty());
    ASSERT_NE(nullptr, Place<CFakeChartPane>());
    EXPECT_FALSE(m_pDoc->IsActivePaneEmpty());
    CTestCmdUI state;
    state.m_nID = 34027;
    // TRUE asks for a command without a handler to be disabled, so the enabled state shows that
    // one exists.
    state.DoUpdate(m_pDoc, TRUE);
    EXPECT_TRUE(state.m_bEnabled); // a handler exists
    Command(34027);
    EXPECT_TRUE(TakeBoxes().empty());
    // The call accepts a name for which the test has made no file.
    EXPECT_TRUE(m_pDoc->OnOpenDocument("x"));
}

TEST(PageNameStructTest, TwoRawTextsOf65BytesEach)
{
    CPageNameStruct names("期货行情", "second");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        names.Serialize(ar);
        // Closing flushes the archive's buffer into the memory file; before that its length could
        // not be relied on.
        ar.Close();
    }
    // Two fields of 65 bytes make 130, which leaves no room for a length prefix or a separator.
    ASSERT_EQ(130u, file.GetLength());
    std::vector<BYTE> bytes(130);
    file.SeekToBegin();
    ASSERT_EQ(130u, file.Read(bytes.data(), 130));
    // All 65 bytes are compared, including those after the terminator, so the field is written
    // raw. The second field must start at offset 65; 7 bytes are the six letters of "second" and
    // its terminator.
    EXPECT_EQ(0, memcmp(bytes.data(), names.m_szName, 65));
    EXPECT_EQ(0, memcmp(bytes.data() + 65, "second", 7));
    // The reads above left the position at the end, so the load has to start from the beginning
    // again.
    file.SeekToBegin();
    CPageNameStruct back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_STREQ("期货行情", back.m_szName);
    EXPECT_STREQ("second", back.m_szName2);
}
