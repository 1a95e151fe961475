// Fenwarra's alarm mails against the mail simulator (sim/mail), and its
// settings file with the protected password.
#include "SendMail.h"

#include "Profile.h"
#include "ProtectedText.h"
#include "Base64Text.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// Cuts each wide character down to one char, which keeps the text only when it is ASCII. The temp
// folder's path has to be so.
std::string Narrow(const std::wstring& str)
{
    return std::string(str.begin(), str.end());
}

using testsupport::Decode64;

// Splits at LF and drops one CR before it. Empty lines are kept, because ParseMail finds the end
// of the headers by one, while a final line break adds no extra entry: "a\r\n\r\nb\r\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Compares only the start of each line, so "C: AUTH" finds every mechanism, and text further along
// a line does not count.
bool HasLine(const std::string& log, const std::string& prefix)
{
    for (const std::string& line : Lines(log))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// True when every GBK character of the bytes is whole.
bool WholeGbk(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size(); i++)
    {
        // Without the cast a signed char above 0x7F would be negative and the range test below
        // would miss every lead byte.
        const unsigned char c = (unsigned char)bytes[i];
        if (c >= 0x81 && c <= 0xFE)
        {
            if (i + 1 >= bytes.size())
                return false;
            // Steps over the second byte, which may itself lie in the lead range and must not be
            // taken for a new character. The walk is therefore right only when the bytes start on
            // a character boundary, as each decoded word should.
            i++;
        }
    }
    return true;
}

// A mail as the simulator stored it: headers (continuation lines joined) and
// the decoded body.
struct StoredMail
{
    std::vector<std::string> headers;
    std::vector<std::string> bodyLines;
    // The name must match in case, and the first header of that name wins. The 2 covers the colon
    // and space. A header that is absent gives an empty string, so comparing with a non-empty
    // value also checks its presence.
    std::string Header(const std::string& name) const
    {
        for (const std::string& h : headers)
            if (h.compare(0, name.size() + 2, name + ": ") == 0)
                return h.substr(name.size() + 2);
        return std::string();
    }
};

// The first empty line ends the headers; later ones belong to the body. A continuation line is
// appended with its leading blank, so a folded subject keeps a gap between its encoded words.
StoredMail ParseMail(const std::string& text)
{
    StoredMail mail;
    bool body = false;
    for (const std::string& line : Lines(text))
    {
        if (body)
            mail.bodyLines.push_back(line);
        else if (line.empty())
            body = true;
        else if ((line[0] == ' ' || line[0] == '\t') && !mail.headers.empty())
            mail.headers.back() += line;
        else
            mail.headers.push_back(line);
    }
    return mail;
}

