// The alarm dialogs under Xvfb on a real alarm manager (price registrations
// recorded), a formula store holding system formulas of kinds 1 and 2, and
// the modal seam working each dialog as a user does: the settings dialog's
// tree, add, modify, delete, list picks and switches; the records dialog;
// the trend-line dialog and the chart pane's hook.
#include "AlarmRecordDlg.h"
#include "AlarmSetDlg.h"
#include "TrendAlarmDlg.h"

#include "AlarmIds.h"
#include "AlarmTestSupport.h"
#include "Coordinator.h"
#include "GlobalHooks.h"
#include "GoodsGroupItem.h"
#include "MainFrameFixture.h"
#include "MailSetDlg.h"
#include "MessagePump.h"
#include "NeighbourServices.h"
#include "Portvale.h"
#include "Profile.h"
#include "QuoteIds.h"
#include "SelfFormulaMgr.h"
#include "ToolsIds.h"
#include "ToolsServices.h"
#include "WinApp.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using alarmtest::Quote;
using testsupport::PumpDialog;

// Builds a formula record as the store takes it. The names and values run in parallel, so values
// needs an entry for each name: {"N", "M"} with {6, 3} gives parameter 0 the name N and the value
// 6, parameter 1 the name M and the value 3. The formula text is the same "C>O" for every record,
// and the upper bound of each named parameter is 100.
CBaseIndexSet SystemFormula(const char* pszName, int nKind, const char* pszDescription,
                            std::vector<const char*> names, std::vector<int> values)
{
    CBaseIndexSet record;
    // The zeros also end the strings below: strncpy writes no closing zero when the source fills
    // the count, and the counts stop one byte short of the fields.
    memset(&record, 0, sizeof(record));
    strncpy(record.m_szName, pszName, FORMULA_NAME_SIZE - 1);
    record.m_byKind = BYTE(nKind);
    strncpy(record.m_szFormula, "C>O", sizeof(record.m_szFormula) - 1);
    strncpy(record.m_szDescription, pszDescription, sizeof(record.m_szDescription) - 1);
    for (size_t i = 0; i < names.size(); i++)
    {
        strncpy(record.m_szParamNames[i], names[i], FORMULA_NAME_SIZE - 1);
        record.m_nValue[i] = INT16(values[i]);
        record.m_nUpper[i] = 100;
    }
    record.m_bySystem = 1;
    return record;
}

