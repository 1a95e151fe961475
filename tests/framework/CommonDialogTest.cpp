// The common dialogs: answered by the modal seam (what a file dialog's
// result says about the path, the filter parts, multiple selection, the
// colour dialog's shared custom colours, the font dialog's GBK LOGFONT, the
// print dialog's defaults and device names), and a few real system dialogs
// ended from their own OnInitDialog, which shows that the object is
// attached to the window and that the texts cross the wide API intact.
#include "ColorDialog.h"
#include "FileDialog.h"
#include "FontDialog.h"
#include "PageSetupDialog.h"
#include "PrintDialog.h"
#include "DialogTestSupport.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include <gtest/gtest.h>
#include <dlgs.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace DialogTestSupport;

namespace
{

// The answer hook is a plain function pointer with a void* context, which cannot hold a capturing
// lambda. Call bridges the two: the context must point to a live DialogWorker, and whatever fn
// holds at that moment gives the answer. A test can therefore replace fn between two DoModal calls
// without registering again.
struct DialogWorker
{
    std::function<BOOL(CWnd*, LPCTSTR, INT_PTR*)> fn;
    static BOOL Call(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
    {
        return static_cast<DialogWorker*>(pContext)->fn(pDialog, lpszTemplate, pnResult);
    }
};

class CommonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recorder.m_pfnDialog = &DialogWorker::Call;
        m_recorder.m_pDialogContext = &m_worker;
        // Until a test sets its own answer, a dialog is cancelled without touching its fields.
        m_worker.fn = [](CWnd*, LPCTSTR, INT_PTR* pnResult) -> BOOL
        {
            *pnResult = IDCANCEL;
            return TRUE;
        };
        // The recorder is fully set up before the scope takes it.
        m_pScope = new CModalAnswerScope(&m_recorder);
    }
    // Deleting the scope here ends it while m_recorder and m_worker, which it relies on, still
    // exist.
    void TearDown() override { delete m_pScope; }

    // Answers the next dialog IDOK after fn has filled it.
    template <class TDialog>
    void AnswerOk(std::function<void(TDialog*)> fn)
    {
        // fn is captured by value because the parameter is gone when the dialog asks for its
        // answer. What the caller's own lambda captures by reference must still live until DoModal
        // returns.
        m_worker.fn = [fn](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) -> BOOL
        {
            TDialog* pTyped = dynamic_cast<TDialog*>(pDialog);
            // EXPECT is used instead of ASSERT because a fatal assertion returns without a value,
            // which does not compile in a lambda returning BOOL. That is why the null check below
            // is needed as well.
            EXPECT_NE(nullptr, pTyped);
            // The answer comes in place of a window, so fn may fill the dialog's structure but has
            // no controls to work with.
            EXPECT_EQ(NULL, pDialog->GetSafeHwnd());
            if (pTyped != nullptr)
                fn(pTyped);
            *pnResult = IDOK;
            return TRUE;
        };
    }

    CModalRecorder m_recorder;
    DialogWorker m_worker;
    CModalAnswerScope* m_pScope = nullptr;
};

// The zero-separated parts of a filter, up to its two zeros.
std::vector<std::string> FilterParts(const char* pszFilter)
{
    std::vector<std::string> parts;
    // Each step skips one part and its zero. An empty part ends the walk: "a", zero, "*.txt",
    // zero, zero gives two parts, and anything behind an empty part would not be seen.
    for (const char* p = pszFilter; *p != '\0'; p += strlen(p) + 1)
        parts.push_back(p);
    return parts;
}

} // namespace

// ---- File dialog --------------------------------------------------------------------------

