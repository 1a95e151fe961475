// The tree control: building with every InsertItem form, walking, expanding,
// sorting, item data and check boxes, hit testing, and the selection and
// expansion notifications reaching the parent's map in their narrow form.
#include "TreeCtrl.h"
#include "ImageList.h"
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using ControlTest::Bytes;

namespace
{
// The control is created with this id and the host's map listens for it; the notifications arrive
// only while the two agree.
const UINT kTreeId = 400;

// The parent window of the tree. Its handlers record what they receive in public members, and a
// test can set m_hVeto beforehand to steer the answer.
class CTreeHost : public ControlTest::CHostWnd
{
public:
    std::vector<HTREEITEM> m_selected; // itemNew of each TVN_SELCHANGED
    std::vector<UINT> m_actions;
    HTREEITEM m_hVeto = NULL; // expansion of this item is refused
    int m_nExpanding = 0;
    std::string m_strSelectedText; // the text the narrow structure carried

    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        NMTREEVIEW* pInfo = (NMTREEVIEW*)pNMHDR;
        m_selected.push_back(pInfo->itemNew.hItem);
        m_actions.push_back(pInfo->action);
        // The handler knows the sender only by its window handle, so it goes through FromHandle to
        // get an object to call.
        CTreeCtrl* pTree = (CTreeCtrl*)CWnd::FromHandle(pNMHDR->hwndFrom);
        // The text is fetched from the control with the item handle, not taken from the
        // notification's own pszText.
        m_strSelectedText = Bytes(pTree->GetItemText(pInfo->itemNew.hItem));
        *pResult = 0;
    }
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // For this notification a nonzero result refuses the change. With m_hVeto left at NULL no
        // real item matches, so every expansion goes through.
        NMTREEVIEW* pInfo = (NMTREEVIEW*)pNMHDR;
        m_nExpanding++;
        *pResult = pInfo->itemNew.hItem == m_hVeto ? TRUE : FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeHost, ControlTest::CHostWnd)
    ON_NOTIFY(TVN_SELCHANGED, kTreeId, OnSelChanged)
    ON_NOTIFY(TVN_ITEMEXPANDING, kTreeId, OnItemExpanding)
END_MESSAGE_MAP()

class TreeCtrlTest : public ControlTest::HostedTest<CTreeHost>
{
protected:
    void CreateTree(CTreeCtrl& tree, DWORD dwStyle = 0)
    {
        // The host must exist before this call, as it is the parent that receives the
        // notifications. Extra styles are added at creation.
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS | dwStyle,
                                Place(0, 0, 300, 250), &m_host, kTreeId));
    }

    // The whole tree as "text(child,child...)" in sibling order.
    std::string Describe(CTreeCtrl& tree, HTREEITEM hFirst)
    {
        std::string strOut;
        // Siblings are handled by the loop and children by recursion, so passing the root item
        // describes the whole tree, and a NULL start gives an empty string.
        for (HTREEITEM hItem = hFirst; hItem != NULL; hItem = tree.GetNextSiblingItem(hItem))
        {
            if (!strOut.empty())
                strOut += ",";
            strOut += Bytes(tree.GetItemText(hItem));
            HTREEITEM hChild = tree.GetChildItem(hItem);
            // Brackets appear only around existing children: a leaf is just its text.
            if (hChild != NULL)
                strOut += "(" + Describe(tree, hChild) + ")";
        }
        return strOut;
    }
};
}