// The dialog's messages as the modal loop gives them: the framework's
// pre-translation (the dialog's own keys, then the dialog manager) first.
void PumpModal(HWND hDlg)
{
    // Empties the thread's message queue and returns, without waiting for more. The NULL window
    // lets messages of the dialog's controls through as well as those of the dialog itself.
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        // A message the pre-translation has taken must not be dispatched again, or a key such as
        // Enter would work twice: once as the dialog's key and once in the control.
        if (!CWnd::WalkPreTranslateTree(hDlg, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Gives each test its own manager, formula store, application and main window, and points the
// program's globals at them for the length of the test. A dialog's DoModal reaches Work through
// the recorder; Work then runs the function the test has put in for that type of dialog. The
// checks inside such a function see the live dialog, those after it see what the manager, the
// files and the recorded boxes hold.
class AlarmDialogsTest : public alarmtest::AlarmFixture
{
protected:
    // Owned here; GpAlarmManager borrows the pointer between SetUp and TearDown.
    std::unique_ptr<CAlarmManager> m_pManager;
    std::unique_ptr<CSelfFormulaMgr> m_pStore;
    std::unique_ptr<CWinApp> m_pApp;
    CWnd m_mainWnd;
    CPortvale m_session;
    // The globals' values before SetUp, put back by TearDown.
    CPortvale* m_pOldSession = nullptr;
    CSelfFormulaMgr* m_pOldStore = nullptr;
    CWnd* m_pOldMain = nullptr;
    // What the test does with each dialog the seam gets (by template).
    std::function<INT_PTR(CAlarmSetDlg&)> m_setWork;
    // While one of these functions is empty, its dialog is still noted in m_dialogs and ends with
    // IDCANCEL.
    std::function<INT_PTR(CMailSetDlg&)> m_mailWork;
    std::function<INT_PTR(CAlarmRecordDlg&)> m_recordWork;
    std::function<INT_PTR(CTrendAlarmDlg&)> m_trendWork;
    // The dialogs in the order they reached the seam. A dialog opened out of another comes after
    // it, so the mail settings opened from the alarm settings give {"set", "mail"}.
    std::vector<std::string> m_dialogs;

    // The recorder takes a plain function pointer and a context, so this is static and gets the
    // fixture back through pContext. The type of the dialog decides which function runs, and that
    // function's return value becomes the modal result.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        AlarmDialogsTest* pTest = static_cast<AlarmDialogsTest*>(pContext);
        *pnResult = IDCANCEL;
        if (CAlarmSetDlg* pSet = dynamic_cast<CAlarmSetDlg*>(pDialog))
        {
            // Noted before the work runs, because the work may open a further dialog whose name
            // has to follow this one.
            pTest->m_dialogs.push_back("set");
            if (pTest->m_setWork)
                *pnResult = pTest->m_setWork(*pSet);
        }
        else if (CMailSetDlg* pMail = dynamic_cast<CMailSetDlg*>(pDialog))
        {
            pTest->m_dialogs.push_back("mail");
            if (pTest->m_mailWork)
                *pnResult = pTest->m_mailWork(*pMail);
        }
        else if (CAlarmRecordDlg* pRecord = dynamic_cast<CAlarmRecordDlg*>(pDialog))
        {
            pTest->m_dialogs.push_back("record");
            if (pTest->m_recordWork)
                *pnResult = pTest->m_recordWork(*pRecord);
        }
        else if (CTrendAlarmDlg* pTrend = dynamic_cast<CTrendAlarmDlg*>(pDialog))
        {
            pTest->m_dialogs.push_back("trend");
            if (pTest->m_trendWork)
                *pnResult = pTest->m_trendWork(*pTrend);
        }
        // A dialog of none of the four types gets TRUE as well: it ends with IDCANCEL and leaves
        // no name in m_dialogs.
        return TRUE;
    }

    void SetUp() override
    {
        // The base comes first, as the titles, the goods, the user directory and the recorder used
        // below are its members.
        AlarmFixture::SetUp();
        // The quote titles: "最新价" (a price) among those the alarms offer.
        std::vector<CTitleItem> titles(66);
        for (int i = 0; i < 66; ++i)
        {
            // Title ids are the index plus one, so titles[5] is title 6, the id that AddQuote
            // passes and that the stored quote alarms are checked for.
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
        }
        strcpy(titles[5].m_szName, "最新价");
        // Of the three titles named here this one alone has both the price flag and m_bySpare2.
        // titles[6] has m_bySpare2 without the price flag, and titles[7] has the same name with
        // neither. The tree test expects a single quote entry, so the other two must stay out of
        // it.
        titles[5].m_byPriceFlag = 1;
        titles[5].m_bySpare2 = 1;
        strcpy(titles[6].m_szName, "现量");
        titles[6].m_bySpare2 = 1;
        strcpy(titles[7].m_szName, "最新价");
        ASSERT_TRUE(m_titles.SetTitles(titles.data(), 66));
        // Two goods of the same name.
        strcpy(m_goods.GetGoodsMainInfo(12)->m_szName, "同名");
        // With equal names, the name column cannot tell goods 12 from goods 13; the delete test
        // goes by the row's item data instead.
        strcpy(m_goods.GetGoodsMainInfo(13)->m_szName, "同名");

        ::CreateDirectoryW(AfxGbkToWide(m_userDir.PathOf("Data\\SelfFunc").c_str()).c_str(), NULL);
        m_pOldSession = GpPortvale;
        GpPortvale = &m_session;
        // With this bit the formula roots of the tree get their children; a test that sets the
        // rights to 0 finds them empty.
        m_session.m_FunctionRight = 0x01;
        // The order of adding shows in the tree: SEL and BARE of kind 1 come under the first root
        // in this order, BUY of kind 2 under the second.
        m_pStore.reset(new CSelfFormulaMgr);
        for (const CBaseIndexSet& record :
             {SystemFormula("SEL", 1, "均线选股", {"N", "M"}, {6, 3}), SystemFormula("BARE", 1, "阳线", {}, {}),
              SystemFormula("BUY", 2, "买卖点", {"P"}, {5})})
            ASSERT_EQ(1, m_pStore->AddFormula(&record));
        m_pOldStore = GpSelfFormulaMgr;
        GpSelfFormulaMgr = m_pStore.get();

        m_pManager.reset(new CAlarmManager(NULL));
        GpAlarmManager = m_pManager.get();
        for (WORD wGoodsId = 1; wGoodsId <= 20; wGoodsId++)
            m_pPrices->Item(wGoodsId);

        m_pApp.reset(new CWinApp("AlarmDialogs"));
        // The settings dialog asks the user to wait while the application has no main window, so a
        // small hidden one stands in for the frame.
        ASSERT_TRUE(m_mainWnd.CreateEx(0, "STATIC", "main", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
        m_pOldMain = m_pApp->m_pMainWnd;
        m_pApp->m_pMainWnd = &m_mainWnd;
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
        // Boxes recorded during the set-up are dropped, so that a test can compare the whole list
        // with what its own steps brought up.
        m_recorder.m_boxes.clear();
    }
    void TearDown() override
    {
        // Googletest calls TearDown also after a fatal failure in SetUp, hence the checks for an
        // application and a window that may not exist yet. The seam goes first, so that no dialog
        // reaches this object while it is taken apart.
        m_recorder.m_pfnDialog = nullptr;
        if (m_pApp)
            m_pApp->m_pMainWnd = m_pOldMain;
        if (m_mainWnd.GetSafeHwnd() != NULL)
            m_mainWnd.DestroyWindow();
        m_pApp.reset();
        // The global is cleared before the manager is deleted, so that nothing run by its
        // destructor or later finds a freed manager through it.
        GpAlarmManager = nullptr;
        m_pManager.reset();
        GpSelfFormulaMgr = m_pOldStore;
        m_pStore.reset();
        GpPortvale = m_pOldSession;
        // The base goes last, since the objects released above were made on top of its data.
        AlarmFixture::TearDown();
    }

    // Runs the settings dialog for the goods with the work given.
    INT_PTR RunSettings(int nGoodsId, std::function<void(CAlarmSetDlg&)> work)
    {
        // The work is copied into m_setWork and stays there after the call, so a settings dialog
        // opened later in the same test would run it again. Messages left from creating the dialog
        // are handled before the work starts.
        m_setWork = [work](CAlarmSetDlg& dlg) {
            PumpDialog(dlg.GetSafeHwnd());
            work(dlg);
            return INT_PTR(IDCANCEL);
        };
        // DoModal comes back once the work has run; the dialog and its controls are gone when this
        // function returns, so tests copy what they need into their own variables.
        CAlarmSetDlg dlg(nGoodsId, NULL);
        return dlg.DoModal();
    }

    static HWND Item(CDialog& dlg, int nId) { return ::GetDlgItem(dlg.GetSafeHwnd(), nId); }
    static std::string Text(CDialog& dlg, int nId)
    {
        CString str;
        dlg.GetDlgItemText(nId, str);
        return std::string(str);
    }
    // Reads the control's own style bit. IsWindowVisible would also ask whether the parent windows
    // are shown, which is not what the tests check.
    static bool Visible(CDialog& dlg, int nId) { return (::GetWindowLongW(Item(dlg, nId), GWL_STYLE) & WS_VISIBLE) != 0; }
    static bool Enabled(CDialog& dlg, int nId) { return ::IsWindowEnabled(Item(dlg, nId)) != FALSE; }
    // Sets the text without moving the focus. The modify test depends on this difference from
    // TypeText.
    static void SetText(CDialog& dlg, int nId, const char* pszText) { dlg.SetDlgItemText(nId, pszText); }
    // A text typed into a field the user clicked first (a late activation of
    // the dialog then gives the focus back to that field).
    static void TypeText(CDialog& dlg, int nId, const char* pszText)
    {
        ::SetFocus(::GetDlgItem(dlg.GetSafeHwnd(), nId));
        // The messages of the focus change are handled before the text goes in, so that the dialog
        // sees the field entered first and changed afterwards.
        PumpModal(dlg.GetSafeHwnd());
        dlg.SetDlgItemText(nId, pszText);
    }
    // The click is sent, so the button's handler, with any dialog it opens, has finished when
    // SendMessage returns. The pump then handles what the handler posted. On a check box the click
    // also switches the state.
    static void Click(CDialog& dlg, int nId)
    {
        ::SendMessageW(Item(dlg, nId), BM_CLICK, 0, 0);
        PumpModal(dlg.GetSafeHwnd());
    }
    static void Focus(CDialog& dlg, int nId)
    {
        ::SetFocus(Item(dlg, nId));
        PumpModal(dlg.GetSafeHwnd());
    }
    // The key messages are posted and not sent: a sent message goes straight to the control and
    // would miss the pre-translation in PumpModal, where the dialog deals with Enter and Delete.
    // The key-up value is a repeat count of 1 with the two top bits set, as Windows gives it for a
    // key that was down and is released.
    static void Key(CDialog& dlg, int nId, UINT vk)
    {
        ::SetFocus(Item(dlg, nId));
        ::PostMessageW(Item(dlg, nId), WM_KEYDOWN, vk, 1);
        ::PostMessageW(Item(dlg, nId), WM_KEYUP, vk, 0xC0000001);
        PumpModal(dlg.GetSafeHwnd());
    }
    // A period entry chosen in the box (the box tells the dialog as a pick does).
    static void ChoosePeriod(CAlarmSetDlg& dlg, int nEntry)
    {
        // SetCurSel changes the box without notifying its parent, so the CBN_SELCHANGE message is
        // sent by hand below; without it the dialog would not learn of the new period.
        dlg.m_PeriodCombo.SetCurSel(nEntry);
        ::SendMessageW(dlg.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_ALARM_PERIOD, CBN_SELCHANGE),
                       (LPARAM)dlg.m_PeriodCombo.GetSafeHwnd());
    }
    // A tree pick with the tree focused, as a click gives it.
    static void PickTree(CAlarmSetDlg& dlg, int nRoot, int nChild)
    {
        // nRoot and nChild count from 0. PickTree(dlg, 0, 1) takes the first child of the first
        // root, goes one sibling on and selects BARE.
        Focus(dlg, IDC_ALARM_TREE);
        HTREEITEM hItem = dlg.m_Tree.GetChildItem(dlg.m_hRoots[nRoot]);
        for (int i = 0; i < nChild && hItem != NULL; i++)
            hItem = dlg.m_Tree.GetNextSiblingItem(hItem);
        // With too few children the walk ends at NULL. The failed assertion leaves this helper
        // alone; the calling test goes on.
        ASSERT_NE(nullptr, hItem);
        dlg.m_Tree.SelectItem(hItem);
        PumpModal(dlg.GetSafeHwnd());
    }
    // Rows picked in the list, the list focused as a click leaves it.
    static void SelectRows(CAlarmSetDlg& dlg, std::vector<int> rows)
    {
        Focus(dlg, IDC_ALARM_LIST);
        // Item -1 stands for all rows, so the earlier selection is cleared first. An empty rows
        // vector therefore leaves nothing selected, which the delete test uses to get its warning.
        dlg.m_List.SetItemState(-1, 0, LVIS_SELECTED);
        for (int nRow : rows)
            dlg.m_List.SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
        PumpModal(dlg.GetSafeHwnd());
    }
    static std::vector<std::string> Rows(CListCtrl& list, int nColumn)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); i++)
            rows.push_back(std::string(list.GetItemText(i, nColumn)));
        return rows;
    }
    // Reads the names from the manager and not from a dialog, so that the tests can compare the
    // stored alarms with the rows shown. A goods that is not in the alarm map gives an empty
    // vector.
    std::vector<std::string> AlarmNames(WORD wGoodsId)
    {
        std::vector<std::string> names;
        void* pValue = nullptr;
        if (!m_pManager->GetAlarmMap().Lookup(wGoodsId, pValue))
            return names;
        CPtrArray* pList = static_cast<CPtrArray*>(pValue);
        // GetAlarmNames gets a bare pointer and no size, so the buffer needs an entry for each
        // alarm in the list.
        std::vector<AlarmNameEntry> entries(size_t(pList->GetSize()));
        m_pManager->GetAlarmNames(pList, entries.data());
        for (const AlarmNameEntry& entry : entries)
            names.push_back(entry.m_szName);
        return names;
    }
    // Adds the alarm directly to the manager, on title 6. The thresholds are prices as the user
    // reads them: 12.5 shows as "12.50" when the alarm is picked in the dialog. The tests expect 1
    // as the result of an added alarm.
    int AddQuote(WORD wGoodsId, const char* pszName, std::vector<float> thresholds)
    {
        QuoteAlarmCondition condition = Quote(pszName, 6, thresholds);
        return m_pManager->AddAlarm(wGoodsId, ALARM_KIND_QUOTE, &condition, NULL);
    }
    int AddTrend(WORD wGoodsId, const char* pszName)
    {
        TrendAlarmCondition condition = alarmtest::Trend(pszName, 10, 11, 5, 1, 1440, 3);
        return m_pManager->AddAlarm(wGoodsId, ALARM_KIND_TREND, &condition, NULL);
    }
    // Puts a selection alarm on SEL into the manager. The period is in minutes, 1440 for a day, so
    // 2880 is two days.
    int AddFormulaAlarm(WORD wGoodsId, const char* pszName, int nPeriod, std::vector<int> values)
    {
        std::unique_ptr<FormulaAlarmCondition> pCondition(new FormulaAlarmCondition);
        memset(pCondition.get(), 0, sizeof(*pCondition));
        strcpy(pCondition->m_szName, pszName);
        // The condition holds its own copy of the whole formula record, so the values changed
        // below leave the store's formula as it is. SEL must be in the store, as SetUp puts it
        // there.
        memcpy(&pCondition->m_Formula, m_pStore->FindFormula("SEL", 1), sizeof(CBaseIndexSet));
        for (size_t i = 0; i < values.size(); i++)
            pCondition->m_Formula.m_nValue[i] = INT16(values[i]);
        pCondition->m_nPeriod = nPeriod;
        return m_pManager->AddAlarm(wGoodsId, ALARM_KIND_SELECT, pCondition.get(), NULL);
    }
};

