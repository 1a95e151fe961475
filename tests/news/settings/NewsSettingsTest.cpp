// The news pane's display settings: the stream (by hand, older forms, page
// versions), the style file and the presets, the colour, font, spacing,
// row-colour and prefix commands, and the pane's small dialogs.
#include "NewsSettingsSupport.h"

#include "Clock.h"
#include "CaptionFontDialog.h"
#include "ColorDialog.h"
#include "Dc.h"
#include "Menu.h"
#include "MenusIds.h"
#include "NewsServices.h"
#include "NewsDialogs.h"
#include "NewsIds.h"
#include "SafeFile.h"

using namespace newstest;

namespace
{
// Compares height, weight and face alone. A difference in width, slant, character set or quality
// goes unnoticed, so tests that need those fields look at them directly.
bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && strcmp(a.lfFaceName, b.lfFaceName) == 0;
}

// Asks the list's font object for its description, so the answer is the font the list really holds
// and not a value the pane merely read from a stream.
LOGFONT TitleFontOf(CNewsPane* pPane)
{
    LOGFONT lf;
    pPane->GetTitleList().m_fontTitle.GetLogFont(&lf);
    return lf;
}

class NewsSettingsTest : public NewsSettingsFixture
{
};
} // namespace

// Goes round once in full: hand-built bytes to the style file, the file into a pane, each value
// checked through the pane and its list, then the pane written back and compared with a stream
// built from the same values.
TEST_F(NewsSettingsTest, StreamIsWrittenAsTheTableSaysAndReadsBackFieldForField)
{
    StreamValues v;
    // The list background follows the even rows when a stream is applied.
    v.crColors[3] = v.crEven;
    const std::string golden = BuildStream(v);
    // 408 bytes of fixed items, then the two texts with their one-byte lengths.
    EXPECT_EQ(golden.size(), 408u + 1 + v.strCode.size() + 1 + v.strCaption.size());
    ASSERT_TRUE(testsupport::WriteWholeFile(StylePath(), golden));

    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->SerializeStyleFile(TRUE, StylePath().c_str(), TRUE, FALSE);
    EXPECT_EQ(pPane->GetQueryIndex(), v.nQueryIndex);
    EXPECT_STREQ(pPane->GetExpression(), v.strExpression.c_str());
    EXPECT_STREQ(pPane->GetKeyword(), v.strKeyword.c_str());
    EXPECT_STREQ(pPane->GetCode(), v.strCode.c_str());
    EXPECT_STREQ(pPane->GetCaption(), v.strCaption.c_str());
    EXPECT_TRUE(pPane->IsQueryCaption());
    // Loading brings in a query but not its titles, so the pane has to note that the query is
    // still to be run.
    EXPECT_TRUE(pPane->IsRequeryPending());
    EXPECT_TRUE(SameFont(pPane->GetTextFont(), v.lfText));
    EXPECT_TRUE(SameFont(pPane->GetHeaderFont(), v.lfHeader));
    EXPECT_TRUE(SameFont(TitleFontOf(pPane), v.lfTitle));
    EXPECT_EQ(pPane->GetTextBackColor(), v.crTextBack);
    EXPECT_EQ(pPane->GetTextForeColor(), v.crTextFore);
    EXPECT_EQ(pPane->GetHeaderTextColor(), v.crHeaderText);
    EXPECT_EQ(pPane->GetHeaderBackColor(), v.crHeaderBack);
    CNewsTitleList& list = pPane->GetTitleList();
    EXPECT_EQ(list.m_crText, v.crColors[0]);
    EXPECT_EQ(list.m_crImportantToday, v.crColors[1]);
    EXPECT_EQ(list.m_crImportantOlder, v.crColors[2]);
    // The background has its own place in the stream, yet the list shows the even-row colour. That
    // is why the test makes the two equal before building the stream; otherwise the rewritten
    // bytes could not match.
    EXPECT_EQ(list.m_crBack, v.crEven);
    EXPECT_EQ(list.GetEvenRowColor(), v.crEven);
    EXPECT_EQ(list.GetOddRowColor(), v.crOdd);
    EXPECT_EQ(list.GetLineSpace(), v.nLineSpace);
    EXPECT_EQ(list.m_bShowDate, v.bShowDate);
    EXPECT_EQ(list.m_bShowTime, v.bShowTime);

    // Written again: the same bytes (the title font as the list's font describes it).
    StreamValues w = v;
    w.lfTitle = TitleFontOf(pPane);
    const size_t nFace = strnlen(w.lfTitle.lfFaceName, LF_FACESIZE);
    // The bytes behind the face name's end are whatever GetLogFont left there. They are cleared
    // because the whole streams are compared, not just the names.
    memset(w.lfTitle.lfFaceName + nFace, 0, LF_FACESIZE - nFace);
    EXPECT_EQ(WritePaneStream(*pPane), BuildStream(w));
}

// Builds the same values in eight layouts and reads each into a new pane without a window, so the
// results are found in GetReadStyle. What the layout leaves out must come from the pane's former
// values, from the background or from a fixed default, depending on the case.
TEST_F(NewsSettingsTest, OlderStreamsAndPageVersionsAreReadByTheirLayout)
{
    StreamValues v;
    const COLORREF crBack = v.crColors[3];
    // Page versions 3 and 4 carry spacing, row colours and header colours. Versions 0, 1 and 2
    // lack them and paint both rows in the background colour; version 5 lacks them too but leaves
    // the rows as the pane had them.
    struct Case
    {
        const char* pszName;
        bool bVersion; // the stream begins with the format version 1
        bool bMarker;  // the marker 255 (with date and time)
        int nPageVersion;
        bool bRowsRead;     // spacing and rows come from the stream
        bool bRowsFromBack; // both rows take the background
        bool bDroppedByte;  // version 1: one byte after the caption
    } cases[] = {
        {"version 3", true, true, 3, true, false, false},   {"version 4", true, true, 4, true, false, false},
        {"version 0", true, true, 0, false, true, false},   {"version 1", true, true, 1, false, true, true},
        {"version 2", true, true, 2, false, true, false},   {"version 5", true, true, 5, false, false, false},
        {"no format version", false, true, 3, true, false, false},
        {"no format version, no marker", false, false, 3, true, false, false},
    };
    for (const Case& c : cases)
    {
        StreamBuilder b;
        // The first number tells the layouts apart: 1 followed by 255, 255 alone, or the query
        // index straight away. The index used here is 2, so it cannot be taken for either of the
        // others.
        if (c.bVersion)
            b.Int(1);
        if (c.bMarker)
            b.Int(255);
        b.Int(v.nQueryIndex);
        b.Font(v.lfTitle);
        b.Font(v.lfText);
        for (COLORREF cr : v.crColors)
            b.Int((int)cr);
        b.Int((int)v.crTextBack);
        b.Int((int)v.crTextFore);
        b.Field(v.strExpression.c_str(), 80);
        b.Field(v.strKeyword.c_str(), 80);
        b.Text(v.strCode);
        b.Int(v.bQueryCaption);
        b.Text(v.strCaption);
        if (c.bMarker)
        {
            b.Int(v.bShowDate);
            b.Int(v.bShowTime);
        }
        if (c.bRowsRead)
        {
            b.Int(v.nLineSpace);
            b.Int((int)v.crEven);
            b.Int((int)v.crOdd);
            b.Int((int)v.crHeaderText);
            b.Int((int)v.crHeaderBack);
        }
        // The extra byte stands between the date and time flags and the header font. A reader that
        // did not skip it would take the header font from one byte too early, and the font check
        // at the end would fail.
        if (c.bDroppedByte)
            b.Byte('\x7F');
        if (c.bVersion)
            b.Font(v.lfHeader);

        CNewsPane pane;
        // before is a copy, while r below refers to the pane's live values. With a reference here
        // as well, the comparisons for items missing from the stream would compare a value with
        // itself.
        const NewsStyleValues before = pane.GetReadStyle();
        ASSERT_TRUE(ReadPaneStream(pane, b.s, c.nPageVersion)) << c.pszName;
        const NewsStyleValues& r = pane.GetReadStyle();
        EXPECT_EQ(pane.GetQueryIndex(), v.nQueryIndex) << c.pszName;
        EXPECT_STREQ(pane.GetCaption(), v.strCaption.c_str()) << c.pszName;
        EXPECT_TRUE(SameFont(r.lfTitle, v.lfTitle)) << c.pszName;
        EXPECT_EQ(r.crBack, crBack) << c.pszName;
        EXPECT_EQ(r.bShowDate, c.bMarker ? v.bShowDate : before.bShowDate) << c.pszName;
        EXPECT_EQ(r.bShowTime, c.bMarker ? v.bShowTime : before.bShowTime) << c.pszName;
        if (c.bRowsRead)
        {
            EXPECT_EQ(r.nLineSpace, v.nLineSpace) << c.pszName;
            EXPECT_EQ(r.crEvenRow, v.crEven) << c.pszName;
            EXPECT_EQ(r.crOddRow, v.crOdd) << c.pszName;
            EXPECT_EQ(pane.GetHeaderTextColor(), v.crHeaderText) << c.pszName;
            EXPECT_EQ(pane.GetHeaderBackColor(), v.crHeaderBack) << c.pszName;
        }
        else
        {
            EXPECT_EQ(r.nLineSpace, before.nLineSpace) << c.pszName;
            EXPECT_EQ(r.crEvenRow, c.bRowsFromBack ? crBack : before.crEvenRow) << c.pszName;
            EXPECT_EQ(r.crOddRow, c.bRowsFromBack ? crBack : before.crOddRow) << c.pszName;
            // With no header colours in the stream, the header is yellow on black, whatever the
            // case says about the rows.
            EXPECT_EQ(pane.GetHeaderTextColor(), RGB(255, 255, 0)) << c.pszName;
            EXPECT_EQ(pane.GetHeaderBackColor(), 0u) << c.pszName;
        }
        // Without the format version the header takes the title font.
        EXPECT_TRUE(SameFont(pane.GetHeaderFont(), c.bVersion ? v.lfHeader : v.lfTitle)) << c.pszName;
    }
}