TEST_F(TreeCtrlTest, BuildWalkAndReadBack)
{
    CTreeCtrl tree;
    CreateTree(tree);
    EXPECT_TRUE(::IsWindowUnicode(tree.m_hWnd));

    HTREEITEM hMarket = tree.InsertItem("市场");
    ASSERT_NE((HTREEITEM)NULL, hMarket);
    HTREEITEM hShanghai = tree.InsertItem("上海", hMarket);
    // The two numbers are the image and the selected image, read back further down.
    HTREEITEM hShenzhen = tree.InsertItem("深圳", 1, 2, hMarket);
    // The mask names only text and data, so the zeros passed for the images and the state are
    // ignored.
    HTREEITEM hFutures = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "期货", 0, 0, 0, 0, 77, TVI_ROOT, TVI_LAST);
    HTREEITEM hDalian = tree.InsertItem("大连", hFutures);
    // TVI_FIRST puts this item ahead of the one inserted before it, which the walk below shows.
    HTREEITEM hFirst = tree.InsertItem("郑州", hFutures, TVI_FIRST);
    TVINSERTSTRUCT insert = {};
    insert.hParent = hShanghai;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The structure serves for reading and writing, so its text pointer is not const. Inserting
    // only reads the text, which is why a literal can be cast here.
    insert.item.pszText = (LPTSTR) "上证指数";
    insert.item.lParam = 600000;
    HTREEITEM hIndex = tree.InsertItem(&insert);
    ASSERT_NE((HTREEITEM)NULL, hIndex);

    // Two top-level items, two children under each, and one grandchild make 7.
    EXPECT_EQ(7u, tree.GetCount());
    EXPECT_EQ("市场(上海(上证指数),深圳),期货(郑州,大连)", Describe(tree, tree.GetRootItem()));

    // Walking in every direction.
    EXPECT_EQ(hMarket, tree.GetRootItem());
    EXPECT_EQ(hShanghai, tree.GetChildItem(hMarket));
    EXPECT_EQ(hShenzhen, tree.GetNextSiblingItem(hShanghai));
    EXPECT_EQ((HTREEITEM)NULL, tree.GetNextSiblingItem(hShenzhen));
    EXPECT_EQ(hShanghai, tree.GetPrevSiblingItem(hShenzhen));
    EXPECT_EQ(hMarket, tree.GetParentItem(hShenzhen));
    EXPECT_EQ(hShanghai, tree.GetParentItem(hIndex));
    // A top-level item reports NULL as its parent, although it was inserted under TVI_ROOT.
    EXPECT_EQ((HTREEITEM)NULL, tree.GetParentItem(hFutures));
    EXPECT_EQ(hFirst, tree.GetChildItem(hFutures));
    EXPECT_EQ(hDalian, tree.GetNextItem(hFirst, TVGN_NEXT));
    EXPECT_TRUE(tree.ItemHasChildren(hMarket));
    EXPECT_TRUE(tree.ItemHasChildren(hShanghai));
    EXPECT_FALSE(tree.ItemHasChildren(hDalian));

    // Data, images and texts.
    EXPECT_EQ((DWORD_PTR)77, tree.GetItemData(hFutures));
    EXPECT_EQ((DWORD_PTR)600000, tree.GetItemData(hIndex));
    EXPECT_TRUE(tree.SetItemData(hDalian, 0xABCD));
    EXPECT_EQ((DWORD_PTR)0xABCD, tree.GetItemData(hDalian));
    int nImage = -1, nSelected = -1;
    ASSERT_TRUE(tree.GetItemImage(hShenzhen, nImage, nSelected));
    EXPECT_EQ(1, nImage);
    EXPECT_EQ(2, nSelected);
    EXPECT_TRUE(tree.SetItemText(hShenzhen, "深圳证券交易所"));
    EXPECT_EQ("深圳证券交易所", Bytes(tree.GetItemText(hShenzhen)));

    char szText[9];
    // Filling the buffer first makes a missing terminator visible in the string comparison below.
    memset(szText, 'x', sizeof(szText));
    TVITEM item = {};
    item.hItem = hShenzhen;
    item.mask = TVIF_TEXT | TVIF_PARAM;
    item.pszText = szText;
    // Nine bytes have room for four two-byte characters and the terminator, so the seven-character
    // name is cut after the fourth.
    item.cchTextMax = sizeof(szText);
    ASSERT_TRUE(tree.GetItem(&item));
    EXPECT_STREQ("深圳证券", szText); // never half a character
    // The text pointer still refers to the caller's buffer and not to some converted copy.
    EXPECT_EQ(szText, item.pszText);

    // Deleting a branch takes its children with it.
    EXPECT_TRUE(tree.DeleteItem(hShanghai));
    // The item and its one child are gone: 7 - 2 = 5.
    EXPECT_EQ(5u, tree.GetCount());
    EXPECT_EQ("市场(深圳证券交易所),期货(郑州,大连)", Describe(tree, tree.GetRootItem()));
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(0u, tree.GetCount());
    EXPECT_EQ((HTREEITEM)NULL, tree.GetRootItem());
}

