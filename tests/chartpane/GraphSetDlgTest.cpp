// The chart settings dialog, run through the modal seam and worked through its
// live controls (clicks, keys through the dialog's message pre-translation),
// its sample chart read back from the screen, the default configuration file
// Default.pag, and the chart pane's edit of its display settings.
#include "ChartPaneTestSupport.h"
#include "ChartDlgIds.h"
#include "ChartIds.h"
#include "ColorDialog.h"
#include "FontDialog.h"
#include "GraphSetDlg.h"
#include "ModalAnswerer.h"
#include "PriVolTable.h"
#include "TimeChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using charttest::CTestGraph;

// Opens CWnd's protected modal-loop members to the tests. It adds no data and is never created;
// the casts only change how an existing dialog is accessed.
class CModalState : public CDialog
{
public:
    // The flag stays set while a modal dialog is running, and EndDialog clears it. That is how
    // Answer tells whether the test's work has already closed the dialog.
    static bool IsOpen(CWnd* pDialog) { return (static_cast<CModalState*>(pDialog)->m_nFlags & WF_CONTINUEMODAL) != 0; }
    // Meaningful once IsOpen is false, because EndDialog is what puts the result there.
    static int Result(CWnd* pDialog) { return static_cast<CModalState*>(pDialog)->m_nModalResult; }
};

// What a test does with the dialogs that open: the settings dialog is worked,
// the colour and font dialogs are answered as a user would, and every one is noted.
struct SettingsRun
{
    // Runs inside DoModal with the dialog's window and controls alive. Left empty, the settings
    // dialog is simply answered with nAnswer.
    std::function<void(CGraphSetDlg*)> work;
    INT_PTR nAnswer = IDCANCEL; // when the work left the settings dialog open
    // The colour chosen in the colour dialog; CLR_INVALID cancels it.
    COLORREF crChosen = CLR_INVALID;
    // Makes the chosen font from the one the font dialog starts with; empty cancels it.
    std::function<void(LOGFONT&)> chooseFont;

    // The lists below grow over all dialogs of one test; a test that runs several phases clears
    // the list it wants to check again.
    std::vector<COLORREF> colorStarts;      // the colour each colour dialog started with
    std::vector<LOGFONT> fontStarts;        // the font each font dialog started with
    std::vector<std::string> fontTemplates; // "" for the system's own template
    int nSettingsRuns = 0;
    std::vector<int> pages; // m_nPage of each settings dialog
};

// Stands in for the user at every modal dialog and returns TRUE with *pnResult set on each path.
// The type is found by dynamic_cast. A settings dialog's work can itself open colour and font
// dialogs, so this function is entered again while the outer call is still running, and both calls
// share the one SettingsRun behind pContext.
BOOL Answer(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
{
    SettingsRun& run = *static_cast<SettingsRun*>(pContext);
    if (CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog))
    {
        // Noted before the answer is written, since rgbResult holds the starting colour on entry
        // and the chosen one on return.
        run.colorStarts.push_back(pColor->m_cc.rgbResult);
        if (run.crChosen == CLR_INVALID)
        {
            *pnResult = IDCANCEL;
            return TRUE;
        }
        // The caller reads the choice from the same field the real dialog would fill, so IDOK
        // without this assignment would hand back the starting colour.
        pColor->m_cc.rgbResult = run.crChosen;
        *pnResult = IDOK;
        return TRUE;
    }
    if (CFontDialog* pFont = dynamic_cast<CFontDialog*>(pDialog))
    {
        // The LOGFONT is copied by value here, because chooseFont below edits the very structure
        // that lpLogFont points to.
        run.fontStarts.push_back(*pFont->m_cf.lpLogFont);
        // A template may be an integer resource id packed into the pointer. Only a real string may
        // be read as text, so ids and NULL are noted as "".
        run.fontTemplates.push_back(lpszTemplate != NULL && !IS_INTRESOURCE(lpszTemplate) ? lpszTemplate : "");
        if (!run.chooseFont)
        {
            *pnResult = IDCANCEL;
            return TRUE;
        }
        run.chooseFont(*pFont->m_cf.lpLogFont);
        *pnResult = IDOK;
        return TRUE;
    }
    if (CGraphSetDlg* pSettings = dynamic_cast<CGraphSetDlg*>(pDialog))
    {
        run.nSettingsRuns++;
        // Pages are noted before the work runs, so the list shows the page the dialog was opened
        // on even if the work switches pages.
        run.pages.push_back(pSettings->m_nPage);
        if (run.work)
            run.work(pSettings);
        *pnResult = CModalState::IsOpen(pDialog) ? run.nAnswer : CModalState::Result(pDialog);
        return TRUE;
    }
    *pnResult = IDCANCEL;
    return TRUE;
}

