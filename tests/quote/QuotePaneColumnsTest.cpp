// The quote pane's columns and colours: title groups, moving, removing,
// replacing and freezing columns, the colour files, presets and the colour
// dialog's command.
#include "QuotePane.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "GroupManager.h"
#include "QuoteColorDlg.h"
#include "QuoteIds.h"
#include "QuoteSelectDlgs.h"
#include "TitleColorTable.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "WholeFile.h"

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

using namespace quotetest;

namespace
{
// The one group name shared by ShowTitles, StoredGroup and the name check, so the pane and the
// group manager are asked about the same group.
const char TEST_TITLE_GROUP[] = "测试抬头";

// The pane works on global tables, so the fixture builds these first and the pane last, and takes
// them down in the opposite order. Tests change columns through pane calls or window messages,
// then compare what the pane shows (Columns) with what the group manager holds (StoredGroup).
class QuotePaneColumnsTest : public QuoteFixture
{
protected:
    // Starts null because googletest runs TearDown even after a fatal failure in SetUp, when
    // MakeQuotePane may not have filled it yet.
    CQuotePane* m_pPane = nullptr;
    TitleGroupsOfTest m_titleGroups;
    // Plays the user in a dialog: Work calls it with the dialog, and its return value becomes the
    // dialog's result. A test must set it before sending a command that opens a dialog, since
    // calling an empty std::function throws.
    std::function<INT_PTR(CWnd*)> m_work;
    PFN_QUOTE_DIALOG_BEEP m_pfnOldBeep = NULL;

    // Static because the recorder keeps a plain function pointer; the fixture itself comes back
    // through pContext, which SetUp sets to this.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        *pnResult = static_cast<QuotePaneColumnsTest*>(pContext)->m_work(pDialog);
        return TRUE;
    }

    void SetUp() override
    {
        // The base goes first: the recorder, the frame and the user directory used below belong to
        // it.
        QuoteFixture::SetUp();
        // The empty lambda captures nothing, so it converts to a plain function pointer and
        // silences the beep. The former function is kept for TearDown to put back.
        m_pfnOldBeep = Gf_SetQuoteDialogBeep([] {});
        GpTitleManager = new CTitleManager;
        // Titles get ids 1 to 66 and the names T1 to T66. The id is one above the array index,
        // which is also how the tests turn a list entry into a title.
        std::vector<CTitleItem> titles(66);
        for (int i = 0; i < 66; ++i)
        {
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), 66));
        GpTitleColorTable = new CTitleColorTable;
        m_titleGroups.Make();
        // Dropped here so that a test comparing the message boxes finds just those it caused
        // itself.
        m_recorder.m_boxes.clear(); // the missing group file
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
        // A fatal assertion inside a helper leaves only that helper, so the macro is needed to
        // stop SetUp as well. The title tables and groups must already stand at this point.
        ASSERT_NO_FATAL_FAILURE(MakeQuotePane(m_pFrame, CRect(0, 0, 600, 300), m_pPane));
        ASSERT_NE((HWND)NULL, m_pPane->m_grid.GetSafeHwnd());
    }

    void TearDown() override
    {
        // The pane is closed while the tables it draws on still exist; the globals are then reset
        // so that the next test does not start with dangling pointers.
        CloseQuotePane(m_pPane);
        m_titleGroups.Free();
        delete GpTitleColorTable;
        GpTitleColorTable = NULL;
        delete GpTitleManager;
        GpTitleManager = NULL;
        Gf_SetQuoteDialogBeep(m_pfnOldBeep);
        QuoteFixture::TearDown();
    }

    // The pane shows the title group of these titles.
    void ShowTitles(std::initializer_list<int> ids) { ShowTitleGroup(m_pPane, TEST_TITLE_GROUP, ids); }

    // Title ids in display order, read from the pane's own list. Entry 0 of the list is grid
    // column 1, because column 0 is the row marker.
    std::vector<int> Columns()
    {
        std::vector<int> ids;
        for (INT_PTR i = 0; i < m_pPane->m_pTitles->GetSize(); i++)
            ids.push_back(((CTitleInfo*)m_pPane->m_pTitles->GetAt(i))->m_byTitleId);
        return ids;
    }
    // Reads the group back from the manager and not from the pane, which shows whether a change
    // was stored as well as displayed.
    std::vector<int> StoredGroup()
    {
        CWordArray ids;
        GpTitleGroups->GetGroupItems(TEST_TITLE_GROUP, ids);
        std::vector<int> v;
        for (INT_PTR i = 0; i < ids.GetSize(); i++)
            v.push_back(ids[i]);
        return v;
    }
    // Every shown title is in its column of the map and in the header.
    void ExpectConsistent()
    {
        std::vector<int> ids = Columns();
        // One more than the titles, for the row marker in column 0.
        EXPECT_EQ((int)ids.size() + 1, m_pPane->m_grid.GetColumnCount());
        for (size_t i = 0; i < ids.size(); i++)
        {
            EXPECT_EQ((int)i + 1, m_pPane->GetTitleColumn(BYTE(ids[i]))) << "title " << ids[i];
            // The name column's header holds the goods group's caption.
            if (ids[i] != 1)
            {
                // The expected header is rebuilt from the id, as SetUp named the titles: id 12
                // gives T12.
                EXPECT_EQ(CString("T") + std::to_string(ids[i]).c_str(), m_pPane->m_grid.GetItemText(0, (int)i + 1));
            }
        }
    }
};
}

