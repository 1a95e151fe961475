// Writing the definition file back, adding saved pages to My Page, and the
// colour style files.
#include "FolvixIds.h"
#include "FolvixTestSupport.h"
#include "ModalAnswerer.h"
#include "MyPageDlg.h"
#include "Mutation.h"

#include <gtest/gtest.h>

using folvixtest::BarFolder;
using folvixtest::BarHost;
using folvixtest::Summary;

namespace
{
// Each oddity has a job: trailing blanks, one bare LF, leading blanks before the My Page line,
// blank lines and lower-case names would be lost by a writer that rebuilt lines from parsed
// values. The page for refused is there so that a tab the rights leave out must still survive in
// the file.
const char* const ODD_FILE = "odd header line\r\n"
                             "\r\n"
                             "shfe{e:1,m:1}  \r\n"
                             "refused{e:9}\n"
                             "  my page*mypage{e:-1,m:60}\r\n"
                             "[menu]\r\n"
                             "{refused}\r\n"
                             "[1]r1(e:9);rp1\r\n"
                             "\r\n"
                             "{shfe}\r\n"
                             "[1]quote(e:1);shfe_quote   \r\n"
                             "{my page:mypage}\r\n"
                             "[1]old(e:-1);old\r\n"
                             "[1]*;\r\n"
                             "[1]maint(e:-1);*maintenance*\r\n";

// 0x02 sets bit 1 alone, so entries marked e:1 are shown while e:9 is refused. That leaves shfe as
// tab 0 and My Page as tab 1, the indexes the tests below use.
const BYTE s_byShfe[8] = {0x02};

// ODD_FILE with the My Page tab line and block the rewrite made; every other
// line exactly as it was.
std::string Rewritten(const char* pszMyCaption, const char* pszEntries)
{
    // These lines repeat ODD_FILE, so a change to it outside the My Page parts must be made here
    // too. The caption is passed without a line end, which is added before [menu]; the entries
    // start with the block's header and bring their own line ends.
    return std::string("odd header line\r\n"
                       "\r\n"
                       "shfe{e:1,m:1}  \r\n"
                       "refused{e:9}\n") +
           pszMyCaption +
           "\r\n[menu]\r\n"
           "{refused}\r\n"
           "[1]r1(e:9);rp1\r\n"
           "\r\n"
           "{shfe}\r\n"
           "[1]quote(e:1);shfe_quote   \r\n" +
           pszEntries;
}

TEST(PageBarWrite, UnchangedFileComesBackByteForByte)
{
    BarFolder folder;
    folder.Write("PageBar.txt", ODD_FILE);
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    // The rights must be in place before CreateTabFromFile, which uses them to decide which tabs
    // and pages are made.
    bar.SetRight(s_byShfe, 8, nullptr, 0, nullptr, 0, 0);
    ASSERT_EQ(1, bar.CreateTabFromFile());
    ASSERT_EQ(1, bar.WriteAddMenuItemToFile());
    EXPECT_EQ(ODD_FILE, folder.Read("PageBar.txt"));
    // The temporary file must be gone after a successful write.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.System("PageBarTemp.txt").c_str()));

    // The same tabs come back from the rewritten file.
    std::string strBefore = Summary(bar.GetTabWindow());
    // No SetPath on this second object: the test relies on the path given to the first bar still
    // applying. The rights are set again.
    CTabBar again;
    again.SetRight(s_byShfe, 8, nullptr, 0, nullptr, 0, 0);
    ASSERT_EQ(1, again.CreateTabFromFile());
    EXPECT_EQ(strBefore, Summary(again.GetTabWindow()));
}

// Files the rewrite used to spoil: after adding a page and writing the file
// back, the next start shows the same My Page entries and label, and the file
// holds every other line once and as it was. Where the file cannot take a new
// caption (no marker on the tab line, items run into the block's header),
// the tab keeps its label and the header line stays as it is.
TEST(PageBarWrite, RewriteKeepsMyPageAndEveryOtherLine)
{
    // A new page goes to the top of the block. Where the block ends in a maintenance entry no
    // separator is added, as in the CR case; where it holds just OLD, the result is NEW, the
    // separator [1]*; and then OLD. With two My Page tab lines the first takes the new caption and
    // the second stays as it was.
    struct Case
    {
        const char* pszName;
        std::string strFile;
        std::string strExpected;
        const char* pszLabel; // of the My Page tab, now and at the next start
    } cases[] = {
        {"tab line without marker",
         "H\r\nMY{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE}\r\n[1]OLD(E:-1);OLD\r\n[1]*;\r\n[1]M(E:-1);*MAINTENANCE*\r\n",
         "H\r\nMY{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE}\r\n[1]NEW(E:-1);NEW\r\n[1]OLD(E:-1);OLD\r\n[1]*;\r\n"
         "[1]M(E:-1);*MAINTENANCE*\r\n",
         "MY"},
        {"closing brace after the block",
         "H\r\nMY*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE}\r\n[1]OLD(E:-1);OLD\r\n[1]*;\r\n"
         "[1]M(E:-1);*MAINTENANCE*\r\n[1]X}(E:-1);X\r\n",
         "H\r\nNEW*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{NEW:MYPAGE}\r\n[1]NEW(E:-1);NEW\r\n[1]OLD(E:-1);OLD\r\n"
         "[1]*;\r\n[1]M(E:-1);*MAINTENANCE*\r\n[1]X}(E:-1);X\r\n",
         "NEW"},
        {"CR line ends",
         "H\rA{E:-1}\rMY*MYPAGE{E:-1,M:60}\r[MENU]\r{A}\r[1]Q(E:-1);Q\r{MY:MYPAGE}\r[1]OLD(E:-1);OLD\r"
         "[1]M(E:-1);*MAINTENANCE*\r{Z}\r[1]Z(E:-1);Z\r",
         "H\rA{E:-1}\rNEW*MYPAGE{E:-1,M:60}\r[MENU]\r{A}\r[1]Q(E:-1);Q\r{NEW:MYPAGE}\r[1]NEW(E:-1);NEW\r"
         "[1]OLD(E:-1);OLD\r[1]M(E:-1);*MAINTENANCE*\r{Z}\r[1]Z(E:-1);Z\r",
         "NEW"},
        {"My Page tab line twice",
         "H\r\nMY*MYPAGE{E:-1,M:60}\r\nMY*MYPAGE{E:-1,M:61}\r\n[MENU]\r\n{MY:MYPAGE}\r\n[1]OLD(E:-1);OLD\r\n",
         "H\r\nNEW*MYPAGE{E:-1,M:60}\r\nMY*MYPAGE{E:-1,M:61}\r\n[MENU]\r\n{NEW:MYPAGE}\r\n[1]NEW(E:-1);NEW\r\n"
         "[1]*;\r\n[1]OLD(E:-1);OLD\r\n",
         "NEW"},
        {"header with items run into it",
         "H\r\nMY*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE} [1]KEEP;K\r\n[1]OLD(E:-1);OLD\r\n",
         "H\r\nMY*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE} [1]KEEP;K\r\n[1]NEW(E:-1);NEW\r\n[1]*;\r\n"
         "[1]OLD(E:-1);OLD\r\n",
         "MY"},
    };
    for (const Case& c : cases)
    {
        // A fresh folder for each case, so no file or copied page carries over to the next one.
        BarFolder folder;
        folder.Write("PageBar.txt", c.strFile);
        CreateDirectoryA((folder.Dir() + "Data").c_str(), nullptr);
        // The page lies outside the bar's folder, so adding it involves a copy and not just a new
        // entry.
        outsidetest::TempFolder elsewhere;
        outsidetest::WriteWholeFile(elsewhere.Path() + "New.pag", "page bytes");
        std::string strMenus;
        {
            // There is no call to WriteAddMenuItemToFile in this block, because AddToMyPageTab
            // writes the file itself. No rights are set either: entries with E:-1 are shown
            // without them.
            CTabBar bar;
            bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
            ASSERT_EQ(1, bar.CreateTabFromFile()) << c.pszName;
            const int nMyPage = bar.GetTabWindow().GetMyPageTab();
            ASSERT_GE(nMyPage, 0) << c.pszName;
            bar.AddToMyPageTab((elsewhere.Path() + "New.pag").c_str());
            // Added again: the file does not grow.
            bar.AddToMyPageTab((elsewhere.Path() + "New.pag").c_str());
            CBCGTabInfo* pMyPage = bar.GetTabWindow().GetTab(nMyPage);
            // Joining the lines with a bar puts their number, order and text into one string that
            // can be compared after the restart.
            for (int j = 0; j < pMyPage->m_arMenuLine.GetSize(); j++)
                strMenus += std::string((LPCTSTR)pMyPage->m_arMenuLine[j]) + "|";
            EXPECT_STREQ(c.pszLabel, pMyPage->m_strShown) << c.pszName;
            EXPECT_STREQ(c.pszLabel, pMyPage->m_strCaption) << c.pszName;
        }
        // Compared as raw bytes, so a changed line end fails as well as a changed entry; the CR
        // case depends on this.
        const std::string strNow = folder.Read("PageBar.txt");
        EXPECT_EQ(c.strExpected, strNow) << c.pszName;
        // The next start finds the same My Page entries.
        CTabBar again;
        again.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
        ASSERT_EQ(1, again.CreateTabFromFile()) << c.pszName;
        const int nMyPage = again.GetTabWindow().GetMyPageTab();
        ASSERT_GE(nMyPage, 0) << c.pszName;
        CBCGTabInfo* pMyPage = again.GetTabWindow().GetTab(nMyPage);
        std::string strAgain;
        for (int j = 0; j < pMyPage->m_arMenuLine.GetSize(); j++)
            strAgain += std::string((LPCTSTR)pMyPage->m_arMenuLine[j]) + "|";
        EXPECT_EQ(strMenus, strAgain) << c.pszName;
        // Without this check, two equally wrong lists, even two empty ones, would satisfy the
        // comparison above.
        EXPECT_NE(strAgain.find("[1]NEW(E:-1);NEW|"), std::string::npos) << c.pszName;
        EXPECT_STREQ(c.pszLabel, pMyPage->m_strCaption) << c.pszName;
    }
}

// Seeded mutations of a definition file: reading and writing back never
// crash, and the lines outside the My Page tab's line and block stay.
TEST(PageBarWrite, MutatedDefinitionFilesReadAndWriteBackSafely)
{
    // The start file has a well-formed My Page block but keeps the irregular lines of ODD_FILE
    // around it, so mutations also hit blanks and mixed line ends.
    const std::string strValid = Rewritten("MY PAGE*MYPAGE{E:-1,M:60}", "{MY PAGE:MYPAGE}\r\n"
                                                                        "[1]OLD(E:-1);OLD\r\n"
                                                                        "[1]*;\r\n"
                                                                        "[1]MAINT(E:-1);*MAINTENANCE*\r\n");
    // The fixed seed repeats the same sequence of mutations on each run; the round number and
    // strWhat in the failure message identify the one that failed.
    mutation::Random random(5083);
    for (int nRound = 0; nRound < 200; nRound++)
    {
        mutation::Bytes bytes(strValid.begin(), strValid.end());
        std::string strWhat;
        mutation::MutateFile(random, bytes, strWhat);
        const std::string strMutated(bytes.begin(), bytes.end());
        BarFolder folder;
        folder.Write("PageBar.txt", strMutated);
        CTabBar bar;
        bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
        bar.SetRight(s_byShfe, 8, nullptr, 0, nullptr, 0, 0);
        // The result is left unchecked because a mutated file may well be refused. Either way the
        // write that follows must leave the file's bytes alone.
        bar.CreateTabFromFile();
        bar.WriteAddMenuItemToFile();
        // Nothing was changed, so nothing may differ.
        EXPECT_EQ(strMutated, folder.Read("PageBar.txt")) << nRound << " " << strWhat;
    }
}

TEST(PageBarWrite, OpenedEntryAndAddedPageAreWrittenUnderTheShownCaption)
{
    BarFolder folder;
    folder.Write("PageBar.txt", ODD_FILE);
    outsidetest::TempFolder elsewhere;
    // The name has two dots on purpose: the copy and the entry are called NEW, so the name is cut
    // at the first dot and put in capitals.
    outsidetest::WriteWholeFile(elsewhere.Path() + "New.Page.pag", "page bytes");
    CreateDirectoryA((folder.Dir() + "Data").c_str(), nullptr);

    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    bar.SetRight(s_byShfe, 8, nullptr, 0, nullptr, 0, 0);
    ASSERT_EQ(1, bar.CreateTabFromFile());
    CBCGFolvix& tabs = bar.GetTabWindow();
    // Looking up a page on My Page also makes that page the tab's caption, as the next check
    // shows.
    ASSERT_EQ(1, tabs.GetTabByString("old"));
    EXPECT_STREQ("old", tabs.GetTab(1)->m_strCaption);
    // The result fits the tab's index plus one, with 0 for no match: OLD is on tab 1 and gives 2,
    // shfe_quote is on tab 0 and gives 1. RP1 belongs to the refused tab and gives 0. Case does
    // not matter, since the file has old in small letters.
    EXPECT_EQ(2, bar.SetActiveByName("OLD"));
    EXPECT_EQ(1, bar.SetActiveByName("shfe_quote"));
    EXPECT_EQ(0, bar.SetActiveByName("RP1"));

    bar.AddToMyPageTab((elsewhere.Path() + "New.Page.pag").c_str());
    EXPECT_EQ("page bytes", outsidetest::ReadWholeFile(folder.DataFile("NEW.pag")));
    EXPECT_STREQ("NEW", tabs.GetTab(1)->m_strShown);
    // Adding a page rewrites the My Page line and block in capitals and drops the leading blanks,
    // while the lower-case lines of the other tabs keep their bytes.
    EXPECT_EQ(Rewritten("NEW*MYPAGE{E:-1,M:60}", "{NEW:MYPAGE}\r\n"
                                                 "[1]NEW(E:-1);NEW\r\n"
                                                 "[1]OLD(E:-1);OLD\r\n"
                                                 "[1]*;\r\n"
                                                 "[1]MAINT(E:-1);*MAINTENANCE*\r\n"),
              folder.Read("PageBar.txt"));

    // Moved in the organiser: the entries are written in their new order.
    {
        // Must outlive the dialog below, which is built while the language is loaded.
        testsupport::LanguageScope language;
        ASSERT_TRUE(language.Loaded());
        CModalRecorder recorder;
        // Stands in for the user while DoModal runs. It has no captures, so it converts to a plain
        // function pointer, and it reaches the dialog through the pDialog argument.
        recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
        {
            CMyPageDlg* pDlg = (CMyPageDlg*)pDialog;
            // Row 0 is NEW, so one move down turns NEW, OLD into OLD, NEW. The dialog then ends
            // with IDCANCEL, yet the new order is expected in the file: a move takes effect at
            // once and is not undone by cancelling.
            pDlg->m_lstPages.SetSel(0);
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MYPAGE_MOVEDOWN, BN_CLICKED),
                              (LPARAM)::GetDlgItem(pDlg->GetSafeHwnd(), IDC_MYPAGE_MOVEDOWN));
            *pnResult = IDCANCEL;
            return TRUE;
        };
        // Has to exist before DoModal, or the dialog would wait for a real user.
        CModalAnswerScope scope(&recorder);
        int nCount = 0;
        CMyPageDlg dlg(tabs.GetTab(1), &nCount, &tabs.m_nLastMenuId, nullptr);
        dlg.DoModal();
        // Two matches the saved pages NEW and OLD; the separator and the maintenance entry in the
        // same list are not among them.
        EXPECT_EQ(2, nCount);
    }
    ASSERT_EQ(1, bar.WriteAddMenuItemToFile());
    EXPECT_EQ(Rewritten("NEW*MYPAGE{E:-1,M:60}", "{NEW:MYPAGE}\r\n"
                                                 "[1]OLD(E:-1);OLD\r\n"
                                                 "[1]NEW(E:-1);NEW\r\n"
                                                 "[1]*;\r\n"
                                                 "[1]MAINT(E:-1);*MAINTENANCE*\r\n"),
              folder.Read("PageBar.txt"));

    // Adding it again changes no entry; the file is still written.
    DeleteFileA(folder.System("PageBar.txt").c_str());
    // The source is now the copy in the data folder itself, named in small letters. It must be
    // recognised as the existing NEW, not added a second time or spoiled by copying a file onto
    // itself.
    bar.AddToMyPageTab(folder.DataFile("new.pag").c_str());
    // The list has four lines, OLD, NEW, the separator and the maintenance entry, hence 3 after
    // taking off one.
    EXPECT_EQ(3, tabs.GetTab(1)->m_arMenuText.GetSize() - 1);
    // The file was deleted just before, so its text has to come from what the bar holds in memory.
    // The restart below proves that text usable.
    EXPECT_FALSE(folder.Read("PageBar.txt").empty());

    // The next start shows the same caption and entries.
    CTabBar again;
    again.SetRight(s_byShfe, 8, nullptr, 0, nullptr, 0, 0);
    ASSERT_EQ(1, again.CreateTabFromFile());
    ASSERT_EQ(1, again.GetTabWindow().GetMyPageTab());
    CBCGTabInfo* pMyPage = again.GetTabWindow().GetTab(1);
    // OLD is now the first entry but the caption is still NEW: it is read from the tab line and
    // not derived from the order of the pages.
    EXPECT_STREQ("NEW", pMyPage->m_strCaption);
    // Index 2 is the separator, which takes a place in this array too, so the maintenance page is
    // at index 3.
    ASSERT_EQ(4, pMyPage->m_arMenuPage.GetSize());
    EXPECT_STREQ("OLD", pMyPage->m_arMenuPage[0]);
    EXPECT_STREQ("*MAINTENANCE*", pMyPage->m_arMenuPage[3]);
}

