// The basic controls over real windows: static, buttons (owner-drawn and
// bitmap), edit, list box, check list box, combo box, scroll bar, spin,
// progress, slider, date-time, tooltip, rich edit, tab and image list, all
// with GBK texts.
#include "Static.h"
#include "Button.h"
#include "Edit.h"
#include "ListBox.h"
#include "ComboBox.h"
#include "ScrollBar.h"
#include "SpinButtonCtrl.h"
#include "ProgressCtrl.h"
#include "SliderCtrl.h"
#include "DateTimeCtrl.h"
#include "ToolTipCtrl.h"
#include "RichEditCtrl.h"
#include "TabCtrl.h"
#include "ImageList.h"
#include "ChildLookup.h"
#include "ControlHelpers.h"
#include "ControlTestSupport.h"
#include "ControlsTestIds.h"
#include "GdiTestSupport.h"
#include "Dc.h"
#include "GdiObject.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using ControlTest::Bytes;
using ControlTest::Wide;

namespace
{
// Child ids of the controls, counted up from 100. They need to differ only inside one host window;
// the radio button below uses kButtonId + 50, which is 151 and lies beyond the last of them.
enum
{
    kStaticId = 100,
    kButtonId,
    kEditId,
    kListId,
    kComboId,
    kScrollId,
    kSpinId,
    kProgressId,
    kSliderId,
    kDateId,
    kRichId,
    kTabId,
    kBitmapButtonId,
};

// Each test gets a fresh hidden host as m_host. The controls are locals of the test body, so their
// objects end before TearDown destroys the host window.
typedef ControlTest::HostedTest<> ControlsTest;

// Some controls paint only while they are visible on the screen.
class ShownControlsTest : public ControlTest::HostedTest<>
{
protected:
    // SetUp passes this answer to CreateHost, so the window is shown and updated before the test
    // body starts.
    BOOL ShowHost() const override { return TRUE; }
};
}

// ---- Text helpers ---------------------------------------------------------------------------

TEST(ControlTextTest, OffsetsBetweenCharactersAndGbkBytes)
{
    // Wide offsets count UTF-16 units and byte offsets count GBK bytes. Offset 3 stands after a, b
    // and 中, which is 1 + 1 + 2 = 4 bytes.
    const std::wstring strText = L"ab中文c"; // bytes: a b 中中 文文 c
    struct Case
    {
        int nWide;
        int nBytes;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 6}, {5, 7}, {9, 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nBytes, AfxWideToGbkOffset(strText, c.nWide)) << c.nWide;
        // The row with 9 lies past the end and is held to the full 7 bytes. It cannot be turned
        // back, since 7 bytes lead to offset 5, so the way back is checked up to 5.
        if (c.nWide <= 5)
        {
            // On a character boundary there is nothing to round, so both directions of rounding
            // must agree.
            EXPECT_EQ(c.nWide, AfxGbkToWideOffset(strText, c.nBytes)) << c.nBytes;
            EXPECT_EQ(c.nWide, AfxGbkToWideOffset(strText, c.nBytes, FALSE)) << c.nBytes;
        }
    }
    // A byte offset inside a double-byte character: passed when rounding up,
    // not yet reached when rounding down.
    EXPECT_EQ(3, AfxGbkToWideOffset(strText, 3));
    // 文 fills bytes 4 and 5 and has wide offset 3. Byte 5 is its second half, so rounding up gives
    // 4 and rounding down, two lines on, gives 3.
    EXPECT_EQ(4, AfxGbkToWideOffset(strText, 5));
    EXPECT_EQ(2, AfxGbkToWideOffset(strText, 3, FALSE));
    EXPECT_EQ(3, AfxGbkToWideOffset(strText, 5, FALSE));
}

TEST(ControlTextTest, CopyToGbkNeverSplitsACharacter)
{
    // "中文ab" needs 6 bytes and a terminator, so sizes 8 and 7 hold it whole. Size 4 leaves 3 bytes
    // for text: 中 takes two and the third stays unused, because half of 文 must not be written.
    // Size 2 leaves one byte, too little for 中, and gives an empty text.
    char szBuffer[8];
    struct Case
    {
        int nSize;
        const char* pszExpected;
    } cases[] = {
        {8, "中文ab"}, {7, "中文ab"}, {6, "中文a"}, {5, "中文"}, {4, "中"}, {3, "中"}, {2, ""}, {1, ""},
    };
    for (const Case& c : cases)
    {
        // Filling with 'x' makes a missing terminator show up as wrong text instead of being
        // hidden by an old zero byte.
        memset(szBuffer, 'x', sizeof(szBuffer));
        // The returned count leaves out the terminator, which is why it is compared with strlen.
        int nCopied = AfxCopyWideToGbk(L"中文ab", szBuffer, c.nSize);
        EXPECT_STREQ(c.pszExpected, szBuffer) << c.nSize;
        EXPECT_EQ((int)strlen(c.pszExpected), nCopied) << c.nSize;
    }
}

// ---- Static and buttons ---------------------------------------------------------------------

TEST_F(ControlsTest, StaticKeepsChineseTextInUnicodeWindow)
{
    CStatic label;
    ASSERT_TRUE(
        label.Create("行情：上证指数", WS_CHILD | WS_VISIBLE | SS_LEFT, Place(5, 5, 200, 20), &m_host, kStaticId));
    // The class takes GBK texts, yet the window itself must be a Unicode one. The text is
    // therefore read both ways below: as UTF-16 from the system and as GBK through the class.
    EXPECT_TRUE(::IsWindowUnicode(label.m_hWnd));
    EXPECT_EQ(L"行情：上证指数", Wide(label.m_hWnd));
    CString strText;
    label.GetWindowText(strText);
    EXPECT_EQ("行情：上证指数", Bytes(strText));
    EXPECT_EQ(kStaticId, label.GetDlgCtrlID());

    CStatic icon;
    ASSERT_TRUE(icon.Create(NULL, WS_CHILD | SS_ICON, Place(5, 30, 32, 32), &m_host));
    // A shared system icon: it is not destroyed here.
    HICON hIcon = ::LoadIconW(NULL, (LPCWSTR)IDI_APPLICATION);
    // SetIcon returns the icon that was there before, and the new control has none.
    EXPECT_EQ((HICON)NULL, icon.SetIcon(hIcon));
    EXPECT_EQ(hIcon, icon.GetIcon());
}

TEST_F(ControlsTest, CheckBoxAndRadioStates)
{
    // The check box has the three-state style because BST_INDETERMINATE is one of the states set
    // below; a two-state box could not take it.
    CButton check, radio;
    ASSERT_TRUE(
        check.Create("保存密码", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, Place(5, 5, 100, 20), &m_host, kButtonId));
    ASSERT_TRUE(radio.Create("买入", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, Place(5, 30, 100, 20), &m_host,
                             kButtonId + 50));
    EXPECT_EQ((UINT)BS_AUTO3STATE, check.GetButtonStyle());
    EXPECT_EQ(L"保存密码", Wide(check.m_hWnd));

    const int states[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED};
    for (int nState : states)
    {
        check.SetCheck(nState);
        EXPECT_EQ(nState, check.GetCheck());
        // The low two bits of the state word are the check state; the bits above tell of the
        // pressed look and the focus and must be masked off.
        EXPECT_EQ((UINT)nState, check.GetState() & 3);
    }
    // SetState changes just the pressed look, with no click and no notification to the parent.
    check.SetState(TRUE);
    EXPECT_NE(0u, check.GetState() & BST_PUSHED);
    check.SetState(FALSE);
    EXPECT_EQ(0u, check.GetState() & BST_PUSHED);

    // A click reaches the parent as BN_CLICKED and flips the automatic box.
    check.SetCheck(BST_UNCHECKED);
    // The box was set to unchecked just before, so one automatic step leads to BST_CHECKED, and
    // the host has recorded exactly one BN_CLICKED under this id.
    check.Click();
    EXPECT_EQ(1, m_host.CountCommands(kButtonId, BN_CLICKED));
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
    radio.Click();
    EXPECT_EQ(BST_CHECKED, radio.GetCheck());

    check.SetButtonStyle(BS_PUSHBUTTON);
    EXPECT_EQ((UINT)BS_PUSHBUTTON, check.GetButtonStyle());
}

namespace
{
// An owner-drawn button that fills itself by state and records each drawing.
class COwnerButton : public CButton
{
public:
    // Holds copies, because the structure passed to DrawItem belongs to the message and is gone
    // afterwards. The hDC in a copy is good for comparing, not for drawing.
    std::vector<DRAWITEMSTRUCT> m_draws;

    // Reached by reflection: the system sends WM_DRAWITEM to the parent, which hands it back to
    // the control. The two fill colours let a test read the state from the pixels.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_draws.push_back(*lpDrawItemStruct);
        // The wrapper is temporary and does not own the DC, so it is neither kept nor deleted.
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        COLORREF crFill = (lpDrawItemStruct->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(200, 30, 40);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, crFill);
    }
};
}

TEST_F(ControlsTest, OwnerDrawnButtonDrawsThroughReflection)
{
    COwnerButton button;
    ASSERT_TRUE(button.Create("画", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Place(10, 10, 60, 20), &m_host, kButtonId));
    // As large as the button, so a complete fill must colour each of the 60 * 20 = 1200 pixels.
    CDibCanvas canvas(60, 20);
    // WM_PRINTCLIENT makes the control draw into the given DC at once, so the test needs neither a
    // visible window nor a paint message.
    button.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    ASSERT_EQ(1u, button.m_draws.size());
    // This refers into m_draws, so it must not be used any more after the clear() further down.
    const DRAWITEMSTRUCT& draw = button.m_draws[0];
    EXPECT_EQ((UINT)ODT_BUTTON, draw.CtlType);
    EXPECT_EQ((UINT)kButtonId, draw.CtlID);
    EXPECT_EQ(button.m_hWnd, draw.hwndItem);
    EXPECT_EQ(canvas.m_dc.GetSafeHdc(), draw.hDC);
    EXPECT_EQ(0u, draw.itemState & ODS_SELECTED);
    EXPECT_EQ(60 * 20, canvas.CountColor(RGB(200, 30, 40)));

    // Pressed: the state reaches DrawItem.
    button.SetState(TRUE);
    // Drops drawings that the change of state may have caused by itself; what follows comes from
    // the print request.
    button.m_draws.clear();
    button.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    ASSERT_FALSE(button.m_draws.empty());
    EXPECT_NE(0u, button.m_draws.back().itemState & ODS_SELECTED);
    EXPECT_EQ(60 * 20, canvas.CountColor(RGB(0, 0, 200)));
}