TEST_F(QuotePaneColumnsTest, TitleGroupGivesTheColumns)
{
    ShowTitles({11, 12, 13});
    EXPECT_EQ(std::vector<int>({11, 12, 13}), Columns());
    ExpectConsistent();
    EXPECT_EQ(CString(TEST_TITLE_GROUP), m_pPane->GetTitleGroupName());
    EXPECT_FALSE(m_pPane->SetTitleGroup("没有的组", TRUE));
    EXPECT_EQ(std::vector<int>({11, 12, 13}), Columns()) << "an unknown group changes nothing";
}

// Moving over (A..F) = titles 11..16; the title group stores the new order.
TEST_F(QuotePaneColumnsTest, MoveColumn)
{
    struct Case
    {
        // Both are grid columns, counted from 1. With 2 to 5, title 12 leaves column 2 and lands
        // in column 5, while 13, 14 and 15 each shift one to the left. With 3 to 3 nothing moves
        // and MoveColumn returns FALSE.
        int nFrom, nTo;
        std::vector<int> ids;
    } cases[] = {{2, 5, {11, 13, 14, 15, 12, 16}}, {5, 2, {11, 15, 12, 13, 14, 16}}, {3, 3, {11, 12, 13, 14, 15, 16}}};
    for (const Case& c : cases)
    {
        ShowTitles({11, 12, 13, 14, 15, 16});
        // Column 1 lies outside the moved range 2 to 5, so its text has to survive, while the text
        // put into the source column has to go.
        m_pPane->m_grid.SetItemText(1, 1, "keep");
        m_pPane->m_grid.SetItemText(1, c.nFrom, "x");
        EXPECT_EQ(c.nFrom != c.nTo, m_pPane->MoveColumn(c.nFrom, c.nTo, TRUE) != FALSE);
        EXPECT_EQ(c.ids, Columns());
        EXPECT_EQ(c.ids, StoredGroup());
        ExpectConsistent();
        if (c.nFrom != c.nTo)
        {
            EXPECT_EQ(CString(""), m_pPane->m_grid.GetItemText(1, c.nFrom)) << "moved columns are cleared";
        }
        EXPECT_EQ(CString("keep"), m_pPane->m_grid.GetItemText(1, 1));
    }
    // The message of a header drag.
    ShowTitles({11, 12, 13});
    // wParam is the source column and lParam the target: title 11 goes from column 1 to column 3.
    m_pPane->SendMessage(WM_QUOTE_MOVECOLUMN, 1, 3);
    EXPECT_EQ(std::vector<int>({12, 13, 11}), Columns());
}

