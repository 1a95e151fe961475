// CMenu: GBK item texts, changes by command and by position, resources,
// popup tracking through the test seam, owner-drawn items.
#include "Menu.h"
#include "Dc.h"
#include "GdiObject.h"
#include "GdiTestIds.h"
#include "ResourceHandle.h"
#include "Wnd.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Each id is distinct, so a lookup by command can match just one item. The tests use 12345, 55555
// and 9999 as ids that no item has, and ID_DAY + 100 (40110) as a spare one.
enum
{
    ID_QUOTE = 40001,
    ID_CHART = 40002,
    ID_NEWS = 40003,
    ID_EXIT = 40004,
    ID_DAY = 40010,
    ID_WEEK = 40011,
    ID_MONTH = 40012,
};

// 行情 | 图表 | ---- | 周期 > (日线 周线 月线) | 退出
void BuildMenu(CMenu& menu, CMenu& period)
{
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so the test would
    // go on with a partly built menu.
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(period.CreatePopupMenu());
    ASSERT_TRUE(period.AppendMenu(MF_STRING, ID_DAY, "日线"));
    ASSERT_TRUE(period.AppendMenu(MF_STRING, ID_WEEK, "周线"));
    ASSERT_TRUE(period.AppendMenu(MF_STRING, ID_MONTH, "月线"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_QUOTE, "行情"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_CHART, "图表"));
    ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    // With MF_POPUP the id argument carries the submenu's handle, so this item has no command id
    // of its own. The finished positions are 0 行情, 1 图表, 2 separator, 3 周期 and 4 退出, and the tests
    // below count on them.
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, (UINT_PTR)period.m_hMenu, "周期"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_EXIT, "退出"));
}

// The string stays empty when the item has no text or does not exist, so "" from here means
// either. Tests that must tell the two apart also check ids or counts.
CString MenuText(const CMenu& menu, UINT nItem, UINT nFlags)
{
    CString str;
    menu.GetMenuString(nItem, str, nFlags);
    return str;
}