TEST_F(ControlsTest, BitmapButtonDrawsTheBitmapOfEachState)
{
    CBitmapButton button;
    ASSERT_TRUE(
        button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Place(10, 10, 80, 40), &m_host, kBitmapButtonId));
    EXPECT_FALSE(button.LoadBitmaps(IDB_CTL_IMAGES + 100)); // no such bitmap
    ASSERT_TRUE(
        button.LoadBitmaps(IDB_CTL_BUTTON_UP, IDB_CTL_BUTTON_DOWN, IDB_CTL_BUTTON_FOCUS, IDB_CTL_BUTTON_DISABLED));
    // Shrinks the window from the 80 x 40 of its creation to the 24 x 16 of the bitmap.
    button.SizeToContent();
    CRect rect;
    button.GetWindowRect(&rect);
    EXPECT_EQ(24, rect.Width());
    EXPECT_EQ(16, rect.Height());

    // Each state picks its bitmap; pressed wins over focused, focused over disabled.
    struct Case
    {
        // Each bitmap is a single colour, so the colour found on the canvas names the bitmap that
        // was chosen. With ODS_SELECTED | ODS_FOCUS it must be green, the pressed one.
        UINT nState;
        COLORREF crExpected;
    } cases[] = {
        {0, RGB(255, 0, 0)},
        {ODS_SELECTED, RGB(0, 255, 0)},
        {ODS_FOCUS, RGB(0, 0, 255)},
        {ODS_DISABLED, RGB(128, 128, 128)},
        {ODS_SELECTED | ODS_FOCUS, RGB(0, 255, 0)},
        {ODS_FOCUS | ODS_DISABLED, RGB(0, 0, 255)},
    };
    CDibCanvas canvas(24, 16, RGB(255, 255, 255));
    for (const Case& c : cases)
    {
        // Without the clear, the picture of the case before could pass for this one if DrawItem
        // drew nothing.
        canvas.Clear(RGB(255, 255, 255));
        // The structure is filled by hand and DrawItem called directly, so a combination of states
        // can be tested without bringing the window into it.
        DRAWITEMSTRUCT draw = {};
        draw.CtlType = ODT_BUTTON;
        draw.CtlID = kBitmapButtonId;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = c.nState;
        draw.hwndItem = button.m_hWnd;
        draw.hDC = canvas.m_dc.GetSafeHdc();
        draw.rcItem = CRect(0, 0, 24, 16);
        button.DrawItem(&draw);
        EXPECT_EQ(24 * 16, canvas.CountColor(c.crExpected)) << c.nState;
    }

    // Through the window: a disabled button paints its grey bitmap.
    button.EnableWindow(FALSE);
    // The canvas still shows the last case, so it is cleared before the same check is made through
    // the real message path.
    canvas.Clear(RGB(255, 255, 255));
    button.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    EXPECT_EQ(24 * 16, canvas.CountColor(RGB(128, 128, 128)));
}

TEST_F(ControlsTest, BitmapButtonWithoutStateBitmapsUsesTheUpBitmap)
{
    CBitmapButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | BS_OWNERDRAW, Place(0, 0, 24, 16), &m_host, kBitmapButtonId));
    // With just the first bitmap given, each of the other states must fall back to it, which the
    // loop checks by its red.
    ASSERT_TRUE(button.LoadBitmaps(IDB_CTL_BUTTON_UP));
    CDibCanvas canvas(24, 16);
    const UINT states[] = {ODS_SELECTED, ODS_FOCUS, ODS_DISABLED};
    for (UINT nState : states)
    {
        canvas.Clear(RGB(255, 255, 255));
        DRAWITEMSTRUCT draw = {};
        draw.CtlType = ODT_BUTTON;
        draw.itemState = nState;
        draw.hDC = canvas.m_dc.GetSafeHdc();
        draw.rcItem = CRect(0, 0, 24, 16);
        button.DrawItem(&draw);
        EXPECT_EQ(24 * 16, canvas.CountColor(RGB(255, 0, 0))) << nState;
    }
}

TEST_F(ControlsTest, BitmapButtonAutoLoadsTheBitmapsNamedAfterItsCaption)
{
    // A plain button named "CTLBTN", as a dialog template would hold it.
    HWND hWndButton = ::CreateWindowExW(0, L"BUTTON", L"CTLBTN", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 70, 30,
                                        m_host.m_hWnd, (HMENU)(INT_PTR)kBitmapButtonId, ::GetModuleHandleW(NULL), NULL);
    ASSERT_NE((HWND)NULL, hWndButton);

    CBitmapButton button;
    // AutoLoad takes over the existing window with this id instead of creating one, makes it
    // owner-drawn and loads the bitmaps by its caption. The handle must therefore stay the same.
    ASSERT_TRUE(button.AutoLoad(kBitmapButtonId, &m_host));
    EXPECT_EQ(hWndButton, button.m_hWnd);
    // The owner-drawn type is a value within the type bits, not a single flag, so the whole type
    // field is masked out and compared.
    EXPECT_EQ((UINT)BS_OWNERDRAW, button.GetButtonStyle() & BS_TYPEMASK);
    CRect rect;
    button.GetWindowRect(&rect);
    // The window was created 70 x 30 and has taken the size of the bitmap.
    EXPECT_EQ(CSize(24, 16), rect.Size());
    EXPECT_NE((HGDIOBJ)NULL, button.m_bitmapSel.GetSafeHandle());
    EXPECT_NE((HGDIOBJ)NULL, button.m_bitmapFocus.GetSafeHandle());
    EXPECT_NE((HGDIOBJ)NULL, button.m_bitmapDisabled.GetSafeHandle());

    CDibCanvas canvas(24, 16);
    button.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    EXPECT_EQ(24 * 16, canvas.CountColor(RGB(255, 0, 0)));
}

// ---- Edit -----------------------------------------------------------------------------------

TEST_F(ControlsTest, EditSelectionsAreGbkByteOffsets)
{
    // In "ab中文cd" the bytes are a 0, b 1, 中 2-3, 文 4-5, c 6 and d 7, eight in all. The control
    // counts characters inside, so both SetSel and GetSel have to convert.
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, Place(5, 5, 200, 22), &m_host, kEditId));
    edit.SetWindowText("ab中文cd");
    EXPECT_EQ(L"ab中文cd", Wide(edit.m_hWnd));

    // (start, end) in bytes -> the selected text.
    struct Case
    {
        // The first two numbers go into SetSel and the last two must come back. For (3, 5) the
        // start lies inside 中 and moves down to 2, the end lies inside 文 and moves up to 6. For
        // (5, 5) both ends are inside 文, which becomes selected as 4 to 6.
        int nStart;
        int nEnd;
        const char* pszSelected;
        int nGotStart;
        int nGotEnd;
    } cases[] = {
        {0, 2, "ab", 0, 2},        {2, 4, "中", 2, 4},   {2, 6, "中文", 2, 6}, {4, 8, "文cd", 4, 8},
        {0, -1, "ab中文cd", 0, 8}, {3, 5, "中文", 2, 6}, // offsets inside a character take the whole character
        {5, 5, "文", 4, 6},
    };
    for (const Case& c : cases)
    {
        edit.SetSel(c.nStart, c.nEnd);
        int nStart = -1, nEnd = -1;
        edit.GetSel(nStart, nEnd);
        EXPECT_EQ(c.nGotStart, nStart) << c.pszSelected;
        EXPECT_EQ(c.nGotEnd, nEnd) << c.pszSelected;
        CString strText;
        edit.GetWindowText(strText);
        // Mid cuts the GBK text by bytes, so the offsets from GetSel must land on character
        // boundaries for the piece to match.
        EXPECT_EQ(c.pszSelected, Bytes(strText.Mid(nStart, nEnd - nStart)));
        // The form without arguments packs the same byte offsets into one value, start in the low
        // word and end in the high word.
        EXPECT_EQ((DWORD)MAKELONG(nStart, nEnd), edit.GetSel());
    }

    // Typing over the selection.
    edit.SetSel(2, 6);
    // TRUE makes the replacement undoable, which CanUndo confirms below. The four bytes of 中文 give
    // way to the four of 行情, and the caret ends behind them at 2 + 4 = 6.
    edit.ReplaceSel("行情", TRUE);
    CString strText;
    edit.GetWindowText(strText);
    EXPECT_EQ("ab行情cd", Bytes(strText));
    int nStart = 0, nEnd = 0;
    edit.GetSel(nStart, nEnd);
    EXPECT_EQ(6, nStart);
    EXPECT_EQ(6, nEnd);
    EXPECT_TRUE(edit.CanUndo());
    edit.SetModify(TRUE);
    EXPECT_TRUE(edit.GetModify());
    edit.SetModify(FALSE);
    EXPECT_FALSE(edit.GetModify());
}

TEST_F(ControlsTest, MultiLineEditLinesInBytes)
{
    CEdit edit;
    ASSERT_TRUE(
        edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, Place(5, 5, 300, 120), &m_host, kEditId));
    edit.SetWindowText("第一行\r\nsecond\r\n第3行");
    ASSERT_EQ(3, edit.GetLineCount());

    struct Case
    {
        int nLine;
        const char* pszLine;
        int nIndex;
    } cases[] = {
        {0, "第一行", 0},
        {1, "second", 8},
        {2, "第3行", 16},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.pszLine, Bytes(edit.GetLine(c.nLine))) << c.nLine;
        EXPECT_EQ(c.nIndex, edit.LineIndex(c.nLine)) << c.nLine;
        // LineLength takes the offset of a character in the line, not the line number; hence
        // nIndex and not nLine.
        EXPECT_EQ((int)strlen(c.pszLine), edit.LineLength(c.nIndex)) << c.nLine;
        EXPECT_EQ(c.nLine, edit.LineFromChar(c.nIndex)) << c.nLine;

        char szBuffer[32];
        memset(szBuffer, 'x', sizeof(szBuffer));
        int nCopied = edit.GetLine(c.nLine, szBuffer, sizeof(szBuffer));
        EXPECT_EQ((int)strlen(c.pszLine), nCopied);
        // The text is taken by its count and not as a terminated string, since the copied line
        // need not end in a zero.
        EXPECT_EQ(std::string(c.pszLine), std::string(szBuffer, nCopied));
    }
    // A short buffer never takes half a character.
    char szShort[5];
    memset(szShort, 'x', sizeof(szShort));
    // Five bytes would hold 第一 and the first half of 行; the copy stops at 4.
    EXPECT_EQ(4, edit.GetLine(0, szShort, 5));
    EXPECT_EQ(std::string("第一"), std::string(szShort, 4));
    // The WORD-size form.
    char szSized[16] = {};
    *(WORD*)szSized = sizeof(szSized);
    // This form carries the buffer size in the first WORD of the buffer itself, so it must be
    // written before each call; the text then overwrites it.
    EXPECT_EQ(5, edit.GetLine(2, szSized));
    EXPECT_EQ(std::string("第3行"), std::string(szSized, 5));

    // The caret's line.
    edit.SetSel(10, 10);
    EXPECT_EQ(1, edit.LineFromChar(-1));
    EXPECT_EQ(8, edit.LineIndex(-1));
}