TEST_F(CommonDialogTest, FileDialogResultPathGivesNameExtensionAndTitle)
{
    // "乗" ends with the byte of '\' and "亅" with the byte of '|'.
    const struct
    {
        const char* pszPath;
        const char* pszName;
        const char* pszExt;
        const char* pszTitle;
    } kCases[] = {
        {"C:\\行情\\数据\\day.txt", "day.txt", "txt", "day"},
        {"D:\\settle\\123_20240102", "123_20240102", "", "123_20240102"},
        {"C:\\乗\\乗乗.dat", "乗乗.dat", "dat", "乗乗"},
        {"C:\\a.b\\结帐单", "结帐单", "", "结帐单"},
        {"E:\\导出\\file.tar.gz", "file.tar.gz", "gz", "file.tar"},
        {"C:\\data\\名称.", "名称.", "", "名称"},
        {"C:\\report", "report", "", "report"},
    };
    // The cases separate rules that are easily mixed up. The dot in "C:\a.b" belongs to a folder
    // and gives no extension. "file.tar.gz" splits at its last dot alone. "名称." has an empty
    // extension, and its title loses the dot. A byte-wise search for '\' would cut "乗乗.dat" inside
    // a character.
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.pszPath);
        // The default extension "txt" must not creep into the results: the cases without an
        // extension expect their path back unchanged.
        CFileDialog dialog(FALSE, "txt", "123_20240102", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "文本文件 (*.txt)|*.txt|全部文件 (*.*)|*.*||");
        // The lambda runs inside DoModal, so testCase is still valid when it is used by reference.
        AnswerOk<CFileDialog>([&](CFileDialog* p) { EXPECT_TRUE(p->SetResultPath(testCase.pszPath)); });
        ASSERT_EQ(IDOK, dialog.DoModal());
        EXPECT_STREQ(testCase.pszPath, dialog.GetPathName());
        EXPECT_STREQ(testCase.pszName, dialog.GetFileName());
        EXPECT_STREQ(testCase.pszExt, dialog.GetFileExt());
        EXPECT_STREQ(testCase.pszTitle, dialog.GetFileTitle());
        // nFileOffset counts bytes of the GBK path, not characters. For "C:\乗\乗乗.dat" the name
        // starts at 3 + 2 + 1 = 6.
        EXPECT_STREQ(testCase.pszName, dialog.m_ofn.lpstrFile + dialog.m_ofn.nFileOffset);
    }
}

TEST_F(CommonDialogTest, FileDialogSetsUpTheSystemStructureFromItsArguments)
{
    CFileDialog dialog(FALSE, "txt", "123_20240102", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "文本文件 (*.txt)|*.txt|亅全部文件 (*.*)|*.*||");
    EXPECT_STREQ("txt", dialog.m_ofn.lpstrDefExt);
    EXPECT_STREQ("123_20240102", dialog.m_ofn.lpstrFile);
    // The comparison is exact: the dialog adds OFN_EXPLORER and OFN_ENABLEHOOK to the caller's
    // flags and nothing else.
    EXPECT_EQ((DWORD)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLEHOOK), dialog.m_ofn.Flags);
    // '|' ends a part only when it is a character of its own.
    EXPECT_EQ((std::vector<std::string>{"文本文件 (*.txt)", "*.txt", "亅全部文件 (*.*)", "*.*"}),
              FilterParts(dialog.m_ofn.lpstrFilter));
    // Without the closing "||" the filter still ends with two zeros.
    CFileDialog open(TRUE, NULL, NULL, OFN_FILEMUSTEXIST, "页面文件 (*.pag)|*.pag");
    // FilterParts stops at an empty part, so a missing second zero would let it run on past the
    // filter and return more than these two parts.
    EXPECT_EQ((std::vector<std::string>{"页面文件 (*.pag)", "*.pag"}), FilterParts(open.m_ofn.lpstrFilter));
    // No default extension stays NULL, while the missing file name below becomes an empty string
    // in a real buffer.
    EXPECT_EQ(NULL, open.m_ofn.lpstrDefExt);
    EXPECT_STREQ("", open.m_ofn.lpstrFile);

    // Cancelled: nothing changes; the answerer saw the dialog without a window.
    EXPECT_EQ(IDCANCEL, open.DoModal());
    // The recorder lists dialogs in the order they were shown. This is the first DoModal of the
    // test, though two dialogs have been constructed.
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(&open, m_recorder.m_dialogs[0].m_pDialog);
    EXPECT_EQ(NULL, m_recorder.m_dialogs[0].m_lpszTemplateName);
    // Without a callback the recorder answers by itself, and that answer is expected to be a
    // cancel too.
    m_recorder.m_pfnDialog = NULL;
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_STREQ("123_20240102", dialog.GetPathName());

    // A template extension is named to the answerer.
    CFileDialog extended(TRUE);
    extended.m_ofn.Flags |= OFN_ENABLETEMPLATE;
    extended.m_ofn.lpTemplateName = "行情文件选项";
    EXPECT_EQ(IDCANCEL, extended.DoModal());
    // The third entry belongs to this dialog, after open and dialog. The call answered without a
    // callback was recorded as well.
    ASSERT_EQ(3u, m_recorder.m_dialogs.size());
    EXPECT_STREQ("行情文件选项", m_recorder.m_dialogs[2].m_lpszTemplateName);
}