TEST(PageBarWrite, WithoutMyPageTabItsBlockIsKept)
{
    BarFolder folder;
    // M asks for right 5 and the test sets no rights, so M is refused while A with E:-1 is shown.
    const char* pszFile = "H\r\nA{E:-1}\r\nM*MYPAGE{E:5}\r\n[MENU]\r\n{M:MYPAGE}\r\n[1]P(E:-1);P\r\n{A}\r\n"
                          "[1]Q(E:-1);Q\r\n";
    folder.Write("PageBar.txt", pszFile);
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    ASSERT_EQ(1, bar.CreateTabFromFile());
    // Confirms that the tab really is absent; otherwise the write below would not test the case of
    // a block without a tab.
    ASSERT_EQ(-1, bar.GetTabWindow().GetMyPageTab());
    ASSERT_EQ(1, bar.WriteAddMenuItemToFile());
    // The pages saved under a tab the rights refuse today are there tomorrow.
    EXPECT_EQ(pszFile, folder.Read("PageBar.txt"));
}

TEST(PageBarWrite, CaptionTheGrammarCannotHoldIsWrittenAsTheTabsName)
{
    BarFolder folder;
    // The first semicolon after the bracket ends the entry's text, so the page name is A;B with a
    // semicolon of its own.
    folder.Write("PageBar.txt", "H\r\nMY*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE}\r\n[1]X(E:-1);A;B\r\n"
                                "[1]*;\r\n[1]M(E:-1);*MAINTENANCE*\r\n");
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    ASSERT_EQ(1, bar.CreateTabFromFile());
    ASSERT_EQ(0, bar.GetTabWindow().GetTabByString("A;B"));
    EXPECT_STREQ("A;B", bar.GetTabWindow().GetTab(0)->m_strCaption);
    ASSERT_EQ(1, bar.WriteAddMenuItemToFile());
    // The tab line and the block header keep MY although the tab shows A;B. A caption holding a
    // semicolon or a brace would not read back as the same name.
    EXPECT_EQ("H\r\nMY*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{MY:MYPAGE}\r\n"
              "[1]X(E:-1);A;B\r\n[1]*;\r\n[1]M(E:-1);*MAINTENANCE*\r\n",
              folder.Read("PageBar.txt"));

    // A saved page of such a name is copied but made no entry.
    CreateDirectoryA((folder.Dir() + "Data").c_str(), nullptr);
    outsidetest::TempFolder elsewhere;
    outsidetest::WriteWholeFile(elsewhere.Path() + "x{y}.pag", "p");
    bar.AddToMyPageTab((elsewhere.Path() + "x{y}.pag").c_str());
    EXPECT_EQ("p", outsidetest::ReadWholeFile(folder.DataFile("x{y}.pag")));
    // Still three lines, X, the separator and M: the braces in x{y} keep it out of the list
    // although the file was copied.
    EXPECT_EQ(3, bar.GetTabWindow().GetTab(0)->m_arMenuText.GetSize());
}

