// The quote pane's font and size dialogs and the commands that open them: the
// real font dialog on the two templates driven from a timer, the sizes
// dialog's column walk, and what the commands make of the results.
#include "QuoteFontDlgs.h"
#include "QuotePane.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "File.h"
#include "GroupManager.h"
#include "QuoteFontIds.h"
#include "QuoteIds.h"
#include "QuoteSelectDlgs.h"
#include "TextConvert.h"
#include "TitleColorTable.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

using namespace quotetest;

namespace
{
const char FONT_TITLE_GROUP[] = "字体抬头";

// A file-level counter because the beep hook is a plain function pointer: the lambda handed over
// in SetUp can capture nothing, so it cannot reach a member.
int s_nBeeps = 0;

// Gives each test a live pane with a title group of three columns, and sends the dialogs its
// commands open to m_work. A test sets m_work first, then sends the command and checks the format,
// the grid and the format file.
class QuoteFontDlgsTest : public QuoteFixture
{
protected:
    CQuotePane* m_pPane = nullptr;
    TitleGroupsOfTest m_titleGroups;
    // Works a dialog the seam offers; FALSE lets the real dialog run.
    std::function<BOOL(CWnd*, INT_PTR*)> m_work;
    // The hook that was in place before SetUp; TearDown puts it back so that later tests do not
    // count beeps here.
    PFN_QUOTE_DIALOG_BEEP m_pfnOldBeep = NULL;

    // The recorder's dialog hook. It is static because it is stored as a function pointer, so the
    // test object travels in pContext. TRUE means the dialog is answered with *pnResult. With no
    // m_work set the answer is Cancel, so a dialog that a test did not expect cannot block the
    // run.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        QuoteFontDlgsTest* pTest = static_cast<QuoteFontDlgsTest*>(pContext);
        if (!pTest->m_work)
        {
            *pnResult = IDCANCEL;
            return TRUE;
        }
        return pTest->m_work(pDialog, pnResult);
    }

    // The order matters: the title manager, colour table and title groups exist before the pane is
    // made, and the group is added before SetTitleGroup asks for it by name.
    void SetUp() override
    {
        QuoteFixture::SetUp();
        s_nBeeps = 0;
        m_pfnOldBeep = Gf_SetQuoteDialogBeep([] { ++s_nBeeps; });
        GpTitleManager = new CTitleManager;
        std::vector<CTitleItem> titles(66);
        for (int i = 0; i < 66; ++i)
        {
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
            // Title 6 alone has a width of its own, 7 characters; the others have 0. The sizes
            // dialog test relies on this: column 2 shows title 6 and defaults to 7.00, column 3
            // shows title 13 and falls back to 8.
            titles[i].m_fWidth = i + 1 == 6 ? 7.0f : 0.0f;
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), 66));
        GpTitleColorTable = new CTitleColorTable;
        m_titleGroups.Make();
        // Drops messages recorded so far, so that a test comparing the boxes sees just its own.
        m_recorder.m_boxes.clear();
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
        // The helper returns nothing, and a fatal assertion inside it leaves only the helper. The
        // wrapper makes such a failure stop SetUp too, before m_pPane is used below.
        ASSERT_NO_FATAL_FAILURE(MakeQuotePane(m_pFrame, CRect(0, 0, 600, 300), m_pPane));
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = FONT_TITLE_GROUP;
        // The order of the ids is the order of the columns: grid columns 1, 2 and 3 show titles 1,
        // 6 and 13.
        for (int n : {1, 6, 13})
            pGroup->m_aIds.Add(WORD(n));
        GpTitleGroups->AddGroup(pGroup);
        ASSERT_TRUE(m_pPane->SetTitleGroup(FONT_TITLE_GROUP, TRUE));
    }

    // The pane goes first, while the title objects it was built on still exist. The globals are
    // set back to NULL after the delete so that no dangling pointer outlives the test.
    void TearDown() override
    {
        CloseQuotePane(m_pPane);
        m_titleGroups.Free();
        delete GpTitleColorTable;
        GpTitleColorTable = NULL;
        delete GpTitleManager;
        GpTitleManager = NULL;
        Gf_SetQuoteDialogBeep(m_pfnOldBeep);
        QuoteFixture::TearDown();
    }

    // The format record as the pane's format file holds it; false without a file.
    bool ReadFormatFile(CQTPaneFormat& format)
    {
        // Reads the file afresh into the caller's record, so the result shows what was written and
        // not what the pane holds in memory. After a failed load the record may be partly filled,
        // so the return value must be checked before its fields.
        CFile file;
        if (!file.Open(Gf_GetUserFilePath(QUOTE_COLOR_FILE_NAME), CFile::modeRead | CFile::shareDenyNone))
            return false;
        bool bOk = true;
        try
        {
            // Declared inside the try block so that the archive is gone before the file object it
            // reads from.
            CArchive ar(&file, CArchive::load);
            format.Serialize(ar);
        }
        catch (CException* e)
        {
            // MFC exceptions are caught by pointer and must be released with Delete.
            e->Delete();
            bOk = false;
        }
        return bOk;
    }
    // Removes the file so that a later failure of ReadFormatFile proves that nothing was written
    // in between.
    void RemoveFormatFile() { ::DeleteFileA(Gf_GetUserFilePath(QUOTE_COLOR_FILE_NAME)); }
};

