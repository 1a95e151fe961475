// CWnd over real windows: handle maps, creation, subclassing, the
// PreTranslateMessage chain, texts in GBK and the usual window operations.
#include "Wnd.h"
#include "WinApp.h"
#include "Dc.h"
#include "WindowTestSupport.h"
#include "MessagePump.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

using WindowTest::WideText;

namespace
{
// Fixture for tests on real windows. Handles in m_rawWindows belong to the fixture and are
// destroyed in TearDown, even if a test stops early at an ASSERT; windows made through a CWnd are
// destroyed by the tests themselves.
class WndTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (HWND hWnd : m_rawWindows)
        {
            // A handle may be NULL after a failed creation, or already dead because its parent,
            // destroyed earlier in this loop, took it along. IsWindow is false for both.
            if (::IsWindow(hWnd))
                ::DestroyWindow(hWnd);
        }
        // Messages still queued on this thread would otherwise be met by the pump of a later test.
        WindowTest::DrainMessages();
    }
    // The handle is recorded before anyone checks it, so the result can be NULL and a test that
    // relies on it has to assert it.
    HWND Raw(HWND hWndParent = NULL, int nID = 0)
    {
        HWND hWnd = WindowTest::CreatePlainWindow(hWndParent, nID);
        m_rawWindows.push_back(hWnd);
        return hWnd;
    }
    std::vector<HWND> m_rawWindows;
};
} // namespace

// ---- Handle maps ----------------------------------------------------------------------------

TEST_F(WndTest, FromHandleGivesTemporaryObjectsUntilAttached)
{
    HWND hWnd = Raw();
    ASSERT_NE(hWnd, (HWND)NULL);
    EXPECT_EQ(CWnd::FromHandle(NULL), (CWnd*)NULL);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);

    CWnd* pTemp = CWnd::FromHandle(hWnd);
    ASSERT_NE(pTemp, (CWnd*)NULL);
    EXPECT_EQ(pTemp->m_hWnd, hWnd);
    EXPECT_EQ(CWnd::FromHandle(hWnd), pTemp); // the same temporary object while it lives
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);

    CWnd wnd;
    // The temporary object from above still exists at this point, so both maps may know the
    // handle. The next checks settle which one FromHandle answers from.
    ASSERT_TRUE(wnd.Attach(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd); // the permanent object wins
    CWnd other;
    EXPECT_FALSE(other.Attach(hWnd)); // one object per window

    EXPECT_EQ(wnd.Detach(), hWnd);
    EXPECT_EQ(wnd.m_hWnd, (HWND)NULL);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
    EXPECT_TRUE(::IsWindow(hWnd)); // detaching leaves the window alone

    // This invalidates pTemp, which must not be used from here on. The lookup is therefore
    // repeated, and just the handle is compared: the new object might be given the old address, so
    // comparing pointers would prove nothing.
    EXPECT_TRUE(AfxDeleteTempMaps());
    CWnd* pFresh = CWnd::FromHandle(hWnd);
    ASSERT_NE(pFresh, (CWnd*)NULL);
    EXPECT_EQ(pFresh->m_hWnd, hWnd);
}

namespace
{
class CLockCheckWnd : public CWnd
{
public:
    // Starts as TRUE, the wrong result, so that the test also fails if OnTry is not called at all.
    BOOL m_bDeletedInHandler = TRUE;
    afx_msg LRESULT OnTry(WPARAM, LPARAM)
    {
        // Temporary objects handed to a handler must survive it.
        m_bDeletedInHandler = AfxDeleteTempMaps();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLockCheckWnd, CWnd)
    ON_MESSAGE(WM_USER + 1, OnTry)
END_MESSAGE_MAP()
} // namespace

TEST_F(WndTest, TemporaryObjectsAreNotFreedWhileAMessageIsHandled)
{
    CLockCheckWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    wnd.SendMessage(WM_USER + 1);
    EXPECT_FALSE(wnd.m_bDeletedInHandler);
    // The same call succeeds once the handler has returned, so the refusal lasts no longer than
    // the message.
    EXPECT_TRUE(AfxDeleteTempMaps());
    wnd.DestroyWindow();
}

TEST_F(WndTest, DetachedHookedWindowKeepsItsOwnProcedure)
{
    HWND hEdit =
        ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, NULL, NULL, ::GetModuleHandleW(NULL), NULL);
    // The fixture has to destroy this window, since wnd gives it up below and no longer holds its
    // handle.
    m_rawWindows.push_back(hEdit);
    CWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hEdit));
    wnd.Detach(); // without unhooking
    ::SendMessageW(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"仍然有效"));
    // The text gets through although no permanent object belongs to the handle any more: the
    // message must still end up in the edit's own procedure.
    EXPECT_EQ(WideText(hEdit), L"仍然有效");
}