TEST_F(QuotePaneColumnsTest, RemoveColumn)
{
    ShowTitles({11, 12, 13, 14});
    // The argument is a grid column, not a title id; column 3 holds title 13.
    EXPECT_TRUE(m_pPane->RemoveColumn(3));
    EXPECT_EQ(std::vector<int>({11, 12, 14}), Columns());
    // Column 0 is the answer for a title that is not shown, which is unambiguous because titles
    // start at column 1.
    EXPECT_EQ(0, m_pPane->GetTitleColumn(13));
    ExpectConsistent();
    // After the first removal title 14 has moved up into column 3, so the same number now removes
    // a different title.
    m_pPane->SendMessage(WM_QUOTE_REMOVECOLUMN, 3);
    EXPECT_EQ(std::vector<int>({11, 12}), Columns());
    // Two titles are left, so column 5 is past the end and is refused.
    EXPECT_FALSE(m_pPane->RemoveColumn(5));
    // The command removes the focus column and stores the group.
    m_pPane->m_grid.SetFocusCell(1, 1);
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_REMOVE_COLUMN);
    EXPECT_EQ(std::vector<int>({12}), Columns());
    EXPECT_EQ(std::vector<int>({12}), StoredGroup());
}

// Replacing by a title shown elsewhere exchanges the two; by one not shown replaces only.
TEST_F(QuotePaneColumnsTest, ReplaceTitle)
{
    struct Case
    {
        // The focus is on column 2, title 12. Entry 13 is title 14, already in column 4, so 12 and
        // 14 change places. Entry 19 is title 20, not shown, so it takes the column and 12 drops
        // out.
        int nPick; // entry of the dialog's list: title nPick + 1
        std::vector<int> ids;
    } cases[] = {{13, {11, 14, 13, 12}}, {19, {11, 20, 13, 14}}};
    for (const Case& c : cases)
    {
        ShowTitles({11, 12, 13, 14});
        m_pPane->m_grid.SetFocusCell(1, 2);
        // Capturing by reference works because SendMessage returns only after the command has been
        // handled, so the lambda runs while c is still alive.
        m_work = [&](CWnd* p)
        {
            CTitleReplaceDlg* pDlg = static_cast<CTitleReplaceDlg*>(p);
            pDlg->m_list.SetCurSel(c.nPick);
            pDlg->OnOK();
            return IDOK;
        };
        m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_REPLACE_TITLE);
        EXPECT_EQ(c.ids, Columns());
        EXPECT_EQ(c.ids, StoredGroup());
        ExpectConsistent();
    }
}

// Choosing titles with a changed order keeps the width of a title shown before.
TEST_F(QuotePaneColumnsTest, ChooseTitlesReplacesOrAppends)
{
    ShowTitles({1, 2, 3});
    // A width set by hand on title 2, to be found again in column 3 once T4 has been put in front.
    m_pPane->m_grid.SetColWidth(2, 77);
    m_work = [&](CWnd* p)
    {
        CTitleSelectDlg* pDlg = static_cast<CTitleSelectDlg*>(p);
        // Index -1 clears the selection of the whole list box, so that the entry selected next is
        // the single insertion point.
        pDlg->m_listChosen.SetSel(-1, FALSE);
        pDlg->m_listChosen.SetSel(0, TRUE); // insert before A: the order changes
        pDlg->m_listAll.SetSel(3, TRUE);    // T4
        // Sends what the button itself would send when clicked: its id and BN_CLICKED in wParam,
        // its window in lParam. The chosen list is updated by the time SendMessage returns.
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1176, BN_CLICKED), (LPARAM)pDlg->GetDlgItem(1176)->m_hWnd);
        // Then the list is taken as it stands: T4, T1, T2, T3.
        return IDOK;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_SELECT_TITLES);
    EXPECT_EQ(std::vector<int>({4, 1, 2, 3}), Columns());
    EXPECT_EQ(77, m_pPane->m_grid.GetColWidth(3)) << "title 2 kept its width";
    EXPECT_EQ(std::vector<int>({4, 1, 2, 3}), StoredGroup());
    ExpectConsistent();

    m_work = [&](CWnd* p)
    {
        CTitleSelectDlg* pDlg = static_cast<CTitleSelectDlg*>(p);
        // No insertion point is selected this time, so T10 goes to the end and the four titles
        // before it keep their order.
        pDlg->m_listAll.SetSel(9, TRUE); // T10 appended
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1176, BN_CLICKED), (LPARAM)pDlg->GetDlgItem(1176)->m_hWnd);
        return IDOK;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_SELECT_TITLES);
    EXPECT_EQ(std::vector<int>({4, 1, 2, 3, 10}), Columns());
    EXPECT_EQ(std::vector<int>({4, 1, 2, 3, 10}), StoredGroup());
}