TEST_F(TreeCtrlTest, ExpandCollapseAndVeto)
{
    CTreeCtrl tree;
    CreateTree(tree);
    HTREEITEM hRoot = tree.InsertItem("资讯");
    HTREEITEM hNews = tree.InsertItem("新闻", hRoot);
    tree.InsertItem("公告", hNews);
    HTREEITEM hOther = tree.InsertItem("其他");
    tree.InsertItem("帮助", hOther);

    EXPECT_EQ(0u, tree.GetItemState(hRoot, TVIS_EXPANDED));
    EXPECT_TRUE(tree.Expand(hRoot, TVE_EXPAND));
    EXPECT_EQ((UINT)TVIS_EXPANDED, tree.GetItemState(hRoot, TVIS_EXPANDED));
    EXPECT_GE(m_host.m_nExpanding, 1);
    // Once the root is open the next visible item is its first child; after the collapse below it
    // is the next top-level item.
    EXPECT_EQ(hNews, tree.GetNextVisibleItem(hRoot));

    // The parent's narrow handler refuses to open this one.
    m_host.m_hVeto = hOther;
    // The return value is left unchecked; what counts is that the item's state stays closed.
    tree.Expand(hOther, TVE_EXPAND);
    EXPECT_EQ(0u, tree.GetItemState(hOther, TVIS_EXPANDED));

    EXPECT_TRUE(tree.Expand(hRoot, TVE_COLLAPSE));
    EXPECT_EQ(0u, tree.GetItemState(hRoot, TVIS_EXPANDED));
    EXPECT_EQ(hOther, tree.GetNextVisibleItem(hRoot));
    // The toggle finds the item closed and opens it.
    EXPECT_TRUE(tree.Expand(hRoot, TVE_TOGGLE));
    EXPECT_EQ((UINT)TVIS_EXPANDED, tree.GetItemState(hRoot, TVIS_EXPANDED));
}

TEST_F(TreeCtrlTest, SelectionReachesTheParentInNarrowForm)
{
    CTreeCtrl tree;
    CreateTree(tree);
    HTREEITEM hRoot = tree.InsertItem("文档");
    HTREEITEM hA = tree.InsertItem("交易规则.txt", hRoot);
    HTREEITEM hB = tree.InsertItem("结算说明.txt", hRoot);
    // The children must be shown before their rectangles can be asked for and clicked further
    // down.
    tree.Expand(hRoot, TVE_EXPAND);

    ASSERT_TRUE(tree.SelectItem(hB));
    EXPECT_EQ(hB, tree.GetSelectedItem());
    // Exactly one notification per change: opening the root has not added any.
    ASSERT_EQ(1u, m_host.m_selected.size());
    EXPECT_EQ(hB, m_host.m_selected[0]);
    // A selection made by the program carries TVC_UNKNOWN, while the click at the end of this test
    // carries TVC_BYMOUSE.
    EXPECT_EQ((UINT)TVC_UNKNOWN, m_host.m_actions[0]);
    EXPECT_EQ("结算说明.txt", m_host.m_strSelectedText);

    ASSERT_TRUE(tree.Select(hA, TVGN_CARET));
    ASSERT_EQ(2u, m_host.m_selected.size());
    EXPECT_EQ(hA, m_host.m_selected[1]);
    EXPECT_EQ((UINT)TVIS_SELECTED, tree.GetItemState(hA, TVIS_SELECTED));

    // A click on an item's text selects it by mouse.
    CRect rect;
    // TRUE limits the rectangle to the text, so its centre is certain to hit the label and not the
    // button or the indent.
    ASSERT_TRUE(tree.GetItemRect(hB, &rect, TRUE));
    UINT nFlags = 0;
    EXPECT_EQ(hB, tree.HitTest(rect.CenterPoint(), &nFlags));
    EXPECT_NE(0u, nFlags & TVHT_ONITEMLABEL);
    TVHITTESTINFO info = {};
    info.pt = rect.CenterPoint();
    EXPECT_EQ(hB, tree.HitTest(&info));
    // The tree watches the queue for the release while the button is down.
    LPARAM lPoint = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
    // The release is posted before the press is sent. SendMessage returns only when the press has
    // been dealt with, so a release posted after it would come too late for the tree's wait.
    tree.PostMessage(WM_LBUTTONUP, 0, lPoint);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    WindowTest::DrainMessages();
    EXPECT_EQ(hB, tree.GetSelectedItem());
    ASSERT_EQ(3u, m_host.m_selected.size());
    EXPECT_EQ((UINT)TVC_BYMOUSE, m_host.m_actions[2]);
}

namespace
{
// A nonzero lParamSort sorts upwards and zero downwards. The difference is cut to int, so the data
// must be small enough to keep its sign, as the 0 to 40 used here are.
int CALLBACK CompareByData(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    return lParamSort != 0 ? (int)(lParam1 - lParam2) : (int)(lParam2 - lParam1);
}
}