// The dialog's queued messages through its own pre-translation, as its modal loop takes them.
void Pump(CDialog* pDialog)
{
    MSG msg;
    // A NULL window takes the messages of every window of this thread, paint messages included,
    // and the loop ends as soon as the queue is empty. It never waits, so a test can't hang here
    // for lack of input.
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        // A nonzero return means the dialog has consumed the message. Dispatching it as well would
        // make a key such as Escape or an arrow act twice.
        if (!pDialog->PreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Posts the key instead of sending it, so that it passes through PreTranslateMessage in Pump. The
// window that should get the key must have the focus beforehand.
void PressKey(CDialog* pDialog, UINT nKey)
{
    // Taken once, so key-down and key-up go to the same window even if the key-down moves the
    // focus. The last arguments are the key data: repeat count 1 for the press, and for the
    // release also the "was down" and "being released" bits, 0xC0000001.
    HWND hFocus = ::GetFocus();
    ::PostMessageW(hFocus, WM_KEYDOWN, nKey, 1);
    ::PostMessageW(hFocus, WM_KEYUP, nKey, 0xC0000001);
    Pump(pDialog);
}

// BM_CLICK is sent, so the button's command handler has finished when SendMessage returns,
// including any dialog it opened. Pump then works off what the handler posted.
void ClickButton(CDialog* pDialog, UINT nId)
{
    ::SendMessageW(pDialog->GetDlgItem(nId)->GetSafeHwnd(), BM_CLICK, 0, 0);
    Pump(pDialog);
}

// A click on a row of the item list (scrolled into view first).
void ClickRow(CGraphSetDlg* pDialog, int nRow)
{
    CListBox& list = pDialog->m_lstItems;
    // GetItemRect gives client coordinates for the present scroll position; without scrolling
    // first, a late row such as 25 could lie below the list's visible area and the click would
    // miss it.
    list.SetTopIndex(nRow);
    CRect rect;
    ASSERT_NE(LB_ERR, list.GetItemRect(nRow, &rect));
    const LPARAM pos = MAKELPARAM(rect.left + 30, rect.CenterPoint().y);
    ::PostMessageW(list.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, pos);
    ::PostMessageW(list.GetSafeHwnd(), WM_LBUTTONUP, 0, pos);
    // Both button messages are already queued before the first is handled, so the list finds the
    // release waiting when it handles the press.
    Pump(pDialog);
    // A failed ASSERT leaves this helper alone, not the calling test, which goes on with its next
    // step.
    ASSERT_EQ(nRow, list.GetCurSel());
}

std::string Caption(CWnd* pWnd)
{
    // Holds 127 characters and the terminator; GetWindowTextA cuts a longer caption to fit. The
    // zero fill yields "" when there is no text.
    char sz[128] = {};
    ::GetWindowTextA(pWnd->GetSafeHwnd(), sz, sizeof(sz));
    return sz;
}

bool IsShown(CDialog* pDialog, UINT nId)
{
    // Reads the control's own style bit. IsWindowVisible would also require every parent to be
    // visible, and the page test asks while it has not called ShowDialog.
    return (::GetWindowLongW(pDialog->GetDlgItem(nId)->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

std::vector<std::string> Rows(CGraphSetDlg* pDialog)
{
    std::vector<std::string> rows;
    for (int i = 0; i < pDialog->m_lstItems.GetEntryCount(); i++)
        rows.push_back((LPCTSTR)pDialog->m_lstItems.GetEntryText(i));
    return rows;
}

// The preview control's pixels as they are on the screen.
struct PreviewPixels
{
    int cx = 0, cy = 0;
    std::vector<DWORD> bits;
    COLORREF At(int x, int y) const
    {
        // The pixel is stored as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change
        // places: 0x00FF0000 in bits becomes RGB(255, 0, 0), which is 0x0000FF. x and y are not
        // checked and must lie inside cx by cy.
        DWORD v = bits[y * cx + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Both ends of the range are counted: yFrom 31 and yTo 33 look at three pixels.
    int CountInColumn(int x, int yFrom, int yTo, COLORREF cr) const
    {
        int n = 0;
        for (int y = yFrom; y <= yTo; y++)
            n += At(x, y) == cr ? 1 : 0;
        return n;
    }
};

// Copies from the window's device context, so it sees what is really painted. Call ShowDialog
// first; a hidden or covered preview would give other pixels.
PreviewPixels ReadPreview(CGraphSetDlg* pDialog)
{
    CWnd* pPreview = pDialog->GetDlgItem(IDC_GRAPH_SET_PREVIEW);
    CRect rect;
    pPreview->GetClientRect(&rect);
    PreviewPixels pixels;
    pixels.cx = rect.Width();
    pixels.cy = rect.Height();
    CClientDC dc(pPreview);
    CDibCanvas canvas(pixels.cx, pixels.cy);
    canvas.m_dc.BitBlt(0, 0, pixels.cx, pixels.cy, &dc, 0, 0, SRCCOPY);
    pixels.bits = canvas.Snapshot();
    return pixels;
}

void ShowDialog(CDialog* pDialog)
{
    // Topmost, so that no ordinary window covers the dialog while its pixels are read. Position
    // and size stay as the dialog set them.
    pDialog->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Paints the dialog's own update region at once; the Pump after it lets the child controls
    // paint through their queued messages.
    pDialog->UpdateWindow();
    Pump(pDialog);
}

LOGFONT MakeLogFont(int nHeight, int nWeight, const char* pszFace)
{
    LOGFONT lf;
    // Clears the fields not set below and the bytes behind the face name, which would otherwise
    // hold stack contents.
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    lf.lfCharSet = GB2312_CHARSET;
    // No length check: the face must fit lfFaceName, 31 bytes and the terminator. The Chinese
    // names used here take two bytes a character in GB2312.
    strcpy(lf.lfFaceName, pszFace);
    return lf;
}

void SetFont(CFont& font, const LOGFONT& lf)
{
    // A CFont holds one handle and MFC asserts when a second is attached, so the old font has to
    // go before the new one is created.
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

// Every setting of the dialog that Default.pag or the caller moves.
struct Settings
{
    COLORREF colors[26];
    BYTE options[12];
    int nReserved[2];
    LOGFONT fonts[9];
    // Compares raw bytes, which is why Take clears the whole structure before filling it.
    bool operator==(const Settings& o) const { return memcmp(this, &o, sizeof(*this)) == 0; }
};

// The fields in which two sets of settings differ ("" when none).
std::string Diff(const Settings& a, const Settings& b)
{
    // Names the differing entries instead of giving a bool, so a failed EXPECT_EQ("", Diff(...))
    // says what moved. A changed rise colour and price table font, for example, read " colour1
    // font3", with indices in page order.
    std::string text;
    for (int i = 0; i < 26; i++)
        if (a.colors[i] != b.colors[i])
            text += " colour" + std::to_string(i);
    for (int i = 0; i < 12; i++)
        if (a.options[i] != b.options[i])
            text += " option" + std::to_string(i);
    for (int i = 0; i < 2; i++)
        if (a.nReserved[i] != b.nReserved[i])
            text += " reserved" + std::to_string(i);
    for (int i = 0; i < 9; i++)
        if (memcmp(&a.fonts[i], &b.fonts[i], sizeof(LOGFONT)) != 0)
            text += " font" + std::to_string(i);
    return text;
}

// Fonts in the order of the font page.
CFont* const* FontsOf(CGraphSetDlg& dlg)
{
    // One shared array, refilled by each call: the pointer returned for one dialog shows another
    // dialog's fonts after the next call. Finish with one dialog before asking for the next.
    static CFont* fonts[9];
    CFont* list[9] = {&dlg.m_fontAxis,        &dlg.m_fontLegend,          &dlg.m_fontTip,
                      &dlg.m_fontPriVolTable, &dlg.m_fontTimePriVolTable, &dlg.m_fontIndicatorName,
                      &dlg.m_fontGoodsName,   &dlg.m_fontQuote,           &dlg.m_fontHeading};
    // Copied on every call because the addresses belong to the dialog passed in; a static
    // initializer would keep those of the first.
    memcpy(fonts, list, sizeof(fonts));
    return fonts;
}

// The colours in the order of the colour page, by their member names.
std::vector<COLORREF*> ColorsOf(CGraphSetDlg& d)
{
    // The index in this list is the row number on the colour page and the index in
    // Settings::colors. The blocks are 0 to 3, six indicator lines at 4 to 9, name and grid at 10
    // and 11, six value axis colours at 12 to 17, and the last eight at 18 to 25.
    std::vector<COLORREF*> v = {&d.m_crBackground, &d.m_crRise, &d.m_crFall, &d.m_crEqual};
    for (COLORREF& cr : d.m_crIndicatorLines)
        v.push_back(&cr);
    v.push_back(&d.m_crIndicatorName);
    v.push_back(&d.m_crGrid);
    for (COLORREF& cr : d.m_crValueAxis)
        v.push_back(&cr);
    for (COLORREF* p : {&d.m_crTimeAxis, &d.m_crGoodsName, &d.m_crAnalysisLine, &d.m_crCursor, &d.m_crQuoteText,
                        &d.m_crBorder, &d.m_crCostDistribution, &d.m_crTimeCenterLine})
        v.push_back(p);
    return v;
}

// The options in the order of the option page.
std::vector<BYTE*> OptionsOf(CGraphSetDlg& d)
{
    // Twelve pointers into the dialog, valid as long as it lives. The order is that of the rows,
    // not that of the flags in Default.pag, which Golden spells out separately.
    return {&d.m_bShowCostDistribution, &d.m_bSolidRiseBars,     &d.m_bSolidFallBars, &d.m_bShowTimeAxis,
            &d.m_bShowValueAxis,        &d.m_bShowVertGrid,      &d.m_bShowHorzGrid,  &d.m_bShowIndicatorParams,
            &d.m_bShowIndicatorName,    &d.m_bClickTogglesQuery, &d.m_bShowGoodsName, &d.m_bShowChartTip};
}

// A snapshot by value, taken so that a later Diff can show what a run changed. It reads members,
// not controls, so it works before, during and after DoModal.
Settings Take(CGraphSetDlg& d)
{
    Settings s;
    memset(&s, 0, sizeof(s));
    std::vector<COLORREF*> colors = ColorsOf(d);
    for (int i = 0; i < 26; i++)
        s.colors[i] = *colors[i];
    std::vector<BYTE*> options = OptionsOf(d);
    for (int i = 0; i < 12; i++)
        s.options[i] = *options[i];
    s.nReserved[0] = d.m_nReserved1;
    s.nReserved[1] = d.m_nReserved2;
    CFont* const* fonts = FontsOf(d);
    // Fonts are compared in the form they are written to the file, so two CFont objects with
    // different handles but the same description count as equal.
    for (int i = 0; i < 9; i++)
        s.fonts[i] = Gf_LogFontForFile(*fonts[i]);
    return s;
}

// Distinct values for every setting, told apart by the seed.
void Fill(CGraphSetDlg& d, int nSeed)
{
    std::vector<COLORREF*> colors = ColorsOf(d);
    // The seed is the red part and the row the green one, so a colour that lands in the wrong
    // member is recognised: seed 5, row 3 gives RGB(5, 3, 197).
    for (int i = 0; i < 26; i++)
        *colors[i] = RGB(nSeed, i, 200 - i);
    std::vector<BYTE*> options = OptionsOf(d);
    // Neighbouring rows alternate. Two seeds give opposite flags only when one is odd and the
    // other even, as with 4 and 9 or 2 and 3; seeds of equal parity give the same flags.
    for (int i = 0; i < 12; i++)
        *options[i] = (BYTE)((i + nSeed) % 2);
    d.m_nReserved1 = 1000 + nSeed;
    d.m_nReserved2 = 2000 + nSeed;
    CFont* const* fonts = FontsOf(d);
    // Height, weight and face all vary with the index. Seed 2, font 3: height -(10 + 3 + 2) = -15,
    // weight 700 since 3 is odd, face 黑体 since 3 divides by 3.
    for (int i = 0; i < 9; i++)
        SetFont(*fonts[i], MakeLogFont(-(10 + i + nSeed), i % 2 ? 700 : 400, i % 3 ? "宋体" : "黑体"));
}

void Put32(std::vector<BYTE>& bytes, size_t nOffset, DWORD dwValue)
{
    // Copies the value in memory order, which on Windows is low byte first. nOffset + 4 must not
    // exceed the vector's size.
    memcpy(&bytes[nOffset], &dwValue, 4);
}

// Default.pag of a dialog's settings, laid out by hand.
std::vector<BYTE> Golden(CGraphSetDlg& d)
{
    // 648 = 108 bytes of colours, reserved numbers and flags, plus 9 fonts of 60 bytes. Bytes not
    // set below are expected to be zero in the file.
    std::vector<BYTE> b(648, 0);
    Put32(b, 0, d.m_crBackground);
    Put32(b, 4, d.m_crRise);
    Put32(b, 8, d.m_crFall);
    Put32(b, 12, d.m_crEqual);
    Put32(b, 16, d.m_crIndicatorName);
    // The background stands in the file twice, here and at offset 0; loading uses this second
    // copy.
    Put32(b, 20, d.m_crBackground);
    // Two blocks of six colours, filled side by side: for k = 5 the offsets are 44 and 68, so the
    // blocks end at 48 and 72 where the next entries begin.
    for (int k = 0; k < 6; k++)
    {
        Put32(b, 24 + 4 * k, d.m_crIndicatorLines[k]);
        Put32(b, 48 + 4 * k, d.m_crValueAxis[k]);
    }
    Put32(b, 72, d.m_crTimeAxis);
    Put32(b, 76, d.m_crCostDistribution);
    Put32(b, 80, d.m_crGrid);
    Put32(b, 84, (DWORD)d.m_nReserved1);
    Put32(b, 88, (DWORD)d.m_nReserved2);
    Put32(b, 92, d.m_crGoodsName);
    // The file's order of the flags differs from the option page: the solid rise flag is first
    // here but row 1 there. Twelve bytes from 96 end at 108, where the fonts start.
    const BYTE flags[12] = {d.m_bSolidRiseBars,        d.m_bSolidFallBars,       d.m_bShowTimeAxis,
                            d.m_bShowValueAxis,        d.m_bShowIndicatorParams, d.m_bShowIndicatorName,
                            d.m_bShowVertGrid,         d.m_bShowHorzGrid,        d.m_bShowChartTip,
                            d.m_bShowCostDistribution, d.m_bClickTogglesQuery,   d.m_bShowGoodsName};
    memcpy(&b[96], flags, 12);
    // Again an order of its own, not that of FontsOf: the indicator name font is third in the file
    // but sixth on the font page.
    CFont* fonts[9] = {&d.m_fontAxis,  &d.m_fontLegend,          &d.m_fontIndicatorName,
                       &d.m_fontTip,   &d.m_fontTimePriVolTable, &d.m_fontPriVolTable,
                       &d.m_fontQuote, &d.m_fontHeading,         &d.m_fontGoodsName};
    for (int i = 0; i < 9; i++)
    {
        LOGFONT lf = Gf_LogFontForFile(*fonts[i]);
        // Each description has the layout of a 60-byte LOGFONT: height at 0, weight at 16,
        // character set at 23, face at 28. The tip font, i = 3, starts at 108 + 180 = 288.
        const size_t o = 108 + 60 * i;
        Put32(b, o + 0, (DWORD)lf.lfHeight);
        Put32(b, o + 16, (DWORD)lf.lfWeight);
        b[o + 23] = lf.lfCharSet;
        memcpy(&b[o + 28], lf.lfFaceName, strlen(lf.lfFaceName));
    }
    return b;
}

// Stores through the dialog's own Serialize, so the result can be held against Golden, which is
// put together without it.
std::vector<BYTE> StoreBytes(CGraphSetDlg& d)
{
    return panetest::StoredBytes([&](CArchive& ar) { d.Serialize(ar); });
}

// Loads bytes into the dialog through its Serialize; FALSE when it refused them.
bool LoadBytes(CGraphSetDlg& d, const std::vector<BYTE>& bytes)
{
    CMemFile file;
    file.Write(bytes.data(), (UINT)bytes.size());
    // Writing left the file position at the end; without going back, the archive would find no
    // bytes to read.
    file.SeekToBegin();
    try
    {
        CArchive ar(&file, CArchive::load);
        d.Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        // MFC exceptions caught by pointer are released with Delete. Turning them into false lets
        // a test assert on the outcome.
        e->Delete();
        return false;
    }
    return true;
}
} // namespace

// Routes the modal dialogs of a test to Answer and keeps its instructions and notes in m_run. A
// test sets m_run, starts a dialog through Run or through the pane, and then checks the notes, the
// dialog's members and the files.
class GraphSetDlgTest : public panetest::PaneFixture
{
protected:
    SettingsRun m_run;

    void SetUp() override
    {
        // The base fixture is set up first; the two recorder entries are then put in place on top
        // of it.
        panetest::PaneFixture::SetUp();
        m_recorder.m_pfnDialog = &Answer;
        // The recorder keeps a plain pointer. m_run is a member of the fixture, so it is there for
        // as long as the test runs.
        m_recorder.m_pDialogContext = &m_run;
    }
    std::string DefaultFile() const { return GraphFile("Default.pag"); }
    // Runs a dialog of the given settings on page nPage with the work.
    INT_PTR Run(CGraphSetDlg& dlg, int nPage, std::function<void(CGraphSetDlg*)> work)
    {
        // Has to be set before DoModal, as the dialog picks its first page from it while opening.
        dlg.m_nPage = nPage;
        // Replaces the work of an earlier Run. The other fields of m_run stay as they are and
        // apply to this run too.
        m_run.work = work;
        return dlg.DoModal();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        // One "text|caption" string per message box, in the order shown, so a single comparison
        // covers wording, captions and number of boxes.
        for (const CModalRecorder::Box& box : m_recorder.m_boxes)
            texts.push_back(std::string((LPCTSTR)box.m_strText) + "|" + (LPCTSTR)box.m_strCaption);
        return texts;
    }
};

// ---- Pages --------------------------------------------------------------------------------------------

TEST_F(GraphSetDlgTest, PageOpenedFirstGivesCaptionRadioFontButtonPaletteAndRows)
{
    // The order matters as much as the wording: a row's index selects the member that is changed,
    // and ColorsOf follows the same order.
    const std::vector<std::string> colorRows = {"背景颜色",
                                                "上涨颜色",
                                                "下跌颜色",
                                                "平盘颜色",
                                                "指标线1",
                                                "指标线2",
                                                "指标线3",
                                                "指标线4",
                                                "指标线5",
                                                "指标线6",
                                                "指标名称颜色",
                                                "网格颜色",
                                                "纵向坐标1颜色",
                                                "纵向坐标2颜色",
                                                "纵向坐标3颜色",
                                                "纵向坐标4颜色",
                                                "纵向坐标5颜色",
                                                "纵向坐标6颜色",
                                                "横向坐标颜色",
                                                "商品名称颜色",
                                                "分析线颜色",
                                                "游标颜色",
                                                "单商品报价字体颜色",
                                                "边框颜色",
                                                "成本分布颜色",
                                                "时间图中心线颜色"};
    const std::vector<std::string> optionRows = {"成本分布属性", "实心阳线",         "实心阴线",     "显示横向坐标",
                                                 "显示纵向坐标", "显示纵向网格",     "显示横向网格", "显示指标参数",
                                                 "显示指标名称", "单击鼠标切换查价", "显示商品名称", "显示提示窗"};
    const std::vector<std::string> fontRows = {"坐标字体",     "图例字体",       "提示窗字体",
                                               "价量表",       "分时价量表",     "指标名称字体",
                                               "商品名称字体", "单商品报价字体", "抬头字体"};
    // nItemBase is the number of the page's first item when the pages are counted through: 26
    // colours from 0, 12 options from 26, 9 fonts from 38. Page 7 in the last case shows that an
    // unknown number opens the colour page.
    struct Case
    {
        int nPage;
        const char* pszCaption;
        UINT nRadio;
        bool bFontButton;
        bool bPalette;
        int nItemBase;
        const std::vector<std::string>* pRows;
    } cases[] = {
        {0, "图形    设置颜色", IDC_GRAPH_SET_COLOR_PAGE, false, true, 0, &colorRows},
        {1, "图形    设置字体", IDC_GRAPH_SET_FONT_PAGE, true, false, 38, &fontRows},
        {2, "图形    设置可选项", IDC_GRAPH_SET_OPTION_PAGE, false, false, 26, &optionRows},
        {7, "图形    设置颜色", IDC_GRAPH_SET_COLOR_PAGE, false, true, 0, &colorRows},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nPage);
        CGraphSetDlg dlg(m_pFrame);
        Fill(dlg, 3);
        Run(dlg, c.nPage,
            [&](CGraphSetDlg* p)
            {
                EXPECT_EQ(c.pszCaption, Caption(p));
                // Walks all three radio buttons, so a second one left checked is noticed as well.
                for (UINT nRadio : {IDC_GRAPH_SET_COLOR_PAGE, IDC_GRAPH_SET_FONT_PAGE, IDC_GRAPH_SET_OPTION_PAGE})
                    EXPECT_EQ(nRadio == c.nRadio ? BST_CHECKED : BST_UNCHECKED, p->IsDlgButtonChecked(nRadio))
                        << nRadio;
                EXPECT_EQ(c.bFontButton, p->GetDlgItem(IDC_GRAPH_SET_FONT)->IsWindowEnabled() != FALSE);
                // The loop relies on the palette buttons having consecutive ids from FIRST to
                // LAST.
                for (UINT nId = IDC_GRAPH_SET_PALETTE_FIRST; nId <= IDC_GRAPH_SET_PALETTE_LAST; nId++)
                    EXPECT_EQ(c.bPalette, IsShown(p, nId)) << nId;
                EXPECT_EQ(c.bPalette, IsShown(p, IDC_GRAPH_SET_CUSTOM_COLOR));
                EXPECT_EQ(c.nItemBase, p->m_nItemBase);
                EXPECT_EQ(*c.pRows, Rows(p));
                EXPECT_EQ((int)c.pRows->size(), p->m_lstItems.GetCount());
                // Option rows carry their flag as the check mark; others have no box.
                for (int i = 0; i < p->m_lstItems.GetEntryCount(); i++)
                {
                    const bool bOption = c.nItemBase == 26;
                    EXPECT_EQ(bOption, p->m_lstItems.HasCheckBox(i) != FALSE) << i;
                    if (bOption)
                    {
                        EXPECT_EQ(*OptionsOf(*p)[i] != 0, p->m_lstItems.GetCheck(i) != FALSE) << i;
                    }
                }
                // -1 means that no row has been chosen yet. The palette, colour and font buttons
                // have nothing to act on in this state, which later tests check.
                EXPECT_EQ(-1, p->m_nCurItem);
            });
    }
}

TEST_F(GraphSetDlgTest, PaletteHoldsTheSixteenColoursWithTheirPictures)
{
    // Written as COLORREF, blue byte first: 0xFF0000 is blue, 0x0000FF is red, 0x00FFFF is yellow.
    // Other tests click these entries by index, mostly number 2, the blue one.
    const COLORREF expected[16] = {0x000000, 0x800080, 0xFF0000, 0x000080, 0x808000, 0x800000, 0x808080, 0x008080,
                                   0x008000, 0x00FF00, 0xC0C0C0, 0xFFFF00, 0xFF00FF, 0x0000FF, 0xFFFFFF, 0x00FFFF};
    CGraphSetDlg dlg(m_pFrame);
    Run(dlg, 0,
        [&](CGraphSetDlg* p)
        {
            // GetPixel below reads the window itself, so the buttons have to be painted first.
            ShowDialog(p);
            for (int i = 0; i < 16; i++)
            {
                EXPECT_EQ(expected[i], p->m_crPalette[i]) << i;
                // The button shows its colour in the middle of its picture.
                CWnd* pButton = p->GetDlgItem(IDC_GRAPH_SET_PALETTE_FIRST + i);
                ASSERT_NE(nullptr, p->m_btnPalette[i].m_bitmap.GetSafeHandle()) << i;
                CRect rect;
                pButton->GetClientRect(&rect);
                CClientDC dc(pButton);
                EXPECT_EQ(expected[i], dc.GetPixel(rect.CenterPoint())) << i;
            }
        });
}

// What is kept across pages is the row number, not the item: row 2 is "提示窗字体" on the font page and
// "实心阴线" on the option page.
TEST_F(GraphSetDlgTest, RadioButtonsSwitchPagesAndKeepTheRememberedRow)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 1);
    Run(dlg, 1,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            ClickRow(p, 2);
            EXPECT_EQ(2, p->m_nCurItem);
            ClickButton(p, IDC_GRAPH_SET_OPTION_PAGE);
            EXPECT_EQ(26, p->m_nItemBase);
            EXPECT_EQ("图形    设置可选项", Caption(p));
            EXPECT_EQ(2, p->m_nCurItem);
            EXPECT_EQ(2, p->m_lstItems.GetCurSel());
            ClickButton(p, IDC_GRAPH_SET_COLOR_PAGE);
            EXPECT_EQ(0, p->m_nItemBase);
            EXPECT_TRUE(IsShown(p, IDC_GRAPH_SET_PALETTE_FIRST));
            EXPECT_FALSE(p->GetDlgItem(IDC_GRAPH_SET_FONT)->IsWindowEnabled());
            EXPECT_EQ("图形    设置颜色", Caption(p));
        });
}

// ---- Rows, palette, preview --------------------------------------------------------------------------

TEST_F(GraphSetDlgTest, OptionRowTogglesMarkFlagAndTheDottedVerticalGrid)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 0);
    // Grid, indicator lines and background get colours that differ clearly, so a pixel counted as
    // cyan can be taken for the grid.
    dlg.m_crBackground = RGB(0, 0, 0);
    dlg.m_crGrid = RGB(0, 255, 255);
    for (COLORREF& cr : dlg.m_crIndicatorLines)
        cr = RGB(255, 255, 255);
    dlg.m_bShowVertGrid = 1;
    dlg.m_bShowHorzGrid = 0;
    Run(dlg, 2,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            CRect rect;
            p->GetDlgItem(IDC_GRAPH_SET_PREVIEW)->GetClientRect(&rect);
            // The sample keeps 30 pixels free at either side and splits the rest in three. A
            // preview 300 wide gives a step of 80 and the first inner grid line at x = 110.
            const int nStep = (rect.Width() - 60) / 3;
            const int x = 30 + nStep; // the first vertical grid line
            // Reads the screen anew on each call, so it shows whether the preview was repainted
            // after a flag changed.
            auto gridPixels = [&]()
            {
                PreviewPixels px = ReadPreview(p);
                return px.CountInColumn(x, 31, rect.Height() - 34, RGB(0, 255, 255));
            };
            const int nHeight = rect.Height() - 33 - 30;
            const int nShown = gridPixels();
            // Dotted: some of the line's pixels, not all of them.
            EXPECT_GT(nShown, nHeight / 4);
            EXPECT_LT(nShown, nHeight);

            // One click both selects the row and flips its flag, here from 1 to 0; member, check
            // mark and preview must all follow.
            ClickRow(p, 5); // "显示纵向网格"
            EXPECT_EQ(5, p->m_nCurItem);
            EXPECT_EQ(0, p->m_bShowVertGrid);
            EXPECT_FALSE(p->m_lstItems.GetCheck(5));
            EXPECT_EQ(0, gridPixels());

            // Up to "显示纵向坐标" and back down through the dialog's key handling.
            const BYTE bValueAxis = p->m_bShowValueAxis;
            ::SetFocus(p->m_lstItems.GetSafeHwnd());
            // Moving the selection by key acts like a click on the row it arrives at: up flips row
            // 4, and down again flips row 5 back to 1.
            PressKey(p, VK_UP);
            EXPECT_EQ(4, p->m_nCurItem);
            EXPECT_EQ(bValueAxis ? 0 : 1, p->m_bShowValueAxis);
            EXPECT_EQ(bValueAxis == 0, p->m_lstItems.GetCheck(4) != FALSE);
            PressKey(p, VK_DOWN);
            EXPECT_EQ(5, p->m_nCurItem);
            EXPECT_EQ(1, p->m_bShowVertGrid);
            EXPECT_TRUE(p->m_lstItems.GetCheck(5));
            // The same count as at the start means the dotted pattern was drawn again in the same
            // way.
            EXPECT_EQ(nShown, gridPixels());
        });
}