// ---- The real font dialog, driven from a timer ---------------------------------------------------

// What the timer saw of a running font dialog.
struct FontDialogRun
{
    // Not owned: it points at the dialog object of the running test, which outlives the run.
    CQuoteFontDlgBase* pDialog = nullptr;
    std::function<void(CQuoteFontDlgBase*)> drive; // works the dialog once, then closes it
    bool bDriven = false;
    int nTicks = 0;
};
// A timer procedure has no context argument, so the current run is reached through this pointer.
// It is set only while RunFontDialog is at work, which allows one run at a time.
FontDialogRun* s_pRun = nullptr;

// Called from the message loop of the modal dialog, on the same thread as the test, so it may use
// the dialog and the test's local variables directly.
void CALLBACK DriveFontDialog(HWND, UINT, UINT_PTR, DWORD)
{
    FontDialogRun* pRun = s_pRun;
    // Ignores ticks that come outside a run or after the dialog has been worked.
    if (pRun == nullptr || pRun->bDriven)
        return;
    ++pRun->nTicks;
    // The window handle exists before the dialog has finished setting up its controls, so the work
    // waits until the window is visible.
    if (pRun->pDialog->m_hWnd == NULL || !::IsWindowVisible(pRun->pDialog->m_hWnd))
    {
        // A dialog that never comes up ends the run instead of hanging it.
        HWND hActive = ::GetActiveWindow();
        // At 25 ms a tick, 400 ticks are about ten seconds. With no active window there is nothing
        // to post to, and the next tick tries again.
        if (pRun->nTicks > 400 && hActive != NULL)
        {
            pRun->bDriven = true;
            ::PostMessageW(hActive, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
    // Set before the work starts: drive sends messages, and if one of them pumps the queue, a
    // further tick must not work the dialog a second time.
    pRun->bDriven = true;
    pRun->drive(pRun->pDialog);
}

// Runs the real dialog (no seam answer) with the timer working it.
INT_PTR RunFontDialog(CQuoteFontDlgBase& dlg, std::function<void(CQuoteFontDlgBase*)> drive)
{
    // The record lives on this stack frame, which holds because DoModal does not return until the
    // dialog has closed. The drive function must therefore end the dialog itself, or this call
    // never returns.
    FontDialogRun run;
    run.pDialog = &dlg;
    run.drive = drive;
    s_pRun = &run;
    // Started before DoModal, which blocks; the dialog's own loop then delivers the ticks. With no
    // window the system chooses the timer's id, so the returned value is needed to stop it.
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 25, DriveFontDialog);
    INT_PTR nResult = dlg.DoModal();
    ::KillTimer(NULL, nTimer);
    s_pRun = nullptr;
    EXPECT_TRUE(run.bDriven) << "the dialog came up";
    return nResult;
}

// Returns the selected entry, or the text of the edit field when nothing is selected (CB_GETCURSEL
// then gives -1). The text is read as wide characters and converted to GBK, so that it compares
// with the char strings of the tests. CB_GETLBTEXT takes no buffer size, so entries must stay
// below 128 characters.
std::string ComboText(CWnd* pDialog, int nID)
{
    HWND hCombo = ::GetDlgItem(pDialog->m_hWnd, nID);
    int nIndex = (int)::SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    wchar_t szText[128] = {};
    if (nIndex >= 0)
        ::SendMessageW(hCombo, CB_GETLBTEXT, nIndex, (LPARAM)szText);
    else
        ::GetWindowTextW(hCombo, szText, 127);
    return AfxWideToGbk(szText);
}

// Lists the entries in their order in the control. A missing control gives a count of 0 and so an
// empty list, which fails the comparison instead of crashing.
std::vector<std::string> ComboEntries(CWnd* pDialog, int nID)
{
    std::vector<std::string> entries;
    HWND hCombo = ::GetDlgItem(pDialog->m_hWnd, nID);
    int nCount = (int)::SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < nCount; i++)
    {
        wchar_t szText[128] = {};
        ::SendMessageW(hCombo, CB_GETLBTEXT, i, (LPARAM)szText);
        entries.push_back(AfxWideToGbk(szText));
    }
    return entries;
}

// Sends the notification a button would send to its parent. Being sent and not posted, it has been
// handled when this returns, so the controls can be read at once. It does not toggle a check box
// by itself.
void ClickButton(CWnd* pDialog, int nID)
{
    ::SendMessageW(pDialog->m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   (LPARAM)::GetDlgItem(pDialog->m_hWnd, nID));
}

// The position is the stored value: 0 left, 1 centred, 2 right, as in the alignment fields of the
// format and the dialogs.
const std::vector<std::string> ALIGNMENTS = {"左对齐", "居中", "右对齐"};
} // namespace

