// The message and notice windows: texts from the message record, error
// notices, captions, no owner, closing by button and by timer, and the
// object freeing itself with its window.
#include "MessageDlg.h"
#include "NoticeDlg.h"

#include "ClientTestSupport.h"
#include "TradeSettings.h"
#include "TradeTestSupport.h"
#include "TextConvert.h"
#include "TimerSource.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

using namespace clienttest;

namespace
{
// strncpy fills the rest of a field with zeros but writes no ending NUL when the text is as long
// as the field, which the record allows: its fields are read by length, not up to a NUL.
TradeMessage MakeMessage(BYTE byLevel, const char* pszSender, const char* pszTime, const char* pszSubject,
                         const char* pszText)
{
    TradeMessage message;
    memset(&message, 0, sizeof(message));
    message.m_byLevel = byLevel;
    strncpy(message.m_szSender, pszSender, sizeof(message.m_szSender));
    // The copy is bounded on both sides: strnlen stops at the end of a short text or at the size
    // of the field, so "09:30:15" puts its eight characters there and no ending NUL.
    memcpy(message.m_szTime, pszTime, strnlen(pszTime, sizeof(message.m_szTime)));
    strncpy(message.m_szSubject, pszSubject, sizeof(message.m_szSubject));
    strncpy(message.m_szText, pszText, sizeof(message.m_szText));
    return message;
}

// Reads a control as wide text and lets CString convert it to the narrow text that the
// expectations are written in. At most 511 characters come back, because the buffer keeps one for
// the NUL.
CString ItemText(HWND hWnd, int nId)
{
    wchar_t szText[512] = {0};
    GetDlgItemTextW(hWnd, nId, szText, 512);
    return CString(szText);
}

CString Caption(HWND hWnd)
{
    wchar_t szText[256] = {0};
    GetWindowTextW(hWnd, szText, 256);
    return CString(szText);
}

using testsupport::PumpFor;

// The window goes by itself within dwWaitMs, not before dwAtLeastMs since
// dwStart. The close is watched as it happens: a busy machine can only make it
// seen later, never earlier. The tick count and the timer run on clocks of
// their own: one tick (16 ms) either way is the same moment.
void ExpectClosesByItself(HWND hWnd, DWORD dwStart, DWORD dwWaitMs, DWORD dwAtLeastMs)
{
    // The allowance is added to the measured side, because taking it from dwAtLeastMs would wrap
    // below zero for limits under 16. With a limit of 290, a window seen closing after 274 ms
    // still passes.
    const DWORD TICK_MS = 16;
    EXPECT_TRUE(tradetest::PumpUntil([hWnd] { return !IsWindow(hWnd); }, dwWaitMs)) << "still open";
    // Unsigned subtraction gives the right span even if the tick count wraps between the two
    // readings. A window that stays open fails the expectation above and not this one.
    EXPECT_GE(GetTickCount() - dwStart + TICK_MS, dwAtLeastMs) << "closed too early";
}

// The notice window reads its time from the framework's profile: point that
// at a file of the test.
class NoticeTimeScope
{
public:
    // With a null pszWarn no file is written, so the profile names a file that does not exist and
    // the Warn key is missing. That is how the default time gets tested.
    explicit NoticeTimeScope(const char* pszWarn)
    {
        wchar_t szWindows[MAX_PATH] = {0};
        GetWindowsDirectoryW(szWindows, MAX_PATH);
        // The process id in the name keeps test processes that run at the same time from sharing,
        // or deleting, one file.
        m_strFile = std::wstring(szWindows) + L"\\CantrelNotice" + std::to_wstring(GetCurrentProcessId()) + L".INI";
        if (pszWarn != nullptr)
            WriteFileBytes(m_strFile, std::string("[Config]\r\nWarn=") + pszWarn + "\r\n");
        Gf_SetAppProfileName(CString(m_strFile.c_str()));
    }
    ~NoticeTimeScope()
    {
        // The profile name is global to the process, so it is put back first; later tests then no
        // longer look at the file deleted on the next line.
        Gf_SetAppProfileName(nullptr);
        DeleteFileW(m_strFile.c_str());
    }

private:
    std::wstring m_strFile;
};
}

