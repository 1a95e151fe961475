#pragma once
// What the pane and page tests share: stand-in pane classes under the names
// the page and the menus tell panes by (each records what it is handed), a
// recording fake of the frame services and of the code-entry popup, and a
// fixture with the user directory in a temporary folder.
#include "EmptyPane.h"
#include "Pane.h"
#include "PaneServices.h"
#include "ShellTestSupport.h"
#include <string>
#include <vector>

struct ReceivedRecord
{
    BYTE byType;
    void* pRecord;
};

// A quote pane stand-in (type 1, its shared menu); it may throw from OnReceive.
#define DECLARE_TEST_PANE(name)                                                                                        \
    class name : public CPane                                                                                          \
    {                                                                                                                  \
        DECLARE_SERIAL(name)                                                                                           \
    public:                                                                                                            \
        name();                                                                                                        \
        std::vector<ReceivedRecord> m_received;                                                                        \
        std::vector<std::string> m_keyboard;                                                                           \
        static bool s_bThrow;                                                                                          \
        virtual void OnReceive(BYTE byType, void* pRecord) override                                                    \
        {                                                                                                              \
            if (s_bThrow)                                                                                              \
                throw 7;                                                                                               \
            m_received.push_back(ReceivedRecord{byType, pRecord});                                                     \
        }                                                                                                              \
    };

DECLARE_TEST_PANE(CQuotePane)
DECLARE_TEST_PANE(CNewsPane)
DECLARE_TEST_PANE(CGraphPane)
DECLARE_TEST_PANE(CTestMarketStatPane) // not under its real name: the real one is the quote library's, which this program does not link

// A pane with data of its own (two ints and a text) for the page file.
class CDataPane : public CPane
{
    DECLARE_SERIAL(CDataPane)
public:
    int m_nValue = 0;
    CString m_strText;
    CString m_strVersionsSeen; // the page's three versions while it was read
    virtual void Serialize(CArchive& ar) override;
};

class CFakePaneFrame : public CPaneFrameService
{
public:
    BOOL m_bStatusBar = TRUE;
    int m_nStatusBarSets = 0;
    std::vector<std::pair<int, CString>> m_progress;
    HMENU m_hQuote = NULL;
    HMENU m_hNewsSource = NULL;
    HMENU m_hNewsQuery = NULL;
    HMENU m_hOutside = NULL;
    std::vector<int> m_groups;
    std::vector<CString> m_groupNames;
    struct Quote
    {
        int nType;
        const void* pRecord;
        int nRedraw;
        int nSlot;
    };
    std::vector<Quote> m_quotes;
    int m_nPageDialogMode = 0;
    BOOL m_bSelectGroup = FALSE;

    CFakePaneFrame();
    ~CFakePaneFrame();
    BOOL GetStatusBarFlag() override { return m_bStatusBar; }
    void SetStatusBarFlag(BOOL bShown) override
    {
        m_bStatusBar = bShown;
        m_nStatusBarSets++;
    }
    void ShowProgress(int nPercent, LPCTSTR lpszText) override { m_progress.push_back({nPercent, lpszText}); }
    HMENU GetDynamicQuoteMenu() override { return m_hQuote; }
    HMENU GetNewsSourceMenu(CString& strText) override
    {
        strText = "新闻来源X";
        return m_hNewsSource;
    }
    HMENU GetNewsQueryMenu(CString& strText) override
    {
        strText = "新闻查询X";
        return m_hNewsQuery;
    }
    HMENU GetOutsideInfoMenu() override { return m_hOutside; }
    void ShowGoodsGroup(BYTE byGroupId) override { m_groups.push_back(byGroupId); }
    void ShowGoodsGroupByName(int nMode, LPCTSTR lpszGroupName) override { m_groupNames.push_back(lpszGroupName); }
    void SetStockBarQuote(int nType, const void* pRecord, int nRedraw, int nSlot) override
    {
        m_quotes.push_back(Quote{nType, pRecord, nRedraw, nSlot});
    }
    int GetPageDialogMode() override { return m_nPageDialogMode; }
    BOOL SelectGoodsGroup(CString& strGroupName) override
    {
        strGroupName = "选出的组";
        return m_bSelectGroup;
    }
};

// The code-entry popup: a plain popup window with one edit control that records its characters.
class CFakeCodeInput : public CCodeInputService
{
public:
    int m_nCreated = 0;
    CWnd* m_pPopup = nullptr;
    CWnd* m_pEntry = nullptr;
    CWnd* CreatePopup(CWnd* pMainWnd) override;
    CWnd* GetEntryControl(CWnd* pPopup) override { return m_pEntry; }
    void Destroy();
};

class PaneFixture : public SplitFixture
{
protected:
    CFakePaneFrame m_frameService;
    CFakeCodeInput m_codeInput;
    std::vector<CPane*> m_panes;

    void SetUp() override;
    void TearDown() override;
    void DeleteWindows() override;
    // A pane of the class as a child of the frame at the rectangle (the test owns it).
    template <class T>
    T* MakePane(const CRect& rect = CRect(0, 0, 300, 200))
    {
        T* pPane = new T;
        if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, m_pFrame, 5000 + (UINT)m_panes.size(), NULL))
            return nullptr;
        m_panes.push_back(pPane);
        return pPane;
    }
    void DestroyPane(CPane* pPane);
    CString UserPath(const char* pszRelative) const;
};

// Every character of the menu item's text (GBK).
CString MenuItemText(HMENU hMenu, int nPos);
