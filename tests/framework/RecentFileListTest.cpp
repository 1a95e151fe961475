// The recent file list: order, profile, shortened names and the menu it fills.
#include "RecentFileList.h"
#include "CmdTarget.h"
#include "CmdUI.h"
#include "FrameworkIds.h"
#include "Menu.h"
#include "Profile.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "DocViewTestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// GetSize is the list's fixed capacity, not the number of files held, so a list of 4 gives 4
// strings and its unused places come out empty.
std::vector<CString> Entries(const CRecentFileList& list)
{
    std::vector<CString> entries;
    for (int i = 0; i < list.GetSize(); i++)
        entries.push_back(list[i]);
    return entries;
}

// Runs the list's menu update the way a frame's WM_INITMENUPOPUP does.
class CRecentMenuTarget : public CCmdTarget
{
public:
    explicit CRecentMenuTarget(CRecentFileList* pList) : m_pList(pList) {}
    CRecentFileList* m_pList;

protected:
    afx_msg void OnUpdateRecentFiles(CCmdUI* pCmdUI) { m_pList->UpdateMenu(pCmdUI); }
    afx_msg BOOL OnRecentFile(UINT) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

// Only the first id has an update handler: one call of UpdateMenu through it puts in all the
// entries. The command range covers every id an entry may get.
BEGIN_MESSAGE_MAP(CRecentMenuTarget, CCmdTarget)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFiles)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnRecentFile)
END_MESSAGE_MAP()

struct MenuItem
{
    UINT nID;
    CString strText;
    BOOL bGrayed;
};

// Copies the items by position. An update can change their number, so a new copy is needed after
// each one.
std::vector<MenuItem> Items(CMenu& menu)
{
    std::vector<MenuItem> items;
    for (UINT i = 0; i < menu.GetMenuItemCount(); i++)
    {
        MenuItem item;
        item.nID = menu.GetMenuItemID((int)i);
        menu.GetMenuString(i, item.strText, MF_BYPOSITION);
        item.bGrayed = (menu.GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) != 0;
        items.push_back(item);
    }
    return items;
}

// The current folder for a scope.
struct CurrentFolderScope
{
    wchar_t szOld[MAX_PATH] = {};
    // The old folder is read before the new one is set. The current folder belongs to the whole
    // process, so a change left behind would reach later tests.
    explicit CurrentFolderScope(const std::wstring& strFolder)
    {
        ::GetCurrentDirectoryW(MAX_PATH, szOld);
        ::SetCurrentDirectoryW(strFolder.c_str());
    }
    // Declared after a TempFolder, this runs before that folder's destructor; Windows does not
    // remove a directory that is a process's current one.
    ~CurrentFolderScope() { ::SetCurrentDirectoryW(szOld); }
};
} // namespace

TEST(RecentFileList, NewestFirstWithoutRepeats)
{
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    EXPECT_EQ(list.GetSize(), 4);
    list.Add("C:\\data\\a.pag");
    list.Add("C:\\data\\b.pag");
    list.Add("C:\\data\\c.pag");
    EXPECT_EQ(Entries(list), (std::vector<CString>{"C:\\data\\c.pag", "C:\\data\\b.pag", "C:\\data\\a.pag", ""}));
    // The same file in other case moves up, with the new spelling.
    list.Add("C:\\DATA\\B.PAG");
    EXPECT_EQ(Entries(list), (std::vector<CString>{"C:\\DATA\\B.PAG", "C:\\data\\c.pag", "C:\\data\\a.pag", ""}));
    // A full list drops its oldest entry.
    list.Add("C:\\data\\d.pag");
    list.Add("C:\\data\\行情.pag");
    // Adding d gives d, B, c, a and fills the fourth place; the next name pushes a out.
    EXPECT_EQ(Entries(list),
              (std::vector<CString>{"C:\\data\\行情.pag", "C:\\data\\d.pag", "C:\\DATA\\B.PAG", "C:\\data\\c.pag"}));
    list.Remove(1);
    EXPECT_EQ(Entries(list), (std::vector<CString>{"C:\\data\\行情.pag", "C:\\DATA\\B.PAG", "C:\\data\\c.pag", ""}));
    list.Remove(7);
    list.Remove(-1);
    EXPECT_EQ(list[3], CString());
    // A relative name is kept as a full path.
    DocViewTest::TempFolder folder;
    // Add completes a relative name with the current folder of that moment, so the folder is
    // changed first.
    CurrentFolderScope current(folder.Wide());
    list.Add("相对.pag");
    EXPECT_EQ(list[0], folder.File("相对.pag"));
}

