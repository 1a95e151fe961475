// The quote list's dialogs worked through the modal seam: title selection (121),
// goods selection (1652), title replacement (213) and the quote colours (308).
#include "QuoteColorDlg.h"
#include "QuoteSelectDlgs.h"

#include "ColorDialog.h"
#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "ModalAnswerer.h"
#include "TitleManager.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace goodstest;

namespace
{
// A file-level counter, because the beep hook is a plain function pointer with no context
// argument. SetUp clears it, and tests that loop over cases clear it again for each case.
int s_nBeeps = 0;
void CountBeep()
{
    ++s_nBeeps;
}

// The titles A..F of ids 1..6 and the goods of the table.
const char* const TITLE_NAMES[] = {"A", "B", "C", "D", "E", "F"};

// A test stores its script in m_work and calls DoModal. The modal seam hands the dialog to Work,
// which runs the script on the live controls, and the value the script returns becomes DoModal's
// result. What the dialog left in its members is checked after DoModal returns.
class QuoteDialogsTest : public ::testing::Test
{
protected:
    // Declared ahead of m_scope, which is given a pointer to it. Members are destroyed in reverse
    // order, so the recorder outlives the scope even if TearDown has not released it.
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<UserDirScope> m_userDir;
    CWinApp* m_pApp = nullptr;
    PFN_QUOTE_DIALOG_BEEP m_pfnOldBeep = NULL;
    // The scripts capture locals by reference, often locals of one loop iteration. Assign a new
    // script before each DoModal, since an old one may refer to variables that are gone.
    std::function<INT_PTR(CDialog*)> m_work;

    // Static so that it fits the recorder's function pointer; the fixture comes back through
    // pContext.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        // The cast matches what SetUp stores, a QuoteDialogsTest pointer held as void*. Storing a
        // pointer of another type there would break it.
        QuoteDialogsTest* pTest = static_cast<QuoteDialogsTest*>(pContext);
        *pnResult = pTest->m_work(static_cast<CDialog*>(pDialog));
        return TRUE;
    }

    void SetUp() override
    {
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_userDir.reset(new UserDirScope(L"quotedlg"));
        m_pApp = new CWinApp("报价测试");
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
        s_nBeeps = 0;
        // The previous hook is kept so that TearDown can put it back; otherwise CountBeep would
        // stay installed after the test.
        m_pfnOldBeep = Gf_SetQuoteDialogBeep(CountBeep);

        GpTitleManager = new CTitleManager;
        std::vector<CTitleItem> titles(8);
        // Eight titles, two more than TITLE_NAMES holds. Tests that look names up in TITLE_NAMES
        // must stay within ids 1 to 6.
        const char* names[] = {"A", "B", "C", "D", "E", "F", "最新价", "备注"};
        for (size_t i = 0; i < titles.size(); ++i)
        {
            // Ids start at 1, so the title at list index n has id n + 1. The expectations below
            // rely on this: index 3 is D with id 4.
            titles[i].m_byTitleId = BYTE(i + 1);
            strncpy(titles[i].m_szName, names[i], sizeof(titles[i].m_szName) - 1);
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), int(titles.size())));

        GpGoodsManager = new CGoodsManager;
        // Goods 1 and 5 deliberately share the code A1001, which gives the typed-code test a code
        // with more than one match. As with titles, the goods at list index n has id n + 1.
        std::vector<CGoodsMainInfo> goods = {
            MakeGoods(1, "豆一", "A1001"), MakeGoods(2, "豆粕", "M1001"),      MakeGoods(3, "白糖", "SR101"),
            MakeGoods(4, "棉花", "CF101"), MakeGoods(5, "豆一远", "A1001", 2), MakeGoods(6, "铜", "CU101"),
        };
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size())));
    }

    // The managers are globals, so they are deleted and set to null here to give the next test a
    // fresh start. The title colour table is created only by the tests that need it; deleting a
    // null pointer does nothing.
    void TearDown() override
    {
        delete GpGoodsManager;
        GpGoodsManager = NULL;
        delete GpTitleManager;
        GpTitleManager = NULL;
        delete GpTitleColorTable;
        GpTitleColorTable = NULL;
        Gf_SetQuoteDialogBeep(m_pfnOldBeep);
        delete m_pApp;
        // A message box still recorded at this point fails the test. A test that expects one has
        // to check it and then clear m_boxes itself.
        for (const auto& box : m_recorder.m_boxes)
            ADD_FAILURE() << "unexpected message box: " << (LPCTSTR)box.m_strText;
        m_scope.reset();
        m_userDir.reset();
    }

    // Sends the notification a real button would send: id in the low word, BN_CLICKED in the high
    // word, the control's handle in lParam. SendMessage returns after the handler has run, so a
    // script can read the result on its next line. nID must name a control of the dialog, as its
    // handle is read directly.
    static void Click(CDialog* pDlg, UINT nID)
    {
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pDlg->GetDlgItem(nID)->m_hWnd);
    }
    static std::vector<CString> Entries(CListBox& list)
    {
        std::vector<CString> entries;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CString str;
            list.GetText(i, str);
            entries.push_back(str);
        }
        return entries;
    }
    static void Select(CListBox& list, std::initializer_list<int> items)
    {
        // Index -1 addresses every entry of a multiple-selection list box, so this clears whatever
        // was selected. An empty items list therefore leaves no selection at all.
        list.SetSel(-1, FALSE);
        for (int n : items)
            list.SetSel(n, TRUE);
    }
};

