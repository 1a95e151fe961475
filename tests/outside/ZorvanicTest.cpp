// The bars of the main frame against a test frame: creation in the frame's
// order, rights, the stock bar's fields and colours, the status bar's texts
// and lights, the prompt style file and the toolbar settings.
#include "ColorDialog.h"
#include "Dc.h"
#include "FrameWnd.h"
#include "GdiObject.h"
#include "ModalAnswerer.h"
#include "OutsideTestSupport.h"
#include "Profile.h"
#include "TextConvert.h"
#include "ZorvanicColorDlg.h"
#include "ZorvanicMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace outsidetest;

namespace
{
// Exchanges 12, 13 and 36.
const BYTE s_byRight[8] = {0, 0x30, 0, 0, 0x10, 0, 0, 0};

// Copies the text into a std::string, so that the tests compare contents and not pointers.
std::string PaneText(CStatusBar* pBar, int nPane)
{
    return std::string(pBar->GetPaneText(nPane).GetString());
}

// A frame with the bars made as the main frame makes them.
class ZorvanicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strIni = m_folder.File("Quovex.ini");
        m_pFrame = NewFrame();
        ASSERT_NE(nullptr, m_pFrame);
    }
    // Takes things down in the order the manager expects: first the manager, while the bars still
    // exist, then the frame, then the messages left in the queue.
    void TearDown() override
    {
        m_pMgr.reset();
        // There is no delete, because an MFC frame deletes itself when its window is destroyed. A
        // test that destroys the frame itself must set the pointer to null.
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        PumpFor(0);
    }

    // The frame has to come from the heap, since it frees itself together with its window. The
    // caller must not delete it or use it after DestroyWindow.
    static CFrameWnd* NewFrame()
    {
        CFrameWnd* pFrame = new CFrameWnd;
        if (!pFrame->Create(NULL, "Zorvanic", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 500)))
            return nullptr;
        return pFrame;
    }

    // The frame's creation order; every call that answers must answer 1.
    void CreateBars(CFrameWnd* pFrame, std::unique_ptr<CZorvanicMgr>& pMgr, int nDisplayMode = 1)
    {
        // The two parameters let a test build a second set of bars on another frame with the same
        // folder and ini file.
        pMgr.reset(new CZorvanicMgr(pFrame));
        pMgr->SetRight(s_byRight);
        ASSERT_EQ(1, pMgr->CreateAnalysisTb());
        pMgr->SetPath(m_folder.Path().c_str());
        pMgr->SetQuovexIniFileName(m_strIni.c_str());
        pMgr->SetScrollText("Pelmar财讯竭诚为您服务");
        ASSERT_EQ(1, pMgr->CreateStatusBar(2, 82, 88, 90, 100));
        // Mode 0 takes its width from the number of goods, which is set before the bar exists; 3
        // goods give the 6 fields that GoodsListStyleHasTwoFieldsPerGoods starts from.
        if (nDisplayMode == 0)
            pMgr->DynamicCreateWidth(3);
        ASSERT_EQ(1, pMgr->CreateStockBar(nDisplayMode));
        // TRUE reads the file. In a new folder there is none, so the answer is not checked and the
        // built-in colours remain.
        pMgr->LoadOrSavePromptStyle(TRUE, m_folder.File("Promptstyles.dat").c_str());
        // The colours are passed on after the style has been read, so the bars start with what the
        // file said.
        pMgr->SetStatusBarColor(pMgr->m_crPromptBack, pMgr->m_crPromptText, pMgr->m_crPromptLight);
        pMgr->SetStockBarColor(pMgr->m_crPromptBack, pMgr->m_crPromptText, pMgr->m_crPromptLight);
        ASSERT_EQ(1, pMgr->CreateToolBar(1));
        // Comes last because it shows, hides and docks the toolbars, which must exist by then.
        pMgr->LoadToolBarSet();
    }

    TempFolder m_folder;
    std::string m_strIni;
    CFrameWnd* m_pFrame = nullptr;
    std::unique_ptr<CZorvanicMgr> m_pMgr;
};