TEST_F(ControlsTest, EditLimitAndReadOnly)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | ES_AUTOHSCROLL, Place(5, 5, 200, 22), &m_host, kEditId));
    // The limit counts characters, not bytes: four Chinese characters are kept, which are eight
    // bytes in GBK.
    edit.SetLimitText(4);
    EXPECT_EQ(4u, edit.GetLimitText());
    // Selects the whole text, so that the replacement is measured against the limit alone.
    edit.SetSel(0, -1);
    edit.ReplaceSel("上海深圳大连"); // the control keeps the first four characters
    EXPECT_EQ(L"上海深圳", Wide(edit.m_hWnd));
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_NE(0u, edit.GetStyle() & ES_READONLY);
    edit.SetPasswordChar('*');
    EXPECT_EQ('*', edit.GetPasswordChar());
}

// ---- List box -------------------------------------------------------------------------------

TEST_F(ControlsTest, ListBoxSortsSearchesAndKeepsData)
{
    // The list sorts by itself and the order of Chinese texts depends on the locale, so the checks
    // below look items up by text and do not assume an index.
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS,
                            Place(5, 5, 200, 150), &m_host, kListId));
    const char* items[] = {"上证指数", "上海期货", "深证成指", "大连商品", "Alpha"};
    for (const char* pszItem : items)
        ASSERT_GE(list.AddString(pszItem), 0);
    ASSERT_EQ(5, list.GetCount());

    // Text and length (in GBK bytes) of every item come back as added.
    std::vector<std::string> seen;
    for (int i = 0; i < list.GetCount(); i++)
    {
        CString strText;
        list.GetText(i, strText);
        seen.push_back(Bytes(strText));
        // The length is in GBK bytes, as CString counts it; a caller sizes a buffer for GetText by
        // it and adds one for the terminator.
        EXPECT_EQ(strText.GetLength(), list.GetTextLen(i));
        char szBuffer[64] = {};
        EXPECT_EQ(strText.GetLength(), list.GetText(i, szBuffer));
        EXPECT_EQ(Bytes(strText), std::string(szBuffer));
        // The numbers follow the sorted positions, so an item found later at index n must carry
        // 1000 + n.
        list.SetItemData(i, 1000 + i);
    }
    for (const char* pszItem : items)
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), std::string(pszItem))) << pszItem;
    // An index outside the list is answered with LB_ERR, not with a length of 0.
    EXPECT_EQ(LB_ERR, list.GetTextLen(99));

    struct Case
    {
        // "上证" shows the difference between the two searches: it is no complete item, so the exact
        // one fails, while the prefix one finds 上证指数.
        const char* pszFind;
        bool bExact;
        const char* pszFound;
    } cases[] = {
        {"上证指数", true, "上证指数"}, {"上证", true, NULL},      {"上证", false, "上证指数"},
        {"上海", false, "上海期货"},    {"深", false, "深证成指"}, {"alpha", true, "Alpha"}, // case does not matter
        {"北京", false, NULL},
    };
    for (const Case& c : cases)
    {
        // Starting after -1 searches from the first item on.
        int nFound = c.bExact ? list.FindStringExact(-1, c.pszFind) : list.FindString(-1, c.pszFind);
        if (c.pszFound == NULL)
        {
            EXPECT_EQ(LB_ERR, nFound) << c.pszFind;
            // Nothing was found, so there is no item whose text and data could be compared.
            continue;
        }
        ASSERT_NE(LB_ERR, nFound) << c.pszFind;
        CString strText;
        list.GetText(nFound, strText);
        EXPECT_EQ(c.pszFound, Bytes(strText)) << c.pszFind;
        EXPECT_EQ((DWORD_PTR)(1000 + nFound), list.GetItemData(nFound));
    }

    // SelectString finds by prefix and selects in one step, so its result must equal the current
    // selection.
    int nSelected = list.SelectString(-1, "大连");
    ASSERT_NE(LB_ERR, nSelected);
    EXPECT_EQ(nSelected, list.GetCurSel());
    CString strSelected;
    list.GetText(list.GetCurSel(), strSelected);
    EXPECT_EQ("大连商品", Bytes(strSelected));

    // Deleting keeps the others' data.
    DWORD_PTR dwLast = list.GetItemData(4);
    // DeleteString returns the number of items left. The former item 4 moves up to index 3 and
    // must bring its data along.
    EXPECT_EQ(4, list.DeleteString(0));
    EXPECT_EQ(dwLast, list.GetItemData(3));
    list.ResetContent();
    EXPECT_EQ(0, list.GetCount());
}

TEST_F(ControlsTest, MultiSelectListBox)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_EXTENDEDSEL | LBS_HASSTRINGS, Place(5, 5, 150, 150), &m_host, kListId));
    for (int i = 0; i < 6; i++)
    {
        CString strItem;
        strItem.Format("商品%d", i);
        // Index -1 appends at the end, also in a sorted list, so 商品0 to 商品5 get the indexes 0 to
        // 5.
        list.InsertString(-1, strItem);
    }
    // Both ends belong to the range: 1, 2 and 3 are selected, and with item 5 that makes four.
    list.SelItemRange(TRUE, 1, 3);
    list.SetSel(5, TRUE);
    EXPECT_EQ(4, list.GetSelCount());
    // More room than needed: GetSelItems returns how many entries it filled, in rising order.
    int selected[8] = {};
    ASSERT_EQ(4, list.GetSelItems(8, selected));
    EXPECT_EQ(1, selected[0]);
    EXPECT_EQ(2, selected[1]);
    EXPECT_EQ(3, selected[2]);
    EXPECT_EQ(5, selected[3]);
    // Clears 2 and 3, so 1 and 5 remain.
    list.SelItemRange(FALSE, 2, 3);
    EXPECT_EQ(2, list.GetSelCount());
    EXPECT_GT(list.GetSel(1), 0);
    EXPECT_EQ(0, list.GetSel(2));
    EXPECT_EQ(2, list.InsertString(2, "插入"));
    CString strText;
    list.GetText(2, strText);
    EXPECT_EQ("插入", Bytes(strText));
}

namespace
{
// An owner-drawn list box without texts: the item data is a colour; items
// are sorted by CompareItem and drawn (recorded) by DrawItem.
class CColorList : public CListBox
{
public:
    // The records the drawing test reads back. They grow with each callback and are emptied by
    // nobody but the test itself.
    std::vector<DRAWITEMSTRUCT> m_draws;
    std::vector<DWORD_PTR> m_deleted;
    int m_nCompares = 0;
    int m_nMeasures = 0;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_draws.push_back(*lpDrawItemStruct);
        // itemID is unsigned and comes as -1 when there is no item to draw, for example for the
        // focus of an empty list. The cast makes that visible; the item data would mean nothing
        // then.
        if ((int)lpDrawItemStruct->itemID < 0)
            return;
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, (COLORREF)lpDrawItemStruct->itemData);
    }
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        m_nMeasures++;
        // The canvas check relies on this height to find the middle of each item.
        lpMeasureItemStruct->itemHeight = 20;
    }
    // Orders two items by the sum of their colour components and answers -1, 0 or 1. Red has 255
    // and RGB(0, 255, 255) has 510, so red comes first.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override
    {
        m_nCompares++;
        COLORREF cr1 = (COLORREF)lpCompareItemStruct->itemData1;
        COLORREF cr2 = (COLORREF)lpCompareItemStruct->itemData2;
        int nSum1 = GetRValue(cr1) + GetGValue(cr1) + GetBValue(cr1);
        int nSum2 = GetRValue(cr2) + GetGValue(cr2) + GetBValue(cr2);
        return nSum1 < nSum2 ? -1 : nSum1 > nSum2 ? 1 : 0;
    }
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override
    {
        m_deleted.push_back(lpDeleteItemStruct->itemData);
    }
};
}

TEST_F(ControlsTest, OwnerDrawnListBoxGetsItsItemDataInEveryCallback)
{
    CColorList list;
    // LBS_HASSTRINGS is left out: the control then stores the pointer given to AddString as item
    // data and asks CompareItem for the order.
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, Place(5, 5, 100, 100), &m_host, kListId));
    // The fixed height is asked while the control is created.
    EXPECT_GE(list.m_nMeasures, 1);
    EXPECT_EQ(20, list.GetItemHeight(0));

    const COLORREF colors[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 255)};
    // The colour travels in place of a text pointer, so the class must pass it on unread. Black is
    // even the value 0, which looks like a null pointer.
    for (COLORREF cr : colors)
        ASSERT_GE(list.AddString((LPCTSTR)(DWORD_PTR)cr), 0);
    EXPECT_GT(list.m_nCompares, 0);
    // Sorted by the sum of the components.
    const COLORREF sorted[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ((DWORD_PTR)sorted[i], list.GetItemData(i)) << i;
    // Without texts a search looks for the item data itself.
    EXPECT_EQ(1, list.FindStringExact(-1, (LPCTSTR)(DWORD_PTR)RGB(255, 0, 0)));

    // The background is none of the item colours, so an item that was not drawn cannot pass the
    // pixel check.
    CDibCanvas canvas(100, 100, RGB(1, 2, 3));
    list.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    // At least four, because a list may also ask for drawings that belong to no item; the loop
    // skips those.
    ASSERT_GE(list.m_draws.size(), 4u);
    for (const DRAWITEMSTRUCT& draw : list.m_draws)
    {
        if ((int)draw.itemID < 0)
            continue;
        EXPECT_EQ((UINT)ODT_LISTBOX, draw.CtlType);
        EXPECT_EQ(list.m_hWnd, draw.hwndItem);
        // itemID is the sorted position, so it can index the expected colours directly.
        EXPECT_EQ((DWORD_PTR)sorted[draw.itemID], draw.itemData) << draw.itemID;
    }
    // Item i fills rows [20 i, 20 i + 20) with its colour.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(sorted[i], canvas.Pixel(50, 20 * i + 10)) << i;

    // Three items are left. The first was black, and DeleteItem must still receive its data
    // although the item is on its way out.
    EXPECT_EQ(3, list.DeleteString(0));
    ASSERT_EQ(1u, list.m_deleted.size());
    EXPECT_EQ((DWORD_PTR)RGB(0, 0, 0), list.m_deleted[0]);
}