TEST(PageBarWrite, LanguageTypeOneTouchesOnlyItsFile)
{
    BarFolder folder;
    // The three headers and tab names differ, so reading or writing the wrong language's file
    // shows up in the comparisons below.
    folder.Write("PageBar.txt", "zero\r\nA{E:-1}\r\n");
    folder.Write("PageBarTW.txt", "one\r\nb{E:-1}\r\n");
    folder.Write("PageBarEN.txt", "two\r\nC{E:-1}\r\n");
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    // 7 is no known type, so the type stays at 0.
    bar.SetLanguageType(7);
    EXPECT_EQ(0, bar.GetLanguageType());
    bar.SetLanguageType(1);
    ASSERT_EQ(1, bar.GetLanguageType());
    ASSERT_EQ(1, bar.CreateTabFromFile());
    ASSERT_EQ(1, bar.WriteAddMenuItemToFile());
    EXPECT_EQ("one\r\nb{E:-1}\r\n", folder.Read("PageBarTW.txt"));
    EXPECT_EQ("zero\r\nA{E:-1}\r\n", folder.Read("PageBar.txt"));
    EXPECT_EQ("two\r\nC{E:-1}\r\n", folder.Read("PageBarEN.txt"));
    // With its definition file gone, type 2 is refused and the bar stays at type 1.
    DeleteFileA(folder.System("PageBarEN.txt").c_str());
    bar.SetLanguageType(2);
    EXPECT_EQ(1, bar.GetLanguageType());
}