TEST(MenuTest, BuildsAndReadsGbkTextsByCommandAndPosition)
{
    // period is declared after menu and so is destroyed first, while its submenu handle still
    // exists. The other way round, menu would take the submenu down with it and leave period
    // holding a dead handle.
    CMenu menu, period;
    BuildMenu(menu, period);
    EXPECT_EQ(5u, menu.GetMenuItemCount());
    EXPECT_EQ((UINT)ID_QUOTE, menu.GetMenuItemID(0));
    EXPECT_EQ(0u, menu.GetMenuItemID(2));       // separator
    EXPECT_EQ((UINT)-1, menu.GetMenuItemID(3)); // submenu
    EXPECT_EQ((UINT)-1, menu.GetMenuItemID(9)); // no such position

    // A lookup by command also searches submenus, which is why ID_WEEK is found from the top menu.
    // A lookup by position sees only the menu's own five items.
    struct
    {
        UINT nItem;
        UINT nFlags;
        const char* pszText;
    } cases[] = {
        {ID_QUOTE, MF_BYCOMMAND, "行情"}, {1, MF_BYPOSITION, "图表"},      {3, MF_BYPOSITION, "周期"},
        {ID_EXIT, MF_BYCOMMAND, "退出"},  {ID_WEEK, MF_BYCOMMAND, "周线"}, // found in the submenu
        {2, MF_BYPOSITION, ""},           {12345, MF_BYCOMMAND, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.pszText, (LPCTSTR)MenuText(menu, c.nItem, c.nFlags)) << c.nItem;

    // The text in the menu is the right UTF-16, whatever the code page.
    WCHAR szWide[16] = L"";
    ::GetMenuStringW(menu.m_hMenu, ID_QUOTE, szWide, 16, MF_BYCOMMAND);
    // The expected text is written as escapes for 行情, so the comparison does not depend on how the
    // narrow literals in this source are encoded.
    EXPECT_EQ(std::wstring(L"\u884C\u60C5"), std::wstring(szWide));

    // A short buffer is cut on a character boundary.
    char szShort[4];
    // Each of these characters takes two bytes in GBK. Four bytes hold 行 and the terminator with
    // one byte to spare, but 情 would need five in all. The result counts bytes without the
    // terminator, hence 2 here and 4 for the full text below.
    EXPECT_EQ(2, menu.GetMenuString(ID_QUOTE, szShort, sizeof(szShort), MF_BYCOMMAND));
    EXPECT_STREQ("行", szShort);
    char szFull[16];
    EXPECT_EQ(4, menu.GetMenuString(ID_QUOTE, szFull, sizeof(szFull), MF_BYCOMMAND));
    EXPECT_STREQ("行情", szFull);

    CMenu* pSub = menu.GetSubMenu(3);
    EXPECT_EQ(&period, pSub); // the owning object comes back
    EXPECT_EQ(nullptr, menu.GetSubMenu(0));
    EXPECT_EQ(3u, pSub->GetMenuItemCount());
}

TEST(MenuTest, ModifyCheckAndEnableByCommandAndByPosition)
{
    CMenu menu, period;
    BuildMenu(menu, period);

    // ModifyMenu replaces the id along with the text, so ID_CHART is passed again to keep it.
    EXPECT_TRUE(menu.ModifyMenu(ID_CHART, MF_BYCOMMAND | MF_STRING, ID_CHART, "技术分析"));
    EXPECT_STREQ("技术分析", (LPCTSTR)MenuText(menu, 1, MF_BYPOSITION));
    // Position 0 changes from ID_QUOTE to ID_NEWS, so the old id no longer finds anything. The
    // state cases below rely on ID_NEWS being present.
    EXPECT_TRUE(menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_NEWS, "新闻资讯"));
    EXPECT_EQ((UINT)ID_NEWS, menu.GetMenuItemID(0));
    EXPECT_STREQ("新闻资讯", (LPCTSTR)MenuText(menu, ID_NEWS, MF_BYCOMMAND));
    EXPECT_STREQ("", (LPCTSTR)MenuText(menu, ID_QUOTE, MF_BYCOMMAND));

    // bCheck picks CheckMenuItem or EnableMenuItem, nValue is the flag to set, and nExpectedMask
    // is the bit compared before and after.
    struct StateCase
    {
        const char* pszName;
        UINT nItem;
        UINT nBy;
        bool bCheck;
        UINT nValue;
        UINT nExpectedMask;
    };
    // Position 1 is ID_CHART, the same item as in the first case. That works because each pass
    // through the loop puts the item's state back before the next case starts.
    const StateCase cases[] = {
        {"check by command", ID_CHART, MF_BYCOMMAND, true, MF_CHECKED, MF_CHECKED},
        {"check by position", 4, MF_BYPOSITION, true, MF_CHECKED, MF_CHECKED},
        {"grey by command", ID_NEWS, MF_BYCOMMAND, false, MF_GRAYED, MF_GRAYED},
        {"disable by position", 1, MF_BYPOSITION, false, MF_DISABLED, MF_DISABLED},
        {"submenu item by command", ID_MONTH, MF_BYCOMMAND, true, MF_CHECKED, MF_CHECKED},
    };
    for (const StateCase& c : cases)
    {
        // Both calls return the state from before the change. The first result must therefore lack
        // the bit, and the result of the call that undoes it must have it.
        UINT nPrevious =
            c.bCheck ? menu.CheckMenuItem(c.nItem, c.nBy | c.nValue) : menu.EnableMenuItem(c.nItem, c.nBy | c.nValue);
        EXPECT_EQ(0u, nPrevious & c.nExpectedMask) << c.pszName;
        EXPECT_EQ(c.nExpectedMask, menu.GetMenuState(c.nItem, c.nBy) & c.nExpectedMask) << c.pszName;
        // And back: the previous state is reported.
        UINT nBack = c.bCheck ? menu.CheckMenuItem(c.nItem, c.nBy | MF_UNCHECKED)
                              : menu.EnableMenuItem(c.nItem, c.nBy | MF_ENABLED);
        EXPECT_EQ(c.nExpectedMask, nBack & c.nExpectedMask) << c.pszName;
        EXPECT_EQ(0u, menu.GetMenuState(c.nItem, c.nBy) & c.nExpectedMask) << c.pszName;
    }
    // For an id found nowhere in the menu or its submenus, all three calls give (UINT)-1 instead
    // of a state.
    EXPECT_EQ((UINT)-1, menu.CheckMenuItem(55555, MF_BYCOMMAND | MF_CHECKED));
    EXPECT_EQ((UINT)-1, menu.EnableMenuItem(55555, MF_BYCOMMAND | MF_GRAYED));
    EXPECT_EQ((UINT)-1, menu.GetMenuState(55555, MF_BYCOMMAND));

    // Radio check: one item of the range.
    EXPECT_TRUE(period.CheckMenuRadioItem(ID_DAY, ID_MONTH, ID_WEEK, MF_BYCOMMAND));
    EXPECT_EQ(0u, period.GetMenuState(ID_DAY, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ((UINT)MF_CHECKED, period.GetMenuState(ID_WEEK, MF_BYCOMMAND) & MF_CHECKED);
    // Now the range is positions 0 to 2 and the choice is 月线 at 2. The mark set on 周线 by the
    // previous call must go, since a radio group keeps one checked item.
    EXPECT_TRUE(period.CheckMenuRadioItem(0, 2, 2, MF_BYPOSITION));
    EXPECT_EQ(0u, period.GetMenuState(ID_WEEK, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ((UINT)MF_CHECKED, period.GetMenuState(ID_MONTH, MF_BYCOMMAND) & MF_CHECKED);

    EXPECT_TRUE(menu.SetDefaultItem(ID_EXIT));
    EXPECT_EQ((UINT)ID_EXIT, menu.GetDefaultItem(0));
    // TRUE makes the number a position in both the setter and the getter. Without it, 1 would be
    // taken as a command id.
    EXPECT_TRUE(menu.SetDefaultItem(1, TRUE));
    EXPECT_EQ(1u, menu.GetDefaultItem(0, TRUE));
}

TEST(MenuTest, InsertRemoveAndDeleteItems)
{
    CMenu menu, period;
    BuildMenu(menu, period);

    // Inserting at position 0 moves every existing item down by one, so 退出 goes from 4 to 5.
    EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_NEWS, "新闻"));
    EXPECT_EQ((UINT)ID_NEWS, menu.GetMenuItemID(0));
    // By command, the new item goes in front of the one named. 帮助 takes position 5 and pushes 退出
    // to 6, which makes 5 + 2 = 7 items.
    EXPECT_TRUE(menu.InsertMenu(ID_EXIT, MF_BYCOMMAND | MF_STRING, ID_DAY + 100, "帮助"));
    EXPECT_EQ(7u, menu.GetMenuItemCount());
    EXPECT_STREQ("帮助", (LPCTSTR)MenuText(menu, 5, MF_BYPOSITION));
    EXPECT_STREQ("退出", (LPCTSTR)MenuText(menu, 6, MF_BYPOSITION));

    // Taking out both additions restores the first layout, so 周期 is at position 3 again for the
    // steps below.
    EXPECT_TRUE(menu.DeleteMenu(ID_DAY + 100, MF_BYCOMMAND));
    EXPECT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
    EXPECT_EQ(5u, menu.GetMenuItemCount());
    EXPECT_FALSE(menu.DeleteMenu(ID_DAY + 100, MF_BYCOMMAND));

    // Removing a submenu keeps it; deleting destroys it.
    HMENU hPeriod = period.m_hMenu;
    // The handle was saved beforehand because period gives it up in the Detach call below, and the
    // later checks still need it.
    EXPECT_TRUE(menu.RemoveMenu(3, MF_BYPOSITION));
    EXPECT_TRUE(::IsMenu(hPeriod));
    EXPECT_EQ(4u, menu.GetMenuItemCount());
    // Detach ends period's ownership before the submenu is destroyed through its parent; otherwise
    // period's destructor would try to destroy the same handle again. Four items were left, so the
    // appended one is at position 4.
    EXPECT_TRUE(menu.AppendMenu(MF_POPUP, (UINT_PTR)period.Detach(), "周期"));
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(hPeriod));
    EXPECT_TRUE(menu.DeleteMenu(4, MF_BYPOSITION));
    EXPECT_FALSE(::IsMenu(hPeriod));
}

TEST(MenuTest, ItemInformationCarriesGbkTexts)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_QUOTE, "行情");

    MENUITEMINFO mii;
    memset(&mii, 0, sizeof(mii));
    mii.cbSize = sizeof(mii);
    // fMask says which members count. Here the id, text and state are taken from the structure and
    // the rest is ignored.
    mii.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    mii.wID = ID_NEWS;
    mii.fState = MFS_CHECKED;
    mii.dwTypeData = const_cast<LPSTR>("资讯中心");
    // TRUE makes 0 a position, so 资讯中心 goes in ahead of 行情.
    ASSERT_TRUE(menu.InsertMenuItem(0, &mii, TRUE));
    EXPECT_STREQ("资讯中心", (LPCTSTR)MenuText(menu, ID_NEWS, MF_BYCOMMAND));

    char szText[32];
    memset(&mii, 0, sizeof(mii));
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
    mii.dwTypeData = szText;
    // cch works both ways: on entry it is the size of the buffer in bytes, on return the length of
    // the text. Four GBK characters give 8, without the terminator.
    mii.cch = sizeof(szText);
    ASSERT_TRUE(menu.GetMenuItemInfo(0, &mii, TRUE));
    EXPECT_EQ((UINT)ID_NEWS, mii.wID);
    EXPECT_STREQ("资讯中心", szText);
    EXPECT_EQ(8u, mii.cch);
    // The structure must come back still pointing at the caller's buffer, because the caller goes
    // on reading the text through it.
    EXPECT_EQ(szText, mii.dwTypeData);
    EXPECT_EQ((UINT)MFS_CHECKED, mii.fState & MFS_CHECKED);

    // Length only, then a buffer too small for the whole text.
    mii.dwTypeData = NULL;
    mii.cch = 0;
    // With no buffer the call still succeeds and reports the length in bytes, 4 for 行情. The last
    // argument is left out, so the item is looked up by command.
    ASSERT_TRUE(menu.GetMenuItemInfo(ID_QUOTE, &mii));
    EXPECT_EQ(4u, mii.cch);
    char szSmall[4];
    mii.dwTypeData = szSmall;
    // Room for 资 and a terminator, but not for a second two-byte character, which would need five
    // bytes. The text is cut there and the call still returns success.
    mii.cch = sizeof(szSmall);
    ASSERT_TRUE(menu.GetMenuItemInfo(ID_NEWS, &mii));
    EXPECT_STREQ("资", szSmall);

    memset(&mii, 0, sizeof(mii));
    mii.cbSize = sizeof(mii);
    // Only the text is named in the mask, so the item keeps its id and its place at position 0.
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = const_cast<LPSTR>("新闻");
    ASSERT_TRUE(menu.SetMenuItemInfo(ID_NEWS, &mii));
    EXPECT_STREQ("新闻", (LPCTSTR)MenuText(menu, 0, MF_BYPOSITION));
    EXPECT_FALSE(menu.GetMenuItemInfo(55555, &mii));
}