// ---- The tree ---------------------------------------------------------------------------------

TEST_F(AlarmDialogsTest, TreeHoldsTheFormulasAndTheQuoteTitleWithValuesAcrossBranches)
{
    std::vector<std::pair<std::string, DWORD>> items;
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        // Flattens the tree to pairs of text and item data, a root first and then its children,
        // which are marked by two leading blanks.
        for (HTREEITEM hRoot : dlg.m_hRoots)
        {
            items.push_back({std::string(dlg.m_Tree.GetItemText(hRoot)), DWORD(dlg.m_Tree.GetItemData(hRoot))});
            for (HTREEITEM h = dlg.m_Tree.GetChildItem(hRoot); h != NULL; h = dlg.m_Tree.GetNextSiblingItem(h))
                items.push_back({"  " + std::string(dlg.m_Tree.GetItemText(h)), DWORD(dlg.m_Tree.GetItemData(h))});
        }
        // The quote branch's first child is selected at start.
        EXPECT_EQ("最新价", std::string(dlg.m_Tree.GetItemText(dlg.m_Tree.GetSelectedItem())));
        EXPECT_EQ(ALARMSET_KIND_QUOTE, dlg.m_nKind);
        EXPECT_TRUE(Visible(dlg, IDC_ALARM_PARAM4));
    });
    const std::vector<std::pair<std::string, DWORD>> expected = {
        {"选股预警", 0},    {"  SEL  均线选股", 1}, {"  BARE  阳线", 2}, {"买卖策略预警", 0},
        {"  BUY  买卖点", 3}, {"报价预警", 0},       {"  最新价", 4},
    };
    // The roots carry 0 and the children are numbered on across the branches: 1 and 2 for the
    // selection formulas, 3 for the strategy formula and 4 for the quote title. A count begun anew
    // in each branch would give 1, 2, 1, 1.
    EXPECT_EQ(expected, items);
    EXPECT_EQ(std::vector<std::string>{"set"}, m_dialogs);
}

TEST_F(AlarmDialogsTest, BeforeTheMainWindowExistsTheDialogAsksToWait)
{
    m_pApp->m_pMainWnd = nullptr;
    const INT_PTR nResult = RunSettings(7, [](CAlarmSetDlg&) {});
    m_pApp->m_pMainWnd = &m_mainWnd;
    // The work in RunSettings ends with IDCANCEL too, so it is the box checked next that shows the
    // dialog has asked to wait.
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_EQ(std::vector<std::string>{"please wait a later, and try again."}, Boxes());
}

TEST_F(AlarmDialogsTest, WithoutTheFormulaRightTheFormulaRootsHaveNoChildren)
{
    m_session.m_FunctionRight = 0;
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        EXPECT_EQ(nullptr, dlg.m_Tree.GetChildItem(dlg.m_hRoots[0]));
        EXPECT_EQ(nullptr, dlg.m_Tree.GetChildItem(dlg.m_hRoots[1]));
        // The right concerns the formulas; the quote branch keeps its title without it.
        EXPECT_NE(nullptr, dlg.m_Tree.GetChildItem(dlg.m_hRoots[2]));
    });
}

TEST_F(AlarmDialogsTest, AFormulaPickShowsItsNamedParametersAndTheirValues)
{
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        // Root 0, child 0 is SEL. It has the two parameters N and M, so the first two fields are
        // shown with its stored values 6 and 3, and the third is hidden.
        PickTree(dlg, 0, 0);
        EXPECT_EQ(ALARMSET_KIND_SELECT, dlg.m_nKind);
        EXPECT_EQ("SEL", Text(dlg, IDC_ALARM_NAME));
        EXPECT_EQ("公式参数(N,M)", Text(dlg, IDC_ALARM_PARAM_CAPTION));
        EXPECT_TRUE(Visible(dlg, IDC_ALARM_PARAM2));
        EXPECT_FALSE(Visible(dlg, IDC_ALARM_PARAM3));
        EXPECT_EQ("6", Text(dlg, IDC_ALARM_PARAM1));
        EXPECT_EQ("3", Text(dlg, IDC_ALARM_PARAM2));
        EXPECT_TRUE(Enabled(dlg, IDC_ALARM_PERIOD));
        // A root: nothing picked.
        Focus(dlg, IDC_ALARM_TREE);
        // Selecting a root after a formula shows that the earlier pick is undone: the kind goes
        // back to none, the first parameter field is hidden and the name is emptied.
        dlg.m_Tree.SelectItem(dlg.m_hRoots[1]);
        PumpModal(dlg.GetSafeHwnd());
        EXPECT_EQ(ALARMSET_KIND_NONE, dlg.m_nKind);
        EXPECT_FALSE(Visible(dlg, IDC_ALARM_PARAM1));
        EXPECT_EQ("", Text(dlg, IDC_ALARM_NAME));
    });
}

// ---- Add ----------------------------------------------------------------------------------------

struct AddCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* pszName;
    // Text for the goods box: a code, a name, or a text with a ">" before the code.
    const char* pszGoods;
    int nRoot;  // tree root picked, -1: a root itself (nothing)
    int nChild;
    const char* pszAlarm;
    // Texts for the parameter fields from the first one on; fields beyond the end of the vector
    // keep what the pick put there.
    std::vector<const char*> fields;
    // -1 leaves both the period and the days as they are; 12 is the entry that takes a number of
    // days.
    int nPeriodEntry;
    const char* pszDays;
    // "33" and "61235" are marks in the table for two texts of the string resources; the test puts
    // the loaded text in their place.
    std::string strBox;   // the warning shown, empty: none
    int nFocus;           // the control focused after the warning
    WORD wAddedGoods;     // 0: nothing added
};

std::string NoGoodsText()
{
    CString str;
    str.LoadString(IDS_QUOTE_NO_GOODS);
    return std::string(str);
}
std::string NoPriceText()
{
    CString str;
    str.LoadString(IDS_ALARM_NO_PRICE);
    return std::string(str);
}

class AlarmAddTest : public AlarmDialogsTest, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P(AlarmAddTest, AddsOrWarns)
{
    const AddCase& c = GetParam();
    const std::string strNoGoods = NoGoodsText();
    const std::string strNoPrice = NoPriceText();
    // The resource texts are loaded when the test runs, not when the table of cases is built.
    std::string strExpectedBox = c.strBox == "33" ? strNoGoods : c.strBox == "61235" ? strNoPrice : c.strBox;
    HWND hFocus = NULL;
    int nRowsAfter = -1;
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        // The pick comes before the texts, because picking a formula writes its own name and
        // values into the fields. Typed earlier, the case's texts would be overwritten.
        if (c.nRoot >= 0)
            PickTree(dlg, c.nRoot, c.nChild);
        else
        {
            Focus(dlg, IDC_ALARM_TREE);
            dlg.m_Tree.SelectItem(dlg.m_hRoots[0]);
            PumpModal(dlg.GetSafeHwnd());
        }
        dlg.m_GoodsCombo.SetWindowText(c.pszGoods);
        TypeText(dlg, IDC_ALARM_NAME, c.pszAlarm);
        for (size_t i = 0; i < c.fields.size(); i++)
            SetText(dlg, IDC_ALARM_PARAM1 + int(i), c.fields[i]);
        if (c.nPeriodEntry >= 0)
        {
            ChoosePeriod(dlg, c.nPeriodEntry);
            SetText(dlg, IDC_ALARM_DAYS, c.pszDays);
        }
        Click(dlg, IDC_ALARM_ADD);
        // Taken while the dialog is open; after it has closed, the focus no longer tells which
        // control the warning chose.
        hFocus = ::GetFocus();
        // The combo's focus is its edit field's.
        if (c.nFocus != 0)
        {
            EXPECT_TRUE(hFocus == Item(dlg, c.nFocus) || ::IsChild(Item(dlg, c.nFocus), hFocus)) << c.nFocus;
        }
        nRowsAfter = dlg.m_List.GetItemCount();
    });
    if (strExpectedBox.empty())
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    else
        EXPECT_EQ(std::vector<std::string>{strExpectedBox}, Boxes());
    // An added alarm has to be both in the manager and in the list. A refused one must leave the
    // manager's map without an entry for the goods and the list without a row.
    if (c.wAddedGoods != 0)
    {
        EXPECT_EQ(std::vector<std::string>{c.pszAlarm}, AlarmNames(c.wAddedGoods));
        EXPECT_EQ(1, nRowsAfter);
    }
    else
    {
        EXPECT_EQ(0, m_pManager->GetAlarmMap().GetCount());
        EXPECT_EQ(0, nRowsAfter);
    }
}