// Runs all four combinations, so a flag that acted on the wrong kind of bar would show in the
// mixed cases.
TEST_F(GraphSetDlgTest, SolidAndHollowBarsByTheTwoFlags)
{
    struct Case
    {
        BYTE bSolidRise, bSolidFall;
    } cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.bSolidRise) << int(c.bSolidFall));
        CGraphSetDlg dlg(m_pFrame);
        Fill(dlg, 0);
        dlg.m_crBackground = RGB(0, 0, 0);
        dlg.m_crRise = RGB(255, 0, 0);
        dlg.m_crFall = RGB(0, 255, 0);
        dlg.m_bSolidRiseBars = c.bSolidRise;
        dlg.m_bSolidFallBars = c.bSolidFall;
        // Value labels that fit the 30 pixels left of the axis: the bars stand from x 30.
        SetFont(dlg.m_fontAxis, MakeLogFont(-10, 400, "宋体"));
        Run(dlg, 0,
            [&](CGraphSetDlg* p)
            {
                ShowDialog(p);
                // A hollow bar is a one-pixel outline with the background inside. Column 30 is the
                // outline of the rising bar and column 31 its inside; for the falling bar they are
                // 150 and 151.
                PreviewPixels px = ReadPreview(p);
                // Inside the first rising body (x 30..35, y 80..100) and the first falling one (x 150..155, y 55..75).
                EXPECT_EQ(c.bSolidRise ? RGB(255, 0, 0) : RGB(0, 0, 0), px.At(31, 90));
                EXPECT_EQ(c.bSolidFall ? RGB(0, 255, 0) : RGB(0, 0, 0), px.At(151, 65));
                // The outline is there either way.
                EXPECT_EQ(RGB(255, 0, 0), px.At(30, 90));
                EXPECT_EQ(RGB(0, 255, 0), px.At(150, 65));
            });
    }
}