class FenwarraTest : public ::testing::Test
{
protected:
    tempfolder::TempFolder m_folder{L"fenwarra"};
    std::string m_strFolder; // with its trailing backslash
    std::string m_strIni;
    CSendMail m_mail;

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_folder.MakeDirs(L"mailbox");
        m_strFolder = Narrow(m_folder.Wide()) + "\\";
        m_strIni = m_strFolder + "SendMail.ini";
        // The mail object gets the folder, not the file. The trailing backslash is already there,
        // and the tests find the settings under SendMail.ini in that folder.
        m_mail.SetIniPath(&m_strFolder[0]);
    }

    // Starts a simulator with the options; the settings point at it and
    // wait at most a second a step.
    void StartSim(const std::string& strOptions)
    {
        // Writes the port and the time limit into the settings file, while Settings adds the
        // account. A test that deletes the file must do so before this call, or the port is lost;
        // one that wants another limit must write it afterwards.
        std::string strError;
        const std::string strArgs = "--idle-timeout 10 --log \"" + simlaunch::UnixPath(m_folder.File(L"mail.log")) +
                                    "\" --mailbox \"" + simlaunch::UnixPath(m_folder.File(L"mailbox")) + "\" " +
                                    strOptions;
        const int nPort = simlaunch::StartSimulator("MailSim", m_folder.File(L"port.txt"), strArgs, true, strError);
        // A failed ASSERT leaves only this helper, with the port and limit unwritten; the calling
        // test goes on.
        ASSERT_NE(0, nPort) << strError;
        AfxWriteProfileIntToFile(m_strIni.c_str(), "Info", "SmtpPort", nPort);
        AfxWriteProfileIntToFile(m_strIni.c_str(), "Info", "SmtpTimeout", 1);
    }

    // The default login and password are the ones a simulator accepts when it is started without
    // --user and --password, as the multi-line test relies on.
    void Settings(int nUseAuth, const char* pszPassword = "secret", const char* pszLogin = "user")
    {
        ASSERT_EQ(1, m_mail.SetMailInfo("127.0.0.1", pszLogin, "alarm@example.com", pszPassword, nUseAuth));
    }

    // The simulator goes silent at the stage: the sending ends after the
    // one-second step limit with the stage's code.
    void CheckSilent(const char* pszStage, int nUseAuth, int nResult)
    {
        SCOPED_TRACE(pszStage);
        // Removes the log of the previous stage, so that only this run can supply the SILENT line
        // checked at the end.
        DeleteFileW(m_folder.File(L"mail.log").c_str());
        StartSim(std::string(nUseAuth != 0 ? "--auth login" : "") + " --silent-at " + pszStage);
        Settings(nUseAuth);
        const ULONGLONG ullStart = GetTickCount64();
        EXPECT_EQ(nResult, m_mail.SendEamil("s", "b"));
        // Not the default half minute.
        EXPECT_LT(GetTickCount64() - ullStart, 5000u);
        EXPECT_TRUE(HasLine(Log(), std::string("SILENT ") + pszStage)) << Log();
    }

    std::string Log() const
    {
        return testsupport::ReadWholeFile(m_folder.File(L"mail.log"));
    }
    // An empty result stands for no mail delivered, which the refusal tests check. Each newly
    // started simulator is expected to store its first mail under this same name, so a loop that
    // sends several times deletes the file between cases.
    std::string StoredText() const
    {
        return testsupport::ReadWholeFile(m_folder.File(L"mailbox\\mail1.eml"));
    }
};

TEST_F(FenwarraTest, MailWithoutLoginIsSentWithItsHeadersAndNoAuth)
{
    // Offered but not wanted: no login.
    StartSim("--auth both --auth-optional");
    Settings(0);
    // The settings hold one address only, so the mail goes from it to itself: MAIL FROM and RCPT
    // TO name the same mailbox.
    ASSERT_EQ(SENDMAIL_SENT, m_mail.SendEamil("Pelmar财讯预警", "05/06  09:30:00  浦发银行 突破 10.00"));
    const std::string log = Log();
    EXPECT_FALSE(HasLine(log, "C: AUTH")) << log;
    EXPECT_TRUE(HasLine(log, "C: MAIL FROM:<alarm@example.com>")) << log;
    EXPECT_TRUE(HasLine(log, "C: RCPT TO:<alarm@example.com>")) << log;
    EXPECT_TRUE(HasLine(log, "C: QUIT")) << log;

    const StoredMail mail = ParseMail(StoredText());
    EXPECT_EQ("<alarm@example.com>", mail.Header("From"));
    EXPECT_EQ("<alarm@example.com>", mail.Header("To"));
    const std::string date = mail.Header("Date");
    // Compares the last six characters. For a shorter date size() - 6 would wrap round and substr
    // would throw, so the whole text is compared instead and the check fails with its message.
    EXPECT_EQ(" +0800", date.substr(date.size() < 6 ? 0 : date.size() - 6)) << date;
    EXPECT_EQ("text/plain; charset=GBK", mail.Header("Content-Type"));
    EXPECT_EQ("base64", mail.Header("Content-Transfer-Encoding"));
    const std::string subject = mail.Header("Subject");
    ASSERT_EQ(0u, subject.find("=?GBK?B?")) << subject;
    // Cuts off the 8 characters of "=?GBK?B?" and the 2 of the closing "?=", hence the 10. This
    // holds only for a subject short enough to fit one encoded word.
    EXPECT_EQ("Pelmar财讯预警", Decode64(subject.substr(8, subject.size() - 10)));
    std::string body;
    for (const std::string& line : mail.bodyLines)
        body += line;
    EXPECT_EQ("05/06  09:30:00  浦发银行 突破 10.00", Decode64(body));
}

