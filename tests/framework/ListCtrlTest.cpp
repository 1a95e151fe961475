// The list control in report view: Chinese columns and items, item data,
// sorting by callbacks, selection, check boxes, searching, hit testing,
// text callbacks answered by the parent and by the list itself, owner-draw.
#include "ListCtrl.h"
#include "HeaderCtrl.h"
#include "ImageList.h"
#include "ControlTestSupport.h"
#include "GdiTestSupport.h"
#include "Dc.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using ControlTest::Bytes;

namespace
{
// The lists are created with this id and the parent's message map matches on it; if the two
// differed, the parent's handler would not be called.
const UINT kListId = 300;

// Rows keep a pointer to one of these as their item data, so the table has to outlive every list
// filled from it.
struct Quote
{
    const char* pszName;
    int nValue;
};

const Quote kQuotes[] = {
    {"上证指数", 3120}, {"深证成指", 9800}, {"沪深300", 3650}, {"中小板指", 6100}, {"创业板指", 1900},
};
const int kQuoteCount = (int)(sizeof(kQuotes) / sizeof(kQuotes[0]));

// The parent answers text requests of items whose texts are callbacks.
class CListHost : public ControlTest::CHostWnd
{
public:
    int m_nAsked = 0;
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
    {
        NMLVDISPINFO* pInfo = (NMLVDISPINFO*)pNMHDR;
        // Counts every request, including those that do not ask for text.
        m_nAsked++;
        if (pInfo->item.mask & LVIF_TEXT)
        {
            CString strText;
            strText.Format("第%d行第%d列", pInfo->item.iItem, pInfo->item.iSubItem);
            strncpy(pInfo->item.pszText, strText, pInfo->item.cchTextMax - 1);
            // strncpy writes no terminator when the text fills the space it was given, so the last
            // byte is set by hand.
            pInfo->item.pszText[pInfo->item.cchTextMax - 1] = 0;
        }
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListHost, ControlTest::CHostWnd)
    ON_NOTIFY(LVN_GETDISPINFO, kListId, OnGetDispInfo)
END_MESSAGE_MAP()

// A list that formats its callback cells from the item data itself and
// counts the rows it deletes (both through reflected notifications).
class CQuoteList : public CListCtrl
{
public:
    int m_nAsked = 0;
    // The item data of removed rows in the order of their removal, kept after the rows themselves
    // are gone.
    std::vector<LPARAM> m_deleted;

    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
    {
        NMLVDISPINFO* pInfo = (NMLVDISPINFO*)pNMHDR;
        m_nAsked++;
        if (pInfo->item.mask & LVIF_TEXT)
        {
            // Relies on the row having been inserted with a Quote pointer as its data, as
            // CreateFilled does. Because the data moves with the row, the current index is enough
            // even after sorting.
            const Quote* pQuote = (const Quote*)GetItemData(pInfo->item.iItem);
            CString strText;
            if (pInfo->item.iSubItem == 0)
                strText = pQuote->pszName;
            else
                strText.Format("%d点", pQuote->nValue);
            // Never more than the buffer holds.
            lstrcpynA(pInfo->item.pszText, strText, pInfo->item.cchTextMax);
        }
        *pResult = 0;
    }
    afx_msg void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_deleted.push_back(((NMLISTVIEW*)pNMHDR)->lParam);
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQuoteList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

class ListCtrlTest : public ControlTest::HostedTest<CListHost>
{
protected:
    // A report list with three Chinese columns, one row per quote (item data: the quote).
    void CreateFilled(CListCtrl& list, DWORD dwStyle = 0)
    {
        // A failed ASSERT in this helper leaves the helper only, not the calling test, so a test
        // that depends on the rows should check for them itself.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | dwStyle, Place(0, 0, 400, 200),
                                &m_host, kListId));
        EXPECT_EQ(0, list.InsertColumn(0, "名称", LVCFMT_LEFT, 100));
        EXPECT_EQ(1, list.InsertColumn(1, "点位", LVCFMT_RIGHT, 80));
        EXPECT_EQ(2, list.InsertColumn(2, "备注", LVCFMT_LEFT, 120));
        for (int i = 0; i < kQuoteCount; i++)
        {
            // The row must exist before its sub-items can get texts. The returned index equals i
            // because the list has no sorting style, and the tests rely on row i holding
            // kQuotes[i].
            int nItem = list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, kQuotes[i].pszName, 0, 0, 0, (LPARAM)&kQuotes[i]);
            ASSERT_EQ(i, nItem);
            CString strValue;
            strValue.Format("%d", kQuotes[i].nValue);
            ASSERT_TRUE(list.SetItemText(i, 1, strValue));
            ASSERT_TRUE(list.SetItemText(i, 2, "指数"));
        }
    }
    // Reads one column from top to bottom, so the result shows the current row order.
    std::vector<std::string> Column(CListCtrl& list, int nSubItem)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); i++)
            texts.push_back(Bytes(list.GetItemText(i, nSubItem)));
        return texts;
    }
};