TEST(TradeMessageDlg, TypeAndLevelOfTheLevelByte)
{
    struct Case
    {
        BYTE m_byLevel;
        const char* m_pszType;
        const char* m_pszLevel;
    };
    // The top bit of the level byte selects the type and the low seven bits the level: 130 is 128
    // + 2, so it reads as 人工 and 警告. Low values outside 1 to 3 give 未知, with the top bit (128,
    // 132) or without it (0, 4).
    const Case cases[] = {
        {1, "系统", "普通"},   {2, "系统", "警告"},   {3, "系统", "危险"},   {4, "系统", "未知"},
        {0, "系统", "未知"},   {129, "人工", "普通"}, {130, "人工", "警告"}, {131, "人工", "危险"},
        {132, "人工", "未知"}, {128, "人工", "未知"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.m_pszType, CMessageDlg::TypeText(c.m_byLevel)) << (int)c.m_byLevel;
        EXPECT_STREQ(c.m_pszLevel, CMessageDlg::LevelText(c.m_byLevel)) << (int)c.m_byLevel;
    }
}

TEST(TradeMessageDlg, ShowsTheMessageUntilTheUserPressesOk)
{
    // The counter is static and shared by all message windows, so the tests compare it with its
    // value at their start and not with zero.
    const int nAliveBefore = CMessageDlg::s_nAlive;
    const TradeMessage message = MakeMessage(130, "风控部", "09:30:15", "保证金提示", "您的保证金不足，请及时追加。");
    CMessageDlg* pDlg = new CMessageDlg(message, 0);
    ASSERT_TRUE(pDlg->ShowMessage());
    // The handle is kept because the object deletes itself together with its window. After the
    // close pDlg dangles, and just the handle and the static counter may still be used.
    HWND hWnd = pDlg->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hWnd));
    EXPECT_TRUE(IsWindowVisible(hWnd));
    EXPECT_EQ(nullptr, GetWindow(hWnd, GW_OWNER));
    EXPECT_EQ(nullptr, GetParent(hWnd));
    EXPECT_STREQ("信息发布", Caption(hWnd));
    EXPECT_STREQ("风控部", ItemText(hWnd, IDC_MESSAGE_SENDER));
    EXPECT_STREQ("09:30:15", ItemText(hWnd, IDC_MESSAGE_TIME));
    EXPECT_STREQ("保证金提示", ItemText(hWnd, IDC_MESSAGE_SUBJECT));
    EXPECT_STREQ("人工", ItemText(hWnd, IDC_MESSAGE_TYPE));
    EXPECT_STREQ("警告", ItemText(hWnd, IDC_MESSAGE_LEVEL));
    EXPECT_STREQ("您的保证金不足，请及时追加。", ItemText(hWnd, IDC_MESSAGE_TEXT));

    // Stay time 0: the window waits for the user.
    PumpFor(1500);
    ASSERT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(nAliveBefore + 1, CMessageDlg::s_nAlive);

    // SendMessageW returns after the command has been handled, so the window and its object are
    // already gone on the next line and no pumping is needed.
    SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(hWnd, IDOK));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(nAliveBefore, CMessageDlg::s_nAlive);
}