// Reads two streams into one pane. The first shows that the caption of a query by date is
// replaced, as the stream has no place for the days; the second shows that a kept query survives a
// read that still takes the display settings.
TEST_F(NewsSettingsTest, CaptionByDateBecomesAllNewsAndAKeptQueryStays)
{
    StreamValues v;
    v.strCaption = "按时间查询";
    CNewsPane pane;
    ASSERT_TRUE(ReadPaneStream(pane, BuildStream(v), 3));
    EXPECT_STREQ(pane.GetCaption(), "所有新闻");

    // With the query kept: the five query items are read past, the flag is consumed.
    StreamValues other;
    other.nQueryIndex = 7;
    other.strExpression = "QH";
    other.strKeyword = "铜";
    other.strCaption = "别的";
    other.bShowDate = 0;
    // The flag holds for one successful read. The query items must still be consumed from the
    // stream, or what follows them would be read from the wrong place; the date flag changing from
    // 1 to 0 shows that it was not.
    pane.SetKeepQuery(TRUE);
    ASSERT_TRUE(ReadPaneStream(pane, BuildStream(other), 3));
    EXPECT_FALSE(pane.IsKeepQuery());
    EXPECT_EQ(pane.GetQueryIndex(), v.nQueryIndex);
    EXPECT_STREQ(pane.GetExpression(), v.strExpression.c_str());
    EXPECT_STREQ(pane.GetCaption(), "所有新闻");
    EXPECT_EQ(pane.GetReadStyle().bShowDate, 0);
}

// A read has to succeed as a whole before anything reaches the pane. The full stream written
// before the damage is the measure, so a single value applied too early shows up as a difference.
TEST_F(NewsSettingsTest, DamagedStyleFileChangesNothing)
{
    StreamValues v;
    v.crColors[3] = v.crEven;
    std::string golden = BuildStream(v);
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->RunDialogQuery("CJ", "原油", "");
    const std::string before = WritePaneStream(*pPane);
    // The cuts fall at an empty file, after the format version, after the query index, inside the
    // expression field (156 to 235), inside the caption, and one byte before the end of the header
    // font. In the last case all but one byte could be read, and still nothing may change.
    for (size_t nCut : {size_t(0), size_t(4), size_t(12), size_t(200), size_t(330), golden.size() - 1})
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(StylePath(), golden.substr(0, nCut)));
        pPane->SetKeepQuery(TRUE);
        pPane->SerializeStyleFile(TRUE, StylePath().c_str(), TRUE, FALSE);
        EXPECT_EQ(WritePaneStream(*pPane), before) << nCut;
        // A failed read must not use up the keep flag, as a successful one does, or the next good
        // read would replace the pane's query.
        EXPECT_TRUE(pPane->IsKeepQuery()) << nCut;
    }
    // A missing file: nothing either.
    ::DeleteFileA(StylePath().c_str());
    pPane->SerializeStyleFile(TRUE, StylePath().c_str(), TRUE, FALSE);
    EXPECT_EQ(WritePaneStream(*pPane), before);

    // Texts without their zero end within their fields.
    std::string unterminated = golden;
    // The offsets follow from the layout: three numbers (12), two fonts (120) and six colours (24)
    // put the expression at 156, and 80 bytes later the keyword at 236. In a LOGFONT the face name
    // starts at byte 28, after five longs and eight single bytes.
    memset(&unterminated[156], 'A', 80);
    memset(&unterminated[236], 'B', 80);
    memset(&unterminated[12 + 28], 'C', 32); // the title font's face
    // With the query kept, the expression and keyword would be read past and the lengths below
    // would say nothing.
    pPane->SetKeepQuery(FALSE);
    ASSERT_TRUE(ReadPaneStream(*pPane, unterminated, 3));
    // The last byte of each field becomes the zero end, so 80 letters leave 79 and the 32 of the
    // face name leave 31.
    EXPECT_EQ(strlen(pPane->GetExpression()), 79u);
    EXPECT_EQ(strlen(pPane->GetKeyword()), 79u);
    EXPECT_EQ(strlen(pPane->GetReadStyle().lfTitle.lfFaceName), 31u);
}

// A font field far out of bounds (as a damaged newsstyles.dis had them) made a
// font whose painting did not return: such a font is not made, the pane keeps
// the one it has and takes the rest of the file.
TEST_F(NewsSettingsTest, AStoredFontOutOfBoundsKeepsThePanesFontAndTheRestIsTaken)
{
    LOGFONT lfDefaultTitle, lfDefaultText, lfDefaultHeader;
    {
        // Taken before any style file exists, so these are the built-in fonts. The pane stores a
        // style file when it goes, which the first round below overwrites.
        CNewsPane fresh;
        lfDefaultTitle = TitleFontOf(&fresh);
        lfDefaultText = fresh.GetTextFont();
        lfDefaultHeader = fresh.GetHeaderFont();
    }
    struct Damage
    {
        // Each entry spoils one field, and each is tried on the title, text and header font in
        // turn. That makes 18 rounds, so a limit missing for one field or one font is named by the
        // trace.
        const char* pszName;
        void (*apply)(LOGFONT&);
    } damages[] = {
        {"height", [](LOGFONT& lf) { lf.lfHeight = -55564; }},
        {"positive height", [](LOGFONT& lf) { lf.lfHeight = 0x7FFFFFFF; }},
        {"width", [](LOGFONT& lf) { lf.lfWidth = -939524096; }},
        {"escapement", [](LOGFONT& lf) { lf.lfEscapement = 1 << 30; }},
        {"orientation", [](LOGFONT& lf) { lf.lfOrientation = -(1 << 30); }},
        {"weight", [](LOGFONT& lf) { lf.lfWeight = 70000; }},
    };
    enum Slot
    {
        title,
        text,
        header
    };
    for (const Damage& damage : damages)
        for (Slot slot : {title, text, header})
        {
            SCOPED_TRACE(std::string(damage.pszName) + " of font " + std::to_string((int)slot));
            StreamValues v;
            v.crColors[3] = v.crEven;
            damage.apply(slot == title ? v.lfTitle : slot == text ? v.lfText : v.lfHeader);
            ASSERT_TRUE(testsupport::WriteWholeFile(StylePath(), BuildStream(v)));
            // A new pane for each round, since a pane that had already taken a good font would
            // keep that one instead of the default. The earlier panes stay until TearDown.
            CNewsPane* pPane = MakePane();
            ASSERT_NE(pPane, nullptr);
            // Forces the paint now instead of waiting for a message loop, because painting is
            // where a bad font would do its harm.
            pPane->UpdateWindow();
            EXPECT_TRUE(SameFont(TitleFontOf(pPane), slot == title ? lfDefaultTitle : v.lfTitle));
            EXPECT_TRUE(SameFont(pPane->GetTextFont(), slot == text ? lfDefaultText : v.lfText));
            EXPECT_TRUE(SameFont(pPane->GetHeaderFont(), slot == header ? lfDefaultHeader : v.lfHeader));
            // Everything else of the file is the pane's.
            EXPECT_EQ(pPane->GetTitleList().m_crText, v.crColors[0]);
            EXPECT_STREQ(pPane->GetExpression(), v.strExpression.c_str());
            EXPECT_EQ(pPane->GetTitleList().GetLineSpace(), v.nLineSpace);
            EXPECT_EQ(pPane->GetHeaderBackColor(), v.crHeaderBack);
        }
}

