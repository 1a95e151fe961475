// The quote list tests against the information simulator: its control answers,
// the registration request's bytes, its tables loaded into the managers, and a
// fixture with a quote pane on a title group served by the simulator.
#pragma once

#include "QuotePane.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "MessagePump.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PriceTestSupport.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quotesimtest
{
// A control answer without its "OK ", or the refusal in angle brackets.
inline std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : "<" + strAnswer + ">";
}

inline std::string HexWords(const std::vector<WORD>& ids)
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
inline std::string Registration(const std::vector<WORD>& release, const std::vector<WORD>& reg)
{
    return "6502" + HexWords({WORD(release.size())}) + HexWords(release) + HexWords({WORD(reg.size())}) + HexWords(reg);
}

inline std::vector<WORD> Range(int nFirst, int nCount)
{
    std::vector<WORD> ids;
    for (int i = 0; i < nCount; i++)
        ids.push_back(WORD(nFirst + i));
    return ids;
}

// Sockets up, the simulator started (no price changes of its own) and the
// requests (GpKelvora) pointed at it. DisconnectFromSimulator undoes it.
inline void ConnectToSimulator(outsidetest::InfoSimulator& sim, CNetRequestManager& requests)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    sim.Start("--rate 0");
    requests.SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
    requests.SetPath("C:\\Quovex\\CFG\\zhang\\", "");
    GpKelvora = &requests;
}

inline void DisconnectFromSimulator()
{
    GpKelvora = NULL;
    WSACleanup();
}

// The simulator's goods in the goods manager (and in *pGoods where given).
inline void LoadSimGoods(outsidetest::InfoSimulator& sim, std::vector<CGoodsMainInfo>* pGoods = nullptr)
{
    std::vector<BYTE> bytes = outsidetest::FromHex(Answer(sim.Control("table goods")));
    std::vector<CGoodsMainInfo> goods(bytes.size() / sizeof(CGoodsMainInfo));
    memcpy(goods.data(), bytes.data(), goods.size() * sizeof(CGoodsMainInfo));
    ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size())));
    if (pGoods != nullptr)
        *pGoods = goods;
}

inline void LoadSimTitles(outsidetest::InfoSimulator& sim)
{
    std::vector<BYTE> titles = outsidetest::FromHex(Answer(sim.Control("table titles")));
    ASSERT_TRUE(GpTitleManager->SetTitles(reinterpret_cast<const CTitleItem*>(titles.data()),
                                          int(titles.size() / sizeof(CTitleItem))));
}

inline void LoadSimExchanges(outsidetest::InfoSimulator& sim)
{
    std::vector<BYTE> exchanges = outsidetest::FromHex(Answer(sim.Control("table exchanges")));
    ASSERT_TRUE(GpExchangeManager->SetExchanges(reinterpret_cast<const CExchangeItem*>(exchanges.data()),
                                                int(exchanges.size() / sizeof(CExchangeItem))));
}

// A price world without goods of its own, the simulator's goods and titles, a
// title group for the pane; MakePane puts a quote pane on it.
class QuotePaneSimFixture : public quotetest::QuoteFixture
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<pricetest::PriceWorld> m_world;
    CNetRequestManager m_requests;
    CQuotePane* m_pPane = nullptr;
    quotetest::TitleGroupsOfTest m_titleGroups;

    // Call from SetUp through ASSERT_NO_FATAL_FAILURE, after QuoteFixture::SetUp.
    void StartSimWorld(std::vector<CGoodsMainInfo>* pGoods = nullptr)
    {
        ConnectToSimulator(m_sim, m_requests);
        m_world.reset(new pricetest::PriceWorld(0));
        ASSERT_NO_FATAL_FAILURE(LoadSimGoods(m_sim, pGoods));
        ASSERT_NO_FATAL_FAILURE(LoadSimTitles(m_sim));
    }

    void AddTitleGroup(const char* pszName, std::initializer_list<WORD> titles)
    {
        m_titleGroups.Make();
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = pszName;
        for (WORD t : titles)
            pGroup->m_aIds.Add(t);
        GpTitleGroups->AddGroup(pGroup);
    }

    // The pane, with the transfer mode of the settings ("SYNC" or "ASYNC"), on the title group.
    void MakePane(const char* pszMode, const char* pszGroup, const CRect& rect)
    {
        m_pApp->WriteProfileString("TransferModel", "Quote", pszMode);
        ASSERT_NO_FATAL_FAILURE(quotetest::MakeQuotePane(m_pFrame, rect, m_pPane));
        m_world->m_shell.m_quotePanes.insert(m_pPane);
        ASSERT_TRUE(m_pPane->SetTitleGroup(pszGroup, TRUE));
    }

    // The pane's rows, the view from the top (registered as the pane does where bRegister).
    void ShowGoods(const std::vector<WORD>& ids, bool bRegister)
    {
        CWordArray arIds;
        for (WORD w : ids)
            arIds.Add(w);
        m_pPane->m_arToRelease.RemoveAll();
        for (INT_PTR i = 0; i < m_pPane->m_arVisible.GetSize(); i++)
            m_pPane->m_arToRelease.Add(((CommodityItem*)m_pPane->m_arVisible[i])->m_wGoodsId);
        m_pPane->m_bFreshRows = 1;
        m_pPane->m_pItems->SetGoodsList(arIds);
        m_pPane->m_nRows = WORD(ids.size());
        m_pPane->m_grid.SetRowCount(int(ids.size()) + 1);
        m_pPane->ApplyRowHeight(-1, int(ids.size()));
        m_pPane->m_nTopRow = 1;
        m_pPane->m_grid.ScrollToTop();
        m_pPane->CountVisibleRows();
        if (bRegister)
            m_pPane->RegisterVisibleGoods();
    }

    // The pane gone and its messages handled.
    void ClosePane() { quotetest::CloseQuotePane(m_pPane); }
    // The title groups, the requests, the price world and the sockets gone.
    void CloseSimWorld()
    {
        m_titleGroups.Free();
        GpKelvora = NULL;
        m_world.reset();
        WSACleanup();
        QuoteFixture::TearDown();
    }
    void TearDown() override
    {
        ClosePane();
        CloseSimWorld();
    }
};
} // namespace quotesimtest