// Each refusal has its own warning, and where one is named the focus goes to the control to be
// corrected. "AfterMark" shows that the text behind ">" is looked up: "abc>C0005" gives goods 5.
// "ByName" finds goods 7 by its name. "FirstPriceAlone" shows that one price of four is enough,
// while four empty ones are refused. "ZeroDays" and "ThreeDays" differ in nothing but the days.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmAddTest,
    ::testing::Values(
        AddCase{"EmptyGoods", "", 2, 0, "价", {"12.5"}, -1, "", "请输入商品的名称、交易所代码或用户代码!",
                IDC_ALARM_GOODS, 0},
        AddCase{"AfterMark", "abc>C0005", 2, 0, "价", {"12.5"}, -1, "", "", 0, 5},
        AddCase{"UnknownGoods", "ZZZZ", 2, 0, "价", {"12.5"}, -1, "", "33", 0, 0},
        AddCase{"ByName", "商品7", 2, 0, "价", {"1"}, -1, "", "", 0, 7},
        AddCase{"EmptyName", "C0005", 2, 0, "", {"12.5"}, -1, "", "请输入预警名称!", IDC_ALARM_NAME, 0},
        AddCase{"NothingPicked", "C0005", -1, 0, "价", {"12.5"}, -1, "", "请选择预警条件!", IDC_ALARM_TREE, 0},
        AddCase{"FourEmptyPrices", "C0005", 2, 0, "价", {"", "", "", ""}, -1, "", "61235", IDC_ALARM_PARAM1, 0},
        AddCase{"FirstPriceAlone", "C0005", 2, 0, "价", {"12.5", "", "", ""}, -1, "", "", 0, 5},
        AddCase{"ZeroDays", "C0005", 0, 0, "选", {"7", "2"}, 12, "0", "天数必须大于0!", IDC_ALARM_DAYS, 0},
        AddCase{"ThreeDays", "C0005", 0, 0, "选", {"7", "2"}, 12, "3", "", 0, 5}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.pszName); });

TEST_F(AlarmDialogsTest, AddedAlarmsCarryTheirConditions)
{
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        // A quote alarm of 12.5 and 13.
        PickTree(dlg, 2, 0);
        // Set once for the three alarms: the later picks and adds leave the goods box as it is,
        // and the rows checked below all belong to goods 5.
        dlg.m_GoodsCombo.SetWindowText("C0005");
        TypeText(dlg, IDC_ALARM_NAME, "价格提醒");
        SetText(dlg, IDC_ALARM_PARAM1, "12.5");
        SetText(dlg, IDC_ALARM_PARAM2, "13");
        Click(dlg, IDC_ALARM_ADD);
        // A selection alarm with typed parameters, 3 days.
        PickTree(dlg, 0, 0);
        TypeText(dlg, IDC_ALARM_NAME, "均线");
        SetText(dlg, IDC_ALARM_PARAM1, "9");
        SetText(dlg, IDC_ALARM_PARAM2, "-4");
        // Entry 12 brings up the days field. The 3 typed there gives a stored period of 3 x 1440 =
        // 4320.
        ChoosePeriod(dlg, 12);
        EXPECT_TRUE(Visible(dlg, IDC_ALARM_DAYS));
        SetText(dlg, IDC_ALARM_DAYS, "3");
        Click(dlg, IDC_ALARM_ADD);
        // A strategy alarm, day period.
        PickTree(dlg, 1, 0);
        TypeText(dlg, IDC_ALARM_NAME, "买点");
        ChoosePeriod(dlg, 9);
        Click(dlg, IDC_ALARM_ADD);
        // The goods was given by its code, and the first column shows its name.
        EXPECT_EQ((std::vector<std::string>{"商品5", "商品5", "商品5"}), Rows(dlg.m_List, 0));
        EXPECT_EQ((std::vector<std::string>{"价格提醒", "均线", "买点"}), Rows(dlg.m_List, 1));
        EXPECT_EQ((std::vector<std::string>{g_szAlarmKindNames[0], g_szAlarmKindNames[1], g_szAlarmKindNames[2]}),
                  Rows(dlg.m_List, 2));
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = 0;
        ::SendMessageW(dlg.m_List.GetSafeHwnd(), LVM_GETITEMW, 0, (LPARAM)&item);
        EXPECT_EQ(4, item.iImage);
    });
    EXPECT_TRUE(Boxes().empty());
    const QuoteAlarmCondition* pQuote =
        static_cast<const QuoteAlarmCondition*>(m_pManager->GetAlarmCondition(5, ALARM_KIND_QUOTE, "价格提醒"));
    ASSERT_NE(nullptr, pQuote);
    EXPECT_EQ(6, pQuote->m_byTitleId);
    // The manager holds a hundred times the typed price: 12.5 becomes 1250 and 13 becomes 1300. A
    // field left empty is stored as 0.
    EXPECT_FLOAT_EQ(1250.0f, pQuote->m_fThresholds[0]);
    EXPECT_FLOAT_EQ(1300.0f, pQuote->m_fThresholds[1]);
    EXPECT_FLOAT_EQ(0.0f, pQuote->m_fThresholds[2]);
    EXPECT_EQ(3, pQuote->m_bySaved);
    EXPECT_EQ(0, pQuote->m_nFired);
    const FormulaAlarmCondition* pSelect =
        static_cast<const FormulaAlarmCondition*>(m_pManager->GetAlarmCondition(5, ALARM_KIND_SELECT, "均线"));
    ASSERT_NE(nullptr, pSelect);
    EXPECT_STREQ("SEL", pSelect->m_Formula.m_szName);
    EXPECT_STREQ("C>O", pSelect->m_Formula.m_szFormula);
    EXPECT_EQ(9, pSelect->m_Formula.m_nValue[0]);
    EXPECT_EQ(-4, pSelect->m_Formula.m_nValue[1]);
    // SEL has two parameters, so the third value keeps the 0 of the formula record.
    EXPECT_EQ(0, pSelect->m_Formula.m_nValue[2]);
    EXPECT_EQ(4320, pSelect->m_nPeriod);
    EXPECT_EQ(1, pSelect->m_byFirst);
    const FormulaAlarmCondition* pBuy =
        static_cast<const FormulaAlarmCondition*>(m_pManager->GetAlarmCondition(5, ALARM_KIND_STRATEGY, "买点"));
    ASSERT_NE(nullptr, pBuy);
    EXPECT_STREQ("BUY", pBuy->m_Formula.m_szName);
    EXPECT_EQ(1440, pBuy->m_nPeriod);
    // The goods was registered once, with its first alarm.
    ASSERT_EQ(1u, alarmtest::Registrations().size());
    // Three alarms on one goods make one registration; the second and third find the goods
    // registered already.
    EXPECT_EQ(std::vector<WORD>{5}, alarmtest::Registrations()[0].add);
}

TEST_F(AlarmDialogsTest, EnterAddsInTheNameFieldAndDoesNothingInTheList)
{
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        PickTree(dlg, 2, 0);
        dlg.m_GoodsCombo.SetWindowText("C0005");
        SetText(dlg, IDC_ALARM_PARAM1, "12.5");
        TypeText(dlg, IDC_ALARM_NAME, "回车");
        Key(dlg, IDC_ALARM_NAME, VK_RETURN);
        EXPECT_EQ(1, dlg.m_List.GetItemCount());
        // Enter in a dialog commonly presses its default button; here the dialog has to stay open
        // after the key.
        EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
        // A new name is typed first, so that an add set off by Enter in the list would show up as
        // a second row.
        TypeText(dlg, IDC_ALARM_NAME, "列表");
        Key(dlg, IDC_ALARM_LIST, VK_RETURN);
        EXPECT_EQ(1, dlg.m_List.GetItemCount());
    });
    EXPECT_EQ(std::vector<std::string>{"回车"}, AlarmNames(5));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AlarmDialogsTest, NameFieldHoldsSixteenBytes)
{
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        PickTree(dlg, 2, 0);
        dlg.m_GoodsCombo.SetWindowText("C0005");
        SetText(dlg, IDC_ALARM_PARAM1, "12.5");
        TypeText(dlg, IDC_ALARM_NAME, "一二三四五六七八九"); // 18 bytes
        Click(dlg, IDC_ALARM_ADD);
        // The 18-byte name adds nothing, not even under a shortened name. The single box counted
        // at the end belongs to this click; the 16-byte name goes in without one.
        EXPECT_EQ(0, dlg.m_List.GetItemCount());
        TypeText(dlg, IDC_ALARM_NAME, "一二三四五六七八"); // 16 bytes
        Click(dlg, IDC_ALARM_ADD);
        EXPECT_EQ(1, dlg.m_List.GetItemCount());
    });
    EXPECT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::vector<std::string>{"一二三四五六七八"}, AlarmNames(5));
}