// ---- Creation -------------------------------------------------------------------------------

namespace
{
// Adds its style bits before calling the base class. CreateEx is given nothing but WS_POPUP in the
// test, so the bits found on the finished window can come from nowhere but this override.
class CStyledWnd : public CWnd
{
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.style |= WS_BORDER | WS_VSCROLL;
        cs.dwExStyle |= WS_EX_TOOLWINDOW;
        return CWnd::PreCreateWindow(cs);
    }
};

// Returning -1 from WM_CREATE makes Windows destroy the half-made window and the creation call
// return NULL. The object lives on the stack, so PostNcDestroy counts its calls and does not
// delete.
class CRefusingWnd : public CWnd
{
public:
    int m_nPostNcDestroy = 0;
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    void PostNcDestroy() override { ++m_nPostNcDestroy; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

bool g_bSelfDeleted = false;

// Must be created with new, as PostNcDestroy deletes it. The destructor reports through a global
// because the object cannot be asked once it is gone.
class CSelfDeletingWnd : public CWnd
{
public:
    ~CSelfDeletingWnd() override { g_bSelfDeleted = true; }
    void PostNcDestroy() override { delete this; }
};
} // namespace

TEST_F(WndTest, PreCreateWindowShapesTheWindow)
{
    CStyledWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "样式", WS_POPUP, 0, 0, 50, 50, NULL, NULL));
    EXPECT_TRUE(wnd.GetStyle() & WS_BORDER);
    EXPECT_TRUE(wnd.GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);
    wchar_t szClass[64] = {};
    ::GetClassNameW(wnd.m_hWnd, szClass, 64);
    // A NULL class name passed to CreateEx ends up as this window class.
    EXPECT_STREQ(szClass, L"AfxWnd");
    wnd.DestroyWindow();
}

TEST_F(WndTest, CreationRefusedByOnCreateFailsCleanly)
{
    CRefusingWnd wnd;
    EXPECT_FALSE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(wnd.m_hWnd, (HWND)NULL);
    // A refused creation still runs the end of the window's life once, so a class that deletes
    // itself there is already gone when CreateEx returns FALSE.
    EXPECT_EQ(wnd.m_nPostNcDestroy, 1);
}