// SortItems passes the item data of two rows, not their indexes. A negative result puts the first
// row earlier: 3120 - 9800 = -6680 places 上证指数 before 深证成指. An lParamSort of 0 flips the sign and
// with it the order. The values in the table are small enough for the subtraction not to overflow.
int CALLBACK CompareByValue(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    int nDiff = ((const Quote*)lParam1)->nValue - ((const Quote*)lParam2)->nValue;
    return lParamSort != 0 ? nDiff : -nDiff;
}

int CALLBACK CompareByName(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    return strcmp(((const Quote*)lParam1)->pszName, ((const Quote*)lParam2)->pszName);
}
} // namespace

TEST_F(ListCtrlTest, FilledReportReadsBack)
{
    CListCtrl list;
    CreateFilled(list);
    EXPECT_TRUE(::IsWindowUnicode(list.m_hWnd));
    ASSERT_EQ(kQuoteCount, list.GetItemCount());
    for (int i = 0; i < kQuoteCount; i++)
    {
        EXPECT_EQ(kQuotes[i].pszName, Bytes(list.GetItemText(i, 0)));
        CString strValue;
        strValue.Format("%d", kQuotes[i].nValue);
        EXPECT_EQ(Bytes(strValue), Bytes(list.GetItemText(i, 1)));
        EXPECT_EQ("指数", Bytes(list.GetItemText(i, 2)));
        EXPECT_EQ((DWORD_PTR)&kQuotes[i], list.GetItemData(i));
    }

    // The buffer form never splits a character.
    char szBuffer[6];
    // The filler makes a missing terminator visible in the string comparison below.
    memset(szBuffer, 'x', sizeof(szBuffer));
    // One byte of the six is for the terminator. In GBK the third character would need bytes 5 and
    // 6, so it is dropped whole and 4 is returned.
    EXPECT_EQ(4, list.GetItemText(0, 0, szBuffer, 6)); // "上证指数" does not fit: "上证"
    EXPECT_STREQ("上证", szBuffer);
    LVITEM item = {};
    char szItem[16] = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 2;
    item.pszText = szItem;
    item.cchTextMax = sizeof(szItem);
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_STREQ("沪深300", szItem);
    // The window is a Unicode one and the text is converted on its way back, yet pszText must
    // still point at the caller's buffer and not at some internal one.
    EXPECT_EQ(szItem, item.pszText);
    EXPECT_EQ((LPARAM)&kQuotes[2], item.lParam);

    // Columns and the header.
    char szColumn[16] = {};
    LVCOLUMN column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = szColumn;
    column.cchTextMax = sizeof(szColumn);
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_STREQ("点位", szColumn);
    EXPECT_EQ(80, column.cx);
    // fmt can hold other flags besides the alignment, so these are masked off before the
    // comparison.
    EXPECT_EQ(LVCFMT_RIGHT, column.fmt & LVCFMT_JUSTIFYMASK);
    EXPECT_TRUE(list.SetColumnWidth(1, 95));
    EXPECT_EQ(95, list.GetColumnWidth(1));

    CHeaderCtrl* pHeader = list.GetHeaderCtrl();
    ASSERT_NE((CHeaderCtrl*)NULL, pHeader);
    EXPECT_EQ(3, pHeader->GetItemCount());
    char szHeading[16] = {};
    HDITEM hdItem = {};
    hdItem.mask = HDI_TEXT;
    hdItem.pszText = szHeading;
    hdItem.cchTextMax = sizeof(szHeading);
    ASSERT_TRUE(pHeader->GetItem(2, &hdItem));
    EXPECT_STREQ("备注", szHeading);

    // Changing an item keeps the rest of the row.
    ASSERT_TRUE(list.SetItem(1, 0, LVIF_TEXT, "深成指", 0, 0, 0, 0));
    EXPECT_EQ("深成指", Bytes(list.GetItemText(1, 0)));
    // The mask names LVIF_TEXT alone, so the 0 passed as item data is ignored.
    EXPECT_EQ((DWORD_PTR)&kQuotes[1], list.GetItemData(1));
    EXPECT_TRUE(list.DeleteColumn(2));
    // The header has one item per column, so removing a column takes its heading along: 3 becomes
    // 2.
    EXPECT_EQ(2, pHeader->GetItemCount());
}