// Widens to int so the values compare with plain integer lists and a failed check prints numbers
// instead of characters.
std::vector<int> Bytes(const CByteArray& ar)
{
    std::vector<int> v;
    for (int i = 0; i < ar.GetSize(); ++i)
        v.push_back(ar[i]);
    return v;
}

// The same widening for the 16-bit goods ids; the elements are unsigned, so 0xFFFF would become
// 65535 and not -1.
std::vector<int> Words(const CWordArray& ar)
{
    std::vector<int> v;
    for (int i = 0; i < ar.GetSize(); ++i)
        v.push_back(ar[i]);
    return v;
}

// Column title ids for a dialog.
struct Columns
{
    // MFC arrays cannot be copied like ordinary values, so the array is filled in place inside a
    // named holder that the test keeps while the dialog runs.
    CByteArray ar;
    Columns(std::initializer_list<int> values)
    {
        for (int n : values)
            ar.Add(BYTE(n));
    }
};
}

// ---- Title selection -------------------------------------------------------------------------------

TEST_F(QuoteDialogsTest, TitleSelectionOpensWithEveryTitleAndTheColumns)
{
    std::vector<CString> all, chosen;
    m_work = [&](CDialog* p)
    {
        CTitleSelectDlg* pDlg = static_cast<CTitleSelectDlg*>(p);
        all = Entries(pDlg->m_listAll);
        chosen = Entries(pDlg->m_listChosen);
        return IDCANCEL;
    };
    // The 255 between the two real ids must not produce an entry: ids 2 and 5 show up as B and E
    // with nothing between them.
    Columns columns({2, 255, 5});
    CTitleSelectDlg dlg(columns.ar);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(std::vector<CString>({"A", "B", "C", "D", "E", "F", "最新价", "备注"}), all);
    EXPECT_EQ(std::vector<CString>({"B", "E"}), chosen);
}

// Adding: at the end without a chosen selection, at the first chosen entry (order
// changed) with one; a title already chosen is skipped but the list counts as changed.
TEST_F(QuoteDialogsTest, TitleSelectionAdds)
{
    struct Case
    {
        // An initializer_list does not own its values. They live as long as the table because the
        // table is brace-initialised in place; assigning such a member later would leave it
        // dangling.
        std::initializer_list<int> add;
        std::initializer_list<int> at; // selected chosen entries
        std::vector<int> ids;
        BOOL bOrder;
    } cases[] = {
        {{0, 3}, {}, {2, 5, 1, 4}, FALSE},
        {{0, 3}, {1}, {2, 1, 4, 5}, TRUE},
        {{1}, {}, {2, 5}, FALSE}, // B is chosen already
    };
    // Worked through for the second case: the chosen ids are 2 and 5, and the selected index 1 is
    // id 5. Ids 1 and 4 go in ahead of it in their list order, giving 2, 1, 4, 5. With no
    // selection they land behind 5.
    for (const Case& c : cases)
    {
        m_work = [&](CDialog* p)
        {
            CTitleSelectDlg* pDlg = static_cast<CTitleSelectDlg*>(p);
            Select(pDlg->m_listAll, c.add);
            Select(pDlg->m_listChosen, c.at);
            Click(pDlg, 1176);
            pDlg->OnOK();
            return IDOK;
        };
        Columns columns({2, 5});
        CTitleSelectDlg dlg(columns.ar);
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.ids, Bytes(dlg.m_arChosenIds));
        EXPECT_TRUE(dlg.m_bListChanged);
        EXPECT_EQ(c.bOrder, dlg.m_bOrderChanged);
    }
    // Without a selection in the list of all titles nothing happens.
    m_work = [&](CDialog* p)
    {
        Click(p, 1176);
        return IDOK;
    };
    // The dialog opens with nothing selected in the list of all titles, so the click finds nothing
    // to add and even the changed flag stays clear. This differs from adding a title that is
    // already chosen, which does set it.
    Columns columns({2, 5});
    CTitleSelectDlg dlg(columns.ar);
    dlg.DoModal();
    EXPECT_FALSE(dlg.m_bListChanged);
    EXPECT_EQ(std::vector<int>({2, 5}), Bytes(dlg.m_arChosenIds));
}