// The cell font dialog keeps the system dialog's own controls beside its
// alignment lists; its defaults choose Courier New, the regular style, 14
// points and right alignment for both column kinds.
TEST_F(QuoteFontDlgsTest, CellFontDialogDefaultsInTheRealFontDialog)
{
    // An answer of FALSE is needed here: with m_work left empty, Work would cancel the dialog
    // before it opened.
    m_work = [](CWnd*, INT_PTR*) { return FALSE; };
    // Text 0 and number 1 differ from each other and from the default 2, so swapped lists or a
    // button without effect would show.
    m_pPane->m_pFormat->m_byTextAlign = 0;
    m_pPane->m_pFormat->m_byNumberAlign = 1;
    LOGFONT lf = {};
    strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = -19;
    lf.lfWeight = FW_BOLD;
    // A zeroed LOGFONT would ask for ANSI_CHARSET, whose value is 0, and narrow the choice of
    // fonts.
    lf.lfCharSet = DEFAULT_CHARSET;
    CCellFontDlg dlg(&lf, CF_SCREENFONTS, NULL, m_pPane);
    // The work in the timer only collects values, and the checks follow once the dialog has
    // closed. A fatal assertion inside the lambda would leave it before IDOK is posted, and the
    // dialog would stay open.
    std::vector<int> missing;
    std::vector<std::string> alignments;
    // -1 is no valid list position, so a value that was never read fails the checks.
    int nTextBefore = -1, nNumberBefore = -1;
    std::string strFace, strSize;
    int nTextAfter = -1, nNumberAfter = -1;
    CRect rcSample;
    INT_PTR nResult =
        RunFontDialog(dlg,
                      [&](CQuoteFontDlgBase* p)
                      {
                          for (int nID : {IDC_FONTDLG_FACE, IDC_FONTDLG_STYLE, IDC_FONTDLG_SIZE, IDC_FONTDLG_STRIKEOUT,
                                          IDC_FONTDLG_UNDERLINE, IDC_FONTDLG_SAMPLE, IDC_CELLFONT_TEXTALIGN,
                                          IDC_CELLFONT_NUMALIGN, IDC_FONT_DEFAULTS})
                              if (::GetDlgItem(p->m_hWnd, nID) == NULL)
                                  missing.push_back(nID);
                          alignments = ComboEntries(p, IDC_CELLFONT_TEXTALIGN);
                          nTextBefore = (int)p->SendDlgItemMessage(IDC_CELLFONT_TEXTALIGN, CB_GETCURSEL, 0, 0);
                          nNumberBefore = (int)p->SendDlgItemMessage(IDC_CELLFONT_NUMALIGN, CB_GETCURSEL, 0, 0);
                          // Copied while the dialog is up, as are the list positions and texts.
                          rcSample = p->m_rcSample;
                          ClickButton(p, IDC_FONT_DEFAULTS);
                          strFace = ComboText(p, IDC_FONTDLG_FACE);
                          strSize = ComboText(p, IDC_FONTDLG_SIZE);
                          nTextAfter = (int)p->SendDlgItemMessage(IDC_CELLFONT_TEXTALIGN, CB_GETCURSEL, 0, 0);
                          nNumberAfter = (int)p->SendDlgItemMessage(IDC_CELLFONT_NUMALIGN, CB_GETCURSEL, 0, 0);
                          ::PostMessageW(p->m_hWnd, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(p->m_hWnd, IDOK));
                      });
    EXPECT_TRUE(missing.empty()) << "first missing control " << (missing.empty() ? 0 : missing[0]);
    EXPECT_EQ(ALIGNMENTS, alignments);
    EXPECT_EQ(0, nTextBefore) << "the format's text alignment";
    EXPECT_EQ(1, nNumberBefore) << "the format's number alignment";
    EXPECT_FALSE(rcSample.IsRectEmpty()) << "the sample area was noted";
    EXPECT_EQ("Courier New", strFace);
    EXPECT_EQ("14", strSize);
    EXPECT_EQ(2, nTextAfter);
    EXPECT_EQ(2, nNumberAfter);
    // Fatal, because the font and the alignments below are results only after OK.
    ASSERT_EQ(IDOK, nResult);
    EXPECT_STREQ("Courier New", lf.lfFaceName);
    // The common dialog counts in tenths of a point: 14 points are 140.
    EXPECT_EQ(140, dlg.GetSize());
    // The regular style: the font's lightest upright entry (the substitute
    // font of this machine has no weight 400).
    EXPECT_LT(lf.lfWeight, FW_SEMIBOLD) << "the regular style";
    EXPECT_FALSE(lf.lfItalic);
    EXPECT_EQ(2, dlg.m_nTextAlign);
    EXPECT_EQ(2, dlg.m_nNumberAlign);
}

