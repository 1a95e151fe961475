// Ex-rights: the 'h'/3 reply taken into the power records (and the message of
// a stock without events), the factor, and the scaling of period records.
#include "ChartTestSupport.h"
#include "HistoryTestSupport.h"

#include <limits.h>

using namespace charttest;

namespace
{
const INT32 kDay0 = 1704067200 - 8 * 3600;

class GraphPower : public ChartFixture
{
protected:
    CTestGraph* m_pGraph = nullptr;
    std::vector<CPeriodRecord> m_r;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_pGraph = AddGraph(CRect(0, 300, 402, 0));
        m_pGraph->m_wDecimals = 0;
        Reset();
    }
    // Ten bars of 100000, volumes 1000.
    void Reset()
    {
        m_r = MakeBars(10);
        for (CPeriodRecord& r : m_r)
        {
            r.m_nOpen = r.m_nHigh = r.m_nLow = r.m_nClose = 100000;
            r.m_nVolume = r.m_nAmount = r.m_nOuterVolume = r.m_nInnerVolume = 1000;
        }
    }
    // Events held for the pane's goods: (ex-rights bar index, cash, bonus ratio).
    void Events(std::initializer_list<std::tuple<int, float, float>> events)
    {
        delete[] m_pGraph->m_pPowerData;
        m_pGraph->m_wPowerNum = (WORD)events.size();
        m_pGraph->m_pPowerData = new PowerRecord[events.size()];
        int i = 0;
        for (auto& e : events)
        {
            PowerRecord& p = m_pGraph->m_pPowerData[i++];
            p.m_tmExRights = m_r[std::get<0>(e)].m_time;
            p.m_fCash = std::get<1>(e);
            p.m_fRatio3 = std::get<2>(e);
        }
        m_pGraph->m_wPowerGoodsId = m_pPane->m_wGoodsId;
    }
    BYTE Adjust(int nMode, int nFrom = 0, int nTo = 9)
    {
        m_pPane->m_byPowerMode = (BYTE)nMode;
        return m_pGraph->AdjustPowerData(m_r.data(), (WORD)m_r.size(), CTime::FromTime32(m_r[nFrom].m_time),
                                         CTime::FromTime32(m_r[nTo].m_time));
    }
    std::vector<INT32> Closes() const
    {
        std::vector<INT32> v;
        for (const CPeriodRecord& r : m_r)
            v.push_back(r.m_nClose);
        return v;
    }
};

// A reply: header of 10 (length field = bytes), count, text, records.
std::vector<unsigned char> Reply(unsigned nCount, const char* pszText, int nRecords, BOOL bTerminated = TRUE,
                                 int nCut = 0, unsigned char byKind = 'h', unsigned char bySub = 3)
{
    Bytes b;
    b.U8(byKind).U8(bySub).U16(0).U32(0).U16(0);
    b.U8(nCount).Raw(pszText, strlen(pszText));
    if (bTerminated)
        b.U8(0);
    for (int i = 0; i < nRecords; i++)
    {
        b.U32(kDay0 + i).F32(1.0f + i).F32(2.0f).F32(3.0f).F32(4.0f).F32(5.0f).F32(6.0f).F32(7.0f);
        b.U32(kDay0 + 86400 * (i + 1)).U32(kDay0 + 2 * 86400).U32(0).U32(0).U32(0);
    }
    b.v.resize(b.v.size() - nCut);
    unsigned long n = (unsigned long)b.v.size();
    memcpy(&b.v[4], &n, 4);
    return b.v;
}
} // namespace

TEST_F(GraphPower, ModeZeroAndRecordZeroAndForwardAndBackward)
{
    Events({std::make_tuple(5, 0.0f, 10.0f)}); // 10-for-10 bonus: factor 0.5
    std::vector<INT32> before = Closes();
    EXPECT_EQ(Adjust(0), 0);
    EXPECT_EQ(Closes(), before);

    // Forward: records 1..5 halved (record 0 never), volumes doubled; factor from record 0.
    EXPECT_EQ(Adjust(1), 1);
    EXPECT_EQ(Closes(), (std::vector<INT32>{100000, 50000, 50000, 50000, 50000, 50000, 100000, 100000, 100000,
                                            100000}));
    EXPECT_EQ(m_r[1].m_nVolume, 2000);
    EXPECT_EQ(m_r[1].m_nInnerVolume, 2000);
    EXPECT_FLOAT_EQ(m_pGraph->m_pPowerData[0].m_fFactor, 0.5f);

    // Backward: records after the date doubled.
    Reset();
    Events({std::make_tuple(5, 0.0f, 10.0f)});
    EXPECT_EQ(Adjust(2), 1);
    EXPECT_EQ(Closes(), (std::vector<INT32>{100000, 100000, 100000, 100000, 100000, 100000, 200000, 200000, 200000,
                                            200000}));
    EXPECT_EQ(m_r[9].m_nVolume, 500);
}