TEST_F(TreeCtrlTest, SortChildrenByTextAndByCallback)
{
    CTreeCtrl tree;
    CreateTree(tree);
    HTREEITEM hRoot = tree.InsertItem("root");
    const char* names[] = {"delta", "Alpha", "charlie", "bravo"};
    const LPARAM values[] = {30, 40, 10, 20};
    for (int i = 0; i < 4; i++)
        tree.InsertItem(TVIF_TEXT | TVIF_PARAM, names[i], 0, 0, 0, 0, values[i], hRoot, TVI_LAST);
    // This item gets no data of its own and compares as 0: first when sorting upwards, last when
    // sorting downwards. Its children are added in reverse alphabetical order, so a sort that went
    // deeper than one level would be noticed.
    HTREEITEM hNested = tree.InsertItem("zulu", hRoot);
    tree.InsertItem("yankee", hNested);
    tree.InsertItem("xray", hNested);

    ASSERT_TRUE(tree.SortChildren(hRoot));
    // Case is ignored; the grandchildren stay as they were.
    EXPECT_EQ("root(Alpha,bravo,charlie,delta,zulu(yankee,xray))", Describe(tree, tree.GetRootItem()));

    TVSORTCB sort = {};
    sort.hParent = hRoot;
    sort.lpfnCompare = CompareByData;
    sort.lParam = 1;
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    // By data the order is 0, 10, 20, 30, 40; the names play no part.
    EXPECT_EQ("root(zulu(yankee,xray),charlie,bravo,delta,Alpha)", Describe(tree, tree.GetRootItem()));
    sort.lParam = 0;
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    EXPECT_EQ("root(Alpha,delta,bravo,charlie,zulu(yankee,xray))", Describe(tree, tree.GetRootItem()));

    // The top level sorts through TVI_ROOT.
    tree.InsertItem("aardvark");
    // The new item was added after "root", so finding it first proves that the top level was
    // sorted.
    ASSERT_TRUE(tree.SortChildren(TVI_ROOT));
    EXPECT_EQ("aardvark", Bytes(tree.GetItemText(tree.GetRootItem())));
}

TEST_F(TreeCtrlTest, CheckBoxesAndVisibility)
{
    CTreeCtrl tree;
    CreateTree(tree, TVS_CHECKBOXES);
    HTREEITEM hRoot = tree.InsertItem("自选股");
    std::vector<HTREEITEM> items;
    // Forty children are far more than the 250-pixel tree can show, so reaching number 35 needs
    // scrolling.
    for (int i = 0; i < 40; i++)
    {
        CString strText;
        strText.Format("股票%02d", i);
        items.push_back(tree.InsertItem(strText, hRoot));
    }
    EXPECT_FALSE(tree.GetCheck(items[3]));
    // Without a second argument SetCheck ticks the box; passing FALSE clears it.
    EXPECT_TRUE(tree.SetCheck(items[3]));
    EXPECT_TRUE(tree.GetCheck(items[3]));
    EXPECT_TRUE(tree.SetCheck(items[3], FALSE));
    EXPECT_FALSE(tree.GetCheck(items[3]));

    // Making a deep item visible opens its parent and scrolls to it.
    tree.EnsureVisible(items[35]);
    EXPECT_EQ((UINT)TVIS_EXPANDED, tree.GetItemState(hRoot, TVIS_EXPANDED));
    CRect rect, client;
    // FALSE asks for the whole row instead of just the text. The row must lie fully inside the
    // client area, not only touch it.
    ASSERT_TRUE(tree.GetItemRect(items[35], &rect, FALSE));
    tree.GetClientRect(&client);
    EXPECT_GE(rect.top, client.top);
    EXPECT_LE(rect.bottom, client.bottom);
    // The parent has scrolled out at the top, which shows that the tree moved and did not merely
    // expand.
    EXPECT_NE(hRoot, tree.GetFirstVisibleItem());
    EXPECT_GT(tree.GetVisibleCount(), 0u);
}

TEST_F(TreeCtrlTest, ImageListAndColors)
{
    CTreeCtrl tree;
    CreateTree(tree);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR16, 4, 4));
    // SetImageList returns the list it replaces, and a new tree has none.
    EXPECT_EQ((CImageList*)NULL, tree.SetImageList(&images, TVSIL_NORMAL));
    // The very same object comes back, not a temporary wrapper around its handle.
    EXPECT_EQ(&images, tree.GetImageList(TVSIL_NORMAL));
    tree.SetTextColor(RGB(255, 255, 0));
    tree.SetBkColor(RGB(0, 0, 0));
    EXPECT_EQ(RGB(255, 255, 0), tree.GetTextColor());
    EXPECT_EQ(RGB(0, 0, 0), tree.GetBkColor());
    tree.SetIndent(30);
    EXPECT_EQ(30u, tree.GetIndent());
    // The list is taken off again before it is destroyed. A tree does not own its normal image
    // list, so the CImageList stays responsible for freeing it.
    EXPECT_EQ(&images, tree.SetImageList(NULL, TVSIL_NORMAL));
}
