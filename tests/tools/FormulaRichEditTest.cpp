// The formula text control: the class of every character after colouring
// (read back with EM_GETCHARFORMAT), edits made by real messages through the
// dialog manager, its popup menu, and byte offsets of its GBK text.
#include "FormulaRichEdit.h"

#include "ControlHelpers.h"
#include "Dialog.h"
#include "FormulaIds.h"
#include "LanguageScope.h"
#include "MessagePump.h"
#include "Menu.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The classes are recognised by colour alone, apart from bold for names, so these values must
// differ from each other and from black. MARKER is not one of the control's colours: a character
// that still has it was not recoloured.
const COLORREF COMMENT = RGB(0, 128, 0);
const COLORREF STRING = RGB(255, 0, 255);
const COLORREF NUMBER = RGB(255, 0, 128); // apart from strings, so that the classes differ
const COLORREF KEYWORD = RGB(0, 0, 255);
const COLORREF MARKER = RGB(200, 0, 0);

using testsupport::PumpDialog;

// Passing NULL leaves the clipboard empty, which the menu test uses to have nothing to paste.
void SetClipboardText(const wchar_t* pszText)
{
    ASSERT_TRUE(::OpenClipboard(NULL));
    ::EmptyClipboard();
    if (pszText != NULL)
    {
        // Counts the closing zero as well, since the format needs it: "MA" takes (2 + 1) * 2 = 6
        // bytes.
        size_t nBytes = (wcslen(pszText) + 1) * sizeof(wchar_t);
        // The clipboard requires movable memory. It belongs to the system once SetClipboardData
        // has taken it, so it is not freed here.
        HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
        memcpy(::GlobalLock(hMem), pszText, nBytes);
        ::GlobalUnlock(hMem);
        ::SetClipboardData(CF_UNICODETEXT, hMem);
    }
    ::CloseClipboard();
}

class FormulaRichEditTest : public ::testing::Test
{
protected:
    testsupport::LanguageScope m_language;
    CDialog m_host;
    CFormulaRichEdit m_edit;

    void SetUp() override
    {
        // The rich edit window class has to be registered before the control can be created.
        AfxInitRichEdit2();
        // Any dialog of the library hosts the control, as the formula dialog does.
        ASSERT_TRUE(m_host.Create(IDD_FUNCTION_SELECT, NULL));
        m_host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN,
                                  CRect(4, 4, 380, 200), &m_host, 4000));
        // The format, comment character, colour and words are all set while the control is still
        // empty, so each text set later is coloured with them.
        m_edit.InitFormat();
        m_edit.SetCommentChars('\'', 0);
        m_edit.SetNumberColor(NUMBER, FALSE);
        // Each word stands between blanks, also the first and the last. DUAL is in both lists on
        // purpose, to show which of them wins.
        m_edit.AddKeywords(" MA CROSS NOTE DUAL ");
        m_edit.AddNames(" MACD KDJ DUAL ");
        m_edit.SetCommentKeyword("NOTE");
    }

    void TearDown() override
    {
        // The child window goes before the dialog that hosts it.
        m_edit.DestroyWindow();
        m_host.DestroyWindow();
    }

    long Length()
    {
        // Counts characters and not bytes, with a line break as one, which matches the positions
        // that SetSel takes.
        return m_edit.GetTextLengthEx(GTL_NUMCHARS);
    }

    // One letter per character: c comment, s string, n number, k keyword,
    // N name, . plain, m marker, ? anything else.
    std::string Classes(long nFrom = 0, long nTo = -1)
    {
        // A negative end stands for the end of the text.
        if (nTo < 0)
            nTo = Length();
        std::string classes;
        for (long i = nFrom; i < nTo; i++)
        {
            CHARFORMAT cf;
            memset(&cf, 0, sizeof(cf));
            cf.cbSize = sizeof(cf);
            // Reading a format means selecting the character, so the caller's selection is lost.
            // Tests that go on editing after this call have to set the caret again.
            m_edit.SetSel(i, i + 1);
            m_edit.GetSelectionCharFormat(cf);
            bool bBold = (cf.dwEffects & CFE_BOLD) != 0;
            // An automatic colour is turned into a value that none of the classes has. It comes
            // out as a question mark and cannot pass for plain black text.
            COLORREF cr = (cf.dwEffects & CFE_AUTOCOLOR) ? COLORREF(-1) : cf.crTextColor;
            char chClass = '?';
            if (cr == COMMENT && !bBold)
                chClass = 'c';
            else if (cr == STRING && !bBold)
                chClass = 's';
            else if (cr == NUMBER && !bBold)
                chClass = 'n';
            else if (cr == KEYWORD && !bBold)
                chClass = 'k';
            else if (cr == RGB(0, 0, 0))
                chClass = bBold ? 'N' : '.';
            else if (cr == MARKER)
                chClass = 'm';
            classes += chClass;
        }
        return classes;
    }

    // The marker colour on a range, without the control noticing.
    void Mark(long nStart, long nEnd)
    {
        // With the event mask at 0 the control sends no notifications, so painting the range does
        // not set off the recolouring that it is meant to detect. The old mask returns at the end.
        DWORD dwMask = m_edit.GetEventMask();
        m_edit.SetEventMask(0);
        CHARFORMAT cf;
        memset(&cf, 0, sizeof(cf));
        cf.cbSize = sizeof(cf);
        cf.dwMask = CFM_COLOR | CFM_BOLD;
        cf.crTextColor = MARKER;
        m_edit.SetSel(nStart, nEnd);
        m_edit.SetSelectionCharFormat(cf);
        m_edit.SetEventMask(dwMask);
    }

    CString Text()
    {
        CString strText;
        m_edit.GetTextRange(0, Length(), strText);
        return strText;
    }

    void Type(UINT nChar)
    {
        // The key is posted and then pumped, so it travels through the dialog manager as a real
        // one would instead of going straight to the window procedure.
        m_edit.SetFocus();
        ::PostMessageW(m_edit.m_hWnd, WM_CHAR, nChar, 1);
        PumpDialog(m_host.m_hWnd);
    }

    void Key(UINT vk)
    {
        m_edit.SetFocus();
        ::PostMessageW(m_edit.m_hWnd, WM_KEYDOWN, vk, 1);
        ::PostMessageW(m_edit.m_hWnd, WM_KEYUP, vk, 0xC0000001);
        PumpDialog(m_host.m_hWnd);
    }
};

