// The per-user directories made at a login: in a temporary program folder,
// with the user-data copy answered by a recording stand-in for the windows.
#include "Portvale.h"
#include "ModalAnswerer.h"
#include "PortvaleTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace portvaletest;

namespace
{
// The scopes take the addresses of m_windows and m_boxes, so each has to be declared after the
// object it points at. Members are built in declaration order and destroyed in reverse.
class UserDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running on a half-made folder.
        ASSERT_TRUE(m_program.IsValid());
        m_program.MakeDirs(L"Data\\System");
        m_program.MakeDirs(L"Data\\Graph\\Layout");
        ASSERT_TRUE(m_program.Write(L"Data\\Quovex.ini", "[login]\r\nPort=2118\r\n"));
        ASSERT_TRUE(m_program.Write(L"Data\\Graph\\Layout\\k.lay", "layout"));
        // Each formula file contains its own name, so files copied under each other's names are
        // noticed.
        for (const wchar_t* pszFile : {L"SelfIndex.dat", L"Fun.dat", L"Funclass.dat"})
            ASSERT_TRUE(m_program.Write(pszFile, AfxWideToGbk(pszFile)));
    }

    // Ends with a backslash, as m_szUserDir does.
    std::string UserDir(const char* pszUser) const { return m_program.Path() + "\\CFG\\" + pszUser + "\\"; }

    ProgramFolder m_program;
    RecordingLoginWindows m_windows;
    LoginWindowsScope m_windowsScope{&m_windows};
    CModalRecorder m_boxes;
    CModalAnswerScope m_answers{&m_boxes};
    CPortvale m_session;
};
} // namespace

