// The sort header and the sort list: header clicks sort, the arrow follows the
// order, rows are drawn as the list's state says, colours and the state image
// width are kept, and owned row objects are deleted exactly once.
#include "SortListCtrl.h"
#include "ControlTestSupport.h"
#include "Dc.h"
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// Exercises the sort list and its header with the clicks, draw requests and messages a running
// program would give them, then reads back the row order, single pixels and the addresses of
// deleted row objects. CValueList supplies the comparison and notes comparisons and drawn rows;
// the fixture creates the list in a host window, fills it and draws rows or headings into memory
// canvases. Row objects belong either to the fixture's m_keep or to the list, never to both, or
// they would be deleted twice. The record of deleted objects is shared by the tests and emptied in
// TearDown.
const UINT LIST_ID = 400;

// A row's object; the test keeps the addresses of the deleted ones.
std::multiset<const void*> s_deleted;
class CRowItem : public CObject
{
public:
    explicit CRowItem(int nValue) : m_nValue(nValue) {}
    // Only the address is kept, as the object is gone afterwards. The multiset keeps duplicates,
    // so a second delete of one address would show as a count of 2.
    virtual ~CRowItem() override { s_deleted.insert(this); }
    int m_nValue;
};

// Compares by the value, in the list's order.
class CValueList : public CSortListCtrl
{
public:
    CValueList(BOOL bHeaderSort = TRUE, BOOL bDeleteItemData = FALSE) : CSortListCtrl(bHeaderSort, bDeleteItemData) {}
    // Receives the item data of two rows and has to apply the direction itself: 10 against 30
    // gives -1 ascending and 1 descending. There is no null check, so a list that gets sorted must
    // have a CRowItem on every row.
    int CompareItems(LPARAM lParam1, LPARAM lParam2) override
    {
        m_nCompared++;
        const int n1 = ((CRowItem*)lParam1)->m_nValue, n2 = ((CRowItem*)lParam2)->m_nValue;
        const int nResult = n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
        return IsSortAscending() ? nResult : -nResult;
    }
    // The text buffer is static and so shared by the lists; it has to be read right after the draw
    // in question.
    static const char* RowText() { return s_szRowText; }
    // Notes the row before the base class draws it. A row painted twice is noted twice.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_drawn.push_back((int)lpDrawItemStruct->itemID);
        CSortListCtrl::DrawItem(lpDrawItemStruct);
    }
    int m_nCompared = 0;
    std::vector<int> m_drawn;
};