// ---- Measure requests by control id ---------------------------------------------------------

namespace
{
// An owner-drawn list whose items are as high as it says.
class CHeightList : public CListBox
{
public:
    // The height is fixed per object, so the value that comes back from a request tells which list
    // answered it.
    explicit CHeightList(int nHeight) : m_nHeight(nHeight) {}
    int m_nHeight;
    int m_nMeasures = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        m_nMeasures++;
        lpMeasureItemStruct->itemHeight = (UINT)m_nHeight;
    }
    // Only the measuring matters here, so the items are left unpainted and the drawing of the base
    // class is not reached.
    void DrawItem(LPDRAWITEMSTRUCT) override {}
    // With LBS_OWNERDRAWVARIABLE the system asks for the height of each item as it is added. A
    // list of fixed height asks at creation, which would leave nothing to count afterwards.
    BOOL Make(CWnd* pParent, UINT nID, int x)
    {
        return Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(x, 5, x + 80, 100), pParent,
                      nID);
    }
    // The height the owner measured for a new item.
    int AddAndMeasure()
    {
        // A failed AddString becomes -1, which matches no expected height, instead of being used
        // as an index.
        const int nItem = AddString("国债期货");
        return nItem < 0 ? -1 : GetItemHeight(nItem);
    }
};

// A measure request sent to the owner as the system sends it (the id alone names the control).
MEASUREITEMSTRUCT SendMeasure(CWnd& owner, UINT nID)
{
    // A height of 7 proposed: what no control changes stays.
    MEASUREITEMSTRUCT mis = {ODT_LISTBOX, nID, 0, 0, 7, 0};
    // Sent and not posted, so the answer already stands in mis on return. A height still at 7
    // means that no control took the request.
    owner.SendMessage(WM_MEASUREITEM, nID, (LPARAM)&mis);
    return mis;
}
} // namespace

// The owner hands each measure request to the control of its id, also after the
// control of an id was made again, renumbered or moved to another parent, and
// never to a grandchild or a control of another owner.
TEST_F(ControlsTest, MeasureRequestsReachTheControlOfTheirId)
{
    const UINT kFirst = 3101, kSecond = 3102, kRenumbered = 3103;
    // Different heights, so a request that reaches the wrong list is seen in the number.
    CHeightList first(17), second(23);
    ASSERT_TRUE(first.Make(&m_host, kFirst, 5));
    ASSERT_TRUE(second.Make(&m_host, kSecond, 90));
    // Adding to both lists in turn makes the owner change between the ids on each request, so it
    // cannot get by with the control it found last.
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(17, first.AddAndMeasure()) << i;
        EXPECT_EQ(23, second.AddAndMeasure()) << i;
    }
    EXPECT_EQ(3, first.m_nMeasures);
    EXPECT_EQ(3, second.m_nMeasures);

    // The first list made again under its id: the new control measures.
    first.DestroyWindow();
    // A different object under the same id. Its own counter starts at 0 and that of the old object
    // must stay at 3, which shows that the owner does not hold on to the destroyed one.
    CHeightList again(31);
    ASSERT_TRUE(again.Make(&m_host, kFirst, 5));
    EXPECT_EQ(31, again.AddAndMeasure());
    EXPECT_EQ(1, again.m_nMeasures);
    EXPECT_EQ(3, first.m_nMeasures);

    // Renumbered: its old id reaches nothing, its new one reaches it.
    second.SetDlgCtrlID((int)kRenumbered);
    // The request for the old id finds no child, so the proposed 7 and the count of 3 both stay as
    // they were.
    MEASUREITEMSTRUCT mis = SendMeasure(m_host, kSecond);
    EXPECT_EQ(7u, mis.itemHeight);
    EXPECT_EQ(3, second.m_nMeasures);
    mis = SendMeasure(m_host, kRenumbered);
    EXPECT_EQ(23u, mis.itemHeight);
    EXPECT_EQ(4, second.m_nMeasures);

    // Moved under another window of the host: a grandchild is not the host's control,
    // and the window it moved to hands it its requests.
    ControlTest::CHostWnd inner;
    ASSERT_TRUE(inner.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 120, 200, 220), &m_host, 3110));
    // The list keeps its id and changes its parent. The host must stop answering for it, and
    // inner, which has never been asked before, must find it.
    second.SetParent(&inner);
    mis = SendMeasure(m_host, kRenumbered);
    EXPECT_EQ(7u, mis.itemHeight);
    EXPECT_EQ(4, second.m_nMeasures);
    mis = SendMeasure(inner, kRenumbered);
    EXPECT_EQ(23u, mis.itemHeight);
    EXPECT_EQ(5, second.m_nMeasures);
    // The list goes before inner, the window it now sits in.
    second.DestroyWindow();
    inner.DestroyWindow();
    again.DestroyWindow();
}

// The child found by id is the one ::GetDlgItem finds, whatever was looked up before.
TEST_F(ControlsTest, ChildrenFoundByIdAreTheDialogItems)
{
    CStatic a, b, nested;
    ASSERT_TRUE(a.Create("甲", WS_CHILD | WS_VISIBLE, Place(5, 5, 50, 20), &m_host, 3201));
    ASSERT_TRUE(b.Create("乙", WS_CHILD | WS_VISIBLE, Place(5, 30, 50, 20), &m_host, 3202));
    // A child of a and therefore a grandchild of the host, which GetDlgItem on the host does not
    // find.
    ASSERT_TRUE(nested.Create("丙", WS_CHILD | WS_VISIBLE, Place(1, 1, 20, 10), &a, 3203));
    // The second round repeats the questions after each id has been looked up once, so a
    // remembered answer, found or not, must still be right.
    for (int nRound = 0; nRound < 2; nRound++)
        for (int nID : {3201, 3202, 3203, 3204, 0})
            EXPECT_EQ(::GetDlgItem(m_host.m_hWnd, nID), AfxFindChildWindow(m_host.m_hWnd, nID)) << nID;
    EXPECT_EQ(nested.m_hWnd, AfxFindChildWindow(a.m_hWnd, 3203));
    // Without a parent window the answer is NULL and not a search elsewhere.
    EXPECT_EQ(NULL, AfxFindChildWindow(NULL, 3201));
    b.DestroyWindow();
    // The id was found before, so this fails if an earlier result outlives its window.
    EXPECT_EQ(NULL, AfxFindChildWindow(m_host.m_hWnd, 3202));
    ASSERT_TRUE(b.Create("丁", WS_CHILD | WS_VISIBLE, Place(5, 30, 50, 20), &m_host, 3202));
    // The new window has the old id, and the lookup must give its handle now although the last
    // answer for this id was NULL.
    EXPECT_EQ(b.m_hWnd, AfxFindChildWindow(m_host.m_hWnd, 3202));
    nested.DestroyWindow();
    a.DestroyWindow();
    b.DestroyWindow();
}

// ---- Check list box -------------------------------------------------------------------------

namespace
{
class CCheckHost : public ControlTest::CHostWnd
{
public:
    // Counts CLBN_CHKCHANGE, the message the list sends when the user changes a check. The map
    // below accepts it from kListId alone.
    int m_nCheckChanges = 0;
    afx_msg void OnCheckChange() { m_nCheckChanges++; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCheckHost, ControlTest::CHostWnd)
    ON_CLBN_CHKCHANGE(kListId, OnCheckChange)
END_MESSAGE_MAP()

class CRecordingCheckList : public CCheckListBox
{
public:
    // Item data as the callbacks receive it. The checks are stored by the class beside the data,
    // and these two lists show whether DeleteItem and DrawItem are still given the program's own
    // value.
    std::vector<DWORD_PTR> m_deleted;
    std::vector<DWORD_PTR> m_drawnData;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override
    {
        m_deleted.push_back(lpDeleteItemStruct->itemData);
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        // A drawing without an item, with itemID -1, carries no data worth recording, but it is
        // still passed on to the base class.
        if ((int)lpDrawItemStruct->itemID >= 0)
            m_drawnData.push_back(lpDrawItemStruct->itemData);
        // The base class does the real drawing; leaving this out would make the list blank.
        CCheckListBox::DrawItem(lpDrawItemStruct);
    }
};

typedef ControlTest::HostedTest<CCheckHost> CheckListTest;
}

TEST_F(CheckListTest, ChecksStayBesideTheProgramsItemData)
{
    CRecordingCheckList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                            Place(5, 5, 200, 150), &m_host, kListId));
    EXPECT_GE(list.GetItemHeight(0), list.CalcMinimumItemHeight());
    const char* items[] = {"显示商品名称", "显示成交量", "显示持仓量"};
    for (int i = 0; i < 3; i++)
    {
        // The list is not sorted, so the index must equal the order of adding; the numbers 500,
        // 501 and 502 rest on that.
        ASSERT_EQ(i, list.AddString(items[i]));
        list.SetItemData(i, 500 + i);
    }
    list.SetCheck(1, BST_CHECKED);
    EXPECT_EQ(BST_UNCHECKED, list.GetCheck(0));
    EXPECT_EQ(BST_CHECKED, list.GetCheck(1));
    // The program's data is untouched by the checks, and the checks by the data.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ((DWORD_PTR)(500 + i), list.GetItemData(i));
    // Now the other direction: new data for an item that is already checked must not reset its
    // check.
    list.SetItemData(1, 777);
    EXPECT_EQ(BST_CHECKED, list.GetCheck(1));
    EXPECT_EQ((DWORD_PTR)777, list.GetItemData(1));
    CString strText;
    list.GetText(1, strText);
    EXPECT_EQ("显示成交量", Bytes(strText));

    // The indeterminate state needs a three-state style.
    list.SetCheck(2, BST_INDETERMINATE);
    // Under the two-state style the request for the third state ends up as checked.
    EXPECT_EQ(BST_CHECKED, list.GetCheck(2));
    list.SetCheckStyle(BS_AUTO3STATE);
    // Set once more after the change of style, because item 2 is merely checked from the step
    // before.
    list.SetCheck(2, BST_INDETERMINATE);
    EXPECT_EQ(BST_INDETERMINATE, list.GetCheck(2));

    list.Enable(0, FALSE);
    EXPECT_FALSE(list.IsEnabled(0));
    EXPECT_TRUE(list.IsEnabled(1));

    // Drawing hands DrawItem the program's data.
    CDibCanvas canvas(200, 150);
    list.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    // One drawing per item. Item 1 shows 777 and no longer 501, as its data was changed above.
    ASSERT_EQ(3u, list.m_drawnData.size());
    EXPECT_EQ((DWORD_PTR)500, list.m_drawnData[0]);
    EXPECT_EQ((DWORD_PTR)777, list.m_drawnData[1]);
    EXPECT_EQ((DWORD_PTR)502, list.m_drawnData[2]);

    // Deleting hands DeleteItem the program's data too.
    list.DeleteString(1);
    ASSERT_EQ(1u, list.m_deleted.size());
    EXPECT_EQ((DWORD_PTR)777, list.m_deleted[0]);
    // The former item 2 has moved up to index 1, and its check state has moved with it.
    EXPECT_EQ(BST_INDETERMINATE, list.GetCheck(1));
    list.ResetContent();
    // One from the single deletion and two from the items still in the list.
    EXPECT_EQ(3u, list.m_deleted.size());
    EXPECT_EQ(0, list.GetCount());
}