TEST_F(FenwarraTest, LoginWithEachMechanismTheServerOffers)
{
    // With both mechanisms on offer the client may pick either, so that case names only the start
    // of the line. The password check further down covers it for all three.
    const struct
    {
        const char* auth;
        const char* line;
    } cases[] = {
        {"login", "C: AUTH LOGIN user=mailer password=match"},
        {"plain", "C: AUTH PLAIN user=mailer password=match"},
        {"both", "C: AUTH "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.auth);
        // The file must go before StartSim, which writes the new port into it. With the old log
        // and mail gone too, nothing from the previous mechanism can satisfy the checks.
        DeleteFileA(m_strIni.c_str());
        DeleteFileW(m_folder.File(L"mail.log").c_str());
        DeleteFileW(m_folder.File(L"mailbox\\mail1.eml").c_str());
        StartSim(std::string("--auth ") + c.auth + " --user mailer --password \"pa ss\"");
        Settings(1, "pa ss", "mailer");
        EXPECT_EQ(SENDMAIL_SENT, m_mail.SendEamil("s", "b"));
        const std::string log = Log();
        EXPECT_TRUE(HasLine(log, c.line)) << log;
        EXPECT_TRUE(log.find("password=match") != std::string::npos) << log;
        // The log says only whether the password matched. Its text must not turn up there, and
        // neither may a command line that carries it unencoded.
        EXPECT_TRUE(log.find("pa ss") == std::string::npos) << log;
        EXPECT_FALSE(StoredText().empty());
    }
}

TEST_F(FenwarraTest, RefusedLoginStopsBeforeMailFrom)
{
    StartSim("--auth login --user user --password right");
    Settings(1, "wrong");
    EXPECT_EQ(SENDMAIL_ERR_AUTH, m_mail.SendEamil("s", "b"));
    const std::string log = Log();
    EXPECT_TRUE(HasLine(log, "C: AUTH LOGIN user=user password=mismatch")) << log;
    EXPECT_TRUE(HasLine(log, "S: 535")) << log;
    // After the 535 the client must not try to send without a login, even though the settings are
    // otherwise complete.
    EXPECT_FALSE(HasLine(log, "C: MAIL")) << log;
}

TEST_F(FenwarraTest, LoginWantedButNotOfferedSendsNoCredential)
{
    // Two ways to have no mechanism: EHLO is answered without one, or EHLO is refused, and the
    // reply to HELO lists no extensions at all.
    for (const char* options : {"--auth none", "--auth login --refuse-ehlo"})
    {
        SCOPED_TRACE(options);
        DeleteFileW(m_folder.File(L"mail.log").c_str());
        StartSim(options);
        Settings(1);
        EXPECT_EQ(SENDMAIL_ERR_AUTH, m_mail.SendEamil("s", "b"));
        std::vector<std::string> commands;
        // Takes the four-letter verb after "C: ", so "C: EHLO name" gives "EHLO". The log keeps
        // the order, which lets the checks below demand QUIT at the end and nothing but greetings
        // before it.
        for (const std::string& line : Lines(Log()))
            if (line.compare(0, 3, "C: ") == 0)
                commands.push_back(line.substr(3, 4));
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ("QUIT", commands.back());
        // The bound is written as i + 1 so that it cannot wrap on an empty list; the last entry
        // was checked just above.
        for (size_t i = 0; i + 1 < commands.size(); i++)
            EXPECT_TRUE(commands[i] == "EHLO" || commands[i] == "HELO") << commands[i];
        EXPECT_TRUE(StoredText().empty());
    }
}

