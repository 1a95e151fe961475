// Control notifications reaching a plain window's map: the narrow form of a
// plain common control's wide text notifications, and the lock-out that
// drops control notifications while the window's controls are filled.
#include "Wnd.h"
#include "ControlHelpers.h"
#include "DataExchange.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace
{
const UINT ID_NR_EDIT = 201;
const UINT ID_NR_LIST = 202;      // its parent names the narrow code
const UINT ID_NR_LIST_WIDE = 203; // its parent names only the wide code
const UINT ID_NR_TREE = 204;
const UINT ID_NR_MENU_COMMAND = 205;

// Receives what the child controls send and counts it, so a test reads routing results from the
// counters. The counters start at zero with each fixture and are not reset within a test, so
// expected values add up across steps.
class CNotifyParentWnd : public CWnd
{
public:
    int m_nEditChanges = 0;
    int m_nMenuCommands = 0;
    int m_nNarrowDispInfo = 0;
    int m_nWideDispInfo = 0;
    int m_nTreeSelChanged = 0;
    int m_nTreeSelChangedWide = 0;
    // Mask of the latest narrow request. It shows that the item's fields, and not just the code,
    // survive the conversion from the wide structure.
    UINT m_nLastDispInfoMask = 0;

    afx_msg void OnEditChange() { ++m_nEditChanges; }
    afx_msg void OnMenuCommand() { ++m_nMenuCommands; }
    afx_msg void OnNarrowDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
    {
        ++m_nNarrowDispInfo;
        NMLVDISPINFOA* pInfo = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
        m_nLastDispInfoMask = pInfo->item.mask;
        // A display request may ask for other things than text, so the buffer is written only when
        // the text bit is set and a buffer came with it. cchTextMax bounds the copy, terminator
        // included.
        if ((pInfo->item.mask & LVIF_TEXT) != 0 && pInfo->item.pszText != NULL)
            lstrcpynA(pInfo->item.pszText, "螺纹钢", pInfo->item.cchTextMax);
        *pResult = 0;
    }
    afx_msg void OnWideDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
    {
        ++m_nWideDispInfo;
        NMLVDISPINFOW* pInfo = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
        if ((pInfo->item.mask & LVIF_TEXT) != 0 && pInfo->item.pszText != NULL)
            lstrcpynW(pInfo->item.pszText, L"宽字", pInfo->item.cchTextMax);
        *pResult = 0;
    }
    afx_msg void OnTreeSelChanged(NMHDR*, LRESULT*) { ++m_nTreeSelChanged; }
    afx_msg void OnTreeSelChangedWide(NMHDR*, LRESULT*) { ++m_nTreeSelChangedWide; }
    DECLARE_MESSAGE_MAP()
};

// The three ON_NOTIFY set-ups differ on purpose: one list has a handler for the narrow code alone,
// the other for the wide code alone, and the tree has both. Giving a list the missing entry would
// change which path its test exercises.
BEGIN_MESSAGE_MAP(CNotifyParentWnd, CWnd)
    ON_EN_CHANGE(ID_NR_EDIT, OnEditChange)
    ON_COMMAND(ID_NR_MENU_COMMAND, OnMenuCommand)
    ON_NOTIFY(LVN_GETDISPINFOA, ID_NR_LIST, OnNarrowDispInfo)
    ON_NOTIFY(LVN_GETDISPINFOW, ID_NR_LIST_WIDE, OnWideDispInfo)
    ON_NOTIFY(TVN_SELCHANGEDA, ID_NR_TREE, OnTreeSelChanged)
    ON_NOTIFY(TVN_SELCHANGEDW, ID_NR_TREE, OnTreeSelChangedWide)
END_MESSAGE_MAP()

class NotifyRoutingTest : public ::testing::Test
{
protected:
    // The order matters: the list and tree window classes must be registered before the children
    // are created, and the parent must exist to supply their parent handle.
    void SetUp() override
    {
        ASSERT_TRUE(AfxInitCommonControls(ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES));
        ASSERT_TRUE(m_parent.CreateEx(0, NULL, "通知", WS_POPUP, 0, 0, 300, 300, NULL, NULL));
        m_hEdit = Child(L"EDIT", ES_AUTOHSCROLL, ID_NR_EDIT);
        m_hList = Child(WC_LISTVIEWW, LVS_REPORT, ID_NR_LIST);
        m_hListWide = Child(WC_LISTVIEWW, LVS_REPORT, ID_NR_LIST_WIDE);
        m_hTree = Child(WC_TREEVIEWW, 0, ID_NR_TREE);
        // Both lists get one column, which report view needs to show items, and one item without
        // stored text.
        for (HWND hList : {m_hList, m_hListWide})
        {
            LVCOLUMNW column = {};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            ASSERT_EQ(::SendMessageW(hList, LVM_INSERTCOLUMNW, 0, (LPARAM)&column), 0);
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            // With the callback marker the list keeps no string and asks its parent through
            // LVN_GETDISPINFO whenever the text is needed. That makes a plain text read trigger
            // the notification under test.
            item.pszText = LPSTR_TEXTCALLBACKW;
            ASSERT_EQ(::SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&item), 0);
        }
        WindowTest::DrainMessages();
    }
    void TearDown() override
    {
        // The lock-out is state outside this fixture, so it is cleared here too in case a test
        // stopped before putting it back. Otherwise a later test could start with a stale window
        // handle locked out.
        AfxSetLockoutNotifyWindow(NULL);
        m_parent.DestroyWindow();
        WindowTest::DrainMessages();
    }
    // Creates a child of m_parent directly through the system. The ID passed in the menu argument
    // is what the message map entries match.
    HWND Child(LPCWSTR lpszClass, DWORD dwStyle, UINT nID)
    {
        HWND hWnd = ::CreateWindowExW(0, lpszClass, L"", WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 200, 60,
                                      m_parent.m_hWnd, (HMENU)(UINT_PTR)nID, ::GetModuleHandleW(NULL), NULL);
        EXPECT_NE(hWnd, (HWND)NULL);
        // No framework object: the notifications come as the system sends them.
        EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
        return hWnd;
    }
    // Reads the text of item 0, which makes the list query its parent synchronously, so the
    // counters are up to date on return. The "unchanged" filler tells a buffer nobody wrote from
    // an empty answer.
    static std::wstring ItemText(HWND hList)
    {
        wchar_t szText[64] = L"unchanged";
        LVITEMW item = {};
        item.iSubItem = 0;
        item.pszText = szText;
        item.cchTextMax = 64;
        ::SendMessageW(hList, LVM_GETITEMTEXTW, 0, (LPARAM)&item);
        // Read through the structure and not from szText, because a list view may repoint pszText
        // instead of filling the caller's buffer.
        return item.pszText != NULL ? std::wstring(item.pszText) : std::wstring();
    }
    HTREEITEM InsertTreeItem(LPCWSTR lpszText)
    {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(lpszText);
        return (HTREEITEM)::SendMessageW(m_hTree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
    }

    CNotifyParentWnd m_parent;
    HWND m_hEdit = NULL;
    HWND m_hList = NULL;
    HWND m_hListWide = NULL;
    HWND m_hTree = NULL;
};
} // namespace

