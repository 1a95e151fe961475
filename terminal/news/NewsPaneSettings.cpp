// The news pane's display settings: the pane stream (page files and the style
// files), the defaults, the colour, font, spacing, row-colour and prefix
// commands, the colour-style presets and the height check.
#include "NewsPane.h"
#include "NewsTextDlg.h"

#include "CaptionFontDialog.h"
#include "ColorDialog.h"
#include "CmdUI.h"
#include "Dc.h"
#include "File.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "NewsDialogs.h"
#include "NewsDirectory.h"
#include "NewsIds.h"
#include "Page.h"
#include "PaneServices.h"
#include "ResourceHandle.h"
#include "SafeFile.h"
#include "WinApp.h"

#include <stdlib.h>
#include <string.h>

namespace
{
// Keeps the look of the news pane and moves it between the pane, a binary stream and the style
// files. Loading has two steps: SerializeStream reads the whole stream into a PaneStream and hands
// the values on, those of the title list going to m_readStyle, and ApplyReadStyle then puts
// m_readStyle into the list. The commands for colours, fonts, spacing and prefixes change the list
// or the pane directly. Those that could make titles too high ask CheckItemHeights first or put
// the old font back. Writer and reader must keep the same field order, since the stream has no
// field names.
const int STREAM_FORMAT_VERSION = 1;
// Stands where a plain stream has its query index and tells the reader that the index follows and
// that the date and time flags are present.
const int STREAM_MARKER = 255;
// The page-file version whose layout a style file has.
const int STYLE_FILE_VERSION = 3;
// Yellow, the header text colour for streams that hold no header colours.
const COLORREF HEADER_TEXT_COLOR = RGB(255, 255, 0);

// Reads exactly n bytes or throws the framework's end-of-file exception.
void ReadExact(CArchive& ar, void* p, UINT n)
{
    // CArchive::Read returns a smaller count at the end of the file instead of throwing, so a
    // short read has to be turned into an exception here.
    if (ar.Read(p, n) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
}

// Fixed fields are written with nothing after their text's end but zeros.
void WriteLogFont(CArchive& ar, const LOGFONT& lf)
{
    // The cleaning is done on a copy, so the caller's font description stays as it was.
    LOGFONT clean = lf;
    // The search stops at LF_FACESIZE: a name without a terminator gives n = 32, and the memset
    // then clears nothing.
    const size_t n = strnlen(clean.lfFaceName, LF_FACESIZE);
    memset(clean.lfFaceName + n, 0, LF_FACESIZE - n);
    ar.Write(&clean, sizeof(clean));
}

// nSize must be from 1 to 80, because that many bytes are written out of szField.
void WriteField(CArchive& ar, const char* pszText, size_t nSize)
{
    char szField[80];
    memset(szField, 0, sizeof(szField));
    // At least one zero stays at the end: a field of 80 bytes takes at most 79 characters of text.
    memcpy(szField, pszText, strnlen(pszText, nSize < sizeof(szField) ? nSize - 1 : sizeof(szField) - 1));
    ar.Write(szField, (UINT)nSize);
}

// FALSE for a description no font should be made from (the pane keeps its own then).
BOOL ReadLogFont(CArchive& ar, LOGFONT& lf)
{
    // The structure goes to the stream as raw bytes, so its size is part of the format: 28 bytes
    // of numbers and a 32-byte face name. A Unicode LOGFONT has 92 bytes and would stop the build
    // here.
    static_assert(sizeof(LOGFONT) == 60, "the stream holds 60-byte font descriptions");
    ReadExact(ar, &lf, sizeof(lf));
    // The 60 bytes are consumed even when the font is refused, so the fields after it are still
    // read from the right place.
    return AfxCheckStoredLogFont(lf);
}

// A stream read whole before anything of the pane changes.
struct PaneStream
{
    // The first number of the stream: the format version, the marker, or in a plain stream the
    // query index itself.
    int nFirst = 0;
    int nQueryIndex = -1;
    BOOL bExtended = FALSE;
    LOGFONT lfTitle;
    LOGFONT lfText;
    BOOL bTitleFont = FALSE; // the font read is one to make
    BOOL bTextFont = FALSE;
    // In stream order: title text, important today, important older, list background.
    COLORREF crColors[4] = {0, 0, 0, 0};
    COLORREF crTextBack = 0;
    COLORREF crTextFore = 0;
    char szExpression[80] = "";
    char szKeyword[80] = "";
    CString strCode;
    int bQueryCaption = 0;
    CString strCaption;
    int bShowDate = 0;
    int bShowTime = 0;
    BOOL bRowValues = FALSE; // version 3 or 4: spacing, rows and header colours read
    int nLineSpace = 0;
    COLORREF crEvenRow = 0;
    COLORREF crOddRow = 0;
    COLORREF crHeaderText = HEADER_TEXT_COLOR;
    COLORREF crHeaderBack = 0;
    BOOL bRowsFromBack = FALSE; // versions 0, 1, 2: both rows take the background
    LOGFONT lfHeader;
    BOOL bHeaderFont = FALSE;
};

// The first numbers decide the layout. The sequence 1, 255, 7 means query 7 with date and time
// flags and a header font at the end; 255, 7 means the flags but no header font; a plain 7 means
// neither. nVersion comes from outside the stream and decides which row and header values lie
// before the header font.
void ReadPaneStream(CArchive& ar, int nVersion, PaneStream& s)
{
    ar >> s.nFirst;
    int q = s.nFirst;
    if (s.nFirst == STREAM_FORMAT_VERSION)
        ar >> q;
    if (q == STREAM_MARKER)
    {
        ar >> q;
        s.bExtended = TRUE;
    }
    s.nQueryIndex = q;
    s.bTitleFont = ReadLogFont(ar, s.lfTitle);
    s.bTextFont = ReadLogFont(ar, s.lfText);
    for (COLORREF& cr : s.crColors)
        ar >> cr;
    ar >> s.crTextBack >> s.crTextFore;
    ReadExact(ar, s.szExpression, sizeof(s.szExpression));
    // The field may be filled to its last byte, so the terminator is set by hand before the text
    // is used as a string.
    s.szExpression[sizeof(s.szExpression) - 1] = 0;
    ReadExact(ar, s.szKeyword, sizeof(s.szKeyword));
    s.szKeyword[sizeof(s.szKeyword) - 1] = 0;
    ar >> s.strCode;
    ar >> s.bQueryCaption;
    ar >> s.strCaption;
    if (s.bExtended)
        ar >> s.bShowDate >> s.bShowTime;
    switch (nVersion)
    {
    case 3:
    case 4:
        s.bRowValues = TRUE;
        ar >> s.nLineSpace >> s.crEvenRow >> s.crOddRow >> s.crHeaderText >> s.crHeaderBack;
        break;
    case 1:
    {
        s.bRowsFromBack = TRUE;
        BYTE byDropped = 0;
        // The byte has no use, but it must be taken out of the stream or a header font after it
        // would be read one byte off.
        ar >> byDropped;
        break;
    }
    case 0:
    case 2:
        s.bRowsFromBack = TRUE;
        break;
    default:
        // Other versions set neither row flag, so SerializeStream leaves the row colours and
        // spacing in m_readStyle alone.
        break;
    }
    if (s.nFirst == STREAM_FORMAT_VERSION)
        s.bHeaderFont = ReadLogFont(ar, s.lfHeader);
    else
    {
        // A stream without a header font gives the header the title's font, together with the
        // verdict on whether it can be used.
        s.lfHeader = s.lfTitle;
        s.bHeaderFont = s.bTitleFont;
    }
}

CString NewsConfigPath(LPCTSTR lpszName)
{
    char szDirectory[NEWS_DIRECTORY_SIZE];
    GetNewsDirectory(szDirectory);
    CString strPath = szDirectory;
    strPath += "\\Config\\";
    strPath += lpszName;
    return strPath;
}
} // namespace

CString Gf_GetNewsStyleFilePath()
{
    return NewsConfigPath("newsstyles.dis");
}

CString Gf_GetNewsStylePresetPath(int n)
{
    CString strName;
    strName.Format("NewsStyle%d.dat", n);
    return NewsConfigPath(strName);
}

void Gf_ApplyNewsStylePreset(int nStyle)
{
    // Styles 2 to 5 belong to preset files 1 to 4: style 3 copies NewsStyle2.dat. Any other number
    // changes nothing.
    if (nStyle < 2 || nStyle > 5)
        return;
    // A missing preset leaves the style file as it was; otherwise the file is
    // replaced whole (a work file moved over it).
    const CString strPreset = Gf_GetNewsStylePresetPath(nStyle - 1);
    if (!Gf_FileExists(strPreset))
        return;
    Gf_CopyFileOver(strPreset, Gf_GetNewsStyleFilePath());
}

// ---- Defaults -----------------------------------------------------------------------------------

void CNewsPane::SetDefaultStyle()
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    strcpy(lf.lfFaceName, "MS Sans Serif");
    SetTitleFont(lf);
    m_TitleList.m_crText = RGB(255, 255, 255);
    m_TitleList.m_crImportantToday = RGB(255, 0, 0);
    m_TitleList.m_crImportantOlder = RGB(0, 128, 0);
    m_TitleList.m_crBack = 0;
    m_crTextBack = 0;
    m_crTextFore = RGB(255, 255, 255);
    m_TitleList.SetLineSpace(0);
    m_TitleList.SetEvenRowColor(0);
    m_TitleList.SetOddRowColor(0);
    m_TitleList.m_bShowDate = 0;
    m_TitleList.m_bShowTime = 0;
    // A brush object that still holds a handle must not be given a second one, so the old brush is
    // deleted first.
    m_brBack.DeleteObject();
    m_brBack.CreateSolidBrush(m_TitleList.m_crBack);