TEST(TradeMessageDlg, FieldsWithoutEndingNulAreReadThroughTheirLength)
{
    TradeMessage message;
    // Fills the record with 'x' so that no field holds a NUL. A reader that ran past a field would
    // return more than the 10 characters of the sender or the 84 of the subject.
    memset(&message, 'x', sizeof(message));
    // The level needs a real value, since 'x' would read as an unknown level.
    message.m_byLevel = 1;
    memcpy(message.m_szTime, "10:11:12", 8);
    CMessageDlg* pDlg = new CMessageDlg(message, 0);
    ASSERT_TRUE(pDlg->ShowMessage());
    HWND hWnd = pDlg->GetSafeHwnd();
    EXPECT_EQ(10, ItemText(hWnd, IDC_MESSAGE_SENDER).GetLength());
    EXPECT_EQ(84, ItemText(hWnd, IDC_MESSAGE_SUBJECT).GetLength());
    EXPECT_STREQ("10:11:12", ItemText(hWnd, IDC_MESSAGE_TIME));
    EXPECT_STREQ("普通", ItemText(hWnd, IDC_MESSAGE_LEVEL));
    // The close box closes it as well (the dialog manager posts the cancel command).
    SendMessageW(hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(tradetest::PumpUntil([hWnd] { return !IsWindow(hWnd); }, 2000));
}

TEST(TradeMessageDlg, ClosesItselfAfterTheStayTime)
{
    // A stay time of 1 means one second. The clock is read after the window is already up, so the
    // measured span can be a little under 1000 ms; the lower limit of 900 leaves room for that.
    const int nAliveBefore = CMessageDlg::s_nAlive;
    CMessageDlg* pDlg = new CMessageDlg(MakeMessage(1, "s", "08:00:00", "t", "x"), 1);
    ASSERT_TRUE(pDlg->ShowMessage());
    HWND hWnd = pDlg->GetSafeHwnd();
    ExpectClosesByItself(hWnd, GetTickCount(), 5000, 900);
    EXPECT_EQ(nAliveBefore, CMessageDlg::s_nAlive);
}

TEST(TradeMessageDlg, ErrorNoticeShowsTypeLevelAndTheRecordTime)
{
    // Of this record the error notice uses the time alone. The sender and subject must come out
    // empty, and the level shown is the text passed to ShowError, not the one that level byte 0
    // would give.
    const TradeMessage message = MakeMessage(0, "ignored", "14:02:03", "ignored", "ignored");
    struct Case
    {
        const char* m_pszType;
    };
    const Case cases[] = {{"下单"}, {"撤单"}};
    for (const Case& c : cases)
    {
        CMessageDlg* pDlg = new CMessageDlg(message, 0);
        ASSERT_TRUE(pDlg->ShowError(c.m_pszType, "错误", "资金不足"));
        HWND hWnd = pDlg->GetSafeHwnd();
        EXPECT_STREQ("错误信息", Caption(hWnd));
        EXPECT_STREQ(c.m_pszType, ItemText(hWnd, IDC_MESSAGE_TYPE));
        EXPECT_STREQ("错误", ItemText(hWnd, IDC_MESSAGE_LEVEL));
        EXPECT_STREQ("", ItemText(hWnd, IDC_MESSAGE_SENDER));
        EXPECT_STREQ("", ItemText(hWnd, IDC_MESSAGE_SUBJECT));
        EXPECT_STREQ("14:02:03", ItemText(hWnd, IDC_MESSAGE_TIME));
        EXPECT_STREQ("资金不足", ItemText(hWnd, IDC_MESSAGE_TEXT));
        EXPECT_TRUE(IsWindowVisible(hWnd));
        // Destroying the window directly also frees the object, so each turn of the loop starts
        // with a new one and nothing is deleted here.
        DestroyWindow(hWnd);
    }
}

// Closing one window must leave the other with its own text. The counter goes from two above the
// start to the start value only after both are closed, which shows that each object frees just
// itself.
TEST(TradeMessageDlg, SeveralWindowsLiveIndependently)
{
    const int nAliveBefore = CMessageDlg::s_nAlive;
    CMessageDlg* pFirst = new CMessageDlg(MakeMessage(1, "a", "01:00:00", "first", "1"), 0);
    CMessageDlg* pSecond = new CMessageDlg(MakeMessage(2, "b", "02:00:00", "second", "2"), 0);
    ASSERT_TRUE(pFirst->ShowMessage());
    ASSERT_TRUE(pSecond->ShowMessage());
    HWND hFirst = pFirst->GetSafeHwnd();
    HWND hSecond = pSecond->GetSafeHwnd();
    EXPECT_EQ(nAliveBefore + 2, CMessageDlg::s_nAlive);
    // The control handle in lParam is 0 here, unlike in the test above; the command is recognised
    // by its id.
    SendMessageW(hFirst, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(hFirst));
    ASSERT_TRUE(IsWindow(hSecond));
    EXPECT_STREQ("second", ItemText(hSecond, IDC_MESSAGE_SUBJECT));
    SendMessageW(hSecond, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(nAliveBefore, CMessageDlg::s_nAlive);
}

TEST(TradeNoticeDlg, ShowsTheTextAndCloseOnlyHidesIt)
{
    // 700 is in milliseconds. The lower limit of 500 used below is looser because dwStart is read
    // only after the window has been shown and checked, when its timer is already running.
    NoticeTimeScope warn("700");
    const int nAliveBefore = CNoticeDlg::s_nAlive;
    CNoticeDlg* pDlg = new CNoticeDlg("初始文字");
    ASSERT_TRUE(pDlg->ShowNotice());
    HWND hWnd = pDlg->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(nullptr, GetWindow(hWnd, GW_OWNER));
    EXPECT_STREQ("提示信息", Caption(hWnd));
    EXPECT_STREQ("初始文字", ItemText(hWnd, IDC_NOTICE_TEXT));
    EXPECT_STREQ("关闭", ItemText(hWnd, IDCANCEL));
    EXPECT_TRUE(IsWindowVisible(hWnd));

    // "关闭" hides the window; the timer still destroys it.
    const DWORD dwStart = GetTickCount();
    SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hWnd, IDCANCEL));
    // This is where the notice differs from the message window: its button leaves both window and
    // object alive, so the count stays one higher until the timer fires.
    ASSERT_TRUE(IsWindow(hWnd));
    EXPECT_FALSE(IsWindowVisible(hWnd));
    EXPECT_EQ(nAliveBefore + 1, CNoticeDlg::s_nAlive);
    ExpectClosesByItself(hWnd, dwStart, 5000, 500);
    EXPECT_EQ(nAliveBefore, CNoticeDlg::s_nAlive);
}