TEST_F(CommonDialogTest, FileDialogMultipleSelectionGivesEveryPathInTurn)
{
    char szBuffer[512];
    // The filling makes a missing terminator visible: in a zeroed buffer the list would seem to
    // end properly even if SetResultFiles forgot its last zero. The first byte is cleared so that
    // the dialog starts with an empty name. The buffer is shared, so later cases also meet the
    // remains of earlier ones.
    memset(szBuffer, 'x', sizeof(szBuffer));
    szBuffer[0] = '\0';
    // A root folder already ends with its separator, so "C:\" must not get a second one. "D:\乗"
    // ends with the same byte as part of a character and still needs one. The last case has a
    // single name, which must come back as one full path.
    const struct
    {
        const char* pszFolder;
        std::vector<std::string> names;
        std::vector<std::string> paths;
    } kCases[] = {
        {"C:\\数据", {"a.txt", "乗.txt", "c"}, {"C:\\数据\\a.txt", "C:\\数据\\乗.txt", "C:\\数据\\c"}},
        {"C:\\", {"一.pag", "二.pag"}, {"C:\\一.pag", "C:\\二.pag"}},
        {"D:\\乗", {"x.dat", "y.dat"}, {"D:\\乗\\x.dat", "D:\\乗\\y.dat"}},
        {"C:\\数据", {"only.txt"}, {"C:\\数据\\only.txt"}},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.pszFolder);
        CFileDialog dialog(TRUE, NULL, NULL, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
        dialog.m_ofn.lpstrFile = szBuffer;
        dialog.m_ofn.nMaxFile = sizeof(szBuffer);
        AnswerOk<CFileDialog>(
            [&](CFileDialog* p)
            {
                CStringArray names;
                for (const std::string& name : testCase.names)
                    names.Add(name.c_str());
                EXPECT_TRUE(p->SetResultFiles(testCase.pszFolder, names));
            });
        ASSERT_EQ(IDOK, dialog.DoModal());
        std::vector<std::string> paths;
        POSITION pos = dialog.GetStartPosition();
        // The limit of 10 ends the loop with a failed comparison if the position never becomes
        // NULL.
        while (pos != NULL && paths.size() < 10)
            paths.push_back((LPCTSTR)dialog.GetNextPathName(pos));
        EXPECT_EQ(testCase.paths, paths);
        if (testCase.names.size() > 1)
        {
            // With several names the buffer holds the folder, a zero, then the names. "C:\数据" is 7
            // bytes, so the first name starts at 8; for "C:\" it starts at 4.
            EXPECT_EQ(strlen(testCase.pszFolder) + 1, dialog.m_ofn.nFileOffset);
        }
    }
    // A result larger than the buffer is refused.
    CFileDialog small(TRUE, NULL, NULL, OFN_ALLOWMULTISELECT);
    // Neither result fits 16 bytes. The folder takes 7 bytes and each name 12, so the list needs
    // 7+1+12+1+12+1+1 = 35 bytes and the single path 7+1+12+1 = 21.
    char szSmall[16];
    small.m_ofn.lpstrFile = szSmall;
    small.m_ofn.nMaxFile = sizeof(szSmall);
    CStringArray names;
    names.Add("abcdefgh.txt");
    names.Add("ijklmnop.txt");
    EXPECT_FALSE(small.SetResultFiles("C:\\数据", names));
    EXPECT_FALSE(small.SetResultPath("C:\\数据\\abcdefgh.txt"));
}

// ---- Colour dialog ------------------------------------------------------------------------