// The value labels left of the sample's value axis ("15.68" ...) are drawn
// whole in any axis font: the band left of the axis is as wide as the widest
// label measured, 30 pixels at least.
TEST_F(GraphSetDlgTest, PreviewValueLabelsAreWholeInAnyAxisFont)
{
    const int kWidth = 300, kHeight = 250;
    // The small font fits the minimum band of 30 pixels; the large one is there to make the band
    // grow.
    for (int nFontHeight : {-10, -24})
    {
        SCOPED_TRACE(nFontHeight);
        CGraphSetDlg dlg(m_pFrame);
        Fill(dlg, 0);
        SetFont(dlg.m_fontAxis, MakeLogFont(nFontHeight, 400, "宋体"));
        dlg.m_crBackground = RGB(0, 0, 0);
        dlg.m_crValueAxis[0] = RGB(255, 255, 255);
        // White is kept for the value axis and its labels. Bars and indicator lines are red and
        // the other parts are switched off, so the search for white can't stop at them.
        dlg.m_crRise = dlg.m_crFall = RGB(255, 0, 0);
        for (COLORREF& cr : dlg.m_crIndicatorLines)
            cr = RGB(255, 0, 0);
        dlg.m_bShowValueAxis = 1;
        dlg.m_bShowTimeAxis = dlg.m_bShowVertGrid = dlg.m_bShowHorzGrid = 0;
        dlg.m_bShowIndicatorParams = dlg.m_bShowIndicatorName = 0;
        CDibCanvas canvas(kWidth, kHeight, RGB(0, 0, 0));
        // Drawn straight into a memory bitmap: no DoModal and no window on the screen, and the
        // size is fixed by the test.
        dlg.DrawPreviewTo(&canvas.m_dc, CRect(0, 0, kWidth, kHeight));

        // The value axis: the first column drawn white from the top.
        int nAxisX = 0;
        // Row 1 lies above the first label, which starts at y = 30 + 190 / 4 = 77, so the first
        // white pixel met from the left belongs to the axis and not to a digit.
        while (nAxisX < kWidth && canvas.Pixel(nAxisX, 1) != RGB(255, 255, 255))
            nAxisX++;
        ASSERT_LT(nAxisX, kWidth);
        // The label "15.68" as the font draws it on its own.
        CDibCanvas reference(kWidth, 60, RGB(0, 0, 0));
        // The previous font is put back further down, because a GDI font must not be deleted while
        // it is still selected into a device context.
        CFont* pOld = reference.m_dc.SelectObject(&dlg.m_fontAxis);
        reference.m_dc.SetTextColor(RGB(255, 255, 255));
        reference.m_dc.SetBkMode(TRANSPARENT);
        reference.m_dc.TextOut(5, 5, "15.68");
        const CSize size = reference.m_dc.GetTextExtent("15.68");
        reference.m_dc.SelectObject(pOld);
        CRect rcWhole;
        // Besides the count, this yields the rectangle around the drawn pixels. It is the width of
        // the ink that is compared, not the text extent, which includes the space around the
        // digits.
        ASSERT_GT(reference.CountNot(RGB(0, 0, 0), &rcWhole), 0);
        // The first label stands with its top at the first tick, left of the axis.
        const int y = 30 + (kHeight - 60) / 4;
        // Starts as an empty range, left beyond right, so nRight stays -1 when nothing is drawn
        // and the ASSERT below reports it.
        int nLeft = kWidth, nRight = -1;
        for (int yy = y; yy < y + size.cy && yy < kHeight; yy++)
            for (int x = 0; x < nAxisX; x++)
                if (canvas.Pixel(x, yy) != RGB(0, 0, 0))
                {
                    nLeft = std::min(nLeft, x);
                    nRight = std::max(nRight, x);
                }
        ASSERT_GE(nRight, 0) << "no label";
        // One pixel of difference is allowed between the two measurements; a label cut at the edge
        // would lose more.
        EXPECT_GE(nRight - nLeft + 1, rcWhole.Width() - 1) << "the label is cut";
        EXPECT_GE(nAxisX, 30);
        // An upper bound as well, so that a band simply made very wide would fail: an extent of 40
        // allows the axis at 42 at most, an extent of 20 leaves the limit at 30.
        EXPECT_LE(nAxisX, std::max(30, (int)size.cx + 2)) << "no wider than the label takes";
    }
}

