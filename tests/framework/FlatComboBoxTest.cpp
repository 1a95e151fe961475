// The flat combo box: sorted list, completion on and off, the parent's
// notifications, the border states and their pixels.
#include "CJFlatComboBox.h"
#include "DataExchange.h"
#include "Dc.h"
#include "MessageMap.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives a flat combo box inside a real parent window by sending it messages, then checks text,
// selection, border state and pixels. The fixture builds a new parent and a filled, sorted combo
// for each test. Typed characters go to the combo's inner edit field, and the parent stores the
// codes of the notifications that come back, which the tests then count. The parent has to exist
// before the combo and outlive it. IDC_SERVER links the combo to the parent's message map.
const UINT IDC_SERVER = 5006;

// The combo box's parent: records the notifications it gets.
class CComboParent : public CWnd
{
public:
    // Codes are kept in order of arrival and not cleared, so a count covers the whole test so far.
    std::vector<UINT> m_codes;
    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, CRect(300, 300, 600, 500), NULL, 0);
    }
    int Count(UINT nCode) const
    {
        int n = 0;
        for (UINT c : m_codes)
            n += c == nCode ? 1 : 0;
        return n;
    }

protected:
    // The map entries name IDC_SERVER, so notifications from a combo with another id are not
    // recorded here.
    afx_msg void OnEditUpdate() { m_codes.push_back(CBN_EDITUPDATE); }
    afx_msg void OnEditChange() { m_codes.push_back(CBN_EDITCHANGE); }
    afx_msg void OnSelChange() { m_codes.push_back(CBN_SELCHANGE); }
    afx_msg void OnSetFocusCombo() { m_codes.push_back(CBN_SETFOCUS); }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CComboParent, CWnd)
    ON_CBN_EDITUPDATE(IDC_SERVER, OnEditUpdate)
    ON_CBN_EDITCHANGE(IDC_SERVER, OnEditChange)
    ON_CBN_SELCHANGE(IDC_SERVER, OnSelChange)
    ON_CBN_SETFOCUS(IDC_SERVER, OnSetFocusCombo)
END_MESSAGE_MAP()
// clang-format on

class FlatComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make());
        // CBS_DROPDOWN gives the combo the edit field that the tests type into, and CBS_SORT makes
        // AddString insert in sorted order.
        ASSERT_TRUE(m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL,
                                   CRect(10, 10, 190, 120), &m_parent, IDC_SERVER));
        // The strings go in unsorted, so a sorted list cannot come from the order of insertion.
        for (const char* psz : {"Serversys2", "Serversys1", "beta", "Alpha", "服务器"})
            m_combo.AddString(psz);
    }
    void TearDown() override
    {
        // The child goes first, while its parent still exists.
        m_combo.DestroyWindow();
        m_parent.DestroyWindow();
        WindowTest::DrainMessages();
    }

    // Typing has to reach the inner edit field, not the combo itself. cbSize must be set before
    // the call; the zeroed struct lets a failed lookup show up as NULL.
    HWND Edit(CComboBox& combo) const
    {
        COMBOBOXINFO info = {};
        info.cbSize = sizeof(info);
        ::GetComboBoxInfo(combo.m_hWnd, &info);
        return info.hwndItem;
    }
    // Types as the keyboard would: characters into the field.
    void Type(CComboBox& combo, const char* pszKeys)
    {
        // The cast to BYTE stops a character above 0x7F from being sign-extended in wParam.
        // SendMessage returns after the character is handled, so the results can be checked at
        // once.
        for (const char* p = pszKeys; *p != '\0'; p++)
            ::SendMessageA(Edit(combo), WM_CHAR, static_cast<BYTE>(*p), 1);
    }
    std::string Text(CComboBox& combo) const
    {
        CString str;
        combo.GetWindowText(str);
        return str.GetString();
    }
    std::pair<int, int> Selection(CComboBox& combo) const
    {
        // The low word is the start and the high word the end, which is exclusive: (1, 10) selects
        // characters 1 to 9.
        const DWORD dw = combo.GetEditSel();
        return {LOWORD(dw), HIWORD(dw)};
    }

    // Declared before the combo, so the parent object is destroyed after it.
    CComboParent m_parent;
    CCJFlatComboBox m_combo;
};