TEST(MenuTest, OwnershipAndHandleMaps)
{
    HMENU hMenu;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreateMenu());
        hMenu = menu.m_hMenu;
        EXPECT_EQ(&menu, CMenu::FromHandlePermanent(hMenu));
        // A handle that already has an owning object yields that object, not a temporary one.
        EXPECT_EQ(&menu, CMenu::FromHandle(hMenu));
        EXPECT_EQ(hMenu, menu.GetSafeHmenu());
        EXPECT_EQ(hMenu, (HMENU)menu);
    }
    EXPECT_FALSE(::IsMenu(hMenu)); // the owner destroyed it
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(hMenu));

    HMENU hRaw = ::CreatePopupMenu();
    CMenu* pTemp = CMenu::FromHandle(hRaw);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(hRaw, pTemp->m_hMenu);
    // Asking twice for the same handle gives the same temporary object. pTemp must not be used
    // once DeleteTempMap has run.
    EXPECT_EQ(pTemp, CMenu::FromHandle(hRaw));
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(hRaw));
    CMenu::DeleteTempMap();
    EXPECT_TRUE(::IsMenu(hRaw)); // a temporary object never destroys its menu
    {
        CMenu menu;
        // Attach makes this object the owner, so without the Detach its destructor would destroy
        // hRaw at the end of the block.
        menu.Attach(hRaw);
        EXPECT_EQ(hRaw, menu.Detach());
    }
    EXPECT_TRUE(::IsMenu(hRaw));
    ::DestroyMenu(hRaw);

    CMenu* pNull = NULL;
    EXPECT_EQ(nullptr, pNull->GetSafeHmenu());
    EXPECT_EQ(nullptr, CMenu::FromHandle(NULL));
    CMenu empty;
    EXPECT_FALSE(empty.DestroyMenu());
}

