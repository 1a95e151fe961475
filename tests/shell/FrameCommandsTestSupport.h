#pragma once
// What the frame-command and document-command tests share: fake quote,
// chart, news and market statistics panes that record what the frame asks of
// them (made through the frame's pane creation table), a fake page tab bar,
// the goods, groups and rights of a small market, and a fixture with the main
// frame and its document over a temporary user directory.
#include "ComboBox.h"
#include "Coordinator.h"
#include "FramePaneCommands.h"
#include "GoodsGroupItem.h"
#include "MainFrameFixture.h"
#include "ModalAnswerer.h"
#include "Pane.h"
#include "PaneFactory.h"
#include "PaneOperations.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "UserDirScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Every call the fakes receive, in order ("quote:init", "chart:period 5", ...).
extern std::vector<std::string> g_paneCalls;
bool HasCall(const std::string& strCall);

class CFakeQuotePane : public CPane, public IQuotePaneOperations
{
public:
    CFakeQuotePane() { m_nPaneType = PANE_TYPE_QUOTE; }
    static BOOL s_bInitResult;
    static BOOL s_bSelectResult;
    static WORD s_wSelected; // 0xFFFF: no selection
    static QuotePaneParam s_lastParam;
    CString m_strGroup; // the group it shows
    std::vector<std::pair<WPARAM, LPARAM>> m_links;
    BOOL InitGoods(QuotePaneParam param) override;
    BOOL SelectGroupsByDialog() override;
    void ResetColumns() override;
    void ScrollToRow(QuotePaneParam param) override;
    void SyncVisibleRows() override;
    BOOL SetSystemGroup(BYTE byKey, CString) override;
    void SetGoodsGroup(LPCTSTR lpszName) override;
    BOOL GetSelectedGoodsId(WORD* pwGoodsId) override;
    void GetGoodsGroup(CGoodsGroupItem* pGroup) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyboardInput(LPCTSTR lpszCode) override { g_paneCalls.push_back(std::string("quote:key ") + lpszCode); }
};

class CFakeChartPane : public CPane, public IChartPaneOperations
{
public:
    CFakeChartPane() { m_nPaneType = PANE_TYPE_CHART; }
    int m_nGraphType = -1;
    int m_nPeriod = 0;
    WORD m_wGoods = 0xFFFF;
    CString m_strGroup;
    std::vector<UINT> m_commands;
    std::vector<WPARAM> m_goodsChanges;
    WORD GetGoodsId() override { return m_wGoods; }
    int GetMainGraphType() override { return m_nGraphType; }
    BOOL SetGraphType(int nType) override;
    BOOL LoadDefaultGraphs(int nType, WORD wGoods, const CGoodsGroupItem* pGroup) override;
    void SetPeriod(int nPeriod, BOOL bRedraw) override;
    void GetGoodsGroup(CGoodsGroupItem* pGroup) override;
    void SetGoodsGroup(const CGoodsGroupItem* pGroup) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyboardInput(LPCTSTR lpszCode) override { g_paneCalls.push_back(std::string("chart:key ") + lpszCode); }
};

class CFakeNewsPane : public CPane, public INewsPaneOperations
{
public:
    CFakeNewsPane() { m_nPaneType = PANE_TYPE_NEWS; }
    short m_nGoods = -1;
    std::vector<UINT> m_commands;
    std::vector<std::pair<WPARAM, LPARAM>> m_sizes;
    short GetGoodsId() override { return m_nGoods; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CFakeMarketStatPane : public CPane, public IMarketStatPaneOperations
{
public:
    CFakeMarketStatPane()
    {
        m_nPaneType = PANE_TYPE_MARKETSTAT;
        s_nLive++;
    }
    ~CFakeMarketStatPane() override { s_nLive--; }
    static int s_nLive;
    int m_nExchange = -1;
    BOOL SetExchange(BYTE byCode) override
    {
        m_nExchange = byCode;
        return byCode >= 41 && byCode <= 48;
    }
};

// The page tab bar: tab names it knows (a name in m_myPage answers 2).
class CFakePageTabs : public IPageTabService
{
public:
    std::vector<std::string> m_tabs;
    std::vector<std::string> m_myPage;
    std::vector<std::string> m_activated;
    std::vector<std::string> m_added;
    int SetActiveByName(LPCTSTR lpszName) override;
    void AddToMyPageTab(LPCTSTR lpszPath) override { m_added.push_back(lpszPath); }
};

class FrameCommandsFixture : public FrameEnvironmentTest
{
protected:
    CFakePageTabs m_tabs;
    CComboBox m_codeCombo;

    void SetUp() override;
    void TearDown() override;
    // The frame as the document template makes it.
    bool CreateFrame();
    void DestroyFrame();
    template <class T>
    T* ActiveAs()
    {
        return dynamic_cast<T*>(m_pFrame->GetActivePane());
    }
    void Command(UINT nID);
    // Goods 1 "铜" "cu01" (exchange 1), 2 "豆" "a01" (exchange 2), 3 and 4 share
    // code "dup" (exchange 1), 5 ":IDX" (exchange 1), 6 user code "MYC"
    // (exchange 3); groups with keys and exchanges given by the test.
    void MakeMarket();
    void AddGroup(const char* pszName, BYTE byKey, std::initializer_list<WORD> ids,
                  std::initializer_list<BYTE> exchanges = {});
    void SetRights(const std::vector<BYTE>& exchanges);
    std::string UserPath(const char* pszRelative) const { return m_user->PathOf(pszRelative); }
    bool Exists(const std::string& strPath) const;
    void Touch(const std::string& strPath) const;
};