TEST_F(FlatComboBoxTest, ListIsSorted)
{
    std::vector<std::string> items;
    for (int i = 0; i < m_combo.GetCount(); i++)
    {
        CString str;
        m_combo.GetLBText(i, str);
        items.push_back(str.GetString());
    }
    // The order ignores case: by byte value "Serversys1" would come before "beta".
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "Serversys1", "Serversys2", "服务器"}), items);
}

// One text is typed, deleted and typed again; every step starts from the text the previous one
// left.
TEST_F(FlatComboBoxTest, TypingCompletesFromTheList)
{
    ASSERT_NE(nullptr, Edit(m_combo));
    Type(m_combo, "s");
    EXPECT_EQ("serversys1", Text(m_combo));
    // The typed "s" keeps its case and the tail "erversys1" is appended as a selection, so the
    // next key replaces it.
    EXPECT_EQ(std::make_pair(1, 10), Selection(m_combo));
    // Typing over the completed part completes again.
    Type(m_combo, "e");
    EXPECT_EQ("serversys1", Text(m_combo));
    EXPECT_EQ(std::make_pair(2, 10), Selection(m_combo));
    // Deleting the completed part does not complete.
    Type(m_combo, "\b");
    // Backspace removes the selected "rversys1". Completing again here would put the tail straight
    // back, and the user could not shorten the text.
    EXPECT_EQ("se", Text(m_combo));
    Type(m_combo, "\b");
    EXPECT_EQ("s", Text(m_combo));
    // No item begins with the text: it stays as typed.
    Type(m_combo, "x");
    EXPECT_EQ("sx", Text(m_combo));
    // The parent gets the notifications of every keystroke.
    EXPECT_EQ(5, m_parent.Count(CBN_EDITUPDATE));
    // The keys are s, e, two backspaces and x. An exact five also shows that text written by
    // completion is not reported as a further edit.
    EXPECT_EQ(5, m_parent.Count(CBN_EDITCHANGE));
}

TEST_F(FlatComboBoxTest, CompletionCanBeSwitchedOff)
{
    m_combo.EnableAutoCompletion(FALSE);
    Type(m_combo, "se");
    EXPECT_EQ("se", Text(m_combo));
    EXPECT_EQ(2, m_parent.Count(CBN_EDITUPDATE));
    // Setting the member directly switches completion on again. The "r" then extends "se" to
    // "ser", which matches "Serversys1".
    m_combo.m_bAutoComp = TRUE;
    Type(m_combo, "r");
    EXPECT_EQ("serversys1", Text(m_combo));
}

TEST_F(FlatComboBoxTest, ChoosingAnEntryNotifiesTheParent)
{
    // SetCurSel sends no CBN_SELCHANGE, so the single one counted below comes from the Down key.
    m_combo.SetCurSel(0);
    ::SendMessageA(Edit(m_combo), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(1, m_combo.GetCurSel());
    EXPECT_EQ("beta", Text(m_combo));
    EXPECT_EQ(1, m_parent.Count(CBN_SELCHANGE));
}

TEST_F(FlatComboBoxTest, WorksThroughDataExchange)
{
    // The window is made without the wrapper class, so DDX_Control has to attach to an existing
    // control.
    HWND hRaw = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 10, 130, 180, 100,
                                  m_parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SERVER + 1)),
                                  ::GetModuleHandleA(NULL), NULL);
    ASSERT_NE(nullptr, hRaw);
    CCJFlatComboBox bound;
    CDataExchange dx(&m_parent, FALSE);
    DDX_Control(&dx, IDC_SERVER + 1, bound);
    ASSERT_EQ(hRaw, bound.m_hWnd);
    bound.AddString("Zeta");
    bound.AddString("Omega");
    Type(bound, "z");
    EXPECT_EQ("zeta", Text(bound));
    // The field's mouse moves raise the border.
    ::SendMessageA(Edit(bound), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    // The message went to the edit field, not the combo, so the control must follow its child's
    // mouse messages as well.
    EXPECT_EQ(CCJFlatComboBox::RAISED, bound.GetBorderState());
    // Destroyed while the wrapper is still in scope, before its destructor runs.
    bound.DestroyWindow();
}