TEST_F(QuoteDialogsTest, TitleSelectionAllTakesEveryTitle)
{
    std::vector<CString> chosen;
    m_work = [&](CDialog* p)
    {
        Click(p, 1186);
        chosen = Entries(static_cast<CTitleSelectDlg*>(p)->m_listChosen);
        // OnOK is not called here; the ids checked below are those the button handler left in the
        // dialog's member.
        return IDOK;
    };
    Columns columns({6});
    CTitleSelectDlg dlg(columns.ar);
    dlg.DoModal();
    // The result is in table order, with 6 back between 5 and 7, so the earlier choice is replaced
    // and not extended. The order flag stays clear all the same.
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}), Bytes(dlg.m_arChosenIds));
    EXPECT_EQ(8u, chosen.size());
    EXPECT_TRUE(dlg.m_bListChanged);
    EXPECT_FALSE(dlg.m_bOrderChanged);
}

// Block moves over the chosen list (A..F): the entry next to the block goes to its other side.
TEST_F(QuoteDialogsTest, BlockMovesAndTheirBeeps)
{
    struct Case
    {
        std::initializer_list<int> selected;
        UINT nButton;
        std::vector<int> ids;
        int nBeeps;
    } cases[] = {
        {{1, 2}, 1494, {1, 4, 2, 3, 5, 6}, 0}, // down: D in front of (B, C)
        {{1, 2}, 1489, {2, 3, 1, 4, 5, 6}, 0}, // up: A behind (B, C)
        {{4, 5}, 1494, {1, 2, 3, 4, 5, 6}, 1}, // at the end
        {{0}, 1489, {1, 2, 3, 4, 5, 6}, 1},    // at the top
        {{}, 1494, {1, 2, 3, 4, 5, 6}, 1},     // no selection
    };
    for (const Case& c : cases)
    {
        s_nBeeps = 0;
        std::vector<CString> names;
        m_work = [&](CDialog* p)
        {
            CTitleSelectDlg* pDlg = static_cast<CTitleSelectDlg*>(p);
            Select(pDlg->m_listChosen, c.selected);
            Click(pDlg, c.nButton);
            names = Entries(pDlg->m_listChosen);
            return IDOK;
        };
        // All six ids in order, so index n in the chosen list is id n + 1 and the selected indexes
        // 1 and 2 are B and C.
        Columns columns({1, 2, 3, 4, 5, 6});
        CTitleSelectDlg dlg(columns.ar);
        dlg.DoModal();
        EXPECT_EQ(c.ids, Bytes(dlg.m_arChosenIds));
        EXPECT_EQ(c.nBeeps, s_nBeeps);
        // The expected flag is derived from the beep count: a move that works is silent and sets
        // the order flag, while a refused one beeps once and leaves both ids and flag alone.
        EXPECT_EQ(c.nBeeps == 0 ? TRUE : FALSE, dlg.m_bOrderChanged);
        // Stops the test on a wrong count, because the loop below uses the same index for names
        // and for the expected ids.
        ASSERT_EQ(6u, names.size());
        // An id maps back to its name by subtracting 1. In the first case the second id is 4, so
        // the second entry must read TITLE_NAMES[3], which is D.
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(CString(TITLE_NAMES[c.ids[i] - 1]), names[i]) << "the list follows the ids";
    }
}

// ---- Goods selection -------------------------------------------------------------------------------