// Checks that each bar is a child of the frame, starts with the right visibility and commands, and
// finds its place once the frame lays itself out.
TEST_F(ZorvanicTest, CreationOrderPutsTheBarsInTheFrame)
{
    CreateBars(m_pFrame, m_pMgr);
    CStatusBar* pStatus = m_pMgr->GetXStatusBar();
    ASSERT_NE(nullptr, pStatus);
    EXPECT_EQ(m_pFrame->m_hWnd, ::GetParent(pStatus->m_hWnd));
    // The frame looks up its bars by id, so the status bar must carry the standard one to be
    // found.
    EXPECT_EQ(pStatus, m_pFrame->GetControlBar(AFX_IDW_STATUS_BAR));
    EXPECT_EQ(5, pStatus->GetCount());
    ASSERT_NE(nullptr, m_pMgr->GetXStockBar());
    EXPECT_EQ(m_pFrame->m_hWnd, ::GetParent(m_pMgr->GetXStockBar()->m_hWnd));
    EXPECT_TRUE(m_pMgr->IsStockBarVisible());
    EXPECT_EQ(8, m_pMgr->GetStockBarObject()->GetFieldCount());

    CToolBar* pMain = m_pMgr->GetMainToolBar();
    CToolBar* pKLine = m_pMgr->GetKToolBar();
    CToolBar* pAnalysis = m_pMgr->GetAnalysisBar();
    // Fatal, since the lines below use all three pointers.
    ASSERT_TRUE(pMain != nullptr && pKLine != nullptr && pAnalysis != nullptr);
    EXPECT_TRUE(pMain->IsVisible());
    EXPECT_TRUE(pKLine->IsVisible());
    EXPECT_FALSE(pAnalysis->IsVisible());
    // This is AFX_IDW_TOOLBAR, 0xE800, the usual id of a frame's main toolbar.
    EXPECT_EQ(59392u, static_cast<UINT>(::GetDlgCtrlID(pMain->m_hWnd)));
    // The analysis bar's line tools.
    ASSERT_EQ(8, pAnalysis->GetCount());
    // Seven consecutive ids, 34050 to 34056; the eighth button breaks the series.
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(34050u + i, pAnalysis->GetItemID(i));
    EXPECT_EQ(33950u, pAnalysis->GetItemID(7));
    EXPECT_EQ(33965u, pKLine->GetItemID(0));

    // Layout: the status bar along the bottom, the stock bar and toolbars on top.
    m_pFrame->RecalcLayout();
    CRect rcClient, rcStatus, rcStock;
    m_pFrame->GetClientRect(&rcClient);
    pStatus->GetWindowRect(&rcStatus);
    m_pMgr->GetXStockBar()->GetWindowRect(&rcStock);
    // GetWindowRect answers in screen coordinates, which must be converted before they can be
    // compared with the client area.
    m_pFrame->ScreenToClient(&rcStatus);
    m_pFrame->ScreenToClient(&rcStock);
    EXPECT_EQ(rcClient.bottom, rcStatus.bottom);
    EXPECT_EQ(rcClient.Width(), rcStock.Width());
    EXPECT_EQ(CZorvanicStockBar::BAR_HEIGHT, rcStock.Height());
    EXPECT_LT(rcStock.top, rcClient.Height() / 2);

    // Showing the analysis bar and hiding all toolbars.
    m_pMgr->ShowAnalysisBar(TRUE);
    EXPECT_TRUE(pAnalysis->IsVisible());
    m_pMgr->ShowAllToolBar(FALSE);
    EXPECT_FALSE(pMain->IsVisible());
    EXPECT_FALSE(pKLine->IsVisible());
    m_pMgr->ShowAllToolBar(TRUE);
    EXPECT_TRUE(pMain->IsVisible());
    m_pMgr->ShowStockBar(FALSE);
    EXPECT_FALSE(m_pMgr->IsStockBarVisible());
}

// Covers a frame object whose window was never created and a manager with no frame at all.
// Creation must answer 0 in both cases, and the later calls must cope with the bars being absent.
TEST_F(ZorvanicTest, NoFrameWindowGivesZero)
{
    CFrameWnd unmade;
    CZorvanicMgr* pMgrs[2] = {new CZorvanicMgr(&unmade), new CZorvanicMgr()};
    for (CZorvanicMgr* pMgr : pMgrs)
    {
        EXPECT_EQ(0, pMgr->CreateAnalysisTb());
        EXPECT_EQ(0, pMgr->CreateStatusBar(2, 82, 88, 90, 100));
        EXPECT_EQ(0, pMgr->CreateStockBar(1));
        EXPECT_EQ(0, pMgr->CreateToolBar(1));
        EXPECT_EQ(nullptr, pMgr->GetXStatusBar());
        // Calls on bars that do not exist do nothing.
        pMgr->SetPercent("1%");
        pMgr->SetRecvFlagValue();
        pMgr->ExSetStockBarData(0, "X", 0, 1);
        pMgr->ShowAllToolBar(TRUE);
        pMgr->SaveToolBarSet();
        delete pMgr;
    }
    // A temporary object serves the version.
    char szVersion[16] = {};
    CZorvanicMgr().GetVersion(szVersion);
    EXPECT_STREQ("5.0", szVersion);
}