class SortListCtrlTest : public ControlTest::HostedTest<ControlTest::CHostWnd>
{
protected:
    // A child of a hidden window gets no paint messages, and the repaint test counts on them.
    BOOL ShowHost() const override { return TRUE; }
    void TearDown() override
    {
        ControlTest::HostedTest<ControlTest::CHostWnd>::TearDown();
        for (CRowItem* pItem : m_keep)
            delete pItem;
        m_keep.clear();
        // Comes last because deleting the kept rows records their addresses too, and leftovers
        // would be counted in the next test.
        s_deleted.clear();
    }
    // A report list of two columns and one row per value (item data: a CRowItem).
    void Fill(CValueList& list, const std::vector<int>& values, DWORD dwStyle = 0, bool bKeep = true)
    {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | dwStyle, Place(0, 0, 400, 200), &m_host, LIST_ID));
        list.InsertColumn(0, "名称", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "数值", LVCFMT_RIGHT, 80);
        for (size_t i = 0; i < values.size(); i++)
        {
            CRowItem* pItem = new CRowItem(values[i]);
            // With bKeep false nothing here deletes the rows, so the list must have been made with
            // bDeleteItemData TRUE.
            if (bKeep)
                m_keep.push_back(pItem);
            CString strText;
            strText.Format("第%d行", values[i]);
            // LVIF_PARAM makes the list store the object pointer; without it the last argument
            // would be ignored and GetItemData would not return the row's object.
            list.InsertItem(LVIF_TEXT | LVIF_PARAM, (int)i, strText, 0, 0, 0, (LPARAM)pItem);
            strText.Format("%d", values[i]);
            list.SetItemText((int)i, 1, strText);
        }
    }
    // Reads the values from the row objects and not from the cell texts, so a value changed after
    // Fill shows up here.
    static std::vector<int> Order(CValueList& list)
    {
        std::vector<int> order;
        for (int i = 0; i < list.GetItemCount(); i++)
            order.push_back(((CRowItem*)list.GetItemData(i))->m_nValue);
        return order;
    }
    // A user's click on a heading.
    static void ClickHeading(CListCtrl& list, int nColumn)
    {
        CHeaderCtrl* pHeader = list.GetHeaderCtrl();
        ASSERT_NE(nullptr, pHeader);
        CRect rect;
        ASSERT_TRUE(pHeader->GetItemRect(nColumn, &rect));
        // The middle of the heading keeps clear of the dividers, where a press would start a
        // column resize.
        const LPARAM lPoint = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        pHeader->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        pHeader->SendMessage(WM_LBUTTONUP, 0, lPoint);
    }
    static BOOL IsOwnerDrawn(CListCtrl& list, int nColumn)
    {
        HDITEM item = {};
        item.mask = HDI_FORMAT;
        list.GetHeaderCtrl()->GetItem(nColumn, &item);
        return (item.fmt & HDF_OWNERDRAW) != 0;
    }
    // Draws one header item into a canvas of the item's size.
    static void DrawHeading(CSortHeaderCtrl& header, CDibCanvas& canvas, int nColumn, const CRect& rect)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_HEADER;
        dis.itemID = nColumn;
        dis.hwndItem = header.GetSafeHwnd();
        dis.hDC = canvas.m_dc.GetSafeHdc();
        dis.rcItem = rect;
        // A direct call, so the result does not depend on whether the header is due for painting.
        header.DrawItem(&dis);
    }
    // Draws one row into the canvas at the row's own place.
    static CRect DrawRow(CSortListCtrl& list, CDibCanvas& canvas, int nItem)
    {
        CRect rcBounds;
        // The row is drawn at its place in the list, so the canvas must be large enough to cover
        // that place. The rectangle is returned for the callers to find their sample pixels.
        list.GetItemRect(nItem, rcBounds, LVIR_BOUNDS);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_LISTVIEW;
        dis.itemID = nItem;
        dis.hwndItem = list.GetSafeHwnd();
        dis.hDC = canvas.m_dc.GetSafeHdc();
        dis.rcItem = rcBounds;
        list.DrawItem(&dis);
        return rcBounds;
    }
    // Rows the fixture deletes in TearDown, after the test's own list object is gone.
    std::vector<CRowItem*> m_keep;
};
} // namespace

// ---- Sorting -----------------------------------------------------------------------------------

TEST_F(SortListCtrlTest, TheSameHeadingSortsAscendingDescendingAscending)
{
    CValueList list;
    Fill(list, {30, 10, 20});
    EXPECT_EQ(list.GetHeaderCtrl(), &list.GetSortHeader()); // the member is the list's header
    EXPECT_EQ(-1, list.GetSortColumn());

    ClickHeading(list, 1);
    EXPECT_EQ(std::vector<int>({10, 20, 30}), Order(list));
    EXPECT_EQ(1, list.GetSortColumn());
    EXPECT_TRUE(list.IsSortAscending());
    // The sorted heading is switched to owner-draw so that the arrow can be painted on it; a
    // heading never sorted by keeps the standard drawing.
    EXPECT_TRUE(IsOwnerDrawn(list, 1));
    EXPECT_FALSE(IsOwnerDrawn(list, 0));
    ClickHeading(list, 1);
    EXPECT_EQ(std::vector<int>({30, 20, 10}), Order(list));
    EXPECT_FALSE(list.IsSortAscending());
    ClickHeading(list, 1);
    EXPECT_EQ(std::vector<int>({10, 20, 30}), Order(list));
    EXPECT_TRUE(list.IsSortAscending());

    // Another column starts ascending; the old one stays owner-drawn.
    ClickHeading(list, 1);
    // Descending on purpose: ascending on the other column then shows a fresh start and not a
    // direction carried over.
    EXPECT_FALSE(list.IsSortAscending());
    ClickHeading(list, 0);
    EXPECT_EQ(0, list.GetSortColumn());
    EXPECT_TRUE(list.IsSortAscending());
    EXPECT_EQ(std::vector<int>({10, 20, 30}), Order(list));
    EXPECT_TRUE(IsOwnerDrawn(list, 1));
    EXPECT_TRUE(IsOwnerDrawn(list, 0));

    // Resort after a change of a value keeps column and order.
    ((CRowItem*)list.GetItemData(0))->m_nValue = 99;
    // Item 0 was the 10; as 99 it has to move to the end. The list cannot notice a change inside a
    // row object, so it has to be told.
    list.Resort();
    EXPECT_EQ(std::vector<int>({20, 30, 99}), Order(list));
    EXPECT_EQ(0, list.GetSortColumn());
    EXPECT_TRUE(list.IsSortAscending());
}