TEST_F(QuoteDialogsTest, GoodsSelectionOpens)
{
    std::vector<CString> all, chosen;
    int nRadio = 0;
    m_work = [&](CDialog* p)
    {
        CGoodsSelectDlg* pDlg = static_cast<CGoodsSelectDlg*>(p);
        all = Entries(pDlg->m_listAll);
        chosen = Entries(pDlg->m_listChosen);
        nRadio = pDlg->GetCheckedRadioButton(1466, 1468);
        return IDCANCEL;
    };
    CWordArray rows;
    rows.Add(3);
    // The goods counterpart of 255 in the title columns: it yields no entry, so only goods 3 and 1
    // are listed, in row order.
    rows.Add(0xFFFF);
    rows.Add(1);
    CGoodsSelectDlg dlg(rows);
    dlg.DoModal();
    ASSERT_EQ(6u, all.size());
    // The name is padded with blanks before the bracketed code, here eight of them after two
    // characters. Changing the padding breaks these exact comparisons.
    EXPECT_EQ(CString("豆一        (A1001)"), all[0]);
    EXPECT_EQ(std::vector<CString>({"白糖        (SR101)", "豆一        (A1001)"}), chosen);
    EXPECT_EQ(1466, nRadio);
    EXPECT_EQ(CString("            "), CGoodsSelectDlg::GoodsEntry(999)) << "no goods record: the blank name";
}

// The typed code: a code of several goods adds the first; an unknown code beeps; one
// already chosen changes nothing; by user code through the other radio button.
TEST_F(QuoteDialogsTest, GoodsSelectionAddsTheTypedCode)
{
    // Gives goods 3 the user code TANG, so it can be found by a code other than its own SR101.
    ASSERT_EQ(1, GpGoodsManager->SetUserCode("", "TANG", 3));
    struct Case
    {
        const char* pszCode;
        int nRadio;
        std::vector<int> ids;
        int nBeeps;
        BOOL bChanged;
    } cases[] = {
        {"a1001", 1466, {6, 1}, 0, TRUE}, {"ZZ999", 1466, {6}, 1, FALSE}, {"cu101", 1466, {6}, 0, FALSE},
        {"tang", 1468, {6, 3}, 0, TRUE},  {"SR101", 1468, {6}, 1, FALSE},
    };
    // The radio button decides which code is searched: 1466 the goods code, 1468 the user code.
    // SR101 is a valid goods code but beeps under 1468, as no goods has it as user code.
    // Lower-case input matches too: a1001 fits goods 1 and 5 and adds 1. cu101 resolves to goods
    // 6, already present, so it is silent and, unlike the title list's add, leaves the changed
    // flag clear.
    for (const Case& c : cases)
    {
        s_nBeeps = 0;
        m_work = [&](CDialog* p)
        {
            CGoodsSelectDlg* pDlg = static_cast<CGoodsSelectDlg*>(p);
            pDlg->CheckRadioButton(1466, 1468, c.nRadio);
            pDlg->m_editCode.SetWindowText(c.pszCode);
            Click(pDlg, 1204);
            return IDOK;
        };
        CWordArray rows;
        rows.Add(6);
        CGoodsSelectDlg dlg(rows);
        dlg.DoModal();
        EXPECT_EQ(c.ids, Words(dlg.m_arChosenIds)) << c.pszCode;
        EXPECT_EQ(c.nBeeps, s_nBeeps) << c.pszCode;
        EXPECT_EQ(c.bChanged, dlg.m_bListChanged) << c.pszCode;
        EXPECT_FALSE(dlg.m_bOrderChanged) << c.pszCode;
    }
}