TEST_F(WndTest, WindowsOnTheHeapDeleteThemselvesInPostNcDestroy)
{
    g_bSelfDeleted = false;
    CSelfDeletingWnd* pWnd = new CSelfDeletingWnd;
    ASSERT_TRUE(pWnd->CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    // Copied now, because pWnd dangles as soon as the window is destroyed.
    HWND hWnd = pWnd->m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_TRUE(g_bSelfDeleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
}

TEST_F(WndTest, RegisteredClassesAreSharedByAttributes)
{
    HCURSOR hCross = ::LoadCursorW(NULL, (LPCWSTR)IDC_CROSS);
    // Win32 takes a system colour in place of a brush as its index plus one, so that colour 0 can
    // be told from NULL, no brush.
    LPCTSTR lpszClass1 = AfxRegisterWndClass(CS_DBLCLKS, hCross, (HBRUSH)(COLOR_BTNFACE + 1));
    LPCTSTR lpszClass2 = AfxRegisterWndClass(CS_DBLCLKS, hCross, (HBRUSH)(COLOR_BTNFACE + 1));
    LPCTSTR lpszClass3 = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW, hCross);
    ASSERT_NE(lpszClass1, (LPCTSTR)NULL);
    // All three names are compared after the last registration, so a returned name has to stay
    // intact through later calls. One buffer reused for every result would make the third name
    // equal the first and fail the next check.
    EXPECT_STREQ(lpszClass1, lpszClass2);
    EXPECT_STRNE(lpszClass1, lpszClass3);

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, lpszClass1, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ((HCURSOR)::GetClassLongPtrW(wnd.m_hWnd, GCLP_HCURSOR), hCross);
    // Compared for equality and not by a bit test, so a style bit added during registration would
    // show.
    EXPECT_EQ(::GetClassLongW(wnd.m_hWnd, GCL_STYLE), (DWORD)CS_DBLCLKS);
    wnd.DestroyWindow();
}

// ---- Subclassing ----------------------------------------------------------------------------

namespace
{
// An edit that lets only digits and Chinese characters in.
class CFilterEdit : public CWnd
{
public:
    int m_nPreSubclass = 0;
    // The codes as the handler received them, including the ones it then refuses.
    std::vector<UINT> m_chars;
    void PreSubclassWindow() override { ++m_nPreSubclass; }
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        m_chars.push_back(nChar);
        // Refusing a character means not calling the base class, so the edit does not see it. A
        // character from 0x80 up arrives as separate GBK bytes: 中 comes as 0xD6 and then 0xD0, and
        // both pass this test.
        if ((nChar >= '0' && nChar <= '9') || nChar >= 0x80)
            CWnd::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFilterEdit, CWnd)
    ON_WM_CHAR()
END_MESSAGE_MAP()
} // namespace

TEST_F(WndTest, SubclassedControlFiltersItsInput)
{
    HWND hParent = Raw();
    HWND hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, hParent,
                                   reinterpret_cast<HMENU>(301), ::GetModuleHandleW(NULL), NULL);
    ASSERT_NE(hEdit, (HWND)NULL);
    // Read before subclassing, so that the end of the test can show that exactly this procedure is
    // put back.
    LONG_PTR pfnOriginal = ::GetWindowLongPtrW(hEdit, GWLP_WNDPROC);

    CFilterEdit edit;
    // Finds the child by its control ID 301 and hooks it. PreSubclassWindow has to run once on the
    // way.
    ASSERT_TRUE(edit.SubclassDlgItem(301, CWnd::FromHandle(hParent)));
    EXPECT_EQ(edit.m_hWnd, hEdit);
    EXPECT_EQ(edit.m_nPreSubclass, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), &edit);

    for (wchar_t ch : std::wstring(L"1a2中b3"))
        ::SendMessageW(hEdit, WM_CHAR, ch, 1);
    // The Chinese character reaches the edit once although the handler saw two bytes.
    EXPECT_EQ(WideText(hEdit), L"12中3");
    // Six characters were sent and seven codes arrive: five ASCII characters with one code each,
    // and 中 with two. The refused 'a' and 'b' are listed too, since OnChar records before it
    // filters.
    const std::vector<UINT> expectedChars = {'1', 'a', '2', 0xD6, 0xD0, 'b', '3'};
    EXPECT_EQ(edit.m_chars, expectedChars);

    EXPECT_EQ(edit.UnsubclassWindow(), hEdit);
    EXPECT_EQ(::GetWindowLongPtrW(hEdit, GWLP_WNDPROC), pfnOriginal);
    EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), (CWnd*)NULL);
    ::SendMessageW(hEdit, WM_CHAR, 'x', 1);
    // With the hook gone the filter no longer applies, so the 'x' it would have refused is added.
    EXPECT_EQ(WideText(hEdit), L"12中3x");
}

TEST_F(WndTest, SubclassingFailsForMissingItemsAndTakenWindows)
{
    HWND hParent = Raw();
    CFilterEdit edit;
    EXPECT_FALSE(edit.SubclassDlgItem(999, CWnd::FromHandle(hParent)));
    EXPECT_EQ(edit.m_hWnd, (HWND)NULL);

    CWnd owner;
    // The window now has a permanent object, which is what makes the SubclassWindow call below
    // fail.
    ASSERT_TRUE(owner.Attach(hParent));
    EXPECT_FALSE(edit.SubclassWindow(hParent));
    // Gives the window back, so that owner ends without a handle and TearDown destroys the window.
    owner.Detach();
}

// ---- PreTranslateMessage chain --------------------------------------------------------------