    // The text window's font: the system's variable-pitch font made 10 points
    // of the main window's display, "Courier New".
    memset(&m_lfText, 0, sizeof(m_lfText));
    ::GetObjectA(::GetStockObject(ANSI_VAR_FONT), sizeof(m_lfText), &m_lfText);
    CWnd* pMain = AfxGetMainWnd();
    HDC hDC = ::GetDC(pMain != NULL ? pMain->GetSafeHwnd() : NULL);
    // Without a device context the usual 96 pixels per inch are assumed.
    const int nPixelsPerInch = hDC != NULL ? ::GetDeviceCaps(hDC, LOGPIXELSY) : 96;
    ::ReleaseDC(pMain != NULL ? pMain->GetSafeHwnd() : NULL, hDC);
    // MulDiv rounds to the nearest number: 10 points at 96 pixels per inch are 13.3, so the height
    // is -13; at 120 they are 16.7, so it is -17.
    m_lfText.lfHeight = -::MulDiv(10, nPixelsPerInch, 72);
    m_lfText.lfWidth = 0;
    m_lfText.lfWeight = FW_NORMAL;
    m_lfText.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    m_lfText.lfQuality = PROOF_QUALITY;
    strcpy(m_lfText.lfFaceName, "Courier New");

    // Until a stream is read the read values are these.
    m_TitleList.m_fontTitle.GetLogFont(&m_readStyle.lfTitle);
    m_readStyle.crText = m_TitleList.m_crText;
    m_readStyle.crImportantToday = m_TitleList.m_crImportantToday;
    m_readStyle.crImportantOlder = m_TitleList.m_crImportantOlder;
    m_readStyle.crBack = m_TitleList.m_crBack;
    m_readStyle.bShowDate = 0;
    m_readStyle.bShowTime = 0;
    m_readStyle.nLineSpace = 0;
    m_readStyle.crEvenRow = 0;
    m_readStyle.crOddRow = 0;
}

