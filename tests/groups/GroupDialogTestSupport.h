/*
 * Tests queue workers in m_workers and then run a dialog; the modal seam calls Work, which takes
 * the front worker, hands it the live dialog and reports the worker's return value as the dialog's
 * result. The helpers drive the controls through window messages, so the dialog's own handlers run
 * before a helper returns. SetUp puts test objects behind the global pointers, the ini path and
 * the beep hook, and TearDown restores or clears them, so a derived fixture calls the base SetUp
 * first and the base TearDown last. TearDown also fails a test that leaves a message box untaken
 * or a worker unused.
 */
#pragma once
// What the group dialog tests share: a fixture with the user directory, the
// application, the data managers and the two group managers, the modal seam
// that works each dialog in turn (a queue of workers, one per modal dialog),
// the beep counter, and small helpers to click and read controls.
#include "ExchangeManager.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "GlobalObjects.h"
#include "GroupDlgs.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "ListBox.h"
#include "ModalAnswerer.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace grouptest
{
// Works one modal dialog: gets it with its template id and gives DoModal's result.
typedef std::function<INT_PTR(CDialog*, UINT)> DialogWorker;

// The texts come from top to bottom, so comparing the result checks the order as well as the
// content.
inline std::vector<std::string> Entries(const CListBox& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CString str;
        list.GetText(i, str);
        entries.push_back((LPCTSTR)str);
    }
    return entries;
}

// nID has to name a list box of the dialog. The cast works on the plain CWnd because CListBox only
// wraps messages to the window handle.
inline std::vector<std::string> Entries(CWnd* pDialog, UINT nID)
{
    CListBox* pList = static_cast<CListBox*>(CWnd::FromHandle(pDialog->GetDlgItem(nID)->m_hWnd));
    return Entries(*pList);
}

// Widens the ids to int so that a test can compare them with a plain list of numbers.
inline std::vector<int> Words(const CWordArray& ar)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < ar.GetSize(); ++i)
        v.push_back(ar[i]);
    return v;
}

// Replaces what the array held. Each value is cut to a WORD, so it should lie in 0 to 65535.
inline void SetWords(CWordArray& ar, std::initializer_list<int> values)
{
    ar.RemoveAll();
    for (int n : values)
        ar.Add(WORD(n));
}

inline std::vector<std::string> NamesOf(const CGroupManager& manager)
{
    std::vector<std::string> names;
    POSITION pos = manager.GetGroupList()->GetHeadPosition();
    // GetNext returns the current item and moves pos on, so the loop has no step of its own.
    while (pos != NULL)
        names.push_back((LPCTSTR) static_cast<CTitleGroupItem*>(manager.GetGroupList()->GetNext(pos))->m_strName);
    return names;
}

// Sends what a pressed button sends its parent. No mouse input or button state is involved, so the
// command of a disabled button is sent as well.
inline void Click(CWnd* pDialog, UINT nID)
{
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pDialog->GetDlgItem(nID)->m_hWnd);
}

// A list or combo notification as the control sends it.
inline void Notify(CWnd* pDialog, UINT nID, UINT nCode)
{
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, nCode), (LPARAM)pDialog->GetDlgItem(nID)->m_hWnd);
}

// For multiple-selection lists: index -1 first clears the whole selection, so an empty list of
// items just deselects. LB_SETSEL sends no notification; a test that needs the selection handler
// calls Notify afterwards.
inline void SelectItems(CListBox& list, std::initializer_list<int> items)
{
    list.SetSel(-1, FALSE);
    for (int n : items)
        list.SetSel(n, TRUE);
}

// Selects an entry of a single-selection list box of a dialog and sends the selection change.
inline void SelectSingle(CWnd* pDialog, UINT nID, int nIndex)
{
    pDialog->GetDlgItem(nID)->SendMessage(LB_SETCURSEL, nIndex, 0);
    // A list box reports only the user's own selection changes, not LB_SETCURSEL, so without this
    // the dialog would not learn of the new selection.
    Notify(pDialog, nID, LBN_SELCHANGE);
}