TEST_F(CommonDialogTest, ColourDialogsShareTheirCustomColours)
{
    COLORREF* pShared = CColorDialog::GetSavedCustomColors();
    // The custom colours outlive each dialog, so the test keeps a copy of all 16 and puts it back
    // at the end. Otherwise tests that run later in the process would see its colours.
    COLORREF saved[16];
    memcpy(saved, pShared, sizeof(saved));

    CColorDialog first(RGB(10, 20, 30), CC_FULLOPEN);
    EXPECT_EQ(RGB(10, 20, 30), first.GetColor());
    // CC_RGBINIT tells the system dialog to start at rgbResult. It is expected when the caller
    // names a colour and absent for the default constructor further down.
    EXPECT_TRUE(first.m_cc.Flags & CC_RGBINIT);
    EXPECT_TRUE(first.m_cc.Flags & CC_FULLOPEN);
    EXPECT_EQ(pShared, first.m_cc.lpCustColors);
    AnswerOk<CColorDialog>(
        [](CColorDialog* p)
        {
            // The user defines two custom colours and picks a third colour.
            p->m_cc.lpCustColors[3] = RGB(1, 2, 3);
            // Index 15 is the last slot, so both the middle and the end of the array are shown to
            // be shared.
            p->m_cc.lpCustColors[15] = RGB(250, 240, 230);
            p->m_cc.rgbResult = RGB(200, 0, 0);
        });
    ASSERT_EQ(IDOK, first.DoModal());
    EXPECT_EQ(RGB(200, 0, 0), first.GetColor());

    // Another dialog, later: the custom colours are there.
    CColorDialog second;
    EXPECT_FALSE(second.m_cc.Flags & CC_RGBINIT);
    EXPECT_EQ(pShared, second.m_cc.lpCustColors);
    EXPECT_EQ(RGB(1, 2, 3), second.m_cc.lpCustColors[3]);
    EXPECT_EQ(RGB(250, 240, 230), second.m_cc.lpCustColors[15]);
    // Cancelled: the colour stays the initial one.
    m_worker.fn = [](CWnd*, LPCTSTR, INT_PTR* pnResult) -> BOOL
    {
        *pnResult = IDCANCEL;
        // The answer must be set anew here, because the earlier AnswerOk would otherwise confirm
        // this dialog and write its colours again.
        return TRUE;
    };
    CColorDialog third(RGB(5, 5, 5));
    EXPECT_EQ(IDCANCEL, third.DoModal());
    EXPECT_EQ(RGB(5, 5, 5), third.GetColor());
    memcpy(pShared, saved, sizeof(saved));
}

// ---- Font dialog --------------------------------------------------------------------------

TEST_F(CommonDialogTest, FontDialogWritesTheChosenFontIntoTheCallersLogFont)
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    // A negative height means the character height in pixels, without the internal leading.
    lf.lfHeight = -12;
    strcpy(lf.lfFaceName, "宋体");
    CFontDialog dialog(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_ENABLETEMPLATE);
    dialog.m_cf.lpTemplateName = "love";
    dialog.m_cf.rgbColors = RGB(0, 0, 255);
    EXPECT_EQ(&lf, dialog.m_cf.lpLogFont);
    EXPECT_TRUE(dialog.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);
    std::string strTemplateSeen;
    // AnswerOk does not pass on the template name, so this test sets the worker directly. The
    // references stay valid because DoModal runs while all of these locals exist.
    m_worker.fn = [&](CWnd*, LPCTSTR lpszTemplate, INT_PTR* pnResult) -> BOOL
    {
        strTemplateSeen = lpszTemplate != NULL ? lpszTemplate : "";
        // The user picks 黑体 bold italic, 16 pixels, red.
        strcpy(dialog.m_cf.lpLogFont->lfFaceName, "黑体");
        dialog.m_cf.lpLogFont->lfHeight = -16;
        dialog.m_cf.lpLogFont->lfWeight = FW_BOLD;
        dialog.m_cf.lpLogFont->lfItalic = 1;
        dialog.m_cf.rgbColors = RGB(255, 0, 0);
        *pnResult = IDOK;
        return TRUE;
    };
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("love", strTemplateSeen);
    // lpLogFont points at lf itself, so the choice reaches the caller's structure with no copy
    // back. The dialog therefore needs lf to live as long as it does.
    EXPECT_STREQ("黑体", lf.lfFaceName);
    EXPECT_EQ(-16, lf.lfHeight);
    EXPECT_STREQ("黑体", dialog.GetFaceName());
    EXPECT_TRUE(dialog.IsBold());
    EXPECT_TRUE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsUnderline());
    EXPECT_EQ(RGB(255, 0, 0), dialog.GetColor());
    HDC hDC = ::GetDC(NULL);
    int nDpi = ::GetDeviceCaps(hDC, LOGPIXELSY);
    ::ReleaseDC(NULL, hDC);
    // GetSize is in tenths of a point, with 720 of them to the inch. At 96 dpi, 16 pixels give 16
    // * 720 / 96 = 120, which is 12 points. The resolution is read from the screen so that the
    // test holds under other display scalings.
    EXPECT_EQ(::MulDiv(16, 720, nDpi), dialog.GetSize());
    LOGFONT lfCurrent;
    dialog.GetCurrentFont(&lfCurrent);
    // The comparison covers every byte, also those behind the face name's zero, so GetCurrentFont
    // must copy the whole structure.
    EXPECT_EQ(0, memcmp(&lf, &lfCurrent, sizeof(lf)));

    // Without a LOGFONT of the caller, the dialog's own holds the font.
    CFontDialog own;
    // The pointer leads into the object itself, so it is valid just as long as this dialog stays
    // in place.
    EXPECT_EQ(&own.m_lf, own.m_cf.lpLogFont);
    EXPECT_FALSE(own.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);
}