// ---- The stream ---------------------------------------------------------------------------------

void CNewsPane::Serialize(CArchive& ar)
{
    // Style files and streams outside a page load have the version 3 layout; during a page load
    // the page's own version counts. atoi gives 0 for text that does not start with a number,
    // which selects the version 0 layout.
    int nVersion = STYLE_FILE_VERSION;
    if (ar.IsLoading() && CPage::GetLoadingPage() != NULL)
        nVersion = atoi(CPage::GetLoadingPage()->GetNewsVersion());
    SerializeStream(ar, nVersion);
}

// Storing ignores nVersion and writes one layout, the one read back under version 3 or 4. Loading
// lets the archive's exceptions through, so the caller has to catch them.
void CNewsPane::SerializeStream(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        LOGFONT lfTitle;
        memset(&lfTitle, 0, sizeof(lfTitle));
        // GetLogFont needs a live font; without one a zeroed description is written, which keeps
        // the length of the stream.
        if (m_TitleList.m_fontTitle.GetSafeHandle() != NULL)
            m_TitleList.m_fontTitle.GetLogFont(&lfTitle);
        ar << STREAM_FORMAT_VERSION << STREAM_MARKER << m_nQueryIndex;
        WriteLogFont(ar, lfTitle);
        WriteLogFont(ar, m_lfText);
        ar << m_TitleList.m_crText << m_TitleList.m_crImportantToday << m_TitleList.m_crImportantOlder
           << m_TitleList.m_crBack;
        ar << m_crTextBack << m_crTextFore;
        // ReadPaneStream takes 80 bytes for each of the two texts, so the pane's arrays must keep
        // that size; the memcpy calls of the load depend on it too.
        WriteField(ar, m_szExpression, sizeof(m_szExpression));
        WriteField(ar, m_szKeyword, sizeof(m_szKeyword));
        ar << m_strCode;
        ar << m_bQueryCaption;
        ar << m_strCaption;
        ar << m_TitleList.m_bShowDate << m_TitleList.m_bShowTime;
        ar << m_TitleList.GetLineSpace();
        ar << m_TitleList.GetEvenRowColor() << m_TitleList.GetOddRowColor();
        ar << m_crHeaderText << m_crHeaderBack;
        WriteLogFont(ar, m_lfHeader);
        return;
    }

    // Everything is read before anything changes: a damaged stream changes nothing.
    PaneStream s;
    ReadPaneStream(ar, nVersion, s);

    // SetColorStyle sets m_bKeepQuery so that a preset changes the look but not the query on show.
    // The flag holds for one load and is cleared below.
    if (!m_bKeepQuery)
    {
        m_nQueryIndex = s.nQueryIndex;
        memcpy(m_szExpression, s.szExpression, sizeof(m_szExpression));
        memcpy(m_szKeyword, s.szKeyword, sizeof(m_szKeyword));
        m_strCode = s.strCode;
        m_bQueryCaption = s.bQueryCaption;
        // The dates of a date query are not in the stream, so its caption would no longer fit the
        // titles; the pane takes the caption for all news instead.
        SetCaption(s.strCaption == "按时间查询" ? CString("所有新闻") : s.strCaption);
        m_bRequeryPending = 1;
    }
    m_bKeepQuery = 0;

    // A font out of all sensible bounds is damage: the pane keeps the font it has.
    if (s.bTitleFont)
        m_readStyle.lfTitle = s.lfTitle;
    if (s.bTextFont)
    {
        // The text font and the text and header colours reach the pane at once, without waiting
        // for ApplyReadStyle.
        m_lfText = s.lfText;
        HandTextWindowFont();
    }
    // The list's own values are parked in m_readStyle; the list keeps its present look until
    // ApplyReadStyle is called.
    m_readStyle.crText = s.crColors[0];
    m_readStyle.crImportantToday = s.crColors[1];
    m_readStyle.crImportantOlder = s.crColors[2];
    m_readStyle.crBack = s.crColors[3];
    m_crTextBack = s.crTextBack;
    m_crTextFore = s.crTextFore;
    // A stream without the flags leaves the values that m_readStyle had before.
    if (s.bExtended)
    {
        m_readStyle.bShowDate = s.bShowDate;
        m_readStyle.bShowTime = s.bShowTime;
    }
    // Where the stream had no header colours these are the defaults of PaneStream, yellow on
    // black.
    m_crHeaderText = s.crHeaderText;
    m_crHeaderBack = s.crHeaderBack;
    if (s.bRowValues)
    {
        m_readStyle.nLineSpace = s.nLineSpace;
        m_readStyle.crEvenRow = s.crEvenRow;
        m_readStyle.crOddRow = s.crOddRow;
    }
    else if (s.bRowsFromBack)
    {
        // Versions 0 to 2 know one background, so both rows get it and the list looks unstriped.
        // The line spacing keeps its earlier value.
        m_readStyle.crEvenRow = s.crColors[3];
        m_readStyle.crOddRow = s.crColors[3];
    }
    if (s.bHeaderFont)
        m_lfHeader = s.lfHeader;
}