TEST_F(GraphPower, WeeklyBarsBackwardMarkTheFirstAndTakeTheFactorBeforeTheSecond)
{
    m_pPane->m_nPeriod = 10080;
    m_r[5].m_nClose = 50000;   // the close before the first qualifying bar: not used
    Events({std::make_tuple(5, 10000.0f, 0.0f)}); // cash 1000 a share
    EXPECT_EQ(Adjust(2), 1);
    EXPECT_EQ(m_r[6].m_byInvalid, 1);
    EXPECT_EQ(m_r[6].m_nClose, 100000); // marked, unscaled
    // factor (10 x 100000 - 10000) / 10 / 100000 = 0.99 from the marked bar's close.
    EXPECT_FLOAT_EQ(m_pGraph->m_pPowerData[0].m_fFactor, 0.99f);
    EXPECT_EQ(m_r[7].m_nClose, 101010);
    EXPECT_EQ(m_r[9].m_nClose, 101010);
    EXPECT_EQ(m_r[7].m_nVolume, 990);
    EXPECT_EQ(m_r[5].m_byInvalid, 0);
}

TEST_F(GraphPower, EventsThatScaleNothingOrTwice)
{
    // An event before the start time.
    Events({std::make_tuple(2, 0.0f, 10.0f)});
    EXPECT_EQ(Adjust(2, 3, 9), 0);
    EXPECT_EQ(m_r[5].m_nClose, 100000);

    // A previous close of 0: the event scales nothing (no inf, no NaN).
    Reset();
    m_r[0].m_nClose = 0;
    Events({std::make_tuple(5, 0.0f, 10.0f)});
    EXPECT_EQ(Adjust(1), 0);
    EXPECT_EQ(m_r[1].m_nClose, 100000);
    EXPECT_EQ(m_r[1].m_nVolume, 1000);

    // A factor that is not a finite positive number (cash above the price).
    Reset();
    Events({std::make_tuple(5, 2000000.0f, 0.0f)});
    EXPECT_EQ(Adjust(1), 0);
    EXPECT_EQ(m_r[3].m_nClose, 100000);

    // Two events: a record on the scaled side of both is scaled by each.
    Reset();
    Events({std::make_tuple(3, 0.0f, 10.0f), std::make_tuple(6, 0.0f, 10.0f)});
    EXPECT_EQ(Adjust(1), 1);
    EXPECT_EQ(Closes(), (std::vector<INT32>{100000, 25000, 25000, 25000, 50000, 50000, 50000, 100000, 100000,
                                            100000}));
}

TEST_F(GraphPower, PricesTruncateTowardZeroAndSaturate)
{
    m_r[1].m_nOpen = 3;
    m_r[1].m_nLow = -3;
    m_r[1].m_nVolume = 3;
    m_r[2].m_nVolume = (INT32)0xFFFFFFFF; // an unsigned quantity doubled beyond 32 bits
    Events({std::make_tuple(5, 0.0f, 10.0f)});
    EXPECT_EQ(Adjust(1), 1);
    EXPECT_EQ(m_r[1].m_nOpen, 1);
    EXPECT_EQ(m_r[1].m_nLow, -1);
    EXPECT_EQ(m_r[1].m_nVolume, 6);
    EXPECT_EQ((DWORD)m_r[2].m_nVolume, 0xFFFFFFFFu);

    // Backward by a factor of 1/1000: prices held to the 32-bit range.
    Reset();
    m_r[7].m_nHigh = 2000000000;
    m_r[7].m_nLow = -2000000000;
    Events({std::make_tuple(5, 0.0f, 9990.0f)});
    EXPECT_EQ(Adjust(2), 1);
    EXPECT_EQ(m_r[7].m_nHigh, INT_MAX);
    EXPECT_EQ(m_r[7].m_nLow, INT_MIN);
}