namespace
{
// Names in the order in which the windows were asked. Shared by all CChainWnd objects, so it is
// cleared in SetUp and between the steps of a test.
std::vector<std::string> g_preTranslate;

// Writes its name down for each key before deciding whether to eat it, so the window that eats a
// key is the last name in the list. OnKeyDown counts the keys that were really dispatched.
class CChainWnd : public CWnd
{
public:
    const char* m_pszName = "";
    // Zero stands for no key: none of the keys used in these tests has that code.
    UINT m_nEatKey = 0;
    int m_nKeyDowns = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            g_preTranslate.push_back(m_pszName);
        return pMsg->message == WM_KEYDOWN && pMsg->wParam == m_nEatKey;
    }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++m_nKeyDowns; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChainWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class PreTranslateTest : public ::testing::Test
{
protected:
    // Builds three nested windows, leaf in middle in top, where the middle one eats F2 and the
    // others let everything pass.
    void SetUp() override
    {
        g_preTranslate.clear();
        m_top.m_pszName = "top";
        m_middle.m_pszName = "middle";
        m_leaf.m_pszName = "leaf";
        m_middle.m_nEatKey = VK_F2;
        ASSERT_TRUE(m_top.CreateEx(0, NULL, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, NULL, NULL));
        ASSERT_TRUE(m_middle.Create(NULL, "", WS_VISIBLE, CRect(0, 0, 150, 150), &m_top, 1));
        ASSERT_TRUE(m_leaf.Create(NULL, "", WS_VISIBLE, CRect(0, 0, 100, 100), &m_middle, 2));
    }
    void TearDown() override
    {
        // Destroys middle and leaf as well, being its children.
        m_top.DestroyWindow();
        WindowTest::DrainMessages();
    }
    // Fills a message by hand without queuing it, because WalkPreTranslateTree takes the MSG
    // directly. The walk starts at msg.hwnd, here the leaf.
    MSG KeyDown(UINT nKey)
    {
        MSG msg = {};
        msg.hwnd = m_leaf.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = nKey;
        return msg;
    }

    CChainWnd m_top, m_middle, m_leaf;
};

std::string JoinNames()
{
    std::string str;
    // The comma goes in front of a name once there is text before it: "leaf", then "leaf,middle".
    for (const std::string& name : g_preTranslate)
        str += (str.empty() ? "" : ",") + name;
    return str;
}
} // namespace

TEST_F(PreTranslateTest, WalksFromTheWindowUpToTheStopWindow)
{
    MSG msg = KeyDown(VK_F3);
    // The stop window is asked too, so top closes the list. Nobody eats F3, hence FALSE.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(m_top.m_hWnd, &msg));
    EXPECT_EQ(JoinNames(), "leaf,middle,top");

    g_preTranslate.clear();
    msg = KeyDown(VK_F2);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_top.m_hWnd, &msg));
    EXPECT_EQ(JoinNames(), "leaf,middle"); // eaten in the middle

    g_preTranslate.clear();
    msg = KeyDown(VK_F3);
    // With middle as the stop window, top is not asked even though nobody ate the key.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(m_middle.m_hWnd, &msg));
    EXPECT_EQ(JoinNames(), "leaf,middle");
}

TEST_F(PreTranslateTest, ApplicationPumpSkipsEatenMessages)
{
    CWinApp app("链测试");
    app.m_pMainWnd = &m_top;

    ::PostMessageW(m_leaf.m_hWnd, WM_KEYDOWN, VK_F2, 0);
    // The key is posted and not sent, since a sent message would go straight to the window
    // procedure and bypass the pump. Eaten by middle, it counts as pumped but is not dispatched to
    // the leaf.
    ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ(m_leaf.m_nKeyDowns, 0);

    ::PostMessageW(m_leaf.m_hWnd, WM_KEYDOWN, VK_F4, 0);
    ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ(m_leaf.m_nKeyDowns, 1);
    // Two walks one after the other: F2 ends at middle, F4 goes on to top.
    EXPECT_EQ(JoinNames(), "leaf,middle,leaf,middle,top");
    // m_top belongs to the fixture and is destroyed in TearDown, after app has gone out of scope,
    // so the link between them is undone here.
    app.m_pMainWnd = NULL;
}

// ---- Texts ------------------------------------------------------------------------------------

TEST_F(WndTest, WindowTextsAreGbkAtTheInterface)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 100, 100, NULL, NULL));
    wnd.SetWindowText("行情分析");
    EXPECT_EQ(WideText(wnd.m_hWnd), L"行情分析");

    CString strText;
    wnd.GetWindowText(strText);
    EXPECT_STREQ(strText, "行情分析");
    // Lengths count GBK bytes and not characters: four characters of two bytes each.
    EXPECT_EQ(wnd.GetWindowTextLength(), 8);

    char szShort[6];
    // Filled with 'x' so that a missing terminator would show up in the string comparison.
    memset(szShort, 'x', sizeof(szShort));
    // Room for 5 bytes: two characters, never half of the third.
    EXPECT_EQ(wnd.GetWindowText(szShort, 6), 4);
    EXPECT_STREQ(szShort, "行情");

    // A child of wnd, so it goes when wnd is destroyed and need not be registered with the
    // fixture.
    HWND hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, wnd.m_hWnd, reinterpret_cast<HMENU>(11),
                                   ::GetModuleHandleW(NULL), NULL);
    ASSERT_NE(hEdit, (HWND)NULL);
    wnd.SetDlgItemText(11, "代码600000");
    EXPECT_EQ(WideText(hEdit), L"代码600000");
    CString strItem;
    // Two Chinese characters of two bytes each and six digits: 4 + 6 = 10.
    EXPECT_EQ(wnd.GetDlgItemText(11, strItem), 10);
    EXPECT_STREQ(strItem, "代码600000");

    // The value travels as UINT, and TRUE marks it as signed. Without that, -42 would be read as
    // 4294967254.
    wnd.SetDlgItemInt(11, (UINT)-42, TRUE);
    BOOL bTranslated = FALSE;
    EXPECT_EQ((int)wnd.GetDlgItemInt(11, &bTranslated, TRUE), -42);
    EXPECT_TRUE(bTranslated);
    wnd.DestroyWindow();
}