TEST(MenuTest, LoadsMenuResourcesByIdAndByName)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_GDI_TEST_MENU));
    EXPECT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_STREQ("文件(&F)", (LPCTSTR)MenuText(menu, 0, MF_BYPOSITION));
    EXPECT_STREQ("查看(&V)", (LPCTSTR)MenuText(menu, 1, MF_BYPOSITION));
    CMenu* pFile = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, pFile);
    EXPECT_EQ(4u, pFile->GetMenuItemCount());
    EXPECT_STREQ("打开(&O)...\tCtrl+O", (LPCTSTR)MenuText(*pFile, ID_GDI_FILE_OPEN, MF_BYCOMMAND));
    EXPECT_EQ((UINT)MF_GRAYED, pFile->GetMenuState(ID_GDI_FILE_SAVE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ((UINT)MF_CHECKED, menu.GetMenuState(ID_GDI_VIEW_QUOTE, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_STREQ("新闻", (LPCTSTR)MenuText(menu, ID_GDI_VIEW_NEWS, MF_BYCOMMAND));
    // Item 1 of the bar is 查看, and item 2 inside it is another popup, so this reaches two levels
    // down.
    CMenu* pInfo = menu.GetSubMenu(1)->GetSubMenu(2);
    ASSERT_NE(nullptr, pInfo);
    EXPECT_EQ((UINT)ID_GDI_VIEW_NEWS, pInfo->GetMenuItemID(0));

    CMenu byName;
    ASSERT_TRUE(byName.LoadMenu("GDI_TEST_MENU"));
    EXPECT_EQ(2u, byName.GetMenuItemCount());
    EXPECT_STREQ("行情", (LPCTSTR)MenuText(byName, ID_GDI_VIEW_QUOTE, MF_BYCOMMAND));

    // Found through the chain while the current resource module lacks it.
    AfxSetResourceHandle(::GetModuleHandleA("Framework.dll"));
    CMenu throughChain;
    // EXPECT lets the test go on after a failure, so the resource handle is always put back by the
    // next line. An ASSERT would return first and leave later tests looking in the wrong module.
    EXPECT_TRUE(throughChain.LoadMenu(IDR_GDI_TEST_MENU));
    AfxSetResourceHandle(NULL);
    EXPECT_EQ(2u, throughChain.GetMenuItemCount());

    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(IDR_GDI_TEST_MENU + 999));
    EXPECT_FALSE(missing.LoadMenu("NO_SUCH_MENU"));
    EXPECT_EQ(nullptr, missing.m_hMenu);
    // This comes last because pFile and pInfo point to menus for which no CMenu was created here,
    // and such temporary objects end with the map.
    CMenu::DeleteTempMap();
}

TEST(MenuTest, LoadMenuIndirectFromATemplate)
{
    // MENUITEMTEMPLATEHEADER, then items: flags, id (not for popups), UTF-16 text.
    std::vector<WORD> words = {0, 0};
    // Items have no fixed size: each starts right after the zero that ends the text before it. The
    // two zeros already in words are the header, with the version and the offset to the first
    // item. A wchar_t is 16 bits on Windows, so each one fills a WORD.
    auto addItem = [&](WORD wFlags, WORD wID, const wchar_t* pszText)
    {
        words.push_back(wFlags);
        words.push_back(wID);
        for (const wchar_t* p = pszText; *p; ++p)
            words.push_back(*p);
        words.push_back(0);
    };
    addItem(MF_STRING, ID_QUOTE, L"\u884C\u60C5");
    // MF_END marks the last item of a menu. Without it the loader would read on past the end of
    // words.
    addItem(MF_STRING | MF_END, ID_NEWS, L"\u65B0\u95FB");
    CMenu menu;
    // The pointer is taken after the last push_back, since a growing vector may move its storage.
    ASSERT_TRUE(menu.LoadMenuIndirect(words.data()));
    EXPECT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_STREQ("新闻", (LPCTSTR)MenuText(menu, ID_NEWS, MF_BYCOMMAND));
}

TEST(MenuTest, TrackPopupMenuAnsweredByTheSeamWithoutAWindow)
{
    CMenu menu, period;
    BuildMenu(menu, period);
    menu.EnableMenuItem(ID_CHART, MF_BYCOMMAND | MF_GRAYED);
    menu.CheckMenuItem(ID_QUOTE, MF_BYCOMMAND | MF_CHECKED);

    struct AnswerCase
    {
        const char* pszName;
        UINT nAnswer;
        UINT nExpected;
    };
    // An answer counts only if it names an item that exists and is enabled. A greyed or unknown id
    // therefore gives 0, the same as cancelling.
    const AnswerCase cases[] = {
        {"plain item", ID_QUOTE, ID_QUOTE},
        {"submenu item", ID_WEEK, ID_WEEK},
        {"greyed item", ID_CHART, 0},
        {"unknown id", 12345, 0},
        {"cancelled", 0, 0},
    };
    for (const AnswerCase& c : cases)
    {
        CPopupMenuRecorder recorder(c.nAnswer);
        // The recorder answers in place of a user for as long as this scope lives. Both are made
        // anew for each case, so each recorder should hold exactly one call.
        CPopupMenuAnswerScope scope(&recorder);
        // TPM_RETURNCMD makes the BOOL result carry the chosen command id, not just success or
        // failure.
        BOOL nResult = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, 100, 120, NULL);
        EXPECT_EQ((BOOL)c.nExpected, nResult) << c.pszName;
        ASSERT_EQ(1u, recorder.m_calls.size()) << c.pszName;
        const CPopupMenuRecorder::Call& call = recorder.m_calls[0];
        EXPECT_EQ(100, call.m_x);
        EXPECT_EQ(120, call.m_y);
        EXPECT_EQ(nullptr, call.m_hWndOwner);
        EXPECT_EQ((UINT)(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY), call.m_nFlags);
    }
    EXPECT_EQ(nullptr, AfxGetPopupMenuAnswerer());

    // What the answerer saw: every item with its text, state and depth.
    CPopupMenuRecorder recorder(0);
    {
        CPopupMenuAnswerScope scope(&recorder);
        menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, NULL);
    }
    ASSERT_EQ(1u, recorder.m_calls.size());
    const std::vector<CPopupMenuItem>& items = recorder.m_calls[0].m_items;
    // Five items of the top menu plus three of the submenu. This must be an ASSERT, because the
    // loop below uses items.size() to index the eight entries of expected.
    ASSERT_EQ(8u, items.size());
    // A submenu's items come directly after the item that opens it, one level deeper, and 退出
    // follows at level 0. The separator has id 0 and the popup item (UINT)-1.
    struct
    {
        UINT nID;
        const char* pszText;
        int nLevel;
        UINT nStateBit;
    } expected[] = {
        {ID_QUOTE, "行情", 0, MF_CHECKED}, {ID_CHART, "图表", 0, MF_GRAYED}, {0, "", 0, MF_SEPARATOR},
        {(UINT)-1, "周期", 0, MF_POPUP},   {ID_DAY, "日线", 1, 0},           {ID_WEEK, "周线", 1, 0},
        {ID_MONTH, "月线", 1, 0},          {ID_EXIT, "退出", 0, 0},
    };
    for (size_t i = 0; i < items.size(); i++)
    {
        EXPECT_EQ(expected[i].nID, items[i].m_nID) << i;
        EXPECT_STREQ(expected[i].pszText, (LPCTSTR)items[i].m_strText) << i;
        EXPECT_EQ(expected[i].nLevel, items[i].m_nLevel) << i;
        // A zero nStateBit means the case makes no claim about the state.
        if (expected[i].nStateBit != 0)
        {
            EXPECT_EQ(expected[i].nStateBit, items[i].m_nState & expected[i].nStateBit) << i;
        }
    }
}

