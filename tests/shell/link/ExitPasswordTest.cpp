// The exit password: its stored form and the close's password question.
#include "ExitPassword.h"

#include "Dialog.h"
#include "FrameIds.h"
#include "ModalAnswerer.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "GlobalObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(ExitPasswordTest, HashedFormMatchesOnlyItsPassword)
{
    // The hash is salted, so the test can't compare it with a fixed string. It checks properties
    // instead: the prefix at index 0, no readable password inside, a match for the same text, and
    // a mismatch when only the last digit differs.
    CString strHashed = Gf_HashExitPassword("开门123");
    ASSERT_FALSE(strHashed.IsEmpty());
    EXPECT_TRUE(Gf_IsHashedExitPassword(strHashed));
    EXPECT_EQ(0, strHashed.Find(EXIT_PASSWORD_PREFIX));
    EXPECT_EQ(-1, strHashed.Find("开门123")) << "the password is not in the stored form";
    EXPECT_TRUE(Gf_MatchExitPassword(strHashed, "开门123"));
    EXPECT_FALSE(Gf_MatchExitPassword(strHashed, "开门124"));
    EXPECT_FALSE(Gf_MatchExitPassword(strHashed, ""));
    EXPECT_NE(strHashed, Gf_HashExitPassword("开门123")) << "a new salt each time";

    // An empty password gets a hashed form of its own that matches only empty input. The single
    // space shows that the entry isn't trimmed before it is compared.
    CString strEmpty = Gf_HashExitPassword("");
    EXPECT_TRUE(Gf_MatchExitPassword(strEmpty, ""));
    EXPECT_FALSE(Gf_MatchExitPassword(strEmpty, " "));
}

TEST(ExitPasswordTest, PlainAndDamagedValues)
{
    // A stored value without the prefix is compared as plain text, case included, and an empty
    // stored value accepts an empty entry.
    EXPECT_TRUE(Gf_MatchExitPassword("secret", "secret"));
    EXPECT_FALSE(Gf_MatchExitPassword("secret", "Secret"));
    EXPECT_TRUE(Gf_MatchExitPassword("", ""));
    EXPECT_FALSE(Gf_IsHashedExitPassword("secret"));

    CString strGood = Gf_HashExitPassword("pw");
    const std::string good = static_cast<LPCTSTR>(strGood);
    const size_t nDollar = good.rfind('$');
    // Each value is cut or extended from a real hash of "pw" and then tried with "pw", so a
    // rejection can only come from the damaged form, not from a wrong password. Cutting at nDollar
    // also drops the last '$', which the non-hex case puts back before its 64 'g' characters.
    const std::string damaged[] = {
        EXIT_PASSWORD_PREFIX,
        good.substr(0, good.size() - 1),                      // digest one digit short
        good.substr(0, nDollar),                              // no digest
        good.substr(0, nDollar) + "$" + std::string(64, 'g'), // not hex
        good.substr(0, 14) + good.substr(16),                 // salt one byte short
        good + "00",                                          // digest too long
    };
    for (const std::string& value : damaged)
        EXPECT_FALSE(Gf_MatchExitPassword(value.c_str(), "pw")) << value;
}

// The close's question with an application whose settings lie in a temporary folder.
class ExitQuestionTest : public ::testing::Test
{
protected:
    std::unique_ptr<tempfolder::TempFolder> m_folder;
    CString m_strIni;
    char m_szOldUserIni[260] = "";
    CModalRecorder m_recorder;
    // Declared after m_recorder, whose address it receives, so it would also be destroyed first.
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::vector<std::string> m_entries; // typed into the dialogs in turn; none left: Cancel
    int m_nDialogs = 0;

    void SetUp() override
    {
        m_folder.reset(new tempfolder::TempFolder(L"ExitPassword"));
        ASSERT_TRUE(m_folder->IsValid());
        m_strIni = CString(AfxWideToGbk((m_folder->Wide() + L"\\Quovex.ini").c_str()).c_str());
        // The old path must be saved before the next line overwrites the global, because TearDown
        // restores it from this copy.
        lstrcpynA(m_szOldUserIni, g_szUserIniFile, sizeof(m_szOldUserIni));
        lstrcpynA(g_szUserIniFile, m_strIni, sizeof(g_szUserIniFile));
        m_recorder.m_pfnDialog = &ExitQuestionTest::Answer;
        m_recorder.m_pDialogContext = this;
        m_scope.reset(new CModalAnswerScope(&m_recorder));
    }
    void TearDown() override
    {
        // The scope goes first, while the recorder it points to and this fixture, the callback's
        // context, are still whole. The folder goes last, once the global path no longer points
        // into it.
        m_scope.reset();
        lstrcpynA(g_szUserIniFile, m_szOldUserIni, sizeof(g_szUserIniFile));
        m_folder.reset();
    }

    // Static so that it can serve as a plain function pointer; the fixture comes back through
    // pContext. Each call uses up one entry, so a repeated question gets the next one, and an
    // empty list answers Cancel, which ends the asking.
    static BOOL Answer(CWnd* pDialog, LPCTSTR lpszTemplateName, INT_PTR* pnResult, void* pContext)
    {
        ExitQuestionTest* pTest = static_cast<ExitQuestionTest*>(pContext);
        pTest->m_nDialogs++;
        // Compares pointer values, not text: MAKEINTRESOURCE packs the number into the pointer,
        // which must not be read as a string.
        EXPECT_EQ(MAKEINTRESOURCE(IDD_PASSWORD_DLG), lpszTemplateName);
        if (pTest->m_entries.empty())
        {
            *pnResult = IDCANCEL;
            return TRUE;
        }
        pDialog->SetDlgItemText(IDC_PASSWORD_EDIT, pTest->m_entries.front().c_str());
        pTest->m_entries.erase(pTest->m_entries.begin());
        static_cast<CDialog*>(pDialog)->OnOK();
        *pnResult = IDOK;
        return TRUE;
    }