TEST_F(WndTest, DialogButtonsCheckAndReport)
{
    HWND hParent = Raw();
    for (int nID = 21; nID <= 23; nID++)
        ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_RADIOBUTTON, 0, 0, 10, 10, hParent,
                          reinterpret_cast<HMENU>((INT_PTR)nID), ::GetModuleHandleW(NULL), NULL);
    ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_CHECKBOX, 0, 0, 10, 10, hParent, reinterpret_cast<HMENU>(24),
                      ::GetModuleHandleW(NULL), NULL);
    // A temporary object, as no CWnd is attached to hParent. It must not be used after a call of
    // AfxDeleteTempMaps, so this test makes none.
    CWnd* pParent = CWnd::FromHandle(hParent);
    // Zero means that no button in the range is checked, so 0 cannot serve as the ID of a radio
    // button.
    EXPECT_EQ(pParent->GetCheckedRadioButton(21, 23), 0);
    pParent->CheckRadioButton(21, 23, 22);
    EXPECT_EQ(pParent->GetCheckedRadioButton(21, 23), 22);
    pParent->CheckRadioButton(21, 23, 23);
    EXPECT_EQ(pParent->GetCheckedRadioButton(21, 23), 23);
    // Checking 23 also cleared 22: CheckRadioButton keeps one button checked within the range it
    // is given.
    EXPECT_EQ(pParent->IsDlgButtonChecked(22), (UINT)BST_UNCHECKED);
    pParent->CheckDlgButton(24, BST_CHECKED);
    EXPECT_EQ(pParent->IsDlgButtonChecked(24), (UINT)BST_CHECKED);
    EXPECT_EQ(pParent->GetDlgItem(24)->GetDlgCtrlID(), 24);
    EXPECT_EQ(pParent->GetDlgItem(99), (CWnd*)NULL);
}

// ---- Window tree and geometry -----------------------------------------------------------------