TEST_F(SortListCtrlTest, WithHeaderSortingOffClicksChangeNothing)
{
    CValueList list(FALSE, FALSE);
    Fill(list, {30, 10, 20});
    ClickHeading(list, 1);
    ClickHeading(list, 0);
    // Calls from code are ignored as well, not only clicks on the header.
    list.SortColumn(1, TRUE);
    list.Resort();
    EXPECT_EQ(std::vector<int>({30, 10, 20}), Order(list));
    EXPECT_EQ(-1, list.GetSortColumn());
    // No comparison at all was made, so the order was not merely restored by a sort.
    EXPECT_EQ(0, list.m_nCompared);
    EXPECT_FALSE(IsOwnerDrawn(list, 0));
    EXPECT_FALSE(IsOwnerDrawn(list, 1));
}

// ---- The arrow -------------------------------------------------------------------------------

TEST_F(SortListCtrlTest, TheArrowPointsUpAscendingAndDownDescending)
{
    CValueList list;
    Fill(list, {1, 2});
    CSortHeaderCtrl& header = list.GetSortHeader();
    const CRect rect(0, 0, 120, 24);
    const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF crLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    // If the system colours were the same, the pixel checks below could not tell the arrow from
    // the heading's face.
    ASSERT_NE(crFace, crLight);
    ASSERT_NE(crFace, crShadow);

    CDibCanvas measure(8, 8);
    // Two spaces wide, the unit of every arrow position below, so the checks follow the font.
    // Being doubled it is even, and halves such as 3 * o / 2 lose nothing. With o = 4 and the 120
    // by 24 heading, the lower right corner is at x = 120 - 6 = 114, y = 24 - 4 = 20.
    const int o = measure.m_dc.GetTextExtent(" ", 1).cx * 2;
    // An even number above 2 is at least 4, which keeps the sample at o - 3 inside the canvas.
    ASSERT_GT(o, 2);
    const int r = rect.right, b = rect.bottom;

    // The arrow's box, right of the text.
    auto arrowPixels = [&](CDibCanvas& canvas, COLORREF cr)
    {
        // Counts over the full height in the last 3 * o columns; with o = 4 these are x = 108 to
        // 119.
        int nCount = 0;
        for (int y = 0; y < rect.bottom; y++)
            for (int x = r - 3 * o; x < r; x++)
                nCount += canvas.Pixel(x, y) == cr ? 1 : 0;
        return nCount;
    };

    header.SetSortImage(0, TRUE);
    {
        CDibCanvas canvas(rect.Width(), rect.Height());
        DrawHeading(header, canvas, 0, rect);
        EXPECT_EQ(crLight, canvas.Pixel(r - 3 * o / 2, b - o)); // lower right corner
        EXPECT_EQ(crLight, canvas.Pixel((r - 2 * o + r - 3 * o / 2) / 2, (o - 1 + b - o) / 2)); // right side
        EXPECT_EQ(crShadow, canvas.Pixel(r - 5 * o / 2 - 1, b - o - 1)); // start of the left side
        EXPECT_EQ(crFace, canvas.Pixel(r - 2 * o, b - o - 2));         // inside
        EXPECT_EQ(crFace, canvas.Pixel(r - 2 * o, o - 3));             // above the tip
        EXPECT_GT(arrowPixels(canvas, crLight), 0);
    }
    EXPECT_EQ(0, header.SetSortImage(0, FALSE));
    {
        CDibCanvas canvas(rect.Width(), rect.Height());
        DrawHeading(header, canvas, 0, rect);
        EXPECT_EQ(crLight, canvas.Pixel(r - 3 * o / 2, o - 1));        // upper right corner
        EXPECT_EQ(crShadow, canvas.Pixel(r - 2 * o - 1, b - o));       // the tip
        EXPECT_EQ(crShadow, canvas.Pixel(r - 2 * o, o - 1));           // the top edge
        EXPECT_EQ(crFace, canvas.Pixel(r - 2 * o, b - o + 2));         // below the tip
    }
    // Another column shows no arrow.
    EXPECT_EQ(0, header.SetSortImage(1, TRUE));
    {
        CDibCanvas canvas(rect.Width(), rect.Height());
        DrawHeading(header, canvas, 0, rect);
        EXPECT_EQ(0, arrowPixels(canvas, crLight));
        EXPECT_EQ(0, arrowPixels(canvas, crShadow));
        EXPECT_EQ(crFace, canvas.Pixel(r - 1, b - 1));
    }
}