TEST_F(NotifyRoutingTest, PlainControlsWideTextNotificationArrivesInItsNarrowForm)
{
    // The handler's GBK text goes back to the control in UTF-16.
    EXPECT_EQ(ItemText(m_hList), L"螺纹钢");
    EXPECT_EQ(m_parent.m_nNarrowDispInfo, 1);
    EXPECT_NE(m_parent.m_nLastDispInfoMask & LVIF_TEXT, 0u);
    EXPECT_EQ(m_parent.m_nWideDispInfo, 0);

    // A map that names only the wide code still gets the wide form.
    EXPECT_EQ(ItemText(m_hListWide), L"宽字");
    EXPECT_EQ(m_parent.m_nWideDispInfo, 1);
    // Still 1 from the first list: the read of the second list did not also reach a narrow
    // handler.
    EXPECT_EQ(m_parent.m_nNarrowDispInfo, 1);

    // With handlers for both forms, the narrow one takes it, once.
    HTREEITEM hFirst = InsertTreeItem(L"一");
    HTREEITEM hSecond = InsertTreeItem(L"二");
    ASSERT_NE(hFirst, (HTREEITEM)NULL);
    ASSERT_NE(hSecond, (HTREEITEM)NULL);
    // Taken after the insertions, so the check measures just the selection change, whatever the
    // tree sent before.
    int nBefore = m_parent.m_nTreeSelChanged;
    ::SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)hSecond);
    EXPECT_EQ(m_parent.m_nTreeSelChanged, nBefore + 1);
    EXPECT_EQ(m_parent.m_nTreeSelChangedWide, 0);
}