TEST_F(GraphSetDlgTest, PaletteChangesNothingBeforeASelectionAndSetsTheColourRowAfter)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 2);
    // Value labels that fit the 30 pixels left of the axis: the bars stand from x 30.
    SetFont(dlg.m_fontAxis, MakeLogFont(-10, 400, "宋体"));
    const Settings before = Take(dlg);
    Run(dlg, 0,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            // The click comes before any row is chosen, so there is no member to receive the
            // colour.
            ClickButton(p, IDC_GRAPH_SET_PALETTE_FIRST + 2);
            EXPECT_EQ("", Diff(before, Take(*p)));
            ClickRow(p, 1); // "上涨颜色"
            ClickButton(p, IDC_GRAPH_SET_PALETTE_FIRST + 2);
            // Entry 2 of the palette, blue as a COLORREF, went to the member of row 1.
            EXPECT_EQ(0xFF0000u, p->m_crRise);
            ClickRow(p, 20); // "分析线颜色"
            ClickButton(p, IDC_GRAPH_SET_PALETTE_FIRST + 15);
            EXPECT_EQ(0x00FFFFu, p->m_crAnalysisLine);
            // Preview shows the new rise colour on the first bar's outline.
            EXPECT_EQ(0xFF0000u, ReadPreview(p).At(30, 90));
        });
    // The members are still there after the dialog has ended; this is where a caller picks up the
    // edit.
    EXPECT_EQ(0xFF0000u, dlg.m_crRise);
}

// When the dialog was opened on the colour page, choosing a row moves the focus to the palette
// button with that row's colour, or to the custom colour button if the palette has none. The page
// it was opened on decides, not the page shown now.
TEST_F(GraphSetDlgTest, ColourRowMovesTheFocusOnlyWhenOpenedOnTheColourPage)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 0);
    dlg.m_crRise = 0x0000FF;       // palette entry 13
    dlg.m_crFall = 0x123456;       // not in the palette
    dlg.m_crBackground = 0x000000; // entry 0
    Run(dlg, 0,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            ClickRow(p, 1);
            EXPECT_EQ(p->GetDlgItem(IDC_GRAPH_SET_PALETTE_FIRST + 13)->GetSafeHwnd(), ::GetFocus());
            // 0x123456 matches none of the sixteen entries, which leads to the custom colour
            // button.
            ClickRow(p, 2);
            EXPECT_EQ(p->GetDlgItem(IDC_GRAPH_SET_CUSTOM_COLOR)->GetSafeHwnd(), ::GetFocus());
            ClickRow(p, 0);
            EXPECT_EQ(p->GetDlgItem(IDC_GRAPH_SET_PALETTE_FIRST)->GetSafeHwnd(), ::GetFocus());
        });

    CGraphSetDlg other(m_pFrame);
    Fill(other, 0);
    other.m_crRise = 0x0000FF;
    Run(other, 1,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            // Now on the colour page, and the row's colour is palette entry 13 as before, yet the
            // focus stays in the list because this dialog was opened on page 1.
            ClickButton(p, IDC_GRAPH_SET_COLOR_PAGE);
            ClickRow(p, 1);
            EXPECT_EQ(p->m_lstItems.GetSafeHwnd(), ::GetFocus());
        });
}

TEST_F(GraphSetDlgTest, CustomColourForEveryColourRow)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 5);
    // Filled with the same seed and never run, so it still holds the starting colours after the
    // rows of the first dialog have been overwritten.
    CGraphSetDlg reference(m_pFrame);
    Fill(reference, 5);
    Run(dlg, 0,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            // Before a row is chosen no colour dialog opens.
            ClickButton(p, IDC_GRAPH_SET_CUSTOM_COLOR);
            EXPECT_TRUE(m_run.colorStarts.empty());
            for (int nRow = 0; nRow < 26; nRow++)
            {
                SCOPED_TRACE(nRow);
                ClickRow(p, nRow);
                // The row number is the green part, so each row gets a colour of its own and a
                // write to a neighbouring member would be seen by name below.
                m_run.crChosen = RGB(7, nRow, 9);
                ClickButton(p, IDC_GRAPH_SET_CUSTOM_COLOR);
                // Exactly one more colour dialog per click; this also keeps back() on the entry of
                // the present row.
                ASSERT_EQ((size_t)nRow + 1, m_run.colorStarts.size());
                EXPECT_EQ(*ColorsOf(reference)[nRow], m_run.colorStarts.back());
            }
            // Cancelled: nothing changes.
            m_run.crChosen = CLR_INVALID;
            ClickRow(p, 3);
            ClickButton(p, IDC_GRAPH_SET_CUSTOM_COLOR);
            EXPECT_EQ(RGB(7, 3, 9), p->m_crEqual);
        });
    // By name: the rows from "分析线颜色" to "边框颜色" and the others.
    EXPECT_EQ(RGB(7, 0, 9), dlg.m_crBackground);
    // Row 9 is the sixth indicator line, 4 + 5, just as row 17 further down is the sixth value
    // axis colour, 12 + 5.
    EXPECT_EQ(RGB(7, 9, 9), dlg.m_crIndicatorLines[5]);
    EXPECT_EQ(RGB(7, 10, 9), dlg.m_crIndicatorName);
    EXPECT_EQ(RGB(7, 11, 9), dlg.m_crGrid);
    EXPECT_EQ(RGB(7, 17, 9), dlg.m_crValueAxis[5]);
    EXPECT_EQ(RGB(7, 18, 9), dlg.m_crTimeAxis);
    EXPECT_EQ(RGB(7, 19, 9), dlg.m_crGoodsName);
    EXPECT_EQ(RGB(7, 20, 9), dlg.m_crAnalysisLine);
    EXPECT_EQ(RGB(7, 21, 9), dlg.m_crCursor);
    EXPECT_EQ(RGB(7, 22, 9), dlg.m_crQuoteText);
    EXPECT_EQ(RGB(7, 23, 9), dlg.m_crBorder);
    EXPECT_EQ(RGB(7, 24, 9), dlg.m_crCostDistribution);
    EXPECT_EQ(RGB(7, 25, 9), dlg.m_crTimeCenterLine);
}

