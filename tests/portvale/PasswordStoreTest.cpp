// The password store: the complemented store form, and quovex.bin in the
// current directory, protected for the user, with the older store form still read.
#include "PasswordStore.h"
#include "Portvale.h"
#include "Profile.h"
#include "PortvaleTestSupport.h"

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

using namespace portvaletest;

namespace
{
// Each test gets a fresh folder, so no quovex.bin exists until the test makes one. Members are
// destroyed in reverse order: the session goes before the folder it worked in is removed.
class PasswordStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder must also be the current directory before anything is written, since IsValid
        // checks both.
        ASSERT_TRUE(m_program.IsValid());
        m_program.MakeDirs(L"Data");
        m_strIni = m_program.Path() + "\\Data\\Quovex.ini";
        // SavePwd starts at 1, so a later "0" can only come from a failed save switching it off.
        ASSERT_TRUE(m_program.Write(L"Data\\Quovex.ini", "[login]\r\nSavePwd=1\r\n"));
        m_session.SetQuovexSysIniPath(m_strIni.c_str());
    }
    // Withdraws the ini path while the folder still exists, as the members are destroyed only
    // after TearDown.
    void TearDown() override { m_session.SetQuovexSysIniPath(""); }

    // The fallback "missing" differs from both "0" and "1", so a lost key or file fails every
    // comparison made here.
    CString SavePwd() const { return AfxGetProfileStringFromFile(m_strIni.c_str(), "login", "SavePwd", "missing"); }
    std::vector<BYTE> StoredFile() const { return ReadWholeFile(m_program / L"quovex.bin"); }

    ProgramFolder m_program;
    CPortvale m_session;
    std::string m_strIni;
};

// Builds the older store form without calling Gf_EnCodePwd, so the expected bytes don't depend on
// the code under test. The inner cast avoids sign extension and the outer one cuts the promoted
// int back to 8 bits: 'a' is 0x61 and gives 0x9E.
std::vector<BYTE> Complemented(const std::string& str)
{
    std::vector<BYTE> bytes;
    for (char ch : str)
        bytes.push_back(BYTE(~BYTE(ch)));
    return bytes;
}
} // namespace

TEST(PasswordForm, ComplementsEveryByteAndIsItsOwnInverse)
{
    // The leading zero byte shows that the length argument decides how much is converted, not a
    // terminator.
    char szIn[4] = {'\x00', '\xFF', 'a', '\x7F'};
    // The fifth byte is a guard: with length 4 the 'g' must survive.
    char szOut[5] = {0, 0, 0, 0, 'g'};
    char* pszOut = szOut;
    Gf_EnCodePwd(pszOut, szIn, 4);
    EXPECT_EQ(std::vector<BYTE>({0xFF, 0x00, 0x9E, 0x80, 'g'}), std::vector<BYTE>(szOut, szOut + 5));
    char szBack[4] = {};
    char* pszBack = szBack;
    Gf_DeCodePwd(pszBack, szOut, 4);
    EXPECT_EQ(0, memcmp(szBack, szIn, 4));
    // In place.
    char* pszSame = szIn;
    // Source and destination are the same buffer here. Encoding and then decoding must bring back
    // the bytes already held in szBack.
    Gf_EnCodePwd(pszSame, szIn, 4);
    Gf_DeCodePwd(pszSame, szIn, 4);
    EXPECT_EQ(0, memcmp(szBack, szIn, 4));
    // Length 0 writes nothing.
    Gf_EnCodePwd(pszOut, szIn, 0);
    EXPECT_EQ('\xFF', szOut[0]);
}

TEST_F(PasswordStoreTest, RoundTripsAreProtected)
{
    // 59 bytes is the longest password accepted; the refusal test below uses 60. The empty one and
    // the double-byte text must come back unchanged too.
    const std::string passwords[] = {"", "a", std::string(59, 'x'), "密码abc123", "p@ss w0rd"};
    for (const std::string& strPassword : passwords)
    {
        SCOPED_TRACE(strPassword);
        ASSERT_EQ(1, Gf_WriteStoredPassword(strPassword.c_str()));
        const std::vector<BYTE> stored = StoredFile();
        // Never the password nor its store form on disk (long enough not to
        // turn up by chance in the protected bytes).
        EXPECT_GT(stored.size(), size_t(PORTVALE_MAX_STORED_PASSWORD));
        // The empty password has to be left out in any case, because std::search finds an empty
        // pattern at the very start.
        if (strPassword.size() >= 8)
        {
            EXPECT_EQ(std::search(stored.begin(), stored.end(), strPassword.begin(), strPassword.end()), stored.end());
            const std::vector<BYTE> form = Complemented(strPassword);
            EXPECT_EQ(std::search(stored.begin(), stored.end(), form.begin(), form.end()), stored.end());
        }
        // Starts non-empty, so that reading back the empty password proves the text was really
        // overwritten.
        CString strRead = "unchanged";
        EXPECT_EQ(1, Gf_ReadStoredPassword(strRead));
        EXPECT_STREQ(strPassword.c_str(), strRead);
    }
    EXPECT_STREQ("1", SavePwd());
    EXPECT_FALSE(PathExists(m_program / L"quovex.bin.tmp"));
}