// The number behind the comma picks bit n % 8 of byte n / 8: 12 and 13 are bits 4 and 5 of byte 1,
// together 0x30, and 36 is bit 4 of byte 4, 0x10. The rows also fix how odd numbers are read: a
// leading blank and trailing letters are accepted, overflow is not.
TEST(ZorvanicRightTest, HaveExRightTable)
{
    struct RightCase
    {
        const char* pszEntry;
        int nResult;
    };
    // clang-format off
    const RightCase cases[] = {
        {"1A0001,12", 1}, {"399001,13", 1}, {"SBTM,36", 1}, {"EU,17", 0},
        {"SBTM", 0}, {"SBTM,", 0}, {"SBTM,ABC", 0}, {"X,64", 0}, {"X,-1", 0}, {"X,0", 0},
        {"X, 12", 1}, {"X,12abc", 1}, {"X,99999999999", 0}, {"", 0},
    };
    // clang-format on
    CZorvanicMgr mgr;
    mgr.SetRight(s_byRight);
    for (const RightCase& rc : cases)
        EXPECT_EQ(rc.nResult, mgr.HaveExRight(rc.pszEntry)) << rc.pszEntry;
    EXPECT_EQ(0, mgr.HaveExRight(nullptr));
    BYTE byAll[8];
    memset(byAll, 0xFF, sizeof(byAll));
    // With all 64 bits set, a refusal can come from the range check alone: 63 is the last valid
    // number, and 64 would need a ninth byte.
    mgr.SetRight(byAll);
    EXPECT_EQ(1, mgr.HaveExRight("X,63"));
    EXPECT_EQ(1, mgr.HaveExRight("X,0"));
    EXPECT_EQ(0, mgr.HaveExRight("X,64"));
}

// Pixels of one colour inside a rectangle of a 32-bit top-down DIB.
int CountColor(const DWORD* pBits, int cxBitmap, const CRect& rect, COLORREF cr)
{
    // COLORREF keeps red in the lowest byte, while a 32-bit DIB pixel keeps blue there, so the two
    // must be swapped. RGB(10, 20, 30) is 0x1E140A as a COLORREF and 0x0A141E as a pixel.
    const DWORD dwPixel = (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
    int nCount = 0;
    // Right and bottom are outside the rectangle, as usual for a CRect.
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++)
            nCount += (pBits[y * cxBitmap + x] & 0xFFFFFF) == dwPixel ? 1 : 0;
    return nCount;
}