// Freezing title 7 of (1, 5, 7, 9) moves it behind the row marker; unfreezing keeps the order.
TEST_F(QuotePaneColumnsTest, FreezeAndUnfreeze)
{
    ShowTitles({1, 5, 7, 9});
    // Column 3 holds title 7, the one the command will freeze.
    m_pPane->m_grid.SetFocusCell(1, 3);
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_FREEZE_COLUMN);
    EXPECT_TRUE(GpTitleColorTable->IsFrozen(7));
    EXPECT_EQ(std::vector<int>({7, 1, 5, 9}), Columns());
    // The row marker and title 7. Frozen titles have to stand directly behind the marker because
    // the grid's fixed columns are counted from the left.
    EXPECT_EQ(2, m_pPane->m_grid.GetFixedColumnCount());
    EXPECT_EQ(std::vector<int>({7, 1, 5, 9}), StoredGroup());
    // A newly built table takes its state from the file, so this checks what was saved and not the
    // table in memory.
    CTitleColorTable saved;
    EXPECT_TRUE(saved.IsFrozen(7)) << "the table was saved";

    // The flag is changed in the shared table, and ApplyTitleColors carries it over to the grid.
    // Title 7 stays in front but is no longer a fixed column.
    GpTitleColorTable->SetFrozen(7, FALSE);
    m_pPane->ApplyTitleColors();
    EXPECT_EQ(std::vector<int>({7, 1, 5, 9}), Columns());
    EXPECT_EQ(1, m_pPane->m_grid.GetFixedColumnCount());
}

// Only the user-code and note columns take in-place edits.
TEST_F(QuotePaneColumnsTest, OnlyUserCodeAndNoteAreEditable)
{
    // Columns 1 to 4 hold titles 1, 3, 6 and 66; titles 3 and 66 are the editable ones, so their
    // cells lack the read-only bit.
    ShowTitles({1, 3, 6, 66});
    m_pPane->ApplyTitleColors();
    EXPECT_NE(0u, m_pPane->m_grid.GetItemState(1, 1) & GVIS_READONLY);
    EXPECT_EQ(0u, m_pPane->m_grid.GetItemState(1, 2) & GVIS_READONLY);
    EXPECT_NE(0u, m_pPane->m_grid.GetItemState(1, 3) & GVIS_READONLY);
    EXPECT_EQ(0u, m_pPane->m_grid.GetItemState(1, 4) & GVIS_READONLY);
}

// ---- Colours ---------------------------------------------------------------------------------------

