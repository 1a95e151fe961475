// The alarm mails against the mail simulator: sent by the worker in order,
// never on the calling thread, and a bounded wait at the shutdown.
#include "AlarmTestSupport.h"

#include "AlarmIds.h"
#include "Clock.h"
#include "Profile.h"
#include "SendMail.h"
#include "Base64Text.h"
#include "SimLaunch.h"
#include "Time.h"

#include <string>

using namespace alarmtest;

namespace
{
using testsupport::Decode64;

// The decoded body of a stored mail.
std::string MailBody(const std::string& text)
{
    // The first empty line ends the headers, so the body starts four bytes after the place found.
    // A text without one, such as a partly written mail file, gives an empty body.
    const size_t nBlank = text.find("\r\n\r\n");
    return nBlank == std::string::npos ? std::string() : Decode64(text.substr(nBlank + 4));
}

class AlarmMailTest : public AlarmFixture
{
protected:
    // Stays empty until Start has run, because Load reads settings that need the simulator's port.
    std::unique_ptr<CAlarmManager> m_pManager;
    CFixedClockSource m_clock;

    void SetUp() override
    {
        AlarmFixture::SetUp();
        ::CreateDirectoryW(AfxGbkToWide(m_userDir.PathOf("mailbox").c_str()).c_str(), NULL);
        // The clock stands still, so a stamp that a test formats after the mail was sent equals
        // the one in the mail.
        m_clock.SetUnixTime(1700000000);
        AfxSetClockSource(&m_clock);
    }
    void TearDown() override
    {
        // The manager goes first, while the clock source and the fixture are still in place; the
        // source is then taken out because m_clock dies with this object.
        m_pManager.reset();
        AfxSetClockSource(nullptr);
        AlarmFixture::TearDown();
    }
    std::string Ini() const { return m_userDir.PathOf("Data\\System\\SendMail.ini"); }
    std::string Log() const { return testsupport::ReadWholeFile(AfxGbkToWide(m_userDir.PathOf("mail.log").c_str())); }
    std::string Stored(int n) const
    {
        return testsupport::ReadWholeFile(
            AfxGbkToWide(m_userDir.PathOf(("mailbox\\mail" + std::to_string(n) + ".eml").c_str()).c_str()));
    }
    // The simulator and the settings of the user directory; the manager loads them.
    void Start(const std::string& strOptions, int nTimeout)
    {
        std::string strError;
        const std::string strArgs = "--idle-timeout 20 --log \"" +
                                    simlaunch::UnixPath(AfxGbkToWide(m_userDir.PathOf("mail.log").c_str())) +
                                    "\" --mailbox \"" +
                                    simlaunch::UnixPath(AfxGbkToWide(m_userDir.PathOf("mailbox").c_str())) + "\" " +
                                    strOptions;
        // The port comes back from the simulator, 0 meaning that it did not start. The ASSERT
        // lines leave only Start itself, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        const int nPort = simlaunch::StartSimulator(
            "MailSim", AfxGbkToWide(m_userDir.PathOf("port.txt").c_str()), strArgs, true, strError);
        ASSERT_NE(0, nPort) << strError;
        CSendMail settings(NULL);
        std::string strFolder = m_userDir.PathOf("Data\\System\\");
        settings.SetIniPath(&strFolder[0]);
        ASSERT_EQ(1, settings.SetMailInfo("127.0.0.1", "user", "alarm@example.com", "pw", 0));
        AfxWriteProfileIntToFile(Ini().c_str(), "Info", "SmtpPort", nPort);
        AfxWriteProfileIntToFile(Ini().c_str(), "Info", "SmtpTimeout", nTimeout);
        AfxWriteProfileIntToFile(Ini().c_str(), "AlarmSet", "UseSendMail", 1);
        // Created only after the values are in the ini file, since Load takes them from there;
        // m_nUseMail shows that UseSendMail was read.
        m_pManager.reset(new CAlarmManager(NULL));
        m_pManager->Load(NULL);
        ASSERT_EQ(1, m_pManager->m_nUseMail);
        m_pPrices->Item(2);
        // Prices count in hundredths: the threshold 10.00 lies at 1000, between the 1005 and 998
        // that the tests fire with.
        QuoteAlarmCondition condition = Quote("mail", 6, {10.00f});
        ASSERT_EQ(1, m_pManager->AddAlarm(2, ALARM_KIND_QUOTE, &condition, NULL));
    }
    void Fire(INT32 nPrevious, INT32 nPrice) { m_pManager->CheckAlarms(&Trade(2, nPrevious, nPrice, 6)); }
    static bool WaitFor(const std::function<bool()>& done, DWORD dwMs = 8000)
    {
        const ULONGLONG ullEnd = GetTickCount64() + dwMs;
        while (!done())
        {
            if (GetTickCount64() > ullEnd)
                return false;
            Sleep(10);
        }
        return true;
    }
};