// Checks the three stages of a pane's settings: the built-in values when there is no file, the
// file written when a pane is destroyed, and that file's values in the next pane.
TEST_F(NewsSettingsTest, DefaultsThenTheStyleFileAndEveryPaneStoresItWhenItGoes)
{
    {
        CNewsPane fresh;
        const CNewsTitleList& list = fresh.GetTitleList();
        const LOGFONT lf = TitleFontOf(&fresh);
        EXPECT_EQ(lf.lfHeight, -13);
        EXPECT_EQ(lf.lfWeight, 400);
        // In GDI terms 0x22 is VARIABLE_PITCH (2) together with FF_SWISS (0x20).
        EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(list.m_crText, RGB(255, 255, 255));
        EXPECT_EQ(list.m_crImportantToday, RGB(255, 0, 0));
        EXPECT_EQ(list.m_crImportantOlder, RGB(0, 128, 0));
        EXPECT_EQ(list.m_crBack, 0u);
        EXPECT_EQ(fresh.GetTextBackColor(), 0u);
        EXPECT_EQ(fresh.GetTextForeColor(), RGB(255, 255, 255));
        EXPECT_EQ(list.GetLineSpace(), 0);
        EXPECT_EQ(list.m_bShowDate, 0);
        EXPECT_EQ(list.m_bShowTime, 0);
        EXPECT_STREQ(fresh.GetTextFont().lfFaceName, "Courier New");
        EXPECT_EQ(fresh.GetTextFont().lfQuality, PROOF_QUALITY);
        EXPECT_LT(fresh.GetTextFont().lfHeight, 0);
        // The destructor stores the style file.
        EXPECT_FALSE(Gf_FileExists(StylePath().c_str()));
    }
    EXPECT_TRUE(Gf_FileExists(StylePath().c_str()));

    // Replaces the file that the destructor has just stored, so the values found in the new pane
    // can come from here alone.
    StreamValues v;
    v.crColors[3] = v.crEven;
    ASSERT_TRUE(testsupport::WriteWholeFile(StylePath(), BuildStream(v)));
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    // A new pane starts with the settings and the query of the file.
    EXPECT_EQ(pPane->GetTitleList().m_crText, v.crColors[0]);
    EXPECT_STREQ(pPane->GetExpression(), v.strExpression.c_str());
    EXPECT_TRUE(SameFont(TitleFontOf(pPane), v.lfTitle));
}

// A preset works in two steps: its file is copied over the style file, then each pane reads the
// style file again while keeping its query. The test follows both steps, then tries choices that
// must leave the style file and the panes alone.
TEST_F(NewsSettingsTest, PresetReplacesTheStyleFileAndPanesReadIt)
{
    // The presets shipped in the program's folder.
    const std::string strShipped = testsupport::LanguageScope::ProgramFolder() + "Data\\News\\Config\\";
    for (int k = 1; k <= 4; k++)
    {
        const std::string strName = "NewsStyle" + std::to_string(k) + ".dat";
        const std::string bytes = testsupport::ReadWholeFile(strShipped + strName);
        // Fails here with the file's name if a shipped preset is missing, instead of later through
        // two empty strings that compare equal.
        ASSERT_FALSE(bytes.empty()) << strName;
        ASSERT_TRUE(testsupport::WriteWholeFile(ConfigPath(strName.c_str()), bytes));
    }
    CNewsPane* pFirst = MakePane(CRect(0, 0, 300, 200));
    CNewsPane* pSecond = MakePane(CRect(300, 0, 600, 200));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    pFirst->RunDialogQuery("GN", "", "");
    const std::string preset3 = testsupport::ReadWholeFile(ConfigPath("NewsStyle3.dat"));

    // Colour style 4 through the hook the frame and the pane base call, then each pane.
    Gf_InstallNewsServices();
    // Installing the services fills the hook, a function pointer, so the calls below go the way of
    // code that knows nothing of the news module.
    ASSERT_EQ(ApplyNewsStylePreset, &Gf_ApplyNewsStylePreset);
    ApplyNewsStylePreset(4);
    // The preset file's number is one less than the style: style 4 takes NewsStyle3.dat, and style
    // 2 further down takes NewsStyle1.dat.
    EXPECT_EQ(testsupport::ReadWholeFile(StylePath()), preset3);
    for (CNewsPane* pPane : {pFirst, pSecond})
        static_cast<CPane*>(pPane)->SetColorStyle(4);
    for (CNewsPane* pPane : {pFirst, pSecond})
    {
        // The third preset: white paper, black titles.
        EXPECT_EQ(pPane->GetTitleList().m_crText, 0u);
        EXPECT_EQ(pPane->GetTitleList().m_crBack, RGB(255, 255, 255));
        EXPECT_EQ(pPane->GetTitleList().GetOddRowColor(), RGB(0xF0, 0xF0, 0xF0));
        // The flag was raised for the read of the preset and used up by it. If it stayed up, a
        // later read would ignore the query in its stream.
        EXPECT_FALSE(pPane->IsKeepQuery());
    }
    // The query stays the pane's own.
    EXPECT_STREQ(pFirst->GetExpression(), "GN");

    // Style 6, and a preset that is missing: the style file stays as it was.
    ApplyNewsStylePreset(6);
    EXPECT_EQ(testsupport::ReadWholeFile(StylePath()), preset3);
    ::DeleteFileA(ConfigPath("NewsStyle1.dat").c_str());
    ApplyNewsStylePreset(2);
    EXPECT_EQ(testsupport::ReadWholeFile(StylePath()), preset3);
    static_cast<CPane*>(pFirst)->SetColorStyle(6);
    EXPECT_EQ(pFirst->GetTitleList().m_crBack, RGB(255, 255, 255));
    // Every new pane reads the preset.
    CNewsPane* pThird = MakePane(CRect(0, 200, 300, 400));
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->GetTitleList().m_crBack, RGB(255, 255, 255));
}

