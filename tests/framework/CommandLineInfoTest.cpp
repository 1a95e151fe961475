// The standard shell commands of the command line, parsed and carried out
// through the document manager.
#include "CommandLineInfo.h"
#include "DocManager.h"
#include "File.h"
#include "FrameworkStrings.h"
#include "ModalAnswerer.h"
#include "RecentFileList.h"
#include "WindowTestSupport.h"
#include "DocViewTestSupport.h"
#include <gtest/gtest.h>
#include <memory>

using DocViewTest::Ev;

// Runs a table of argument strings through the parser and compares the resulting fields row by
// row. Nothing is carried out here, so no application, template or window is set up. Each check
// adds the argument string to its failure text, which tells the rows apart.
TEST(CommandLineInfo, ParsesTheStandardShellCommands)
{
    struct Case
    {
        LPCTSTR lpszArguments;
        int nCommand;
        LPCTSTR lpszFile, lpszPrinter, lpszDriver, lpszPort;
        BOOL bEmbedded, bAutomated, bSplash;
    };
    // Quotes keep a name with spaces together. In the /pt row the four words after the flag fill
    // file, printer, driver and port in that order, so "HP LaserJet 5" must arrive as one printer
    // name.
    const Case cases[] = {
        {"", CCommandLineInfo::FileNew, "", "", "", "", FALSE, FALSE, TRUE},
        {"页面.pag", CCommandLineInfo::FileOpen, "页面.pag", "", "", "", FALSE, FALSE, TRUE},
        {"\"C:\\Program Files\\行情 页面.pag\"", CCommandLineInfo::FileOpen, "C:\\Program Files\\行情 页面.pag", "", "",
         "", FALSE, FALSE, TRUE},
        {"/p 报表.pag", CCommandLineInfo::FilePrint, "报表.pag", "", "", "", FALSE, FALSE, TRUE},
        {"/pt 报表.pag \"HP LaserJet 5\" winspool LPT1:", CCommandLineInfo::FilePrintTo, "报表.pag", "HP LaserJet 5",
         "winspool", "LPT1:", FALSE, FALSE, TRUE},
        {"-dde", CCommandLineInfo::FileDDE, "", "", "", "", FALSE, FALSE, TRUE},
        {"/Unregister", CCommandLineInfo::AppUnregister, "", "", "", "", FALSE, FALSE, TRUE},
        {"-UNREGSERVER", CCommandLineInfo::AppUnregister, "", "", "", "", FALSE, FALSE, TRUE},
        // The shell's own flags go by case: "/P" is no print.
        {"/P x.pag", CCommandLineInfo::FileOpen, "x.pag", "", "", "", FALSE, FALSE, TRUE},
        {"/Embedding", CCommandLineInfo::FileNew, "", "", "", "", TRUE, FALSE, FALSE},
        {"/automation a.pag", CCommandLineInfo::FileOpen, "a.pag", "", "", "", FALSE, TRUE, FALSE},
        // Only the first file counts unless printing to a printer.
        {"a.pag b.pag", CCommandLineInfo::FileOpen, "a.pag", "", "", "", FALSE, FALSE, TRUE},
    };
    for (const Case& c : cases)
    {
        // A new object for each row, because parsing sets fields in it and a flag from an earlier
        // row would otherwise carry over.
        CCommandLineInfo info;
        AfxParseCommandLine(info, c.lpszArguments);
        EXPECT_EQ((int)info.m_nShellCommand, c.nCommand) << c.lpszArguments;
        EXPECT_EQ(info.m_strFileName, CString(c.lpszFile)) << c.lpszArguments;
        EXPECT_EQ(info.m_strPrinterName, CString(c.lpszPrinter)) << c.lpszArguments;
        EXPECT_EQ(info.m_strDriverName, CString(c.lpszDriver)) << c.lpszArguments;
        EXPECT_EQ(info.m_strPortName, CString(c.lpszPort)) << c.lpszArguments;
        EXPECT_EQ(info.m_bRunEmbedded, c.bEmbedded) << c.lpszArguments;
        EXPECT_EQ(info.m_bRunAutomated, c.bAutomated) << c.lpszArguments;
        // The splash flag is compared only when there are arguments, so the bSplash value in the
        // first row, the empty string, takes no part.
        if (*c.lpszArguments != '\0')
        {
            EXPECT_EQ(info.m_bShowSplash, c.bSplash) << c.lpszArguments;
        }
    }
    // The program's own command line has no arguments here: a new document.
    CCommandLineInfo own;
    AfxParseCommandLine(own);
    EXPECT_EQ(own.m_nShellCommand, CCommandLineInfo::FileNew);
}