TEST_F(ListCtrlTest, SortItemsByCallbackAndReadBack)
{
    CListCtrl list;
    CreateFilled(list);

    struct Case
    {
        LPARAM lAscending;
        std::vector<std::string> expected;
    } cases[] = {
        {1, {"创业板指", "上证指数", "沪深300", "中小板指", "深证成指"}},
        {0, {"深证成指", "中小板指", "沪深300", "上证指数", "创业板指"}},
    };
    // The second pass sorts the rows as the first one left them, which also shows that the result
    // does not depend on the starting order. Ascending, the values run 1900, 3120, 3650, 6100,
    // 9800.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(list.SortItems(CompareByValue, (DWORD_PTR)c.lAscending));
        EXPECT_EQ(c.expected, Column(list, 0)) << c.lAscending;
        // Whole rows move: sub-items and data stay with their item.
        for (int i = 0; i < kQuoteCount; i++)
        {
            const Quote* pQuote = (const Quote*)list.GetItemData(i);
            EXPECT_EQ(pQuote->pszName, Bytes(list.GetItemText(i, 0)));
            CString strValue;
            strValue.Format("%d", pQuote->nValue);
            EXPECT_EQ(Bytes(strValue), Bytes(list.GetItemText(i, 1)));
        }
    }

    // By the GBK bytes of the names.
    ASSERT_TRUE(list.SortItems(CompareByName, 0));
    std::vector<std::string> expected;
    for (const Quote& quote : kQuotes)
        expected.push_back(quote.pszName);
    // std::string orders its bytes as unsigned values, just as strcmp does in CompareByName, so
    // both sides agree on bytes above 127.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Column(list, 0));
}

TEST_F(ListCtrlTest, SelectionStatesAndPositions)
{
    CListCtrl list;
    CreateFilled(list);
    EXPECT_EQ(0u, list.GetSelectedCount());
    EXPECT_EQ((POSITION)NULL, list.GetFirstSelectedItemPosition());

    ASSERT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    // The list allows multiple selection, so selecting row 3 leaves row 1 selected.
    ASSERT_TRUE(list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(2u, list.GetSelectedCount());
    EXPECT_EQ((UINT)LVIS_SELECTED, list.GetItemState(3, LVIS_SELECTED));
    EXPECT_EQ(0u, list.GetItemState(2, LVIS_SELECTED));
    // The search begins after the given index, which is why -1 covers row 0 as well. From 1 it
    // moves on to 3, and from 3 nothing is left, giving -1.
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    EXPECT_EQ(3, list.GetNextItem(1, LVNI_SELECTED));
    EXPECT_EQ(-1, list.GetNextItem(3, LVNI_SELECTED));
    EXPECT_EQ(3, list.GetNextItem(-1, LVNI_FOCUSED));

    std::vector<int> walked;
    // GetNextSelectedItem returns the row at pos and advances pos to the next selected one, so pos
    // has to be tested before each call and becomes NULL after the last row.
    POSITION pos = list.GetFirstSelectedItemPosition();
    while (pos != NULL)
        walked.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(std::vector<int>({1, 3}), walked);

    // Every item at once.
    ASSERT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED));
    // State 0 under the mask LVIS_SELECTED clears that one bit and leaves the focus alone.
    EXPECT_EQ(0u, list.GetSelectedCount());
}

TEST_F(ListCtrlTest, ExtendedStylesAndCheckBoxes)
{
    CListCtrl list;
    CreateFilled(list);
    DWORD dwStyles = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES;
    list.SetExtendedStyle(dwStyles);
    EXPECT_EQ(dwStyles, list.GetExtendedStyle() & dwStyles);
    // The call returns the previous styles and replaces the whole set instead of adding to it, so
    // the other two styles are gone afterwards.
    EXPECT_EQ(dwStyles, list.SetExtendedStyle(LVS_EX_CHECKBOXES) & dwStyles);
    EXPECT_EQ(0u, list.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));

    // Check marks need LVS_EX_CHECKBOXES, which the replacement above has kept.
    EXPECT_TRUE(list.SetCheck(2));
    EXPECT_TRUE(list.SetCheck(4, TRUE));
    EXPECT_TRUE(list.SetCheck(4, FALSE));
    // Row 4 was checked and then unchecked, so row 2 alone remains.
    for (int i = 0; i < kQuoteCount; i++)
        EXPECT_EQ(i == 2, list.GetCheck(i) != FALSE) << i;
}