    CString Read(LPCTSTR lpszSection, LPCTSTR lpszKey)
    {
        char sz[512] = "";
        GetPrivateProfileStringA(lpszSection, lpszKey, "<none>", sz, sizeof(sz), m_strIni);
        return CString(sz);
    }
    void Write(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
    {
        // A NULL lpszValue deletes the key.
        WritePrivateProfileStringA(lpszSection, lpszKey, lpszValue, m_strIni);
    }
    int WrongBoxes() const
    {
        // Counts only boxes with exactly the wrong-password text, so other recorded messages don't
        // affect the number.
        int n = 0;
        for (const CModalRecorder::Box& box : m_recorder.m_boxes)
            n += box.m_strText == EXIT_PASSWORD_WRONG_TEXT ? 1 : 0;
        return n;
    }
};

TEST_F(ExitQuestionTest, WithoutUsePassTheKeysAreWrittenBackAndNothingIsAsked)
{
    Write("CloseQuovex", "PassWord", "plain");
    EXPECT_TRUE(Gf_ConfirmExitPassword(NULL));
    EXPECT_EQ(0, m_nDialogs);
    // Neither UsePass nor SetLocalTime was in the file, so these values are the defaults written
    // by the call: 0 and 1.
    EXPECT_EQ(CString("0"), Read("CloseQuovex", "UsePass"));
    EXPECT_EQ(CString("1"), Read("Enabled", "SetLocalTime"));
    EXPECT_EQ(CString("plain"), Read("CloseQuovex", "PassWord")) << "written back unchanged";

    // A second pass with the opposite setup: an existing 0 must survive instead of being reset to
    // the default 1, and the deleted password must come back as an empty key.
    Write("Enabled", "SetLocalTime", "0");
    Write("CloseQuovex", "PassWord", NULL);
    EXPECT_TRUE(Gf_ConfirmExitPassword(NULL));
    EXPECT_EQ(CString("0"), Read("Enabled", "SetLocalTime"));
    EXPECT_EQ(CString(""), Read("CloseQuovex", "PassWord")) << "the key is always there";
}

TEST_F(ExitQuestionTest, Cases)
{
    struct Case
    {
        const char* pszName;
        const char* pszStoredPlain; // NULL: stored hashed from pszStoredHashed
        const char* pszStoredHashed;
        std::vector<std::string> entries;
        BOOL bCloses;
        int nWrongBoxes;
        const char* pszNowMatches; // the stored value afterwards matches this (NULL: not checked)
    };
    const Case cases[] = {
        {"right at once", NULL, "门", {"门"}, TRUE, 0, "门"},
        {"wrong then right", NULL, "门", {"窗", "门"}, TRUE, 1, "门"},
        {"wrong then cancel", NULL, "门", {"窗"}, FALSE, 1, "门"},
        {"cancel", NULL, "门", {}, FALSE, 0, "门"},
        {"empty stored, empty entry", "", NULL, {""}, TRUE, 0, ""},
        {"plain value rehashed", "older", NULL, {"older"}, TRUE, 0, "older"},
        {"plain value, wrong entry", "older", NULL, {"newer"}, FALSE, 1, "older"},
    };
    for (const Case& c : cases)
    {
        // All cases share one fixture, so the counters and recorded boxes of the previous case
        // must be cleared here.
        m_nDialogs = 0;
        m_recorder.m_boxes.clear();
        m_entries = c.entries;
        // The choice tests the pointer, not the text: "" is stored as an empty plain value, and
        // only NULL leads to hashing.
        CString strStored =
            c.pszStoredPlain != NULL ? CString(c.pszStoredPlain) : Gf_HashExitPassword(c.pszStoredHashed);
        Write("CloseQuovex", "UsePass", "1");
        Write("CloseQuovex", "PassWord", strStored);
        EXPECT_EQ(c.bCloses, Gf_ConfirmExitPassword(NULL)) << c.pszName;
        EXPECT_EQ(c.nWrongBoxes, WrongBoxes()) << c.pszName;
        // Every entry takes one dialog, and a refused close takes one more for the Cancel. "wrong
        // then right" gives 2 + 0 = 2, "wrong then cancel" 1 + 1 = 2, and "cancel" 0 + 1 = 1.
        EXPECT_EQ(int(c.entries.size()) + (c.bCloses ? 0 : 1), m_nDialogs) << c.pszName;
        CString strAfter = Read("CloseQuovex", "PassWord");
        EXPECT_TRUE(Gf_MatchExitPassword(strAfter, c.pszNowMatches)) << c.pszName;
        // After a match even a plain "older" must be stored hashed. Otherwise the text must be
        // identical, which also rules out a silent rehash, since a new salt would change it.
        if (c.bCloses)
            EXPECT_TRUE(Gf_IsHashedExitPassword(strAfter)) << c.pszName << ": stored hashed after a match";
        else
            EXPECT_EQ(strStored, strAfter) << c.pszName << ": left as it was";
    }
}
}