// Runs each colour command through one answer function, which notes the colour the dialog was
// opened with and returns another. The first must be the pane's present colour, and the second
// must arrive both in the pane and in the style file.
TEST_F(NewsSettingsTest, ColourCommandsSetTheirColourAndStoreTheStyleFile)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    CNewsTitleList& list = pPane->GetTitleList();
    const COLORREF crChosen = RGB(12, 34, 56);
    // No RGB value has its top byte set, so if the first command opened no dialog, this start
    // value would give it away.
    COLORREF crOffered = 0xFFFFFFFF;
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog);
        if (pColor == nullptr)
            return FALSE;
        crOffered = pColor->m_cc.rgbResult;
        pColor->m_cc.rgbResult = crChosen;
        *pnResult = IDOK;
        return TRUE;
    };
    struct Case
    {
        UINT nID;
        std::function<COLORREF()> get;
    } cases[] = {
        {ID_NEWS_COLOR_TEXT, [&] { return list.m_crText; }},
        {ID_NEWS_COLOR_TODAY, [&] { return list.m_crImportantToday; }},
        {ID_NEWS_COLOR_OLDER, [&] { return list.m_crImportantOlder; }},
        {ID_NEWS_COLOR_BACK, [&] { return list.m_crBack; }},
        {ID_NEWS_COLOR_TEXT_BACK, [&] { return pPane->GetTextBackColor(); }},
        {ID_NEWS_COLOR_TEXT_FORE, [&] { return pPane->GetTextForeColor(); }},
        {ID_NEWS_COLOR_HEADER_TEXT, [&] { return pPane->GetHeaderTextColor(); }},
        {ID_NEWS_COLOR_HEADER_BACK, [&] { return pPane->GetHeaderBackColor(); }},
    };
    for (const Case& c : cases)
    {
        // Read before the command for comparison with the colour offered. The style file is
        // removed next, so a file found afterwards must have been stored by this very command.
        const COLORREF crBefore = c.get();
        ::DeleteFileA(StylePath().c_str());
        pPane->SendMessage(WM_COMMAND, c.nID);
        EXPECT_EQ(crOffered, crBefore) << c.nID;
        EXPECT_EQ(c.get(), crChosen) << c.nID;
        // The file holds the pane's stream.
        EXPECT_EQ(testsupport::ReadWholeFile(StylePath()), WritePaneStream(*pPane)) << c.nID;
    }
    // The background also sets both row colours.
    EXPECT_EQ(list.GetEvenRowColor(), crChosen);
    EXPECT_EQ(list.GetOddRowColor(), crChosen);

    // 33067: opens at black, stores no colour, stores the file.
    const std::string before = WritePaneStream(*pPane);
    ::DeleteFileA(StylePath().c_str());
    pPane->SendMessage(WM_COMMAND, ID_NEWS_COLOR_NONE);
    EXPECT_EQ(crOffered, 0u);
    EXPECT_EQ(WritePaneStream(*pPane), before);
    EXPECT_TRUE(Gf_FileExists(StylePath().c_str()));

    // Cancel changes nothing and stores nothing.
    m_answer = nullptr;
    ::DeleteFileA(StylePath().c_str());
    pPane->SendMessage(WM_COMMAND, ID_NEWS_COLOR_TEXT);
    EXPECT_EQ(list.m_crText, crChosen);
    EXPECT_FALSE(Gf_FileExists(StylePath().c_str()));

    // The frame's route for 21130 and 21131.
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog);
        if (pColor == nullptr)
            return FALSE;
        pColor->m_cc.rgbResult = RGB(1, 2, 3);
        *pnResult = IDOK;
        return TRUE;
    };
    // The second way to the same dialog, through the interface instead of a WM_COMMAND. The text
    // colour was RGB(12, 34, 56) until now, so RGB(1, 2, 3) proves that the call took effect.
    static_cast<INewsPaneOperations*>(pPane)->OnColorCommand(ID_NEWS_COLOR_TEXT_FORE);
    EXPECT_EQ(pPane->GetTextForeColor(), RGB(1, 2, 3));
}

// Follows three font commands through a dialog that is answered in code, then offers a font too
// large for the titles. The titles pushed first matter: the size check measures rows, and a list
// without rows could not refuse anything.
TEST_F(NewsSettingsTest, FontDialogsUseTheTemplateAndRefuseAnOversizedTitleFont)
{
    CNewsPane* pPane = MakePane(CRect(0, 0, 300, 300));
    ASSERT_NE(pPane, nullptr);
    pPane->RunDialogQuery("ALL", "", "");
    std::string strWords;
    // Forty times "WW " makes 120 characters, which wrap over several lines in a pane 300 pixels
    // wide, so the row height grows quickly with the font.
    for (int i = 0; i < 40; i++)
        strWords += "WW ";
    for (int i = 0; i < 3; i++)
        PushTitle(pPane, 100 + i, strWords.c_str());
    ASSERT_EQ(pPane->GetTitleList().GetCount(), 3);

    std::string strCaption;
    LPCTSTR lpszTemplate = nullptr;
    DWORD dwFlags = 0;
    LOGFONT lfOffered;
    LOGFONT lfChosen = MakeFont(-20, "Arial", 700);
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CCaptionFontDialog* pFont = dynamic_cast<CCaptionFontDialog*>(pDialog);
        if (pFont == nullptr)
            return FALSE;
        strCaption = pFont->GetCaption();
        lpszTemplate = pFont->m_cf.lpTemplateName;
        dwFlags = pFont->m_cf.Flags;
        // The offered font is copied out first, because the dialog's LOGFONT is overwritten with
        // the chosen one right after.
        lfOffered = *pFont->m_cf.lpLogFont;
        *pFont->m_cf.lpLogFont = lfChosen;
        *pnResult = IDOK;
        return TRUE;
    };
    // The header font.
    const LOGFONT lfHeader = pPane->GetHeaderFont();
    pPane->SendMessage(WM_COMMAND, ID_NEWS_FONT_HEADER);
    EXPECT_EQ(strCaption, "设置新闻抬头字体");
    // MAKEINTRESOURCE packs the number into the pointer, so the two pointers are compared as
    // values and no text is read through them.
    EXPECT_EQ(lpszTemplate, MAKEINTRESOURCE(1543));
    EXPECT_TRUE((dwFlags & CF_ENABLETEMPLATE) != 0);
    EXPECT_TRUE((dwFlags & CF_SCREENFONTS) != 0);
    EXPECT_TRUE(SameFont(lfOffered, lfHeader));
    EXPECT_TRUE(SameFont(pPane->GetHeaderFont(), lfChosen));

    // The title font, both commands.
    for (UINT nID : {(UINT)ID_NEWS_FONT_TITLE, (UINT)ID_NEWS_FONT_TITLE2})
    {
        // The two commands get different heights, -16 and -18; with the same font, the second
        // could do nothing and still pass.
        lfChosen = MakeFont(nID == ID_NEWS_FONT_TITLE ? -16 : -18, "Arial");
        const LOGFONT lfBefore = TitleFontOf(pPane);
        pPane->SendMessage(WM_COMMAND, nID);
        EXPECT_EQ(strCaption, "设置新闻内容字体");
        EXPECT_TRUE(SameFont(lfOffered, lfBefore));
        EXPECT_TRUE(SameFont(TitleFontOf(pPane), lfChosen));
    }
    // Not stored by these commands.
    EXPECT_FALSE(Gf_FileExists(StylePath().c_str()));

    // A font that makes a title taller than 255 pixels is refused.
    const LOGFONT lfKept = TitleFontOf(pPane);
    const int nLineHeight = pPane->GetLineHeight();
    // At 90 pixels a character, three wrapped lines already need 270 pixels, above the limit of
    // 255. Font and line height must both stay as they were, since a font put back without
    // measuring again would leave rows of the wrong height.
    lfChosen = MakeFont(-90, "Arial");
    pPane->SendMessage(WM_COMMAND, ID_NEWS_FONT_TITLE);
    EXPECT_TRUE(SameFont(TitleFontOf(pPane), lfKept));
    EXPECT_EQ(pPane->GetLineHeight(), nLineHeight);
    ASSERT_FALSE(m_recorder.m_boxes.empty());
    EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, "字体设置过大将导致页面无法正常显示,请重新设置\n建议设为宋体四号字");

    // Cancel keeps the font.
    m_answer = nullptr;
    pPane->SendMessage(WM_COMMAND, ID_NEWS_FONT_TITLE);
    EXPECT_TRUE(SameFont(TitleFontOf(pPane), lfKept));
}