TEST_F(ListCtrlTest, FindItemByTextAndData)
{
    CListCtrl list;
    CreateFilled(list);
    // Without LVFI_PARTIAL the whole text must match, so 深证 finds nothing; with it a matching
    // beginning is enough and the same text finds row 1.
    struct Case
    {
        UINT nFlags;
        const char* pszText;
        int nExpected;
    } cases[] = {
        {LVFI_STRING, "深证成指", 1},
        {LVFI_STRING, "深证", -1},
        {LVFI_STRING | LVFI_PARTIAL, "深证", 1},
        {LVFI_STRING | LVFI_PARTIAL, "沪深", 2},
        {LVFI_STRING | LVFI_PARTIAL, "中小", 3},
        {LVFI_STRING, "北京", -1},
    };
    for (const Case& c : cases)
    {
        LVFINDINFO find = {};
        find.flags = c.nFlags;
        find.psz = c.pszText;
        EXPECT_EQ(c.nExpected, list.FindItem(&find)) << c.pszText;
    }
    LVFINDINFO byData = {};
    byData.flags = LVFI_PARAM;
    byData.lParam = (LPARAM)&kQuotes[4];
    // The list has not been sorted, so the row index is still the index in kQuotes.
    EXPECT_EQ(4, list.FindItem(&byData));
    // The search starts after nStart, and goes round only with LVFI_WRAP.
    LVFINDINFO find = {};
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.psz = "深证";
    // Starting after row 1 leaves rows 2 to 4, none of which match. With LVFI_WRAP the search
    // comes round to row 1 itself.
    EXPECT_EQ(-1, list.FindItem(&find, 1));
    find.flags |= LVFI_WRAP;
    EXPECT_EQ(1, list.FindItem(&find, 1));
}

TEST_F(ListCtrlTest, HitTestAndEnsureVisible)
{
    CListCtrl list;
    // The window is 120 pixels high for 60 rows, so the list has to scroll.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, Place(0, 0, 300, 120), &m_host, kListId));
    list.InsertColumn(0, "代码", LVCFMT_LEFT, 200);
    for (int i = 0; i < 60; i++)
    {
        CString strText;
        strText.Format("商品%02d", i);
        list.InsertItem(i, strText);
    }
    CRect rect;
    ASSERT_TRUE(list.GetItemRect(2, &rect, LVIR_LABEL));
    UINT nFlags = 0;
    EXPECT_EQ(2, list.HitTest(rect.CenterPoint(), &nFlags));
    EXPECT_NE(0u, nFlags & LVHT_ONITEM);
    LVHITTESTINFO info = {};
    info.pt = CPoint(rect.left + 2, rect.top + 1);
    EXPECT_EQ(2, list.HitTest(&info));
    // y = 610 lies far below the window, where there is no row to hit.
    EXPECT_EQ(-1, list.HitTest(CPoint(250, 110 + 500)));

    EXPECT_EQ(0, list.GetTopIndex());
    // FALSE rules out a partly visible row, so the whole of row 50 must lie inside the client
    // area, as the checks on its top and bottom demand.
    ASSERT_TRUE(list.EnsureVisible(50, FALSE));
    // Scrolling down stops once row 50 is in view, and a window this low shows only a few rows, so
    // the top row must be well past 30.
    EXPECT_GT(list.GetTopIndex(), 30);
    ASSERT_TRUE(list.GetItemRect(50, &rect, LVIR_BOUNDS));
    CRect client;
    list.GetClientRect(&client);
    EXPECT_GE(rect.top, client.top);
    EXPECT_LE(rect.bottom, client.bottom);
    EXPECT_GT(list.GetCountPerPage(), 0);
}