TEST_F(GraphPower, RepliesTakenAndRefused)
{
    historytest::ModelScope model; // goods 9 is a stock, 7 is not
    struct Case
    {
        const char* what;
        std::vector<unsigned char> reply;
        BOOL bTaken;
        int nCount;
    } cases[] = {
        {"three records", Reply(3, "说明", 3), TRUE, 3},
        {"count 0x80 with 3 records", Reply(0x80, "", 3), TRUE, 3},
        {"count 0xFF with 3 records", Reply(0xFF, "x", 3), TRUE, 3},
        {"a cut record: whole records only", Reply(3, "x", 3, TRUE, 5), TRUE, 2},
        {"no text terminator", Reply(0, "abc", 0, FALSE), FALSE, -1},
        {"wrong kind", Reply(1, "", 1, TRUE, 0, 'g'), FALSE, -1},
        {"wrong sub-kind", Reply(1, "", 1, TRUE, 0, 'h', 4), FALSE, -1},
        {"length under 10", std::vector<unsigned char>{'h', 3, 0, 0, 9, 0, 0, 0, 0}, FALSE, -1},
    };
    for (const Case& c : cases)
    {
        // Previous records of goods 5: kept on refusal.
        delete[] m_pGraph->m_pPowerData;
        m_pGraph->m_pPowerData = new PowerRecord[1];
        m_pGraph->m_wPowerNum = 1;
        m_pGraph->m_wPowerGoodsId = 5;
        BOOL bTaken = m_pGraph->TakePowerReply((const char*)c.reply.data(), (unsigned long)c.reply.size(), 7);
        EXPECT_EQ(bTaken != 0, c.bTaken != 0) << c.what;
        if (c.bTaken)
        {
            EXPECT_EQ(m_pGraph->GetPowerNum(), c.nCount) << c.what;
            EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 7) << c.what;
        }
        else
        {
            EXPECT_EQ(m_pGraph->GetPowerNum(), 1) << c.what;
            EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 5) << c.what;
        }
    }
    // The fields of a record.
    std::vector<unsigned char> reply = Reply(2, "t", 2);
    ASSERT_TRUE(m_pGraph->TakePowerReply((const char*)reply.data(), (unsigned long)reply.size(), 7));
    const PowerRecord& p = m_pGraph->m_pPowerData[1];
    EXPECT_EQ(p.m_tmFirstDate, kDay0 + 1);
    EXPECT_FLOAT_EQ(p.m_fCash, 2.0f);
    EXPECT_FLOAT_EQ(p.m_fRatio3, 2.0f);
    EXPECT_FLOAT_EQ(p.m_fRatio4, 3.0f);
    EXPECT_FLOAT_EQ(p.m_fRatio1, 4.0f);
    EXPECT_FLOAT_EQ(p.m_fPrice1, 5.0f);
    EXPECT_FLOAT_EQ(p.m_fRatio2, 6.0f);
    EXPECT_FLOAT_EQ(p.m_fPrice2, 7.0f);
    EXPECT_EQ(p.m_tmExRights, kDay0 + 2 * 86400);
    EXPECT_EQ(p.m_tmThirdDate, kDay0 + 2 * 86400);
    EXPECT_EQ(p.m_fFactor, GRAPH_NO_VALUE);
    // A length field that disagrees with the bytes.
    reply[4] += 1;
    EXPECT_FALSE(m_pGraph->TakePowerReply((const char*)reply.data(), (unsigned long)reply.size(), 7));
    reply[4] -= 2;
    EXPECT_FALSE(m_pGraph->TakePowerReply((const char*)reply.data(), (unsigned long)reply.size(), 7));
}

TEST_F(GraphPower, StockWithoutEventsShowsTheMessageOncePerGoods)
{
    historytest::ModelScope model;
    std::vector<unsigned char> none = Reply(0, "", 0);
    auto take = [&](WORD wGoods) {
        m_pPane->m_byPowerMode = 1;
        m_pGraph->TakePowerReply((const char*)none.data(), (unsigned long)none.size(), wGoods);
    };
    m_pPane->m_nPrevPowerMode = 0;
    take(9);
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_STREQ((const char*)m_recorder.m_boxes[0].m_strText, "无该股票除权资料 !");
    EXPECT_EQ(m_pPane->m_byPowerMode, 0);
    EXPECT_EQ(m_pPane->m_nPrevPowerMode, 2);
    EXPECT_EQ(m_pPane->m_wPowerGoods, 9);
    take(9); // the same goods: not again
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_pPane->m_byPowerMode, 1);
    take(7); // not a stock: no message
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    CGoodsMainInfo stock = historytest::MakeGoods(310, "600001", 12, 1, -1, 1);
    ASSERT_EQ(model.Goods()->AddGoods(&stock), 1);
    take(310); // another stock
    EXPECT_EQ(m_recorder.m_boxes.size(), 2u);
    take(9); // back to the first: shown again
    EXPECT_EQ(m_recorder.m_boxes.size(), 3u);
}