TEST_F(CheckListTest, CheckBoxesDrawTheirState)
{
    CCheckListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, Place(5, 5, 120, 100), &m_host,
                            kListId));
    list.AddString("一");
    list.AddString("二");
    list.SetCheck(1, BST_CHECKED);
    // All items share this height, so item n takes the rows from n * nHeight up to (n + 1) *
    // nHeight.
    int nHeight = list.GetItemHeight(0);
    CDibCanvas canvas(120, 100, RGB(1, 2, 3));
    list.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);

    // The checked box holds more dark pixels (the mark) than the empty one.
    auto darkPixels = [&](int nItem)
    {
        // Counts the dark pixels in columns 3 to 12, where the box is drawn, leaving out two rows
        // at the top and bottom of the item. The text further right stays out of the count.
        int nDark = 0;
        for (int y = nItem * nHeight + 2; y < (nItem + 1) * nHeight - 2; y++)
            for (int x = 3; x < 13; x++)
            {
                COLORREF cr = canvas.Pixel(x, y);
                // Dark means that the three components add up to less than 200: black has 0 and
                // RGB(128, 128, 128) has 384, which is not counted.
                if (GetRValue(cr) + GetGValue(cr) + GetBValue(cr) < 200)
                    nDark++;
            }
        return nDark;
    };
    // Comparing the two boxes with a margin of 5 avoids tying the test to the exact look of the
    // mark, which the system's drawing decides.
    EXPECT_GT(darkPixels(1), darkPixels(0) + 5);
}

TEST_F(CheckListTest, ClickOnTheBoxAndSpaceBarToggle)
{
    CCheckListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                            Place(5, 5, 150, 100), &m_host, kListId));
    list.AddString("期货");
    list.AddString("股票");
    int nHeight = list.GetItemHeight(0);

    // On the box: toggles and tells the parent.
    LPARAM lBox = MAKELPARAM(5, nHeight + nHeight / 2);
    // The point is 5 pixels from the left, inside the box, and in the middle of the second item:
    // with a height of 16 that is y = 16 + 8 = 24.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lBox);
    list.SendMessage(WM_LBUTTONUP, 0, lBox);
    EXPECT_EQ(BST_CHECKED, list.GetCheck(1));
    EXPECT_EQ(1, m_host.m_nCheckChanges);
    // A click on the box selects the item as well as toggling it.
    EXPECT_EQ(1, list.GetCurSel());

    // On the text: selects only.
    LPARAM lText = MAKELPARAM(80, nHeight / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lText);
    list.SendMessage(WM_LBUTTONUP, 0, lText);
    EXPECT_EQ(BST_UNCHECKED, list.GetCheck(0));
    EXPECT_EQ(0, list.GetCurSel());
    // The count is still the 1 from the first click, so selecting by the text has sent no check
    // notification.
    EXPECT_EQ(1, m_host.m_nCheckChanges);

    // The space bar toggles the caret's item.
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    // The click on the text has moved the caret to item 0, so the key acts there and not on item
    // 1.
    EXPECT_EQ(BST_CHECKED, list.GetCheck(0));
    EXPECT_EQ(2, m_host.m_nCheckChanges);

    // A disabled item does not react.
    list.Enable(1, FALSE);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lBox);
    list.SendMessage(WM_LBUTTONUP, 0, lBox);
    // Item 1 is checked from the first click. A reaction to this one would have unchecked it and
    // raised the count to 3.
    EXPECT_EQ(BST_CHECKED, list.GetCheck(1));
    EXPECT_EQ(2, m_host.m_nCheckChanges);
}

// ---- Combo box ------------------------------------------------------------------------------

TEST_F(ControlsTest, ComboBoxSearchesWithChinesePrefixes)
{
    // The list part is sorted by the system, so the checks go by text and by the data set per
    // position, not by a fixed order.
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | CBS_AUTOHSCROLL,
                             Place(5, 5, 200, 200), &m_host, kComboId));
    const char* servers[] = {"上海电信", "上海联通", "北京电信", "广州移动", "Test"};
    for (const char* pszServer : servers)
        ASSERT_GE(combo.AddString(pszServer), 0);
    ASSERT_EQ(5, combo.GetCount());
    for (int i = 0; i < combo.GetCount(); i++)
    {
        CString strText;
        combo.GetLBText(i, strText);
        EXPECT_EQ(strText.GetLength(), combo.GetLBTextLen(i));
        // Set after all strings are in, so that the number matches the final position: the item at
        // index n carries 10 * n.
        combo.SetItemData(i, 10 * i);
    }

    struct Case
    {
        const char* pszFind;
        int nMode;
        const char* pszFound;
    } cases[] = {
        // nMode 0: FindString (prefix), 1: FindStringExact, 2: SelectString
        {"上海", 0, "上海电信"}, {"上海联", 0, "上海联通"}, {"北京电信", 1, "北京电信"}, {"北京", 1, NULL},
        {"广州", 2, "广州移动"}, {"test", 1, "Test"},       {"深圳", 0, NULL},           {"深圳", 2, NULL},
    };
    for (const Case& c : cases)
    {
        // One table drives the three searches. They share the start at -1 and the answer CB_ERR
        // for no match, so the checks after this line serve them all.
        int nFound = c.nMode == 0   ? combo.FindString(-1, c.pszFind)
                     : c.nMode == 1 ? combo.FindStringExact(-1, c.pszFind)
                                    : combo.SelectString(-1, c.pszFind);
        if (c.pszFound == NULL)
        {
            EXPECT_EQ(CB_ERR, nFound) << c.pszFind;
            continue;
        }
        ASSERT_NE(CB_ERR, nFound) << c.pszFind;
        CString strText;
        combo.GetLBText(nFound, strText);
        EXPECT_EQ(c.pszFound, Bytes(strText)) << c.pszFind;
        char szBuffer[32] = {};
        // This form copies into the caller's buffer without being told its size; 32 bytes are
        // ample for these names of at most 8.
        EXPECT_EQ(strText.GetLength(), combo.GetLBText(nFound, szBuffer));
        EXPECT_STREQ(c.pszFound, szBuffer);
        EXPECT_EQ((DWORD_PTR)(10 * nFound), combo.GetItemData(nFound));
        if (c.nMode == 2)
        {
            // The chosen item is selected and shown in the edit field.
            EXPECT_EQ(nFound, combo.GetCurSel());
            CString strEdit;
            combo.GetWindowText(strEdit);
            EXPECT_EQ(c.pszFound, Bytes(strEdit));
        }
    }
    // The search goes on after nStartAfter and wraps around.
    int nFirst = combo.FindString(-1, "上海");
    // Two items begin with 上海. Searching on from the first must give the other one, and from there
    // the search passes the end of the list and comes back to the first.
    int nSecond = combo.FindString(nFirst, "上海");
    EXPECT_NE(nFirst, nSecond);
    EXPECT_EQ(nFirst, combo.FindString(nSecond, "上海"));
    // An index that does not exist is answered with CB_ERR.
    EXPECT_EQ(CB_ERR, combo.GetLBTextLen(42));
}

TEST_F(ControlsTest, ComboBoxEditSelectionInBytes)
{
    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, Place(5, 5, 200, 200), &m_host, kComboId));
    combo.SetWindowText("代码600000");
    // "代码600000" has 4 + 6 = 10 bytes, so 4 to 7 selects "600". Counted in characters the digits
    // would start at 2.
    EXPECT_TRUE(combo.SetEditSel(4, 7));
    DWORD dwSel = combo.GetEditSel();
    EXPECT_EQ(4, (int)LOWORD(dwSel));
    EXPECT_EQ(7, (int)HIWORD(dwSel));
    // An end of -1 means up to the end of the text, which is reported back as byte 10.
    combo.SetEditSel(0, -1);
    dwSel = combo.GetEditSel();
    EXPECT_EQ(0, (int)LOWORD(dwSel));
    EXPECT_EQ(10, (int)HIWORD(dwSel));
    combo.LimitText(6);
    COMBOBOXINFO info = {};
    // hwndItem is the edit field inside the combo box. Asking it directly shows that the limit has
    // arrived where the user types.
    ASSERT_TRUE(combo.GetComboBoxInfo(&info));
    EXPECT_EQ(6, (int)::SendMessageW(info.hwndItem, EM_GETLIMITTEXT, 0, 0));
    combo.SetCurSel(-1);
    EXPECT_EQ(CB_ERR, combo.GetCurSel());
}