// One text with the settings and the result expected for it. Lower-case keywords may be rewritten
// in capitals, so the text afterwards is a separate expectation.
struct ColourCase
{
    const char* pszName;
    const char* pszText;
    bool bCaseSensitive;
    const char* pszClasses;     // one per character; a line break is one
    const char* pszTextAfter;   // NULL: unchanged (line breaks read back as CR)
};

// The first case shows how to read a row: the comment 'ab c gives five c, the line break one dot,
// MA two k, the bracket, C and comma three dots, 5 an n and the closing bracket a dot. In GBK the
// second byte of a Chinese character can have the value of a letter; it must not join the A behind
// it to form a word.
const ColourCase COLOUR_CASES[] = {
    {"CommentLineThenNormalLine", "'ab c\r\nMA(C,5)", false, "ccccc.kk...n.", NULL},
    {"UnclosedStringEndsAtLineEnd", "\"abc\r\nMA \"x\" 1.5e3", false, "ssss.kk.sss.nnnnn", NULL},
    {"LowerCaseKeywordRewritten", "ma+cross kdj", false, "kk.kkkkk.NNN", "MA+CROSS KDJ"},
    {"CaseSensitiveNeitherRewrittenNorFound", "ma+cross kdj MA", true, ".............kk", NULL},
    {"WordInBothListsIsKeyword", "DUAL", false, "kkkk", NULL},
    {"CommentKeyword", "MA note x 5\r\n5", false, "kk.cccccccc.n", "MA NOTE x 5\r5"},
    {"ChineseTrailBytesAreNoLetters", "盡A 5 '中", false, "...n.cc", NULL},
    {"WordsGlueDigitsAndUnderscores", "MA5 _MA MA_ MA", false, "............kk", NULL},
};

class FormulaRichEditColourTest : public FormulaRichEditTest, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(FormulaRichEditColourTest, EveryCharacterHasItsClass)
{
    const ColourCase& c = GetParam();
    m_edit.SetCaseSensitive(c.bCaseSensitive ? 1 : 0);
    // The fixture filled both lists before the case setting was made, so they are emptied and
    // filled again under the setting of this case.
    m_edit.ClearKeywords();
    m_edit.ClearNames();
    m_edit.AddKeywords(" MA CROSS NOTE DUAL ");
    m_edit.AddNames(" MACD KDJ DUAL ");
    m_edit.SetWindowText(c.pszText); // setting the text colours it all
    EXPECT_EQ(c.pszClasses, Classes());
    if (c.pszTextAfter != NULL)
    {
        std::string strExpected = c.pszTextAfter;
        CString strText = Text();
        strText.Replace("\r\n", "\r");
        EXPECT_EQ(strExpected, std::string(strText));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaRichEditColourTest, ::testing::ValuesIn(COLOUR_CASES),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.pszName; });