// Nothing is reported to the caller when a file cannot be read or written. bApply and bNoRedraw
// matter for loading alone.
void CNewsPane::SerializeStyleFile(BOOL bLoad, LPCTSTR lpszPath, BOOL bApply, BOOL bNoRedraw)
{
    if (lpszPath == NULL || *lpszPath == 0)
        return;
    if (bLoad)
    {
        CFile file;
        // Opening for reading and writing without sharing fails for a file that is missing,
        // read-only or in use; the pane then stays as it is.
        if (!file.Open(lpszPath, CFile::modeReadWrite | CFile::shareExclusive))
            return;
        BOOL bRead = FALSE;
        try
        {
            CArchive ar(&file, CArchive::load);
            SerializeStream(ar, STYLE_FILE_VERSION);
            ar.Close();
            // Reached only when the whole stream was read and closed without an exception;
            // otherwise ApplyReadStyle is skipped.
            bRead = TRUE;
        }
        catch (CException* e)
        {
            e->Delete();
        }
        // Abort closes the file without throwing, which matters here because the try block has
        // ended.
        file.Abort();
        if (bRead && bApply)
            ApplyReadStyle(bNoRedraw);
        return;
    }

    // The new content goes to a work file beside the style file and is then moved over it.
    const CString strWork = Gf_WorkFilePath(lpszPath);
    CFile file;
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return;
    BOOL bWritten = FALSE;
    try
    {
        CArchive ar(&file, CArchive::store);
        SerializeStream(ar, STYLE_FILE_VERSION);
        // Closing the archive flushes its buffer and closing the file can fail too, on a full disk
        // for example. bWritten is therefore set after both, so a half-written work file does not
        // replace the style file.
        ar.Close();
        file.Close();
        bWritten = TRUE;
    }
    catch (CException* e)
    {
        e->Delete();
        // The work file is open without sharing and has to be closed before Gf_RemoveFile can
        // delete it.
        file.Abort();
    }
    if (bWritten)
        Gf_ReplaceWithWorkFile(strWork, lpszPath);
    else
        Gf_RemoveFile(strWork);
}