namespace
{
// A program with the test template registered in the document manager.
class ShellCommandFixture : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    // Refers to m_recorder, so it is declared after it and is reset at the end of TearDown, while
    // the recorder still exists.
    std::unique_ptr<CModalAnswerScope> m_scope;
    CWinApp* m_pApp = nullptr;
    // Owned by the fixture: TearDown takes it out of the document manager and then deletes it.
    CSingleDocTemplate* m_pTemplate = nullptr;

    void SetUp() override
    {
        // Events and options are shared between tests, so each test starts by clearing what the
        // one before left.
        DocViewTest::ResetEvents();
        DocViewTest::Options() = DocViewTest::FrameOptions();
        // In place before the application exists, so that message boxes raised from here on land
        // in m_recorder.m_boxes, where the tests count them.
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_pApp = new CWinApp("命令行测试");
        m_pTemplate = new CSingleDocTemplate(IDR_DVTEST_FRAME, RUNTIME_CLASS(CDvTestDoc), RUNTIME_CLASS(CDvTestFrame),
                                             RUNTIME_CLASS(CDvTestView));
        AfxGetDocManager()->AddDocTemplate(m_pTemplate);
    }

    // Takes things down in dependency order: the document first, then waiting messages, the
    // template's registration, and last the template and application objects. State that outlives
    // the fixture, such as the recent file list and the unregistering flag, is put back too.
    void TearDown() override
    {
        CDocument* pDoc = m_pTemplate->GetOnlyDocument();
        if (pDoc != nullptr)
        {
            // An unmodified document closes without the question whether to save it.
            pDoc->SetModifiedFlag(FALSE);
            pDoc->OnCloseDocument();
        }
        // Messages left over from closing are handled while the template and the application are
        // still alive.
        WindowTest::DrainMessages();
        // The manager must let go of the template before it is deleted, or it would keep a
        // dangling pointer.
        AfxGetDocManager()->RemoveDocTemplate(m_pTemplate);
        // Asks for zero recent files, so a list of 3 or 4 entries loaded by a test doesn't reach
        // the next one.
        AfxGetDocManager()->LoadStdProfileSettings(0);
        delete m_pTemplate;
        delete m_pApp;
        AfxSetUnregistering(FALSE);
        m_scope.reset();
    }

    // Null while no document is open. The unchecked cast holds because the template was built with
    // CDvTestDoc as its document class.
    CDvTestDoc* Document() const { return static_cast<CDvTestDoc*>(m_pTemplate->GetOnlyDocument()); }

    // A saved test document.
    void WriteDocument(const CString& strPath, LPCTSTR lpszData, int nValue)
    {
        // The file is declared before the archive, so the archive is destroyed first and can flush
        // its buffer into a file that is still open.
        CFile file(strPath, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << CString(lpszData);
        // Text first, then the number: the order is part of the format, since the document has to
        // read them back the same way.
        ar << (LONG)nValue;
    }
};
} // namespace

TEST_F(ShellCommandFixture, NothingAndDdeMakeNoDocument)
{
    for (auto nCommand : {CCommandLineInfo::FileNothing, CCommandLineInfo::FileDDE})
    {
        CCommandLineInfo info;
        // Set directly instead of through the parser, so only the carrying out is tested. Both
        // commands succeed and yet leave neither a document nor a main window.
        info.m_nShellCommand = nCommand;
        EXPECT_TRUE(AfxProcessShellCommand(info));
        EXPECT_EQ(Document(), nullptr);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }
}

TEST_F(ShellCommandFixture, FileNewMakesTheDocumentAndTheMainFrame)
{
    CCommandLineInfo info;
    AfxParseCommandLine(info, "");
    EXPECT_TRUE(AfxProcessShellCommand(info));
    ASSERT_NE(Document(), nullptr);
    CWnd* pMainWnd = AfxGetMainWnd();
    ASSERT_NE(pMainWnd, nullptr);
    EXPECT_TRUE(pMainWnd->IsKindOf(RUNTIME_CLASS(CDvTestFrame)));
    EXPECT_TRUE(pMainWnd->IsWindowVisible());
    EXPECT_EQ(static_cast<CFrameWnd*>(pMainWnd)->GetActiveDocument(), Document());
    // Exactly one initial update: the new view must not be set up twice on the way from template
    // to frame.
    EXPECT_EQ(Ev().nInitialUpdate, 1);
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
}