// Fills some fields, draws the bar into a memory bitmap and counts pixels by colour. The last
// argument of ExSetStockBarData decides: 2000 gives the rise colour, -1000 the fall colour and 0
// the plain text colour.
TEST_F(ZorvanicTest, StockFieldsAreDrawnInTheColourOfTheirSign)
{
    CreateBars(m_pFrame, m_pMgr);
    CZorvanicStockBar* pBar = m_pMgr->GetStockBarObject();
    m_pMgr->SetPropmtColorStyle(3);
    m_pMgr->ExSetStockBarData(0, "沪", 1, 0);
    m_pMgr->ExSetStockBarData(1, "1500.00, 20.00, 1.35%", 1, 2000);
    m_pMgr->ExSetStockBarData(5, "1400.00, 10.00, 0.71%", 0, -1000);
    // There are eight fields, 0 to 7, so this index and the -1 below must be ignored and not make
    // the bar grow.
    m_pMgr->ExSetStockBarData(8, "beyond", 1, 1);
    m_pMgr->ExSetStockBarData(-1, "before", 1, 1);
    EXPECT_EQ(8, pBar->GetFieldCount());
    EXPECT_STREQ("沪", pBar->GetField(0)->strText.GetString());
    EXPECT_EQ(2000, pBar->GetField(1)->nChange);
    EXPECT_EQ(1, pBar->GetField(1)->nFlag);
    EXPECT_EQ(nullptr, pBar->GetField(8));

    // Wide enough for the last field and a small margin, so that no field is clipped.
    const int cx = pBar->GetFieldRect(7).right + 4;
    const int cy = CZorvanicStockBar::BAR_HEIGHT;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // The negative height puts the top row first in memory, which CountColor relies on when it
    // finds a pixel at y * width + x. Rows of 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pvBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &pvBits, NULL, 0);
    ASSERT_NE(nullptr, hBitmap);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
    // The old bitmap is kept so it can be selected back, because a bitmap must not be deleted
    // while a device context holds it.
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
    pBar->Draw(&dc);
    ::GdiFlush();
    // The bits are read after GdiFlush, since GDI may hold back drawing calls in a batch.
    const DWORD* pBits = static_cast<const DWORD*>(pvBits);
    const COLORREF crRise = pBar->GetRiseColor(), crFall = pBar->GetFallColor(), crText = pBar->GetTextColor();
    // With equal colours the counts below could not tell a rise from a fall.
    ASSERT_NE(crRise, crFall);
    const CRect rc0 = pBar->GetFieldRect(0), rc1 = pBar->GetFieldRect(1), rc5 = pBar->GetFieldRect(5);
    // A lower bound and no exact count, because the number of pixels in the glyphs depends on the
    // font.
    EXPECT_GT(CountColor(pBits, cx, rc1, crRise), 20);
    EXPECT_EQ(0, CountColor(pBits, cx, rc1, crFall));
    EXPECT_GT(CountColor(pBits, cx, rc5, crFall), 20);
    EXPECT_EQ(0, CountColor(pBits, cx, rc5, crRise));
    EXPECT_GT(CountColor(pBits, cx, rc0, crText), 5);
    EXPECT_EQ(0, CountColor(pBits, cx, rc0, crRise));
    // An empty field shows only the background.
    const CRect rc3 = pBar->GetFieldRect(3);
    EXPECT_EQ(rc3.Width() * rc3.Height(), CountColor(pBits, cx, rc3, pBar->GetBackColor()));
    ::SelectObject(dc.GetSafeHdc(), hOld);
    ::DeleteObject(hBitmap);

    // Command 32843 clears every field.
    ::SendMessageA(pBar->m_hWnd, WM_COMMAND, ZORVANIC_CMD_CLEARSTOCKBAR, 0);
    // SendMessage returns after the command has been handled, so the fields can be checked at
    // once.
    for (int i = 0; i < pBar->GetFieldCount(); i++)
    {
        EXPECT_TRUE(pBar->GetField(i)->strText.IsEmpty()) << i;
        EXPECT_EQ(0, pBar->GetField(i)->nChange) << i;
    }
}

// In this mode the number of fields follows the number of goods, two for each: 3 goods give 6
// fields, 5 give 10 and 1 gives 2.
TEST_F(ZorvanicTest, GoodsListStyleHasTwoFieldsPerGoods)
{
    CreateBars(m_pFrame, m_pMgr, 0);
    CZorvanicStockBar* pBar = m_pMgr->GetStockBarObject();
    EXPECT_EQ(6, pBar->GetFieldCount());
    m_pMgr->DynamicCreateWidth(5);
    EXPECT_EQ(10, pBar->GetFieldCount());
    m_pMgr->ExSetStockBarData(9, "9", 0, 1);
    EXPECT_STREQ("9", pBar->GetField(9)->strText.GetString());
    // With 10 fields the last index is 9, so this call must change nothing and asking for field 10
    // gives null.
    m_pMgr->ExSetStockBarData(10, "10", 0, 1);
    EXPECT_EQ(nullptr, pBar->GetField(10));
    m_pMgr->DynamicCreateWidth(1);
    // A width of 0 must leave the count at the two fields set just before.
    m_pMgr->SetCoteWidth(0);
    EXPECT_EQ(2, pBar->GetFieldCount());
    // Switches back to mode 1, which has eight fields however many goods were set.
    m_pMgr->SetIsStock(1);
    EXPECT_EQ(8, pBar->GetFieldCount());
    EXPECT_EQ(1, pBar->GetDisplayMode());
}