TEST_F(FenwarraTest, RefusedEhloFallsBackToHelo)
{
    StartSim("--refuse-ehlo");
    Settings(0);
    EXPECT_EQ(SENDMAIL_SENT, m_mail.SendEamil("s", "b"));
    const std::string log = Log();
    EXPECT_TRUE(HasLine(log, "S: 502")) << log;
    EXPECT_TRUE(HasLine(log, "C: HELO ")) << log;
    EXPECT_FALSE(StoredText().empty());
}

TEST_F(FenwarraTest, MultiLineRepliesAreReadWhole)
{
    StartSim("--multiline --auth plain");
    Settings(1);
    EXPECT_EQ(SENDMAIL_SENT, m_mail.SendEamil("s", "b"));
    const std::string log = Log();
    // A hyphen after the code marks a line with more to follow. The AUTH offer here stands on such
    // a line, so a client that stopped at the first line would miss it and take the rest for the
    // answer to its next command.
    EXPECT_TRUE(HasLine(log, "S: 220-")) << log;
    EXPECT_TRUE(HasLine(log, "S: 250-AUTH PLAIN")) << log;
    EXPECT_TRUE(HasLine(log, "C: AUTH PLAIN user=user password=match")) << log;
}

// One stage of the conversation: its name for --silent-at, whether a login is wanted, and the code
// SendEamil must return.
struct SilentCase
{
    const char* stage;
    int nUseAuth;
    int result;
};

TEST_F(FenwarraTest, ServerThatStopsAnsweringBeforeTheMailEndsWithThatStagesCode)
{
    // Only the auth case asks for a login. Without it the client sends no AUTH and would never
    // reach the silent stage.
    const SilentCase cases[] = {
        {"greeting", 0, SENDMAIL_ERR_GREETING},
        {"ehlo", 0, SENDMAIL_ERR_HELLO},
        {"auth", 1, SENDMAIL_ERR_AUTH},
    };
    for (const auto& c : cases)
        CheckSilent(c.stage, c.nUseAuth, c.result);
}

TEST_F(FenwarraTest, ServerThatStopsAnsweringDuringTheMailEndsWithThatStagesCode)
{
    // These stages need no login. "data" is the answer to the DATA command, "message" the one
    // after the text has been sent, and each has a code of its own.
    const SilentCase cases[] = {
        {"mail", 0, SENDMAIL_ERR_MAIL_FROM},
        {"rcpt", 0, SENDMAIL_ERR_RCPT_TO},
        {"data", 0, SENDMAIL_ERR_DATA},
        {"message", 0, SENDMAIL_ERR_MESSAGE},
    };
    for (const auto& c : cases)
        CheckSilent(c.stage, c.nUseAuth, c.result);
}