// ---- The list: picks, modify, delete ------------------------------------------------------------

TEST_F(AlarmDialogsTest, ListShowsEveryAlarmAndSelectsTheGivenGoods)
{
    ASSERT_EQ(1, AddQuote(3, "甲", {10}));
    ASSERT_EQ(1, AddQuote(4, "乙", {11}));
    ASSERT_EQ(1, AddTrend(4, "丙"));
    RunSettings(4, [&](CAlarmSetDlg& dlg) {
        ASSERT_EQ(3, dlg.m_List.GetItemCount());
        // Goods 4 has two alarms, yet a single row is selected, the first of them.
        ASSERT_EQ(1u, dlg.m_List.GetSelectedCount());
        POSITION pos = dlg.m_List.GetFirstSelectedItemPosition();
        EXPECT_EQ("乙", std::string(dlg.m_List.GetItemText(dlg.m_List.GetNextSelectedItem(pos), 1)));
        // The selection is a pick: its goods and name are shown.
        EXPECT_EQ("C0004", Text(dlg, IDC_ALARM_GOODS));
        EXPECT_EQ("乙", Text(dlg, IDC_ALARM_NAME));
    });
    // A goods without alarms is offered by its code.
    RunSettings(9, [&](CAlarmSetDlg& dlg) {
        // Goods 9 has no row to select, so the goods box is filled from the goods given to the
        // dialog.
        EXPECT_EQ(0u, dlg.m_List.GetSelectedCount());
        EXPECT_EQ("C0009", Text(dlg, IDC_ALARM_GOODS));
    });
}

TEST_F(AlarmDialogsTest, PicksShowTheStoredAlarm)
{
    // The rows follow the order of adding here: the trend alarm is row 0, the formula alarm row 1
    // and the quote alarm row 2.
    ASSERT_EQ(1, AddTrend(4, "趋势"));
    ASSERT_EQ(1, AddFormulaAlarm(4, "公式", 2880, {8, 2}));
    ASSERT_EQ(1, AddQuote(4, "报价", {12.5f, 0, 14}));
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        ASSERT_EQ(3, dlg.m_List.GetItemCount());
        SelectRows(dlg, {1});
        EXPECT_EQ("公式", Text(dlg, IDC_ALARM_NAME));
        EXPECT_EQ("C0004", Text(dlg, IDC_ALARM_GOODS));
        // The stored period of 2880 is taken apart again: it is two days of 1440, so the box shows
        // the days entry and the days field shows 2.
        EXPECT_EQ(12, dlg.m_PeriodCombo.GetCurSel());
        EXPECT_EQ("2", Text(dlg, IDC_ALARM_DAYS));
        EXPECT_TRUE(Visible(dlg, IDC_ALARM_DAYS));
        EXPECT_EQ("8", Text(dlg, IDC_ALARM_PARAM1));
        EXPECT_EQ("2", Text(dlg, IDC_ALARM_PARAM2));
        EXPECT_FALSE(Visible(dlg, IDC_ALARM_PARAM3));
        EXPECT_EQ("SEL  均线选股", std::string(dlg.m_Tree.GetItemText(dlg.m_Tree.GetSelectedItem())));
        // The trend alarm is picked after the formula alarm, whose fields are on the screen, so
        // the checks show that they are hidden again and not just absent from the start.
        SelectRows(dlg, {0});
        EXPECT_EQ("趋势", Text(dlg, IDC_ALARM_NAME));
        EXPECT_FALSE(Visible(dlg, IDC_ALARM_PARAM_CAPTION));
        for (int nId = IDC_ALARM_PARAM1; nId <= IDC_ALARM_PARAM4; nId++)
            EXPECT_FALSE(Visible(dlg, nId)) << nId;
        SelectRows(dlg, {2});
        EXPECT_EQ("报价", Text(dlg, IDC_ALARM_NAME));
        EXPECT_TRUE(Visible(dlg, IDC_ALARM_PARAM_CAPTION));
        EXPECT_EQ("12.50", Text(dlg, IDC_ALARM_PARAM1));
        // A threshold of 0 means no price and is shown as an empty field, not as "0.00".
        EXPECT_EQ("", Text(dlg, IDC_ALARM_PARAM2));
        EXPECT_EQ("14.00", Text(dlg, IDC_ALARM_PARAM3));
        EXPECT_EQ("最新价", std::string(dlg.m_Tree.GetItemText(dlg.m_Tree.GetSelectedItem())));
    });
}

TEST_F(AlarmDialogsTest, ModifyFollowsPickFocusAndChange)
{
    ASSERT_EQ(1, AddQuote(4, "报价", {12.5f}));
    ASSERT_EQ(1, AddFormulaAlarm(4, "公式", 1440, {8, 2}));
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        SelectRows(dlg, {0});
        // The pick itself writes into the fields, and these changes must not count as the user's.
        EXPECT_FALSE(Enabled(dlg, IDC_ALARM_MODIFY));
        // A change without the focus first does not count.
        SetText(dlg, IDC_ALARM_PARAM1, "13");
        EXPECT_FALSE(Enabled(dlg, IDC_ALARM_MODIFY));
        // Entering the field is not enough; it takes a change made after the focus came to enable
        // the button.
        Focus(dlg, IDC_ALARM_PARAM1);
        EXPECT_FALSE(Enabled(dlg, IDC_ALARM_MODIFY));
        SetText(dlg, IDC_ALARM_PARAM1, "15.25");
        EXPECT_TRUE(Enabled(dlg, IDC_ALARM_MODIFY));
        // Four empty prices are refused.
        for (int nId = IDC_ALARM_PARAM1; nId <= IDC_ALARM_PARAM4; nId++)
            SetText(dlg, nId, "");
        Click(dlg, IDC_ALARM_MODIFY);
        EXPECT_EQ(std::vector<std::string>{NoPriceText()}, Boxes());
        // A refused modification leaves the button on, so that the user can correct the prices and
        // press it again.
        EXPECT_TRUE(Enabled(dlg, IDC_ALARM_MODIFY));
        // The first field stays empty, so the stored thresholds become 0 and 16 x 100 = 1600: the
        // old 12.5 is gone.
        SetText(dlg, IDC_ALARM_PARAM2, "16");
        Click(dlg, IDC_ALARM_MODIFY);
        EXPECT_FALSE(Enabled(dlg, IDC_ALARM_MODIFY));
        // The formula alarm: new parameters and a week period.
        SelectRows(dlg, {1});
        Focus(dlg, IDC_ALARM_PARAM2);
        SetText(dlg, IDC_ALARM_PARAM2, "7");
        ChoosePeriod(dlg, 10);
        EXPECT_TRUE(Enabled(dlg, IDC_ALARM_MODIFY));
        Click(dlg, IDC_ALARM_MODIFY);
        EXPECT_FALSE(Enabled(dlg, IDC_ALARM_MODIFY));
    });
    EXPECT_EQ(1u, Boxes().size());
    const QuoteAlarmCondition* pQuote =
        static_cast<const QuoteAlarmCondition*>(m_pManager->GetAlarmCondition(4, ALARM_KIND_QUOTE, "报价"));
    ASSERT_NE(nullptr, pQuote);
    EXPECT_FLOAT_EQ(0.0f, pQuote->m_fThresholds[0]);
    EXPECT_FLOAT_EQ(1600.0f, pQuote->m_fThresholds[1]);
    const FormulaAlarmCondition* pFormula =
        static_cast<const FormulaAlarmCondition*>(m_pManager->GetAlarmCondition(4, ALARM_KIND_SELECT, "公式"));
    ASSERT_NE(nullptr, pFormula);
    // The first parameter was not touched and keeps its 8. The week entry is stored as 7200, five
    // days of 1440.
    EXPECT_EQ(8, pFormula->m_Formula.m_nValue[0]);
    EXPECT_EQ(7, pFormula->m_Formula.m_nValue[1]);
    EXPECT_EQ(7200, pFormula->m_nPeriod);
    EXPECT_EQ(1, pFormula->m_byFirst);
}