// The step is 2 on the size without its sign: -13 grows to -15 and shrinks to -11, 12 grows to 14
// and shrinks to 10. Zero is handled like a negative height, so larger gives -2 and smaller gives
// 2.
TEST_F(NewsSettingsTest, FontSizeGrowsAndShrinksTheHeightsMagnitude)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    struct Case
    {
        int nHeight;
        UINT nID;
        int nExpected;
    } cases[] = {
        {-13, ID_NEWS_FONT_LARGER, -15}, {-13, ID_NEWS_FONT_SMALLER, -11}, {12, ID_NEWS_FONT_LARGER, 14},
        {12, ID_NEWS_FONT_SMALLER, 10},  {0, ID_NEWS_FONT_LARGER, -2},     {0, ID_NEWS_FONT_SMALLER, 2},
    };
    for (const Case& c : cases)
    {
        LOGFONT lf = MakeFont(c.nHeight, "Arial");
        // An MFC font object holds one handle, so the old font is deleted before another is
        // created in the same object.
        pPane->GetTitleList().m_fontTitle.DeleteObject();
        pPane->GetTitleList().m_fontTitle.CreateFontIndirect(&lf);
        pPane->SendMessage(WM_COMMAND, c.nID);
        EXPECT_EQ(TitleFontOf(pPane).lfHeight, c.nExpected) << c.nHeight << " " << c.nID;
    }
    // The list draws with the new font and the metrics follow it.
    LOGFONT lf = MakeFont(-30, "Arial");
    pPane->GetTitleList().m_fontTitle.DeleteObject();
    pPane->GetTitleList().m_fontTitle.CreateFontIndirect(&lf);
    pPane->SendMessage(WM_COMMAND, ID_NEWS_FONT_LARGER);
    // The command makes a new font, so the list window must be given the new handle; equal handles
    // show that it does not still draw with the old one.
    EXPECT_EQ(pPane->GetTitleList().GetFont()->GetSafeHandle(), pPane->GetTitleList().m_fontTitle.GetSafeHandle());
    EXPECT_GE(pPane->GetLineHeight(), 30);
}

TEST_F(NewsSettingsTest, LineSpacingIsCheckedAndRowColoursAndPrefixesStored)
{
    CNewsPane* pPane = MakePane(CRect(0, 0, 300, 300));
    ASSERT_NE(pPane, nullptr);
    pPane->RunDialogQuery("ALL", "", "");
    const std::string strLong(60, 'W');
    PushTitle(pPane, 200, "短标题");
    PushTitle(pPane, 201, (strLong + " " + strLong + " " + strLong).c_str());
    // Zero means that all rows fit with this spacing. Otherwise the result is the largest spacing
    // to suggest, which the test uses further down.
    EXPECT_EQ(pPane->CheckItemHeights(0), 0);

    int nOffered = -1;
    int nAnswer = 0;
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CNewsLineSpaceDlg* pSpace = dynamic_cast<CNewsLineSpaceDlg*>(pDialog);
        if (pSpace == nullptr)
            return FALSE;
        nOffered = pSpace->m_nLineSpace;
        // Stands for the user's typing. nAnswer is taken by reference, so the same function gives
        // 4 the first time and 100 the second.
        pSpace->m_nLineSpace = nAnswer;
        *pnResult = IDOK;
        return TRUE;
    };
    nAnswer = 4;
    pPane->SendMessage(WM_COMMAND, ID_NEWS_LINE_SPACE);
    EXPECT_EQ(nOffered, 0);
    EXPECT_EQ(pPane->GetTitleList().GetLineSpace(), 4);
    // The spacing command changes the pane but stores no file, unlike the row colours and the
    // prefixes below.
    EXPECT_FALSE(Gf_FileExists(StylePath().c_str()));

    // Too much: the suggestion in the message, nothing changes.
    nAnswer = 100;
    // The expected message is built from the pane's own suggestion, because the number depends on
    // the font's height on the machine. At least 1 is asked for, as 0 would mean that 100 fits.
    const int nSuggestion = pPane->CheckItemHeights(100);
    ASSERT_GE(nSuggestion, 1);
    pPane->SendMessage(WM_COMMAND, ID_NEWS_LINE_SPACE);
    // The dialog now opens with 4, the spacing accepted before, so the value reached the pane and
    // not just the first dialog.
    EXPECT_EQ(nOffered, 4);
    EXPECT_EQ(pPane->GetTitleList().GetLineSpace(), 4);
    ASSERT_FALSE(m_recorder.m_boxes.empty());
    const std::string strExpected = "行距设置过大将导致页面无法正常显示,请重新设置\n在现有字体下,建议行距不要大于" +
                                    std::to_string(nSuggestion);
    EXPECT_EQ(std::string(m_recorder.m_boxes.back().m_strText), strExpected);

    // Row colours: the dialog gets both rows and the text colour.
    COLORREF crText = 0;
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CNewsColorDlg* pColors = dynamic_cast<CNewsColorDlg*>(pDialog);
        if (pColors == nullptr)
            return FALSE;
        crText = pColors->m_crText;
        pColors->m_crEvenRow = RGB(10, 20, 30);
        pColors->m_crOddRow = RGB(40, 50, 60);
        *pnResult = IDOK;
        return TRUE;
    };
    pPane->SendMessage(WM_COMMAND, ID_NEWS_ROW_COLORS);
    EXPECT_EQ(crText, pPane->GetTitleList().m_crText);
    EXPECT_EQ(pPane->GetTitleList().GetEvenRowColor(), RGB(10, 20, 30));
    EXPECT_EQ(pPane->GetTitleList().GetOddRowColor(), RGB(40, 50, 60));
    EXPECT_EQ(testsupport::ReadWholeFile(StylePath()), WritePaneStream(*pPane));

    // The prefixes: toggled, stored, and checked in the menu.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_VIEW_NEWS));
    HMENU hPopup = ::GetSubMenu(menu.GetSafeHmenu(), 0);
    ASSERT_NE(hPopup, nullptr);
    for (UINT nID : {(UINT)ID_NEWS_SHOW_DATE, (UINT)ID_NEWS_SHOW_TIME})
    {
        // A reference to the list's own flag, so nFlag shows the new state after each command
        // without being read again.
        int& nFlag = nID == ID_NEWS_SHOW_DATE ? pPane->GetTitleList().m_bShowDate : pPane->GetTitleList().m_bShowTime;
        const int nBefore = nFlag;
        ::DeleteFileA(StylePath().c_str());
        pPane->SendMessage(WM_COMMAND, nID);
        EXPECT_EQ(nFlag, nBefore ? 0 : 1) << nID;
        EXPECT_EQ(testsupport::ReadWholeFile(StylePath()), WritePaneStream(*pPane)) << nID;
        // The check marks are set when a popup is about to open, so the message is sent by hand
        // before the state is read.
        pPane->SendMessage(WM_INITMENUPOPUP, (WPARAM)hPopup, 0);
        EXPECT_EQ((::GetMenuState(hPopup, nID, MF_BYCOMMAND) & MF_CHECKED) != 0, nFlag != 0) << nID;
        // Toggled back, so the menu is seen both with and without the mark and the flag ends as it
        // began.
        pPane->SendMessage(WM_COMMAND, nID);
        pPane->SendMessage(WM_INITMENUPOPUP, (WPARAM)hPopup, 0);
        EXPECT_EQ((::GetMenuState(hPopup, nID, MF_BYCOMMAND) & MF_CHECKED) != 0, nFlag != 0) << nID;
    }
}

// ---- The small dialogs --------------------------------------------------------------------------