TEST_F(FenwarraTest, NegativeReplyEndsWithThatStagesCode)
{
    const struct
    {
        // The stage and the reply code, passed on as two arguments of --reply.
        const char* reply;
        int result;
    } cases[] = {
        {"greeting 554", SENDMAIL_ERR_GREETING}, {"ehlo 421", SENDMAIL_ERR_HELLO}, {"mail 550", SENDMAIL_ERR_MAIL_FROM},
        {"rcpt 550", SENDMAIL_ERR_RCPT_TO},      {"data 554", SENDMAIL_ERR_DATA},  {"message 552", SENDMAIL_ERR_MESSAGE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        DeleteFileW(m_folder.File(L"mailbox\\mail1.eml").c_str());
        StartSim(std::string("--reply ") + c.reply);
        Settings(0);
        EXPECT_EQ(c.result, m_mail.SendEamil("s", "b"));
        // Holds for "message 552" too: there the whole text has been sent, but the simulator
        // refuses it and must store nothing.
        EXPECT_TRUE(StoredText().empty());
    }
}

TEST_F(FenwarraTest, SlowGreetingWithinTheLimitIsWaitedFor)
{
    // The simulator holds back its greeting until this file exists, so the test decides when the
    // reply comes instead of guessing with a sleep.
    const std::wstring strGate = m_folder.File(L"gate");
    StartSim("--gate \"" + simlaunch::UnixPath(strGate) + "\"");
    Settings(0);
    // Must follow StartSim, which has just written a limit of one second. Twenty seconds leave
    // room for the wait of up to five below.
    AfxWriteProfileIntToFile(m_strIni.c_str(), "Info", "SmtpTimeout", 20);
    int nResult = 0;
    std::thread sender([&] { nResult = m_mail.SendEamil("s", "b"); });
    // The client is connected and waiting for the greeting; then it comes.
    const ULONGLONG ullEnd = GetTickCount64() + 5000;
    while (!HasLine(Log(), "CONNECT") && GetTickCount64() < ullEnd)
        Sleep(10);
    EXPECT_TRUE(HasLine(Log(), "CONNECT"));
    // Connected, but not greeted yet: this proves that the sender is really waiting when the gate
    // opens.
    EXPECT_FALSE(HasLine(Log(), "S: 220"));
    testsupport::WriteWholeFile(strGate, std::string("open"));
    // nResult belongs to the sender thread until this join.
    sender.join();
    EXPECT_EQ(SENDMAIL_SENT, nResult);
}

TEST_F(FenwarraTest, LongSubjectAndBodyDecodeByteForByte)
{
    StartSim("");
    Settings(0);
    // One ASCII byte first: the 48-byte word limit falls inside a character.
    std::string strSubject = "A";
    // 30 two-byte characters after the "A" make 61 bytes, more than one word can hold. 48 bytes
    // would end in the middle of a character, so a word has to stop at 47.
    for (int i = 0; i < 30; i++)
        strSubject += "警";
    std::string strBody;
    for (int i = 0; i < 40; i++)
        strBody += "预警 价格 ";
    // Makes sure the body needs more than three lines of 76. Each round adds 10 bytes in GBK, 400
    // in all, and base64 turns them into over 530 characters.
    ASSERT_GT(strBody.size() * 4 / 3, 76u * 3);
    ASSERT_EQ(SENDMAIL_SENT, m_mail.SendEamil(strSubject.c_str(), strBody.c_str()));

    const StoredMail mail = ParseMail(StoredText());
    const std::string subject = mail.Header("Subject");
    std::string decoded;
    int nWords = 0;
    size_t start = 0;
    while ((start = subject.find("=?GBK?B?", start)) != std::string::npos)
    {
        // Base64 contains no question mark, so the first "?=" after the 8-character prefix is the
        // end of this word.
        const size_t end = subject.find("?=", start + 8);
        ASSERT_NE(std::string::npos, end);
        // The limit of 75 counts the wrapping as well: 48 bytes become 64 characters, and 8 in
        // front and 2 behind make 74. A 49th byte would add four more and go over.
        EXPECT_LE(end + 2 - start, 75u);
        const std::string part = Decode64(subject.substr(start + 8, end - start - 8));
        // Each word has to decode by itself, because a reader may convert the words one at a time.
        // Joining them first would hide a character split between two.
        EXPECT_TRUE(WholeGbk(part));
        decoded += part;
        nWords++;
        start = end + 2;
    }
    EXPECT_GE(nWords, 2);
    EXPECT_EQ(strSubject, decoded);

    std::string encoded;
    for (const std::string& line : mail.bodyLines)
    {
        EXPECT_LE(line.size(), 76u);
        encoded += line;
    }
    EXPECT_GT(mail.bodyLines.size(), 3u);
    // A full first line shows that the text is broken at the limit and not at some shorter length.
    EXPECT_EQ(76u, mail.bodyLines[0].size());
    EXPECT_EQ(strBody, Decode64(encoded));
}

TEST_F(FenwarraTest, LineBreaksOrBracketsInTheSettingsSendNothing)
{
    StartSim("");
    // A line break cannot be stored: nothing is written, so nothing is sent.
    EXPECT_EQ(0, m_mail.SetMailInfo("127.0.0.1", "user", "a@b.com>\r\nRCPT TO:<x@y.com", "pw", 0));
    // Stored as it is, this host would put a second line into the settings file and switch the
    // login on.
    EXPECT_EQ(0, m_mail.SetMailInfo("127.0.0.1\nUseAuth=1", "user", "a@b.com", "pw", 0));
    EXPECT_EQ(0, m_mail.SetMailInfo("127.0.0.1", "us\rer", "a@b.com", "pw", 0));
    // The last call had a good host and address and a bad login only, yet neither key may be
    // there: the call refuses as a whole and does not store the good parts.
    EXPECT_TRUE(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "EMail").IsEmpty());
    EXPECT_TRUE(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "SmtpHost").IsEmpty());
    EXPECT_EQ(SENDMAIL_ERR_SETTINGS, m_mail.SendEamil("s", "b"));

    // Angle brackets in a file's values would close the address of a command.
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        {"EMail", "a@b.com> SIZE=1"}, {"EMail", "<a@b.com"}, {"User", "user>"}, {"SmtpHost", "127.0.0.1<"},
        {"EMail", ""},                 {"SmtpHost", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Puts good values back into all keys, so that the one written next is the only reason for
        // the refusal. That write goes straight to the file, past the checks of SetMailInfo.
        Settings(0);
        AfxWriteProfileStringToFile(m_strIni.c_str(), "Info", c.key, c.value);
        // The login is held to the same rule as the addresses, although these settings do not ask
        // for authentication.
        EXPECT_EQ(SENDMAIL_ERR_SETTINGS, m_mail.SendEamil("s", "b"));
    }
    // The simulator runs throughout, so the missing CONNECT shows that the settings are checked
    // before a connection is opened.
    EXPECT_FALSE(HasLine(Log(), "CONNECT")) << Log();
}

