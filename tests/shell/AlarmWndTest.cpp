// The alarm message window: its lines, its toolbar and icons from the
// language library, acknowledging, closing as hiding, the ten seconds of
// flashing on the framework's clock, and its self-deletion at exit.
#include "AlarmWnd.h"

#include "Dc.h"
#include "AlarmIds.h"
#include "Clock.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include "ToolBar.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int g_nSounds = 0;
// The hook is a plain function without arguments, so it has no access to the fixture and counts in
// a global that SetUp resets.
void CountSound()
{
    g_nSounds++;
}

// Keeps the trailing backslash, so a file name can be appended directly. Without a backslash in
// the path, npos + 1 wraps to 0 and the result is empty.
std::string ProgramDir()
{
    char szPath[MAX_PATH] = {0};
    GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string strPath(szPath);
    return strPath.substr(0, strPath.find_last_of('\\') + 1);
}

class AlarmWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hLanguage = LoadLibraryA((ProgramDir() + "QuovexChinese.dll").c_str());
        ASSERT_NE(nullptr, m_hLanguage);
        m_hOldResource = AfxGetResourceHandle();
        // The window takes its toolbar and icons from the current resource handle, so the language
        // library must be set before CreateAlarmWindow.
        AfxSetResourceHandle(m_hLanguage);
        m_pfnOldSound = Gf_SetAlarmSound(CountSound);
        g_nSounds = 0;
        m_clock.SetUnixTime(1700000000); // 2023-11-14 22:13:20 UTC
        AfxSetClockSource(&m_clock);
        GpAlarmWnd = new CAlarmWnd;
        ASSERT_TRUE(GpAlarmWnd->CreateAlarmWindow());
    }
    void TearDown() override
    {
        // The pointer is null if a test has already destroyed its window without making a new one.
        if (GpAlarmWnd != nullptr)
        {
            GpAlarmWnd->SetClosing(TRUE);
            GpAlarmWnd->DestroyWindow();
        }
        EXPECT_EQ(nullptr, GpAlarmWnd); // the window deleted itself
        WindowTest::DrainMessages();
        // The framework holds the address of a fixture member, so it must let go before the
        // fixture is destroyed. The window goes first, and the library is freed last, once no
        // resource handle refers to it.
        AfxSetClockSource(nullptr);
        Gf_SetAlarmSound(m_pfnOldSound);
        AfxSetResourceHandle(m_hOldResource);
        FreeLibrary(m_hLanguage);
    }
    CString Line(int i)
    {
        CString str;
        GpAlarmWnd->GetList().GetText(i, str);
        return str;
    }
    // SendMessage runs the timer handler before it returns. Tests need no waiting, and time passes
    // only through m_clock.
    void Tick() { GpAlarmWnd->SendMessage(WM_TIMER, ALARM_TIMER_ID, 0); }

    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    PFN_ALARM_SOUND m_pfnOldSound = nullptr;
    CFixedClockSource m_clock;
    CModalRecorder m_boxes;
    CModalAnswerScope m_scope{&m_boxes};
};
} // namespace