// The header font dialog: its defaults choose Times New Roman, the regular
// style, 16 points, centred, and clear strike-out and underline; no help and
// no apply button.
TEST_F(QuoteFontDlgsTest, HeaderFontDialogDefaultsInTheRealFontDialog)
{
    m_work = [](CWnd*, INT_PTR*) { return FALSE; };
    // Right alignment, so that the default of centred (1) is a visible change.
    m_pPane->m_pFormat->m_byHeaderAlign = 2;
    LOGFONT lf = {};
    strcpy(lf.lfFaceName, "Arial");
    // Negative heights are character heights in pixels. At 96 dpi, -24 is 18 points (24 * 72 /
    // 96), so the default of 16 is a change.
    lf.lfHeight = -24;
    lf.lfItalic = TRUE;
    lf.lfStrikeOut = TRUE;
    lf.lfUnderline = TRUE;
    lf.lfCharSet = DEFAULT_CHARSET;
    // CF_EFFECTS makes the common dialog offer strike-out and underline and take their first state
    // from the LOGFONT.
    CHeaderFontDlg dlg(&lf, CF_SCREENFONTS | CF_EFFECTS, NULL, m_pPane);
    int nAlignBefore = -1, nAlignAfter = -1;
    // These and the two flags below start at the opposite of what is expected, so values that were
    // never read fail.
    UINT nStrikeBefore = 0, nStrikeAfter = 1, nUnderlineAfter = 1;
    bool bHelpShown = true, bApplyShown = true;
    std::string strFace, strSize;
    CRect rcDialog;
    INT_PTR nResult =
        RunFontDialog(dlg,
                      [&](CQuoteFontDlgBase* p)
                      {
                          p->GetWindowRect(&rcDialog);
                          nAlignBefore = (int)p->SendDlgItemMessage(IDC_HEADERFONT_ALIGN, CB_GETCURSEL, 0, 0);
                          nStrikeBefore = p->IsDlgButtonChecked(IDC_FONTDLG_STRIKEOUT);
                          bHelpShown = ::IsWindowVisible(::GetDlgItem(p->m_hWnd, IDC_FONTDLG_HELP)) != FALSE;
                          bApplyShown = ::IsWindowVisible(::GetDlgItem(p->m_hWnd, IDC_FONTDLG_APPLY)) != FALSE;
                          ClickButton(p, IDC_FONT_DEFAULTS);
                          strFace = ComboText(p, IDC_FONTDLG_FACE);
                          strSize = ComboText(p, IDC_FONTDLG_SIZE);
                          nAlignAfter = (int)p->SendDlgItemMessage(IDC_HEADERFONT_ALIGN, CB_GETCURSEL, 0, 0);
                          nStrikeAfter = p->IsDlgButtonChecked(IDC_FONTDLG_STRIKEOUT);
                          nUnderlineAfter = p->IsDlgButtonChecked(IDC_FONTDLG_UNDERLINE);
                          ::PostMessageW(p->m_hWnd, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(p->m_hWnd, IDOK));
                      });
    // Centred on the screen, as the cell font dialog.
    EXPECT_NEAR(::GetSystemMetrics(SM_CXSCREEN) / 2, rcDialog.CenterPoint().x, 1);
    // One pixel of tolerance, since halving an odd size drops the remainder.
    EXPECT_NEAR(::GetSystemMetrics(SM_CYSCREEN) / 2, rcDialog.CenterPoint().y, 1);
    EXPECT_EQ(2, nAlignBefore) << "the format's header alignment";
    EXPECT_EQ(1u, nStrikeBefore) << "the given font's strike-out";
    EXPECT_FALSE(bHelpShown);
    EXPECT_FALSE(bApplyShown);
    EXPECT_EQ("Times New Roman", strFace);
    EXPECT_EQ("16", strSize);
    EXPECT_EQ(1, nAlignAfter);
    EXPECT_EQ(0u, nStrikeAfter);
    EXPECT_EQ(0u, nUnderlineAfter);
    ASSERT_EQ(IDOK, nResult);
    EXPECT_STREQ("Times New Roman", lf.lfFaceName);
    EXPECT_EQ(160, dlg.GetSize());
    EXPECT_FALSE(lf.lfItalic);
    EXPECT_FALSE(lf.lfStrikeOut);
    EXPECT_FALSE(lf.lfUnderline);
    EXPECT_EQ(1, dlg.m_nHeaderAlign);
}