TEST_F(FenwarraTest, SettingsFileKeepsThePasswordProtected)
{
    const char* pszPassword = "Mail-Pass_7";
    ASSERT_EQ(1, m_mail.SetMailInfo("smtp.example.com", "login", "a@example.com", pszPassword, 1));
    EXPECT_EQ("smtp.example.com", std::string(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "SmtpHost")));
    EXPECT_EQ("a@example.com", std::string(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "EMail")));
    EXPECT_EQ("login", std::string(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "User")));
    // The default of 0 differs from the expected 1, so a missing key cannot pass.
    EXPECT_EQ(1u, AfxGetProfileIntFromFile(m_strIni.c_str(), "Info", "UseAuth", 0));
    const std::string file = testsupport::ReadWholeFile(m_strIni);
    EXPECT_EQ(std::string::npos, file.find(pszPassword)) << file;
    // Nor its base64 (of each alignment).
    const char* const base64s[] = {"TWFpbC1QYXNzXzc", "YWlsLVBhc3NfNw", "aWwtUGFzc183"};
    for (const char* b : base64s)
        EXPECT_EQ(std::string::npos, file.find(b)) << file;
    EXPECT_TRUE(Gf_IsProtectedText(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "PassData")));

    CString strRead;
    Gf_ReadMailPass(strRead);
    EXPECT_STREQ(pszPassword, strRead);

    // A damaged value (a digit changed, cut short, not hex) reads as empty;
    // the other keys stay.
    const CString strGood = AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "PassData");
    CString strFlipped = strGood;
    // Swaps the fourth character from the end for '1' if it is '0' and for '0' otherwise, so the
    // value changes whatever stood there. strGood itself stays as it was for the next variant.
    strFlipped.SetAt(strGood.GetLength() - 4, strGood[strGood.GetLength() - 4] == '0' ? '1' : '0');
    for (const CString& strBad : {strFlipped, strGood.Left(strGood.GetLength() / 2), CString("zz-not-hex")})
    {
        AfxWriteProfileStringToFile(m_strIni.c_str(), "Info", "PassData", strBad);
        // Filled beforehand so that the check sees the function clear the string on failure and
        // not merely leave it alone.
        strRead = "x";
        Gf_ReadMailPass(strRead);
        EXPECT_TRUE(strRead.IsEmpty()) << (LPCTSTR)strBad;
    }
    EXPECT_EQ("smtp.example.com", std::string(AfxGetProfileStringFromFile(m_strIni.c_str(), "Info", "SmtpHost")));
}
}