namespace
{
// An owner-drawn combo box of colours (no texts), like a line-style picker.
class CColorCombo : public CComboBox
{
public:
    // Records of the callbacks, as in CColorList; here too the item data is the colour itself.
    std::vector<DRAWITEMSTRUCT> m_draws;
    std::vector<DWORD_PTR> m_deleted;
    int m_nCompares = 0;
    int m_nMeasures = 0;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override
    {
        m_deleted.push_back(lpDeleteItemStruct->itemData);
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_draws.push_back(*lpDrawItemStruct);
        // The combo may ask for its field to be drawn with nothing selected. itemID is then -1 and
        // the item data must not be taken for a colour.
        if ((int)lpDrawItemStruct->itemID >= 0)
        {
            CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
            pDC->FillSolidRect(&lpDrawItemStruct->rcItem, (COLORREF)lpDrawItemStruct->itemData);
        }
    }
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        m_nMeasures++;
        lpMeasureItemStruct->itemHeight = 20;
    }
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override
    {
        m_nCompares++;
        // The sign decides the order, so a plain difference of the red parts is enough; they lie
        // between 0 and 255 and cannot overflow.
        return (int)GetRValue((COLORREF)lpCompareItemStruct->itemData1) -
               (int)GetRValue((COLORREF)lpCompareItemStruct->itemData2);
    }
};
}

TEST_F(ShownControlsTest, OwnerDrawnComboBoxDrawsTheSelectedItemsData)
{
    CColorCombo combo;
    // Without CBS_HASSTRINGS the values given to AddString are kept as item data and sorted
    // through CompareItem.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT,
                             Place(5, 5, 120, 200), &m_host, kComboId));
    // The heights are asked while the control is created.
    EXPECT_GE(combo.m_nMeasures, 1);
    EXPECT_EQ(20, combo.GetItemHeight(0));
    const COLORREF colors[] = {RGB(200, 0, 0), RGB(50, 0, 0), RGB(120, 0, 0)};
    for (COLORREF cr : colors)
        combo.AddString((LPCTSTR)(DWORD_PTR)cr);
    EXPECT_GT(combo.m_nCompares, 0);
    // Added as 200, 50, 120 and sorted by red to 50, 120, 200.
    EXPECT_EQ((DWORD_PTR)RGB(50, 0, 0), combo.GetItemData(0));
    EXPECT_EQ((DWORD_PTR)RGB(120, 0, 0), combo.GetItemData(1));
    EXPECT_EQ((DWORD_PTR)RGB(200, 0, 0), combo.GetItemData(2));

    combo.SetCurSel(1);
    CRect rect;
    combo.GetClientRect(&rect);
    CDibCanvas canvas(rect.Width(), rect.Height());
    // The window is visible, so drawings may already have been recorded; only those of the print
    // request are wanted.
    combo.m_draws.clear();
    combo.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    bool bDrewSelection = false;
    for (const DRAWITEMSTRUCT& draw : combo.m_draws)
    {
        EXPECT_EQ((UINT)ODT_COMBOBOX, draw.CtlType);
        EXPECT_EQ((UINT)kComboId, draw.CtlID);
        // Item 1 was selected, so the drawing of the closed box must name it and carry its colour.
        if (draw.itemID == 1)
        {
            EXPECT_EQ((DWORD_PTR)RGB(120, 0, 0), draw.itemData);
            bDrewSelection = true;
        }
    }
    EXPECT_TRUE(bDrewSelection);
    // Some pixels are enough here, as the frame and the drop-down button take part of the area.
    EXPECT_GT(canvas.CountColor(RGB(120, 0, 0)), 0);

    // Two items remain. Index 2 was the last in sorted order, so the deleted data must be RGB(200,
    // 0, 0).
    EXPECT_EQ(2, combo.DeleteString(2));
    EXPECT_EQ(std::vector<DWORD_PTR>({(DWORD_PTR)RGB(200, 0, 0)}), combo.m_deleted);
}

// ---- Scroll bar, spin, progress, slider -----------------------------------------------------

TEST_F(ControlsTest, ScrollBarRangePositionAndLimit)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, Place(5, 5, 200, 16), &m_host, kScrollId));
    bar.SetScrollRange(0, 100);
    int nMin = -1, nMax = -1;
    bar.GetScrollRange(&nMin, &nMax);
    EXPECT_EQ(0, nMin);
    EXPECT_EQ(100, nMax);
    // SetScrollPos returns the position before the change.
    EXPECT_EQ(0, bar.SetScrollPos(40));
    EXPECT_EQ(40, bar.GetScrollPos());
    SCROLLINFO info = {};
    // Just the page is set; the range of 0 to 100 must stay, which the last check confirms.
    info.fMask = SIF_PAGE;
    info.nPage = 11;
    EXPECT_TRUE(bar.SetScrollInfo(&info));
    // The last position that still shows a full page is nMax - nPage + 1 = 100 - 11 + 1 = 90, and
    // setting 200 is cut to it.
    EXPECT_EQ(90, bar.GetScrollLimit());
    bar.SetScrollPos(200);
    EXPECT_EQ(90, bar.GetScrollPos());
    SCROLLINFO got = {};
    ASSERT_TRUE(bar.GetScrollInfo(&got));
    EXPECT_EQ(11u, got.nPage);
    EXPECT_EQ(100, got.nMax);
}

TEST_F(ControlsTest, SpinShowsItsPositionInTheBuddy)
{
    CEdit buddy;
    ASSERT_TRUE(
        buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, Place(5, 5, 80, 22), &m_host, kEditId));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT writes the position into the buddy, UDS_ARROWKEYS lets the arrow keys
    // pressed there move it, and UDS_NOTHOUSANDS keeps 150000 free of separators in the text
    // compared below.
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                            Place(0, 0, 16, 22), &m_host, kSpinId));
    // SetBuddy returns the previous buddy, and there was none.
    EXPECT_EQ((CWnd*)NULL, spin.SetBuddy(&buddy));
    EXPECT_EQ(buddy.m_hWnd, spin.GetBuddy()->GetSafeHwnd());

    spin.SetRange(-10, 100);
    int nLower = 0, nUpper = 0;
    spin.GetRange(nLower, nUpper);
    EXPECT_EQ(-10, nLower);
    EXPECT_EQ(100, nUpper);
    // The packed form has the upper limit in the low word and the lower one in the high word.
    EXPECT_EQ(MAKELONG(100, -10), (LONG)spin.GetRange());

    struct Case
    {
        // A value outside the range is held at its nearest end, in the control as well as in the
        // buddy: 250 becomes 100.
        int nSet;
        int nExpected;
        const wchar_t* pszBuddy;
    } cases[] = {
        {42, 42, L"42"}, {-7, -7, L"-7"}, {0, 0, L"0"}, {100, 100, L"100"}, {250, 100, L"100"},
    };
    for (const Case& c : cases)
    {
        spin.SetPos32(c.nSet);
        EXPECT_EQ(c.nExpected, spin.GetPos32()) << c.nSet;
        EXPECT_EQ(c.pszBuddy, Wide(buddy.m_hWnd)) << c.nSet;
    }
    // The old position is returned; it is the 100 left by the last row of the table.
    EXPECT_EQ(100, spin.SetPos(5));
    // The low word is a signed 16-bit position, hence the cast to short. The high word, checked
    // next, is nonzero if the position could not be read.
    EXPECT_EQ(5, (short)LOWORD(spin.GetPos()));
    EXPECT_EQ(0, HIWORD(spin.GetPos()));

    // The arrow keys in the buddy step the position.
    spin.SetPos32(42);
    buddy.SendMessage(WM_KEYDOWN, VK_UP, 0);
    buddy.SendMessage(WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(43, spin.GetPos32());
    EXPECT_EQ(L"43", Wide(buddy.m_hWnd));

    // The position is read back from what the user typed.
    buddy.SetWindowText("77");
    // Starts as TRUE so that the FALSE below must have been written by the call.
    BOOL bError = TRUE;
    EXPECT_EQ(77, spin.GetPos32(&bError));
    EXPECT_FALSE(bError);

    // These limits do not fit into 16 bits, so they need the 32-bit calls throughout.
    spin.SetRange32(-100000, 200000);
    spin.GetRange32(nLower, nUpper);
    EXPECT_EQ(-100000, nLower);
    EXPECT_EQ(200000, nUpper);
    spin.SetPos32(150000);
    EXPECT_EQ(L"150000", Wide(buddy.m_hWnd));

    // SetBase returns the old base, decimal by default.
    EXPECT_EQ(10, spin.SetBase(16));
    EXPECT_EQ(16u, spin.GetBase());
    // Each entry is a delay in seconds and the step used from then on: 1 at once and 5 after two
    // seconds.
    UDACCEL accel[2] = {{0, 1}, {2, 5}};
    EXPECT_TRUE(spin.SetAccel(2, accel));
    UDACCEL got[2] = {};
    EXPECT_EQ(2u, spin.GetAccel(2, got));
    EXPECT_EQ(5u, got[1].nInc);
}

TEST_F(ControlsTest, ProgressAndSliderPositions)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, Place(5, 5, 200, 16), &m_host, kProgressId));
    progress.SetRange32(0, 1000);
    int nLower = -1, nUpper = -1;
    progress.GetRange(nLower, nUpper);
    EXPECT_EQ(0, nLower);
    EXPECT_EQ(1000, nUpper);
    // SetPos, SetStep, StepIt and OffsetPos all return the value from before the call, so each is
    // followed by a separate check of the new one. The 10 below is the default step.
    EXPECT_EQ(0, progress.SetPos(300));
    EXPECT_EQ(300, progress.GetPos());
    EXPECT_EQ(10, progress.SetStep(25));
    EXPECT_EQ(300, progress.StepIt());
    EXPECT_EQ(325, progress.GetPos());
    EXPECT_EQ(325, progress.OffsetPos(-25));
    EXPECT_EQ(300, progress.GetPos());
    // The position of 300 lies outside the new range and is pulled to its upper end.
    progress.SetRange(0, 100);
    EXPECT_EQ(100, progress.GetPos());

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_AUTOTICKS | TBS_ENABLESELRANGE,
                              Place(5, 30, 200, 30), &m_host, kSliderId));
    slider.SetRange(-50, 50, TRUE);
    EXPECT_EQ(-50, slider.GetRangeMin());
    EXPECT_EQ(50, slider.GetRangeMax());
    struct Case
    {
        // Positions outside -50 to 50 are held at the nearer end: 80 becomes 50 and -99 becomes
        // -50.
        int nSet;
        int nExpected;
    } cases[] = {{10, 10}, {-50, -50}, {80, 50}, {-99, -50}};
    for (const Case& c : cases)
    {
        slider.SetPos(c.nSet);
        EXPECT_EQ(c.nExpected, slider.GetPos()) << c.nSet;
    }
    // Returns the old line size, which is 1 by default.
    EXPECT_EQ(1, slider.SetLineSize(5));
    EXPECT_EQ(5, slider.GetLineSize());
    // A selection can be set because the slider was created with TBS_ENABLESELRANGE.
    slider.SetSelection(-10, 20);
    int nMin = 0, nMax = 0;
    slider.GetSelection(nMin, nMax);
    EXPECT_EQ(-10, nMin);
    EXPECT_EQ(20, nMax);
}