// ---- The commands ----------------------------------------------------------------------------------

// Cell font: 9 points is stored as 11 with row height 12, bold and italic follow,
// and changed alignments are stored; the format file is written. Cancel changes nothing.
TEST_F(QuoteFontDlgsTest, CellFontCommandAppliesTheDialogsChoice)
{
    m_pPane->m_pFormat->m_fCellSize = 14.0f;
    m_pPane->m_pFormat->m_nRowHeight = 15;
    m_pPane->m_pFormat->m_byTextAlign = 0;
    m_pPane->m_pFormat->m_byNumberAlign = 2;
    m_pPane->SaveQuoteColors();
    LOGFONT lfOffered = {};
    // Stands in for the user: it changes the dialog's fields as a finished dialog would leave them
    // and answers OK, without opening a window. Another kind of dialog gets FALSE and runs for
    // real.
    m_work = [&](CWnd* p, INT_PTR* pnResult)
    {
        CCellFontDlg* pDlg = dynamic_cast<CCellFontDlg*>(p);
        if (pDlg == nullptr)
            return FALSE;
        // A copy, because the dialog and its font may be gone when the command returns and the
        // values are checked.
        lfOffered = *pDlg->m_cf.lpLogFont;
        strcpy(pDlg->m_cf.lpLogFont->lfFaceName, "黑体");
        // Tenths of a point, so 90 is the 9 points that the command stores as size 11.
        pDlg->m_cf.iPointSize = 90;
        pDlg->m_cf.lpLogFont->lfWeight = FW_BOLD;
        pDlg->m_cf.lpLogFont->lfItalic = TRUE;
        pDlg->m_nTextAlign = 1;
        pDlg->m_nNumberAlign = 2;
        *pnResult = IDOK;
        return TRUE;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_CELL_FONT);
    EXPECT_EQ(FW_NORMAL, lfOffered.lfWeight);
    EXPECT_LT(lfOffered.lfHeight, 0) << "a character height";
    // A reference and not a copy, so the check after the cancelled dialog reads the pane's current
    // value.
    CQTPaneFormat& format = *m_pPane->m_pFormat;
    EXPECT_EQ(11.0f, format.m_fCellSize);
    EXPECT_EQ(12, format.m_nRowHeight);
    EXPECT_STREQ("黑体", format.m_szCellFace);
    // The two low bits carry bold and italic; both were chosen, which gives 3.
    EXPECT_EQ(3, format.m_nCellStyle & 3);
    EXPECT_EQ(1, format.m_byTextAlign);
    EXPECT_EQ(2, format.m_byNumberAlign);
    // Row 0 is the header, so row 1 is the first one with the cell height.
    EXPECT_EQ(12, m_pPane->m_grid.GetRowHeight(1));
    CQTPaneFormat stored;
    ASSERT_TRUE(ReadFormatFile(stored));
    EXPECT_EQ(11.0f, stored.m_fCellSize);
    EXPECT_EQ(12, stored.m_nRowHeight);
    EXPECT_EQ(1, stored.m_byTextAlign);

    RemoveFormatFile();
    m_work = [](CWnd*, INT_PTR* pnResult)
    {
        *pnResult = IDCANCEL;
        return TRUE;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_CELL_FONT);
    EXPECT_FALSE(ReadFormatFile(stored)) << "a cancelled dialog writes nothing";
    EXPECT_EQ(11.0f, format.m_fCellSize);
}

