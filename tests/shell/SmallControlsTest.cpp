// The shared small controls: the numeric edit's typing and spin, the check
// list's entries and drawing, the line-style combo's items and drawing, and
// the colour order of both owner-drawn lists.
#include "GoodsCheckList.h"
#include "LineStyleCombo.h"
#include "NumEdit.h"
#include "ControlTestSupport.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace ControlTest;

namespace
{
const UINT ID_NUMBER = 1201;
// Global because the beep hook is a plain function without a context argument.
int g_nBeeps = 0;

void CountBeep()
{
    g_nBeeps++;
}

// A host that answers the refusal notification with -1 when asked to.
class CRefuseHost : public CHostWnd
{
public:
    BOOL m_bAnswerMinusOne = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == NUMEDIT_REFUSED)
        {
            // Lets the host record the command, but drops its result so that the flag alone
            // decides the answer.
            OnCommand(wParam, lParam);
            // The edit takes -1 as a request not to beep; the notification has been counted by
            // then.
            return m_bAnswerMinusOne ? -1 : 0;
        }
        return CHostWnd::WindowProc(message, wParam, lParam);
    }
};

// Hosts one numeric edit whose beep is swapped for a counter, so refusals can be checked both as
// parent notifications and as beeps. The same m_edit serves each case of a test, so its window
// must be destroyed before Make is called again.
class NumEditTest : public HostedTest<CRefuseHost>
{
protected:
    void SetUp() override
    {
        HostedTest<CRefuseHost>::SetUp();
        // The former hook is kept and put back in TearDown, because it is shared by all numeric
        // edits of the program.
        m_pfnOldBeep = Gf_SetNumEditBeep(CountBeep);
        g_nBeeps = 0;
    }
    void TearDown() override
    {
        Gf_SetNumEditBeep(m_pfnOldBeep);
        HostedTest<CRefuseHost>::TearDown();
    }
    void Make(WORD wMode, double fMin, double fMax, int nDecimals)
    {
        // The mode travels in the low style bits, as the check below confirms. ASSERT leaves just
        // this helper on failure; the calling test goes on.
        ASSERT_TRUE(m_edit.Create(DWORD(WS_CHILD | WS_VISIBLE | WS_BORDER) | wMode, Place(10, 10, 120, 24), &m_host,
                                  ID_NUMBER));
        EXPECT_EQ(wMode, m_edit.GetMode());
        m_edit.SetRange(fMin, fMax, nDecimals);
    }
    void Type(const char* psz)
    {
        // Characters go straight in as WM_CHAR, one by one, and each is handled before the next.
        // The BYTE cast keeps characters above 127 from being sign-extended.
        for (const char* p = psz; *p != 0; p++)
            m_edit.SendMessage(WM_CHAR, WPARAM(BYTE(*p)), 1);
    }
    CString Text()
    {
        CString str;
        m_edit.GetWindowText(str);
        return str;
    }
    int Refusals() { return m_host.CountCommands(ID_NUMBER, NUMEDIT_REFUSED); }

    CNumEdit m_edit;
    PFN_NUMEDIT_BEEP m_pfnOldBeep = NULL;
};
} // namespace