TEST_F(QuotePaneColumnsTest, FormatFileRoundTripAndTheOlderLayout)
{
    m_pPane->m_pFormat->m_crRise = 0x00ABCDEF;
    m_pPane->SaveQuoteColors();
    std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat"));
    // The 152 bytes of the older form, plus 4 for the tag and 8 for the two row backgrounds.
    ASSERT_EQ(164u, bytes.size());
    EXPECT_EQ("v001", std::string(bytes.begin(), bytes.begin() + 4));
    Bytes expected = DefaultFormatBytes();
    // The rise colour follows the tag (4 bytes), four 32-bit numbers (16) and two single bytes
    // (2), hence offset 22. It is stored low byte first, so 0x00ABCDEF reads EF CD AB 00.
    expected[22] = 0xEF;
    expected[23] = 0xCD;
    expected[24] = 0xAB;
    EXPECT_EQ(expected, bytes);
    // Overwritten in memory so that the value expected next can only come from the file.
    m_pPane->m_pFormat->m_crRise = 0;
    m_pPane->LoadQuoteColors();
    EXPECT_EQ(0x00ABCDEFu, m_pPane->m_pFormat->m_crRise);
    EXPECT_EQ(0x00ABCDEFu, Gf_GetSignColor(1)) << "the shared colours follow the file";

    // The older 152-byte form: no tag, no row backgrounds.
    ByteWriter old;
    old.U32(15).U32(8).U32(19).U32(18).U8(2).U8(2);
    old.U32(0xFF).U32(0x8000).U32(0).U32(0x4080).U32(0xFF0000);
    old.Fixed("Times New Roman", 32).U32(0).F32(16.0f).U8(1).U32(0).U32(0xC0C0C0);
    // 0xE0E0E0 occurs nowhere else in this record. Finding it below in both row backgrounds and in
    // the fixed cells shows that the loader fills the absent fields from this background.
    old.Fixed("Courier New", 32).U32(0).F32(14.0f).U8(2).U32(0).U32(0x00E0E0E0).U32(3).U32(0).U32(0).U32(0);
    ASSERT_EQ(152u, old.m_bytes.size());
    ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat"), old.m_bytes));
    m_pPane->LoadQuoteColors();
    EXPECT_EQ(15, m_pPane->m_pFormat->m_nRowHeight);
    EXPECT_EQ(0x00E0E0E0u, m_pPane->m_pFormat->m_crEvenRowBack);
    EXPECT_EQ(0x00E0E0E0u, m_pPane->m_pFormat->m_crOddRowBack);
    EXPECT_EQ(0x00E0E0E0u, m_pPane->m_grid.GetFixedBkColor());

    // A damaged file gives the defaults, never a half-read record.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat"),
                                            std::string("v001\x01\x02", 6)));
    m_pPane->LoadQuoteColors();
    // The older file also had height 15, so the row background is what tells the two apart: it was
    // 0xE0E0E0 and must now be the default white.
    EXPECT_EQ(15, m_pPane->m_pFormat->m_nRowHeight);
    EXPECT_EQ(0xFFFFFFu, m_pPane->m_pFormat->m_crEvenRowBack);
}

