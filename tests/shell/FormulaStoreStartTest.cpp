// The formula store in the terminal's start and exit, through the hooks the
// program installs: made and loaded at the start (after the progress text of
// the formulas), ending the start when the function library is missing,
// saved and deleted at the exit; the model's service, the frame's lookup and
// the version list's library object while it lives.
#include "AboutDlg.h"
#include "AlarmWnd.h"
#include "AppMode.h"
#include "Collections.h"
#include "GlobalHooks.h"
#include "GlobalObjects.h"
#include "GlobalStartFixture.h"
#include "LoginTestSupport.h"
#include "ModalAnswerer.h"
#include "ModelServices.h"
#include "NeighbourServices.h"
#include "Portvale.h"
#include "SelfFormulaMgr.h"
#include "TextConvert.h"
#include "ToolsIds.h"
#include "UserDir.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using globalstart::ExeFolder;

// Adds the formula store to the simulated start of the base class: the store's hooks and a user
// folder holding the four formula files. Each test may delete or change those files before it
// starts the terminal.
class FormulaStoreStartTest : public globalstart::GlobalStartTest
{
protected:
    void SetUp() override
    {
        globalstart::GlobalStartTest::SetUp();
        // The program's hooks, as terminal/Quovex.cpp installs them.
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        // The hook structure was cleared just before, so the start sees these three store
        // functions and no hook left by another test.
        g_GlobalObjectHooks.pfnHasFormulaStore = Gf_HasFormulaStore;
        g_GlobalObjectHooks.pfnCreateFormulaStore = Gf_CreateFormulaStore;
        g_GlobalObjectHooks.pfnDeleteFormulaStore = Gf_DeleteFormulaStore;
        g_NeighbourServices.pfnFindFormula = Gf_FindStoredFormula;
        Gf_GetFormulaIndicator = Gf_GetStoreAnalysis;
        // The program folder's master Data\SelfFunc, copied to the new user.
        for (const char* pszFile : {"Funclass.dat", "Fun.dat", "Fun2.dat", "SelfIndex.dat"})
        {
            const std::vector<BYTE> bytes =
                testsupport::ReadWholeFileBytes(AfxGbkToWide((ExeFolder() + "Data\\SelfFunc\\" + pszFile).c_str()));
            // A fatal failure in SetUp keeps the test body from running, so a missing or empty
            // master file is reported by name here and not as a puzzling failure of the start.
            ASSERT_FALSE(bytes.empty()) << pszFile;
            ASSERT_TRUE(testsupport::WriteWholeFile(
                m_program.Wide() + L"\\Data\\SelfFunc\\" + std::wstring(pszFile, pszFile + strlen(pszFile)), bytes));
        }
    }
    void TearDown() override
    {
        // Both pointers are cleared before the base class is torn down, so neither its cleanup nor
        // a later test can call into a store through them.
        g_NeighbourServices.pfnFindFormula = NULL;
        Gf_GetFormulaIndicator = NULL;
        globalstart::GlobalStartTest::TearDown();
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_modal.m_boxes)
            texts.push_back(std::string(box.m_strText));
        return texts;
    }
    std::wstring UserFormulaFile(const char* pszFile) const
    {
        // The user path comes back in GBK and is widened, because the file functions used here
        // take wide names.
        return AfxGbkToWide(Gf_GetUserFilePath((std::string("Data\\SelfFunc\\") + pszFile).c_str()));
    }
};
}

