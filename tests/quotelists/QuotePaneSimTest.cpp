// The quote pane's registration against the information simulator: the exact
// request bytes of the first layout, of a one-row scroll and of a group switch,
// the synchronous fill and the asynchronous fill through the request result,
// and a refusal that keeps the old texts.
#include "QuotePane.h"
#include "QuoteTestSupport.h"

#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "MessagePump.h"
#include "GoodsPriceManager.h"
#include "GroupManager.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PriceTestSupport.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

using namespace quotetest;

namespace
{
std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : "<" + strAnswer + ">";
}

std::string HexWords(const std::vector<WORD>& ids)
{
    std::string s;
    char sz[8];
    for (WORD w : ids)
    {
        snprintf(sz, sizeof(sz), "%02X%02X", w & 0xFF, w >> 8);
        s += sz;
    }
    return s;
}

// The registration request: 'e'/2, the goods released, the goods registered.
std::string Registration(const std::vector<WORD>& release, const std::vector<WORD>& reg)
{
    return "6502" + HexWords({WORD(release.size())}) + HexWords(release) + HexWords({WORD(reg.size())}) + HexWords(reg);
}

std::vector<WORD> Range(int nFirst, int nCount)
{
    std::vector<WORD> ids;
    for (int i = 0; i < nCount; i++)
        ids.push_back(WORD(nFirst + i));
    return ids;
}

class QuotePaneSimTest : public QuoteFixture
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<pricetest::PriceWorld> m_world;
    CNetRequestManager m_requests;
    CQuotePane* m_pPane = nullptr;
    bool m_bOwnTitleGroups = false;

    void SetUp() override
    {
        QuoteFixture::SetUp();
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--rate 0");
        m_world.reset(new pricetest::PriceWorld(0));
        std::vector<BYTE> goods = outsidetest::FromHex(Answer(m_sim.Control("table goods")));
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(reinterpret_cast<const CGoodsMainInfo*>(goods.data()),
                                                WORD(goods.size() / sizeof(CGoodsMainInfo))));
        std::vector<BYTE> titles = outsidetest::FromHex(Answer(m_sim.Control("table titles")));
        ASSERT_TRUE(GpTitleManager->SetTitles(reinterpret_cast<const CTitleItem*>(titles.data()),
                                              int(titles.size() / sizeof(CTitleItem))));
        m_requests.SetServerPara("127.0.0.1", m_sim.Port(), m_sim.PushPort());
        m_requests.SetPath("C:\\Quovex\\CFG\\zhang\\", "");
        GpKelvora = &m_requests;
        if (GpTitleGroups == NULL)
        {
            GpTitleGroups = new CGroupManager(1);
            m_bOwnTitleGroups = true;
        }
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = "行情";
        for (WORD t : {1, 2, 6, 13})
            pGroup->m_aIds.Add(t);
        GpTitleGroups->AddGroup(pGroup);
    }

    // The pane, with the transfer mode of the settings ("SYNC" or "ASYNC").
    void MakePane(const char* pszMode)
    {
        m_pApp->WriteProfileString("TransferModel", "Quote", pszMode);
        m_pPane = new CQuotePane;
        ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 200), m_pFrame, 7000, NULL));
        m_pPane->OnInitialUpdate();
        m_world->m_shell.m_quotePanes.insert(m_pPane);
        ASSERT_TRUE(m_pPane->SetTitleGroup("行情", TRUE));
    }

    void TearDown() override
    {
        if (m_pPane != nullptr && ::IsWindow(m_pPane->m_hWnd))
            m_pPane->DestroyWindow();
        Pump();
        if (m_bOwnTitleGroups)
        {
            delete GpTitleGroups;
            GpTitleGroups = NULL;
        }
        GpKelvora = NULL;
        m_world.reset();
        WSACleanup();
        QuoteFixture::TearDown();
    }

    // The pane's rows: goods 10 to 10 + n - 1, the view from the top.
    void ShowRows(int nCount)
    {
        CWordArray arIds;
        for (int i = 0; i < nCount; i++)
            arIds.Add(WORD(10 + i));
        m_pPane->m_arToRelease.RemoveAll();
        for (INT_PTR i = 0; i < m_pPane->m_arVisible.GetSize(); i++)
            m_pPane->m_arToRelease.Add(((CommodityItem*)m_pPane->m_arVisible[i])->m_wGoodsId);
        m_pPane->m_bFreshRows = 1;
        m_pPane->m_pItems->SetGoodsList(arIds);
        m_pPane->m_nRows = WORD(nCount);
        m_pPane->m_grid.SetRowCount(nCount + 1);
        m_pPane->ApplyRowHeight(-1, nCount);
        m_pPane->m_nTopRow = 1;
        m_pPane->m_grid.ScrollToTop();
        m_pPane->CountVisibleRows();
    }
    std::string LastRequest() { return Answer(m_sim.Control("last 101 2")); }
    long RequestCount() { return atol(Answer(m_sim.Control("count 101 2")).c_str()); }
    CString LastPriceText(int nRow) { return m_pPane->m_grid.GetItemText(nRow, m_pPane->GetTitleColumn(6)); }
    CString ServerLastPrice(WORD wGoodsId)
    {
        std::vector<BYTE> bytes = outsidetest::FromHex(Answer(m_sim.Control("quote " + std::to_string(wGoodsId))));
        CGoodsPriceItem item;
        if (bytes.size() == sizeof(item))
            memcpy(&item, bytes.data(), sizeof(item));
        return Gf_ScaledIntToString(item.m_Tick.m_nPrice, item.m_byDecimals, 10, TRUE);
    }
};
}