TEST_F(GraphSetDlgTest, FontButtonTwiceForOneRowOpensTheDialogTwiceForThatFont)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 0);
    const LOGFONT start = Gf_LogFontForFile(dlg.m_fontPriVolTable);
    // Builds on whatever font it is given, so two runs add up and the second dialog's starting
    // font shows whether the first choice was kept. With seed 0 the table font goes from -13 to
    // -18 to -23.
    m_run.chooseFont = [](LOGFONT& lf)
    {
        lf.lfHeight -= 5;
        strcpy(lf.lfFaceName, "黑体");
    };
    Run(dlg, 1,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            ClickRow(p, 3); // "价量表"
            // The second click comes without choosing the row again, so the chosen row must
            // outlast the first font dialog.
            ClickButton(p, IDC_GRAPH_SET_FONT);
            ClickButton(p, IDC_GRAPH_SET_FONT);
            EXPECT_EQ(3, p->m_nCurItem);
        });
    ASSERT_EQ(2u, m_run.fontStarts.size());
    EXPECT_EQ(start.lfHeight, m_run.fontStarts[0].lfHeight);
    EXPECT_STREQ(start.lfFaceName, m_run.fontStarts[0].lfFaceName);
    EXPECT_EQ(start.lfHeight - 5, m_run.fontStarts[1].lfHeight);
    EXPECT_STREQ("黑体", m_run.fontStarts[1].lfFaceName);
    EXPECT_EQ(start.lfHeight - 10, Gf_LogFontForFile(dlg.m_fontPriVolTable).lfHeight);
    EXPECT_STREQ("黑体", Gf_LogFontForFile(dlg.m_fontPriVolTable).lfFaceName);
    // The other fonts kept theirs.
    CGraphSetDlg reference(m_pFrame);
    // The neighbouring row's font, compared with an untouched dialog of the same seed, shows that
    // the choice went to one table font and not to both.
    Fill(reference, 0);
    EXPECT_EQ(Gf_LogFontForFile(reference.m_fontTimePriVolTable).lfHeight,
              Gf_LogFontForFile(dlg.m_fontTimePriVolTable).lfHeight);
}

TEST_F(GraphSetDlgTest, FontButtonIgnoresRowsOutsideTheFontPageAndCancelKeepsTheFont)
{
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 0);
    // Row 0 is the axis font in both FontsOf and the font page, so before.fonts[0] is what the
    // font dialog must start with.
    const Settings before = Take(dlg);
    Run(dlg, 1,
        [&](CGraphSetDlg* p)
        {
            ShowDialog(p);
            // No row yet: nothing opens.
            ClickButton(p, IDC_GRAPH_SET_FONT);
            // chooseFont is left empty in this test, so Answer cancels each font dialog that does
            // open.
            EXPECT_TRUE(m_run.fontStarts.empty());
            // A row chosen, the dialog cancelled: the font stays.
            ClickRow(p, 0);
            ClickButton(p, IDC_GRAPH_SET_FONT);
            EXPECT_EQ(1u, m_run.fontStarts.size());
            EXPECT_EQ(0, memcmp(&before.fonts[0], &m_run.fontStarts[0], sizeof(LOGFONT)));
        });
    EXPECT_EQ("", Diff(before, Take(dlg)));
}

TEST_F(GraphSetDlgTest, OkAndCancelButtonsAndKeysEndTheDialog)
{
    struct Case
    {
        std::function<void(CGraphSetDlg*)> act;
        INT_PTR nResult;
    } cases[] = {
        {[](CGraphSetDlg* p) { ClickButton(p, IDC_GRAPH_SET_OK); }, IDOK},
        {[](CGraphSetDlg* p) { ClickButton(p, IDC_GRAPH_SET_CANCEL); }, IDCANCEL},
        {[](CGraphSetDlg* p)
         {
             ::SetFocus(p->m_lstItems.GetSafeHwnd());
             PressKey(p, VK_ESCAPE);
         },
         IDCANCEL},
    };
    for (const Case& c : cases)
    {
        CGraphSetDlg dlg(m_pFrame);
        // A value that none of the cases expects. Answer returns it when the dialog is still open
        // after the work, so a button that failed to end the dialog can't pass as IDCANCEL.
        m_run.nAnswer = -7; // the dialog must end itself
        EXPECT_EQ(c.nResult, Run(dlg, 0,
                                 [&](CGraphSetDlg* p)
                                 {
                                     ShowDialog(p);
                                     c.act(p);
                                 }));
    }
}

// ---- Default.pag ------------------------------------------------------------------------------------

TEST_F(GraphSetDlgTest, DefaultFileIsTheHandBuiltLayoutAndLoadsBackEveryField)
{
    CGraphSetDlg source(m_pFrame);
    // Seeds 4 and 9 differ in every colour and font and, being even and odd, in every option, so a
    // field that was not loaded can't go unnoticed.
    Fill(source, 4);
    std::vector<BYTE> bytes = StoreBytes(source);
    ASSERT_EQ(648u, bytes.size());
    // Checked against the hand-built bytes first: storing and loading alone would still agree with
    // each other if both used the same wrong layout.
    EXPECT_EQ(Golden(source), bytes);

    CGraphSetDlg target(m_pFrame);
    Fill(target, 9);
    const COLORREF kept[5] = {target.m_crAnalysisLine, target.m_crCursor, target.m_crQuoteText, target.m_crBorder,
                              target.m_crTimeCenterLine};
    ASSERT_TRUE(LoadBytes(target, bytes));
    Settings expected = Take(source);
    Settings loaded = Take(target);
    // The five colours the file does not hold are the target's own.
    EXPECT_EQ(kept[0], target.m_crAnalysisLine);
    EXPECT_EQ(kept[1], target.m_crCursor);
    EXPECT_EQ(kept[2], target.m_crQuoteText);
    EXPECT_EQ(kept[3], target.m_crBorder);
    EXPECT_EQ(kept[4], target.m_crTimeCenterLine);
    // The rows of those five colours in ColorsOf. Their values are taken over from the target, so
    // Diff then covers the fields the file does carry.
    for (int i : {20, 21, 22, 23, 25})
        expected.colors[i] = loaded.colors[i];
    EXPECT_EQ("", Diff(expected, loaded));
    // Stored again, the loaded settings give the same bytes.
    EXPECT_EQ(bytes, StoreBytes(target));
}

TEST_F(GraphSetDlgTest, BackgroundIsTakenFromTheSecondCopy)
{
    CGraphSetDlg source(m_pFrame);
    Fill(source, 1);
    std::vector<BYTE> bytes = Golden(source);
    // Offsets 0 and 20 are the two background entries. They get different values here, which a
    // stored file never has, to show which one counts.
    Put32(bytes, 0, 0x111111);
    Put32(bytes, 20, 0x222222);
    CGraphSetDlg target(m_pFrame);
    ASSERT_TRUE(LoadBytes(target, bytes));
    EXPECT_EQ(0x222222u, target.m_crBackground);
}

TEST_F(GraphSetDlgTest, FilesOfAnotherLengthAreRefusedAndChangeNothing)
{
    CGraphSetDlg source(m_pFrame);
    Fill(source, 1);
    const std::vector<BYTE> good = Golden(source);
    // Empty, cut off just before the fonts, one byte short, one byte long, and much too long.
    for (size_t nLength : {0u, 108u, 647u, 649u, 1000u})
    {
        SCOPED_TRACE(nLength);
        std::vector<BYTE> bytes = good;
        // Shorter lengths keep a valid beginning and longer ones keep all 648 valid bytes with
        // 0x5A behind them, so the length alone is the reason for the refusal.
        bytes.resize(nLength, 0x5A);
        // Through the load button: the message, and every copy as it was.
        panetest::WriteFileBytes(DefaultFile(), bytes);
        CGraphSetDlg dlg(m_pFrame);
        Fill(dlg, 6);
        const Settings before = Take(dlg);
        // The recorder lives for the whole test; without clearing it, the boxes of earlier lengths
        // would be counted again.
        m_recorder.m_boxes.clear();
        Run(dlg, 2,
            [&](CGraphSetDlg* p)
            {
                ShowDialog(p);
                // An edit made before the failed load must survive it. With seed 6 option 1 starts
                // as (1 + 6) % 2 = 1 and the click makes it 0.
                ClickRow(p, 1); // "实心阳线" flips once
                ClickButton(p, IDC_GRAPH_SET_LOAD_DEFAULT);
                EXPECT_EQ(before.options[1] ? 0 : 1, p->m_lstItems.GetCheck(1) ? 1 : 0);
            });
        EXPECT_EQ(std::vector<std::string>{"读缺省配置时出错!|错误"}, BoxTexts());
        Settings after = Take(dlg);
        // The click's own change is taken out, so that Diff reports nothing but the effects of the
        // failed load.
        after.options[1] = before.options[1];
        EXPECT_EQ("", Diff(before, after));
        // And the file is left as it was.
        EXPECT_EQ(bytes, panetest::ReadFileBytes(DefaultFile()));
    }
}

TEST_F(GraphSetDlgTest, FaceNameWithoutItsEndIsCutAt31)
{
    CGraphSetDlg source(m_pFrame);
    Fill(source, 1);
    std::vector<BYTE> bytes = Golden(source);
    // 32 bytes from 136 fill the face field completely and end at 168, where the legend font
    // begins; that font must come through unharmed.
    memset(&bytes[108 + 28], 'A', 32); // the axis font's face, no terminator
    CGraphSetDlg target(m_pFrame);
    ASSERT_TRUE(LoadBytes(target, bytes));
    // The last of the 32 places is needed for the terminator, which leaves 31 characters.
    EXPECT_EQ(std::string(31, 'A'), Gf_LogFontForFile(target.m_fontAxis).lfFaceName);
    EXPECT_STREQ(Gf_LogFontForFile(source.m_fontLegend).lfFaceName, Gf_LogFontForFile(target.m_fontLegend).lfFaceName);
}