TEST_F(ShellCommandFixture, FileOpenReadsTheFileAndRemembersIt)
{
    DocViewTest::TempFolder folder;
    // The list needs its room for four entries before the open, since the path is looked up in it
    // afterwards.
    AfxGetDocManager()->LoadStdProfileSettings(4);
    CString strPath = folder.File("开盘.dvt");
    WriteDocument(strPath, "铜 68000", 68000);

    CCommandLineInfo info;
    // Quoted because the temporary folder's path may contain spaces, which would split it into
    // several arguments.
    AfxParseCommandLine(info, CString("\"") + strPath + "\"");
    ASSERT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_TRUE(AfxProcessShellCommand(info));
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->m_strData, CString("铜 68000"));
    EXPECT_EQ(Document()->m_nValue, 68000);
    EXPECT_EQ(CString(Document()->GetPathName()), strPath);
    CRecentFileList* pList = AfxGetDocManager()->m_pRecentFileList;
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ((*pList)[0], strPath);

    // A missing file: a message, and the program should end.
    m_recorder.m_boxes.clear();
    CCommandLineInfo missing;
    AfxParseCommandLine(missing, folder.File("没有.dvt"));
    EXPECT_FALSE(AfxProcessShellCommand(missing));
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    // The document that was open stays.
    EXPECT_EQ(Document()->m_strData, CString("铜 68000"));
}

TEST_F(ShellCommandFixture, RecentFileCommandsOpenAndDropEntries)
{
    DocViewTest::TempFolder folder;
    CDocManager* pManager = AfxGetDocManager();
    pManager->LoadStdProfileSettings(4);
    CString strFirst = folder.File("一.dvt");
    CString strSecond = folder.File("二.dvt");
    WriteDocument(strFirst, "first", 1);
    WriteDocument(strSecond, "second", 2);
    // The newest file goes to the front, so opening first and then second gives the list second,
    // first.
    ASSERT_NE(pManager->OpenDocumentFile(strFirst), nullptr);
    ASSERT_NE(pManager->OpenDocumentFile(strSecond), nullptr);
    CRecentFileList* pList = pManager->m_pRecentFileList;
    // Asserted, not just expected: the menu commands below choose by position and would mean other
    // files if the order differed.
    ASSERT_EQ((*pList)[0], strSecond);
    ASSERT_EQ((*pList)[1], strFirst);

    // The second entry through the main frame: the first file again.
    HWND hWndMain = AfxGetMainWnd()->GetSafeHwnd();
    ::SendMessageW(hWndMain, WM_COMMAND, ID_FILE_MRU_FILE2, 0);
    // ID_FILE_MRU_FILE2 stands for index 1, which held the first file. Opening it moves it to the
    // front, so the list is now first, second.
    EXPECT_EQ(Document()->m_strData, CString("first"));
    EXPECT_EQ((*pList)[0], strFirst);

    // A file that went away leaves the list when chosen.
    ::DeleteFileW(AfxGbkToWide(strSecond).c_str());
    // The second file now sits at index 1, so the same command picks the deleted file this time.
    // Clearing the boxes lets the check below count only its message.
    m_recorder.m_boxes.clear();
    ::SendMessageW(hWndMain, WM_COMMAND, ID_FILE_MRU_FILE2, 0);
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ((*pList)[0], strFirst);
    // With the missing file dropped one entry is left, and an unused slot reads as an empty
    // string.
    EXPECT_EQ((*pList)[1], CString());
    EXPECT_EQ(Document()->m_strData, CString("first"));
}