TEST_F(AlarmDialogsTest, DeleteRemovesTheSelectedRowsLastFirstAndTheRightGoodsLosesItsAlarm)
{
    // Goods 12 and 13 share a name; the row of goods 13 goes.
    ASSERT_EQ(1, AddQuote(12, "同", {10}));
    ASSERT_EQ(1, AddQuote(13, "同", {10}));
    ASSERT_EQ(1, AddQuote(3, "甲", {10}));
    ASSERT_EQ(1, AddQuote(3, "乙", {10}));
    ASSERT_EQ(1, AddTrend(3, "丙"));
    // The adds above have registered their goods; cleared here, the list then shows what the
    // deletions do.
    alarmtest::Registrations().clear();
    std::vector<std::string> rowsAfter;
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        const std::vector<std::string> names = Rows(dlg.m_List, 1);
        int nRow13 = -1;
        std::vector<int> rows3;
        for (int i = 0; i < dlg.m_List.GetItemCount(); i++)
        {
            // The item data of a row is its goods id, which tells goods 13 from goods 12 of the
            // same name.
            if (dlg.m_List.GetItemData(i) == 13)
                nRow13 = i;
            if (dlg.m_List.GetItemData(i) == 3)
                rows3.push_back(i);
        }
        ASSERT_EQ(3u, rows3.size());
        SelectRows(dlg, rows3);
        Click(dlg, IDC_ALARM_DELETE);
        EXPECT_EQ(2, dlg.m_List.GetItemCount());
        // The row number found before the first deletion may be out of date, since rows behind a
        // deleted one move up. The row is looked up anew.
        for (int i = 0; i < dlg.m_List.GetItemCount(); i++)
            if (dlg.m_List.GetItemData(i) == 13)
                nRow13 = i;
        SelectRows(dlg, {nRow13});
        // The Delete key in the list has to work like the button.
        Key(dlg, IDC_ALARM_LIST, VK_DELETE);
        rowsAfter = Rows(dlg.m_List, 1);
        // Nothing selected: a warning.
        SelectRows(dlg, {});
        Click(dlg, IDC_ALARM_DELETE);
        EXPECT_EQ(Item(dlg, IDC_ALARM_LIST), ::GetFocus());
    });
    EXPECT_EQ(std::vector<std::string>{"同"}, rowsAfter);
    EXPECT_EQ(std::vector<std::string>{"同"}, AlarmNames(12));
    EXPECT_TRUE(AlarmNames(13).empty());
    EXPECT_TRUE(AlarmNames(3).empty());
    EXPECT_EQ(std::vector<std::string>{"请选择要删除的预警股票!"}, Boxes());
    // Goods 3 released once its last alarm went, then goods 13.
    ASSERT_EQ(2u, alarmtest::Registrations().size());
    // Four deletions on two goods make two releases. The first two of goods 3 cause none, as
    // alarms of it are still left, and goods 12 keeps its alarm and its registration.
    EXPECT_EQ(std::vector<WORD>{3}, alarmtest::Registrations()[0].release);
    EXPECT_EQ(std::vector<WORD>{13}, alarmtest::Registrations()[1].release);
}

TEST_F(AlarmDialogsTest, DeleteGoesFromTheLastSelectedRow)
{
    ASSERT_EQ(1, AddQuote(3, "一", {10}));
    ASSERT_EQ(1, AddQuote(3, "二", {10}));
    ASSERT_EQ(1, AddQuote(3, "三", {10}));
    ASSERT_EQ(1, AddQuote(3, "四", {10}));
    std::vector<std::string> seen;
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        // From the last row, 3, 2 and 0 go and "二" stays. From the first, deleting row 0 would
        // move "三" to row 1 and "四" to row 2; row 2 would then take "四", row 3 would no longer
        // exist, and "三" would be left over.
        SelectRows(dlg, {0, 2, 3});
        // The order of the deletions shows in what stays after each one.
        Click(dlg, IDC_ALARM_DELETE);
        seen = Rows(dlg.m_List, 1);
    });
    EXPECT_EQ(std::vector<std::string>{"二"}, seen);
    // The manager has to agree with the list: a row removed for the wrong alarm would show here.
    EXPECT_EQ(std::vector<std::string>{"二"}, AlarmNames(3));
}

// ---- Switches, save and cancel --------------------------------------------------------------------

TEST_F(AlarmDialogsTest, PauseDisablesTheThreeNotificationSwitches)
{
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        EXPECT_TRUE(Enabled(dlg, IDC_ALARM_SOUND));
        Click(dlg, IDC_ALARM_PAUSE);
        for (int nId : {IDC_ALARM_SOUND, IDC_ALARM_POPUP, IDC_ALARM_MAIL})
            EXPECT_FALSE(Enabled(dlg, nId)) << nId;
        Click(dlg, IDC_ALARM_PAUSE);
        for (int nId : {IDC_ALARM_SOUND, IDC_ALARM_POPUP, IDC_ALARM_MAIL})
            EXPECT_TRUE(Enabled(dlg, nId)) << nId;
    });
    // Paused at start: disabled from the start.
    m_pManager->m_byPaused = 1;
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(IDC_ALARM_PAUSE));
        EXPECT_FALSE(Enabled(dlg, IDC_ALARM_SOUND));
    });
}

TEST_F(AlarmDialogsTest, MailSwitchOpensTheMailSettingsAndOkHandsThemToTheLibrary)
{
    const std::string strIni = m_userDir.PathOf("Data\\System\\SendMail.ini");
    m_mailWork = [](CMailSetDlg& mail) {
        mail.SetDlgItemText(IDC_MAIL_SERVER, "smtp.example.com");
        mail.SetDlgItemText(IDC_MAIL_ADDRESS, "alarm@example.com");
        mail.CheckDlgButton(IDC_MAIL_NEED_LOGIN, BST_CHECKED);
        mail.SetDlgItemText(IDC_MAIL_USER, "alarmuser");
        mail.SetDlgItemText(IDC_MAIL_PASSWORD, "pw");
        // The work returns IDOK itself and does not press the dialog's OK button, so it moves the
        // fields' texts into the dialog's members here.
        mail.UpdateData(TRUE);
        return INT_PTR(IDOK);
    };
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        // The mail dialog runs inside this click, through the same seam, and has ended when the
        // click returns.
        Click(dlg, IDC_ALARM_MAIL);
        EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(IDC_ALARM_MAIL));
        // Switching off opens nothing.
        Click(dlg, IDC_ALARM_MAIL);
        EXPECT_EQ(BST_UNCHECKED, dlg.IsDlgButtonChecked(IDC_ALARM_MAIL));
    });
    // Two clicks on the switch and one mail dialog: the second click, which switched it off,
    // opened none.
    EXPECT_EQ((std::vector<std::string>{"set", "mail"}), m_dialogs);
    EXPECT_EQ("smtp.example.com", std::string(AfxGetProfileStringFromFile(strIni.c_str(), "Info", "SmtpHost", "")));
    EXPECT_EQ("alarm@example.com", std::string(AfxGetProfileStringFromFile(strIni.c_str(), "Info", "EMail", "")));
    EXPECT_EQ("alarmuser", std::string(AfxGetProfileStringFromFile(strIni.c_str(), "Info", "User", "")));
    EXPECT_EQ(1u, AfxGetProfileIntFromFile(strIni.c_str(), "Info", "UseAuth", 0));
    // Cancelled: the switch goes back off and nothing is written.
    ::DeleteFileW(AfxGbkToWide(strIni.c_str()).c_str());
    m_dialogs.clear();
    m_mailWork = [](CMailSetDlg&) { return INT_PTR(IDCANCEL); };
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        Click(dlg, IDC_ALARM_MAIL);
        EXPECT_EQ(BST_UNCHECKED, dlg.IsDlgButtonChecked(IDC_ALARM_MAIL));
    });
    EXPECT_EQ((std::vector<std::string>{"set", "mail"}), m_dialogs);
    // The file was deleted before this run, so its absence shows that the cancelled dialog wrote
    // nothing.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(AfxGbkToWide(strIni.c_str()).c_str()));
}