TEST_F(AlarmWndTest, TheWindowItsToolbarListAndIconFromTheLanguageLibrary)
{
    CAlarmWnd* pWnd = GpAlarmWnd;
    EXPECT_TRUE(m_boxes.m_boxes.empty()); // no "ToolBar Error!!"
    ASSERT_NE(nullptr, pWnd->GetToolBar());
    EXPECT_EQ(0, pWnd->GetToolBar()->CommandToIndex(ID_ALARM_ACKNOWLEDGE));
    ASSERT_NE(nullptr, pWnd->GetDlgItem(ALARM_LIST_ID));
    CString strTitle;
    pWnd->GetWindowText(strTitle);
    EXPECT_STREQ("Pelmar财讯报警窗口", strTitle);
    CRect rect;
    pWnd->GetWindowRect(&rect);
    EXPECT_EQ(CRect(60, 60, 60 + 520, 60 + 180), rect);
    // A line of a firing is read whole, not cut after its time.
    {
        // A new DC starts with the system font, so the list's own font is selected for the
        // measurement and the old one put back before the DC is released.
        CClientDC dc(&pWnd->GetList());
        CFont* pFont = pWnd->GetList().GetFont();
        CFont* pOld = pFont != NULL ? dc.SelectObject(pFont) : NULL;
        const CString strLine = CAlarmWnd::MakeLine(CTime(2026, 12, 16, 10, 0, 0), "铜2701(cu2701) 突破选股条件 均线选股");
        const CSize size = dc.GetTextExtent(strLine);
        if (pOld != NULL)
            dc.SelectObject(pOld);
        CRect rectClient;
        pWnd->GetList().GetClientRect(&rectClient);
        EXPECT_LE(size.cx, rectClient.Width()) << (LPCTSTR)strLine;
        EXPECT_GE(rectClient.Height(), 3 * size.cy) << "a few lines show at once";
    }
    // The list starts below the toolbar's button.
    CRect rectList;
    pWnd->GetList().GetWindowRect(&rectList);
    CRect rectBar;
    pWnd->GetToolBar()->GetWindowRect(&rectBar);
    EXPECT_GT(rectList.top, rectBar.top);

    // The icon is read from the window class. AddAlarm alone has to change it, without StartFlash.
    const HICON hIdle = HICON(::GetClassLongPtrA(pWnd->m_hWnd, GCLP_HICON));
    EXPECT_NE(nullptr, hIdle);
    pWnd->AddAlarm("第一条");
    const HICON hActive = HICON(::GetClassLongPtrA(pWnd->m_hWnd, GCLP_HICON));
    EXPECT_NE(nullptr, hActive);
    EXPECT_NE(hIdle, hActive);
}

TEST_F(AlarmWndTest, TwoHundredLinesNewestOnTopStampedWithTheLocalTime)
{
    char szText[32];
    for (int i = 1; i <= 201; i++)
    {
        sprintf(szText, "报警%d", i);
        GpAlarmWnd->AddAlarm(szText);
    }
    // The 201st line pushes out the oldest, so "报警1" is gone and "报警2" is at the bottom.
    ASSERT_EQ(ALARM_MAX_LINES, GpAlarmWnd->GetList().GetCount());
    const CString strStamp = CAlarmWnd::FormatStamp(CTime::GetCurrentTime());
    // Beijing time of the clock: 11/15 06:13:20.
    EXPECT_STREQ("11/15  06:13:20  ", strStamp);
    EXPECT_STREQ(strStamp + "报警201", Line(0));
    EXPECT_STREQ(strStamp + "报警2", Line(ALARM_MAX_LINES - 1));
}

TEST(AlarmLineTest, ALongChineseTextIsCutToThreeHundredBytesAtACharacterBoundary)
{
    const CTime time(2024, 3, 5, 9, 8, 7);
    std::string strText;
    for (int i = 0; i < 200; i++)
        strText += "价";
    // The lengths below count on two bytes per character, so this checks how the literal was
    // compiled before they are used.
    ASSERT_EQ(400u, strText.size());
    const CString strLine = CAlarmWnd::MakeLine(time, strText.c_str());
    const CString strStamp = "03/05  09:08:07  ";
    // 5 for the date, 2 spaces, 8 for the time and 2 spaces make 17, which leaves 300 - 17 = 283
    // for the text.
    ASSERT_EQ(17, strStamp.GetLength());
    // 283 bytes of room: 141 characters, never half of one.
    EXPECT_EQ(17 + 282, strLine.GetLength());
    EXPECT_STREQ(strStamp + CString(strText.substr(0, 282).c_str()), strLine);
    // Single-byte text fills the room exactly.
    const std::string strAscii(400, 'a');
    EXPECT_EQ(ALARM_MAX_LINE_BYTES, CAlarmWnd::MakeLine(time, strAscii.c_str()).GetLength());
    // A character across the edge is left out whole: 1 byte, then characters.
    const std::string strMixed = "b" + strText;
    const CString strMixedLine = CAlarmWnd::MakeLine(time, strMixed.c_str());
    // With one byte in front, 141 characters end at 1 + 282 = 283 and fill the room exactly; the
    // next character is dropped whole.
    EXPECT_EQ(17 + 283, strMixedLine.GetLength());
    // A null text is allowed and gives the stamp alone.
    EXPECT_EQ(0, CAlarmWnd::MakeLine(time, NULL).Compare(strStamp));
}