TEST_F(FlatComboBoxTest, BorderRisesOnFocusAndUnderTheMouse)
{
    EXPECT_EQ(CCJFlatComboBox::FLAT, m_combo.GetBorderState());
    // The focus notification reaches the control and the parent.
    ::SendMessageA(m_parent.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SERVER, CBN_SETFOCUS),
                   reinterpret_cast<LPARAM>(m_combo.m_hWnd));
    EXPECT_EQ(CCJFlatComboBox::RAISED, m_combo.GetBorderState());
    EXPECT_EQ(1, m_parent.Count(CBN_SETFOCUS));
    ::SendMessageA(m_parent.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SERVER, CBN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(m_combo.m_hWnd));
    EXPECT_EQ(CCJFlatComboBox::FLAT, m_combo.GetBorderState());

    // Under the mouse until the mouse is found elsewhere.
    ::SetCursorPos(0, 0);
    ::SendMessageA(m_combo.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // The message claims a point inside the combo while the real cursor is at the screen corner.
    // The border rises on the message and falls once a later check, run while messages are pumped,
    // finds the cursor elsewhere.
    EXPECT_EQ(CCJFlatComboBox::RAISED, m_combo.GetBorderState());
    EXPECT_TRUE(WindowTest::PumpUntil([&] { return m_combo.GetBorderState() == CCJFlatComboBox::FLAT; }));
}

TEST_F(FlatComboBoxTest, BorderPixelsOfEachState)
{
    CRect rect;
    m_combo.GetWindowRect(&rect);
    const int cx = rect.Width(), cy = rect.Height();
    // The mask clears the high byte, so the values compare directly with those from GetPixel.
    const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    const COLORREF crShadow = ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
    const COLORREF crLight = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
    // With equal colours the states could not be told apart, so the test stops here.
    ASSERT_NE(crFace, crShadow);
    ASSERT_NE(crFace, crLight);
    // The button's frame is located from this width: for a combo 180 wide and a width of 17, its
    // left edge is at x = 180 - 1 - 17 - 1 + 1 = 162.
    const int cxButton = ::GetSystemMetrics(SM_CXHTHUMB);
    // The drop button's inner frame: its top-left and bottom-right corners.
    const CPoint ptButtonTopLeft(cx - 1 - cxButton - 1 + 1, 3);
    const CPoint ptButtonBottomRight(cx - 4, cy - 4);

    struct StateCase
    {
        int nState;
        COLORREF crOuterTopLeft, crOuterBottomRight, crButtonTopLeft, crButtonBottomRight;
    };
    // RAISED and PRESSED share the outer edge and differ in the button, whose two colours swap.
    const StateCase cases[] = {
        {CCJFlatComboBox::FLAT, crFace, crFace, crFace, crFace},
        {CCJFlatComboBox::RAISED, crShadow, crLight, crLight, crShadow},
        {CCJFlatComboBox::PRESSED, crShadow, crLight, crShadow, crLight},
    };
    for (const StateCase& sc : cases)
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = cx;
        // A negative height makes the bitmap top-down.
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pvBits = nullptr;
        HBITMAP hBitmap = ::CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &pvBits, NULL, 0);
        ASSERT_NE(nullptr, hBitmap);
        // Kept because the bitmap has to be selected out again before it can be deleted.
        HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
        // Black underneath, so every border pixel is the state's own.
        dc.FillSolidRect(0, 0, cx, cy, RGB(0, 0, 0));
        // The state is passed in, so the combo's own current state does not matter.
        m_combo.DrawCombo(&dc, sc.nState);
        EXPECT_EQ(sc.crOuterTopLeft, dc.GetPixel(0, 0)) << sc.nState;
        EXPECT_EQ(sc.crOuterTopLeft, dc.GetPixel(cx / 2, 0)) << sc.nState;
        EXPECT_EQ(sc.crOuterBottomRight, dc.GetPixel(cx - 1, cy - 1)) << sc.nState;
        EXPECT_EQ(sc.crOuterBottomRight, dc.GetPixel(cx / 2, cy - 1)) << sc.nState;
        // The ring just inside the outer edge keeps the face colour in all three states.
        EXPECT_EQ(crFace, dc.GetPixel(1, cy / 2)) << sc.nState;
        EXPECT_EQ(sc.crButtonTopLeft, dc.GetPixel(ptButtonTopLeft.x, ptButtonTopLeft.y)) << sc.nState;
        EXPECT_EQ(sc.crButtonBottomRight, dc.GetPixel(ptButtonBottomRight.x, ptButtonBottomRight.y)) << sc.nState;
        // Inside the field the control's own painting stays.
        EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(cx / 3, cy / 2)) << sc.nState;
        ::SelectObject(dc.GetSafeHdc(), hOld);
        ::DeleteObject(hBitmap);
    }
}
}