TEST_F(AlarmDialogsTest, SaveWritesTheSwitchesAndTheFileAndCancelNeither)
{
    const std::string strIni = m_userDir.PathOf("Data\\System\\SendMail.ini");
    ASSERT_EQ(1, AddQuote(3, "甲", {10}));
    // Accepts the mail settings as they stand. With a cancelled mail dialog the switch would go
    // back off, and there would be nothing for the save to write.
    m_mailWork = [](CMailSetDlg&) { return INT_PTR(IDOK); };
    // Cancel: the switches and the file stay as they were.
    RunSettings(-1, [&](CAlarmSetDlg& dlg) {
        Click(dlg, IDC_ALARM_SOUND);
        Click(dlg, IDC_ALARM_MAIL);
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(0, m_pManager->m_bySound);
    EXPECT_EQ(0, m_pManager->m_nUseMail);
    // Starts as the opposite of the value expected from the read below.
    bool bExists = true;
    ReadAlarmFile(&bExists);
    EXPECT_FALSE(bExists);
    // The default "none" tells a missing entry from a stored "0".
    EXPECT_EQ(std::string("none"),
              std::string(AfxGetProfileStringFromFile(strIni.c_str(), "AlarmSet", "UseSendMail", "none")));
    // Save.
    INT_PTR nResult = 0;
    m_setWork = [&](CAlarmSetDlg& dlg) {
        PumpDialog(dlg.GetSafeHwnd());
        Click(dlg, IDC_ALARM_SOUND);
        Click(dlg, IDC_ALARM_POPUP);
        Click(dlg, IDC_ALARM_MAIL);
        Click(dlg, IDC_ALARM_SAVE);
        // The switches and the file are written by the click on the save button; the modal result
        // given here plays no part in it.
        return INT_PTR(IDCANCEL);
    };
    {
        CAlarmSetDlg dlg(-1, NULL);
        nResult = dlg.DoModal();
        (void)nResult;
    }
    EXPECT_EQ(1, m_pManager->m_bySound);
    EXPECT_EQ(1, m_pManager->m_byPopup);
    EXPECT_EQ(0, m_pManager->m_byPaused);
    EXPECT_EQ(1, m_pManager->m_nUseMail);
    EXPECT_EQ(std::string("1"),
              std::string(AfxGetProfileStringFromFile(strIni.c_str(), "AlarmSet", "UseSendMail", "none")));
    const std::vector<BYTE> file = ReadAlarmFile(&bExists);
    ASSERT_TRUE(bExists);
    ASSERT_GE(file.size(), 5u);
    // Pause is off while sound and popup are on, which gives the first three bytes 0, 1, 1.
    EXPECT_EQ(0, file[0]);
    EXPECT_EQ(1, file[1]);
    EXPECT_EQ(1, file[2]);
    // One alarm is stored, so the file is 8 bytes longer than one quote condition; a second alarm
    // or a longer record would change the size.
    EXPECT_EQ(size_t(5 + 3 + sizeof(QuoteAlarmCondition)), file.size());
}

TEST_F(AlarmDialogsTest, RecordsButtonOpensTheRecords)
{
    // No work is set for the records dialog, so it is noted and ends at once with IDCANCEL.
    RunSettings(-1, [&](CAlarmSetDlg& dlg) { Click(dlg, IDC_ALARM_RECORDS); });
    EXPECT_EQ((std::vector<std::string>{"set", "record"}), m_dialogs);
}

TEST_F(AlarmDialogsTest, HookRunsTheDialogModallyForTheGoods)
{
    Gf_InstallAlarmDialogServices();
    ASSERT_NE(nullptr, g_NeighbourServices.pfnRunAlarmSetDialog);
    int nGoods = 0;
    m_setWork = [&](CAlarmSetDlg& dlg) {
        nGoods = dlg.m_nGoodsId;
        return INT_PTR(IDCANCEL);
    };
    g_NeighbourServices.pfnRunAlarmSetDialog(7);
    EXPECT_EQ(7, nGoods);
    // 0xFFFF is the WORD for no goods, and the dialog gets it as -1. Passed on unchanged it would
    // arrive as 65535.
    g_NeighbourServices.pfnRunAlarmSetDialog(0xFFFF);
    EXPECT_EQ(-1, nGoods);
}

// ---- Records ------------------------------------------------------------------------------------

class AlarmRecordsTest : public AlarmDialogsTest
{
protected:
    // Adds an item directly to the manager's history, without an alarm having fired. nTime counts
    // seconds since 1970 in UTC. The history keeps the pointer from here on, so the fixture does
    // not free the item.
    void AddHistory(WORD wGoodsId, BYTE byKind, INT32 nTime, float fAlarm, float fCurrent, const char* pszText)
    {
        AlarmHistoryItem* pItem = new AlarmHistoryItem;
        // Clears the fields not set below and gives the text its closing zero when it fills the
        // field.
        memset(pItem, 0, sizeof(*pItem));
        pItem->m_wGoodsId = wGoodsId;
        pItem->m_byKind = byKind;
        pItem->m_time = nTime;
        pItem->m_fAlarmValue = fAlarm;
        pItem->m_fCurrentValue = fCurrent;
        strncpy(pItem->m_szText, pszText, sizeof(pItem->m_szText) - 1);
        m_pManager->GetHistory().Add(pItem);
    }
    std::vector<std::string> HistoryTexts()
    {
        std::vector<std::string> texts;
        for (INT_PTR i = 0; i < m_pManager->GetHistory().GetSize(); i++)
            texts.push_back(static_cast<AlarmHistoryItem*>(m_pManager->GetHistory().GetAt(i))->m_szText);
        return texts;
    }
    INT_PTR RunRecords(std::function<void(CAlarmRecordDlg&)> work)
    {
        m_recordWork = [work](CAlarmRecordDlg& dlg) {
            PumpDialog(dlg.GetSafeHwnd());
            work(dlg);
            return INT_PTR(IDCANCEL);
        };
        CAlarmRecordDlg dlg(NULL);
        return dlg.DoModal();
    }
};

TEST_F(AlarmRecordsTest, RowsShowTheHistoryInBeijingTime)
{
    // 2023-11-14 22:13:20 UTC is 2023-11-15 06:13 in Beijing.
    AddHistory(3, ALARM_KIND_QUOTE, 1700000000, 12.5f, 12.626f, "突破");
    // Five hours after the first item is 03:13 UTC, 11:13 in Beijing on the same day. There is no
    // goods 999, so the row's goods column stays empty while the rest is shown.
    AddHistory(999, ALARM_KIND_TREND, 1700000000 + 3600 * 5, 0, 0, "趋势");
    RunRecords([&](CAlarmRecordDlg& dlg) {
        ASSERT_EQ(2, dlg.m_List.GetItemCount());
        std::vector<std::string> first, second;
        for (int nColumn = 0; nColumn < 6; nColumn++)
        {
            first.push_back(std::string(dlg.m_List.GetItemText(0, nColumn)));
            second.push_back(std::string(dlg.m_List.GetItemText(1, nColumn)));
        }
        // Values are rounded to two decimals: 12.626 is shown as 12.63.
        EXPECT_EQ((std::vector<std::string>{"C0003", "突破", "2023年11月15日 - 06点13分", g_szAlarmKindNames[0],
                                            "12.50", "12.63"}),
                  first);
        EXPECT_EQ((std::vector<std::string>{"", "趋势", "2023年11月15日 - 11点13分", g_szAlarmKindNames[3], "0.00",
                                            "0.00"}),
                  second);
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        ::SendMessageW(dlg.m_List.GetSafeHwnd(), LVM_GETITEMW, 0, (LPARAM)&item);
        EXPECT_EQ(5, item.iImage);
    });
}

TEST_F(AlarmRecordsTest, DeletingRowsTwoAndFiveLeavesTheOtherFourInOrder)
{
    for (int i = 1; i <= 6; i++)
        AddHistory(3, ALARM_KIND_QUOTE, 1700000000 + i, float(i), float(i), ("事件" + std::to_string(i)).c_str());
    // An equal copy of item 5 later on: only the chosen item goes.
    std::vector<std::string> rows;
    RunRecords([&](CAlarmRecordDlg& dlg) {
        // Rows count from 0, so rows 1 and 4 are items 2 and 5. Once item 2 is gone, item 5 is in
        // row 3 and item 6 in row 4; a deletion going forward by the old numbers would take item
        // 6.
        dlg.m_List.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        dlg.m_List.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
        Click(dlg, IDC_ALARM_RECORD_DELETE);
        rows = Rows(dlg.m_List, 1);
    });
    const std::vector<std::string> expected = {"事件1", "事件3", "事件4", "事件6"};
    EXPECT_EQ(expected, rows);
    // The list and the manager's history are matched by position, so both have to lose the same
    // two items and keep the order of the rest.
    EXPECT_EQ(expected, HistoryTexts());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AlarmRecordsTest, EmptyHistoryWarnsAndClearEmptiesAll)
{
    RunRecords([&](CAlarmRecordDlg& dlg) {
        // With an empty list there is nothing to select: the click gives a warning and puts the
        // focus on the list.
        Click(dlg, IDC_ALARM_RECORD_DELETE);
        EXPECT_EQ(Item(dlg, IDC_ALARM_RECORD_LIST), ::GetFocus());
        EXPECT_EQ(0, dlg.m_List.GetItemCount());
    });
    EXPECT_EQ(std::vector<std::string>{"请选择要删除的记录."}, Boxes());
    AddHistory(3, ALARM_KIND_QUOTE, 1700000000, 1, 1, "一");
    AddHistory(4, ALARM_KIND_QUOTE, 1700000001, 1, 1, "二");
    RunRecords([&](CAlarmRecordDlg& dlg) {
        EXPECT_EQ(2, dlg.m_List.GetItemCount());
        // These two buttons leave the rows alone; the count is checked before the clear button,
        // which empties the list and the history.
        Click(dlg, IDC_ALARM_RECORD_IDLE1);
        Click(dlg, IDC_ALARM_RECORD_IDLE2);
        EXPECT_EQ(2, dlg.m_List.GetItemCount());
        Click(dlg, IDC_ALARM_RECORD_CLEAR);
        EXPECT_EQ(0, dlg.m_List.GetItemCount());
    });
    EXPECT_TRUE(HistoryTexts().empty());
}

TEST_F(AlarmRecordsTest, SettingsButtonOpensTheSettingsWithoutGoods)
{
    int nGoods = 0;
    m_setWork = [&](CAlarmSetDlg& dlg) {
        // Starts as 0 and has to come back as -1, the value for a dialog opened without a goods.
        nGoods = dlg.m_nGoodsId;
        return INT_PTR(IDCANCEL);
    };
    RunRecords([&](CAlarmRecordDlg& dlg) { Click(dlg, IDC_ALARM_RECORD_SET); });
    EXPECT_EQ((std::vector<std::string>{"record", "set"}), m_dialogs);
    EXPECT_EQ(-1, nGoods);
}

// ---- The trend-line dialog and the chart pane's hook ----------------------------------------------

struct TrendCase
{
    const char* pszName;
    bool bChecked;
    BYTE byDirection;
    // The opposite of the dialog's own value: a checked box gives 0 in the dialog and 1 in the
    // stored condition, a cleared box 1 and 0.
    INT32 nConditionDirection;
};

class TrendAlarmTest : public AlarmDialogsTest, public ::testing::WithParamInterface<TrendCase>
{
};

TEST_P(TrendAlarmTest, TheBoxGivesTheDirection)
{
    const TrendCase& c = GetParam();
    std::string strPrice1, strPrice2;
    // Neither of the two directions, so a value that was not read shows up.
    BYTE byDirection = 9;
    m_trendWork = [&](CTrendAlarmDlg& dlg) {
        PumpDialog(dlg.GetSafeHwnd());
        strPrice1 = Text(dlg, IDC_TREND_PRICE1);
        strPrice2 = Text(dlg, IDC_TREND_PRICE2);
        // The box is checked at the start in both cases, so just the cleared case has to click it.
        EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(IDC_TREND_UPWARD));
        if (!c.bChecked)
            Click(dlg, IDC_TREND_UPWARD);
        SetText(dlg, IDC_TREND_NAME, "上轨");
        Click(dlg, IDOK);
        byDirection = dlg.m_byDirection;
        return INT_PTR(IDOK);
    };
    Gf_InstallAlarmDialogServices();
    ASSERT_NE(nullptr, g_NeighbourServices.pfnRunTrendAlarm);
    // The hook returns 1 when the alarm was added. The prices go in with three decimals; the
    // dialog shows 10.126 as 10.13, but the stored condition below keeps 10.126.
    EXPECT_EQ(1, g_NeighbourServices.pfnRunTrendAlarm(&m_mainWnd, 4, 10.126f, 11.5f, -7, 60, 12));
    EXPECT_EQ("10.13", strPrice1);
    EXPECT_EQ("11.50", strPrice2);
    EXPECT_EQ(c.byDirection, byDirection);
    // The condition as the manager stores it, byte for byte.
    const BYTE* pStored = static_cast<const BYTE*>(m_pManager->GetAlarmCondition(4, ALARM_KIND_TREND, "上轨"));
    ASSERT_NE(nullptr, pStored);
    // Starts from zeros, so the bytes behind the name and between the fields are compared too and
    // must be 0 in the manager's copy.
    std::vector<BYTE> expected(44, 0);
    // Two characters of two bytes each. The prices begin at byte 20, which leaves the name 19
    // bytes and a closing zero.
    memcpy(expected.data(), "上轨", 4);
    const float fPrices[2] = {10.126f, 11.5f};
    memcpy(&expected[20], fPrices, 8);
    // The -7 passed to the hook is stored as 7, without its sign. A single byte is enough for the
    // small numbers, as the lowest byte of an integer comes first.
    expected[28] = 7;
    memcpy(&expected[32], &c.nConditionDirection, 4);
    expected[36] = 60;
    expected[40] = 12;
    expected[42] = 1;
    EXPECT_EQ(expected, std::vector<BYTE>(pStored, pStored + 44));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrendAlarmTest,
                         ::testing::Values(TrendCase{"Checked", true, 0, 1}, TrendCase{"Cleared", false, 1, 0}),
                         [](const ::testing::TestParamInfo<TrendCase>& info) { return std::string(info.param.pszName); });

TEST_F(AlarmDialogsTest, TrendNamesAreRequiredAndCutToNineteenBytes)
{
    int nOkClicks = 0;
    m_trendWork = [&](CTrendAlarmDlg& dlg) {
        PumpDialog(dlg.GetSafeHwnd());
        // The first OK finds no name: it warns, leaves the dialog open and puts the focus on the
        // name field, so the second OK can follow in the same dialog.
        Click(dlg, IDOK);
        nOkClicks++;
        EXPECT_EQ(Item(dlg, IDC_TREND_NAME), ::GetFocus());
        // 25 bytes: an ASCII letter, then twelve Chinese characters.
        SetText(dlg, IDC_TREND_NAME, "a一二三四五六七八九十壹贰");
        Click(dlg, IDOK);
        return INT_PTR(IDOK);
    };
    EXPECT_EQ(1, Gf_RunTrendAlarm(&m_mainWnd, 4, 10, 11, 3, 1440, 2));
    EXPECT_EQ(std::vector<std::string>{"请输入预警名称!"}, Boxes());
    // 1 + 9 x 2 = 19 bytes, whole characters.
    EXPECT_EQ(std::vector<std::string>{"a一二三四五六七八九"}, AlarmNames(4));
    // Cancel adds nothing.
    m_trendWork = [](CTrendAlarmDlg& dlg) {
        dlg.SetDlgItemText(IDC_TREND_NAME, "取消");
        return INT_PTR(IDCANCEL);
    };
    // A cancelled dialog gives 0, and the name typed into it is dropped: goods 4 still has its one
    // alarm.
    EXPECT_EQ(0, Gf_RunTrendAlarm(&m_mainWnd, 4, 10, 11, 3, 1440, 2));
    EXPECT_EQ(1u, AlarmNames(4).size());
    // No manager: nothing shown.
    m_dialogs.clear();
    // The manager itself lives on in m_pManager; just the global is empty. The call has to return
    // 0 before it makes a dialog, so m_dialogs stays empty.
    GpAlarmManager = nullptr;
    EXPECT_EQ(0, Gf_RunTrendAlarm(&m_mainWnd, 4, 10, 11, 3, 1440, 2));
    EXPECT_TRUE(m_dialogs.empty());
}
} // namespace