// Default.pag with a font's height or width far out of bounds: that font of
// the dialog stays as it was, the other fonts are taken.
TEST_F(GraphSetDlgTest, AFontOutOfBoundsInTheFileLeavesThatFontAsItWas)
{
    CGraphSetDlg source(m_pFrame);
    Fill(source, 1);
    const std::vector<BYTE> golden = Golden(source);
    // One field is spoiled at a time. In a LOGFONT the offsets are height, width, escapement and
    // weight.
    const struct
    {
        size_t nOffset; // within the axis font's description at 108
        INT32 nValue;
    } fields[] = {{0, -55564}, {4, -939524096}, {8, 1 << 30}, {16, 70000}};
    for (const auto& field : fields)
    {
        std::vector<BYTE> bytes = golden;
        memcpy(&bytes[108 + field.nOffset], &field.nValue, 4);
        CGraphSetDlg target(m_pFrame);
        // The target is not filled, so this is the axis font a new dialog starts with, and the one
        // it must keep.
        const LOGFONT lfBefore = Gf_LogFontForFile(target.m_fontAxis);
        // A bad font does not make the whole file fail: loading still succeeds, unlike with a
        // wrong length.
        ASSERT_TRUE(LoadBytes(target, bytes)) << field.nOffset;
        const LOGFONT lfAfter = Gf_LogFontForFile(target.m_fontAxis);
        EXPECT_EQ(0, memcmp(&lfBefore, &lfAfter, sizeof(LOGFONT))) << field.nOffset;
        EXPECT_EQ(Gf_LogFontForFile(source.m_fontLegend).lfHeight, Gf_LogFontForFile(target.m_fontLegend).lfHeight);
    }
}

TEST_F(GraphSetDlgTest, SaveAndLoadThroughTheButtons)
{
    // No file: load disabled until a save.
    ASSERT_FALSE(panetest::FileExists(DefaultFile()));
    CGraphSetDlg first(m_pFrame);
    Fill(first, 2);
    Run(first, 0,
        [&](CGraphSetDlg* p)
        {
            // The button's state follows from whether the file exists when the dialog opens; a
            // successful save then enables it without reopening.
            EXPECT_FALSE(p->GetDlgItem(IDC_GRAPH_SET_LOAD_DEFAULT)->IsWindowEnabled());
            ClickButton(p, IDC_GRAPH_SET_SAVE_DEFAULT);
            EXPECT_TRUE(p->GetDlgItem(IDC_GRAPH_SET_LOAD_DEFAULT)->IsWindowEnabled());
        });
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_EQ(Golden(first), panetest::ReadFileBytes(DefaultFile()));
    // Only the file itself is left in the folder (the work file was moved over it).
    WIN32_FIND_DATAA find;
    // The trailing star also matches a leftover "Default.pag.tmp", which the second find call
    // would then return.
    HANDLE hFind = ::FindFirstFileA(GraphFile("Default.pag*").c_str(), &find);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFind);
    EXPECT_STREQ("Default.pag", find.cFileName);
    EXPECT_FALSE(::FindNextFileA(hFind, &find));
    ::FindClose(hFind);

    // A second dialog on the option page with a row selected loads it: the rows
    // show the loaded flags, the selection stays, nothing is inverted.
    CGraphSetDlg second(m_pFrame);
    // Seed 3 against seed 2 turns every option round, so all twelve check marks have to change
    // with the load.
    Fill(second, 3);
    Run(second, 2,
        [&](CGraphSetDlg* p)
        {
            EXPECT_TRUE(p->GetDlgItem(IDC_GRAPH_SET_LOAD_DEFAULT)->IsWindowEnabled());
            ShowDialog(p);
            // This click flips option 5. The load must overwrite that too, and restoring the
            // selection afterwards must not count as another click.
            ClickRow(p, 5);
            ClickButton(p, IDC_GRAPH_SET_LOAD_DEFAULT);
            EXPECT_EQ(5, p->m_lstItems.GetCurSel());
            EXPECT_EQ(5, p->m_nCurItem);
            std::vector<BYTE*> options = OptionsOf(*p);
            for (int i = 0; i < 12; i++)
            {
                EXPECT_EQ(*OptionsOf(first)[i], *options[i]) << i;
                // Members and check marks are tested apart, as loading the members without
                // refilling the list would leave old marks on the screen.
                EXPECT_EQ(*options[i] != 0, p->m_lstItems.GetCheck(i) != FALSE) << i;
            }
        });
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    Settings expected = Take(first);
    Settings loaded = Take(second);
    for (int i : {20, 21, 22, 23, 25})
        expected.colors[i] = loaded.colors[i];
    EXPECT_EQ("", Diff(expected, loaded));
}

namespace
{
// A dialog whose store fails part-way, as a full disk would make it.
class CFailingStoreDlg : public CGraphSetDlg
{
public:
    explicit CFailingStoreDlg(CWnd* pParent) : CGraphSetDlg(pParent) {}
    void Serialize(CArchive& ar) override
    {
        // 300 of the 648 bytes are written before the exception, so an unfinished file has really
        // been started. Loading is passed on unchanged.
        if (ar.IsStoring())
        {
            BYTE half[300] = {};
            ar.Write(half, sizeof(half));
            AfxThrowArchiveException(CArchiveException::generic, NULL);
        }
        CGraphSetDlg::Serialize(ar);
    }
};
} // namespace

TEST_F(GraphSetDlgTest, FailedStoreKeepsTheOldFileAndShowsTheStoreError)
{
    CGraphSetDlg source(m_pFrame);
    Fill(source, 1);
    panetest::WriteFileBytes(DefaultFile(), Golden(source));
    CFailingStoreDlg dlg(m_pFrame);
    Fill(dlg, 2);
    Run(dlg, 0, [&](CGraphSetDlg* p) { ClickButton(p, IDC_GRAPH_SET_SAVE_DEFAULT); });
    EXPECT_EQ(std::vector<std::string>{"存缺省配置时出错!|错误"}, BoxTexts());
    // The old file, with seed 1, is still complete: the partial bytes went to the work file, which
    // is gone again.
    EXPECT_EQ(Golden(source), panetest::ReadFileBytes(DefaultFile()));
    EXPECT_FALSE(panetest::FileExists(GraphFile("Default.pag.tmp")));

    // Without an old file the load button stays disabled.
    ::DeleteFileA(DefaultFile().c_str());
    // With no file on disk the dialog opens with loading disabled, and a failed save must not
    // enable it.
    CFailingStoreDlg fresh(m_pFrame);
    Run(fresh, 0,
        [&](CGraphSetDlg* p)
        {
            ClickButton(p, IDC_GRAPH_SET_SAVE_DEFAULT);
            EXPECT_FALSE(p->GetDlgItem(IDC_GRAPH_SET_LOAD_DEFAULT)->IsWindowEnabled());
        });
    EXPECT_FALSE(panetest::FileExists(DefaultFile()));
}

TEST_F(GraphSetDlgTest, DefaultFileThatCannotBeOpenedShowsTheOpenError)
{
    CGraphSetDlg source(m_pFrame);
    Fill(source, 1);
    panetest::WriteFileBytes(DefaultFile(), Golden(source));
    // Another program holds the file without sharing it: neither the load's
    // exclusive open nor the save's move over it can reach it.
    HANDLE hHeld = ::CreateFileA(DefaultFile().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    CGraphSetDlg dlg(m_pFrame);
    Fill(dlg, 8);
    // Taken before both attempts; neither the failed load nor the failed save may alter the
    // dialog's settings.
    const Settings before = Take(dlg);
    Run(dlg, 0,
        [&](CGraphSetDlg* p)
        {
            ClickButton(p, IDC_GRAPH_SET_LOAD_DEFAULT);
            ClickButton(p, IDC_GRAPH_SET_SAVE_DEFAULT);
        });
    ::CloseHandle(hHeld);
    // Two identical boxes, one per button: a save that can't replace the file gives the same
    // message as a load that can't open it, not the store error.
    EXPECT_EQ((std::vector<std::string>{"打开缺省配置文件时错误!|错误", "打开缺省配置文件时错误!|错误"}), BoxTexts());
    EXPECT_EQ("", Diff(before, Take(dlg)));
    // Read after the handle is closed, since the handle shares the file with nobody, this test
    // included.
    EXPECT_EQ(Golden(source), panetest::ReadFileBytes(DefaultFile()));
    EXPECT_FALSE(panetest::FileExists(GraphFile("Default.pag.tmp")));
}

// ---- The pane's edit of its settings ------------------------------------------------------------------

TEST_F(GraphSetDlgTest, CancelledEditChangesNothingAndWritesNothing)
{
    // The rectangles have y growing upwards, so top is the larger number: 400 down to 0.
    AddGraph(CRect(0, 400, 600, 0));
    const std::vector<BYTE> before = panetest::DisplayBytes(*m_pPane);
    ASSERT_FALSE(panetest::FileExists(GraphFile("graph.lst")));
    // Set directly and not through Run, because the pane creates the settings dialog itself inside
    // EditDisplaySettings.
    m_run.work = [](CGraphSetDlg* p)
    {
        ShowDialog(p);
        ClickRow(p, 1);
        ClickButton(p, IDC_GRAPH_SET_PALETTE_FIRST + 2);
        ClickButton(p, IDC_GRAPH_SET_CANCEL);
    };
    m_pPane->EditDisplaySettings(0);
    // Shows that the dialog did open and the work ran; otherwise "nothing changed" would be true
    // without testing anything.
    EXPECT_EQ(1, m_run.nSettingsRuns);
    EXPECT_EQ(before, panetest::DisplayBytes(*m_pPane));
    EXPECT_FALSE(panetest::FileExists(GraphFile("graph.lst")));
}

TEST_F(GraphSetDlgTest, ConfirmedEditOnThreeGraphsPutsTimeAxisLastAndPeriodTitleFirst)
{
    // Stacked from top to bottom in the order they are added, which the later check by index
    // depends on: graph 0 is the uppermost and graph 2 the lowest.
    CTestGraph* graphs[3] = {AddGraph(CRect(0, 400, 600, 300)), AddGraph(CRect(0, 300, 600, 150)),
                             AddGraph(CRect(0, 150, 600, 0))};
    for (CTestGraph* pGraph : graphs)
    {
        // Both flags are set on all three graphs, so the edit has to clear them on the ones where
        // they don't belong.
        pGraph->SetShowTimeAxis(TRUE);
        pGraph->SetShowPeriodTitle(TRUE);
    }
    m_pPane->m_bShowTimeAxis = 1;
    m_pPane->m_bShowGoodsName = 0;
    const COLORREF crOldRise = m_pPane->m_crRise;
    // The dialog starts from the pane's settings and hands its edit back.
    m_run.work = [&](CGraphSetDlg* p)
    {
        EXPECT_EQ(crOldRise, p->m_crRise);
        EXPECT_EQ(Gf_LogFontForFile(m_pPane->m_fontAxis).lfHeight, Gf_LogFontForFile(p->m_fontAxis).lfHeight);
        // The pane keeps this font as a LOGFONT while the dialog holds a CFont, so the heights are
        // compared after conversion.
        EXPECT_EQ(m_pPane->m_lfQuote.lfHeight, Gf_LogFontForFile(p->m_fontQuote).lfHeight);
        // The flag is still off while the dialog is open; it belongs to the step that passes a
        // confirmed edit on to the graphs.
        EXPECT_FALSE(m_pPane->m_bEditingDisplaySettings);
        ShowDialog(p);
        ClickRow(p, 1);
        ClickButton(p, IDC_GRAPH_SET_PALETTE_FIRST + 2);
        ClickButton(p, IDC_GRAPH_SET_OK);
    };
    m_pPane->EditDisplaySettings(0);
    EXPECT_EQ(0xFF0000u, m_pPane->m_crRise);
    // It was set to 0 above and the work never touches that option, so the 1 comes from the
    // confirmed edit itself.
    EXPECT_EQ(1, m_pPane->m_bShowGoodsName);
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        // Only the lowest graph keeps the time axis and only the uppermost the period title.
        EXPECT_EQ(i == 2, graphs[i]->IsShowTimeAxis() != FALSE);
        EXPECT_EQ(i == 0, graphs[i]->IsShowPeriodTitle() != FALSE);
        EXPECT_EQ(0xFF0000u, graphs[i]->m_crUp);
    }
    EXPECT_FALSE(m_pPane->m_bEditingDisplaySettings);
    // The settings alone went to graph.lst.
    EXPECT_EQ(panetest::DisplayBytes(*m_pPane), panetest::ReadFileBytes(GraphFile("graph.lst")));
}