TEST(RecentFileList, KeptInTheApplicationsProfile)
{
    DocViewTest::TempFolder folder;
    CWinApp app("RecentFileListTest");
    CString strIni = folder.File("最近.ini");
    // The profile name is a heap string: the old one is freed and the new one made with _strdup,
    // so it can be released in the same way. It has to be in place before WriteList and ReadList,
    // which use the application's profile.
    free(const_cast<LPTSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _strdup(strIni);

    {
        // Keys are numbered from 1, so place 0 is stored as file1. The limit of 30 does not touch
        // what is stored: the first path takes 36 bytes and is written whole.
        CRecentFileList list(0, "Recent Used Files", "file%d", 4, 30);
        list.Add("C:\\Pelmar\\CFG\\张三\\Data\\我的页面.pag");
        list.Add("C:\\Pelmar\\Data\\SysPage\\默认.pag");
        list.WriteList();
    }
    EXPECT_EQ(AfxGetProfileStringFromFile(strIni, "Recent Used Files", "file1"),
              CString("C:\\Pelmar\\Data\\SysPage\\默认.pag"));
    EXPECT_EQ(AfxGetProfileStringFromFile(strIni, "Recent Used Files", "file2"),
              CString("C:\\Pelmar\\CFG\\张三\\Data\\我的页面.pag"));
    // Unused entries are not written.
    EXPECT_EQ(AfxGetProfileStringFromFile(strIni, "Recent Used Files", "file3", "missing"), CString("missing"));

    CRecentFileList reread(0, "Recent Used Files", "file%d", 4, 30);
    reread.ReadList();
    EXPECT_EQ(reread[0], CString("C:\\Pelmar\\Data\\SysPage\\默认.pag"));
    EXPECT_EQ(reread[1], CString("C:\\Pelmar\\CFG\\张三\\Data\\我的页面.pag"));
    EXPECT_EQ(reread[2], CString());

    // An entry removed since is taken out of the profile when written again.
    reread.Remove(0);
    // The remaining path moves from file2 to file1, so the old file2 key has to be deleted or the
    // path would be stored twice.
    reread.WriteList();
    EXPECT_EQ(AfxGetProfileStringFromFile(strIni, "Recent Used Files", "file2", "missing"), CString("missing"));
}

TEST(RecentFileList, LongPathsAreShortenedByWholeFolders)
{
    struct Case
    {
        LPCTSTR lpszPath;
        int cchMax;
        BOOL bAtLeastName;
        LPCTSTR lpszExpected;
    };
    const Case cases[] = {
        {"C:\\a\\b.txt", 30, TRUE, "C:\\a\\b.txt"},
        {"C:\\Program Files\\Pelmar\\Data\\SysPage\\page.pag", 30, TRUE, "C:\\...\\Data\\SysPage\\page.pag"},
        {"C:\\Program Files\\Pelmar\\Data\\SysPage\\page.pag", 20, TRUE, "C:\\...\\page.pag"},
        {"C:\\Program Files\\Pelmar\\Data\\SysPage\\page.pag", 12, TRUE, "page.pag"},
        {"C:\\dir\\averyveryverylongfilename.pag", 10, TRUE, "averyveryverylongfilename.pag"},
        {"C:\\dir\\averyveryverylongfilename.pag", 10, FALSE, ""},
        {"\\\\server\\share\\dir1\\dir2\\file.pag", 30, TRUE, "\\\\server\\share\\...\\file.pag"},
        {"\\\\server\\share\\dir1\\dir2\\file.pag", 25, TRUE, "file.pag"},
        // Chinese folder names go whole (two bytes a character).
        {"C:\\行情数据\\期货\\页面\\我的页面.pag", 25, TRUE, "C:\\...\\页面\\我的页面.pag"},
        {"C:\\行情数据\\期货\\页面\\我的页面.pag", 34, TRUE, "C:\\行情数据\\期货\\页面\\我的页面.pag"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecentFileList::AbbreviateName(c.lpszPath, c.cchMax, c.bAtLeastName), CString(c.lpszExpected))
            << c.lpszPath << " " << c.cchMax;
}

TEST(RecentFileList, FillsTheMenuInPlaceOfItsItem)
{
    DocViewTest::TempFolder folder;
    CurrentFolderScope current(folder.Wide());
    CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
    CRecentMenuTarget target(&list);

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_FILE_NEW, "新建(&N)");
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "最近的文件");
    menu.AppendMenu(MF_STRING, ID_APP_EXIT, "退出(&X)");

    // Empty: the original item, greyed.
    AfxUpdateMenuCmdUI(&menu, &target, TRUE);
    std::vector<MenuItem> items = Items(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].strText, CString("最近的文件"));
    EXPECT_TRUE(items[1].bGrayed);

    list.Add("C:\\Program Files\\Pelmar\\Data\\SysPage\\page.pag");
    list.Add("R&D.pag"); // in the current folder: by name, '&' doubled
    list.Add("C:\\数据\\今日.pag");
    AfxUpdateMenuCmdUI(&menu, &target, TRUE);
    items = Items(menu);
    // The three entries take the one place of the original item: 3 - 1 + 3 = 5.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].nID, (UINT)ID_FILE_NEW);
    EXPECT_EQ(items[1].strText, CString("&1 C:\\数据\\今日.pag"));
    EXPECT_EQ(items[2].strText, CString("&2 R&&D.pag"));
    EXPECT_EQ(items[3].strText, CString("&3 C:\\...\\Data\\SysPage\\page.pag"));
    for (int i = 1; i <= 3; i++)
    {
        EXPECT_EQ(items[(size_t)i].nID, (UINT)(ID_FILE_MRU_FILE1 + i - 1));
        EXPECT_FALSE(items[(size_t)i].bGrayed);
    }
    EXPECT_EQ(items[4].nID, (UINT)ID_APP_EXIT);

    // Shown again after a change: the old entries are replaced, not added to.
    list.Remove(0);
    // The menu still holds three entries from the last update; they have to go before the
    // remaining two are put in: 5 - 3 + 2 = 4.
    AfxUpdateMenuCmdUI(&menu, &target, TRUE);
    items = Items(menu);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].strText, CString("&1 R&&D.pag"));
    EXPECT_EQ(items[3].nID, (UINT)ID_APP_EXIT);

    // All gone: the original item is back.
    list.Remove(0);
    list.Remove(0);
    AfxUpdateMenuCmdUI(&menu, &target, TRUE);
    items = Items(menu);
    ASSERT_EQ(items.size(), 3u);
    // The entries had replaced this text in the menu, so the list has to have kept it since an
    // earlier update.
    EXPECT_EQ(items[1].strText, CString("最近的文件"));
    EXPECT_TRUE(items[1].bGrayed);
}