TEST_F(NewsSettingsTest, LineSpaceDialogAcceptsZeroToHundred)
{
    // The values lie on both edges of the range: 0 and 100 are taken, -1 and 101 refused. A
    // refusal has to give one message, keep the dialog open, and leave the whole text selected
    // with the focus in the field.
    struct Case
    {
        const char* pszText;
        bool bAccepted;
    } cases[] = {{"100", true}, {"0", true}, {"101", false}, {"-1", false}};
    for (const Case& c : cases)
    {
        bool bStayed = false;
        DWORD dwSelection = 0;
        m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
            CNewsLineSpaceDlg* pSpace = dynamic_cast<CNewsLineSpaceDlg*>(pDialog);
            if (pSpace == nullptr)
                return FALSE;
            // These checks run while DoModal is under way, after the dialog has filled its
            // controls, so 7 is the value set before the call.
            EXPECT_EQ(pSpace->GetDlgItemInt(IDC_NEWS_LINE_SPACE), 7u);
            char szCaption[64] = "";
            ::GetWindowTextA(pSpace->GetSafeHwnd(), szCaption, sizeof(szCaption));
            EXPECT_STREQ(szCaption, "设置新闻标题行间距");
            pSpace->SetDlgItemText(IDC_NEWS_LINE_SPACE, c.pszText);
            pSpace->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWS_LINE_SPACE_OK, BN_CLICKED),
                                (LPARAM)pSpace->GetDlgItem(IDC_NEWS_LINE_SPACE_OK)->GetSafeHwnd());
            // After an accepted OK the window or its controls may be gone, so the field is touched
            // only if it is still there.
            if (::IsWindow(pSpace->GetSafeHwnd()) && pSpace->GetDlgItem(IDC_NEWS_LINE_SPACE) != nullptr)
            {
                dwSelection = (DWORD)::SendMessageA(pSpace->GetDlgItem(IDC_NEWS_LINE_SPACE)->GetSafeHwnd(),
                                                    EM_GETSEL, 0, 0);
                bStayed = pSpace->GetDlgItem(IDC_NEWS_LINE_SPACE)->GetSafeHwnd() == ::GetFocus();
            }
            // Only the OK button was pressed: ended by itself means accepted.
            *pnResult = pSpace->ContinueModal() ? IDCANCEL : IDOK;
            return TRUE;
        };
        CNewsLineSpaceDlg dlg(&m_host);
        dlg.m_nLineSpace = 7;
        const size_t nBoxes = m_recorder.m_boxes.size();
        const INT_PTR nResult = dlg.DoModal();
        EXPECT_EQ(nResult, c.bAccepted ? IDOK : IDCANCEL) << c.pszText;
        if (c.bAccepted)
        {
            EXPECT_EQ(dlg.m_nLineSpace, atoi(c.pszText));
            EXPECT_EQ(m_recorder.m_boxes.size(), nBoxes);
        }
        else
        {
            ASSERT_EQ(m_recorder.m_boxes.size(), nBoxes + 1) << c.pszText;
            EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, "请输入0--100之间的整数");
            EXPECT_TRUE(bStayed) << c.pszText;
            // EM_GETSEL returns the start in the low word and the end in the high word; for "101"
            // fully selected that is 0 and 3.
            EXPECT_EQ(LOWORD(dwSelection), 0) << c.pszText;
            EXPECT_EQ(HIWORD(dwSelection), strlen(c.pszText)) << c.pszText;
        }
    }
}

// Draws the preview into a bitmap in memory and reads pixels back, so neither a window nor a
// visible screen is needed.
TEST_F(NewsSettingsTest, ColourPreviewShowsSixRowsEvenFirst)
{
    CNewsColorDlg dlg(&m_host);
    dlg.m_crEvenRow = RGB(200, 0, 0);
    dlg.m_crOddRow = RGB(0, 0, 200);
    dlg.m_crText = RGB(255, 255, 255);
    CClientDC screen(NULL);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 400, 122));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    CFont font;
    LOGFONT lf = MakeFont(-12, "宋体");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* pOldFont = dc.SelectObject(&font);
    // Green is used neither for the rows nor for the text, so a green pixel afterwards is one the
    // preview did not touch.
    dc.FillSolidRect(0, 0, 400, 122, RGB(0, 255, 0));
    dlg.DrawPreview(&dc, CRect(0, 0, 400, 122));
    // (122 - 2) / 6 gives rows of 20 pixels. The first covers y = 2 to 21 and the sixth y = 102 to
    // 121, so the border is kept at the left, top and right while the rows reach the bottom.
    const int nRow = (122 - 2) / 6;
    for (int i = 0; i < 6; i++)
    {
        const COLORREF crExpected = i % 2 == 0 ? RGB(200, 0, 0) : RGB(0, 0, 200);
        // The right end of each row (beyond the text), and the 2-pixel border kept.
        EXPECT_EQ(dc.GetPixel(395, 2 + i * nRow + nRow / 2), crExpected) << i;
        EXPECT_EQ(dc.GetPixel(395, 2 + i * nRow), crExpected) << i;
        EXPECT_EQ(dc.GetPixel(395, 2 + i * nRow + nRow - 1), crExpected) << i;
    }
    EXPECT_EQ(dc.GetPixel(1, 50), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(50, 1), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(398, 50), RGB(0, 255, 0));
    // Text is written in each row: some pixels of the text colour.
    int nTextPixels = 0;
    for (int x = 2; x < 150; x++)
        for (int y = 2; y < 2 + nRow; y++)
            nTextPixels += dc.GetPixel(x, y) == RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(nTextPixels, 0);
    // The old objects go back first: GDI does not properly delete a font or bitmap that is still
    // selected, and font is destroyed before dc.
    dc.SelectObject(pOldFont);
    dc.SelectObject(pOld);
}

// The first three saved queries are not offered, and one without a name is left out of the list. A
// list position is therefore not an index into the saved queries, and m_nChosen has to give the
// index.
TEST_F(NewsSettingsTest, QuerySelectionListsTheNamedQueriesFromTheFourth)
{
    struct Case
    {
        std::vector<const char*> names;
        std::vector<std::string> listed;
        int nChoose;  // list position chosen, -1 none
        int nChosen;  // the index that comes back
    } cases[] = {
        {{}, {}, -1, -1},
        {{"一"}, {}, -1, -1},
        {{"一", "二", "三"}, {}, -1, -1},
        {{"一", "二", "三", "", "五"}, {"五"}, 0, 4},
        {{"一", "二", "三", "四", "五", "六"}, {"四", "五", "六"}, 2, 5},
    };
    for (const Case& c : cases)
    {
        FreeNewsQueries();
        for (const char* pszName : c.names)
            g_NewsQueries.Add(new CQuery(pszName, "GN", "", ""));
        std::vector<std::string> listed;
        // No case expects 99 pairs, so an answer function that was never called fails the check.
        size_t nPairs = 99;
        m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
            CNewsQuerySelDlg* pSel = dynamic_cast<CNewsQuerySelDlg*>(pDialog);
            if (pSel == nullptr)
                return FALSE;
            HWND hList = pSel->GetDlgItem(IDC_NEWS_QUERY_LIST)->GetSafeHwnd();
            const int n = (int)::SendMessageA(hList, LB_GETCOUNT, 0, 0);
            for (int i = 0; i < n; i++)
            {
                char szText[64] = "";
                ::SendMessageA(hList, LB_GETTEXT, i, (LPARAM)szText);
                listed.push_back(szText);
            }
            nPairs = pSel->GetPairs().size();
            if (n > 0)
            {
                EXPECT_EQ(::SendMessageA(hList, LB_GETCURSEL, 0, 0), 0);
            }
            ::SendMessageA(hList, LB_SETCURSEL, c.nChoose, 0);
            pSel->SendMessage(WM_COMMAND, IDOK);
            *pnResult = IDOK;
            return TRUE;
        };
        CNewsQuerySelDlg dlg(&m_host);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(listed, c.listed);
        // Pairs count the unnamed query too: with five names of which the fourth is empty, there
        // are two pairs but one list entry, and choosing it gives index 4.
        EXPECT_EQ(nPairs, c.names.size() > 3 ? c.names.size() - 3 : 0u);
        EXPECT_EQ(dlg.m_nChosen, c.nChosen);
    }
}