// A window that records what the menu machinery sends it, and greys ID_CHART
// whenever a popup is about to show (as an update handler would).
class CMenuOwnerWnd : public CWnd
{
public:
    struct Message
    {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> m_messages;
    // Command ids are kept apart from m_messages, so the order checks on the menu messages are not
    // disturbed by WM_COMMAND.
    std::vector<UINT> m_commands;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        // wParam is the popup about to show. For the 周期 submenu the call finds no ID_CHART and
        // changes nothing.
        case WM_INITMENUPOPUP:
            ::EnableMenuItem((HMENU)wParam, ID_CHART, MF_BYCOMMAND | MF_GRAYED);
            // fall through
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_UNINITMENUPOPUP:
        case WM_MEASUREITEM:
        case WM_DRAWITEM:
            // For WM_MEASUREITEM and WM_DRAWITEM, lParam points to a structure that is valid only
            // during the message. The stored value can be counted but must not be followed later.
            m_messages.push_back(Message{message, wParam, lParam});
            break;
        case WM_COMMAND:
            m_commands.push_back(LOWORD(wParam));
            return 0;
        }
        // Recorded messages still go on to the base class, which is how the owner-draw ones reach
        // the menu's MeasureItem and DrawItem.
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // Each comparison adds 1 or 0 to the sum.
    int Count(UINT nMsg) const
    {
        int n = 0;
        for (const Message& m : m_messages)
            n += m.nMsg == nMsg;
        return n;
    }
};