// Follows the panes one by one: window text in 0, percentage in 1, the two lights in 2 and the
// network state in 3.
TEST_F(ZorvanicTest, StatusBarTextPercentAndLights)
{
    CreateBars(m_pFrame, m_pMgr);
    CStatusBar* pStatus = m_pMgr->GetXStatusBar();
    CZorvanicStatusBar* pBar = m_pMgr->GetStatusBarObject();
    // The window text is the first pane.
    pStatus->SetWindowText(" ");
    EXPECT_EQ(" ", PaneText(pStatus, 0));
    pStatus->SetWindowText("连接服务器");
    CString strText;
    pStatus->GetWindowText(strText);
    EXPECT_STREQ("连接服务器", strText.GetString());

    m_pMgr->SetPercent("45%");
    EXPECT_EQ("45%", PaneText(pStatus, 1));
    EXPECT_STREQ("45%", pBar->m_strPercent.GetString());

    EXPECT_EQ("收○ 心○", PaneText(pStatus, 2));
    // One call does three things: it counts the receipt, lights the first lamp and reports the
    // network as normal.
    m_pMgr->SetRecvFlagValue();
    EXPECT_EQ(1, pBar->m_nReceiveCount);
    EXPECT_TRUE(pBar->m_bReceiveLit);
    EXPECT_EQ("收● 心○", PaneText(pStatus, 2));
    EXPECT_EQ("网络正常", PaneText(pStatus, 3));
    // The lamp goes out by itself after a while, but only if messages are pumped, so the test has
    // to wait this way.
    EXPECT_TRUE(PumpUntil([&] { return !pBar->m_bReceiveLit; }, 5000));
    EXPECT_EQ("收○ 心○", PaneText(pStatus, 2));

    m_pMgr->SetNetBreak(1);
    EXPECT_EQ("网络中断", PaneText(pStatus, 3));
    EXPECT_EQ(ZORVANIC_NET_BROKEN, pBar->m_nNetState);
    // A heartbeat also ends the broken state set above, as the network text shows afterwards.
    m_pMgr->SetFullHeart();
    EXPECT_EQ(1, pBar->m_nHeartCount);
    EXPECT_EQ("收○ 心●", PaneText(pStatus, 2));
    EXPECT_EQ("网络正常", PaneText(pStatus, 3));
    EXPECT_TRUE(PumpUntil([&] { return !pBar->m_bHeartLit; }, 5000));
    // The argument 0 does not mean "not broken" but offline, a third state with its own text.
    m_pMgr->SetNetBreak(0);
    EXPECT_EQ("脱机", PaneText(pStatus, 3));
    EXPECT_EQ(ZORVANIC_NET_OFFLINE, pBar->m_nNetState);
}

TEST_F(ZorvanicTest, ScrollLineMovesByWholeCharacters)
{
    CreateBars(m_pFrame, m_pMgr);
    CZorvanicStatusBar* pBar = m_pMgr->GetStatusBarObject();
    // The text was set before the status bar was created, so the manager must have kept it and
    // passed it on.
    EXPECT_STREQ("Pelmar财讯竭诚为您服务", pBar->m_strScrollLine.GetString());
    m_pMgr->SetMoveText("中A");
    EXPECT_EQ(0, pBar->m_nScrollOffset);
    // Four blanks are added, so that the end of the text stays apart from its beginning when the
    // line goes round.
    EXPECT_EQ(std::string("中A    "), PaneText(pBar, 4));
    // One character per tick: the double-byte one first.
    EXPECT_TRUE(PumpUntil([&] { return pBar->m_nScrollOffset != 0; }, 5000));
    // The offset counts bytes. The first character takes two, so it jumps from 0 to 2; stopping at
    // 1 would cut the character in half.
    EXPECT_EQ(2, pBar->m_nScrollOffset);
    EXPECT_EQ(std::string("A    中"), PaneText(pBar, 4));
    // The line has 7 bytes. From offset 2 the letter and the four blanks take five more steps,
    // after which the offset is back at 0.
    EXPECT_TRUE(PumpUntil([&] { return pBar->m_nScrollOffset == 0; }, 5000));
    // An empty text gets no blanks either, so the pane is really empty.
    m_pMgr->SetMoveText("");
    EXPECT_EQ("", PaneText(pBar, 4));
}

