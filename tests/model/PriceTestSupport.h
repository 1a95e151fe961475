#pragma once
// Helpers of the goods price manager tests: the application mode, a shell that
// says which goods the page and the index ticker show, an alarm recorder, the
// data managers with a goods and exchange table of the test's own, and the
// price records and replies the server would send.
#include "GoodsTestSupport.h"
#include "HistoryTestSupport.h"
#include "ModalAnswerer.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "ModelServices.h"

#include <string.h>

#include <set>
#include <string>
#include <vector>

namespace pricetest
{
using historytest::AppModeScope;

// The page, the index ticker and the quote panes as a test sets them.
class FakeShell : public CPriceShellService
{
public:
    std::vector<WORD> m_pageIds;
    BOOL m_bPageComplete = FALSE; // GetPageGoodsIds' result
    std::set<WORD> m_tickerIds;
    std::set<CWnd*> m_quotePanes;
    std::vector<CWnd*> m_offlineRefreshes;
    std::vector<CWnd*> m_liveRefreshes;

    BOOL GetPageGoodsIds(CWordArray& arIds) override
    {
        for (WORD w : m_pageIds)
            arIds.Add(w);
        return m_bPageComplete;
    }
    BOOL IsGoodsAbsent(WORD wGoodsId) override { return m_tickerIds.count(wGoodsId) == 0; }
    BOOL IsQuotePane(CWnd* pWnd) override { return m_quotePanes.count(pWnd) != 0; }
    void RefreshOfflineQuotes(CWnd* pPane) override { m_offlineRefreshes.push_back(pPane); }
    void RefreshQuotes(CWnd* pPane) override { m_liveRefreshes.push_back(pPane); }

    void ShowPage(const std::vector<WORD>& ids)
    {
        m_pageIds = ids;
        m_bPageComplete = TRUE;
    }
};

struct AlarmCall
{
    CGoodsPriceExItem* m_pItem;
    BYTE m_byChangeCode;
    INT32 m_nLastPrice; // as the item held it at the check
};

class AlarmRecorder : public CAlarmCheckService
{
public:
    std::vector<AlarmCall> m_calls;
    void CheckAlarms(CGoodsPriceExItem* pItem) override
    {
        m_calls.push_back(AlarmCall{pItem, pItem->m_byChangeCode, pItem->m_PriceItem.m_Tick.m_nPrice});
    }
};

// A live price record of a goods.
inline CGoodsPriceItem MakePrice(WORD wGoodsId, INT32 nLast, INT32 nVolume = 0, BYTE byDecimals = 2)
{
    CGoodsPriceItem item;
    item.m_wGoodsId = wGoodsId;
    item.m_Tick.m_nPrice = nLast;
    item.m_Tick.m_nVolume = nVolume;
    item.m_byPriceUnit = 10;
    item.m_byDecimals = byDecimals;
    return item;
}

// A price reply 'e'/2 carrying the records.
inline std::vector<char> MakePriceReply(const std::vector<CGoodsPriceItem>& records)
{
    std::vector<char> reply(10 + records.size() * sizeof(CGoodsPriceItem), 0);
    reply[0] = 'e';
    reply[1] = 2;
    DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, 4);
    for (size_t i = 0; i < records.size(); ++i)
        memcpy(&reply[10 + i * sizeof(CGoodsPriceItem)], &records[i], sizeof(CGoodsPriceItem));
    return reply;
}

// The data managers with goods 1 to nGoods (goods n on exchange n % 4, the
// even ones stock goods) and exchanges 0 to 3 with sessions 930-1130 and
// 1300-1500; the shell and the alarm recorder installed; online.
class PriceWorld
{
public:
    explicit PriceWorld(int nGoods = 20) : m_mode(APPMODE_ONLINE)
    {
        m_userDir.AddEmptyTitleGroupFile();
        Gf_CreateDataManagers();
        std::vector<CGoodsMainInfo> goods;
        for (int i = 1; i <= nGoods; ++i)
        {
            std::string strCode = "G" + std::to_string(1000 + i);
            goods.push_back(
                goodstest::MakeGoods(WORD(i), "商品", strCode.c_str(), BYTE(i % 4), 0, 0, BYTE(i % 2 == 0 ? 1 : 0)));
        }
        GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size()));
        for (BYTE byCode = 0; byCode < 4; ++byCode)
        {
            std::string strName = "EX" + std::to_string(byCode);
            GpExchangeManager->AddExchange(byCode, strName.c_str(), 0);
            GpExchangeManager->SetTradeTime(byCode, 930, 1130, 1300, 1500);
        }
        m_pOldShell = GpPriceShellService;
        m_pOldAlarm = GpAlarmCheckService;
        GpPriceShellService = &m_shell;
        GpAlarmCheckService = &m_alarms;
    }
    ~PriceWorld()
    {
        GpPriceShellService = m_pOldShell;
        GpAlarmCheckService = m_pOldAlarm;
        Gf_DestroyDataManagers();
    }
    CGoodsPriceManager& Prices() { return *GpGoodsPriceManager; }
    // Builds the table from these records, as the first reply does.
    void Load(const std::vector<CGoodsPriceItem>& records)
    {
        std::vector<char> reply = MakePriceReply(records);
        GpGoodsPriceManager->ProcessPriceReply(reply.data(), (unsigned long)reply.size());
    }

    goodstest::UserDirScope m_userDir;
    AppModeScope m_mode;
    FakeShell m_shell;
    AlarmRecorder m_alarms;
    CModalRecorder m_boxes;
    CModalAnswerScope m_boxScope{&m_boxes};

private:
    CPriceShellService* m_pOldShell;
    CAlarmCheckService* m_pOldAlarm;
};

inline std::vector<WORD> Ids(const CWordArray& ar)
{
    return std::vector<WORD>(ar.GetData(), ar.GetData() + ar.GetSize());
}

inline void Fill(CWordArray& ar, const std::vector<WORD>& ids)
{
    ar.RemoveAll();
    for (WORD w : ids)
        ar.Add(w);
}
}