TEST_F(PasswordStoreTest, OlderStoreFormIsReadAndTheNextSaveProtectsIt)
{
    // Only the complemented bytes, with no user protection around them.
    ASSERT_TRUE(WriteWholeFile(m_program / L"quovex.bin", Complemented("old密码")));
    CString strRead;
    EXPECT_EQ(1, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("old密码", strRead);

    ASSERT_EQ(1, Gf_WriteStoredPassword(strRead));
    // The password is the same but the bytes on disk differ, which shows that saving changed the
    // form.
    EXPECT_NE(Complemented("old密码"), StoredFile());
    CString strAgain;
    EXPECT_EQ(1, Gf_ReadStoredPassword(strAgain));
    EXPECT_STREQ("old密码", strAgain);

    // An empty file is the older form of the empty password.
    ASSERT_TRUE(WriteWholeFile(m_program / L"quovex.bin", {}));
    strRead = "before";
    EXPECT_EQ(1, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("", strRead);
}

TEST_F(PasswordStoreTest, TooLongPasswordIsRefusedAndTheFileKept)
{
    ASSERT_EQ(1, Gf_WriteStoredPassword("keep"));
    const std::vector<BYTE> before = StoredFile();
    // One byte over the limit of 59. The save fails and sets SavePwd to 0, yet the earlier
    // password stays readable, so reading does not depend on that switch.
    EXPECT_EQ(0, Gf_WriteStoredPassword(std::string(60, 'y').c_str()));
    EXPECT_STREQ("0", SavePwd());
    EXPECT_EQ(before, StoredFile());
    CString strRead;
    EXPECT_EQ(1, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("keep", strRead);
}

TEST_F(PasswordStoreTest, FolderInThePlaceOfTheFileTurnsSavePasswordOff)
{
    // A folder of that name cannot be replaced by a file, so the save must fail without removing
    // the folder or leaving the temporary file behind.
    m_program.MakeDirs(L"quovex.bin");
    EXPECT_EQ(0, Gf_WriteStoredPassword("secret"));
    EXPECT_STREQ("0", SavePwd());
    EXPECT_TRUE(IsDirectory(m_program / L"quovex.bin"));
    EXPECT_FALSE(PathExists(m_program / L"quovex.bin.tmp"));
    CString strRead = "as given";
    EXPECT_EQ(0, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("as given", strRead);
}

TEST_F(PasswordStoreTest, MissingOrForeignFileLeavesTheTextAlone)
{
    CString strRead = "as given";
    EXPECT_EQ(0, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("as given", strRead);

    // 60 bytes that no protection made: neither form.
    ASSERT_TRUE(WriteWholeFile(m_program / L"quovex.bin", std::vector<BYTE>(60, 0x41)));
    // At 60 bytes it is also one too long for the older form, so it must not be decoded by
    // complementing.
    EXPECT_EQ(0, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("as given", strRead);

    // Protected for this user, but longer than a stored password can be.
    const std::string strLong(80, 'z');
    // DATA_BLOB takes a non-const pointer, though the input is only read.
    DATA_BLOB input = {DWORD(strLong.size()), reinterpret_cast<BYTE*>(const_cast<char*>(strLong.data()))};
    DATA_BLOB output = {0, NULL};
    // This block unprotects correctly for the user, so only the length of its content, 80 bytes,
    // can cause the refusal. The flag makes the call fail instead of showing a prompt.
    ASSERT_TRUE(CryptProtectData(&input, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &output));
    ASSERT_TRUE(
        WriteWholeFile(m_program / L"quovex.bin", std::vector<BYTE>(output.pbData, output.pbData + output.cbData)));
    // CryptProtectData allocated the output, and the caller has to free it with LocalFree once the
    // bytes are copied.
    LocalFree(output.pbData);
    EXPECT_EQ(0, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("as given", strRead);

    // A protected block cut short.
    ASSERT_EQ(1, Gf_WriteStoredPassword("secret"));
    std::vector<BYTE> stored = StoredFile();
    // Half a block can no longer be unprotected, and must not pass for the older form either.
    stored.resize(stored.size() / 2);
    ASSERT_TRUE(WriteWholeFile(m_program / L"quovex.bin", stored));
    EXPECT_EQ(0, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("as given", strRead);
}

TEST_F(PasswordStoreTest, TheFileIsThatOfTheProgramDirectoryWhateverTheCurrentDirectory)
{
    ASSERT_EQ(1, Gf_WriteStoredPassword("own"));
    const std::vector<BYTE> own = StoredFile();

    // Started from another folder that holds a quovex.bin of its own.
    tempfolder::TempFolder start(L"pwstart");
    ASSERT_TRUE(start.IsValid());
    ASSERT_TRUE(WriteWholeFile(start.File(L"quovex.bin"), Complemented("planted")));
    // Declared after the temporary folder, so the old current directory is back before that folder
    // is removed; Windows does not remove a directory that a process is standing in.
    CurrentDirectoryScope current(start.Wide());
    ASSERT_TRUE(current.IsSet());

    CString strRead;
    EXPECT_EQ(1, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("own", strRead);
    ASSERT_EQ(1, Gf_WriteStoredPassword("changed"));
    // The other folder's file keeps its bytes, so neither the read nor the save followed the
    // current directory.
    EXPECT_EQ(Complemented("planted"), ReadWholeFile(start.File(L"quovex.bin")));
    EXPECT_NE(own, StoredFile());
    EXPECT_EQ(1, Gf_ReadStoredPassword(strRead));
    EXPECT_STREQ("changed", strRead);
}