TEST_F(FormulaStoreStartTest, TheStartMakesTheStoreAndTheExitSavesAndDeletesIt)
{
    EnableAutoLogin();
    ASSERT_TRUE(Gf_LoginAndCreateGlobals(NULL)) << m_sim.Log();
    ASSERT_FALSE(globalstart::Progress().empty());
    // The formulas' text is the first progress text, so the store is made before the steps that
    // report later.
    EXPECT_EQ("正在装入公式……", globalstart::Progress()[0]);
    ASSERT_NE(nullptr, GpSelfFormulaMgr);
    // The manager and the service are one object. The cast makes the comparison hold even if the
    // base class lies at another address within it.
    EXPECT_EQ(static_cast<CFormulaStoreService*>(GpSelfFormulaMgr), GpFormulaStoreService);
    // The frame's lookup of commands 34109/34110.
    EXPECT_EQ(GpSelfFormulaMgr->FindFormula("BIAS", 1), g_NeighbourServices.pfnFindFormula("BIAS", 1));
    // The comparison above would also pass with two null pointers, so the hit itself is checked
    // too.
    EXPECT_NE(nullptr, g_NeighbourServices.pfnFindFormula("BIAS", 1));
    // The version list's second row.
    ASSERT_NE(nullptr, Gf_GetFormulaIndicator());
    char szVersion[16] = "";
    Gf_GetFormulaIndicator()->GetVersion(szVersion);
    EXPECT_STREQ("1.0", szVersion);
    std::string strRow2;
    // A lambda without captures converts to the plain function pointer the recorder takes. The
    // text therefore travels out through pContext, which points to strRow2. The list has to be
    // read here, while the dialog exists and is filled.
    m_modal.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        if (CVersionListDlg* pList = dynamic_cast<CVersionListDlg*>(pDialog))
            *static_cast<std::string*>(pContext) = (LPCTSTR)pList->m_list.GetItemText(1, 1);
        *pnResult = IDOK;
        return TRUE;
    };
    m_modal.m_pDialogContext = &strRow2;
    {
        CVersionListDlg list;
        list.DoModal();
    }
    // Taken out so that dialogs shown later in this test do not run it.
    m_modal.m_pfnDialog = nullptr;
    EXPECT_EQ("1.0", strRow2);
    // The code entry's indicator names come from the store.
    CStringArray names;
    GpFormulaStoreService->GetFormulas(0, names);
    ASSERT_EQ(10, names.GetSize());
    EXPECT_EQ(std::string("MA"), std::string(names[0]));
    EXPECT_EQ(std::string("SunMoon"), std::string(names[9]));

    // A change, then the exit: saved, and the service gone with the store.
    const std::wstring strFile = UserFormulaFile("SelfIndex.dat");
    CBaseIndexSet record;
    // Clears the fields that are not set below, so that the record added to the store holds no
    // stray bytes.
    memset(&record, 0, sizeof(record));
    strcpy(record.m_szName, "MINE");
    strcpy(record.m_szFormula, "X: C");
    ASSERT_EQ(1, GpSelfFormulaMgr->AddFormula(&record));
    // The file is removed after the change, so finding it again after the exit shows that the exit
    // wrote it anew.
    ASSERT_TRUE(::DeleteFileW(strFile.c_str()));
    // The exit runs in this order: the alarm window is marked as closing, then destroyed, and then
    // the global objects are deleted, which saves the store.
    GpAlarmWnd->SetClosing(TRUE);
    GpAlarmWnd->DestroyWindow();
    Gf_DeleteGlobalObjects();
    EXPECT_EQ(nullptr, GpSelfFormulaMgr);
    EXPECT_EQ(nullptr, GpFormulaStoreService);
    EXPECT_EQ(nullptr, Gf_GetFormulaIndicator());
    const std::vector<BYTE> saved = testsupport::ReadWholeFileBytes(strFile);
    // The exact size, ten bytes followed by fifteen records of fixed length, shows that the file
    // was written whole.
    EXPECT_EQ(10 + 15 * sizeof(CBaseIndexSet), saved.size());
}

TEST_F(FormulaStoreStartTest, AMissingFunctionFileEndsTheStart)
{
    ASSERT_TRUE(::DeleteFileW((m_program.Wide() + L"\\Data\\SelfFunc\\Fun.dat").c_str()));
    EnableAutoLogin();
    EXPECT_FALSE(Gf_LoginAndCreateGlobals(NULL));
    const std::vector<std::string> boxes = BoxTexts();
    // First the read error naming the file, then the message that the program ends. Reading a
    // formula file that is missing gives just the first, as the next test shows.
    ASSERT_EQ(2u, boxes.size());
    CString strRead;
    // The path is copied into a std::string so that the variadic Format gets a plain char pointer
    // and not an object.
    strRead.Format(IDS_FORMULA_READ_ERROR, std::string(Gf_GetUserFilePath("Data\\SelfFunc\\Fun.dat")).c_str());
    EXPECT_EQ(std::string(strRead), boxes[0]);
    EXPECT_EQ("公式文件装入失败，程序将退出！", boxes[1]);
    // No further progress text follows, so the start stopped at the formulas. Both pointers must
    // be null again, with no half-loaded store left behind.
    EXPECT_EQ(std::vector<std::string>{"正在装入公式……"}, globalstart::Progress());
    EXPECT_EQ(nullptr, GpSelfFormulaMgr);
    EXPECT_EQ(nullptr, GpFormulaStoreService);
}

TEST_F(FormulaStoreStartTest, AMissingFormulaFileIsReportedAndTheStartGoesOn)
{
    ASSERT_TRUE(::DeleteFileW((m_program.Wide() + L"\\Data\\SelfFunc\\SelfIndex.dat").c_str()));
    EnableAutoLogin();
    ASSERT_TRUE(Gf_LoginAndCreateGlobals(NULL)) << m_sim.Log();
    CString strRead;
    strRead.Format(IDS_FORMULA_READ_ERROR, std::string(Gf_GetUserFilePath("Data\\SelfFunc\\SelfIndex.dat")).c_str());
    EXPECT_EQ(std::vector<std::string>{std::string(strRead)}, BoxTexts());
    ASSERT_NE(nullptr, GpSelfFormulaMgr);
    // The store exists but holds no formulas of kind 0: a missing SelfIndex.dat counts as an empty
    // list.
    EXPECT_EQ(0, GpSelfFormulaMgr->GetFormulaCount(0));
    // More than one progress text shows that the start went on past the formulas.
    EXPECT_GT(globalstart::Progress().size(), 1u);
}