// Posted messages reach WindowProc only when something takes them off the queue, so tests call
// this before looking at m_commands. PeekMessage does not wait, so the loop ends once the queue is
// empty.
void PumpMessages()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

TEST(MenuTest, TrackPopupMenuNotifiesItsOwnerAndPostsTheCommand)
{
    CMenuOwnerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "菜单", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, NULL, NULL));
    CMenu menu, period;
    BuildMenu(menu, period);

    // With TPM_RETURNCMD the command comes back and nothing is posted.
    {
        CPopupMenuRecorder recorder(ID_MONTH);
        CPopupMenuAnswerScope scope(&recorder);
        EXPECT_EQ(ID_MONTH, menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 20, &wnd));
        ASSERT_EQ(1u, recorder.m_calls.size());
        EXPECT_EQ(wnd.m_hWnd, recorder.m_calls[0].m_hWndOwner);
    }
    // Pumping first gives the next check its meaning: a command posted by mistake would have
    // arrived by now.
    PumpMessages();
    EXPECT_TRUE(wnd.m_commands.empty());
    EXPECT_EQ(1, wnd.Count(WM_ENTERMENULOOP));
    EXPECT_EQ(2, wnd.Count(WM_INITMENUPOPUP)); // the menu and its submenu
    EXPECT_EQ(1, wnd.Count(WM_EXITMENULOOP));
    ASSERT_FALSE(wnd.m_messages.empty());
    EXPECT_EQ((UINT)WM_ENTERMENULOOP, wnd.m_messages.front().nMsg);
    EXPECT_EQ((UINT)WM_EXITMENULOOP, wnd.m_messages.back().nMsg);
    // Index 1 is the first WM_INITMENUPOPUP, right after WM_ENTERMENULOOP, and it must name the
    // top menu, not the submenu.
    EXPECT_EQ((WPARAM)menu.m_hMenu, wnd.m_messages[1].wParam);

    // An item the owner greyed on WM_INITMENUPOPUP cannot be chosen.
    menu.EnableMenuItem(ID_CHART, MF_BYCOMMAND | MF_ENABLED);
    {
        // The previous round left ID_CHART greyed, so it was enabled again just above. A result of
        // 0 therefore shows that the owner's greying during this call was respected.
        CPopupMenuRecorder recorder(ID_CHART);
        CPopupMenuAnswerScope scope(&recorder);
        EXPECT_EQ(0, menu.TrackPopupMenu(TPM_RETURNCMD, 10, 20, &wnd));
    }

    // Without TPM_RETURNCMD the choice reaches the owner as a posted WM_COMMAND.
    {
        CPopupMenuRecorder recorder(ID_QUOTE);
        CPopupMenuAnswerScope scope(&recorder);
        // Without TPM_RETURNCMD the result tells only success, so the chosen id has to be read
        // from m_commands after pumping.
        EXPECT_TRUE(menu.TrackPopupMenu(0, 10, 20, &wnd));
        EXPECT_TRUE(wnd.m_commands.empty()); // posted, not sent
    }
    PumpMessages();
    ASSERT_EQ(1u, wnd.m_commands.size());
    EXPECT_EQ((UINT)ID_QUOTE, wnd.m_commands[0]);

    // TPM_NONOTIFY: no messages at all.
    wnd.m_messages.clear();
    {
        CPopupMenuRecorder recorder(ID_EXIT);
        CPopupMenuAnswerScope scope(&recorder);
        EXPECT_EQ(ID_EXIT, menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 10, 20, &wnd));
    }
    EXPECT_TRUE(wnd.m_messages.empty());
    EXPECT_EQ(nullptr, CMenu::GetTrackingMenu(wnd.m_hWnd));
    wnd.DestroyWindow();
}