TEST_F(WndTest, ParentsOwnersAndDescendants)
{
    CWnd top, child, grandChild, popup;
    ASSERT_TRUE(top.CreateEx(0, NULL, "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, NULL, NULL));
    ASSERT_TRUE(child.Create(NULL, "", WS_VISIBLE, CRect(10, 10, 200, 200), &top, 31));
    ASSERT_TRUE(grandChild.Create(NULL, "", WS_VISIBLE, CRect(5, 5, 50, 50), &child, 32));
    ASSERT_TRUE(popup.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 20, 20, grandChild.m_hWnd, NULL));

    EXPECT_EQ(grandChild.GetParent(), &child);
    EXPECT_EQ(grandChild.GetTopLevelParent(), &top);
    EXPECT_EQ(grandChild.GetParentOwner(), &top);
    EXPECT_EQ(child.GetOwner(), &top);
    // A popup's owner is the top-level window of the window given as parent.
    EXPECT_EQ(popup.GetOwner(), &top);
    EXPECT_EQ(popup.GetTopLevelParent(), &top);
    EXPECT_EQ(top.GetDlgItem(31), &child);
    // GetDlgItem looks at direct children, and 32 is one level further down. GetDescendantWindow
    // searches the deeper levels as well.
    EXPECT_EQ(top.GetDlgItem(32), (CWnd*)NULL);
    EXPECT_EQ(top.GetDescendantWindow(32), &grandChild);
    EXPECT_TRUE(top.IsChild(&grandChild));
    EXPECT_EQ(grandChild.GetDlgCtrlID(), 32);

    // The result says whether the style really changed, so repeating the same call below gives
    // FALSE.
    EXPECT_TRUE(child.ModifyStyle(0, WS_BORDER));
    EXPECT_TRUE(child.GetStyle() & WS_BORDER);
    EXPECT_FALSE(child.ModifyStyle(0, WS_BORDER)); // nothing changed
    EXPECT_TRUE(child.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
    EXPECT_TRUE(child.GetExStyle() & WS_EX_CLIENTEDGE);

    popup.DestroyWindow();
    top.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, (HWND)NULL); // children went with their parent
    EXPECT_EQ(grandChild.m_hWnd, (HWND)NULL);
}

TEST_F(WndTest, GeometryAndVisibility)
{
    CWnd top, child;
    // A popup without border or caption has its client area at its window corner, here (100, 100).
    // The screen coordinates expected below rely on this.
    ASSERT_TRUE(top.CreateEx(0, NULL, "", WS_POPUP, 100, 100, 400, 300, NULL, NULL));
    ASSERT_TRUE(child.Create(NULL, "", 0, CRect(0, 0, 100, 60), &top, 41));

    child.MoveWindow(10, 20, 120, 80);
    CRect rcClient;
    child.GetClientRect(&rcClient);
    EXPECT_EQ(rcClient, CRect(0, 0, 120, 80));
    CRect rcWindow;
    child.GetWindowRect(&rcWindow);
    // The child sits at (10, 20) in a parent at (100, 100): left 110, top 120, and with a size of
    // 120 by 80, right 230 and bottom 200.
    EXPECT_EQ(rcWindow, CRect(110, 120, 230, 200));
    CPoint pt(1, 2);
    child.ClientToScreen(&pt);
    EXPECT_EQ(pt, CPoint(111, 122));
    top.ScreenToClient(&pt);
    // The point goes from child to screen, (1, 2) + (110, 120) = (111, 122), and from there into
    // the parent by taking off (100, 100).
    EXPECT_EQ(pt, CPoint(11, 22));
    CRect rcMapped(0, 0, 5, 5);
    child.MapWindowPoints(&top, &rcMapped);
    EXPECT_EQ(rcMapped, CRect(10, 20, 15, 25));

    child.CenterWindow();
    child.GetWindowRect(&rcWindow);
    top.ScreenToClient(&rcWindow);
    // A child is centred in its parent's client area: (400 - 120) / 2 = 140 and (300 - 80) / 2 =
    // 110.
    EXPECT_EQ(rcWindow, CRect(140, 110, 260, 190));

    // SWP_NOMOVE makes the two zeros for the position meaningless, so only the size changes.
    EXPECT_TRUE(child.SetWindowPos(NULL, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER));
    child.GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.Size(), CSize(50, 40));

    EXPECT_FALSE(child.IsWindowVisible());
    // IsWindowVisible also needs every parent to be visible, so top is shown first. SW_SHOWNA
    // shows it without activating it.
    top.ShowWindow(SW_SHOWNA);
    child.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    child.EnableWindow(FALSE);
    EXPECT_FALSE(child.IsWindowEnabled());
    child.EnableWindow(TRUE);
    EXPECT_TRUE(child.IsWindowEnabled());
    top.DestroyWindow();
}

// ---- Timers, capture, scrolling, descendants ---------------------------------------------------

namespace
{
class CEventWnd : public CWnd
{
public:
    std::vector<UINT_PTR> m_timers;
    int m_nUserMessages = 0;
    int m_nCaptureChanges = 0;
    afx_msg void OnTimer(UINT_PTR nIDEvent) { m_timers.push_back(nIDEvent); }
    afx_msg LRESULT OnUser(WPARAM, LPARAM)
    {
        ++m_nUserMessages;
        return 0;
    }
    afx_msg void OnCaptureChanged(CWnd*) { ++m_nCaptureChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEventWnd, CWnd)
    ON_WM_TIMER()
    ON_MESSAGE(WM_USER + 5, OnUser)
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()
} // namespace

TEST_F(WndTest, TimersReachOnTimerUntilKilled)
{
    CEventWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(wnd.SetTimer(7, 10), (UINT_PTR)7);
    // Timer messages come through the queue, so somebody has to pump. Waiting for two shows that
    // the timer repeats.
    EXPECT_TRUE(WindowTest::PumpUntil([&] { return wnd.m_timers.size() >= 2; }));
    EXPECT_EQ(wnd.m_timers[0], (UINT_PTR)7);
    EXPECT_TRUE(wnd.KillTimer(7));
    // The timer is already gone, and killing it again reports that.
    EXPECT_FALSE(wnd.KillTimer(7));
    wnd.DestroyWindow();
}

TEST_F(WndTest, CaptureGoesToTheWindowAndBack)
{
    CEventWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    wnd.SetCapture();
    ASSERT_NE(CWnd::GetCapture(), (CWnd*)NULL);
    // The capture window is answered with the permanent object and not with a temporary one.
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    ::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), (CWnd*)NULL);
    // ReleaseCapture sends the notice directly, so it has been counted without any pumping.
    EXPECT_EQ(wnd.m_nCaptureChanges, 1);
    wnd.DestroyWindow();
}