// ---- Rows ------------------------------------------------------------------------------------

TEST_F(SortListCtrlTest, SelectedRowsAreFilledAsTheFocusAndStyleSay)
{
    const COLORREF crTextBk = RGB(200, 230, 200);
    const COLORREF crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    ASSERT_NE(crTextBk, crHighlight);
    struct Case
    {
        DWORD dwStyle;
        bool bFocus;
        UINT nState;
        COLORREF crFill;
    };
    // A selected row is highlighted when the list has the focus or LVS_SHOWSELALWAYS; with neither
    // it is filled like an unselected one. A drop target is highlighted even without the focus.
    const Case cases[] = {
        {0, true, LVIS_SELECTED | LVIS_FOCUSED, crHighlight},
        {0, false, LVIS_SELECTED, crTextBk},
        {LVS_SHOWSELALWAYS, false, LVIS_SELECTED, crHighlight},
        {0, false, LVIS_DROPHILITED, crHighlight},
        {0, true, 0, crTextBk},
    };
    for (const Case& c : cases)
    {
        CValueList list;
        Fill(list, {1, 2}, c.dwStyle);
        EXPECT_TRUE(list.SetFullRowSelect(TRUE));
        list.SetTextBkColor(crTextBk);
        // The mask names all three states, so those missing from nState are cleared and not left
        // as they were.
        list.SetItemState(0, c.nState, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
        if (c.bFocus)
            list.SetFocus();
        else
            m_host.SetFocus();
        // Without the wanted focus the case would check a different rule, so it stops here.
        ASSERT_EQ(c.bFocus, ::GetFocus() == list.GetSafeHwnd());
        // The odd background colour lets a pixel the row never painted stand out from the list's
        // own text background.
        CDibCanvas canvas(400, 200, RGB(1, 1, 1));
        const CRect rcRow = DrawRow(list, canvas, 0);
        CRect rcLabel;
        list.GetItemRect(0, rcLabel, LVIR_LABEL);
        // Right of the texts, and the label's left edge.
        EXPECT_EQ(c.crFill, canvas.Pixel(rcRow.right - 3, rcRow.CenterPoint().y)) << c.dwStyle << c.bFocus << c.nState;
        EXPECT_EQ(c.crFill, canvas.Pixel(rcLabel.left + 1, rcRow.CenterPoint().y)) << c.nState;
        // Each pass makes a new list with the same id and place, so the old window goes first. Its
        // row objects stay in m_keep until TearDown.
        list.DestroyWindow();
    }
}

TEST_F(SortListCtrlTest, AFullRowListPaintsItsSelectedRowAcrossEveryColumn)
{
    CValueList list;
    Fill(list, {1, 2});
    list.SetTextBkColor(RGB(200, 230, 200));
    list.SetFullRowSelect(TRUE);
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetFocus();
    // The list paints itself; its parent hands each row back to it.
    CRect rcClient;
    list.GetClientRect(&rcClient);
    CDibCanvas canvas(rcClient.Width(), rcClient.Height(), RGB(1, 1, 1));
    // Unlike DrawRow, which calls DrawItem directly, this takes the list's own paint route. The
    // colours are therefore right only if the owner-draw request also finds its way back to the
    // list.
    list.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT | PRF_ERASEBKGND);
    CRect rcRow0, rcRow1;
    list.GetItemRect(0, rcRow0, LVIR_BOUNDS);
    list.GetItemRect(1, rcRow1, LVIR_BOUNDS);
    // Right of the last column's text, inside the row.
    const int x = rcRow1.right - 3;
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), canvas.Pixel(x, rcRow1.CenterPoint().y));
    EXPECT_EQ(RGB(200, 230, 200), canvas.Pixel(x, rcRow0.CenterPoint().y));
}