// Three days before 2 March is 27 February in 2027, but 28 February in 2028, which has a 29th. The
// second case would fail if months were given fixed lengths.
TEST_F(NewsSettingsTest, DateRangeStartsThreeDaysBackAndChecksItsFields)
{
    struct Case
    {
        int nYear;
        int nFromMonth, nFromDay;
    } cases[] = {{2027, 2, 27}, {2028, 2, 28}};
    for (const Case& c : cases)
    {
        // 2 March, 10:00 in Shanghai.
        SYSTEMTIME st = {};
        st.wYear = (WORD)c.nYear;
        st.wMonth = 3;
        st.wDay = 2;
        // The clock source takes UTC, and Shanghai is eight hours ahead, so hour 2 is 10:00 there.
        st.wHour = 2;
        CFixedClockSource clock(st);
        AfxSetClockSource(&clock);
        std::vector<UINT> shown;
        m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
            CNewsDateRangeDlg* pDates = dynamic_cast<CNewsDateRangeDlg*>(pDialog);
            if (pDates == nullptr)
                return FALSE;
            for (UINT nID : {IDC_NEWS_FROM_YEAR, IDC_NEWS_FROM_MONTH, IDC_NEWS_FROM_DAY, IDC_NEWS_TO_YEAR,
                             IDC_NEWS_TO_MONTH, IDC_NEWS_TO_DAY})
                shown.push_back(pDates->GetDlgItemInt(nID));
            // A first day after the last is accepted as entered.
            pDates->SetDlgItemText(IDC_NEWS_FROM_DAY, "5");
            pDates->SetDlgItemText(IDC_NEWS_FROM_MONTH, "3");
            pDates->SendMessage(WM_COMMAND, IDOK);
            *pnResult = pDates->ContinueModal() ? IDCANCEL : IDOK;
            return TRUE;
        };
        CNewsDateRangeDlg dlg(&m_host);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // clock is a local of this round, so the global source must let go of it before the round
        // ends.
        AfxSetClockSource(nullptr);
        const std::vector<UINT> expected = {(UINT)c.nYear, (UINT)c.nFromMonth, (UINT)c.nFromDay, (UINT)c.nYear, 3, 2};
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(dlg.m_nFromDate, c.nYear * 10000 + 305);
        EXPECT_EQ(dlg.m_nToDate, c.nYear * 10000 + 302);
    }
    // Out of range or not a number: one message, the dialog stays open.
    for (const char* pszDay : {"32", "0", "x"})
    {
        bool bOpen = false;
        m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
            CNewsDateRangeDlg* pDates = dynamic_cast<CNewsDateRangeDlg*>(pDialog);
            if (pDates == nullptr)
                return FALSE;
            pDates->SetDlgItemText(IDC_NEWS_TO_DAY, pszDay);
            pDates->SendMessage(WM_COMMAND, IDOK);
            // Read after OK was sent: a loop that still runs shows that the dialog refused the
            // day.
            bOpen = pDates->ContinueModal() != FALSE;
            *pnResult = IDCANCEL;
            return TRUE;
        };
        const size_t nBoxes = m_recorder.m_boxes.size();
        CNewsDateRangeDlg dlg(&m_host);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << pszDay;
        EXPECT_TRUE(bOpen) << pszDay;
        EXPECT_EQ(m_recorder.m_boxes.size(), nBoxes + 1) << pszDay;
        // A refused field must not leave a half-taken result; the last day keeps the 0 it started
        // with.
        EXPECT_EQ(dlg.m_nToDate, 0) << pszDay;
    }
}

// ---- The pane's query dialogs -------------------------------------------------------------------

TEST_F(NewsSettingsTest, SavedQueryChoiceAndQueryByDate)
{
    Gf_SetAppMode(APPMODE_ONLINE);
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    // Three queries are too few, because the choice starts at the fourth. The command then shows a
    // message instead of an empty dialog and leaves the old caption alone.
    for (const char* pszName : {"一", "二", "三"})
        g_NewsQueries.Add(new CQuery(pszName, "GN", "", ""));
    pPane->SetCaption("旧标题");
    pPane->SendMessage(WM_COMMAND, ID_NEWS_SELECT_QUERY);
    CString strTooFew;
    strTooFew.LoadString(IDS_NEWS_TOO_FEW_QUERIES);
    ASSERT_FALSE(m_recorder.m_boxes.empty());
    EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, strTooFew);
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
    EXPECT_STREQ(pPane->GetCaption(), "旧标题");

    // The fourth query has no name, so the first list entry is the fifth query and the pane must
    // end up with index 4.
    g_NewsQueries.Add(new CQuery("", "QH", "", ""));
    g_NewsQueries.Add(new CQuery("第五", "CU OR AL", "铜", "000001"));
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        if (dynamic_cast<CNewsQuerySelDlg*>(pDialog) == nullptr)
            return FALSE;
        pDialog->SendMessage(WM_COMMAND, IDOK); // the first entry is selected
        *pnResult = IDOK;
        return TRUE;
    };
    pPane->SendMessage(WM_COMMAND, ID_NEWS_SELECT_QUERY);
    EXPECT_EQ(pPane->GetQueryIndex(), 4);
    EXPECT_STREQ(pPane->GetCaption(), "第五");
    EXPECT_STREQ(pPane->GetExpression(), "CU OR AL");
    EXPECT_STREQ(pPane->GetKeyword(), "铜");
    EXPECT_STREQ(pPane->GetCode(), "000001");
    EXPECT_TRUE(pPane->IsQueryCaption());
    // The query ran (no manager: it waits as the pending query).
    EXPECT_STREQ(pPane->GetPendingQuery()->expression, "CU OR AL");
    EXPECT_STREQ(pPane->GetPendingQuery()->code, "000001");

    // All news of a date range: the first news menu entry's expression and the two days.
    m_frameService.m_entries = {{"全部新闻", "ALL"}, {"国内", "GN"}};
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CNewsDateRangeDlg* pDates = dynamic_cast<CNewsDateRangeDlg*>(pDialog);
        if (pDates == nullptr)
            return FALSE;
        pDates->SetDlgItemText(IDC_NEWS_FROM_YEAR, "2026");
        pDates->SetDlgItemText(IDC_NEWS_FROM_MONTH, "12");
        pDates->SetDlgItemText(IDC_NEWS_FROM_DAY, "1");
        pDates->SetDlgItemText(IDC_NEWS_TO_YEAR, "2026");
        pDates->SetDlgItemText(IDC_NEWS_TO_MONTH, "12");
        pDates->SetDlgItemText(IDC_NEWS_TO_DAY, "15");
        pDates->SendMessage(WM_COMMAND, IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_BY_DATE);
    EXPECT_STREQ(pPane->GetCaption(), "按时间查询");
    // A query by date has a fixed caption of its own, so the mark left by the saved query before
    // it must be cleared.
    EXPECT_FALSE(pPane->IsQueryCaption());
    EXPECT_STREQ(pPane->GetPendingQuery()->expression, "ALL");
    EXPECT_STREQ(pPane->GetPendingQuery()->keyword, "");
    EXPECT_EQ(pPane->GetPendingQuery()->dateFrom, 20261201);
    EXPECT_EQ(pPane->GetPendingQuery()->dateTo, 20261215);

    // Offline the query by date asks the days but sends nothing.
    Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CNewsDateRangeDlg* pDates = dynamic_cast<CNewsDateRangeDlg*>(pDialog);
        if (pDates == nullptr)
            return FALSE;
        // A changed first day would show as another dateFrom if the query ran; the pending query
        // keeps 20261201 from the online round.
        pDates->SetDlgItemText(IDC_NEWS_FROM_DAY, "2");
        pDates->SendMessage(WM_COMMAND, IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_BY_DATE);
    EXPECT_EQ(pPane->GetPendingQuery()->dateFrom, 20261201);
}

namespace
{
// The system font dialog made from template 1543: its title and whether its
// face list is there, then closed with Cancel.
struct RealFontDialogProbe
{
    std::string strTitle;
    bool bFaceList = false;
    bool bClosed = false;
};
// A timer procedure gets no pointer of the caller's, so the result travels through this variable;
// the test resets it before starting the timer.
RealFontDialogProbe s_probe;

// Returning TRUE goes on to the next window and FALSE ends the search. #32770 is the window class
// of system dialogs, and invisible ones are passed over because the font dialog may still be being
// built.
BOOL CALLBACK FindFontDialog(HWND hWnd, LPARAM)
{
    char szClass[32] = "";
    ::GetClassNameA(hWnd, szClass, sizeof(szClass));
    if (strcmp(szClass, "#32770") != 0 || !::IsWindowVisible(hWnd))
        return TRUE;
    char szTitle[64] = "";
    ::GetWindowTextA(hWnd, szTitle, sizeof(szTitle));
    // The findings are taken before the dialog is told to close. Cancel is posted and not sent, so
    // the dialog handles it in its own message loop after this callback has returned.
    s_probe.strTitle = szTitle;
    s_probe.bFaceList = ::GetDlgItem(hWnd, 0x470) != NULL; // cmb1
    ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    s_probe.bClosed = true;
    return FALSE;
}

// The timer keeps firing until the dialog is found; after that bClosed stops further searches, so
// Cancel is posted once.
void CALLBACK CloseFontDialog(HWND, UINT, UINT_PTR, DWORD)
{
    if (!s_probe.bClosed)
        ::EnumThreadWindows(::GetCurrentThreadId(), FindFontDialog, 0);
}
} // namespace