TEST_F(WndTest, ScrollBarsKeepRangePositionAndLimit)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 200, 200, NULL, NULL));
    wnd.SetScrollRange(SB_VERT, 0, 100, FALSE);
    // Returns the previous position, which is 0 on a new bar.
    EXPECT_EQ(wnd.SetScrollPos(SB_VERT, 30), 0);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 30);
    int nMin = -1, nMax = -1;
    wnd.GetScrollRange(SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 100);

    // cbSize stays 0 here and in read below, whose fMask is 0 as well. Win32 needs these fields
    // set, so the checks depend on the CWnd methods filling them in.
    SCROLLINFO info = {};
    info.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 20;
    info.nPos = 95; // beyond the limit: the bar clamps it
    wnd.SetScrollInfo(SB_HORZ, &info);
    // The highest position that still shows a full page: 99 - 20 + 1 = 80. The position 95 asked
    // for above is cut to the same value.
    EXPECT_EQ(wnd.GetScrollLimit(SB_HORZ), 80);
    SCROLLINFO read = {};
    ASSERT_TRUE(wnd.GetScrollInfo(SB_HORZ, &read));
    EXPECT_EQ(read.nPos, 80);
    EXPECT_EQ(read.nPage, 20u);
    wnd.DestroyWindow();
}