TEST_F(QuoteDialogsTest, GoodsSelectionAddsMovesAndTakesAll)
{
    m_work = [&](CDialog* p)
    {
        CGoodsSelectDlg* pDlg = static_cast<CGoodsSelectDlg*>(p);
        Select(pDlg->m_listAll, {1, 5}); // M1001 and CU101 (already chosen)
        Click(pDlg, 1176);
        return IDOK;
    };
    // One array serves all three dialogs below, and each of them starts from 6, 4.
    CWordArray rows;
    rows.Add(6);
    rows.Add(4);
    CGoodsSelectDlg add(rows);
    add.DoModal();
    EXPECT_EQ(std::vector<int>({6, 4, 2}), Words(add.m_arChosenIds));
    EXPECT_TRUE(add.m_bListChanged);
    EXPECT_FALSE(add.m_bOrderChanged);

    m_work = [&](CDialog* p)
    {
        CGoodsSelectDlg* pDlg = static_cast<CGoodsSelectDlg*>(p);
        Select(pDlg->m_listChosen, {1});
        Click(pDlg, 1489);
        return IDOK;
    };
    // Starts from 6, 4 again, without the 2 added before, so the first dialog worked on its own
    // copy of the rows. Index 1 is goods 4; moving it up puts it ahead of 6.
    CGoodsSelectDlg move(rows);
    move.DoModal();
    EXPECT_EQ(std::vector<int>({4, 6}), Words(move.m_arChosenIds));
    EXPECT_TRUE(move.m_bListChanged) << "a move sets both flags";
    EXPECT_TRUE(move.m_bOrderChanged);

    m_work = [&](CDialog* p)
    {
        Click(p, 1186);
        return IDOK;
    };
    CGoodsSelectDlg all(rows);
    all.DoModal();
    // Table order again: the earlier 6, 4 leaves no trace in the result.
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 6}), Words(all.m_arChosenIds));
    EXPECT_TRUE(all.m_bListChanged);
}

// ---- Title replacement -----------------------------------------------------------------------------

TEST_F(QuoteDialogsTest, TitleReplacement)
{
    struct Case
    {
        // List index to pick, or -1 to keep the selection the dialog opens with. That is index 0,
        // hence title id 1 in the first case.
        int nPick;
        bool bDoubleClick;
        int nId;
        // Whether the picked title is absent from the columns 1 and 5: ids 3 and 7 are absent, ids
        // 1 and 5 are present.
        BOOL bNotShown;
    } cases[] = {{-1, false, 1, FALSE}, {2, false, 3, TRUE}, {6, true, 7, TRUE}, {4, true, 5, FALSE}};
    for (const Case& c : cases)
    {
        CString strCaption;
        // Starts at -2 because GetCurSel itself returns -1 for no selection, so a script that
        // never ran can be told from a list with nothing selected.
        int nFirstSelection = -2;
        m_work = [&](CDialog* p)
        {
            CTitleReplaceDlg* pDlg = static_cast<CTitleReplaceDlg*>(p);
            pDlg->GetWindowText(strCaption);
            nFirstSelection = pDlg->m_list.GetCurSel();
            if (c.nPick >= 0)
                pDlg->m_list.SetCurSel(c.nPick);
            // A double click has to store the pick just as OnOK does. The script returns IDOK
            // either way, so the proof is in the members checked after DoModal, not in its result.
            if (c.bDoubleClick)
                pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1066, LBN_DBLCLK), (LPARAM)pDlg->m_list.m_hWnd);
            else
                pDlg->OnOK();
            return IDOK;
        };
        Columns columns({1, 5});
        CTitleReplaceDlg dlg(columns.ar);
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(CString("替换抬头"), strCaption);
        EXPECT_EQ(0, nFirstSelection);
        EXPECT_EQ(c.nId, dlg.m_byTitleId);
        EXPECT_EQ(c.bNotShown, dlg.m_bNotShown);
    }
}

// ---- Quote colours ---------------------------------------------------------------------------------

namespace
{
// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. The last value,
// 0x123456, matches no colour button, which the focus test needs for its fallback case.
QUOTE_COLOR_SET DefaultColors()
{
    QUOTE_COLOR_SET colors;
    const COLORREF values[QUOTE_COLOR_ITEMS] = {0xFFFFFF, 0x000000, 0x0000FF, 0x008000, 0x000000, 0x004080,
                                                0xFF0000, 0xC0C0C0, 0x000000, 0x000000, 0xFFFFFF, 0x123456};
    for (int i = 0; i < QUOTE_COLOR_ITEMS; ++i)
        colors.m_crItems[i] = values[i];
    return colors;
}
}