// ---- The main frame's command 50000 -------------------------------------------------------------

namespace
{
// Runs the alarm command through a real main frame, where the fixture above has a plain window.
// Its seam notes the goods and the image list of the settings dialog and closes it at once.
class AlarmFrameTest : public FrameEnvironmentTest
{
protected:
    std::unique_ptr<CAlarmManager> m_pManager;
    // A value that neither a goods id nor the -1 for no goods can match.
    int m_nDialogGoods = -2;
    // Borrowed from the list control for comparison; the test does not destroy it.
    HIMAGELIST m_hListImages = NULL;
    int m_nDialogs = 0;

    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        AlarmFrameTest* pTest = static_cast<AlarmFrameTest*>(pContext);
        *pnResult = IDCANCEL;
        if (CAlarmSetDlg* pSet = dynamic_cast<CAlarmSetDlg*>(pDialog))
        {
            pTest->m_nDialogs++;
            pTest->m_nDialogGoods = pSet->m_nGoodsId;
            // Asked for while the dialog's window exists, since the list control is gone once the
            // dialog has closed.
            pTest->m_hListImages = (HIMAGELIST)::SendMessageW(::GetDlgItem(pSet->GetSafeHwnd(), IDC_ALARM_LIST),
                                                              LVM_GETIMAGELIST, LVSIL_SMALL, 0);
        }
        return TRUE;
    }

    void SetUp() override
    {
        // A fatal failure inside a helper returns from the helper alone; the macro makes it end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"AlarmDialogFrame", {L"Data\\System", L"Data\\News\\content"}));
        Gf_InstallToolsServices();
        ASSERT_TRUE(CreateFrameAs(new CCoordinator, false));
        // The settings dialog refuses to open while the application has no main window.
        m_pApp->m_pMainWnd = m_pFrame;
        m_pManager.reset(new CAlarmManager(NULL));
        GpAlarmManager = m_pManager.get();
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
    }
    void TearDown() override
    {
        m_recorder.m_pfnDialog = nullptr;
        GpAlarmManager = nullptr;
        m_pManager.reset();
        // SetUp may have stopped before the frame was made.
        if (m_pFrame != nullptr)
            DestroyFrame();
        // The hook tables are global and are filled by the installed services; emptied here, they
        // carry no function over into the next test.
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        StopEnvironment();
    }
};
} // namespace

TEST_F(AlarmFrameTest, TheCommandOpensTheSettingsOnTheCurrentGoodsWithTheFramesImages)
{
    // Differs from the start value of m_nDialogGoods, so the comparison below fails if neither of
    // the two was filled in.
    short nCurrent = -3;
    CGoodsGroupItem group;
    m_pFrame->GetCurrentGoods(nCurrent, group);
    // SendMessage returns after the command's handler, and with it the modal dialog, has ended, so
    // the values noted by Work are ready for the checks.
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_ALARM_SET);
    EXPECT_EQ(1, m_nDialogs);
    EXPECT_EQ(int(nCurrent), m_nDialogGoods);
    EXPECT_EQ(m_pFrame->GetSmallImageList()->GetSafeHandle(), m_hListImages);
    // Without this check, two missing image lists would count as equal above.
    EXPECT_NE(nullptr, m_hListImages);
}