TEST_F(SortListCtrlTest, RepaintSelectedItemsRedrawsTheFocusedAndSelectedRows)
{
    for (DWORD dwStyle : {DWORD(0), DWORD(LVS_SHOWSELALWAYS)})
    {
        CValueList list;
        Fill(list, {1, 2, 3, 4}, dwStyle);
        list.SetFullRowSelect(TRUE);
        list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
        list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
        // Paints whatever is still due and drops the rest, so that m_drawn then holds only the
        // rows RepaintSelectedItems causes to be drawn.
        list.UpdateWindow();
        list.ValidateRect(NULL);
        list.m_drawn.clear();
        // No messages are pumped afterwards, so the rows must have been painted by the time this
        // returns.
        list.RepaintSelectedItems();
        // Sorting and removing duplicates leaves the set of rows; how often or in what order they
        // were painted does not matter.
        std::sort(list.m_drawn.begin(), list.m_drawn.end());
        list.m_drawn.erase(std::unique(list.m_drawn.begin(), list.m_drawn.end()), list.m_drawn.end());
        // Without LVS_SHOWSELALWAYS the selected rows change with the focus too.
        EXPECT_EQ(dwStyle == 0 ? std::vector<int>({1, 3}) : std::vector<int>({1}), list.m_drawn) << dwStyle;
        list.DestroyWindow();
    }
}

TEST_F(SortListCtrlTest, StateAndSmallImagesAreDrawnAtTheirPlaces)
{
    CValueList list;
    Fill(list, {1});
    list.SetFullRowSelect(TRUE);
    // Makes an image list holding one 16 by 16 image in a single colour. The caller receives the
    // handle.
    auto solidList = [](COLORREF cr)
    {
        HIMAGELIST hList = ::ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
        HDC hScreen = ::GetDC(NULL);
        HDC hDC = ::CreateCompatibleDC(hScreen);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 16, 16);
        // The old bitmap is kept to be selected back before ImageList_Add, which needs a bitmap
        // that is not selected in a device context. The image list takes a copy, so the bitmap can
        // then be deleted.
        HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
        RECT rc = {0, 0, 16, 16};
        HBRUSH hBrush = ::CreateSolidBrush(cr);
        ::FillRect(hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
        ::SelectObject(hDC, hOld);
        ::DeleteDC(hDC);
        ::ReleaseDC(NULL, hScreen);
        ::ImageList_Add(hList, hBitmap, NULL);
        ::DeleteObject(hBitmap);
        return hList;
    };
    const COLORREF crState = RGB(255, 0, 0), crSmall = RGB(0, 0, 255);
    HIMAGELIST hState = solidList(crState), hSmall = solidList(crSmall);
    list.SendMessage(LVM_SETIMAGELIST, LVSIL_STATE, (LPARAM)hState);
    list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)hSmall);
    // The width has to follow although the list was set by a plain window message and not through
    // a method of the class.
    EXPECT_EQ(16, list.GetStateImageWidth());
    // State images count from 1, as 0 means none, so index 1 shows the first image of the list.
    list.SetItemState(0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);

    CDibCanvas canvas(400, 200, RGB(1, 1, 1));
    const CRect rcRow = DrawRow(list, canvas, 0);
    CRect rcIcon;
    list.GetItemRect(0, rcIcon, LVIR_ICON);
    EXPECT_EQ(crState, canvas.Pixel(rcRow.left + 1, rcRow.top + 1));
    EXPECT_EQ(crSmall, canvas.Pixel(rcIcon.left + 1, rcIcon.top + 1));
    // The row may be lower than the image, so the sample is held inside it: a row 14 pixels high
    // gives min(14, 12) = 12.
    EXPECT_EQ(crSmall, canvas.Pixel(rcIcon.left + 14, rcIcon.top + std::min(14, rcRow.Height() - 2)));

    // Without a state image bit nothing is drawn there.
    list.SetItemState(0, 0, LVIS_STATEIMAGEMASK);
    // A new canvas, since the first one still holds the state image's pixels.
    CDibCanvas plain(400, 200, RGB(1, 1, 1));
    DrawRow(list, plain, 0);
    EXPECT_NE(crState, plain.Pixel(rcRow.left + 1, rcRow.top + 1));

    list.SendMessage(LVM_SETIMAGELIST, LVSIL_STATE, 0);
    EXPECT_EQ(0, list.GetStateImageWidth());
    list.DestroyWindow();
    ::ImageList_Destroy(hState);
    ::ImageList_Destroy(hSmall);
}