TEST_F(ListCtrlTest, CallbackTextsComeFromTheParent)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, Place(0, 0, 400, 200), &m_host, kListId));
    list.InsertColumn(0, "行", LVCFMT_LEFT, 150);
    list.InsertColumn(1, "列", LVCFMT_LEFT, 150);
    for (int i = 0; i < 3; i++)
    {
        // LPSTR_TEXTCALLBACK stores no text in the row; the control asks for it each time it is
        // needed.
        ASSERT_EQ(i, list.InsertItem(i, LPSTR_TEXTCALLBACK));
        ASSERT_TRUE(list.SetItemText(i, 1, LPSTR_TEXTCALLBACK));
    }
    EXPECT_EQ("第1行第0列", Bytes(list.GetItemText(1, 0)));
    EXPECT_EQ("第2行第1列", Bytes(list.GetItemText(2, 1)));
    // A lower bound, because the control may also ask on its own account, for example while
    // painting.
    EXPECT_GE(m_host.m_nAsked, 2);

    // The narrow request gets a buffer in bytes: a long answer is cut there.
    char szShort[7];
    // 第0行 takes 2 + 1 + 2 = 5 bytes in GBK. Beside the terminator one more byte is free, too
    // little for the next character, so that one is left out entirely.
    EXPECT_EQ(5, list.GetItemText(0, 1, szShort, sizeof(szShort)));
    EXPECT_STREQ("第0行", szShort);
}

TEST_F(ListCtrlTest, ReflectedCallbacksAndDeletions)
{
    CQuoteList list;
    CreateFilled(list);
    // Replace the texts of the first two columns by callbacks.
    for (int i = 0; i < kQuoteCount; i++)
    {
        list.SetItemText(i, 0, LPSTR_TEXTCALLBACK);
        list.SetItemText(i, 1, LPSTR_TEXTCALLBACK);
    }
    // CListHost handles the same notification for the same id, so a request the list did not
    // answer itself would raise this count.
    int nHostAsked = m_host.m_nAsked;
    EXPECT_EQ("深证成指", Bytes(list.GetItemText(1, 0)));
    EXPECT_EQ("1900点", Bytes(list.GetItemText(4, 1)));
    EXPECT_EQ("指数", Bytes(list.GetItemText(4, 2)));
    EXPECT_GE(list.m_nAsked, 2);
    // The list answered: the parent was not asked.
    EXPECT_EQ(nHostAsked, m_host.m_nAsked);

    // Sorting keeps answering from the moved data.
    list.SortItems(CompareByValue, 1);
    // In ascending order kQuotes[4] with 1900 comes first and kQuotes[1] with 9800 last.
    EXPECT_EQ("创业板指", Bytes(list.GetItemText(0, 0)));
    EXPECT_EQ("9800点", Bytes(list.GetItemText(kQuoteCount - 1, 1)));

    ASSERT_TRUE(list.DeleteItem(0));
    ASSERT_EQ(1u, list.m_deleted.size());
    // Row 0 is kQuotes[4] since the sort, and the notification must carry the data of that row.
    EXPECT_EQ((LPARAM)&kQuotes[4], list.m_deleted[0]);
    EXPECT_EQ(kQuoteCount - 1, list.GetItemCount());
    ASSERT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(0, list.GetItemCount());
    // One row from DeleteItem and four from DeleteAllItems: each removed row is reported singly.
    EXPECT_EQ((size_t)kQuoteCount, list.m_deleted.size());
}

namespace
{
// Notes the row number and item data of each drawing request, then fills the row with a plain
// green that the test can look for in the canvas.
class CDrawnList : public CListCtrl
{
public:
    std::vector<std::pair<UINT, DWORD_PTR>> m_draws;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        EXPECT_EQ((UINT)ODT_LISTVIEW, lpDrawItemStruct->CtlType);
        m_draws.push_back({lpDrawItemStruct->itemID, lpDrawItemStruct->itemData});
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, RGB(0, 128, 0));
    }
};
}

TEST_F(ListCtrlTest, OwnerDrawnRowsGetTheirItemData)
{
    CDrawnList list;
    CreateFilled(list, LVS_OWNERDRAWFIXED);
    CRect client;
    list.GetClientRect(&client);
    CDibCanvas canvas(client.Width(), client.Height());
    // Paints the client area into the canvas within this call, so DrawItem has run by the time it
    // returns and the result does not depend on the window being uncovered on screen.
    list.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT | PRF_ERASEBKGND);
    ASSERT_GE(list.m_draws.size(), (size_t)kQuoteCount);
    for (const auto& draw : list.m_draws)
    {
        // An ASSERT, because the index is used on kQuotes in the next step.
        ASSERT_LT(draw.first, (UINT)kQuoteCount);
        EXPECT_EQ((DWORD_PTR)&kQuotes[draw.first], draw.second) << draw.first;
    }
    CRect row;
    ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
    // The canvas has the size of the client area, so the client coordinates from GetItemRect serve
    // directly as pixel positions.
    EXPECT_EQ(RGB(0, 128, 0), canvas.Pixel(row.left + 5, row.CenterPoint().y));
}