// Header font: 20 points gives header height 22, shown at once when the header
// row is shown; a hidden header row stays hidden until it is shown again.
TEST_F(QuoteFontDlgsTest, HeaderFontCommandSetsTheHeaderHeight)
{
    // Bits 1 and 4 are offered as bold and strike-out, which the checks on lfOffered confirm.
    m_pPane->m_pFormat->m_nHeaderStyle = 1 | 4;
    m_pPane->SaveQuoteColors();
    LOGFONT lfOffered = {};
    m_work = [&](CWnd* p, INT_PTR* pnResult)
    {
        CHeaderFontDlg* pDlg = dynamic_cast<CHeaderFontDlg*>(p);
        if (pDlg == nullptr)
            return FALSE;
        lfOffered = *pDlg->m_cf.lpLogFont;
        strcpy(pDlg->m_cf.lpLogFont->lfFaceName, "宋体");
        pDlg->m_cf.iPointSize = 200;
        pDlg->m_cf.lpLogFont->lfWeight = 600; // not bold: only 700 is
        pDlg->m_cf.lpLogFont->lfItalic = FALSE;
        pDlg->m_cf.lpLogFont->lfStrikeOut = FALSE;
        pDlg->m_cf.lpLogFont->lfUnderline = TRUE;
        pDlg->m_nHeaderAlign = 2;
        *pnResult = IDOK;
        return TRUE;
    };
    struct Case
    {
        int nShownBefore;
        // A height of 0 stands for a hidden header row. Shown at 15 it becomes 22 at once; hidden
        // it stays 0, while the format stores 22 in both cases.
        int nHeaderAfter;
    } cases[] = {{15, 22}, {0, 0}};
    for (const Case& c : cases)
    {
        m_pPane->m_nHeaderHeight = c.nShownBefore;
        // Set again for each case, since the case before left the style at 8 and the offered font
        // must be bold and struck out each time.
        m_pPane->m_pFormat->m_nHeaderStyle = 1 | 4;
        m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_HEADER_FONT);
        EXPECT_EQ(FW_BOLD, lfOffered.lfWeight);
        EXPECT_TRUE(lfOffered.lfStrikeOut);
        EXPECT_EQ(20.0f, m_pPane->m_pFormat->m_fHeaderSize);
        EXPECT_EQ(22, m_pPane->m_pFormat->m_nHeaderHeight);
        EXPECT_EQ(8, m_pPane->m_pFormat->m_nHeaderStyle) << "underline only";
        EXPECT_EQ(2, m_pPane->m_pFormat->m_byHeaderAlign);
        EXPECT_EQ(c.nHeaderAfter, m_pPane->m_nHeaderHeight) << c.nShownBefore;
        EXPECT_EQ(c.nHeaderAfter, m_pPane->m_grid.GetRowHeight(0)) << c.nShownBefore;
        CQTPaneFormat stored;
        ASSERT_TRUE(ReadFormatFile(stored));
        EXPECT_EQ(22, stored.m_nHeaderHeight);
    }
    // Shown again, the header row takes the stored height.
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_HEADER_ROW);
    // Relies on the hidden case being the last one: the command toggles the row, and from 0 it
    // brings back the stored 22.
    EXPECT_EQ(22, m_pPane->m_nHeaderHeight);
}