// Saves a style, reads it back with a second manager, and then feeds damaged copies, each of which
// must be refused as a whole.
TEST_F(ZorvanicTest, PromptStyleFileWrittenReadAndDamaged)
{
    const std::string strFile = m_folder.File("Promptstyles.dat");
    CreateBars(m_pFrame, m_pMgr);
    // No file: the built-in colours of style 2.
    EXPECT_EQ(2, m_pMgr->GetPromptStyle());
    const COLORREF crBack2 = m_pMgr->m_crPromptBack;
    // Saving also makes style 3 the current one, which is why its colours can be taken from the
    // manager below.
    ASSERT_TRUE(m_pMgr->SavePromptColorStyle(3));
    const std::string strData = ReadWholeFile(strFile);
    // The file has a fixed size, so one byte less or more is already damage. It starts with a
    // four-letter mark, and the style number stands at offset 6.
    ASSERT_EQ(28u, strData.size());
    EXPECT_EQ("ZPRS", strData.substr(0, 4));
    EXPECT_EQ(3, strData[6]);
    const COLORREF crBack3 = m_pMgr->m_crPromptBack, crText3 = m_pMgr->m_crPromptText;
    EXPECT_NE(crBack2, crBack3);

    // This manager has no frame: reading the style file does not need any bars.
    CZorvanicMgr reader;
    EXPECT_TRUE(reader.LoadOrSavePromptStyle(TRUE, strFile.c_str()));
    EXPECT_EQ(3, reader.GetPromptStyle());
    EXPECT_EQ(crBack3, reader.m_crPromptBack);
    EXPECT_EQ(crText3, reader.m_crPromptText);

    // Damaged: a changed byte, a short file, a longer one, an unknown style.
    struct Damage
    {
        const char* pszName;
        std::string strData;
    };
    std::string strFlipped = strData;
    strFlipped[10] ^= 0x40;
    std::string strStyle9 = strData;
    strStyle9[6] = 9;
    const Damage damages[] = {
        {"flipped", strFlipped}, {"short", strData.substr(0, 27)}, {"long", strData + "X"}, {"empty", std::string()},
        {"style9", strStyle9},
    };
    for (const Damage& d : damages)
    {
        ASSERT_TRUE(WriteWholeFile(strFile, d.strData));
        CZorvanicMgr damaged;
        // Starting from style 4 shows that a refused file brings back style 2 instead of keeping
        // what was set before.
        damaged.SetPropmtColorStyle(4);
        EXPECT_FALSE(damaged.LoadOrSavePromptStyle(TRUE, strFile.c_str())) << d.pszName;
        EXPECT_EQ(2, damaged.GetPromptStyle()) << d.pszName;
        EXPECT_EQ(crBack2, damaged.m_crPromptBack) << d.pszName;
    }
    // Saving writes the file whole again, with no temporary file left.
    EXPECT_TRUE(reader.LoadOrSavePromptStyle(FALSE, strFile.c_str()));
    // The same style must give the same bytes again, which also overwrites the last damaged copy.
    EXPECT_EQ(strData, ReadWholeFile(strFile));
    EXPECT_EQ("", ReadWholeFile(strFile + ".tmp"));
}

TEST_F(ZorvanicTest, StylesTwoToFiveColourTheBars)
{
    CreateBars(m_pFrame, m_pMgr);
    CZorvanicStockBar* pStock = m_pMgr->GetStockBarObject();
    CZorvanicStatusBar* pStatus = m_pMgr->GetStatusBarObject();
    // Indexed by the style number, so the entries 0 and 1 are not used.
    COLORREF backs[6] = {};
    for (int n = 2; n <= 5; n++)
    {
        m_pMgr->SetPropmtColorStyle(n);
        EXPECT_EQ(n, m_pMgr->GetPromptStyle());
        backs[n] = m_pMgr->m_crPromptBack;
        EXPECT_EQ(m_pMgr->m_crPromptBack, pStock->GetBackColor());
        EXPECT_EQ(m_pMgr->m_crPromptText, pStock->GetTextColor());
        EXPECT_EQ(m_pMgr->m_crPromptBack, pStatus->m_crBack);
        EXPECT_EQ(m_pMgr->m_crPromptLight, pStatus->m_crLight);
        // A rising or falling value in the background colour could not be seen.
        EXPECT_NE(pStock->GetRiseColor(), pStock->GetBackColor());
        EXPECT_NE(pStock->GetFallColor(), pStock->GetBackColor());
        // Compares each style with the ones before it, style 5 with 2, 3 and 4, so that in the end
        // each pair has been compared.
        for (int k = 2; k < n; k++)
            EXPECT_NE(backs[k], backs[n]);
    }
    // Other numbers change nothing.
    m_pMgr->SetPropmtColorStyle(1);
    m_pMgr->SetPropmtColorStyle(6);
    EXPECT_EQ(5, m_pMgr->GetPromptStyle());
    EXPECT_FALSE(m_pMgr->SavePromptColorStyle(6));
}