TEST_F(UserDirTest, FirstLoginMakesTheFoldersAndCopiesTheSystemData)
{
    ASSERT_EQ(1, m_session.InitQuovexSysFilePath("zhang"));
    EXPECT_STREQ(UserDir("zhang").c_str(), m_session.m_szUserDir);
    EXPECT_STREQ((UserDir("zhang") + "Data\\Quovex.ini").c_str(), m_session.m_szUserIniFile);

    // The formula files go from the program folder into the shared Data\SelfFunc, not into the
    // user's own folder.
    for (const wchar_t* pszFile : {L"SelfIndex.dat", L"Fun.dat", L"Funclass.dat"})
    {
        const std::vector<BYTE> content = ReadWholeFile(m_program / (std::wstring(L"Data\\SelfFunc\\") + pszFile));
        EXPECT_EQ(Bytes(AfxWideToGbk(pszFile)), content);
    }
    ASSERT_EQ(1u, m_windows.m_copies.size());
    // The copy receives both paths without a trailing backslash, unlike m_szUserDir.
    EXPECT_EQ(m_program.Path() + "\\CFG\\zhang\\Data", m_windows.m_copies[0].m_strDest);
    EXPECT_EQ(m_program.Path() + "\\Data", m_windows.m_copies[0].m_strSource);
    EXPECT_TRUE(PathExists(m_program / L"CFG\\zhang\\Data\\Quovex.ini"));
    EXPECT_TRUE(PathExists(m_program / L"CFG\\zhang\\Data\\Graph\\Layout\\k.lay"));
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(UserDirTest, SecondLoginCopiesNothing)
{
    ASSERT_EQ(1, m_session.InitQuovexSysFilePath("zhang"));
    // The user changes a file and the program's formula files go.
    ASSERT_TRUE(m_program.Write(L"CFG\\zhang\\Data\\Quovex.ini", "mine"));
    // With SelfFunc already made, the formula files are not needed again: the missing Fun.dat
    // brings no message.
    ASSERT_TRUE(DeleteFileW((m_program / L"Fun.dat").c_str()));

    // A new session remembers nothing of the first login, so the decision not to copy has to come
    // from the folders on disk.
    CPortvale again;
    ASSERT_EQ(1, again.InitQuovexSysFilePath("zhang"));
    EXPECT_EQ(1u, m_windows.m_copies.size());
    EXPECT_EQ(Bytes("mine"), ReadWholeFile(m_program / L"CFG\\zhang\\Data\\Quovex.ini"));
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_STREQ(UserDir("zhang").c_str(), again.m_szUserDir);
}

TEST_F(UserDirTest, AnonymousLoginUsesTheGuestFolderWhateverTheId)
{
    m_session.m_bAnonymous = 1;
    ASSERT_EQ(1, m_session.InitQuovexSysFilePath("server-given"));
    EXPECT_STREQ(UserDir("AnonymityGuest").c_str(), m_session.m_szUserDir);
    EXPECT_TRUE(IsDirectory(m_program / L"CFG\\AnonymityGuest\\Data"));
    EXPECT_FALSE(PathExists(m_program / L"CFG\\server-given"));
    // Even an id that names no folder.
    ASSERT_EQ(1, m_session.InitQuovexSysFilePath("a\\b"));
    // Both anonymous logins share one folder, so only the first one copied.
    EXPECT_EQ(1u, m_windows.m_copies.size());
    // NULL is refused even here, where the id is otherwise ignored.
    EXPECT_EQ(0, m_session.InitQuovexSysFilePath(NULL));
}

TEST_F(UserDirTest, InvalidIdsMakeNothing)
{
    // The ids that would leave CFG or its direct subfolders, or that contain characters Windows
    // does not allow in a name.
    const char* const ids[] = {"", ".", "..", "a\\b", "a/b", "c:", "a*", "a?", "a\"b", "<a", "a>", "a|b", "..\\x"};
    for (const char* pszId : ids)
    {
        SCOPED_TRACE(pszId);
        EXPECT_EQ(0, m_session.InitQuovexSysFilePath(pszId));
    }
    EXPECT_EQ(0, m_session.InitQuovexSysFilePath(NULL));
    // The id is checked before the first folder is made, so not even the shared SelfFunc folder
    // appears.
    EXPECT_FALSE(PathExists(m_program / L"CFG"));
    EXPECT_FALSE(PathExists(m_program / L"Data\\SelfFunc"));
    EXPECT_TRUE(m_windows.m_copies.empty());
    EXPECT_EQ('\0', m_session.m_szUserDir[0]);
}

TEST_F(UserDirTest, ChineseIdWhoseSecondByteIsABackslashIsOneFolder)
{
    // 0x95 0x5C is one GBK character: its trail byte is not a separator.
    const char szId[] = "\x95\x5C\xD5\xC5";
    ASSERT_EQ(1, m_session.InitQuovexSysFilePath(szId));
    const std::wstring strName = Wide(szId);
    // Four bytes make two characters. Splitting the id at byte 0x5C would give two nested folders
    // instead of one.
    ASSERT_EQ(2u, strName.size());
    EXPECT_TRUE(IsDirectory(m_program / (L"CFG\\" + strName + L"\\Data")));
    EXPECT_EQ(std::vector<std::wstring>{strName}, FolderEntries(m_program / L"CFG"));
}

TEST_F(UserDirTest, AFileNamedCfgFailsTheLogin)
{
    // A file of that name stops the folder from being created. The login fails before any copy and
    // leaves the file as it was.
    ASSERT_TRUE(m_program.Write(L"CFG", "not a folder"));
    EXPECT_EQ(0, m_session.InitQuovexSysFilePath("zhang"));
    EXPECT_TRUE(m_windows.m_copies.empty());
    EXPECT_EQ(Bytes("not a folder"), ReadWholeFile(m_program / L"CFG"));
}

TEST_F(UserDirTest, FailedCopyShowsItsMessageAndLeavesNoUserFolder)
{
    m_windows.m_nResult = 2;
    EXPECT_EQ(0, m_session.InitQuovexSysFilePath("zhang"));
    ASSERT_EQ(1u, m_boxes.m_boxes.size());
    EXPECT_STREQ("拷贝用户系统数据文件出错！请退出重新运行程序", m_boxes.m_boxes[0].m_strText);
    // The user's folder must not remain, or the next login would take it for a complete one and
    // skip the copy.
    EXPECT_FALSE(PathExists(m_program / L"CFG\\zhang"));
    EXPECT_TRUE(IsDirectory(m_program / L"CFG"));
    EXPECT_EQ('\0', m_session.m_szUserDir[0]);

    // The next login tries the copy again.
    m_windows.m_nResult = 1;
    EXPECT_EQ(1, m_session.InitQuovexSysFilePath("zhang"));
    // The failed attempt was recorded too, which makes two.
    EXPECT_EQ(2u, m_windows.m_copies.size());
}

TEST_F(UserDirTest, WithoutLoginWindowsTheCopyCountsAsFailed)
{
    // Takes the place of the fixture's windows for this test only. With nobody to run the copy,
    // the login fails with the same message as a failed copy.
    LoginWindowsScope none(NULL);
    EXPECT_EQ(0, m_session.InitQuovexSysFilePath("zhang"));
    ASSERT_EQ(1u, m_boxes.m_boxes.size());
    EXPECT_STREQ("拷贝用户系统数据文件出错！请退出重新运行程序", m_boxes.m_boxes[0].m_strText);
    EXPECT_FALSE(PathExists(m_program / L"CFG\\zhang"));
}

TEST_F(UserDirTest, EachMissingFormulaFileShowsItsMessage)
{
    struct
    {
        const wchar_t* pszMissing;
        const char* pszMessage;
    } cases[] = {
        {L"SelfIndex.dat", "拷贝SelfIndex.dat到SelfFunc出错"},
        {L"Fun.dat", "拷贝Fun.dat到SelfFunc出错"},
        {L"Funclass.dat", "拷贝Funclass.dat到SelfFunc出错"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszMessage);
        // Both trees must go before each round: an existing SelfFunc would skip the formula step,
        // and a kept user folder would skip the copy.
        tempfolder::RemoveTree(m_program / L"Data\\SelfFunc");
        tempfolder::RemoveTree(m_program / L"CFG");
        // All three are written again, because the round before deleted one of them.
        for (const wchar_t* pszFile : {L"SelfIndex.dat", L"Fun.dat", L"Funclass.dat"})
            ASSERT_TRUE(m_program.Write(pszFile, "x"));
        ASSERT_TRUE(DeleteFileW((m_program / c.pszMissing).c_str()));
        m_boxes.m_boxes.clear();
        // The step goes on: the login still succeeds.
        EXPECT_EQ(1, m_session.InitQuovexSysFilePath("zhang"));
        ASSERT_EQ(1u, m_boxes.m_boxes.size());
        EXPECT_STREQ(c.pszMessage, m_boxes.m_boxes[0].m_strText);
        // The two files that do exist are still copied, so one failure does not stop the others.
        EXPECT_EQ(2u, FolderEntries(m_program / L"Data\\SelfFunc").size());
    }
}

TEST_F(UserDirTest, FormulaFolderThatCannotBeMadeFailsTheLogin)
{
    // A file in the folder's place makes the formula step fail. That step comes before the user's
    // folders, so CFG is not made either.
    ASSERT_TRUE(m_program.Write(L"Data\\SelfFunc", "a file"));
    EXPECT_EQ(0, m_session.InitQuovexSysFilePath("zhang"));
    EXPECT_FALSE(PathExists(m_program / L"CFG"));
}

// A program folder deep enough that the settings path no longer fits in 260
// bytes: nothing is made and the members keep their values.
TEST(UserDirDeep, SettingsPathOverTheMembersIsRefused)
{
    tempfolder::TempFolder base(L"portvaledeep");
    ASSERT_TRUE(base.IsValid());
    RecordingLoginWindows windows;
    LoginWindowsScope windowsScope(&windows);
    CModalRecorder boxes;
    CModalAnswerScope answers(&boxes);

    // 259 bytes and a terminator just fill the 260-byte member; 260 is the first length that no
    // longer fits.
    struct
    {
        size_t nIniLength; // length of the settings path the id "u" gives
        int nExpected;
    } cases[] = {{259, 1}, {260, 0}, {300, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nIniLength);
        // program folder + "\CFG\u\Data\Quovex.ini" (22 bytes)
        const size_t nProgramLength = c.nIniLength - 22;
        // The padding below is an unsigned difference. This check keeps it from wrapping round and
        // leaves at least two characters for the folder name.
        ASSERT_GT(nProgramLength, base.Wide().size() + 2);
        const std::wstring strProgram =
            base.Wide() + L"\\" + std::wstring(nProgramLength - base.Wide().size() - 1, L'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + strProgram).c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + strProgram + L"\\Data").c_str(), NULL));
        // Made in advance so that the formula step has nothing to copy; no formula files exist
        // here.
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + strProgram + L"\\Data\\SelfFunc").c_str(), NULL));
        CProgramDirectoryScope programDir(AfxWideToGbk(strProgram.c_str()).c_str());

        CPortvale session;
        // A marker: a refused login must leave it as it is, so the length has to be checked before
        // the members are written.
        strcpy(session.m_szUserDir, "before");
        EXPECT_EQ(c.nExpected, session.InitQuovexSysFilePath("u"));
        if (c.nExpected == 1)
        {
            EXPECT_EQ(c.nIniLength, strlen(session.m_szUserIniFile));
            EXPECT_EQ(1u, windows.m_copies.size());
        }
        else
        {
            EXPECT_STREQ("before", session.m_szUserDir);
            EXPECT_EQ('\0', session.m_szUserIniFile[0]);
            EXPECT_FALSE(PathExists(L"\\\\?\\" + strProgram + L"\\CFG"));
        }
        // Removed with the same prefix, since ordinary calls may not reach paths this long.
        tempfolder::RemoveTree(L"\\\\?\\" + strProgram);
        // The list is shared by all rounds, so it is emptied for the count of 1 to hold for each
        // one separately.
        windows.m_copies.clear();
    }
}
