// The quote pane as the group dialogs reach it through the shell's pane
// interface: its title group read and changed, its columns and rows read.
#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "GroupManager.h"
#include "PaneOperations.h"
#include "QuotePane.h"
#include "QuoteTestSupport.h"
#include "TitleManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quotetest;

namespace
{
// The fixture builds five goods, ten titles and two title groups, installs them in the global
// pointers, and only then creates the pane as a child of the frame. The test sees what the pane
// does with this data through IQuotePaneOperations.
class QuotePaneGroupOperationsTest : public QuoteFixture
{
protected:
    CGoodsManager* m_pGoods = nullptr;
    CTitleManager* m_pTitles = nullptr;
    CGroupManager* m_pOldTitleGroups = nullptr;
    CQuotePane* m_pPane = nullptr;

    void SetUp() override
    {
        QuoteFixture::SetUp();
        std::vector<CGoodsMainInfo> goods;
        for (int i = 0; i < 5; i++)
        {
            char szCode[16];
            sprintf(szCode, "CODE%d", i);
            // Goods ids run from 200 to 204, so the ids 203 and 201 used by the test exist.
            goods.push_back(goodstest::MakeGoods(WORD(200 + i), "商品", szCode));
        }
        m_pGoods = new CGoodsManager;
        ASSERT_TRUE(m_pGoods->SetAllGoods(goods.data(), WORD(goods.size())));
        GpGoodsManager = m_pGoods;
        std::vector<CTitleItem> titles(10);
        for (int i = 0; i < 10; i++)
        {
            titles[i].m_byTitleId = BYTE(i + 1);
            sprintf(titles[i].m_szName, "T%d", i + 1);
            titles[i].m_fWidth = 6.0f;
        }
        m_pTitles = new CTitleManager;
        ASSERT_TRUE(m_pTitles->SetTitles(titles.data(), int(titles.size())));
        GpTitleManager = m_pTitles;
        m_pOldTitleGroups = GpTitleGroups;
        // The group file is written before the manager is constructed. The test ends by failing on
        // recorded message boxes, so set-up must not leave one behind.
        ASSERT_TRUE(m_userDir->AddEmptyTitleGroupFile());
        GpTitleGroups = new CGroupManager(GROUP_KIND_TITLE);
        for (const char* pszName : {"甲", "乙"})
        {
            CTitleGroupItem* pGroup = new CTitleGroupItem;
            pGroup->m_strName = pszName;
            pGroup->m_aIds.Add(1);
            // Only the first byte of the name is compared, which is enough because the two names
            // differ there. The first group becomes {1, 6} and the second {1, 3}.
            pGroup->m_aIds.Add(pszName[0] == "甲"[0] ? 6 : 3);
            GpTitleGroups->AddGroup(pGroup);
        }
        m_pPane = new CQuotePane;
        ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_pFrame, 4000, NULL));
        m_pPane->OnInitialUpdate();
    }

    void TearDown() override
    {
        // The pane goes first and its pending messages are pumped while the managers it was built
        // on still exist.
        if (m_pPane != nullptr && ::IsWindow(m_pPane->m_hWnd))
            m_pPane->DestroyWindow();
        Pump();
        delete GpTitleGroups;
        GpTitleGroups = m_pOldTitleGroups;
        // The globals are cleared before the objects behind them are deleted, so they do not
        // dangle in between.
        GpGoodsManager = NULL;
        GpTitleManager = NULL;
        delete m_pGoods;
        delete m_pTitles;
        QuoteFixture::TearDown();
    }
};

TEST_F(QuotePaneGroupOperationsTest, TitleGroupColumnsAndRowsThroughTheInterface)
{
    IQuotePaneOperations* pOperations = m_pPane;
    ASSERT_TRUE(pOperations->SetTitleGroup("甲", FALSE));
    EXPECT_STREQ("甲", pOperations->GetTitleGroupName());
    CByteArray aTitles;
    pOperations->GetColumnTitleIds(aTitles);
    ASSERT_EQ(2, aTitles.GetSize());
    EXPECT_EQ(1, aTitles[0]);
    EXPECT_EQ(6, aTitles[1]);
    EXPECT_TRUE(pOperations->SetTitleGroup("乙", FALSE));
    // The same array is passed again. A size of 2 rather than 4 shows that the call replaces the
    // old contents instead of appending.
    pOperations->GetColumnTitleIds(aTitles);
    ASSERT_EQ(2, aTitles.GetSize());
    EXPECT_EQ(3, aTitles[1]);
    // An unknown group is refused and the columns stay.
    EXPECT_FALSE(pOperations->SetTitleGroup("没有", FALSE));
    EXPECT_STREQ("乙", pOperations->GetTitleGroupName());

    CWordArray aRows;
    aRows.Add(203);
    aRows.Add(201);
    // The rows are filled directly, without a goods group, so the row count has to be set by hand
    // to match. Putting 203 before 201 shows that the ids come back in list order, not sorted.
    m_pPane->m_pItems->SetGoodsList(aRows);
    m_pPane->m_nRows = WORD(m_pPane->m_pItems->GetCount());
    CWordArray aIds;
    pOperations->GetRowGoodsIds(aIds);
    ASSERT_EQ(2, aIds.GetSize());
    EXPECT_EQ(203, aIds[0]);
    EXPECT_EQ(201, aIds[1]);
    for (const std::string& strBox : TakeBoxes())
        ADD_FAILURE() << "message box: " << strBox;
}
} // namespace