TEST_F(GraphSetDlgTest, ConfirmedEditGivesFontsChartTipAndTimeChartCentreLine)
{
    CTimeChart* pTime = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pTime);
    // The chart tip switch is global rather than part of the pane, so the old value is kept and
    // put back at the end for the tests that follow.
    const BYTE bOldTip = g_bShowChartTip;
    m_run.chooseFont = [](LOGFONT& lf) { lf.lfHeight = -27; };
    m_run.crChosen = RGB(1, 2, 3);
    m_run.work = [&](CGraphSetDlg* p)
    {
        EXPECT_EQ(bOldTip, p->m_bShowChartTip);
        ShowDialog(p);
        // Row 25 exists on the colour page alone, so this also depends on the dialog having opened
        // there.
        ClickRow(p, 25); // "时间图中心线颜色"
        ClickButton(p, IDC_GRAPH_SET_CUSTOM_COLOR);
        ClickButton(p, IDC_GRAPH_SET_OPTION_PAGE);
        ClickRow(p, 11); // "显示提示窗"
        ClickButton(p, IDC_GRAPH_SET_FONT_PAGE);
        ClickRow(p, 7); // "单商品报价字体"
        ClickButton(p, IDC_GRAPH_SET_FONT);
        ClickRow(p, 0); // "坐标字体"
        ClickButton(p, IDC_GRAPH_SET_FONT);
        ClickButton(p, IDC_GRAPH_SET_OK);
    };
    m_pPane->EditDisplaySettings(5); // any other page: colours
    // Page 5 was asked for and 0 was opened. The list also shows that there was exactly one
    // settings dialog.
    ASSERT_EQ(std::vector<int>{0}, m_run.pages);
    EXPECT_EQ(RGB(1, 2, 3), m_pPane->m_crTimeCenterLine);
    EXPECT_EQ(RGB(1, 2, 3), pTime->m_crCenterLine);
    EXPECT_EQ(bOldTip ? 0 : 1, g_bShowChartTip);
    EXPECT_EQ(-27, m_pPane->m_lfQuote.lfHeight);
    EXPECT_EQ(-27, Gf_LogFontForFile(m_pPane->m_fontAxis).lfHeight);
    // The value text is measured again in the new axis font.
    int nWidth = 0, nDigit = 0, nHeight = 0;
    m_pPane->MeasureValueText(&nWidth, &nDigit, &nHeight);
    // The label height kept as a style value must equal a fresh measurement; a value left from the
    // old axis font would differ from it.
    EXPECT_EQ(nHeight, m_pPane->GetStyleValue(GRAPH_STYLE_LABEL_HEIGHT));
    g_bShowChartTip = bOldTip;
}

TEST_F(GraphSetDlgTest, SettingsCommandsOpenTheirPages)
{
    struct Case
    {
        UINT nCommand;
        int nPage;
    } cases[] = {{ID_GRAPH_SETTINGS_COLORS, 0}, {ID_GRAPH_SETTINGS_FONTS, 1}, {ID_GRAPH_SETTINGS_OPTIONS, 2}};
    std::vector<int> expected;
    for (const Case& c : cases)
    {
        // Sent, not posted, so the dialog has opened and closed on return. No work is set, so
        // Answer notes the page and cancels with the default nAnswer.
        m_pPane->SendMessage(WM_COMMAND, c.nCommand, 0);
        expected.push_back(c.nPage);
    }
    EXPECT_EQ(expected, m_run.pages);
}

TEST_F(GraphSetDlgTest, TableOpensItsFontDialogOnAConfirmedEditNotOnALayoutLoad)
{
    m_pPane->m_arGraphs.Add(new CPriVolTable(CRect(0, 400, 600, 0), m_pPane));
    // Writes graph.lst, which the layout load below needs to find.
    ASSERT_TRUE(m_pPane->SaveDisplaySettings());
    m_run.fontTemplates.clear();
    // Set around this one load and then reset, so that the edit further down runs with the flag
    // off.
    m_pPane->m_bDisplayOnly = 1;
    EXPECT_TRUE(m_pPane->SerializeToFile(TRUE, "graph.lst", FALSE));
    m_pPane->m_bDisplayOnly = 0;
    EXPECT_TRUE(m_run.fontTemplates.empty());

    m_run.work = [](CGraphSetDlg* p) { ClickButton(p, IDC_GRAPH_SET_OK); };
    m_pPane->EditDisplaySettings(0);
    // A single font dialog with the template name "love", which the table opens after the
    // confirmed edit. chooseFont is empty, so it is cancelled, and the editing flag is off again
    // afterwards all the same.
    EXPECT_EQ(std::vector<std::string>{"love"}, m_run.fontTemplates);
    EXPECT_FALSE(m_pPane->m_bEditingDisplaySettings);

    // Cancelled: no table dialog either.
    m_run.fontTemplates.clear();
    m_run.work = [](CGraphSetDlg* p) { ClickButton(p, IDC_GRAPH_SET_CANCEL); };
    m_pPane->EditDisplaySettings(0);
    EXPECT_TRUE(m_run.fontTemplates.empty());
}

namespace
{
// A graph whose settings copy fails.
class CFailingGraph : public CTestGraph
{
public:
    // The failure starts switched off, so the graph behaves normally until the test asks for it.
    CFailingGraph(const CRect& rect, CGraphPane* pPane) : CTestGraph(rect, pPane) {}
    bool m_bFail = false;
    void LoadPaneSettings() override
    {
        // The normal copy is done first, so the exception comes at the end of this graph's work
        // and not before it.
        CTestGraph::LoadPaneSettings();
        if (m_bFail)
            AfxThrowMemoryException();
    }
};
} // namespace

TEST_F(GraphSetDlgTest, EditingFlagIsClearedWhenAGraphFails)
{
    CFailingGraph* pGraph = new CFailingGraph(CRect(0, 400, 600, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pGraph);
    pGraph->m_bFail = true;
    m_run.work = [](CGraphSetDlg* p) { ClickButton(p, IDC_GRAPH_SET_OK); };
    bool bThrown = false;
    // The exception must reach the caller of EditDisplaySettings and still leave the flag cleared,
    // so the clearing can't depend on the function running to its end.
    try
    {
        m_pPane->EditDisplaySettings(0);
    }
    catch (CException* e)
    {
        e->Delete();
        bThrown = true;
    }
    EXPECT_TRUE(bThrown);
    EXPECT_FALSE(m_pPane->m_bEditingDisplaySettings);
    // Switched off again, so a settings copy made after this point does not throw.
    pGraph->m_bFail = false;
}