// Second step of a load, carrying m_readStyle into the title list. bNoRedraw holds back the
// repainting of the pane and the list; an open text window is still repainted by
// HandTextWindowColors.
void CNewsPane::ApplyReadStyle(BOOL bNoRedraw)
{
    SetTitleFont(m_readStyle.lfTitle);
    HandTextWindowColors();
    m_TitleList.SetLineSpace(m_readStyle.nLineSpace);
    m_TitleList.SetEvenRowColor(m_readStyle.crEvenRow);
    m_TitleList.SetOddRowColor(m_readStyle.crOddRow);
    // The list background follows the even rows; the stream's background is not used here.
    m_TitleList.m_crBack = m_readStyle.crEvenRow;
    m_TitleList.m_crText = m_readStyle.crText;
    m_TitleList.m_crImportantToday = m_readStyle.crImportantToday;
    m_TitleList.m_crImportantOlder = m_readStyle.crImportantOlder;
    m_TitleList.m_bShowDate = m_readStyle.bShowDate;
    m_TitleList.m_bShowTime = m_readStyle.bShowTime;
    m_brBack.DeleteObject();
    m_brBack.CreateSolidBrush(m_TitleList.m_crBack);
    if (!bNoRedraw && GetSafeHwnd() != NULL)
    {
        Invalidate(TRUE);
        if (m_TitleList.GetSafeHwnd() != NULL)
            m_TitleList.Invalidate(TRUE);
    }
}