// Transfer mode 1: the first layout registers the visible rows and fills them at
// once; a one-row scroll sends one request that releases and registers; a group
// switch releases what was registered before.
TEST_F(QuotePaneSimTest, RegistrationRequestsOfLayoutScrollAndGroupSwitch)
{
    MakePane("SYNC");
    ShowRows(40);
    int nVisible = m_pPane->m_nVisibleRows;
    ASSERT_GT(nVisible, 2);
    ASSERT_LT(nVisible, 40);
    m_pPane->RegisterVisibleGoods();
    EXPECT_EQ(Registration({}, Range(10, nVisible)), LastRequest());
    EXPECT_EQ(ServerLastPrice(10), LastPriceText(1)) << "filled at once in mode 1";
    EXPECT_EQ(ServerLastPrice(WORD(10 + nVisible - 1)), LastPriceText(nVisible));

    // One row down.
    long nBefore = RequestCount();
    m_pPane->m_grid.SetVScrollPos(m_pPane->m_pFormat->m_nRowHeight);
    ASSERT_EQ(2, m_pPane->m_grid.GetFirstVisibleRow());
    m_pPane->SyncVisibleRows();
    EXPECT_EQ(nBefore + 1, RequestCount()) << "one request";
    EXPECT_EQ(Registration(Range(10, nVisible), Range(11, m_pPane->m_nVisibleRows)), LastRequest());

    // Another goods list: exactly the goods registered so far are released.
    std::vector<WORD> registered = Range(11, m_pPane->m_nVisibleRows);
    ShowRows(3);
    m_pPane->RegisterVisibleGoods();
    EXPECT_EQ(Registration(registered, Range(10, 3)), LastRequest());
}

// Transfer mode 2: the request leaves at once, the cells fill when the result arrives.
TEST_F(QuotePaneSimTest, AsynchronousFillThroughTheRequestResult)
{
    MakePane("ASYNC");
    ShowRows(3);
    m_pPane->RegisterVisibleGoods();
    EXPECT_TRUE(LastPriceText(1).IsEmpty()) << "nothing before the result";
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !LastPriceText(1).IsEmpty(); }, 10000));
    EXPECT_EQ(Registration({}, Range(10, 3)), LastRequest());
    EXPECT_EQ(ServerLastPrice(10), LastPriceText(1));
    EXPECT_EQ(ServerLastPrice(12), LastPriceText(3));
}

// A refused registration (more than the page may show) keeps the old texts.
TEST_F(QuotePaneSimTest, RefusalKeepsTheOldTexts)
{
    MakePane("SYNC");
    ShowRows(3);
    m_pPane->RegisterVisibleGoods();
    CString strOld = LastPriceText(1);
    ASSERT_FALSE(strOld.IsEmpty());
    long nBefore = RequestCount();
    m_sim.Control("on 101 2 times=1 body 00");
    m_sim.Control("push-goods * 10 3");
    ShowRows(3);
    m_pPane->RegisterVisibleGoods();
    EXPECT_EQ(nBefore + 1, RequestCount());
    EXPECT_EQ(strOld, LastPriceText(1)) << "a bad reply leaves the cells";
}