TEST_F(QuoteDialogsTest, ColourDialogOpensWithItemsAndButtonPictures)
{
    int nItems = 0;
    CString strItem0, strItem10, strItem11, strItem12, strItem19;
    bool bPictures = true;
    m_work = [&](CDialog* p)
    {
        CQuoteColorDlg* pDlg = static_cast<CQuoteColorDlg*>(p);
        nItems = pDlg->m_comboItem.GetCount();
        pDlg->m_comboItem.GetLBText(0, strItem0);
        pDlg->m_comboItem.GetLBText(10, strItem10);
        pDlg->m_comboItem.GetLBText(11, strItem11);
        pDlg->m_comboItem.GetLBText(12, strItem12);
        pDlg->m_comboItem.GetLBText(19, strItem19);
        // The flag holds only if every button has a bitmap; a single missing one turns it false
        // for good.
        for (int i = 0; i < QUOTE_COLOR_BUTTONS; ++i)
            bPictures = bPictures && pDlg->m_buttons[i].m_bitmap.GetSafeHandle() != NULL;
        return IDCANCEL;
    };
    QUOTE_COLOR_SET colors = DefaultColors();
    CQuoteColorDlg dlg(&colors);
    dlg.DoModal();
    // The 66 title entries are a fixed number and do not depend on the eight titles loaded. Titles
    // begin at item 12, so item minus 11 is the title id: item 19 is id 8.
    EXPECT_EQ(78, nItems) << "ten template items, two row backgrounds, 66 titles";
    EXPECT_EQ(CString("固定背景色"), strItem0);
    EXPECT_EQ(CString("报价单行背景色"), strItem10);
    EXPECT_EQ(CString("报价双行背景色"), strItem11);
    EXPECT_EQ(CString("A"), strItem12);
    EXPECT_EQ(CString("备注"), strItem19);
    EXPECT_TRUE(bPictures);
    EXPECT_EQ(0xFFFFFFu, dlg.m_crButtons[14]);
    EXPECT_EQ(0x00FFFFu, dlg.m_crButtons[15]);
}

// Selecting an item gives the focus to the button of its colour, else to button 1324.
TEST_F(QuoteDialogsTest, ColourDialogFocusFollowsTheItemsColour)
{
    struct Case
    {
        int nItem;
        UINT nFocus;
    } cases[] = {{10, 3015}, {11, 1324}, {2, 3014}, {5, 1324}, {12, 3001}};
    // Button ids run from 3001 in step with m_crButtons, so index 14, white, is button 3015. Item
    // 10 is white and gets it, while items 5 and 11 have colours without a button and fall back to
    // 1324.
    for (const Case& c : cases)
    {
        HWND hFocus = NULL, hExpected = NULL;
        m_work = [&](CDialog* p)
        {
            CQuoteColorDlg* pDlg = static_cast<CQuoteColorDlg*>(p);
            // GetFocus reports only a focus window of the calling thread's queue, so the dialog is
            // shown and activated before the selection is made.
            pDlg->ShowWindow(SW_SHOW);
            pDlg->SetActiveWindow();
            pDlg->m_comboItem.SetCurSel(c.nItem);
            // SetCurSel does not notify the parent, so the selection change is sent by hand;
            // without it the handler that moves the focus would not run.
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1012, CBN_SELCHANGE), (LPARAM)pDlg->m_comboItem.m_hWnd);
            hFocus = ::GetFocus();
            // Handles are taken while the dialog exists, as its controls are gone once DoModal has
            // returned.
            hExpected = pDlg->GetDlgItem(c.nFocus)->m_hWnd;
            return IDCANCEL;
        };
        QUOTE_COLOR_SET colors = DefaultColors();
        CQuoteColorDlg dlg(&colors);
        dlg.DoModal();
        EXPECT_EQ(hExpected, hFocus) << "item " << c.nItem;
    }
}