// Before the list has a window just the font object is made. Later the list is also given the new
// font, without a repaint, and the metrics are taken again; repainting is left to the caller.
void CNewsPane::SetTitleFont(const LOGFONT& lf)
{
    m_TitleList.m_fontTitle.DeleteObject();
    m_TitleList.m_fontTitle.CreateFontIndirect(&lf);
    if (m_TitleList.GetSafeHwnd() != NULL)
    {
        m_TitleList.SetFont(&m_TitleList.m_fontTitle, FALSE);
        TakeFontMetrics();
    }
}

void CNewsPane::LayOutAgain()
{
    if (GetSafeHwnd() == NULL)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The size has not changed, so Windows would send no WM_SIZE by itself. Sending one with the
    // present client size makes the pane run its size handling again with the new font or spacing.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
    Invalidate(TRUE);
}

void CNewsPane::HandTextWindowColors()
{
    // The text window takes the pane's text colours; an open one is repainted with them.
    if (m_pTextDlg == NULL)
        return;
    m_pTextDlg->m_crBack = m_crTextBack;
    m_pTextDlg->m_crText = m_crTextFore;
    if (m_pTextDlg->GetSafeHwnd() != NULL)
        m_pTextDlg->Invalidate(TRUE);
}

void CNewsPane::HandTextWindowFont()
{
    // The text window's font is the pane's text font; an open window shows it at once.
    if (m_pTextDlg == NULL)
        return;
    m_pTextDlg->SetTextFont(m_lfText);
    if (m_pTextDlg->GetSafeHwnd() != NULL)
        m_pTextDlg->Invalidate(TRUE);
}

// ---- Colour styles ------------------------------------------------------------------------------

void CNewsPane::SetColorStyle(int nStyle)
{
    if (nStyle < 2 || nStyle > 5)
        return;
    m_bKeepQuery = 1;
    SerializeStyleFile(TRUE, Gf_GetNewsStylePresetPath(nStyle - 1), TRUE, FALSE);
    LayOutAgain();
}

// ---- Colours ------------------------------------------------------------------------------------

void CNewsPane::OnColorCommand(UINT nID)
{
    ChooseColor(nID);
}