TEST_F(FormulaRichEditTest, TypingInsideACommentRecoloursOnlyItsLine)
{
    // Positions count a line break as one: the comment takes 0 to 3, the first MA 5 and 6, the
    // second 8 and 9. Both are marked, so any recolouring outside the first line would show.
    m_edit.SetWindowText("'abc\r\nMA\r\nMA");
    Mark(5, 7);
    Mark(8, 10);
    m_edit.SetSel(2, 2);
    Type('x');
    EXPECT_EQ("'axbc", std::string(Text().Left(5)));
    // The typed letter moves everything behind it by one place, and both marks moved along
    // untouched.
    EXPECT_EQ("ccccc.mm.mm", Classes());
    EXPECT_EQ(FORMULA_EDIT_NONE, m_edit.GetPendingKind());
}

TEST_F(FormulaRichEditTest, PasteRecoloursFromItsStartToTheEndOfItsLastLine)
{
    // The marked MA lie on the lines before and after the paste at position 3. The pasted text has
    // three lines, and the last of them ends with the q that was already there.
    m_edit.SetWindowText("MA\r\nq\r\nMA");
    Mark(0, 2);
    Mark(5, 7);
    SetClipboardText(L"cross\r\n'c\r\n5");
    m_edit.SetSel(3, 3);
    m_edit.SendMessage(WM_PASTE);
    CString strText = Text();
    strText.Replace("\r\n", "\r");
    EXPECT_EQ("MA\rCROSS\r'c\r5q\rMA", std::string(strText));
    // Everything from the pasted CROSS to the q is classified anew, while the marks on both sides
    // stay.
    EXPECT_EQ("mm.kkkkk.cc.n..mm", Classes());
}

TEST_F(FormulaRichEditTest, PasteAfterCutRecoloursTheLineTheTextLeft)
{
    // The paste leaves a caret, so the moved text counts as pasted from the
    // line it left: everything from there to the paste's line is recoloured.
    m_edit.SetWindowText("MA CROSS\r\nzz\r\nq \r\nMA");
    m_edit.SetSel(3, 8);
    m_edit.SendMessage(WM_CUT);
    EXPECT_EQ("kk.", Classes(0, 3));
    // The cut is remembered as pending, and the next paste uses it to go back to the line the text
    // came from.
    EXPECT_EQ(FORMULA_EDIT_CUT, m_edit.GetPendingKind());
    Mark(0, 2);   // the line the text left
    Mark(10, 12); // a line after the paste
    // Position 9 is after the q and its blank: the cut left three characters and a break, zz and a
    // break, then the two of this line.
    m_edit.SetSel(9, 9);
    m_edit.SendMessage(WM_PASTE);
    CString strText = Text();
    strText.Replace("\r\n", "\r");
    EXPECT_EQ("MA \rzz\rq CROSS\rMA", std::string(strText));
    // The first MA lost its mark although the paste was two lines below it, because the cut had
    // started on its line. The last MA comes after the paste and keeps its mark.
    EXPECT_EQ("kk.......kkkkk.mm", Classes());
    EXPECT_EQ(FORMULA_EDIT_NONE, m_edit.GetPendingKind());

    // A paste that follows a typed character is a plain paste.
    m_edit.SetWindowText("MA\r\nq");
    m_edit.SetSel(4, 4);
    // The typed blank comes between the earlier edits and this paste, so the paste recolours from
    // its own start and the mark on the first line survives.
    Type(' ');
    Mark(0, 2);
    SetClipboardText(L"MA");
    m_edit.SetSel(5, 5);
    m_edit.SendMessage(WM_PASTE);
    EXPECT_EQ("mm", Classes(0, 2));
    EXPECT_EQ("kk", Classes(5, 7));
}