// A menu that draws its own items: measured 60 x 18, painted in its item's colour.
class CColourMenu : public CMenu
{
public:
    // Both lists keep item ids in call order, and m_pixels holds one colour read back for each
    // item drawn.
    std::vector<UINT> m_measured;
    std::vector<UINT> m_drawn;
    std::vector<COLORREF> m_pixels;

    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override
    {
        m_measured.push_back(lpMIS->itemID);
        lpMIS->itemWidth = 60;
        lpMIS->itemHeight = 18;
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        m_drawn.push_back(lpDIS->itemID);
        CDC* pDC = CDC::FromHandle(lpDIS->hDC);
        CRect rc(lpDIS->rcItem);
        // The rectangle must have the size MeasureItem asked for, which ties the two callbacks
        // together.
        EXPECT_EQ(60, rc.Width());
        EXPECT_EQ(18, rc.Height());
        // itemData is the value given to AppendMenu, here a colour. Reading the centre pixel back
        // shows that the fill really reached the device context.
        pDC->FillSolidRect(&rc, (COLORREF)lpDIS->itemData);
        m_pixels.push_back(pDC->GetPixel(rc.CenterPoint()));
    }
};

TEST(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheOwnerWindow)
{
    CMenuOwnerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "菜单", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, NULL, NULL));
    CColourMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // With MF_OWNERDRAW the last argument is not text but a value stored with the item. The cast
    // passes the colour through it, and DrawItem gets it back as itemData.
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, ID_QUOTE, (LPCTSTR)(ULONG_PTR)RGB(255, 0, 0)));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_NEWS, "新闻"));
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, ID_EXIT, (LPCTSTR)(ULONG_PTR)RGB(0, 0, 255)));
    EXPECT_EQ((UINT)MF_OWNERDRAW, menu.GetMenuState(ID_QUOTE, MF_BYCOMMAND) & MF_OWNERDRAW);

    CPopupMenuRecorder recorder(ID_EXIT);
    {
        CPopupMenuAnswerScope scope(&recorder);
        EXPECT_EQ(ID_EXIT, menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd));
    }
    // 新闻 lies between the two but is an ordinary text item, so the menu is not asked to measure or
    // draw it.
    EXPECT_EQ(std::vector<UINT>({ID_QUOTE, ID_EXIT}), menu.m_measured);
    EXPECT_EQ(std::vector<UINT>({ID_QUOTE, ID_EXIT}), menu.m_drawn);
    EXPECT_EQ(std::vector<COLORREF>({RGB(255, 0, 0), RGB(0, 0, 255)}), menu.m_pixels);
    EXPECT_EQ(2, wnd.Count(WM_MEASUREITEM));
    EXPECT_EQ(2, wnd.Count(WM_DRAWITEM));
    ASSERT_EQ(1u, recorder.m_calls.size());
    EXPECT_TRUE(recorder.m_calls[0].m_items[0].m_strText.IsEmpty());
    EXPECT_STREQ("新闻", (LPCTSTR)recorder.m_calls[0].m_items[1].m_strText);
    // DrawItem got its CDC from FromHandle, which may have made temporary objects, and these are
    // dropped here.
    CDC::DeleteTempMap();
    wnd.DestroyWindow();
}