TEST_F(WndTest, SendMessageToDescendantsReachesEveryLevel)
{
    CEventWnd top, child, grandChild, sibling;
    ASSERT_TRUE(top.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 100, 100, NULL, NULL));
    ASSERT_TRUE(child.Create(NULL, "", WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    ASSERT_TRUE(sibling.Create(NULL, "", WS_VISIBLE, CRect(50, 0, 100, 50), &top, 2));
    ASSERT_TRUE(grandChild.Create(NULL, "", WS_VISIBLE, CRect(0, 0, 20, 20), &child, 3));

    top.SendMessageToDescendants(WM_USER + 5);
    // The sender itself is left out; the message goes to windows below it.
    EXPECT_EQ(top.m_nUserMessages, 0);
    EXPECT_EQ(child.m_nUserMessages, 1);
    EXPECT_EQ(sibling.m_nUserMessages, 1);
    EXPECT_EQ(grandChild.m_nUserMessages, 1);

    top.SendMessageToDescendants(WM_USER + 5, 0, 0, FALSE);
    EXPECT_EQ(child.m_nUserMessages, 2);
    EXPECT_EQ(grandChild.m_nUserMessages, 1); // not deep

    top.SendMessageToDescendants(WM_USER + 5, 0, 0, TRUE, TRUE);
    // The fourth argument asks for the deep walk again, so the grandchild gets its second message.
    // The fifth, TRUE as well, does not shut out windows that have a permanent object.
    EXPECT_EQ(grandChild.m_nUserMessages, 2);
    top.DestroyWindow();
}

namespace
{
class CPaintWnd : public CWnd
{
public:
    int m_nPaints = 0;
    CRect m_rcPaint;
    afx_msg void OnPaint()
    {
        // BeginPaint also empties the update region. Without it the window would stay invalid and
        // WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        CDC* pDC = BeginPaint(&ps);
        // A paint counts only if the CDC handed out wraps the very device context that Windows put
        // into ps.
        if (pDC != NULL && pDC->GetSafeHdc() == ps.hdc)
            ++m_nPaints;
        m_rcPaint = ps.rcPaint;
        EndPaint(&ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST_F(WndTest, InvalidatedAreaIsPaintedOnUpdate)
{
    CPaintWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL));
    // Gets the first paint of a newly visible window out of the way, so that the counter and the
    // update region start empty for the real check.
    wnd.UpdateWindow();
    wnd.ValidateRect(NULL);
    wnd.m_nPaints = 0;

    wnd.InvalidateRect(CRect(10, 10, 30, 40), FALSE);
    CRect rcUpdate;
    EXPECT_TRUE(wnd.GetUpdateRect(&rcUpdate));
    EXPECT_EQ(rcUpdate, CRect(10, 10, 30, 40));
    // UpdateWindow sends WM_PAINT directly when something is invalid, so no pumping is needed.
    // With an empty region it sends nothing, which the last call below relies on.
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.m_nPaints, 1);
    EXPECT_EQ(wnd.m_rcPaint, CRect(10, 10, 30, 40));
    EXPECT_FALSE(wnd.GetUpdateRect(&rcUpdate)); // painted: nothing left

    wnd.UpdateWindow();
    EXPECT_EQ(wnd.m_nPaints, 1);
    wnd.DestroyWindow();
}

// ---- A common control made through the creation hook -----------------------------------------

namespace
{
class CListParent : public CWnd
{
public:
    std::vector<int> m_changedItems;
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        const NMLISTVIEW* pList = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
        // The notification comes for other item changes too, such as losing the selection, so just
        // items that are now selected are noted.
        if (pList->uNewState & LVIS_SELECTED)
            m_changedItems.push_back(pList->iItem);
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListParent, CWnd)
    ON_NOTIFY(LVN_ITEMCHANGED, 77, OnItemChanged)
END_MESSAGE_MAP()
} // namespace

TEST_F(WndTest, CommonControlHookedAtCreationKeepsWorking)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    // Makes sure the list view class is registered; creating a window of an unknown class would
    // fail.
    ASSERT_TRUE(::InitCommonControlsEx(&icc));
    CListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 300, 200, NULL, NULL));
    CWnd list;
    // The ID 77 has to match the ON_NOTIFY entry of CListParent, or the parent's handler would not
    // be called.
    ASSERT_TRUE(
        list.CreateEx(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &parent, 77));
    EXPECT_EQ(CWnd::FromHandlePermanent(list.m_hWnd), &list);

    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    // The structure wants a non-const pointer because it also serves for reading texts back. On
    // insertion the text is just read.
    column.pszText = const_cast<LPWSTR>(L"代码");
    EXPECT_EQ(list.SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    for (int i = 0; i < 3; i++)
    {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(L"600000");
        // The list answers with the index of the new item, so the rows are known to lie at 0, 1
        // and 2.
        EXPECT_EQ(list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    EXPECT_EQ(list.SendMessage(LVM_GETITEMCOUNT), 3);

    LVITEMW state = {};
    // The mask names the bits to be changed; without it the state below would be ignored.
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    list.SendMessage(LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    ASSERT_EQ(parent.m_changedItems.size(), 1u);
    EXPECT_EQ(parent.m_changedItems[0], 2);
    parent.DestroyWindow();
    EXPECT_EQ(list.m_hWnd, (HWND)NULL);
}

namespace
{
// Posts itself another message for every one it handles: its queue never empties.
LRESULT CALLBACK RepostingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam is a running number. The next message is posted with one more, and the current number
    // is stored where GWLP_USERDATA points, so that pointer must be set before the first WM_APP
    // arrives.
    if (message == WM_APP)
    {
        ::PostMessageW(hWnd, WM_APP, wParam + 1, 0);
        *reinterpret_cast<WPARAM*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA)) = wParam;
        return 0;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}
} // namespace

// A wait ends soon after its time also while messages keep coming, having
// handled them.
TEST(MessagePump, AWaitEndsInTimeUnderAFloodOfMessages)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RepostingProc;
    wc.hInstance = ::GetModuleHandleW(NULL);
    wc.lpszClassName = L"RepostingWindow";
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowW(L"RepostingWindow", L"", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
    ASSERT_NE(nullptr, hWnd);
    // The window procedure writes here through the pointer stored below. The first message carries
    // 1, so the value equals the number of messages handled.
    WPARAM nHandled = 0;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&nHandled));
    ::PostMessageW(hWnd, WM_APP, 1, 0);
    const ULONGLONG ullStart = ::GetTickCount64();
    testsupport::PumpFor(200);
    // The condition is never met, so this wait can end by its time alone and has to report FALSE.
    EXPECT_FALSE(testsupport::PumpUntil([] { return false; }, 100));
    const ULONGLONG ullTaken = ::GetTickCount64() - ullStart;
    // The two waits add up to 300 ms; 10 ms are allowed for the coarse steps of the tick counter.
    EXPECT_GE(ullTaken, 290u);
    // Far above the 300 ms asked for, so a slow machine passes while a wait held up by the endless
    // queue does not.
    EXPECT_LT(ullTaken, 10000u) << "the waits outlasted their time";
    EXPECT_GT(nHandled, 10u);
    ::DestroyWindow(hWnd);
    ::UnregisterClassW(L"RepostingWindow", wc.hInstance);
}