TEST(FontConversionTest, FaceNamesCrossTheWideApiWholeCharactersOnly)
{
    // LF_FACESIZE is 32, counted in bytes for the GBK form. Fifteen Chinese characters take 30 and
    // the zero makes 31; the one byte left cannot hold another character. With the leading "a" it
    // is 1 + 30 + 1 = 32, an exact fit.
    const struct
    {
        const wchar_t* pszWide;
        const char* pszGbk;
    } kCases[] = {
        {L"宋体", "宋体"},
        {L"MS Sans Serif", "MS Sans Serif"},
        // 20 Chinese characters: 15 fit the 32 bytes with the zero.
        {L"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五"},
        // An odd start: the character that would be cut goes entirely.
        {L"a一二三四五六七八九十一二三四五六七八九十", "a一二三四五六七八九十一二三四五"},
    };
    for (const auto& testCase : kCases)
    {
        LOGFONTW lfW;
        memset(&lfW, 0, sizeof(lfW));
        lfW.lfHeight = -13;
        lfW.lfWeight = FW_BOLD;
        lfW.lfCharSet = GB2312_CHARSET;
        // Copying one less than the array size leaves the last element zero from the memset, so
        // the wide name is always terminated.
        wcsncpy(lfW.lfFaceName, testCase.pszWide, LF_FACESIZE - 1);
        LOGFONTA lf;
        // The non-zero filling shows a field or a terminator that the conversion fails to write;
        // zeroed memory would hide it.
        memset(&lf, 0x55, sizeof(lf));
        AfxLogFontFromWide(lfW, &lf);
        EXPECT_STREQ(testCase.pszGbk, lf.lfFaceName);
        EXPECT_EQ(-13, lf.lfHeight);
        EXPECT_EQ(FW_BOLD, lf.lfWeight);
        EXPECT_EQ(GB2312_CHARSET, lf.lfCharSet);
        LOGFONTW back;
        AfxLogFontToWide(lf, &back);
        // The way back is compared with the shortened GBK name, since the characters cut off on
        // the way there cannot return.
        EXPECT_EQ(AfxGbkToWide(testCase.pszGbk), std::wstring(back.lfFaceName));
        EXPECT_EQ(-13, back.lfHeight);
    }
}

// ---- Print and page setup dialogs ---------------------------------------------------------