TEST(MenuTest, FindPopupMenuFromIdFindsTheOwningMenu)
{
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    // The object is on the heap while its menu handle will belong to bar, so the two end
    // separately, as the last two lines show.
    CColourMenu* pPopup = new CColourMenu;
    ASSERT_TRUE(pPopup->CreatePopupMenu());
    pPopup->AppendMenu(MF_OWNERDRAW, ID_DAY, (LPCTSTR)0);
    HMENU hInner = ::CreatePopupMenu(); // no CMenu owns this one
    ::AppendMenuW(hInner, MF_STRING, ID_MONTH, L"m");
    pPopup->AppendMenu(MF_POPUP, (UINT_PTR)hInner, "更多");
    bar.AppendMenu(MF_STRING, ID_QUOTE, "行情");
    bar.AppendMenu(MF_POPUP, (UINT_PTR)pPopup->m_hMenu, "周期");

    // The search goes down through the submenus and returns the CMenu of the menu that directly
    // holds the id. ID_MONTH does exist, but in hInner, which has no CMenu, so it gives null just
    // like an unknown id.
    EXPECT_EQ(pPopup, CMenu::FindPopupMenuFromID(bar.m_hMenu, ID_DAY));
    EXPECT_EQ(&bar, CMenu::FindPopupMenuFromID(bar.m_hMenu, ID_QUOTE));
    EXPECT_EQ(nullptr, CMenu::FindPopupMenuFromID(bar.m_hMenu, ID_MONTH));
    EXPECT_EQ(nullptr, CMenu::FindPopupMenuFromID(bar.m_hMenu, 9999));
    EXPECT_EQ(nullptr, CMenu::FindPopupMenuFromID(NULL, ID_DAY));
    // Without Detach, deleting the object would destroy a popup that bar still contains. Once
    // detached, the popup and hInner inside it go when bar is destroyed at the end of the test.
    pPopup->Detach(); // destroyed with the bar
    delete pPopup;
}

} // namespace