namespace
{
// Trusts the simulator's certificate by its thumbprint for a scope.
class TlsPinScope
{
public:
    // The variable belongs to the whole process, so the mail code running in the test sees it.
    // Keep the object alive until the sending is over.
    explicit TlsPinScope(const std::string& strThumbprint)
    {
        SetEnvironmentVariableA(MAIL_TLS_PIN_VARIABLE, strThumbprint.c_str());
    }
    // NULL deletes the variable, so a later test does not inherit the pin. A value set before the
    // scope is not restored.
    ~TlsPinScope() { SetEnvironmentVariableA(MAIL_TLS_PIN_VARIABLE, NULL); }
};

// Lines of the log that carry a login in the clear.
std::vector<std::string> ClearAuthLines(const std::string& log)
{
    // An empty result also comes from a log without any login, so a caller has to check separately
    // that one took place.
    std::vector<std::string> lines;
    for (const std::string& line : Lines(log))
        if (line.compare(0, 8, "C: AUTH ") == 0 && line.find(" tls=yes") == std::string::npos)
            lines.push_back(line);
    return lines;
}
} // namespace

TEST_F(FenwarraTest, StartTlsOfferedCarriesLoginAndMailEnciphered)
{
    const struct
    {
        const char* auth;
        const char* line;
    } cases[] = {
        {"login", "C: AUTH LOGIN user=mailer password=match tls=yes"},
        {"plain", "C: AUTH PLAIN user=mailer password=match tls=yes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.auth);
        DeleteFileA(m_strIni.c_str());
        DeleteFileW(m_folder.File(L"mail.log").c_str());
        DeleteFileW(m_folder.File(L"mailbox\\mail1.eml").c_str());
        StartSim(std::string("--starttls --auth ") + c.auth + " --user mailer --password \"pa ss\" --thumbprint-file \"" +
                 simlaunch::UnixPath(m_folder.File(L"thumbprint.txt")) + "\"");
        // Read only after StartSim, since the simulator writes the file, and set before the
        // sending. The pin ends with this round of the loop, and the next simulator gets its own.
        TlsPinScope pin(testsupport::ReadWholeFile(m_folder.File(L"thumbprint.txt")));
        Settings(1, "pa ss", "mailer");
        EXPECT_EQ(SENDMAIL_SENT, m_mail.SendEamil("Pelmar财讯预警", "加密的正文"));
        const std::string log = Log();
        // EHLO, STARTTLS and the handshake in the clear; everything after it under TLS.
        EXPECT_TRUE(HasLine(log, "C: STARTTLS")) << log;
        EXPECT_TRUE(HasLine(log, "TLS started ")) << log;
        // The expected line ends in tls=yes, so it proves that the login took place under TLS; the
        // next check rules out a second one in the clear.
        EXPECT_TRUE(HasLine(log, c.line)) << log;
        EXPECT_TRUE(ClearAuthLines(log).empty()) << log;
        EXPECT_TRUE(log.find("pa ss") == std::string::npos) << log;
        const StoredMail mail = ParseMail(StoredText());
        std::string body;
        for (const std::string& line : mail.bodyLines)
            body += line;
        EXPECT_EQ("加密的正文", Decode64(body));
    }
}

TEST_F(FenwarraTest, TlsThatFailsNeverFallsBackToTheClear)
{
    const std::string strThumbprintOption =
        " --thumbprint-file \"" + simlaunch::UnixPath(m_folder.File(L"thumbprint.txt")) + "\"";
    // The two cases fail at different points. In the first the server agrees to TLS but no pin
    // vouches for its certificate. In the second the pin is set, so that only the 454 can be the
    // cause.
    const struct
    {
        const char* options;
        bool pinned;
    } cases[] = {
        {"--starttls --auth login", false},                     // a certificate no root vouches for
        {"--starttls --auth login --reply starttls 454", true}, // TLS offered, then refused
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        DeleteFileW(m_folder.File(L"mail.log").c_str());
        StartSim(c.options + strThumbprintOption);
        TlsPinScope pin(c.pinned ? testsupport::ReadWholeFile(m_folder.File(L"thumbprint.txt")) : std::string());
        Settings(1);
        EXPECT_EQ(SENDMAIL_ERR_TLS, m_mail.SendEamil("s", "b"));
        const std::string log = Log();
        EXPECT_TRUE(HasLine(log, "C: STARTTLS")) << log;
        // Credentials and mail are wanted by the settings and the server offers AUTH, so a client
        // that carried on without TLS would show here.
        EXPECT_FALSE(HasLine(log, "C: AUTH")) << log;
        EXPECT_FALSE(HasLine(log, "C: MAIL")) << log;
        EXPECT_TRUE(StoredText().empty());
    }
}

TEST_F(FenwarraTest, Port465SpeaksTlsFromTheFirstByte)
{
    // A loopback address of this process's own, so that parallel runs do not meet on port 465.
    const DWORD dwId = GetCurrentProcessId();
    // Process 12345 gives 145 for the second number (100 + 45) and 124 for the third (123 + 1).
    // They stay within 100 to 199 and 1 to 250, so the result is always a valid loopback address.
    // Process ids that differ by a multiple of 25000 share one.
    const std::string strHost =
        "127." + std::to_string(100 + dwId % 100) + "." + std::to_string((dwId / 100) % 250 + 1) + ".7";
    StartSim("--tls --auth login --bind " + strHost + " --port 465 --thumbprint-file \"" +
             simlaunch::UnixPath(m_folder.File(L"thumbprint.txt")) + "\"");
    TlsPinScope pin(testsupport::ReadWholeFile(m_folder.File(L"thumbprint.txt")));
    ASSERT_EQ(1, m_mail.SetMailInfo(strHost.c_str(), "user", "alarm@example.com", "secret", 1));
    // No other setting here mentions TLS: the port number alone makes the client start the
    // handshake at once.
    AfxWriteProfileIntToFile(m_strIni.c_str(), "Info", "SmtpPort", 465);
    EXPECT_EQ(SENDMAIL_SENT, m_mail.SendEamil("s", "b"));
    const std::string log = Log();
    const std::vector<std::string> lines = Lines(log);
    // The handshake comes before the greeting; STARTTLS is not asked for.
    ASSERT_GE(lines.size(), 4u) << log;
    // 0 stands for "not found", so the TLS line has to come after the log's first line. A missing
    // greeting leaves nGreeting at 0 and makes the comparison of the two fail as well.
    size_t nTls = 0, nGreeting = 0;
    for (size_t i = 0; i < lines.size(); i++)
    {
        if (nTls == 0 && lines[i].compare(0, 12, "TLS started ") == 0)
            nTls = i;
        // The blank after 220 picks the last line of the greeting, and the test for 0 keeps the
        // first match.
        if (nGreeting == 0 && lines[i].compare(0, 7, "S: 220 ") == 0)
            nGreeting = i;
    }
    EXPECT_NE(0u, nTls) << log;
    EXPECT_LT(nTls, nGreeting) << log;
    EXPECT_FALSE(HasLine(log, "C: STARTTLS")) << log;
    EXPECT_TRUE(HasLine(log, "C: AUTH LOGIN user=user password=match tls=yes")) << log;
    EXPECT_FALSE(StoredText().empty());
}