TEST_F(ZorvanicTest, ColourDialogSetsTheThreeColours)
{
    CreateBars(m_pFrame, m_pMgr);
    // The answerer works the library's dialog as a user would: each "choose"
    // button opens the colour dialog, which answers a colour of its own.
    struct Context
    {
        int nColorDialogs = 0;
        int nOuterAnswer = IDOK;
        COLORREF crShown[3] = {};
    } context;
    CModalRecorder recorder;
    recorder.m_pDialogContext = &context;
    // The lambda captures nothing and gets its state through the context pointer, as a plain
    // function pointer requires.
    recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pv) -> BOOL
    {
        Context* pContext = static_cast<Context*>(pv);
        // The same function serves both dialogs. The clicks sent further down open the colour
        // dialog while the outer call is still running, and that inner call ends up here.
        if (CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog))
        {
            const int nCall = pContext->nColorDialogs++;
            // The red part counts the calls, giving 10, 11 and 12, so each colour tells which
            // button it came from.
            pColor->m_cc.rgbResult = RGB(10 + nCall, 20, 30);
            *pnResult = IDOK;
            return TRUE;
        }
        CZorvanicColorDlg* pColors = dynamic_cast<CZorvanicColorDlg*>(pDialog);
        // Any other dialog is left unanswered by this function.
        if (pColors == nullptr)
            return FALSE;
        for (int i = 0; i < 3; i++)
        {
            // Recorded before the click, so it is the colour the dialog showed when it opened and
            // not the one chosen.
            pContext->crShown[i] = pColors->m_crColors[i];
            ::SendMessageA(
                pColors->m_hWnd, WM_COMMAND, MAKEWPARAM(CZorvanicColorDlg::IDC_CHOOSE_FIRST + i, BN_CLICKED),
                reinterpret_cast<LPARAM>(::GetDlgItem(pColors->m_hWnd, CZorvanicColorDlg::IDC_CHOOSE_FIRST + i)));
        }
        *pnResult = pContext->nOuterAnswer;
        return TRUE;
    };
    // Ties the recorder to this scope; it has to be in place before TransferClrSet opens the
    // dialog.
    CModalAnswerScope scope(&recorder);
    const COLORREF crBack = m_pMgr->m_crPromptBack, crText = m_pMgr->m_crPromptText;
    ASSERT_TRUE(m_pMgr->TransferClrSet());
    EXPECT_EQ(3, context.nColorDialogs);
    EXPECT_EQ(crBack, context.crShown[0]);
    EXPECT_EQ(crText, context.crShown[1]);
    EXPECT_EQ(RGB(10, 20, 30), m_pMgr->m_crPromptBack);
    EXPECT_EQ(RGB(11, 20, 30), m_pMgr->m_crPromptText);
    EXPECT_EQ(RGB(12, 20, 30), m_pMgr->m_crPromptLight);
    EXPECT_EQ(RGB(10, 20, 30), m_pMgr->GetStockBarObject()->GetBackColor());
    EXPECT_EQ(RGB(11, 20, 30), m_pMgr->GetStockBarObject()->GetTextColor());
    // Kept in the prompt file as colours of the user's own.
    CZorvanicMgr reader;
    EXPECT_TRUE(reader.LoadOrSavePromptStyle(TRUE, m_folder.File("Promptstyles.dat").c_str()));
    // Style 0 stands for colours that belong to none of the built-in styles 2 to 5.
    EXPECT_EQ(0, reader.GetPromptStyle());
    EXPECT_EQ(RGB(12, 20, 30), reader.m_crPromptLight);
    // Cancelled: nothing changes, whatever was chosen inside.
    context.nOuterAnswer = IDCANCEL;
    EXPECT_FALSE(m_pMgr->TransferClrSet());
    EXPECT_EQ(RGB(10, 20, 30), m_pMgr->m_crPromptBack);
    // Three more colour dialogs were opened and answered, so the choices were made and then
    // dropped by the outer cancel.
    EXPECT_EQ(6, context.nColorDialogs);
}