// Colour buttons, the free colour, the defaults, OK and Cancel.
TEST_F(QuoteDialogsTest, ColourDialogEditsCopiesAndGivesThemBackOnOk)
{
    GpTitleColorTable = new CTitleColorTable;
    // Starts title 2 at a colour different from the one picked below, so the final check can tell
    // whether the global table was really updated.
    GpTitleColorTable->SetColor(2, 0x111111);
    ASSERT_TRUE(GpTitleColorTable->Save());
    m_work = [&](CDialog* p)
    {
        CQuoteColorDlg* pDlg = static_cast<CQuoteColorDlg*>(p);
        Click(pDlg, 3010); // no item: nothing
        pDlg->m_comboItem.SetCurSel(2);
        Click(pDlg, 3012); // rise: 0xFFFF00
        pDlg->m_comboItem.SetCurSel(13);
        Click(pDlg, 3003); // title B: 0xFF0000
        pDlg->m_comboItem.SetCurSel(11);
        Click(pDlg, 1324); // odd rows: the colour dialog's choice
        pDlg->CheckDlgButton(1171, BST_CHECKED);
        pDlg->OnOK();
        return IDOK;
    };
    // The click on 1324 opens a colour dialog from inside the running script, so the hook is
    // entered a second time. This one answers the colour dialog itself and passes other dialogs to
    // Work. Left to Work, the nested dialog would be cast to the quote colour dialog and the
    // script run on it. The lambda captures nothing, which is what lets it convert to a function
    // pointer.
    BOOL(*pfnWork)
    (CWnd*, LPCTSTR, INT_PTR*, void*) = [](CWnd* pDialog, LPCTSTR t, INT_PTR* pn, void* pContext)
    {
        if (CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog))
        {
            pColor->m_cc.rgbResult = 0x0A0B0C;
            *pn = IDOK;
            return TRUE;
        }
        return Work(pDialog, t, pn, pContext);
    };
    m_recorder.m_pfnDialog = pfnWork;
    QUOTE_COLOR_SET colors = DefaultColors();
    CQuoteColorDlg dlg(&colors);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(0xFFFF00u, colors.m_crItems[QUOTE_COLOR_RISE]);
    EXPECT_EQ(0x0A0B0Cu, colors.m_crItems[QUOTE_COLOR_ODD_ROW]);
    // An item that was not edited must come back with its old value.
    EXPECT_EQ(0x008000u, colors.m_crItems[QUOTE_COLOR_FALL]);
    COLORREF crB = 0;
    GpTitleColorTable->GetColor(2, crB);
    EXPECT_EQ(0xFF0000u, crB) << "the global table took the copy";
    EXPECT_TRUE(dlg.m_bAllTitles);
}

TEST_F(QuoteDialogsTest, ColourDialogDefaultsCancelAndTheMissingItem)
{
    GpTitleColorTable = new CTitleColorTable;
    m_work = [&](CDialog* p)
    {
        CQuoteColorDlg* pDlg = static_cast<CQuoteColorDlg*>(p);
        // Without an item this button raises the message checked below, while the palette button
        // 3010 in the previous test stays silent; a box there would fail TearDown.
        Click(pDlg, 1324); // no item
        Click(pDlg, 1780);
        pDlg->m_comboItem.SetCurSel(12);
        Click(pDlg, 3016);
        return IDCANCEL;
    };
    QUOTE_COLOR_SET colors = DefaultColors();
    // Gives every item its own grey, such as 0x050505 for item 4, so restored defaults can be told
    // from values left alone.
    for (int i = 0; i < QUOTE_COLOR_ITEMS; ++i)
        colors.m_crItems[i] = 0x010101 * COLORREF(i + 1);
    QUOTE_COLOR_SET before = colors;
    CQuoteColorDlg dlg(&colors);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_EQ(CString("请先选择项目!"), m_recorder.m_boxes[0].m_strText);
    // The expected box has been checked; left in the list, it would be reported by TearDown as
    // unexpected.
    m_recorder.m_boxes.clear();
    EXPECT_EQ(0, memcmp(&before, &colors, sizeof(colors))) << "Cancel changes nothing";
    // Starts at a value other than the expected 0, so the check passes only if GetColor writes the
    // output.
    COLORREF crA = 1;
    GpTitleColorTable->GetColor(1, crA);
    EXPECT_EQ(0u, crA);
    // The copy: six colours restored, the others as they were.
    const COLORREF expected[QUOTE_COLOR_ITEMS] = {0xFFFFFF, 0x000000, 0x0000FF, 0x008000, 0x050505, 0x060606,
                                                  0x070707, 0xC0C0C0, 0x000000, 0x0A0A0A, 0x0B0B0B, 0x0C0C0C};
    // Items 0 to 3, 7 and 8 carry defaults; items 4 to 6 and 9 to 11 still show their greys.
    for (int i = 0; i < QUOTE_COLOR_ITEMS; ++i)
        EXPECT_EQ(expected[i], dlg.m_colors.m_crItems[i]) << "item " << i;
    COLORREF crCopy = 0;
    // Item 12 is title 1, and button 3016 is index 15 with 0x00FFFF. The edit is in the dialog's
    // copy even after Cancel, while the global table above still gives 0.
    dlg.m_table.GetColor(1, crCopy);
    EXPECT_EQ(0x00FFFFu, crCopy);
}
