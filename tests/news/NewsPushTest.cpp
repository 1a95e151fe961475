// Pushed titles end to end: the simulator pushes three titles of a new day to
// a real receive connection, each is written as the page writes a pushed title,
// then the day is fetched; the three stay three rows, also after the manager is
// gone and a new one reads the file.
#include "NewsSimSupport.h"

#include "JxHollivar.h"

#include <string.h>

#include <set>

using namespace newstest;

namespace
{
class NewsPushTest : public NewsSimFixture
{
protected:
    void TearDown() override
    {
        if (m_pReceiver != nullptr)
            m_pReceiver.reset();
        NewsSimFixture::TearDown();
    }

    // A receive connection of the window, logged in at the simulator's push port.
    void StartReceiver()
    {
        m_pReceiver.reset(new CJxHollivar);
        m_window.handler = [this](UINT nMessage, WPARAM wParam, LPARAM lParam)
        {
            if (nMessage == WM_RECV_SOCKET)
                m_pReceiver->NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
            else if (nMessage == WM_RECV_DATA && (wParam & 0xFF) == 12)
            {
                const BYTE* p =
                    reinterpret_cast<const BYTE*>(m_pReceiver->GetData(static_cast<unsigned char>(wParam >> 16)));
                if (p != nullptr)
                {
                    DWORD dwBody;
                    memcpy(&dwBody, p + 4, 4);
                    m_packets.emplace_back(p, p + 10 + dwBody);
                }
            }
        };
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<char> block = outsidetest::LoginBlock("zhang", "pw");
        ASSERT_EQ(1, m_pReceiver->SetNetPara(address, m_sim.PushPort(), block.data(), 60000, 1, 200));
        ASSERT_EQ(1, m_pReceiver->InitReceive(m_window.Handle()));
        ASSERT_EQ(1, m_pReceiver->StartNetReceive());
        ASSERT_TRUE(m_sim.WaitForAnswer("pushers *", "OK 1", 5000));
    }

    std::unique_ptr<CJxHollivar> m_pReceiver;
    std::vector<std::vector<BYTE>> m_packets;
};

TEST_F(NewsPushTest, PushedTitlesStayOneRowEachWhenTheirDayIsFetched)
{
    ASSERT_NO_FATAL_FAILURE(StartReceiver());
    const INT32 nDay = 20260311;
    std::set<INT32> keys;
    const char* const titles[] = {"铜价上涨", "期货公告", "交易所通知"};
    for (int i = 0; i < 3; i++)
    {
        const std::string strAnswer = m_sim.Control(
            "news-push * type=" + std::string(i == 2 ? "50" : "1") + " day=" + std::to_string(nDay) +
            " time=" + std::to_string(90000 + i) + " typetext=\"GN QH 1\" code=600000 title=" + titles[i]);
        ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
        keys.insert(atoi(strAnswer.c_str() + 3));
    }
    ASSERT_TRUE(outsidetest::PumpUntil([&] { return m_packets.size() >= 3; }));
    for (size_t i = 0; i < 3; i++)
    {
        const std::vector<BYTE>& packet = m_packets[i];
        ASSERT_GE(packet.size(), 10u + 1 + NEWS_TITLE_HEAD_SIZE);
        EXPECT_EQ(i == 2 ? 50 : 1, packet[1]);
        // The body is the title record.
        NewsTitleRecord record;
        memcpy(&record, packet.data() + 10, sizeof(record));
        ASSERT_EQ(packet.size(), 10u + NEWS_TITLE_HEAD_SIZE + record.titleLength);
        EXPECT_EQ(1u, keys.count(record.newsKey));
        EXPECT_EQ(1,
                  Manager().WriteNews(&record, reinterpret_cast<const char*>(packet.data()) + 10 + NEWS_TITLE_HEAD_SIZE,
                                      record.titleLength, TRUE));
    }
    // The day is fetched from the server: the same three titles, one row each.
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    std::vector<BYTE> output(1 << 20);
    const int n = Manager().GetNewsTitles(m_window.Wnd(), &query, output.data(), (int)output.size(), nLastDay, 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(nDay, nLastDay);
    EXPECT_EQ("OK 6601" + LittleHex(nDay) + LittleHex(nDay) +
                  "00"
                  "03" +
                  HexOf("ALL", 3) + "0000",
              SimLast("f 1"));
    std::vector<ReadTitle> rows = ParseTitles(output.data(), n);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(titles[0], rows[0].title);
    EXPECT_STREQ("GN QH 1", rows[0].head.type);
    EXPECT_STREQ("600000", rows[0].head.stkcode);
    // Read back by a new manager from the file.
    m_pManager.reset();
    rows = Get(Query("ALL", "", "", nDay, nDay));
    ASSERT_EQ(3u, rows.size());
    std::set<INT32> readKeys;
    for (const ReadTitle& t : rows)
        readKeys.insert(t.head.newsKey);
    EXPECT_EQ(keys, readKeys);
}
// Generated titles pushed at a rate, types 1 and 50 in turn, each joining the --now day.
TEST_F(NewsPushTest, TitlesPushedAtARate)
{
    ASSERT_NO_FATAL_FAILURE(StartReceiver());
    const int nBefore = SimTitles(D3);
    ASSERT_EQ("OK", m_sim.Control("news-rate 50"));
    ASSERT_TRUE(outsidetest::PumpUntil([&] { return m_packets.size() >= 2; }));
    ASSERT_EQ("OK", m_sim.Control("news-rate 0"));
    EXPECT_EQ(1, m_packets[0][1]);
    EXPECT_EQ(50, m_packets[1][1]);
    NewsTitleRecord record;
    memcpy(&record, m_packets[0].data() + 10, sizeof(record));
    EXPECT_EQ(D3, record.daydate);
    EXPECT_GE(SimTitles(D3), nBefore + 2);
}
} // namespace