inline bool IsEnabled(CWnd* pDialog, UINT nID)
{
    return ::IsWindowEnabled(pDialog->GetDlgItem(nID)->m_hWnd) != FALSE;
}

// Reads the control's own style bit. IsWindowVisible would also need each parent to be visible,
// and so would depend on whether the dialog is on screen.
inline bool IsShown(CWnd* pDialog, UINT nID)
{
    return (::GetWindowLongW(pDialog->GetDlgItem(nID)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

inline std::string Text(CWnd* pDialog, UINT nID)
{
    CString str;
    pDialog->GetDlgItemText(nID, str);
    return (LPCTSTR)str;
}

inline std::string Caption(CWnd* pDialog)
{
    CString str;
    pDialog->GetWindowText(str);
    return (LPCTSTR)str;
}

// A string of the test's resources (the Simplified Chinese texts).
inline std::string ResourceText(UINT nID)
{
    CString str;
    str.LoadString(nID);
    return (LPCTSTR)str;
}

class GroupDialogFixture : public ::testing::Test
{
protected:
    // Declared before m_scope, which is given its address, so the recorder is destroyed after the
    // scope.
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<testsupport::UserDirScope> m_userDir;
    CWinApp* m_pApp = nullptr;
    // The front worker serves the next dialog to open, including one opened from inside a running
    // worker.
    std::deque<DialogWorker> m_workers;
    // Template ids in the order the dialogs opened, with 0 for a template given by name.
    std::vector<UINT> m_dialogsRun;
    PFN_GROUP_DIALOG_BEEP m_pfnOldBeep = NULL;
    char m_szOldIni[260] = {0};
    CGroupManager* m_pOldTitleGroups = nullptr;
    CGroupManager* m_pOldUserGroups = nullptr;
    // Static because the beep hook is a plain function without a context argument. SetUp sets it
    // to zero, so each test counts from there.
    static int s_nBeeps;

    static void CountBeep() { ++s_nBeeps; }

    static BOOL Work(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
    {
        GroupDialogFixture* pTest = static_cast<GroupDialogFixture*>(pContext);
        // A template argument is either a number stored in the pointer or a real name string; only
        // the number can be compared with an IDD_ value.
        const UINT nTemplate = IS_INTRESOURCE(lpszTemplate) ? UINT(UINT_PTR(lpszTemplate)) : 0;
        pTest->m_dialogsRun.push_back(nTemplate);
        if (pTest->m_workers.empty())
        {
            // A dialog nobody planned for fails the test and is answered with cancel, so the run
            // goes on to the end.
            ADD_FAILURE() << "unexpected dialog " << nTemplate;
            *pnResult = IDCANCEL;
            return TRUE;
        }
        // The worker is copied and popped before it runs. It may open another dialog and so enter
        // Work again, and that call must find the next worker at the front.
        DialogWorker worker = pTest->m_workers.front();
        pTest->m_workers.pop_front();
        *pnResult = worker(static_cast<CDialog*>(pDialog), nTemplate);
        return TRUE;
    }

    void SetUp() override
    {
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_userDir.reset(new testsupport::UserDirScope(L"groupdlg"));
        ASSERT_TRUE(m_userDir->AddEmptyTitleGroupFile());
        // The old path is saved before the next line overwrites it, and TearDown copies the same
        // number of bytes back.
        memcpy(m_szOldIni, g_szUserIniFile, sizeof(m_szOldIni));
        lstrcpynA(g_szUserIniFile, m_userDir->PathOf("Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
        m_pApp = new CWinApp("组合测试");
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
        s_nBeeps = 0;
        m_pfnOldBeep = Gf_SetGroupDialogBeep(CountBeep);
        GpTitleManager = new CTitleManager;
        GpGoodsManager = new CGoodsManager;
        GpExchangeManager = new CJXExchangeManager;
        m_pOldTitleGroups = GpTitleGroups;
        m_pOldUserGroups = GpUserGoodsGroups;
        // The group managers are made after the title, goods and exchange managers and deleted
        // before them, so those exist for their whole life.
        GpTitleGroups = new CGroupManager(GROUP_KIND_TITLE);
        GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
    }

    void TearDown() override
    {
        delete GpTitleGroups;
        delete GpUserGoodsGroups;
        GpTitleGroups = m_pOldTitleGroups;
        GpUserGoodsGroups = m_pOldUserGroups;
        delete GpExchangeManager;
        GpExchangeManager = NULL;
        delete GpGoodsManager;
        GpGoodsManager = NULL;
        delete GpTitleManager;
        GpTitleManager = NULL;
        Gf_SetGroupDialogBeep(m_pfnOldBeep);
        delete m_pApp;
        memcpy(g_szUserIniFile, m_szOldIni, sizeof(m_szOldIni));
        // Boxes that a test expects must be fetched with TakeBoxes; whatever is still recorded
        // here was not expected.
        for (const auto& box : m_recorder.m_boxes)
            ADD_FAILURE() << "unexpected message box: " << (LPCTSTR)box.m_strText;
        EXPECT_TRUE(m_workers.empty()) << m_workers.size() << " dialog workers left";
        m_scope.reset();
        m_userDir.reset();
    }

    // The texts of the message boxes shown so far, then forgotten.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_recorder.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        m_recorder.m_boxes.clear();
        return texts;
    }

    // Titles A..H of ids 1..8.
    void LoadTitles()
    {
        std::vector<CTitleItem> titles(8);
        const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
        for (size_t i = 0; i < titles.size(); ++i)
        {
            // Id and letter go together, "A" with 1 up to "H" with 8. TwoListTest works out its
            // expected ids from that.
            titles[i].m_byTitleId = BYTE(i + 1);
            strncpy(titles[i].m_szName, names[i], sizeof(titles[i].m_szName) - 1);
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), int(titles.size())));
    }

    // Exchanges 1 "上海期货" (futures) and 12 "上海证券", and goods of both.
    void LoadSmallMarket()
    {
        std::vector<CExchangeItem> exchanges(2);
        exchanges[0].m_byCode = 1;
        strcpy(exchanges[0].m_szName, "上海期货");
        exchanges[0].m_byFutures = 'F';
        exchanges[1].m_byCode = 12;
        strcpy(exchanges[1].m_szName, "上海证券");
        ASSERT_TRUE(GpExchangeManager->SetExchanges(exchanges.data(), int(exchanges.size())));
        // Exchange 1's goods are split by goods 4 and 5 of exchange 12, so picking the goods of
        // one exchange has to look past a gap.
        std::vector<CGoodsMainInfo> goods = {
            goodstest::MakeGoods(1, "沪铜", "CU01", 1),
            goodstest::MakeGoods(2, "沪铝", "AL01", 1),
            goodstest::MakeGoods(3, "沪锌", "ZN01", 1),
            goodstest::MakeGoods(4, "浦发银行", "600000", 12, 15, 1, 1),
            goodstest::MakeGoods(5, "上证指数", "999999", 12, 0, 0, 1),
            goodstest::MakeGoods(6, "沪金", "AU01", 1),
            goodstest::MakeGoods(7, "沪银", "AG01", 1),
        };
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size())));
    }

    // Puts the group straight on the manager's list without going through AddGroup. Ids are not
    // checked, so a test can plant one that has no title. The returned pointer lets the test
    // adjust the group; the tests do not delete it.
    CTitleGroupItem* AddTitleGroup(const char* pszName, std::initializer_list<int> ids, BYTE byKey = 0)
    {
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = pszName;
        SetWords(pGroup->m_aIds, ids);
        pGroup->m_byKey = byKey;
        GpTitleGroups->GetGroupList()->AddTail(pGroup);
        return pGroup;
    }

    // The goods counterpart of AddTitleGroup. byKey sets the kind of group, such as
    // GROUP_KEY_BOARD; the default 0 is used for the user's own groups.
    CGoodsGroupItem* AddGoodsGroup(const char* pszName, std::initializer_list<int> ids, BYTE byKey = 0)
    {
        CWordArray aIds;
        SetWords(aIds, ids);
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, aIds);
        pGroup->m_byKey = byKey;
        GpUserGoodsGroups->GetGroupList()->AddTail(pGroup);
        return pGroup;
    }
};
}