TEST_F(FormulaRichEditTest, BackspaceAndDeleteJoinTwoTokens)
{
    // Both words are split by a blank, so no part of them is a keyword yet: ten characters, all
    // plain.
    m_edit.SetWindowText("CRO SS\r\nM A");
    EXPECT_EQ("..........", Classes());
    m_edit.SetSel(4, 4);
    Key(VK_BACK);
    EXPECT_EQ("kkkkk....", Classes());
    // Classes moved the selection, so the caret is set again. After the first deletion M is at 6
    // and the blank at 7, which Delete removes.
    m_edit.SetSel(7, 7);
    Key(VK_DELETE);
    EXPECT_EQ("kkkkk.kk", Classes());
}

TEST_F(FormulaRichEditTest, TabInsertsATabAndCtrlTabLeavesTheControl)
{
    m_edit.SetWindowText("MA");
    // The whole text is selected, so the tab replaces MA and is the only character left.
    m_edit.SetSel(0, 2);
    m_edit.SetFocus();
    ::PostMessageW(m_edit.m_hWnd, WM_KEYDOWN, VK_TAB, 1);
    PumpDialog(m_host.m_hWnd);
    EXPECT_EQ("\t", std::string(Text()));
    EXPECT_EQ(m_edit.m_hWnd, ::GetFocus());

    BYTE keys[256];
    ::GetKeyboardState(keys);
    // A posted key message does not change the state of Ctrl, so it is set in the thread's key
    // table, where the high bit means that the key is down.
    keys[VK_CONTROL] |= 0x80;
    ::SetKeyboardState(keys);
    ::PostMessageW(m_edit.m_hWnd, WM_KEYDOWN, VK_TAB, 1);
    PumpDialog(m_host.m_hWnd);
    // Ctrl is released before the checks, so a failing one cannot leave it pressed for later keys.
    keys[VK_CONTROL] &= ~0x80;
    ::SetKeyboardState(keys);
    EXPECT_EQ("\t", std::string(Text()));
    // The text has not changed and the focus has moved on, so with Ctrl held the tab serves for
    // leaving the control.
    EXPECT_NE(m_edit.m_hWnd, ::GetFocus());
}

TEST_F(FormulaRichEditTest, PopupMenuGreysWhatCannotBeDone)
{
    // Records each popup menu with the states of its items and answers with m_nAnswer, so no real
    // menu waits for the mouse.
    CPopupMenuRecorder recorder;
    IPopupMenuAnswerer* pOld = AfxSetPopupMenuAnswerer(&recorder);
    auto stateOf = [&](UINT nId) -> UINT {
        for (const CPopupMenuItem& item : recorder.m_calls.back().m_items)
            if (item.m_nID == nId)
                return UINT(item.m_nState & MF_GRAYED);
        // An item that is missing from the menu gives -1, which differs from both greyed and
        // enabled, so its absence cannot pass for either.
        return UINT(-1);
    };
    m_edit.SetWindowText("MA CROSS");
    SetClipboardText(NULL);
    // Nothing is selected and the clipboard is empty, so both copy and paste must be grey.
    m_edit.SetSel(1, 1);
    m_edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
    ASSERT_EQ(1u, recorder.m_calls.size());
    EXPECT_EQ(UINT(MF_GRAYED), stateOf(ID_FORMULA_EDIT_PASTE));
    EXPECT_EQ(UINT(MF_GRAYED), stateOf(ID_FORMULA_EDIT_COPY));

    // Copy the selection by the menu, then paste it by the menu.
    recorder.m_nAnswer = ID_FORMULA_EDIT_COPY;
    m_edit.SetSel(3, 8);
    m_edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
    PumpDialog(m_host.m_hWnd);
    EXPECT_EQ(0u, stateOf(ID_FORMULA_EDIT_COPY));
    recorder.m_nAnswer = ID_FORMULA_EDIT_PASTE;
    // The caret goes to the end first; otherwise the paste would replace the selected CROSS and
    // the text would look unchanged.
    m_edit.SetSel(8, 8);
    m_edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
    PumpDialog(m_host.m_hWnd);
    EXPECT_EQ(0u, stateOf(ID_FORMULA_EDIT_PASTE));
    EXPECT_EQ("MA CROSSCROSS", std::string(Text()));
    // The earlier answerer is put back before the recorder, a local object, goes out of scope.
    AfxSetPopupMenuAnswerer(pOld);
}