// Checks the code mapping by itself, without windows sending anything. A result of 0 means the
// code is to be passed on as it came.
TEST_F(NotifyRoutingTest, NarrowCodesOfTheWideTextNotifications)
{
    struct Case
    {
        UINT nWide;
        UINT nNarrow; // 0: none
    };
    const Case cases[] = {
        {(UINT)LVN_GETDISPINFOW, (UINT)LVN_GETDISPINFOA},
        {(UINT)LVN_ENDLABELEDITW, (UINT)LVN_ENDLABELEDITA},
        {(UINT)TVN_SELCHANGEDW, (UINT)TVN_SELCHANGEDA},
        {(UINT)TVN_GETDISPINFOW, (UINT)TVN_GETDISPINFOA},
        {(UINT)HDN_ITEMCLICKW, (UINT)HDN_ITEMCLICKA},
        {(UINT)TTN_GETDISPINFOW, (UINT)TTN_GETDISPINFOA},
        // Narrow codes and codes without text have no twin.
        {(UINT)LVN_GETDISPINFOA, 0},
        {(UINT)NM_CLICK, 0},
        {(UINT)LVN_ITEMCHANGED, 0},
    };
    // The cast prints a failing code as the small negative number the headers define it from, not
    // as a huge unsigned value.
    for (const Case& c : cases)
        EXPECT_EQ(AfxGetNarrowNotifyCode(c.nWide), c.nNarrow) << (int)c.nWide;
}

// Both rows run against the same parent, so the expected counts are running totals and the row
// order matters. Locked out, only the menu command counts (0, 1, 0); once released, each action
// adds one, giving 1, 2, 1.
TEST_F(NotifyRoutingTest, LockedOutWindowDropsControlNotificationsOnly)
{
    struct Case
    {
        bool bLockedOut;
        int nEditChanges;  // after setting the edit's text
        // Sent with a zero lParam, where a control would put its window handle; that is how
        // WM_COMMAND tells the two apart.
        int nMenuCommands; // after a menu command
        int nDispInfo;     // after the list asked for its item's text
    };
    const Case cases[] = {
        {true, 0, 1, 0}, // menu commands are no control notifications
        {false, 1, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bLockedOut);
        // The call hands back the window locked out before, which is restored at the end of the
        // round, ahead of the checks.
        HWND hWndOld = AfxSetLockoutNotifyWindow(c.bLockedOut ? m_parent.m_hWnd : NULL);
        ::SetWindowTextW(m_hEdit, c.bLockedOut ? L"锁定" : L"放开");
        ::SendMessageW(m_parent.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_NR_MENU_COMMAND, 0), 0);
        ItemText(m_hList);
        AfxSetLockoutNotifyWindow(hWndOld);

        EXPECT_EQ(m_parent.m_nEditChanges, c.nEditChanges);
        EXPECT_EQ(m_parent.m_nMenuCommands, c.nMenuCommands);
        EXPECT_EQ(m_parent.m_nNarrowDispInfo, c.nDispInfo);
    }
}

TEST_F(NotifyRoutingTest, DataExchangeOnAPlainWindowFillsItsControlsSilently)
{
    // Being static, the string can be used in the lambda without a capture, so the lambda still
    // converts to a plain function pointer.
    static CString s_strValue;
    s_strValue = "白糖";
    // FALSE means the exchange runs from the variable to the control. Setting the text of a
    // single-line edit normally raises EN_CHANGE, which is what the lock-out has to hold back.
    ASSERT_TRUE(
        AfxRunDataExchange(&m_parent, FALSE, [](CWnd*, CDataExchange* pDX) { DDX_Text(pDX, ID_NR_EDIT, s_strValue); }));
    EXPECT_EQ(WindowTest::WideText(m_hEdit), L"白糖");
    EXPECT_EQ(m_parent.m_nEditChanges, 0);
    EXPECT_EQ(AfxGetLockoutNotifyWindow(), (HWND)NULL);

    ::SetWindowTextW(m_hEdit, L"棉花");
    // The same edit now reports its change, so the zero above came from the lock-out during the
    // exchange and not from a missing route.
    EXPECT_EQ(m_parent.m_nEditChanges, 1);
}