// A refused key is dropped and typing goes on with the next one. With a maximum of 999, "1000"
// stops at "100", since the last 0 would make 1000; "4a2" loses the letter and becomes "42". With
// two decimals "3.145" ends at "3.14", and with a maximum of 256 "300" ends at "30".
TEST_F(NumEditTest, TypingKeepsTheClassesOfTheModeAndTheMaximum)
{
    struct Case
    {
        WORD wMode;
        double fMin, fMax;
        int nDecimals;
        const char* pszStart; // selected as a whole before typing
        const char* pszTyped;
        const char* pszText;
        int nRefusals;
    };
    // In the last row the 9 goes in although both limits are 0. The space is refused in "a b-!"
    // but accepted in the row where it replaces the selected "ab".
    const Case cases[] = {
        {NUMEDIT_INTEGER, -999, 999, 0, "", "1000", "100", 1},
        {NUMEDIT_INTEGER, -999, 999, 0, "", "-5", "-5", 0},
        {NUMEDIT_INTEGER, -999, 999, 0, "", ".", "", 1},
        {NUMEDIT_INTEGER, -999, 999, 0, "", "4a2", "42", 1},
        {NUMEDIT_DECIMAL, 1, 256, 2, "", "3.14", "3.14", 0},
        {NUMEDIT_DECIMAL, 1, 256, 2, "", "3.145", "3.14", 1},
        {NUMEDIT_DECIMAL, 1, 256, 2, "", "3..1", "3.1", 1},
        {NUMEDIT_DECIMAL, 1, 256, 2, "", "300", "30", 1},
        // A selection is replaced by whatever comes.
        {NUMEDIT_INTEGER, -999, 999, 0, "12", "x", "x", 0},
        {0x0007, 0, 0, 0, "", "a b-!", "ab-!", 1},
        {0x0007, 0, 0, 0, "ab", " ", " ", 0},
        {0x0003, 0, 0, 0, "", "Ab-9!", "Ab-9", 1},
    };
    for (const Case& c : cases)
    {
        Make(c.wMode, c.fMin, c.fMax, c.nDecimals);
        m_edit.SetWindowText(c.pszStart);
        // With an empty start text this selects nothing, so the checks apply from the first key
        // on.
        m_edit.SetSel(0, -1);
        // Forgets what creation and SetWindowText may have sent, so the counts belong to the
        // typing alone.
        m_host.m_commands.clear();
        g_nBeeps = 0;
        Type(c.pszTyped);
        EXPECT_STREQ(c.pszText, Text()) << c.pszTyped;
        EXPECT_EQ(c.nRefusals, Refusals()) << c.pszTyped;
        EXPECT_EQ(c.nRefusals, g_nBeeps) << c.pszTyped;
        // Frees m_edit for the Make of the next case.
        m_edit.DestroyWindow();
    }
}

// The single recorded command also shows that a refused key sends no change notification. After
// the host answers -1 the refusals rise to 2 while the beeps stay at 1.
TEST_F(NumEditTest, ARefusalNotifiesTheParentAndBeepsUnlessItAnswersMinusOne)
{
    Make(NUMEDIT_INTEGER, 0, 99, 0);
    Type("x");
    ASSERT_EQ(1u, m_host.m_commands.size());
    EXPECT_EQ(ID_NUMBER, m_host.m_commands[0].nID);
    EXPECT_EQ(UINT(NUMEDIT_REFUSED), m_host.m_commands[0].nCode);
    EXPECT_EQ(m_edit.m_hWnd, m_host.m_commands[0].hWndCtrl);
    EXPECT_EQ(1, g_nBeeps);
    m_host.m_bAnswerMinusOne = TRUE;
    Type("y");
    EXPECT_EQ(2, Refusals());
    EXPECT_EQ(1, g_nBeeps);
}