TEST_F(AlarmMailTest, QuoteAlarmMailCarriesTheTimePrefix)
{
    ASSERT_NO_FATAL_FAILURE(Start("", 5));
    Fire(1005, 998);
    // The manager's count and the simulator's file are separate signals, so both must be there
    // before the mail is read.
    ASSERT_TRUE(WaitFor([&]() { return m_pManager->GetPendingMails() == 0 && !Stored(1).empty(); }));
    CString strText;
    strText.Format(IDS_ALARM_QUOTE_TEXT, "商品2", "C0002", "最新", "9.98", "10.00");
    const std::string strExpected = std::string(CAlarmWnd::FormatStamp(CTime::GetCurrentTime())) + std::string(strText);
    EXPECT_EQ(strExpected, MailBody(Stored(1)));
    EXPECT_EQ(strExpected, std::string(m_pManager->m_strMailText));
    EXPECT_NE(std::string::npos, Stored(1).find("=?GBK?B?")) << Stored(1);
}

TEST_F(AlarmMailTest, FiringsQueueWhileTheServerHoldsItsGreeting)
{
    const std::string strGate = m_userDir.PathOf("gate");
    ASSERT_NO_FATAL_FAILURE(Start("--gate \"" + simlaunch::UnixPath(AfxGbkToWide(strGate.c_str())) + "\"", 20));
    Fire(1005, 998);
    // The check returned; the worker is connected and waits for the greeting.
    ASSERT_TRUE(WaitFor([&]() { return Log().find("CONNECT") != std::string::npos; })) << Log();
    EXPECT_EQ(1, m_pManager->GetPendingMails());
    // From 998 up to 1003 passes 1000 again, so a second mail joins the first, which still counts
    // as pending although the worker has already connected for it.
    Fire(998, 1003);
    EXPECT_EQ(2, m_pManager->GetPendingMails());
    EXPECT_EQ(2, m_pManager->GetHistory().GetSize());
    testsupport::WriteWholeFile(AfxGbkToWide(strGate.c_str()), std::string("open"));
    ASSERT_TRUE(WaitFor([&]() { return m_pManager->GetPendingMails() == 0; }));
    // The numbers of the stored files show the order: the fall to 9.98 went out before the rise to
    // 10.03.
    EXPECT_NE(std::string::npos, MailBody(Stored(1)).find("9.98"));
    EXPECT_NE(std::string::npos, MailBody(Stored(2)).find("10.03"));
}

TEST_F(AlarmMailTest, ShutdownWaitsForASilentServerOnlyUpToItsBound)
{
    ASSERT_NO_FATAL_FAILURE(Start("--silent-at greeting", 20));
    Fire(1005, 998);
    ASSERT_TRUE(WaitFor([&]() { return Log().find("CONNECT") != std::string::npos; })) << Log();
    // Must be set before Shutdown, which it bounds. A wait of 300 ms against a limit of 2000
    // leaves room for a slow machine.
    m_pManager->SetMailWait(300);
    const ULONGLONG ullStart = GetTickCount64();
    m_pManager->Shutdown(NULL);
    EXPECT_LT(GetTickCount64() - ullStart, 2000u);
    EXPECT_EQ(1, m_pManager->GetPendingMails()); // still with the worker
    // Destroying the manager with a mail still pending must come to an end too; the reset in
    // TearDown then finds nothing to do.
    m_pManager.reset();
}
} // namespace