// Row height dialog with the cell font at 14: 12 gives row height 12 and cell
// font 11; 15 keeps the font; 121 and 10 ask again with their messages.
TEST_F(QuoteFontDlgsTest, RowHeightCommandAsksUntilAValueIsTaken)
{
    struct Case
    {
        // One entry for each time the dialog is expected. {121, 15} is traced so: the dialog shows
        // 13 and gets 121, the message appears, the dialog returns showing 121, gets 15, and 15 is
        // stored. {10, 0} is refused and then cancelled, so 13 and 14.0 remain.
        std::vector<int> answers; // 0: Cancel
        int nRowHeight;
        float fCellSize;
        std::vector<std::string> boxes;
    } cases[] = {
        {{12}, 12, 11.0f, {}},
        {{15}, 15, 14.0f, {}},
        {{121, 15}, 15, 14.0f, {"您设置的行高太大，请重设!"}},
        {{10, 0}, 13, 14.0f, {"您设置的行高太小，请重设!"}},
        {{0}, 13, 14.0f, {}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the same values; the first one alone leaves the font at 11 and the
        // row height at 12.
        m_pPane->m_pFormat->m_fCellSize = 14.0f;
        m_pPane->m_pFormat->m_nRowHeight = 13;
        m_pPane->SaveQuoteColors();
        size_t nAnswer = 0;
        std::vector<int> shown;
        m_work = [&](CWnd* p, INT_PTR* pnResult)
        {
            CRowHeightDlg* pDlg = dynamic_cast<CRowHeightDlg*>(p);
            // Once the answers are used up the dialog is cancelled, so a command that keeps asking
            // cannot loop for ever.
            if (pDlg == nullptr || nAnswer >= c.answers.size())
            {
                *pnResult = IDCANCEL;
                return TRUE;
            }
            // Noted before the new value is entered, so it is what the command put into the field.
            shown.push_back((int)pDlg->GetDlgItemInt(IDC_ROW_HEIGHT, NULL, TRUE));
            int nValue = c.answers[nAnswer++];
            if (nValue == 0)
            {
                *pnResult = IDCANCEL;
                return TRUE;
            }
            pDlg->SetDlgItemInt(IDC_ROW_HEIGHT, nValue, TRUE);
            // Runs the dialog's own OK handling on the entered text, as pressing the button would.
            pDlg->SendMessage(WM_COMMAND, IDOK);
            *pnResult = IDOK;
            return TRUE;
        };
        m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_ROW_HEIGHT);
        EXPECT_EQ(c.answers.size(), nAnswer);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(13, shown[0]) << "starts with the format's row height";
        for (size_t i = 1; i < shown.size(); i++)
            EXPECT_EQ(c.answers[i - 1], shown[i]) << "asked again with the value entered";
        EXPECT_EQ(c.nRowHeight, m_pPane->m_pFormat->m_nRowHeight) << c.answers[0];
        EXPECT_EQ(c.fCellSize, m_pPane->m_pFormat->m_fCellSize) << c.answers[0];
        EXPECT_EQ(c.boxes, TakeBoxes()) << c.answers[0];
        // Only where the last answer was a value and not Cancel, and only if the grid has a row
        // below the header.
        if (c.answers.back() != 0 && m_pPane->m_grid.GetRowCount() > 1)
        {
            EXPECT_EQ(c.nRowHeight, m_pPane->m_grid.GetRowHeight(1)) << "applied to the rows";
        }
    }
}