// The caret picks the digit to step: in "1.25" caret 3 adds 0.01 and gives "1.26", caret 0 adds 1
// and gives "2.25". A step past the limit is refused and selects the whole text, as 9.99 + 1 does
// with a maximum of 10. A value already below the minimum may step towards it, so "-5" goes up to
// "-4" but not down. A missing leading zero stays missing: ".5" less 1 is "-.5".
TEST_F(NumEditTest, SpinStepsWithinTheRange)
{
    struct Case
    {
        WORD wMode;
        double fMin, fMax;
        int nDecimals;
        const char* pszStart;
        int nCaret;
        UINT nCode;
        const char* pszText;
        int nRefusals;
        int nSelStart, nSelEnd; // -1 end: the whole text
    };
    const Case cases[] = {
        {NUMEDIT_INTEGER, 0, 999, 0, "999", 0, SB_LINEUP, "999", 1, 0, 3},
        {NUMEDIT_INTEGER, 0, 999, 0, "-5", 0, SB_LINEUP, "-4", 0, 0, 2},
        {NUMEDIT_INTEGER, 0, 999, 0, "-5", 0, SB_LINEDOWN, "-5", 1, 0, 2},
        {NUMEDIT_INTEGER, 0, 999, 0, "7", 0, SB_LINEDOWN, "6", 0, 0, 1},
        {NUMEDIT_INTEGER, 0, 999, 0, "", 0, SB_LINEUP, "", 1, 0, 0},
        {NUMEDIT_INTEGER, 0, 999, 0, "7", 0, SB_PAGEUP, "7", 0, 0, 0},
        {NUMEDIT_DECIMAL, 1, 256, 2, "1.25", 3, SB_LINEUP, "1.26", 0, 3, 3},
        {NUMEDIT_DECIMAL, 1, 256, 2, "1.25", 0, SB_LINEUP, "2.25", 0, 0, 0},
        {NUMEDIT_DECIMAL, 0, 10, 2, ".05", 2, SB_LINEDOWN, ".04", 0, 2, 2},
        {NUMEDIT_DECIMAL, -10, 10, 1, ".5", 0, SB_LINEDOWN, "-.5", 0, 0, 0},
        {NUMEDIT_DECIMAL, 0, 10, 2, "9.99", 0, SB_LINEUP, "9.99", 1, 0, 4},
    };
    for (const Case& c : cases)
    {
        Make(c.wMode, c.fMin, c.fMax, c.nDecimals);
        m_edit.SetWindowText(c.pszStart);
        m_edit.SetSel(c.nCaret, c.nCaret);
        m_host.m_commands.clear();
        // The step direction comes as a scroll code in the low word, with no scroll bar handle.
        m_edit.SendMessage(WM_VSCROLL, MAKEWPARAM(c.nCode, 0), 0);
        EXPECT_STREQ(c.pszText, Text()) << c.pszStart << " " << c.nCode;
        EXPECT_EQ(c.nRefusals, Refusals()) << c.pszStart << " " << c.nCode;
        int nStart = -1;
        int nEnd = -1;
        m_edit.GetSel(nStart, nEnd);
        // SB_PAGEUP is neither a step nor a refusal, and its row makes no claim about the
        // selection.
        if (c.nCode == SB_LINEUP || c.nCode == SB_LINEDOWN)
        {
            EXPECT_EQ(c.nSelStart, nStart) << c.pszStart;
            EXPECT_EQ(c.nSelEnd, nEnd) << c.pszStart;
        }
        m_edit.DestroyWindow();
    }
}

TEST_F(NumEditTest, RangeAndValueOnlyInTheNumberModes)
{
    // Letters only: no number bit, no range.
    Make(NUMEDIT_LETTER, 0, 0, 0);
    // Without the number bit this must have no effect: GetRange then overwrites the -1 presets
    // with 0.
    m_edit.SetRange(1, 5, 1);
    double fMin = -1;
    double fMax = -1;
    m_edit.GetRange(fMin, fMax);
    EXPECT_EQ(0.0, fMin);
    EXPECT_EQ(0.0, fMax);
    m_edit.SetMode(0x0007); // letters, numbers and the rest: a range, but no value
    m_edit.SetRange(1, 5, 1);
    m_edit.GetRange(fMin, fMax);
    EXPECT_EQ(5.0, fMax);
    m_edit.SetWindowText("12");
    // Starts TRUE so that the FALSE below must have been written by GetValue.
    BOOL bValid = TRUE;
    EXPECT_EQ(0.0, m_edit.GetValue(bValid));
    EXPECT_FALSE(bValid);
    m_edit.SetMode(NUMEDIT_INTEGER);
    // SetWindowText bypasses the typing checks, so a decimal point can stand in an integer edit.
    // GetValue then drops the fraction and still reports a valid number.
    m_edit.SetWindowText("12.7");
    EXPECT_EQ(12.0, m_edit.GetValue(bValid));
    EXPECT_TRUE(bValid);
    // The text is still "12.7"; the mode alone decides how it is read.
    m_edit.SetMode(NUMEDIT_DECIMAL);
    EXPECT_DOUBLE_EQ(12.7, m_edit.GetValue(bValid));
    // An empty text is no number, not 0.
    m_edit.SetWindowText("");
    m_edit.GetValue(bValid);
    EXPECT_FALSE(bValid);
}