TEST_F(ListCtrlTest, ImageListsAreSwappedAndColorsKept)
{
    CListCtrl list;
    CreateFilled(list);
    CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
    EXPECT_EQ((CImageList*)NULL, list.SetImageList(&small, LVSIL_SMALL));
    EXPECT_EQ(&small, list.GetImageList(LVSIL_SMALL));
    // SetImageList returns the list it replaces. Taking it off also matters for ownership: a list
    // view without LVS_SHAREIMAGELISTS destroys the image lists it still holds when it goes away.
    EXPECT_EQ(&small, list.SetImageList(NULL, LVSIL_SMALL));

    EXPECT_TRUE(list.SetBkColor(RGB(0, 0, 0)));
    EXPECT_EQ(RGB(0, 0, 0), list.GetBkColor());
    EXPECT_TRUE(list.SetTextColor(RGB(255, 255, 0)));
    EXPECT_EQ(RGB(255, 255, 0), list.GetTextColor());
    EXPECT_TRUE(list.SetTextBkColor(RGB(0, 0, 64)));
    EXPECT_EQ(RGB(0, 0, 64), list.GetTextBkColor());
    EXPECT_GT(list.GetStringWidth("上证指数"), list.GetStringWidth("上证"));
}

namespace
{
// A header taken over from the list (as a sort header does) that draws its
// owner-drawn items itself.
class CDrawnHeader : public CHeaderCtrl
{
public:
    std::vector<UINT> m_drawnItems;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_drawnItems.push_back(lpDrawItemStruct->itemID);
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, RGB(0, 0, 160));
    }
};

class CSortingList : public CListCtrl
{
public:
    std::vector<int> m_clickedColumns;
    // Has no window until SubclassWindow attaches it to the header the list view has already
    // created.
    CDrawnHeader m_header;
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // For this notification iSubItem holds the column that was clicked.
        m_clickedColumns.push_back(((NMLISTVIEW*)pNMHDR)->iSubItem);
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSortingList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()
}

TEST_F(ListCtrlTest, TakenOverHeaderDrawsAndItsClicksSortTheList)
{
    CSortingList list;
    CreateFilled(list);
    ASSERT_TRUE(list.m_header.SubclassWindow(list.GetHeaderCtrl()->GetSafeHwnd()));
    // GetHeaderCtrl must now return the attached object itself, not another wrapper around the
    // same window.
    EXPECT_EQ(&list.m_header, list.GetHeaderCtrl());

    // Item 1 becomes owner-drawn.
    HDITEM item = {};
    item.mask = HDI_FORMAT;
    // The format is read first and the flag added to it; writing HDF_OWNERDRAW alone would lose
    // the alignment and the text flag.
    ASSERT_TRUE(list.m_header.GetItem(1, &item));
    item.fmt |= HDF_OWNERDRAW;
    ASSERT_TRUE(list.m_header.SetItem(1, &item));
    CRect rect;
    ASSERT_TRUE(list.m_header.GetItemRect(1, &rect));
    CRect client;
    list.m_header.GetClientRect(&client);
    CDibCanvas canvas(client.Width(), client.Height());
    list.m_header.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.m_dc.GetSafeHdc(), PRF_CLIENT);
    // Headings 0 and 2 lack the flag and are painted by the control, so item 1 is the only one to
    // reach DrawItem.
    ASSERT_EQ(std::vector<UINT>({1u}), list.m_header.m_drawnItems);
    EXPECT_EQ(RGB(0, 0, 160), canvas.Pixel(rect.CenterPoint().x, rect.CenterPoint().y));

    // A click on a heading still reaches the list view, which reports the column.
    LPARAM lPoint = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
    // It takes a press and a release over the same heading to make a click. The header then
    // notifies its parent, the list view, whose LVN_COLUMNCLICK comes back to CSortingList by
    // reflection.
    list.m_header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    list.m_header.SendMessage(WM_LBUTTONUP, 0, lPoint);
    EXPECT_EQ(std::vector<int>({1}), list.m_clickedColumns);
}