TEST_F(FormulaRichEditTest, ByteOffsetsSelectExactlyTheToken)
{
    m_edit.SetWindowText("'收盘价\r\nX:=MA(C,5);");
    CString strText;
    m_edit.GetWindowText(strText);
    // MA starts at byte 12: one for the quote, six for three Chinese characters, two for the line
    // break and three for "X:=". As a character position it is 8, because each Chinese character
    // and the break count once.
    int nByte = strText.Find("MA");
    ASSERT_GT(nByte, 0);
    long nStart = m_edit.CharFromByteOffset(nByte);
    long nEnd = m_edit.CharFromByteOffset(nByte + 2);
    EXPECT_EQ(8, nStart);
    m_edit.SetSel(nStart, nEnd);
    EXPECT_EQ("MA", std::string(m_edit.GetSelText()));
    // The way back from the character position must give the same byte offset, with the line break
    // again counted as two bytes.
    EXPECT_EQ(nByte, CFormulaRichEdit::ByteOffsetFromChar(strText, nStart));
    // An offset inside a Chinese character gives that character.
    EXPECT_EQ(1, CFormulaRichEdit::CharFromByteOffset(CString("'收盘"), 2));
}
} // namespace

namespace
{
// The pixels the control shows, read from the screen after it painted.
std::vector<COLORREF> Shown(CWnd& wnd)
{
    wnd.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect rect;
    wnd.GetClientRect(&rect);
    HDC hDC = ::GetDC(wnd.m_hWnd);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 120; x++)
            pixels.push_back(::GetPixel(hDC, x, y));
    ::ReleaseDC(wnd.m_hWnd, hDC);
    return pixels;
}

// Counts everything that is not white. The callers subtract the count of the empty field, so
// whatever is drawn without text does not count as ink.
size_t Inked(const std::vector<COLORREF>& pixels)
{
    size_t n = 0;
    for (COLORREF cr : pixels)
        n += cr != RGB(255, 255, 255) ? 1 : 0;
    return n;
}

TEST_F(FormulaRichEditTest, ChineseTextShowsInTheField)
{
    // The pixels come from the screen, so a window lying over the control would be read instead;
    // the host is therefore put on top.
    m_host.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    m_edit.SetWindowText("");
    std::vector<COLORREF> blank = Shown(m_edit);
    m_edit.SetWindowText("ABCDEF");
    std::vector<COLORREF> latin = Shown(m_edit);
    EXPECT_GT(Inked(latin), Inked(blank) + 20);
    m_edit.SetWindowText("收盘价");
    std::vector<COLORREF> first = Shown(m_edit);
    m_edit.SetWindowText("均线指");
    std::vector<COLORREF> second = Shown(m_edit);
    // Missing glyphs draw nothing or the same boxes for every character.
    EXPECT_GT(Inked(first), Inked(blank) + 20);
    // Two texts of equal length must differ in their pixels, since ink alone could also come from
    // identical replacement boxes.
    EXPECT_NE(first, second);
}
} // namespace

namespace
{
TEST_F(FormulaRichEditTest, InitFormatSetsFaceTabsProtectionAndEvents)
{
    CHARFORMAT cf;
    memset(&cf, 0, sizeof(cf));
    cf.cbSize = sizeof(cf);
    m_edit.GetDefaultCharFormat(cf);
    EXPECT_STREQ("Courier New", cf.szFaceName);
    // The height is in twips, twenty to a point, so 200 means 10 points.
    EXPECT_EQ(200, cf.yHeight);
    // Protected text makes the control report a change before it happens, provided that
    // ENM_PROTECTED is in the event mask, which is why both are checked here.
    EXPECT_TRUE(cf.dwEffects & CFE_PROTECTED);
    EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
    PARAFORMAT pf;
    memset(&pf, 0, sizeof(pf));
    pf.cbSize = sizeof(pf);
    m_edit.GetParaFormat(pf);
    ASSERT_EQ(32, pf.cTabCount);
    EXPECT_EQ(288, pf.rgxTabs[0]);
    // The stops are absolute positions in twips, 288 apart: the first is at 288 and the
    // thirty-second at 32 * 288 = 9216.
    EXPECT_EQ(32 * 288, pf.rgxTabs[31]);
    const DWORD dwEvents = ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED;
    // Only these three events are required; further bits in the mask are allowed.
    EXPECT_EQ(dwEvents, DWORD(m_edit.GetEventMask()) & dwEvents);
}
} // namespace