// No window is created here: the entries and their checks live in the object, so they can be set
// up before or without one. AddItem answers the index of the new entry.
TEST(GoodsCheckListTest, EntriesStatesAndTheFortyEntryLimit)
{
    CGoodsCheckList list;
    EXPECT_EQ(0, list.SetMode(GOODS_CHECK_LIST_CHECKS));
    EXPECT_EQ(0, list.AddItem("开盘价", TRUE, TRUE));
    EXPECT_EQ(1, list.AddItem("收盘价", TRUE, FALSE));
    EXPECT_EQ(2, list.AddItem("标题", FALSE, TRUE));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(2)); // no box, no check
    EXPECT_FALSE(list.HasCheckBox(2));
    list.SetCheck(1, TRUE);
    list.SetCheck(2, TRUE);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(2));
    // Indexes outside the entries are ignored.
    for (int nIndex : {-1, 3, 40, 1000})
    {
        list.SetCheck(nIndex, TRUE);
        EXPECT_FALSE(list.GetCheck(nIndex));
        EXPECT_FALSE(list.HasCheckBox(nIndex));
    }
    // Three entries exist, so indexes 3 to 39 fill the list to exactly 40.
    for (int i = 3; i < 40; i++)
        ASSERT_EQ(i, list.AddItem("x", TRUE, FALSE));
    // The refused entry asks for a check; the count of 40 and the unchecked index 40 show that
    // nothing of it was stored.
    EXPECT_EQ(-1, list.AddItem("41st", TRUE, TRUE));
    EXPECT_EQ(40, list.GetEntryCount());
    EXPECT_FALSE(list.GetCheck(40));
    list.ResetContent();
    EXPECT_EQ(0, list.GetEntryCount());
    // Entry 0 was checked before the reset, so the reset must hide the old state as well as the
    // count.
    EXPECT_FALSE(list.GetCheck(0));
}

class CheckListWindowTest : public HostedTest<>
{
};