// Gives the bars different states, saves them, and builds a second frame from the same ini file,
// which must come up looking the same.
TEST_F(ZorvanicTest, ToolBarSettingsRoundTrip)
{
    CreateBars(m_pFrame, m_pMgr);
    m_pMgr->ShowAnalysisBar(TRUE);
    m_pFrame->DockControlBar(m_pMgr->GetMainToolBar(), AFX_IDW_DOCKBAR_LEFT);
    m_pFrame->ShowControlBar(m_pMgr->GetKToolBar(), FALSE, FALSE);
    m_pFrame->DockControlBar(m_pMgr->GetAnalysisBar(), AFX_IDW_DOCKBAR_BOTTOM);
    m_pMgr->ShowStatusBar(FALSE);
    m_pMgr->SaveToolBarSet();
    m_pMgr->SaveStatusBarSet();
    // The first figure is the visibility and the letter the docking edge. A hidden bar keeps its
    // edge too, as the next line shows with "0,T".
    EXPECT_STREQ("1,L", AfxGetProfileStringFromFile(m_strIni.c_str(), "ZorvanicBars", "MainBar").GetString());
    EXPECT_STREQ("0,T", AfxGetProfileStringFromFile(m_strIni.c_str(), "ZorvanicBars", "KLineBar").GetString());
    EXPECT_STREQ("1,B", AfxGetProfileStringFromFile(m_strIni.c_str(), "ZorvanicBars", "AnalysisBar").GetString());
    // The default is 1, so a 0 can only have been read from the file.
    EXPECT_EQ(0u, AfxGetProfileIntFromFile(m_strIni.c_str(), "ZorvanicBars", "StatusBar", 1));
    // No section the frame owns is touched.
    EXPECT_STREQ("", AfxGetProfileStringFromFile(m_strIni.c_str(), "ToolBarDisp", "TabBar").GetString());

    CFrameWnd* pFrame = NewFrame();
    ASSERT_NE(nullptr, pFrame);
    std::unique_ptr<CZorvanicMgr> pMgr;
    // Reads the same ini file as the first set of bars, since both take their name from m_strIni.
    CreateBars(pFrame, pMgr);
    EXPECT_TRUE(pMgr->GetMainToolBar()->IsVisible());
    EXPECT_TRUE(pMgr->GetMainToolBar()->GetBarStyle() & CBRS_ALIGN_LEFT);
    EXPECT_FALSE(pMgr->GetKToolBar()->IsVisible());
    EXPECT_TRUE(pMgr->GetAnalysisBar()->IsVisible());
    EXPECT_TRUE(pMgr->GetAnalysisBar()->GetBarStyle() & CBRS_ALIGN_BOTTOM);
    // CreateBars makes no call of its own to load this setting, yet the saved 0 must take effect.
    EXPECT_FALSE(pMgr->GetXStatusBar()->IsVisible());
    // Damaged values keep the bars as they are.
    AfxWriteProfileStringToFile(m_strIni.c_str(), "ZorvanicBars", "MainBar", "2,Q");
    // Neither the figure 2 nor the letter Q is a known value, so the bar has to stay on the left.
    pMgr->LoadToolBarSet();
    EXPECT_TRUE(pMgr->GetMainToolBar()->GetBarStyle() & CBRS_ALIGN_LEFT);
    // The manager goes before its frame, in the same order as in TearDown.
    pMgr.reset();
    pFrame->DestroyWindow();
}

// Turns the usual order round: the frame and its bars go first, and the manager must notice this
// when saving and in its destructor.
TEST_F(ZorvanicTest, DestructorCopesWithBarsTheFrameDestroyed)
{
    CreateBars(m_pFrame, m_pMgr);
    // Starts the scrolling line, so that it is running when the window disappears.
    m_pMgr->SetMoveText("走马灯");
    m_pFrame->DestroyWindow();
    // The frame object has freed itself along with its window, and the null keeps TearDown from
    // touching it.
    m_pFrame = nullptr;
    PumpFor(0);
    m_pMgr->SaveToolBarSet();
    m_pMgr->SaveStatusBarSet();
    m_pMgr.reset();
}
}