// Both print forms go straight to printing and return FALSE, which tells the program to end. The
// document stays open after the command, so each round closes it itself.
TEST_F(ShellCommandFixture, PrintCommandsPrintAndEnd)
{
    DocViewTest::TempFolder folder;
    CString strPath = folder.File("结算单.dvt");
    WriteDocument(strPath, "settlement", 7);
    struct Case
    {
        CString strArguments;
        LPCTSTR lpszPrinter;
    };
    // /p names no printer, so the recorded name must be empty; /pt passes its own on to the print
    // call.
    const Case cases[] = {
        {CString("/p \"") + strPath + "\"", ""},
        {CString("/pt \"") + strPath + "\" \"Office Printer\" winspool LPT1:", "Office Printer"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each round, so a count of 1 means this command printed once.
        DocViewTest::ResetEvents();
        CCommandLineInfo info;
        AfxParseCommandLine(info, c.strArguments);
        EXPECT_FALSE(AfxProcessShellCommand(info)) << c.strArguments;
        EXPECT_EQ(Ev().nPrintDirect, 1) << c.strArguments;
        EXPECT_EQ(Ev().strPrinter, CString(c.lpszPrinter)) << c.strArguments;
        EXPECT_EQ(Document()->m_strData, CString("settlement"));
        // Only while the command runs.
        EXPECT_EQ(AfxGetShellCommandInfo(), nullptr);
        // The main window was to stay hidden.
        EXPECT_FALSE(AfxGetMainWnd()->IsWindowVisible());
        // Closes the document and handles the messages that follow, so the /pt round doesn't start
        // with what the /p round opened.
        Document()->OnCloseDocument();
        WindowTest::DrainMessages();
        // Back to a visible setting, so the hidden window in the next round has to come from the
        // print command and not from a value left behind.
        m_pApp->m_nCmdShow = SW_SHOWNORMAL;
    }
}

TEST_F(ShellCommandFixture, UnregisterRemovesTheSettings)
{
    m_pApp->SetRegistryKey("Quovex Tests");
    // The profile name is a heap string released with free, so its replacement comes from _strdup
    // and can be released the same way. It forms the last part of the registry path opened below.
    free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
    m_pApp->m_pszProfileName = _strdup("命令行注销测试");
    ASSERT_TRUE(m_pApp->WriteProfileInt("Settings", "Kept", 5));
    // Reading 5 back first shows that the setting was really stored; without this, the 0 after
    // unregistering would prove nothing.
    EXPECT_EQ(m_pApp->GetProfileInt("Settings", "Kept", 0), 5u);

    CCommandLineInfo info;
    AfxParseCommandLine(info, "/Unregister");
    EXPECT_FALSE(AfxProcessShellCommand(info));
    // This flag is global and stays set after the command; TearDown clears it for later tests.
    EXPECT_TRUE(AfxIsUnregistering());
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_recorder.m_boxes[0].m_strText, AfxLoadFrameworkString(AFX_IDP_UNREG_DONE));
    HKEY hKey = NULL;
    EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quovex Tests\\命令行注销测试", 0, KEY_READ, &hKey),
              ERROR_SUCCESS);
    // Open only if the expectation above failed; the handle is then closed so that it doesn't
    // leak.
    if (hKey != NULL)
        ::RegCloseKey(hKey);
    // (Asking for a setting makes the key again, empty.)
    EXPECT_EQ(m_pApp->GetProfileInt("Settings", "Kept", 0), 0u);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quovex Tests");

    // Started by another program: no message.
    m_recorder.m_boxes.clear();
    // The two switches work together: /Embedding marks the run as embedded, /Unregister chooses
    // the command. The result is FALSE again, but without a box.
    CCommandLineInfo embedded;
    AfxParseCommandLine(embedded, "/Embedding /Unregister");
    EXPECT_FALSE(AfxProcessShellCommand(embedded));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