// ShowNotice without an argument keeps the text given to the constructor, as the test above shows;
// with an argument the new text wins.
TEST(TradeNoticeDlg, TextGivenToShowNoticeReplacesTheOneOfConstruction)
{
    NoticeTimeScope warn("400");
    CNoticeDlg* pDlg = new CNoticeDlg("旧");
    ASSERT_TRUE(pDlg->ShowNotice("委托已发出"));
    HWND hWnd = pDlg->GetSafeHwnd();
    EXPECT_STREQ("委托已发出", ItemText(hWnd, IDC_NOTICE_TEXT));
    // Not pressed: it goes when its time is up.
    EXPECT_TRUE(tradetest::PumpUntil([hWnd] { return !IsWindow(hWnd); }, 5000));
}

// Six seconds asked of the timer source, waited a twentieth of that (the stay
// time of the message window above is the real-time case).
TEST(TradeNoticeDlg, WithoutAWarnKeyTheTimeIsSixSeconds)
{
    NoticeTimeScope warn(nullptr);
    EXPECT_EQ(6000, CTradeSettings::GetNoticeTime());
    // The source is declared before the scope that installs it, so it is destroyed after the scope
    // and stays valid as long as it is in use.
    CScaledTimerSource timer(20);
    CTimerSourceScope timerScope(&timer);
    // The clock is read before the window exists, so the span covers the whole wait and the limit
    // can be tight: 6000 / 20 is 300 ms, and at least 5800 / 20 = 290 is asked for.
    const DWORD dwStart = GetTickCount();
    CNoticeDlg* pDlg = new CNoticeDlg("六秒");
    ASSERT_TRUE(pDlg->ShowNotice());
    HWND hWnd = pDlg->GetSafeHwnd();
    // LastPeriod reports the period that was asked for, before scaling; this line proves the six
    // seconds, and the wait below only proves that the timer closes the window.
    EXPECT_EQ(6000u, timer.LastPeriod(CSelfClosingDlg::TIMER_NAME));
    ExpectClosesByItself(hWnd, dwStart, 6000, 5800 / 20);
}
