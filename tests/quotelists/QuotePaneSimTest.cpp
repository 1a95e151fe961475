// The quote pane's registration against the information simulator: the exact
// request bytes of the first layout, of a one-row scroll and of a group switch,
// the synchronous fill and the asynchronous fill through the request result,
// and a refusal that keeps the old texts.
#include "QuotePane.h"
#include "QuoteSimTestSupport.h"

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
using namespace quotesimtest;

namespace
{
class QuotePaneSimTest : public quotesimtest::QuotePaneSimFixture
{
protected:
    void SetUp() override
    {
        QuoteFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartSimWorld());
        AddTitleGroup("行情", {1, 2, 6, 13});
    }

    // The pane, with the transfer mode of the settings ("SYNC" or "ASYNC").
    void MakePane(const char* pszMode) { QuotePaneSimFixture::MakePane(pszMode, "行情", CRect(0, 0, 500, 200)); }

    // The pane's rows: goods 10 to 10 + n - 1, the view from the top.
    void ShowRows(int nCount) { ShowGoods(Range(10, nCount), false); }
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