TEST_F(CheckListWindowTest, ItemsCarryTheEntryIndexOrTheColour)
{
    CGoodsCheckList list;
    list.SetMode(GOODS_CHECK_LIST_CHECKS);
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, Place(5, 5, 200, 200), &m_host, 1300));
    list.AddItem("a", TRUE, FALSE);
    list.AddItem("b", FALSE, FALSE);
    ASSERT_EQ(2, list.GetCount());
    // The item data is the entry index, which is how drawing finds the text and check of an item.
    EXPECT_EQ(DWORD_PTR(1), list.GetItemData(1));
    list.ResetContent();
    EXPECT_EQ(0, list.GetCount());

    CGoodsCheckList colors;
    // The mode is set before any item is added, since it decides what the item data means.
    colors.SetMode(GOODS_CHECK_LIST_COLORS);
    ASSERT_TRUE(
        colors.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, Place(210, 5, 100, 200), &m_host, 1301));
    // Added out of order on purpose: the sums are 765, 0 and 255, so sorting has to move items.
    colors.AddColor(RGB(255, 255, 255));
    colors.AddColor(RGB(0, 0, 0));
    colors.AddColor(RGB(255, 0, 0));
    ASSERT_EQ(3, colors.GetCount());
    // Sorted by the colour order: black, red, white.
    EXPECT_EQ(DWORD_PTR(RGB(0, 0, 0)), colors.GetItemData(0));
    EXPECT_EQ(DWORD_PTR(RGB(255, 0, 0)), colors.GetItemData(1));
    EXPECT_EQ(DWORD_PTR(RGB(255, 255, 255)), colors.GetItemData(2));

    // No mode is set here, so this also pins colours as the default of the combo.
    CLineStyleCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, Place(5, 210, 120, 200),
                             &m_host, 1302));
    combo.FillItems();
    ASSERT_EQ(8, combo.GetCount());
    // The index counts in binary with red as the highest bit and blue as the lowest: 5 is 101, so
    // red and blue, RGB(255, 0, 255).
    const COLORREF expected[8] = {RGB(0, 0, 0),   RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
                                  RGB(255, 0, 0), RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(DWORD_PTR(expected[i]), combo.GetItemData(i)) << i;
    CLineStyleCombo pens;
    pens.SetMode(LINE_STYLE_COMBO_PENS);
    ASSERT_TRUE(pens.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, Place(130, 210, 120, 200),
                            &m_host, 1303));
    pens.FillItems();
    ASSERT_EQ(5, pens.GetCount());
    // The item data is the pen style itself, from PS_SOLID (0) to PS_DASHDOTDOT (4).
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(DWORD_PTR(i), pens.GetItemData(i));
}

// Unequal sums decide alone: 0 against 1 gives -1, 765 against 255 gives 1. On equal sums one
// smaller part in the second colour is enough for 1: RGB(10, 10, 10) and RGB(0, 30, 0) both sum to
// 30, and each has a part below the other's, so both orders give 1. Zero is left for identical
// colours.
TEST(ColorOrderTest, SumFirstThenTheSecondWhenAnyPartIsSmaller)
{
    struct Case
    {
        COLORREF crFirst;
        COLORREF crSecond;
        int nResult;
    };
    const Case cases[] = {
        {RGB(1, 2, 3), RGB(1, 2, 3), 0},
        {RGB(0, 0, 0), RGB(0, 0, 1), -1},
        {RGB(255, 255, 255), RGB(255, 0, 0), 1},
        // Equal sums: the second first when any of its parts is smaller.
        {RGB(255, 0, 0), RGB(0, 0, 255), 1},
        {RGB(0, 0, 255), RGB(255, 0, 0), 1},
        {RGB(0, 255, 0), RGB(0, 0, 255), 1},
        {RGB(10, 10, 10), RGB(0, 30, 0), 1},
        {RGB(0, 30, 0), RGB(10, 10, 10), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nResult, Gf_CompareColors(c.crFirst, c.crSecond)) << std::hex << c.crFirst << " " << c.crSecond;
    // The owner-drawn lists use the same order.
    CGoodsCheckList list;
    // The item data is all that is filled in, so CompareItem must work without control handles or
    // item ids.
    COMPAREITEMSTRUCT cis = {};
    cis.itemData1 = RGB(0, 0, 0);
    cis.itemData2 = RGB(0, 0, 1);
    EXPECT_EQ(-1, list.CompareItem(&cis));
    CLineStyleCombo combo;
    EXPECT_EQ(-1, combo.CompareItem(&cis));
    // In this mode the data are pen styles and compare as numbers, 3 after 1.
    combo.SetMode(LINE_STYLE_COMBO_PENS);
    cis.itemData1 = 3;
    cis.itemData2 = 1;
    EXPECT_EQ(1, combo.CompareItem(&cis));
}

namespace
{
// A canvas of the shell tests with a background and colour counts.
class CPaintCanvas : public CDibCanvas
{
public:
    // Keeps its own copy of the size because that of the base is private. The base paints white
    // first, then Clear lays the background.
    CPaintCanvas(int cx, int cy, COLORREF crBackground) : CDibCanvas(cx, cy), m_cx(cx), m_cy(cy)
    {
        Clear(crBackground);
    }
    void Clear(COLORREF cr)
    {
        RECT rect = {0, 0, m_cx, m_cy};
        HBRUSH hBrush = ::CreateSolidBrush(cr);
        ::FillRect(GetDC(), &rect, hBrush);
        ::DeleteObject(hBrush);
        ::GdiFlush();
    }
    int CountColor(COLORREF cr, LPCRECT lpArea = NULL) const
    {
        ::GdiFlush();
        // No area means the whole canvas. Points outside the canvas read as CLR_INVALID and so
        // match no real colour.
        const CRect area = lpArea != NULL ? CRect(lpArea) : CRect(0, 0, m_cx, m_cy);
        int n = 0;
        for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++)
                n += Pixel(x, y) == cr;
        return n;
    }

private:
    int m_cx;
    int m_cy;
};

DRAWITEMSTRUCT DrawStruct(CPaintCanvas& canvas, const CRect& rect, DWORD_PTR dwData, UINT nAction = ODA_DRAWENTIRE,
                          UINT nState = 0)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    // Stays 0 for all items, so the item data is what selects the entry to draw.
    dis.itemID = 0;
    dis.itemAction = nAction;
    dis.itemState = nState;
    dis.hDC = canvas.GetDC();
    dis.rcItem = rect;
    dis.itemData = dwData;
    return dis;
}