TEST_F(AlarmWndTest, AcknowledgingStopsSoundAndFlashingAtTheNextTick)
{
    GpAlarmWnd->AddAlarm("价格报警");
    GpAlarmWnd->StartFlash();
    // StartFlash sounds once by itself and each tick adds one until the alarm is acknowledged. The
    // counts therefore run 1, 2, still 2 after acknowledging, then 3 and 4 with the new alarm.
    EXPECT_EQ(1, g_nSounds);
    Tick();
    EXPECT_EQ(2, g_nSounds);
    GpAlarmWnd->SendMessage(WM_COMMAND, ID_ALARM_ACKNOWLEDGE, 0);
    EXPECT_TRUE(GpAlarmWnd->IsAcknowledged());
    Tick();
    EXPECT_EQ(2, g_nSounds);
    // A new alarm starts them again.
    GpAlarmWnd->AddAlarm("又一条");
    GpAlarmWnd->StartFlash();
    Tick();
    EXPECT_EQ(4, g_nSounds);
}

TEST_F(AlarmWndTest, ClosingHidesAndAcknowledgesTheNextAlarmShowsAllLines)
{
    GpAlarmWnd->AddAlarm("一");
    GpAlarmWnd->StartFlash();
    GpAlarmWnd->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(GpAlarmWnd->m_hWnd));
    EXPECT_FALSE(GpAlarmWnd->IsWindowVisible());
    EXPECT_TRUE(GpAlarmWnd->IsAcknowledged());
    // Taken after closing, so the next tick shows whether the hidden window still sounds.
    const int nSounds = g_nSounds;
    Tick();
    EXPECT_EQ(nSounds, g_nSounds);
    // AddAlarm by itself brings the window back and withdraws the acknowledgement. The earlier
    // line is still there because closing only hid the window.
    GpAlarmWnd->AddAlarm("二");
    EXPECT_TRUE(GpAlarmWnd->IsWindowVisible());
    EXPECT_FALSE(GpAlarmWnd->IsAcknowledged());
    EXPECT_EQ(2, GpAlarmWnd->GetList().GetCount());
}

TEST_F(AlarmWndTest, FlashingEndsTenSecondsAfterTheNewestAlarm)
{
    GpAlarmWnd->AddAlarm("价格报警");
    GpAlarmWnd->StartFlash();
    // Drops the sound that StartFlash made, so that only ticks are counted from here.
    g_nSounds = 0;
    // Advance takes milliseconds. The tick at 9 seconds still sounds, the one at 11 does not.
    m_clock.Advance(9000);
    Tick();
    EXPECT_EQ(1, g_nSounds);
    m_clock.Advance(2000); // 11 seconds
    Tick();
    EXPECT_EQ(1, g_nSounds);
    // Running out of time is not an acknowledgement; the alarm stays open.
    EXPECT_FALSE(GpAlarmWnd->IsAcknowledged());
}

TEST_F(AlarmWndTest, WithoutItsToolbarTheWindowSaysSoAndStillWorks)
{
    // The window made by SetUp has its toolbar already, so it must go before another can be
    // created without one. TearDown destroys the second window.
    GpAlarmWnd->SetClosing(TRUE);
    GpAlarmWnd->DestroyWindow();
    ASSERT_EQ(nullptr, GpAlarmWnd);
    AfxSetResourceHandle(m_hOldResource); // no language library: no toolbar resource
    GpAlarmWnd = new CAlarmWnd;
    ASSERT_TRUE(GpAlarmWnd->CreateAlarmWindow());
    ASSERT_EQ(1u, m_boxes.m_boxes.size());
    EXPECT_STREQ("ToolBar Error!!", m_boxes.m_boxes[0].m_strText);
    EXPECT_EQ(nullptr, GpAlarmWnd->GetToolBar());
    GpAlarmWnd->AddAlarm("无工具栏");
    EXPECT_EQ(1, GpAlarmWnd->GetList().GetCount());
    GpAlarmWnd->SendMessage(WM_CLOSE);
    EXPECT_TRUE(GpAlarmWnd->IsAcknowledged());
}