namespace
{
// An application with the File commands in its own map, as programs write it.
class CDocCommandApp : public CWinApp
{
public:
    CDocCommandApp() : CWinApp("文档命令") {}
    DECLARE_MESSAGE_MAP()
};

// The entries point at the base class's own handlers, so this class adds routing and no handler
// code.
BEGIN_MESSAGE_MAP(CDocCommandApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

BOOL AnswerFileName(CString& rFileName, UINT, DWORD, BOOL, CDocTemplate*, void* pContext)
{
    // The context is the address of a CString that the caller owns, so it must stay alive as long
    // as this prompter is installed. TRUE reports that a name was chosen.
    rFileName = *static_cast<const CString*>(pContext);
    return TRUE;
}
} // namespace

// Takes the same path as a program's startup, but through the application's members: register the
// template, load the recent files, parse, process, then route menu commands. Each result is
// checked against the document manager, which holds the shared state.
TEST_F(ShellCommandFixture, ApplicationMembersWorkThroughTheDocumentManager)
{
    // The fixture's plain application gives way to one with a map.
    delete m_pApp;
    CDocCommandApp* pApp = new CDocCommandApp;
    // Handed to the fixture, so TearDown deletes this application in place of the one just
    // deleted.
    m_pApp = pApp;
    DocViewTest::TempFolder folder;
    CString strMorning = folder.File("早盘.dvt");
    CString strAfternoon = folder.File("午盘.dvt");
    WriteDocument(strMorning, "早盘", 1);
    WriteDocument(strAfternoon, "午盘", 2);

    CDocManager* pManager = AfxGetDocManager();
    // SetUp has already registered the template. It is taken out first and the count read after
    // that, so adding it through the application must raise the count by exactly one.
    ASSERT_TRUE(pManager->RemoveDocTemplate(m_pTemplate));
    const int nTemplates = pManager->GetDocTemplateCount();
    pApp->AddDocTemplate(m_pTemplate);
    EXPECT_EQ(pManager->GetDocTemplateCount(), nTemplates + 1);
    pApp->LoadStdProfileSettings(3);
    CRecentFileList* pList = pManager->m_pRecentFileList;
    ASSERT_NE(pList, nullptr);
    // The size is the room in the list, not the number of files: it is 3 before any file has been
    // opened.
    EXPECT_EQ(pList->GetSize(), 3);

    // The arguments WinMain handed over.
    CString strArguments = CString("\"") + strMorning + "\"";
    // GetBuffer(0) supplies a writable pointer to the text without asking for more room. The
    // string itself lives until the end of the test, well past the parsing.
    pApp->SetInstanceData(NULL, NULL, strArguments.GetBuffer(0), SW_SHOWNORMAL);
    strArguments.ReleaseBuffer();
    CCommandLineInfo info;
    // Takes no string: the arguments come from the instance data set above.
    pApp->ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, strMorning);
    EXPECT_TRUE(pApp->ProcessShellCommand(info));
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->m_strData, CString("早盘"));

    // A single document template reuses its one document, so the second open returns the same
    // object with new contents.
    EXPECT_EQ(pApp->OpenDocumentFile(strAfternoon), Document());
    EXPECT_EQ(Document()->m_strData, CString("午盘"));
    EXPECT_EQ((*pList)[0], strAfternoon);
    EXPECT_EQ((*pList)[1], strMorning);
    pApp->AddToRecentFileList(strMorning);
    // Adding a path that is already listed moves it to the front: afternoon, morning becomes
    // morning, afternoon.
    EXPECT_EQ((*pList)[0], strMorning);

    // The commands are the application's own.
    for (UINT nID : {(UINT)ID_FILE_NEW, (UINT)ID_FILE_OPEN})
    {
        // With a handler structure passed in, OnCmdMsg only looks the handler up and fills in its
        // target; the command doesn't run.
        AFX_CMDHANDLERINFO handler = {};
        EXPECT_TRUE(pApp->OnCmdMsg(nID, CN_COMMAND, NULL, &handler)) << nID;
        EXPECT_EQ(handler.pTarget, static_cast<CCmdTarget*>(pApp)) << nID;
    }
    HWND hWndMain = AfxGetMainWnd()->GetSafeHwnd();
    ASSERT_NE(hWndMain, (HWND)NULL);
    // File New from the frame: the document starts empty.
    ::SendMessageW(hWndMain, WM_COMMAND, ID_FILE_NEW, 0);
    // The morning or afternoon text would still be here if File New had not reached the document.
    EXPECT_EQ(Document()->m_strData, CString());
    // File Open asks for the name.
    const CString strAnswer = strMorning;
    // The old prompter is kept and put back right after the command, because strAnswer ends with
    // this test and a prompter left installed would point at a dead string.
    AFX_PFNPROMPTFILENAME pfnOld = AfxSetFileNamePrompter(&AnswerFileName, const_cast<CString*>(&strAnswer));
    ::SendMessageW(hWndMain, WM_COMMAND, ID_FILE_OPEN, 0);
    AfxSetFileNamePrompter(pfnOld);
    EXPECT_EQ(Document()->m_strData, CString("早盘"));
    // The boxes were not cleared anywhere in this test, so this covers every step above.
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}