TEST(PageBarWrite, TwoLanguageSwitchesRepeatNothing)
{
    BarFolder folder;
    // ORPHAN has a block but no tab line. It must never show up as a tab, yet it has to be in the
    // file after both switches.
    const char* pszFile = "[PageBar Ver:1.0 E:Exchange N:News M:Message]\r\nA{E:-1}\r\nB{E:-1}\r\n[MENU]\r\n{B}\r\n"
                          "[1]X(E:-1);P\r\n{ORPHAN}\r\n[1]Y(E:-1);Q\r\n";
    folder.Write("PageBar.txt", pszFile);
    folder.Write("PageBarTW.txt", "H\r\nT{E:-1}\r\n");
    BarHost host;
    BYTE byAll[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(host.Create(folder, byAll));
    host.TakeOpenRequests();
    // An active tab is needed here so that the switch has something to reset; it ends with no
    // active tab, -1.
    ASSERT_TRUE(host.Tabs().SetActiveTab(1));
    // On a created bar this rebuilds the tabs at once, without a call to CreateTabFromFile.
    host.Bar().SetLanguageType(1);
    EXPECT_EQ("T//-1[]", Summary(host.Tabs()));
    EXPECT_EQ(-1, host.Tabs().GetActiveTab());
    host.Bar().SetLanguageType(0);
    EXPECT_EQ(-1, host.Tabs().GetActiveTab());
    EXPECT_EQ("A//-1[] | B//-1[X=P=[1]X(E:-1);P#30000]", Summary(host.Tabs()));
    // If lines from an earlier load were kept through a switch, A, B or the blocks would be
    // written twice.
    ASSERT_EQ(1, host.Bar().WriteAddMenuItemToFile());
    EXPECT_EQ(pszFile, folder.Read("PageBar.txt"));
}

TEST(PageBarWrite, LockedTargetReturnsZeroAndKeepsTheOldFile)
{
    BarFolder folder;
    const std::string strOld = "old header\nA{E:-1}\n";
    folder.Write("PageBar.txt", strOld);
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    ASSERT_EQ(1, bar.CreateTabFromFile());
    // Share mode 0 shuts out other opens of the file, even from this process, so it cannot be
    // replaced while the handle is open.
    HANDLE hLock =
        CreateFileA(folder.System("PageBar.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_EQ(0, bar.WriteAddMenuItemToFile());
    // Must come before the read below, which the lock would block as well.
    CloseHandle(hLock);
    EXPECT_EQ(strOld, folder.Read("PageBar.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.System("PageBarTemp.txt").c_str()));

    // A temporary file that cannot be made: 0 as well.
    CreateDirectoryA(folder.System("PageBarTemp.txt").c_str(), nullptr);
    // A directory holding the temporary file's name makes creating that file fail, so the write
    // ends before the target is touched.
    EXPECT_EQ(0, bar.WriteAddMenuItemToFile());
    EXPECT_EQ(strOld, folder.Read("PageBar.txt"));
}

// ---------------------------------------------------------------------------
// Colour style files

std::string ColourBytes(int nVersion, std::initializer_list<COLORREF> colours)
{
    // The version and the colours are copied as raw 4-byte values in memory order, so a version 2
    // file with five colours has 24 bytes.
    std::string strBytes((const char*)&nVersion, 4);
    for (COLORREF cr : colours)
        strBytes += std::string((const char*)&cr, 4);
    return strBytes;
}

// The fields follow the argument order of SetTabColor, not the order in the file, where the tab
// colour comes before the text colour.
struct Colours
{
    COLORREF crActiveText, crText, crTab, crTrigon, crActiveTrigon;
};

Colours Read(CTabBar& bar)
{
    // The getters are listed in field order; swapping two would compare the wrong colours without
    // a compile error.
    return Colours{bar.GetActiveTabTextColor(), bar.GetTabTextColor(), bar.GetTabColor(), bar.GetTrigonColor(),
                   bar.GetActiveTrigonColor()};
}

void ExpectColours(const Colours& expected, CTabBar& bar)
{
    Colours c = Read(bar);
    EXPECT_EQ(expected.crActiveText, c.crActiveText);
    EXPECT_EQ(expected.crText, c.crText);
    EXPECT_EQ(expected.crTab, c.crTab);
    EXPECT_EQ(expected.crTrigon, c.crTrigon);
    EXPECT_EQ(expected.crActiveTrigon, c.crActiveTrigon);
}

TEST(PageBarColours, SavedFileIsVersionTwoAndFiveColours)
{
    BarFolder folder;
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    // Five different values, so that two colours written in the wrong place are noticed. The third
    // argument, 0x070809, is expected as the second colour in the file.
    bar.SetTabColor(0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F);
    bar.SavePageBarColorToFile();
    EXPECT_EQ(ColourBytes(2, {0x010203, 0x070809, 0x040506, 0x0A0B0C, 0x0D0E0F}), folder.Read("PageBarStyle.dat"));
}

struct ColourFileCase
{
    const char* pszName;
    std::string strFile;
    Colours expected;
};

TEST(PageBarColours, LoadingKeepsWhatWasRead)
{
    // None of these values occurs in the test files, so a colour that was not loaded is easy to
    // tell from one that was.
    const Colours start = {1, 2, 3, 4, 5};
    // The colours 10, 11, 12 load as active text 10, tab 11 and text 12, so text and tab look
    // swapped in the expected values. Version 1 takes three colours and ignores further bytes. In
    // the file cut inside a colour, the two bytes "ab" are no whole value, so the text colour
    // keeps its 2.
    const ColourFileCase cases[] = {
        {"version 2", ColourBytes(2, {10, 11, 12, 13, 14}), {10, 12, 11, 13, 14}},
        {"version 1", ColourBytes(1, {10, 11, 12}), {10, 12, 11, 4, 5}},
        {"version 1 with more bytes", ColourBytes(1, {10, 11, 12, 13, 14}), {10, 12, 11, 4, 5}},
        {"cut version 2", ColourBytes(2, {10, 11, 12}), {10, 12, 11, 4, 5}},
        {"cut inside a colour", ColourBytes(2, {10, 11}) + "ab", {10, 2, 11, 4, 5}},
        {"empty", std::string(), {1, 2, 3, 4, 5}},
    };
    for (const ColourFileCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        BarFolder folder;
        folder.Write("PageBarStyle.dat", c.strFile);
        CTabBar bar;
        bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
        bar.SetTabColor(start.crActiveText, start.crText, start.crTab, start.crTrigon, start.crActiveTrigon);
        bar.GetTabWindow().LoadOrSaveTabColor(TRUE, folder.System("PageBarStyle.dat").c_str());
        ExpectColours(c.expected, bar);
    }
}

TEST(PageBarColours, MissingOrLockedFileChangesNothing)
{
    BarFolder folder;
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    bar.SetTabColor(1, 2, 3, 4, 5);
    // Style n belongs to the file numbered n - 1: style 2 uses PageBarStyle1.dat, which does not
    // exist yet.
    bar.SetPageBarStyle(2);
    ExpectColours({1, 2, 3, 4, 5}, bar);

    folder.Write("PageBarStyle1.dat", ColourBytes(2, {10, 11, 12, 13, 14}));
    HANDLE hLock =
        CreateFileA(folder.System("PageBarStyle1.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    bar.SetPageBarStyle(2);
    ExpectColours({1, 2, 3, 4, 5}, bar);
    CloseHandle(hLock);
    bar.SetPageBarStyle(6);
    ExpectColours({1, 2, 3, 4, 5}, bar);
    // The same call that changed nothing under the lock now loads the file, so the lock was what
    // stopped it.
    bar.SetPageBarStyle(2);
    ExpectColours({10, 12, 11, 13, 14}, bar);

    // Saving over a locked file in use leaves it as it was.
    folder.Write("PageBarStyle.dat", "keep");
    hLock = CreateFileA(folder.System("PageBarStyle.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    bar.SavePageBarColorToFile();
    // Closed before the read below, which could not open the file otherwise.
    CloseHandle(hLock);
    EXPECT_EQ("keep", folder.Read("PageBarStyle.dat"));
}

TEST(PageBarColours, SavePageBarStyleCopiesTheStyleFile)
{
    BarFolder folder;
    folder.Write("PageBarStyle.dat", "in use");
    folder.Write("PageBarStyle3.dat", ColourBytes(2, {7, 7, 7, 7, 7}));
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    // Style 3 would come from PageBarStyle2.dat, which is missing, so the file in use must not be
    // emptied or removed.
    bar.SavePageBarStyle(3);
    EXPECT_EQ("in use", folder.Read("PageBarStyle.dat"));
    bar.SavePageBarStyle(1);
    EXPECT_EQ("in use", folder.Read("PageBarStyle.dat"));
    // Style 4 is PageBarStyle3.dat. The last check makes sure the source is still there, so this
    // is a copy and not a move.
    bar.SavePageBarStyle(4);
    EXPECT_EQ(ColourBytes(2, {7, 7, 7, 7, 7}), folder.Read("PageBarStyle.dat"));
    EXPECT_EQ(ColourBytes(2, {7, 7, 7, 7, 7}), folder.Read("PageBarStyle3.dat"));
}
} // namespace