TEST_F(SortListCtrlTest, ColoursAreKeptAndFullRowSelectTogglesOwnerDraw)
{
    CValueList list;
    // Read before the window exists, so these are the defaults set when the object is constructed.
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), list.GetStoredTextColor());
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), list.GetStoredTextBkColor());
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), list.GetStoredBkColor());
    Fill(list, {1, 2});
    list.SetTextColor(RGB(1, 2, 3));
    list.SetTextBkColor(RGB(4, 5, 6));
    list.SetBkColor(RGB(7, 8, 9));
    EXPECT_EQ(RGB(1, 2, 3), list.GetStoredTextColor());
    EXPECT_EQ(RGB(4, 5, 6), list.GetStoredTextBkColor());
    EXPECT_EQ(RGB(7, 8, 9), list.GetStoredBkColor());
    EXPECT_EQ(RGB(1, 2, 3), list.GetTextColor()); // and the list has them too

    EXPECT_FALSE(list.GetStyle() & LVS_OWNERDRAWFIXED);
    // The result tells whether anything changed, so asking for TRUE a second time gives FALSE.
    EXPECT_TRUE(list.SetFullRowSelect(TRUE));
    EXPECT_TRUE(list.GetStyle() & LVS_OWNERDRAWFIXED);
    EXPECT_FALSE(list.SetFullRowSelect(TRUE));
    EXPECT_TRUE(list.SetFullRowSelect(FALSE));
    EXPECT_FALSE(list.GetStyle() & LVS_OWNERDRAWFIXED);
    EXPECT_FALSE(list.GetFullRowSelect());
}

TEST_F(SortListCtrlTest, TheSharedRowTextIsCutBetweenCharacters)
{
    CValueList list;
    // Created without Fill, as drawing the text needs no row object; such a list must not be
    // sorted.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, Place(0, 0, 400, 200), &m_host, LIST_ID));
    list.InsertColumn(0, "名称", LVCFMT_LEFT, 300);
    // Each of the 200 characters takes two bytes here, 401 bytes in all. The one-byte "A" in front
    // makes every cut at an even length fall inside a character, while whole characters end at odd
    // lengths such as 1 + 2 * 129 = 259.
    std::string strLong = "A";
    for (int i = 0; i < 200; i++)
        strLong += "中";
    list.InsertItem(0, strLong.c_str());
    CDibCanvas canvas(400, 200);
    DrawRow(list, canvas, 0);
    const std::string strDrawn = CValueList::RowText();
    EXPECT_EQ(259u, strDrawn.size()); // "A" and 129 whole characters
    EXPECT_EQ(strLong.substr(0, 259), strDrawn);
}

// ---- Owned rows ------------------------------------------------------------------------------

TEST_F(SortListCtrlTest, OwnedRowObjectsAreDeletedExactlyOnce)
{
    CValueList list(TRUE, TRUE);
    Fill(list, {5, 6, 7}, 0, false);
    std::vector<const void*> objects;
    // The pointers are collected while the rows exist and later compared only as addresses.
    for (int i = 0; i < 3; i++)
        objects.push_back((const void*)list.GetItemData(i));
    list.InsertItem(LVIF_TEXT | LVIF_PARAM, 3, "空", 0, 0, 0, 0); // no object

    ASSERT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(1u, s_deleted.count(objects[0]));
    EXPECT_EQ(1u, s_deleted.size());
    // Deleting item 0 moved the others up, so the row inserted at 3 is now at 2. Its item data is
    // 0 and no delete may be recorded for it.
    ASSERT_TRUE(list.DeleteItem(2)); // the row without an object
    EXPECT_EQ(1u, s_deleted.size());

    // The rest go with the window, each once.
    list.DestroyWindow();
    EXPECT_EQ(1u, s_deleted.count(objects[1]));
    EXPECT_EQ(1u, s_deleted.count(objects[2]));
    EXPECT_EQ(3u, s_deleted.size());
}

TEST_F(SortListCtrlTest, OwnedRowObjectsGoWithTheParentWindow)
{
    CValueList list(TRUE, TRUE);
    Fill(list, {5, 6}, 0, false);
    const void* pFirst = (const void*)list.GetItemData(0);
    // The system destroys the list's window along with its parent. Nobody calls DestroyWindow on
    // the list itself, yet its rows must be deleted all the same.
    m_host.DestroyWindow();
    EXPECT_EQ(1u, s_deleted.count(pFirst));
    EXPECT_EQ(2u, s_deleted.size());
}

TEST_F(SortListCtrlTest, RowObjectsThatAreNotOwnedAreNeverDeleted)
{
    CValueList list(TRUE, FALSE);
    Fill(list, {5, 6, 7});
    ASSERT_TRUE(list.DeleteItem(0));
    // Index 0 again, because the second row has moved up. The third is left to go with the window,
    // so both ways of losing a row are covered.
    ASSERT_TRUE(list.DeleteItem(0));
    list.DestroyWindow();
    // The fixture deletes these rows only later, in TearDown, so nothing may be recorded yet.
    EXPECT_TRUE(s_deleted.empty());
}