TEST_F(CommonDialogTest, PrintDialogDefaultsAskTheAnswererWhetherThereIsAPrinter)
{
    CPrintDialog dialog(FALSE);
    // GetDefaults needs PD_RETURNDEFAULT during the call only. If the flag stayed set, a later
    // DoModal would return the defaults without showing a dialog. The flags are therefore noted
    // before, inside and after the call.
    DWORD dwFlagsBefore = dialog.m_pd.Flags;
    EXPECT_TRUE(dwFlagsBefore & PD_RETURNDC);
    DWORD dwFlagsSeen = 0;
    m_worker.fn = [&](CWnd*, LPCTSTR, INT_PTR* pnResult) -> BOOL
    {
        dwFlagsSeen = dialog.m_pd.Flags;
        *pnResult = IDCANCEL;
        return TRUE;
    };
    EXPECT_FALSE(dialog.GetDefaults());
    EXPECT_TRUE(dwFlagsSeen & PD_RETURNDEFAULT);
    EXPECT_EQ(dwFlagsBefore, dialog.m_pd.Flags);

    // A printer: device names as the system gives them.
    m_worker.fn = [&](CWnd*, LPCTSTR, INT_PTR* pnResult) -> BOOL
    {
        const char szDriver[] = "winspool", szDevice[] = "Office Laser", szPort[] = "LPT1:";
        // The block is the header followed by three zero-terminated strings, and the offsets count
        // from its start. With an 8-byte header the driver is at 8, the device at 8 + 9 = 17, the
        // port at 17 + 13 = 30, and the total is 36.
        size_t cb = sizeof(DEVNAMES) + sizeof(szDriver) + sizeof(szDevice) + sizeof(szPort);
        // DEVNAMES travels as a movable global handle, so it must be locked to get an address and
        // unlocked again before the dialog reads it.
        HGLOBAL hNames = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
        BYTE* p = static_cast<BYTE*>(::GlobalLock(hNames));
        DEVNAMES* pNames = reinterpret_cast<DEVNAMES*>(p);
        pNames->wDriverOffset = sizeof(DEVNAMES);
        pNames->wDeviceOffset = (WORD)(pNames->wDriverOffset + sizeof(szDriver));
        pNames->wOutputOffset = (WORD)(pNames->wDeviceOffset + sizeof(szDevice));
        memcpy(p + pNames->wDriverOffset, szDriver, sizeof(szDriver));
        memcpy(p + pNames->wDeviceOffset, szDevice, sizeof(szDevice));
        memcpy(p + pNames->wOutputOffset, szPort, sizeof(szPort));
        ::GlobalUnlock(hNames);
        dialog.m_pd.hDevNames = hNames;
        *pnResult = IDOK;
        return TRUE;
    };
    EXPECT_TRUE(dialog.GetDefaults());
    EXPECT_STREQ("winspool", dialog.GetDriverName());
    EXPECT_STREQ("Office Laser", dialog.GetDeviceName());
    EXPECT_STREQ("LPT1:", dialog.GetPortName());

    // The page range the user chose.
    m_worker.fn = [&](CWnd*, LPCTSTR, INT_PTR* pnResult) -> BOOL
    {
        // PD_ALLPAGES is zero, so it is the added PD_PAGENUMS that turns the answer of PrintAll
        // and PrintRange.
        dialog.m_pd.Flags = (dialog.m_pd.Flags & ~PD_ALLPAGES) | PD_PAGENUMS;
        dialog.m_pd.nFromPage = 2;
        dialog.m_pd.nToPage = 5;
        dialog.m_pd.nCopies = 3;
        *pnResult = IDOK;
        return TRUE;
    };
    EXPECT_TRUE(dialog.PrintAll());
    // Without PD_PAGENUMS there is no page range, and -1 says so.
    EXPECT_EQ(-1, dialog.GetFromPage());
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(dialog.PrintRange());
    EXPECT_FALSE(dialog.PrintAll());
    EXPECT_EQ(2, dialog.GetFromPage());
    EXPECT_EQ(5, dialog.GetToPage());
    EXPECT_EQ(3, dialog.GetCopies());
    // PD_RETURNDC is set, but the answer put no device context into the structure, so there is
    // none to return.
    EXPECT_EQ(NULL, dialog.GetPrinterDC());
}