// ---- Date and time --------------------------------------------------------------------------

TEST_F(ControlsTest, DateTimeRoundTrips)
{
    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT | DTS_SHOWNONE, Place(5, 5, 200, 24), &m_host,
                            kDateId));
    // A leap day and the last second of a year, where a slip in converting the fields would carry
    // into another day.
    const CTime times[] = {CTime(2024, 2, 29, 13, 45, 30), CTime(1999, 12, 31, 23, 59, 59), CTime(2008, 8, 8, 8, 8, 8)};
    for (const CTime& time : times)
    {
        ASSERT_TRUE(date.SetTime(time));
        CTime got;
        EXPECT_EQ((DWORD)GDT_VALID, date.GetTime(got));
        EXPECT_EQ(time.GetTime(), got.GetTime());
        SYSTEMTIME st = {};
        EXPECT_EQ((DWORD)GDT_VALID, date.GetTime(&st));
        EXPECT_EQ(time.GetYear(), st.wYear);
        EXPECT_EQ(time.GetMonth(), st.wMonth);
        EXPECT_EQ(time.GetDay(), st.wDay);
        // The control shows the date alone, yet it must keep the time of day as well.
        EXPECT_EQ(time.GetHour(), st.wHour);
    }

    // The fields run year, month, day of week, day, hour and minute. The day of week is passed as
    // 0 and the date is taken from the others.
    SYSTEMTIME st = {2010, 5, 0, 17, 9, 30, 0, 0};
    ASSERT_TRUE(date.SetTime(&st));
    CTime got;
    ASSERT_EQ((DWORD)GDT_VALID, date.GetTime(got));
    EXPECT_EQ(CTime(2010, 5, 17, 9, 30, 0).GetTime(), got.GetTime());

    // No date (DTS_SHOWNONE): GetTime leaves the time alone.
    EXPECT_TRUE(date.SetTime((const CTime*)NULL));
    // A known value that must still be there after the call, since GDT_NONE brings no time with
    // it.
    CTime untouched(2001, 1, 1, 0, 0, 0);
    EXPECT_EQ((DWORD)GDT_NONE, date.GetTime(untouched));
    EXPECT_EQ(CTime(2001, 1, 1, 0, 0, 0).GetTime(), untouched.GetTime());

    // Range: both ends, then the lower one only.
    CTime lower(2000, 1, 1, 0, 0, 0), upper(2030, 12, 31, 0, 0, 0);
    ASSERT_TRUE(date.SetRange(&lower, &upper));
    CTime gotLower, gotUpper;
    EXPECT_EQ((DWORD)(GDTR_MIN | GDTR_MAX), date.GetRange(&gotLower, &gotUpper));
    EXPECT_EQ(lower.GetTime(), gotLower.GetTime());
    EXPECT_EQ(upper.GetTime(), gotUpper.GetTime());
    ASSERT_TRUE(date.SetRange(&lower, NULL));
    // The result tells which limits exist. With GDTR_MAX missing there is no upper one, so
    // gotUpper is not looked at.
    EXPECT_EQ((DWORD)GDTR_MIN, date.GetRange(&gotLower, &gotUpper));

    // The characters in single quotes are literal text in the format; they have to reach the
    // control converted from GBK. NULL goes back to the default format.
    EXPECT_TRUE(date.SetFormat("yyyy'年'MM'月'dd'日'"));
    EXPECT_TRUE(date.SetFormat(NULL));
}

// ---- Tooltip --------------------------------------------------------------------------------

namespace
{
class CTipHost : public ControlTest::CHostWnd
{
public:
    // What the notification handler has seen and the switch for how it answers: through the
    // pointer or through the text field inside the structure.
    int m_nAsked = 0;
    UINT_PTR m_nAskedId = 0;
    bool m_bUsePointer = false;
    afx_msg void OnNeedText(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // The handler works with the narrow structure, so the class has to translate the control's
        // wide request before the call and the GBK answer after it.
        NMTTDISPINFO* pInfo = (NMTTDISPINFO*)pNMHDR;
        m_nAsked++;
        m_nAskedId = pNMHDR->idFrom;
        // The pointer may outlive the handler because it names a string literal. The other branch
        // copies into szText, a small fixed array, and so suits short texts.
        if (m_bUsePointer)
            pInfo->lpszText = (LPTSTR) "指针给出的较长提示文字";
        else
            strcpy(pInfo->szText, "回调提示");
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Answers for tool 7 alone, the id used in the callback test.
BEGIN_MESSAGE_MAP(CTipHost, ControlTest::CHostWnd)
    ON_NOTIFY(TTN_GETDISPINFO, 7, OnNeedText)
END_MESSAGE_MAP()

typedef ControlTest::HostedTest<CTipHost> ToolTipTest;
}

TEST_F(ToolTipTest, ToolsKeepGbkTexts)
{
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&m_host, TTS_ALWAYSTIP));
    CRect rect(0, 0, 50, 20);
    ASSERT_TRUE(tips.AddTool(&m_host, "第一个标签的完整标题", &rect, 1));
    // The text is given as the id of a string resource; reading it back below must give the string
    // itself.
    ASSERT_TRUE(tips.AddTool(&m_host, IDS_CTL_TIP, &rect, 2));
    EXPECT_EQ(2, tips.GetToolCount());

    CString strText;
    tips.GetText(strText, &m_host, 1);
    EXPECT_EQ("第一个标签的完整标题", Bytes(strText));
    tips.GetText(strText, &m_host, 2);
    EXPECT_EQ("资源提示", Bytes(strText));

    // The tool is named by its window and id together, here and in the calls that follow.
    tips.UpdateTipText("新的提示", &m_host, 1);
    tips.GetText(strText, &m_host, 1);
    EXPECT_EQ("新的提示", Bytes(strText));

    TOOLINFO info = {};
    // The information is read back before and after the rectangle is moved, so a change that
    // touched just the class and not the control would be noticed.
    ASSERT_TRUE(tips.GetToolInfo(&info, &m_host, 1));
    EXPECT_EQ(m_host.m_hWnd, info.hwnd);
    EXPECT_EQ((UINT_PTR)1, info.uId);
    EXPECT_EQ(CRect(0, 0, 50, 20), CRect(info.rect));
    CRect moved(10, 10, 90, 30);
    tips.SetToolRect(&m_host, 1, &moved);
    ASSERT_TRUE(tips.GetToolInfo(&info, &m_host, 1));
    EXPECT_EQ(moved, CRect(info.rect));

    tips.SetMaxTipWidth(400);
    EXPECT_EQ(400, tips.GetMaxTipWidth());
    tips.Activate(TRUE);
    // A mouse message made by hand, as a window would relay it to let the tooltip follow the
    // mouse.
    MSG msg = {m_host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)};
    tips.RelayEvent(&msg);
    tips.DelTool(&m_host, 2);
    EXPECT_EQ(1, tips.GetToolCount());
}

TEST_F(ToolTipTest, CallbackTextComesFromTheNarrowNotification)
{
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&m_host));
    CRect rect(0, 0, 50, 20);
    // LPSTR_TEXTCALLBACK stores no text. The control asks the host whenever it needs one.
    ASSERT_TRUE(tips.AddTool(&m_host, LPSTR_TEXTCALLBACK, &rect, 7));

    CString strText;
    tips.GetText(strText, &m_host, 7);
    // At least one request; the control is free to ask more than once for the same text.
    EXPECT_GE(m_host.m_nAsked, 1);
    EXPECT_EQ((UINT_PTR)7, m_host.m_nAskedId);
    EXPECT_EQ("回调提示", Bytes(strText));

    m_host.m_bUsePointer = true;
    // The same tool must now give the other text, so the first answer must not have been kept.
    tips.GetText(strText, &m_host, 7);
    EXPECT_EQ("指针给出的较长提示文字", Bytes(strText));
}

// ---- Rich edit ------------------------------------------------------------------------------

namespace
{
// Memory behind the stream callbacks. m_bytes is filled when streaming out and read when streaming
// in, and m_nRead marks how far reading has come between calls.
struct StreamBuffer
{
    std::string m_bytes;
    size_t m_nRead = 0;
};

// Called once for each block, so the bytes are appended. Reporting all of cb as written and
// returning 0 tells the control to go on.
DWORD CALLBACK StreamOutToBuffer(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb)
{
    StreamBuffer* pBuffer = (StreamBuffer*)dwCookie;
    pBuffer->m_bytes.append((const char*)pbBuff, cb);
    *pcb = cb;
    return 0;
}

// Hands out the next block, no more than is left and no more than fits. The 14 bytes used below
// would go out as 10, 4 and 0 if cb were 10; the 0 tells the control that the stream has ended.
DWORD CALLBACK StreamInFromBuffer(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb)
{
    StreamBuffer* pBuffer = (StreamBuffer*)dwCookie;
    size_t nLeft = pBuffer->m_bytes.size() - pBuffer->m_nRead;
    size_t nCopy = nLeft < (size_t)cb ? nLeft : (size_t)cb;
    memcpy(pbBuff, pBuffer->m_bytes.data() + pBuffer->m_nRead, nCopy);
    // Must move on by what was copied, or the control would get the same bytes again and never
    // reach the end.
    pBuffer->m_nRead += nCopy;
    *pcb = (LONG)nCopy;
    return 0;
}
}