// Style 3 takes preset 2 into the pane and both current files; a missing preset
// shows its message and changes no file.
TEST_F(QuotePaneColumnsTest, ColourStylePresets)
{
    ShowTitles({1, 2});
    CQTPaneFormat preset;
    preset.SetDefaults();
    preset.m_crEvenRowBack = 0x000000;
    preset.m_crHeaderText = 0x00FFFF;
    preset.m_crRise = 0x0000EE;
    // Serialized in memory by the same code that writes the file, so the bytes can be compared
    // directly with the current file later.
    Bytes presetBytes = StoreWith([&](CArchive& ar) { preset.Serialize(ar); });
    ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor2.dat"), presetBytes));
    CTitleColorTable titles;
    titles.SetColor(2, 0x00FF00);
    ASSERT_TRUE(titles.SaveAs(m_userDir->PathOf("Data\\Quote\\TitleColor2.dat").c_str()));

    // Style n reads the preset files numbered n - 1, so style 3 takes QuoteColor2.dat and
    // TitleColor2.dat.
    m_pPane->SetColorStyle(3);
    EXPECT_EQ(0x0000EEu, m_pPane->m_pFormat->m_crRise);
    EXPECT_EQ(presetBytes, testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat")));
    EXPECT_EQ(testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\TitleColor2.dat")),
              testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\TitleColor.dat")));
    EXPECT_EQ(0x00FFFFu, m_pPane->m_grid.GetItemFgColour(0, 1)) << "header text colour";
    EXPECT_EQ(0x00FF00u, m_pPane->m_grid.GetItemFgColour(1, 2)) << "title 2's text colour";
    // The grid's background follows the preset's even-row colour, black here.
    EXPECT_EQ(0x000000u, m_pPane->m_grid.GetGridBkColor());

    std::vector<BYTE> before = testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat"));
    m_pPane->SetColorStyle(4); // no preset 3 at all
    m_pPane->SetColorStyle(2); // no preset 1
    // With just the title half of preset 4 present, the message moves on to the quote colours. The
    // title file is thus checked first, and a call stops at the first file it misses.
    ASSERT_TRUE(titles.SaveAs(m_userDir->PathOf("Data\\Quote\\TitleColor4.dat").c_str()));
    m_pPane->SetColorStyle(5); // title preset 4 only
    // Also empties the record, which lets the last check of this test expect no boxes.
    std::vector<std::string> boxes = TakeBoxes();
    EXPECT_EQ(std::vector<std::string>(
                  {"titlecolor file not exist!", "titlecolor file not exist!", "Quotecolor file not exist!"}),
              boxes);
    EXPECT_EQ(before, testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat")));
    // Styles 1 and 6 lie on either side of the preset styles 2 to 5 and show no message.
    m_pPane->SetColorStyle(1);
    m_pPane->SetColorStyle(6);
    EXPECT_TRUE(TakeBoxes().empty());
}

// Command 40137: the dialog's colours go into the pane's record, the cells and both files.
TEST_F(QuotePaneColumnsTest, ColourDialogCommand)
{
    ShowTitles({1, 2});
    m_work = [&](CWnd* p)
    {
        CQuoteColorDlg* pDlg = static_cast<CQuoteColorDlg*>(p);
        // The item has to be chosen before the colour button is pressed, because the click gives
        // its colour to the current item: red to the header text here, yellow to the odd rows
        // below.
        pDlg->m_comboItem.SetCurSel(QUOTE_COLOR_HEADER_TEXT);
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(3014, BN_CLICKED), (LPARAM)pDlg->GetDlgItem(3014)->m_hWnd);
        pDlg->m_comboItem.SetCurSel(QUOTE_COLOR_ODD_ROW);
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(3016, BN_CLICKED), (LPARAM)pDlg->GetDlgItem(3016)->m_hWnd);
        // With this box checked, OnOK gives the value colour to the titles as well.
        pDlg->CheckDlgButton(1171, BST_CHECKED);
        pDlg->OnOK();
        return IDOK;
    };
    // Set before the command opens the dialog, so that the dialog starts from this colour and can
    // pass it on to the titles.
    m_pPane->m_pFormat->m_crValueText = 0x123456;
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_COLORS);
    EXPECT_EQ(0x0000FFu, m_pPane->m_pFormat->m_crHeaderText);
    EXPECT_EQ(0x00FFFFu, m_pPane->m_pFormat->m_crOddRowBack);
    EXPECT_EQ(0x0000FFu, m_pPane->m_grid.GetItemFgColour(0, 2));
    EXPECT_EQ(0x00FFFFu, m_pPane->m_grid.GetItemBkColour(1, 1)) << "odd rows";
    EXPECT_EQ(0x123456u, m_pPane->m_grid.GetItemFgColour(1, 2)) << "every title took the value colour";
    CTitleColorTable saved;
    COLORREF cr = 0;
    // Title 40 is not on display, so this shows that the colour went into the whole title table
    // and not just the visible columns.
    saved.GetColor(40, cr);
    EXPECT_EQ(0x123456u, cr);
    std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(m_userDir->WidePathOf(L"Data\\Quote\\QuoteColor.dat"));
    ASSERT_EQ(164u, bytes.size());
    // In the older form 79 bytes come before this colour; the tag adds 4 and the two row
    // backgrounds 8, which gives 91. The low byte of 0x0000FF is the red part.
    EXPECT_EQ(0xFF, bytes[91]) << "header text colour in the file";
}

TEST_F(QuotePaneColumnsTest, ClearColumnsEmptiesTheRange)
{
    ShowTitles({1, 2, 3, 4});
    for (int c = 1; c <= 4; c++)
    {
        m_pPane->m_grid.SetItemText(1, c, "v");
        // A colour other than 0, so that the reset to 0 can be seen after clearing.
        m_pPane->m_grid.SetItemFgColour(1, c, 0xFF);
    }
    // The bounds are passed in reverse on purpose: the range is inclusive and works in either
    // order, so columns 2 and 3 are emptied while 1 and 4 keep their text.
    m_pPane->ClearColumns(3, 2);
    EXPECT_EQ(CString("v"), m_pPane->m_grid.GetItemText(1, 1));
    EXPECT_EQ(CString(""), m_pPane->m_grid.GetItemText(1, 2));
    EXPECT_EQ(CString(""), m_pPane->m_grid.GetItemText(1, 3));
    EXPECT_EQ(0u, m_pPane->m_grid.GetItemFgColour(1, 3));
    EXPECT_EQ(CString("v"), m_pPane->m_grid.GetItemText(1, 4));
}