TEST_F(CommonDialogTest, PageSetupDialogGivesTheMarginsTheUserSet)
{
    // The flag fixes the unit of all sizes below: 21000 by 29700 hundredths of a millimetre is 210
    // by 297 mm, an A4 sheet, and a margin of 1200 is 12 mm.
    CPageSetupDialog dialog(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    AnswerOk<CPageSetupDialog>(
        [](CPageSetupDialog* p)
        {
            p->m_psd.ptPaperSize.x = 21000;
            p->m_psd.ptPaperSize.y = 29700;
            // The order is left, top, right, bottom. Unequal values across and down would reveal
            // swapped sides.
            p->m_psd.rtMargin = {1200, 1600, 1200, 1600};
            p->m_psd.rtMinMargin = {500, 500, 500, 500};
        });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(CSize(21000, 29700), dialog.GetPaperSize());
    CRect rectMargins, rectMin;
    dialog.GetMargins(&rectMargins, &rectMin);
    EXPECT_EQ(CRect(1200, 1600, 1200, 1600), rectMargins);
    EXPECT_EQ(CRect(500, 500, 500, 500), rectMin);
    // The answer named no device, so there is no printer to create a context for.
    EXPECT_EQ(NULL, dialog.CreatePrinterDC());
}

namespace
{
// A DEVNAMES block of driver, device and port; nDeviceOffset non-zero puts
// the device's offset there instead (a damaged block).
HGLOBAL MakeDevNames(const char* pszDriver, const char* pszDevice, const char* pszPort, WORD nDeviceOffset = 0)
{
    // The lengths include the closing zeros, because the strings are copied with them and the next
    // offset starts right behind.
    size_t nDriver = strlen(pszDriver) + 1, nDevice = strlen(pszDevice) + 1, nPort = strlen(pszPort) + 1;
    HGLOBAL hNames = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + nDriver + nDevice + nPort);
    BYTE* p = static_cast<BYTE*>(::GlobalLock(hNames));
    DEVNAMES* pNames = reinterpret_cast<DEVNAMES*>(p);
    pNames->wDriverOffset = sizeof(DEVNAMES);
    pNames->wDeviceOffset = (WORD)(pNames->wDriverOffset + nDriver);
    pNames->wOutputOffset = (WORD)(pNames->wDeviceOffset + nDevice);
    memcpy(p + pNames->wDriverOffset, pszDriver, nDriver);
    memcpy(p + pNames->wDeviceOffset, pszDevice, nDevice);
    memcpy(p + pNames->wOutputOffset, pszPort, nPort);
    // The offset is replaced after all strings are in place, so the driver and the port keep
    // correct offsets and the device alone is out of reach.
    if (nDeviceOffset != 0)
        pNames->wDeviceOffset = nDeviceOffset;
    ::GlobalUnlock(hNames);
    return hNames;
}
} // namespace

TEST(PageSetupDialogTest, PrinterNamesComeFromTheDeviceNamesWithinTheirBlock)
{
    struct Case
    {
        WORD nDeviceOffset;
        const char* pszDevice;
    };
    // Zero keeps the true offset. The block asks for 8 + 9 + 17 + 6 = 40 bytes, so 0xFFF0, or
    // 65520, lies far behind its end.
    const Case cases[] = {
        {0, "办公室激光打印机"}, {0xFFF0, ""}, // an offset past the block reads nothing
    };
    for (const Case& c : cases)
    {
        CPageSetupDialog dialog;
        dialog.m_psd.hDevNames = MakeDevNames("winspool", "办公室激光打印机", "LPT1:", c.nDeviceOffset);
        EXPECT_STREQ("winspool", dialog.GetDriverName()) << c.nDeviceOffset;
        EXPECT_STREQ(c.pszDevice, dialog.GetDeviceName()) << c.nDeviceOffset;
        // Each offset is judged on its own: a bad device offset must not cost the names of the
        // driver and the port.
        EXPECT_STREQ("LPT1:", dialog.GetPortName()) << c.nDeviceOffset;
    }
    CPageSetupDialog empty;
    // With no DEVNAMES at all the name is an empty string, not NULL.
    EXPECT_STREQ("", empty.GetDeviceName());
}

// ---- Real system dialogs, ended from their own initialisation -------------------------------

namespace
{

// Confirms itself as soon as it is initialised, so the test needs no user. It also notes whether
// m_hWnd was a real window by then, which can only be seen while the dialog is open.
class CQuickColorDialog : public CColorDialog
{
public:
    using CColorDialog::CColorDialog;
    BOOL m_bInitSawWindow = FALSE;
    BOOL OnInitDialog() override
    {
        BOOL bResult = CColorDialog::OnInitDialog();
        m_bInitSawWindow = m_hWnd != NULL && ::IsWindow(m_hWnd);
        // The click is posted, not sent, so that it is handled after OnInitDialog has returned and
        // the dialog is complete.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, IDOK));
        return bResult;
    }
};

class CCaptionFontTestDialog : public CFontDialog
{
public:
    using CFontDialog::CFontDialog;
    std::wstring m_strCaption;
    BOOL OnInitDialog() override
    {
        BOOL bResult = CFontDialog::OnInitDialog();
        // The caption goes in as GBK and is read back as UTF-16 below, so a wrong conversion on
        // the way to the window shows up in the comparison.
        SetWindowText("设置价量表字体");
        m_strCaption = WindowTextW(m_hWnd);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, IDOK));
        return bResult;
    }
};