// The other tests answer the font dialog without showing it, so a broken template would escape
// them. Here the real dialog is opened on the template, and its title and face list show that it
// was built properly.
TEST_F(NewsSettingsTest, TheFontTemplateOpensTheSystemFontDialog)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    // The seam lets the system's dialog run; a timer finds it and cancels it.
    m_answer = [](CWnd*, LPCTSTR, INT_PTR*) { return FALSE; };
    s_probe = RealFontDialogProbe();
    // A thread timer is served by whatever message loop runs on the thread, here the loop of the
    // modal dialog, while SendMessage below is still waiting for it to end.
    const UINT_PTR nTimer = ::SetTimer(NULL, 0, 50, CloseFontDialog);
    const LOGFONT lfHeader = pPane->GetHeaderFont();
    pPane->SendMessage(WM_COMMAND, ID_NEWS_FONT_HEADER);
    ::KillTimer(NULL, nTimer);
    EXPECT_TRUE(s_probe.bClosed);
    EXPECT_EQ(s_probe.strTitle, "设置新闻抬头字体");
    EXPECT_TRUE(s_probe.bFaceList);
    // Cancelled: the font stays.
    EXPECT_TRUE(SameFont(pPane->GetHeaderFont(), lfHeader));
}

// Writes two panes the way MFC stores object pointers, reads them back as new objects, and writes
// those again. Equal bytes at the end show that nothing a page keeps about its panes gets lost on
// the way.
TEST_F(NewsSettingsTest, TwoPanesWrittenAsPageObjectsReadAndWrittenIdentically)
{
    CNewsPane* pFirst = MakePane(CRect(0, 0, 300, 200));
    CNewsPane* pSecond = MakePane(CRect(300, 0, 600, 200));
    ASSERT_TRUE(pFirst && pSecond);
    pFirst->RunDialogQuery("GN OR QH", "铜", "600000");
    pFirst->SetCaption("甲查询");
    pSecond->RunDialogQuery("ALL", "", "");
    pSecond->SetCaption("所有新闻");
    // Sets the second pane apart from the first, so mixed-up panes or values shared between them
    // would be noticed.
    pSecond->GetTitleList().m_bShowTime = 1;
    auto write = [](CObject* a, CObject* b) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << a << b;
            ar.Close();
        }
        std::string bytes((size_t)file.GetLength(), '\0');
        file.SeekToBegin();
        file.Read(&bytes[0], (UINT)bytes.size());
        return bytes;
    };
    const std::string first = write(pFirst, pSecond);
    // The class record once, then a back-reference for the second pane.
    EXPECT_EQ(first.substr(0, 2), std::string("\xFF\xFF", 2));
    EXPECT_NE(first.find("CNewsPane"), std::string::npos);

    std::string copy = first;
    CMemFile in(reinterpret_cast<BYTE*>(&copy[0]), (UINT)copy.size());
    CObject* pA = nullptr;
    CObject* pB = nullptr;
    {
        CArchive ar(&in, CArchive::load);
        ar >> pA >> pB;
        ar.Close();
    }
    // Reading object pointers creates the objects, and the caller owns them. These panes have no
    // window, so they are freed here and are not in the fixture's list.
    std::unique_ptr<CObject> a(pA), b(pB);
    CNewsPane* pReadA = dynamic_cast<CNewsPane*>(pA);
    CNewsPane* pReadB = dynamic_cast<CNewsPane*>(pB);
    ASSERT_TRUE(pReadA && pReadB);
    EXPECT_STREQ(pReadA->GetExpression(), "GN OR QH");
    EXPECT_STREQ(pReadA->GetCaption(), "甲查询");
    EXPECT_TRUE(pReadA->IsRequeryPending());
    // The list values wait for the style file after the requery; applied here as it would.
    EXPECT_EQ(pReadB->GetReadStyle().bShowTime, 1);
    // Written again from what was read (its list values applied as the requery's style read does).
    for (CNewsPane* p : {pReadA, pReadB})
    {
        // The query read from the archive must stay, so the style file is allowed to bring in the
        // list values alone. It is rewritten for each pane from the matching original, since the
        // two differ in their time flag.
        p->SetKeepQuery(TRUE);
        ASSERT_TRUE(testsupport::WriteWholeFile(StylePath(), WritePaneStream(p == pReadA ? *pFirst : *pSecond)));
        p->SerializeStyleFile(TRUE, StylePath().c_str(), TRUE, TRUE);
    }
    EXPECT_EQ(write(pReadA, pReadB), first);
}

// Two dialogs are nested here: a click in the row dialog opens the colour dialog before
// SendMessage returns, and the same function answers both.
TEST_F(NewsSettingsTest, RowColourButtonsChooseEachRowAndOkEnds)
{
    std::vector<COLORREF> offered;
    COLORREF crNext = RGB(1, 1, 1);
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        if (CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog))
        {
            offered.push_back(pColor->m_cc.rgbResult);
            pColor->m_cc.rgbResult = crNext;
            *pnResult = IDOK;
            return TRUE;
        }
        CNewsColorDlg* pRows = dynamic_cast<CNewsColorDlg*>(pDialog);
        if (pRows == nullptr)
            return FALSE;
        // Set just before the click, since the colour dialog opens and takes this value while the
        // click is being handled.
        crNext = RGB(10, 0, 0);
        pRows->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWS_COLOR_EVEN, BN_CLICKED),
                           (LPARAM)pRows->GetDlgItem(IDC_NEWS_COLOR_EVEN)->GetSafeHwnd());
        crNext = RGB(0, 20, 0);
        pRows->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWS_COLOR_ODD, BN_CLICKED),
                           (LPARAM)pRows->GetDlgItem(IDC_NEWS_COLOR_ODD)->GetSafeHwnd());
        pRows->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWS_COLOR_OK, BN_CLICKED),
                           (LPARAM)pRows->GetDlgItem(IDC_NEWS_COLOR_OK)->GetSafeHwnd());
        *pnResult = pRows->ContinueModal() ? IDCANCEL : IDOK;
        return TRUE;
    };
    CNewsColorDlg dlg(&m_host);
    dlg.m_crEvenRow = RGB(1, 2, 3);
    dlg.m_crOddRow = RGB(4, 5, 6);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The order shows that the even button offered the even row's colour and the odd button the
    // odd row's, not the same one twice.
    EXPECT_EQ(offered, (std::vector<COLORREF>{RGB(1, 2, 3), RGB(4, 5, 6)}));
    EXPECT_EQ(dlg.m_crEvenRow, RGB(10, 0, 0));
    EXPECT_EQ(dlg.m_crOddRow, RGB(0, 20, 0));
}

// The pane exists before the style file is written, so the new text colour can come only from the
// read that the query itself starts. That read must not bring in the file's expression, QH, in
// place of the GN just asked for.
TEST_F(NewsSettingsTest, AFreshQueryAppliesTheStyleFileAndKeepsItsQuery)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    StreamValues v;
    v.crColors[0] = RGB(9, 8, 7);
    v.strExpression = "QH";
    ASSERT_TRUE(testsupport::WriteWholeFile(StylePath(), BuildStream(v)));
    Gf_SetAppMode(APPMODE_ONLINE);
    pPane->RunDialogQuery("GN", "", "");
    EXPECT_EQ(pPane->GetTitleList().m_crText, RGB(9, 8, 7));
    EXPECT_STREQ(pPane->GetExpression(), "GN");
    EXPECT_FALSE(pPane->IsKeepQuery());
}