void CNewsPane::ChooseColor(UINT nID)
{
    // Points at the field the command stands for, so one dialog call serves them all; an unknown
    // id returns before the dialog opens.
    COLORREF* pColor = NULL;
    switch (nID)
    {
    case ID_NEWS_COLOR_TEXT:
        pColor = &m_TitleList.m_crText;
        break;
    case ID_NEWS_COLOR_TODAY:
        pColor = &m_TitleList.m_crImportantToday;
        break;
    case ID_NEWS_COLOR_OLDER:
        pColor = &m_TitleList.m_crImportantOlder;
        break;
    case ID_NEWS_COLOR_BACK:
        pColor = &m_TitleList.m_crBack;
        break;
    case ID_NEWS_COLOR_TEXT_BACK:
        pColor = &m_crTextBack;
        break;
    case ID_NEWS_COLOR_TEXT_FORE:
        pColor = &m_crTextFore;
        break;
    case ID_NEWS_COLOR_HEADER_TEXT:
        pColor = &m_crHeaderText;
        break;
    case ID_NEWS_COLOR_HEADER_BACK:
        pColor = &m_crHeaderBack;
        break;
    case ID_NEWS_COLOR_NONE:
        break; // no colour belongs to it: opens at black, stores nothing
    default:
        return;
    }
    CColorDialog dlg(pColor != NULL ? *pColor : 0, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF cr = dlg.GetColor();
    if (pColor != NULL)
        *pColor = cr;
    switch (nID)
    {
    case ID_NEWS_COLOR_BACK:
        m_brBack.DeleteObject();
        m_brBack.CreateSolidBrush(cr);
        // Both rows take the new background, replacing colours chosen by OnRowColors. The even row
        // matters for a later load as well, since ApplyReadStyle takes the list background from
        // it.
        m_TitleList.SetEvenRowColor(cr);
        m_TitleList.SetOddRowColor(cr);
        break;
    case ID_NEWS_COLOR_TEXT_BACK:
    case ID_NEWS_COLOR_TEXT_FORE:
        HandTextWindowColors();
        break;
    case ID_NEWS_COLOR_HEADER_TEXT:
    case ID_NEWS_COLOR_HEADER_BACK:
        if (GetSafeHwnd() != NULL)
            Invalidate(TRUE);
        break;
    default:
        break;
    }
    if (m_TitleList.GetSafeHwnd() != NULL)
    {
        m_TitleList.Invalidate(TRUE);
        m_TitleList.UpdateWindow();
    }
    StoreStyleFile();
}

// ---- Fonts --------------------------------------------------------------------------------------

void CNewsPane::OnFontDialog(UINT nID)
{
    const BOOL bHeader = nID == ID_NEWS_FONT_HEADER;
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    if (bHeader)
        lf = m_lfHeader;
    else
        m_TitleList.m_fontTitle.GetLogFont(&lf);
    // lf is both the starting font and the place where the chosen one is found after DoModal.
    CCaptionFontDialog dlg(&lf, CF_SCREENFONTS, NULL, NULL);
    // The flag makes the common dialog use the template named below, which it looks for in the
    // given module.
    dlg.m_cf.Flags |= CF_ENABLETEMPLATE;
    dlg.m_cf.hInstance = AfxGetResourceHandle();
    dlg.m_cf.lpTemplateName = MAKEINTRESOURCE(IDD_NEWS_FONT);
    dlg.SetCaption(bHeader ? "设置新闻抬头字体" : "设置新闻内容字体");
    if (dlg.DoModal() != IDOK)
        return;
    if (bHeader)
    {
        m_lfHeader = lf;
        if (GetSafeHwnd() != NULL)
            Invalidate(TRUE);
        // The header font does not enter the measuring of titles, so the height check is not
        // needed for it.
        return;
    }
    LOGFONT lfOld;
    m_TitleList.m_fontTitle.GetLogFont(&lfOld);
    // The new font must be in place before the check, because CheckItemHeights measures with
    // m_fontTitle; lfOld brings the old one back if a title gets too high.
    SetTitleFont(lf);
    if (CheckItemHeights(m_TitleList.GetLineSpace()) != 0)
    {
        SetTitleFont(lfOld);
        AfxMessageBox("字体设置过大将导致页面无法正常显示,请重新设置\n建议设为宋体四号字");
        return;
    }
    TakeFontMetrics();
    LayOutAgain();
}

void CNewsPane::OnFontSize(UINT nID)
{
    LOGFONT lf;
    m_TitleList.m_fontTitle.GetLogFont(&lf);
    // For example -13 becomes -15 when larger and -11 when smaller, and a positive 16 becomes 18
    // or 14.
    const BOOL bLarger = nID == ID_NEWS_FONT_LARGER;
    // Larger grows the height's magnitude, whatever its sign.
    if (lf.lfHeight <= 0)
        lf.lfHeight += bLarger ? -2 : 2;
    else
        lf.lfHeight += bLarger ? 2 : -2;
    SetTitleFont(lf);
    TakeFontMetrics();
    LayOutAgain();
}

// ---- Spacing, rows and the prefix ---------------------------------------------------------------

int CNewsPane::CheckItemHeights(int nGap)
{
    if (m_TitleList.GetSafeHwnd() == NULL)
        return 0;
    int nTextHeight = 0;
    {
        CClientDC dc(&m_TitleList);
        CFont* pOld = dc.SelectObject(&m_TitleList.m_fontTitle);
        TEXTMETRIC tm;
        if (dc.GetTextMetrics(&tm))
            nTextHeight = tm.tmHeight;
        // The title font must not stay selected in a device context that is about to be released.
        // The inner block gives the context back before the measuring starts.
        dc.SelectObject(pOld);
    }
    const int nWidth = m_nColumnWidth - Gf_GetNewsTitleRightMargin();
    int nSuggestion = 0;
    const int nCount = m_TitleList.GetCount();
    for (int i = 0; i < nCount; i++)
    {
        const int nHeight = m_TitleList.MeasureTitleHeight((DWORD)m_TitleList.GetItemData(i), nWidth, nGap);
        if (nHeight <= NEWS_TITLE_MAX_ITEM_HEIGHT)
            continue;
        // A line takes the text height plus the gap above and below. With text 16 high and a gap
        // of 20 the step is 56, so an item of 280 has 5 lines. Were the limit 250, 50 would be
        // left for a line, and (50 - 16) / 2 suggests a gap of 17.
        const int nLineStep = nTextHeight + 2 * nGap;
        const int nLines = nLineStep > 0 ? nHeight / nLineStep : 1;
        const int nPerLine = nLines > 0 ? NEWS_TITLE_MAX_ITEM_HEIGHT / nLines : NEWS_TITLE_MAX_ITEM_HEIGHT;
        const int s = (nPerLine - nTextHeight) / 2;
        // At least 1, because callers read 0 as a sign that everything fits.
        nSuggestion = s > 1 ? s : 1;
    }
    return nSuggestion;
}

void CNewsPane::OnLineSpace()
{
    CNewsLineSpaceDlg dlg(this);
    dlg.m_nLineSpace = m_TitleList.GetLineSpace();
    if (dlg.DoModal() != IDOK)
        return;
    // The gap is passed as an argument, so a refused one has not touched the list and nothing
    // needs to be put back.
    const int s = CheckItemHeights(dlg.m_nLineSpace);
    if (s != 0)
    {
        CString strText;
        strText.Format("行距设置过大将导致页面无法正常显示,请重新设置\n在现有字体下,建议行距不要大于%d", s);
        AfxMessageBox(strText);
        return;
    }
    m_TitleList.SetLineSpace(dlg.m_nLineSpace);
    LayOutAgain();
}

void CNewsPane::OnRowColors()
{
    CNewsColorDlg dlg(this);
    dlg.m_crEvenRow = m_TitleList.GetEvenRowColor();
    dlg.m_crOddRow = m_TitleList.GetOddRowColor();
    // The text colour is handed to the dialog but not read back; just the two row colours are.
    dlg.m_crText = m_TitleList.m_crText;
    if (dlg.DoModal() != IDOK)
        return;
    m_TitleList.SetEvenRowColor(dlg.m_crEvenRow);
    m_TitleList.SetOddRowColor(dlg.m_crOddRow);
    if (m_TitleList.GetSafeHwnd() != NULL)
    {
        m_TitleList.Invalidate(TRUE);
        m_TitleList.UpdateWindow();
    }
    StoreStyleFile();
}

void CNewsPane::OnShowDate()
{
    // The flag is flipped between 0 and 1, and the check marks in the menu are derived from it
    // each time the menu opens.
    m_TitleList.m_bShowDate = !m_TitleList.m_bShowDate;
    StoreStyleFile();
    LayOutAgain();
}

void CNewsPane::OnShowTime()
{
    m_TitleList.m_bShowTime = !m_TitleList.m_bShowTime;
    StoreStyleFile();
    LayOutAgain();
}

void CNewsPane::OnUpdateShowDate(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_TitleList.m_bShowDate ? 1 : 0);
}

void CNewsPane::OnUpdateShowTime(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_TitleList.m_bShowTime ? 1 : 0);
}

void CNewsPane::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // The base class goes first, so the marks set below are the last word.
    CPane::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (bSysMenu || pPopupMenu == NULL)
        return;
    // The marks are set by command id, so a popup that lacks these commands is left unchanged.
    const HMENU hMenu = pPopupMenu->GetSafeHmenu();
    ::CheckMenuItem(hMenu, ID_NEWS_SHOW_DATE, MF_BYCOMMAND | (m_TitleList.m_bShowDate ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(hMenu, ID_NEWS_SHOW_TIME, MF_BYCOMMAND | (m_TitleList.m_bShowTime ? MF_CHECKED : MF_UNCHECKED));
}