// The sizes dialog walks the columns: previous at column 1 and next at the last
// beep; a typed width is kept when the walk comes back; a start column outside
// the columns starts at column 1; the defaults give 19, 15 and the title's
// width or "8".
TEST_F(QuoteFontDlgsTest, SizesDialogColumnWalk)
{
    struct Case
    {
        int nStart;
        // With three columns, -1, 0 and 4 lie outside 1 to 3 and start at 1; 2 is kept.
        int nShown;
    } starts[] = {{-1, 1}, {0, 1}, {2, 2}, {4, 1}};
    for (const Case& c : starts)
    {
        CRowColSizeDlg dlg(m_pPane, c.nStart, m_pPane);
        EXPECT_EQ(c.nShown, dlg.m_nColumn) << c.nStart;
        EXPECT_EQ(3, dlg.m_nColumns);
    }
    // The dialog starts from the widths the grid shows.
    for (int i = 0; i < 3; i++)
    {
        ((CTitleInfo*)m_pPane->m_pTitles->GetAt(i))->m_nWidth = 90;
        // The grid gets 50, 51 and 52 while the title records say 90, so the width shown tells
        // which of the two the dialog reads.
        m_pPane->m_grid.SetColWidth(i + 1, 50 + i);
    }
    m_pPane->m_pFormat->m_nHeaderHeight = 18;
    m_pPane->m_pFormat->m_nRowHeight = 16;
    std::vector<std::string> seen;
    int nBeepsAtOne = -1, nBeepsAtEnd = -1;
    float fKept = 0;
    m_work = [&](CWnd* p, INT_PTR* pnResult)
    {
        CRowColSizeDlg* pDlg = dynamic_cast<CRowColSizeDlg*>(p);
        if (pDlg == nullptr)
            return FALSE;
        auto Text = [&](int nID)
        {
            CString str;
            pDlg->GetDlgItemText(nID, str);
            return std::string((LPCTSTR)str);
        };
        seen.push_back(Text(IDC_SIZE_HEADER) + " " + Text(IDC_SIZE_ROW) + " " + Text(IDC_SIZE_COLUMN) + " " +
                       Text(IDC_SIZE_TITLE) + " " + Text(IDC_SIZE_WIDTH));
        // Set to 0 right before the click, so the count belongs to that click alone.
        s_nBeeps = 0;
        ClickButton(pDlg, IDC_SIZE_PREVIOUS);
        nBeepsAtOne = s_nBeeps;
        // Typed on column 1 and left by Next, without OK: the move itself must store the value for
        // the walk back to find it.
        pDlg->SetDlgItemText(IDC_SIZE_WIDTH, "33.50");
        ClickButton(pDlg, IDC_SIZE_NEXT);
        seen.push_back(Text(IDC_SIZE_COLUMN) + " " + Text(IDC_SIZE_TITLE) + " " + Text(IDC_SIZE_WIDTH));
        ClickButton(pDlg, IDC_SIZE_NEXT);
        s_nBeeps = 0;
        // Already on column 3, the last one, so this click beeps and stays; two steps back then
        // lead to column 1.
        ClickButton(pDlg, IDC_SIZE_NEXT);
        nBeepsAtEnd = s_nBeeps;
        ClickButton(pDlg, IDC_SIZE_PREVIOUS);
        ClickButton(pDlg, IDC_SIZE_PREVIOUS);
        seen.push_back(Text(IDC_SIZE_COLUMN) + " " + Text(IDC_SIZE_WIDTH));
        // The array counts from 0, so column 1 is at index 0. It is read here while the dialog
        // still exists.
        fKept = pDlg->m_pfWidths[0];
        // The spin buttons step by one, up adds.
        NMUPDOWN up = {};
        up.hdr.hwndFrom = ::GetDlgItem(pDlg->m_hWnd, IDC_SIZE_ROW_SPIN);
        up.hdr.idFrom = IDC_SIZE_ROW_SPIN;
        up.hdr.code = UDN_DELTAPOS;
        // A negative step is the up arrow of the spin control, and it raises the row height from
        // 16.00 to 17.00.
        up.iDelta = -1;
        pDlg->SendMessage(WM_NOTIFY, IDC_SIZE_ROW_SPIN, (LPARAM)&up);
        seen.push_back(Text(IDC_SIZE_ROW));
        // The defaults on column 2 (title 6, 7 characters), then column 3 (none).
        ClickButton(pDlg, IDC_SIZE_NEXT);
        ClickButton(pDlg, IDC_FONT_DEFAULTS);
        seen.push_back(Text(IDC_SIZE_HEADER) + " " + Text(IDC_SIZE_ROW) + " " + Text(IDC_SIZE_WIDTH));
        ClickButton(pDlg, IDC_SIZE_NEXT);
        ClickButton(pDlg, IDC_FONT_DEFAULTS);
        seen.push_back(Text(IDC_SIZE_WIDTH));
        // Typed over the default 8 on the column that is showing, so OK must also take a width
        // that no move has stored.
        pDlg->SetDlgItemText(IDC_SIZE_WIDTH, "60");
        pDlg->SendMessage(WM_COMMAND, IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    m_pPane->m_grid.SetLastCellCol(-1);
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_SIZES);
    // In order: the first view, column 2 after Next, column 1 with the kept width, the row height
    // after the spin, the defaults on column 2 and the default width on column 3.
    std::vector<std::string> expected = {"18.00 16.00 1 T1 50.00", "2 T6 51.00", "1 33.50", "17.00",
                                         "19.00 15.00 7.00",       "8"};
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(1, nBeepsAtOne);
    EXPECT_EQ(1, nBeepsAtEnd);
    // 33.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(33.5f, fKept);
    // Applied: heights from the dialog, widths one pixel wider than the values.
    EXPECT_EQ(19, m_pPane->m_pFormat->m_nHeaderHeight);
    EXPECT_EQ(15, m_pPane->m_pFormat->m_nRowHeight);
    // 33.5 plus 1 is 34.5, and the fraction is dropped to give 34. Column 2 gets 7 + 1 = 8 and
    // column 3 gets 60 + 1 = 61.
    EXPECT_EQ(34, m_pPane->m_grid.GetColWidth(1));
    EXPECT_EQ(8, m_pPane->m_grid.GetColWidth(2));
    EXPECT_EQ(61, m_pPane->m_grid.GetColWidth(3));
    CQTPaneFormat stored;
    ASSERT_TRUE(ReadFormatFile(stored));
    EXPECT_EQ(19, stored.m_nHeaderHeight);
    EXPECT_EQ(15, stored.m_nRowHeight);
}