TEST_F(ControlsTest, RichEditTextRoundTrips)
{
    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
                            Place(5, 5, 300, 150), &m_host, kRichId));
    rich.SetWindowText("风险提示：期货交易有风险");
    CString strText;
    rich.GetWindowText(strText);
    EXPECT_EQ("风险提示：期货交易有风险", Bytes(strText));
    // Twelve characters of two bytes each; the length counts GBK bytes, unlike the positions
    // below.
    EXPECT_EQ(24, rich.GetTextLength());

    // Positions count characters.
    rich.SetSel(0, 4);
    EXPECT_EQ("风险提示", Bytes(rich.GetSelText()));
    long nStart = -1, nEnd = -1;
    rich.GetSel(nStart, nEnd);
    EXPECT_EQ(0, nStart);
    EXPECT_EQ(4, nEnd);
    rich.ReplaceSel("注意");
    rich.GetWindowText(strText);
    EXPECT_EQ("注意：期货交易有风险", Bytes(strText));
    CString strRange;
    // After the replacement 期 and 货 are characters 3 and 4. The range is given in characters,
    // while the returned 4 counts bytes.
    EXPECT_EQ(4, rich.GetTextRange(3, 5, strRange));
    EXPECT_EQ("期货", Bytes(strRange));

    FINDTEXTEX find = {};
    find.chrg.cpMin = 0;
    // -1 searches to the end of the text. 交 is character 5, so the match runs from 5 to 7, with 7
    // just behind it.
    find.chrg.cpMax = -1;
    find.lpstrText = (LPSTR) "交易";
    EXPECT_EQ(5, rich.FindText(FR_DOWN, &find));
    EXPECT_EQ(5, find.chrgText.cpMin);
    EXPECT_EQ(7, find.chrgText.cpMax);

    // Plain text streams out and in as GBK bytes.
    StreamBuffer out;
    // The cookie carries the address of the buffer to the callback, so the buffer must live until
    // StreamOut returns.
    EDITSTREAM es = {(DWORD_PTR)&out, 0, StreamOutToBuffer};
    rich.StreamOut(SF_TEXT, es);
    EXPECT_EQ("注意：期货交易有风险", out.m_bytes);

    StreamBuffer in;
    in.m_bytes = "第一行\r\n第二行";
    EDITSTREAM esIn = {(DWORD_PTR)&in, 0, StreamInFromBuffer};
    rich.StreamIn(SF_TEXT, esIn);
    EXPECT_EQ(2, rich.GetLineCount());
    // A line may come with the control's paragraph mark.
    for (int nLine = 0; nLine < 2; nLine++)
    {
        char szLine[32] = {};
        // One byte less than the array is offered, so the zero from the initialisation stays
        // behind the text.
        int nCopied = rich.GetLine(nLine, szLine, sizeof(szLine) - 1);
        // A failed copy must not turn into a huge length when it is converted to an unsigned size.
        std::string strLine(szLine, nCopied > 0 ? nCopied : 0);
        while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == '\n'))
            strLine.pop_back();
        EXPECT_EQ(nLine == 0 ? "第一行" : "第二行", strLine);
    }
    // A fresh buffer, since the callback appends and the first one still holds the earlier text.
    StreamBuffer again;
    EDITSTREAM esAgain = {(DWORD_PTR)&again, 0, StreamOutToBuffer};
    rich.StreamOut(SF_TEXT, esAgain);
    EXPECT_EQ("第一行\r\n第二行", again.m_bytes);

    // Face names are GBK too.
    CHARFORMAT cf = {};
    // The control tells the version of the structure by its size, and the mask below says which
    // fields are meant; a field without its bit is ignored.
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_FACE | CFM_COLOR | CFM_BOLD;
    strcpy(cf.szFaceName, "宋体");
    cf.crTextColor = RGB(200, 0, 0);
    cf.dwEffects = CFE_BOLD;
    EXPECT_TRUE(rich.SetDefaultCharFormat(cf));
    CHARFORMAT got = {};
    got.cbSize = sizeof(got);
    got.dwMask = CFM_FACE | CFM_COLOR | CFM_BOLD;
    rich.GetDefaultCharFormat(got);
    EXPECT_STREQ("宋体", got.szFaceName);
    EXPECT_EQ(RGB(200, 0, 0), got.crTextColor);
    EXPECT_NE(0u, got.dwEffects & CFE_BOLD);

    rich.SetBackgroundColor(FALSE, RGB(0, 0, 0));
    // The call returns the colour set just before. TRUE switches to the system colour, and the 0
    // has no meaning then.
    EXPECT_EQ(RGB(0, 0, 0), rich.SetBackgroundColor(TRUE, 0));
    rich.LineScroll(1);
    rich.SetReadOnly(TRUE);
    EXPECT_NE(0u, rich.GetStyle() & ES_READONLY);
}

// ---- Tab control ----------------------------------------------------------------------------

TEST_F(ControlsTest, TabTextsAndSelection)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, Place(5, 5, 300, 100), &m_host, kTabId));
    const char* captions[] = {"行情", "分时图", "K线图"};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(i, tabs.InsertItem(i, captions[i]));
    EXPECT_EQ(3, tabs.GetItemCount());
    for (int i = 0; i < 3; i++)
    {
        char szText[32] = {};
        // When reading, the caller supplies the buffer, and cchTextMax limits what may be written.
        // It is in bytes here, so a Chinese character takes two.
        TCITEM item = {};
        item.mask = TCIF_TEXT;
        item.pszText = szText;
        item.cchTextMax = sizeof(szText);
        ASSERT_TRUE(tabs.GetItem(i, &item));
        EXPECT_STREQ(captions[i], szText);
    }
    // Returns the tab that was selected before: the first one inserted is selected by itself.
    EXPECT_EQ(0, tabs.SetCurSel(2));
    EXPECT_EQ(2, tabs.GetCurSel());
    TCITEM item = {};
    // The mask names two fields, so text and parameter change together; both are read back with
    // the same mask.
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = (LPTSTR) "资讯";
    item.lParam = 99;
    ASSERT_TRUE(tabs.SetItem(1, &item));
    char szText[32] = {};
    TCITEM got = {};
    got.mask = TCIF_TEXT | TCIF_PARAM;
    got.pszText = szText;
    got.cchTextMax = sizeof(szText);
    ASSERT_TRUE(tabs.GetItem(1, &got));
    EXPECT_STREQ("资讯", szText);
    EXPECT_EQ(99, got.lParam);
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(2, tabs.GetItemCount());
    CRect display(0, 0, 300, 100);
    // FALSE turns the window's rectangle into the area left for the pages, so its top must move
    // down below the tabs.
    tabs.AdjustRect(FALSE, &display);
    EXPECT_GT(display.top, 0);
}

// ---- Image list -----------------------------------------------------------------------------

TEST(ImageListTest, AddCountRemoveAndMapping)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4));
    EXPECT_EQ(0, images.GetImageCount());
    // The created list is entered in the permanent map, so looking up its handle leads back to
    // this very object and not to a new wrapper.
    EXPECT_EQ(&images, CImageList::FromHandlePermanent(images.GetSafeHandle()));
    EXPECT_EQ(&images, CImageList::FromHandle(images.GetSafeHandle()));

    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(IDB_CTL_IMAGES));
    // Add returns the index of the first new image. The second argument is the colour that becomes
    // transparent.
    EXPECT_EQ(0, images.Add(&strip, RGB(255, 0, 255))); // two images of 16 x 16
    EXPECT_EQ(2, images.GetImageCount());
    HICON hIcon = ::LoadIconW(NULL, (LPCWSTR)IDI_APPLICATION);
    EXPECT_EQ(2, images.Add(hIcon));
    EXPECT_EQ(3, images.GetImageCount());
    EXPECT_EQ(CSize(16, 16), images.GetImageSize());
    IMAGEINFO info = {};
    EXPECT_TRUE(images.GetImageInfo(1, &info));
    EXPECT_EQ(16, CRect(info.rcImage).Width());

    EXPECT_TRUE(images.Remove(0));
    EXPECT_EQ(2, images.GetImageCount());
    // Two images are left, so index 5 is refused.
    EXPECT_FALSE(images.Remove(5));
    // Returns the previous background, which is none.
    EXPECT_EQ(CLR_NONE, images.SetBkColor(RGB(1, 2, 3)));
    EXPECT_EQ(RGB(1, 2, 3), images.GetBkColor());
    // The icon is a new one that belongs to the caller, hence the DestroyIcon below.
    HICON hExtracted = images.ExtractIcon(1);
    EXPECT_NE((HICON)NULL, hExtracted);
    ::DestroyIcon(hExtracted);
    // Index -1 removes all images at once.
    EXPECT_TRUE(images.Remove(-1));
    EXPECT_EQ(0, images.GetImageCount());

    // Detached, the list is nobody's: FromHandle gives a temporary wrapper.
    HIMAGELIST hList = images.Detach();
    EXPECT_EQ((HIMAGELIST)NULL, images.GetSafeHandle());
    EXPECT_EQ((CImageList*)NULL, CImageList::FromHandlePermanent(hList));
    CImageList* pTemp = CImageList::FromHandle(hList);
    ASSERT_NE((CImageList*)NULL, pTemp);
    EXPECT_NE(&images, pTemp);
    EXPECT_EQ(hList, pTemp->GetSafeHandle());
    // Deletes the temporary wrappers; pTemp must not be used from here on, while the image list
    // behind hList lives on.
    CImageList::DeleteTempMap();
    CImageList owner;
    EXPECT_TRUE(owner.Attach(hList));
    // The object already holds a list and refuses another one, even though it is the same handle.
    EXPECT_FALSE(owner.Attach(hList));
    EXPECT_EQ(&owner, CImageList::FromHandle(hList));
}

TEST(ImageListTest, ResourceStripDrawsWithItsMask)
{
    CImageList images;
    // Cuts the strip into images 16 pixels wide and makes the pixels of the given colour
    // transparent.
    ASSERT_TRUE(images.Create(IDB_CTL_IMAGES, 16, 0, RGB(255, 0, 255)));
    ASSERT_EQ(2, images.GetImageCount());

    // Wide enough for both images side by side: one fills columns 0 to 15, the other 20 to 35.
    CDibCanvas canvas(40, 20, RGB(255, 255, 255));
    EXPECT_TRUE(images.Draw(&canvas.m_dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
    EXPECT_TRUE(images.Draw(&canvas.m_dc, 1, CPoint(20, 0), ILD_TRANSPARENT));
    // The masked corner keeps the background; the rest is the image's colour.
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(1, 1));
    EXPECT_EQ(RGB(255, 0, 0), canvas.Pixel(8, 8));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(21, 2));
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(30, 10));
    // Each image has 16 * 16 = 256 pixels, of which 16 are masked; the other 240 must show the
    // colour.
    EXPECT_EQ(16 * 16 - 16, canvas.CountColor(RGB(255, 0, 0)));
    EXPECT_EQ(16 * 16 - 16, canvas.CountColor(RGB(0, 0, 255)));

    CImageList copy;
    ASSERT_TRUE(copy.Create(&images));
    EXPECT_EQ(2, copy.GetImageCount());
    // The copy must have a list of its own: two objects with one handle would both destroy it.
    EXPECT_NE(images.GetSafeHandle(), copy.GetSafeHandle());
}