// Types a name into the real save dialog and confirms it.
class CQuickSaveDialog : public CFileDialog
{
public:
    // The default extension matters here: the typed name has none, and the dialog has to add
    // ".txt".
    CQuickSaveDialog() : CFileDialog(FALSE, "txt", NULL, OFN_HIDEREADONLY, "文本文件 (*.txt)|*.txt||") {}
    CString m_strName;
    std::wstring m_strFolderSeen;
    int m_nInitDone = 0;
    // In an Explorer-style dialog m_hWnd is the child window made for the hook. The real dialog
    // with its OK button is the parent, so the posted command goes there.
    void OnInitDone() override
    {
        ++m_nInitDone;
        // The name field is an edit or a combo box depending on the style of the system dialog, so
        // both control ids get the text.
        SetControlText(edt1, m_strName);
        SetControlText(cmb13, m_strName);
        ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    BOOL OnFileNameOK() override
    {
        // The folder is asked for now because the dialog's window is gone once DoModal returns.
        // Returning FALSE accepts the name and lets the dialog close.
        m_strFolderSeen = AfxGbkToWide(GetFolderPath());
        return FALSE;
    }
};

} // namespace

TEST(CommonDialogSystemTest, RealSaveDialogGivesTheChineseNameTypedIntoIt)
{
    // If an answerer were still installed, DoModal would not open a system dialog and the test
    // would prove nothing.
    ASSERT_EQ(nullptr, AfxGetModalAnswerer());
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    // GetTempPathW returns a path ending with a backslash, so the name is appended directly. The
    // process id keeps runs at the same time apart, and a folder left by an earlier run is
    // accepted below.
    std::wstring strFolder = std::wstring(szTemp) + L"导出测试_" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(strFolder.c_str(), NULL) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    std::string strFolderGbk = AfxWideToGbk(strFolder.c_str());
    {
        // The watchdog must not have fired, so that the IDOK comes from the posted command. The
        // inner block ends the dialog before the folder is removed.
        CModalWatchdog watchdog(15000);
        CQuickSaveDialog dialog;
        dialog.m_strName = "结帐单_乗";
        // The structure keeps a bare pointer, so strFolderGbk has to live until DoModal has
        // returned.
        dialog.m_ofn.lpstrInitialDir = strFolderGbk.c_str();
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_FALSE(watchdog.Fired());
        EXPECT_EQ(1, dialog.m_nInitDone);
        // A save dialog reports a path without creating the file, so the folder is still empty and
        // can be removed. The "乗" before the dot checks that its second byte is not taken for a
        // separator in a path from the system.
        EXPECT_STREQ((strFolderGbk + "\\结帐单_乗.txt").c_str(), dialog.GetPathName());
        EXPECT_STREQ("结帐单_乗.txt", dialog.GetFileName());
        EXPECT_STREQ("txt", dialog.GetFileExt());
        EXPECT_STREQ("结帐单_乗", dialog.GetFileTitle());
        EXPECT_EQ(strFolder, dialog.m_strFolderSeen);
    }
    ::RemoveDirectoryW(strFolder.c_str());
}

TEST(CommonDialogSystemTest, RealColourDialogIsAttachedToItsObjectAndReturnsItsColour)
{
    ASSERT_EQ(nullptr, AfxGetModalAnswerer());
    CModalWatchdog watchdog(15000);
    CQuickColorDialog dialog(RGB(1, 1, 1), CC_FULLOPEN);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(dialog.m_bInitSawWindow);
    // Confirmed at once: the colour it started with.
    EXPECT_EQ(RGB(1, 1, 1), dialog.GetColor());
    // The object has let go of its window by the time DoModal returns.
    EXPECT_EQ(NULL, dialog.GetSafeHwnd());
}

TEST(CommonDialogSystemTest, RealFontDialogTakesItsCaptionAndGivesTheFaceInGbk)
{
    ASSERT_EQ(nullptr, AfxGetModalAnswerer());
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    CModalWatchdog watchdog(15000);
    // The dialog works directly on lf, so the face checked at the end is read from the caller's
    // structure.
    CCaptionFontTestDialog dialog(&lf, CF_SCREENFONTS);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(L"设置价量表字体", dialog.m_strCaption);
    // The face the dialog gave back, in GBK, is a face of the system.
    EXPECT_NE('\0', lf.lfFaceName[0]);
    // The exact size depends on the resolution of the screen, so the test asks just for a positive
    // one.
    EXPECT_GT(dialog.GetSize(), 0);
}