// The pixels of a rectangle of a canvas.
std::vector<COLORREF> Area(const CPaintCanvas& canvas, const CRect& rect)
{
    std::vector<COLORREF> pixels;
    // Row by row, so areas of equal size can be compared as plain vectors.
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++)
            pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

std::vector<COLORREF> ReferenceBox(UINT nState)
{
    // The box is drawn by Windows itself on the window colour, at the place a 20-pixel row gives
    // it. The comparison then holds whatever the look of the system's buttons or colours.
    CPaintCanvas canvas(40, 20, ::GetSysColor(COLOR_WINDOW));
    CRect box(0, 1, 17, 19);
    ::DrawFrameControl(canvas.GetDC(), &box, DFC_BUTTON, nState);
    ::GdiFlush();
    return Area(canvas, box);
}
} // namespace

// The first entry is stored unchecked, as GetCheck reports, yet has to be painted checked and
// inactive. The stored state and the picture differ on purpose here, so neither can be derived
// from the other for this entry.
TEST(GoodsCheckListDrawTest, ShowGoodsNameIsAlwaysCheckedAndGreyed)
{
    CGoodsCheckList list;
    list.SetMode(GOODS_CHECK_LIST_CHECKS);
    list.AddItem("显示商品名称", TRUE, FALSE);
    list.AddItem("显示代码", TRUE, FALSE);
    EXPECT_FALSE(list.GetCheck(0));
    const CRect item(0, 0, 200, 20);
    const CRect box(0, 1, 17, 19);
    const std::vector<COLORREF> greyed = ReferenceBox(DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
    const std::vector<COLORREF> plain = ReferenceBox(DFCS_BUTTONCHECK);
    // If the system drew both boxes alike, the comparisons below would prove nothing.
    ASSERT_NE(greyed, plain);

    // The odd background marks pixels that DrawItem has not touched.
    CPaintCanvas canvas(200, 20, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis = DrawStruct(canvas, item, 0);
    list.DrawItem(&dis);
    EXPECT_EQ(greyed, Area(canvas, box));
    // Its neighbour draws its own, unchecked and active, box.
    canvas.Clear(RGB(1, 2, 3));
    // The same rectangle is used again; the item data 1 alone switches to the second entry.
    dis = DrawStruct(canvas, item, 1);
    list.DrawItem(&dis);
    EXPECT_EQ(plain, Area(canvas, box));
    // The text area lies beyond the box: the window colour, with the text in it.
    const CRect text(18, 0, 200, 20);
    EXPECT_GT(canvas.CountColor(::GetSysColor(COLOR_WINDOWTEXT), &text), 0);
    // No background pixel is left, so the item paints its whole rectangle, the strip around the
    // box included.
    EXPECT_EQ(0, canvas.CountColor(RGB(1, 2, 3)));

    // Selected: the text area in the highlight colour.
    canvas.Clear(RGB(1, 2, 3));
    // The text area has 182 * 20 = 3640 pixels; over 100 in the highlight colour rule out a stray
    // match but leave room for the text and any frame.
    dis = DrawStruct(canvas, item, 1, ODA_SELECT, ODS_SELECTED);
    list.DrawItem(&dis);
    EXPECT_GT(canvas.CountColor(::GetSysColor(COLOR_HIGHLIGHT), &text), 100);
}

TEST(LineStyleComboDrawTest, PenStyleTwoIsADottedBlackLineAndColoursFill)
{
    CLineStyleCombo combo;
    combo.SetMode(LINE_STYLE_COMBO_PENS);
    const CRect item(0, 0, 100, 20);
    CPaintCanvas canvas(100, 20, RGB(9, 9, 9));
    DRAWITEMSTRUCT dis = DrawStruct(canvas, item, PS_DOT);
    combo.DrawItem(&dis);
    // Inside 2 pixels: white, and the line at y = 18 - 16 / 2 from x = 3 to 96.
    const int y = 10;
    int nBlack = 0;
    int nWhite = 0;
    int nChanges = 0;
    // Covers the 94 pixels from 3 to 96. Each has to be pure black or white, and the changes
    // between neighbours are counted to tell dots from one unbroken stretch.
    for (int x = 3; x < 97; x++)
    {
        const COLORREF cr = canvas.Pixel(x, y);
        nBlack += cr == RGB(0, 0, 0);
        nWhite += cr == RGB(255, 255, 255);
        if (x > 3 && cr != canvas.Pixel(x - 1, y))
            nChanges++;
    }
    EXPECT_GT(nBlack, 20);
    EXPECT_GT(nWhite, 20);
    EXPECT_EQ(94, nBlack + nWhite);
    // A solid line would show no change at all, and one half black, half white would show one.
    EXPECT_GT(nChanges, 10);
    const CRect inner(2, 2, 98, 18);
    // The inner area has 96 * 16 = 1536 pixels. All but the black ones counted on the line must be
    // white, so nothing black lies elsewhere.
    EXPECT_EQ(inner.Width() * inner.Height() - nBlack, canvas.CountColor(RGB(255, 255, 255), &inner));
    // The 2-pixel border keeps the background, since the combo paints inside it.
    EXPECT_EQ(RGB(9, 9, 9), canvas.Pixel(1, 1));

    // A solid line is black all the way.
    canvas.Clear(RGB(9, 9, 9));
    dis = DrawStruct(canvas, item, PS_SOLID);
    combo.DrawItem(&dis);
    // One pixel high, the same 94 pixels as the loop above.
    const CRect line(3, y, 97, y + 1);
    EXPECT_EQ(94, canvas.CountColor(RGB(0, 0, 0), &line));

    // Colours fill the inner rectangle.
    combo.SetMode(LINE_STYLE_COMBO_COLORS);
    canvas.Clear(RGB(9, 9, 9));
    dis = DrawStruct(canvas, item, RGB(255, 0, 255));
    combo.DrawItem(&dis);
    EXPECT_EQ(inner.Width() * inner.Height(), canvas.CountColor(RGB(255, 0, 255), &inner));
    // 2000 - 1536 = 464 border pixels remain, which shows that the fill stops exactly at the inner
    // rectangle.
    EXPECT_EQ(100 * 20 - inner.Width() * inner.Height(), canvas.CountColor(RGB(9, 9, 9)));
}
