// The statement page against the trading simulator: the client started and
// logged in, the page in a sheet with the page hint button. "查询" shows the
// statement, every command fetches it again, an unlisted customer is refused
// before any request, the statement date, export through the save dialog's
// answerer, a statement that does not unpack, the font size setting and the
// self-service combo.
#include "CantrelTestApp.h"
#include "QSettlePage.h"

#include "Button.h"
#include "CantrelDlg.h"
#include "CantrelGlobals.h"
#include "PrintDialog.h"
#include "PrintPreview.h"
#include <cderr.h>
#include "Clock.h"
#include "FileDialog.h"
#include "PropertySheet.h"
#include "TextConvert.h"
#include "TradeLists.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace cantreltest;

namespace
{
// One of the two customers that Start puts in the list, so the page accepts it.
const char* const CUSTOMER = "800001";

struct SaveAnswer
{
    std::string strPath; // empty: cancel
    int nAsked = 0;
    std::string strProposed;
};

// Plays the user of the save dialog. An empty path cancels; otherwise the path is written where
// the dialog would leave the chosen name. Each call is counted, so a test can also prove that the
// dialog was not reached.
BOOL AnswerSave(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    CFileDialog* pSave = dynamic_cast<CFileDialog*>(pDialog);
    if (pSave == nullptr)
        return FALSE;
    SaveAnswer* pAnswer = static_cast<SaveAnswer*>(pContext);
    pAnswer->nAsked++;
    // The proposal has to be copied now, because the answer below is written into the same buffer.
    pAnswer->strProposed = pSave->m_ofn.lpstrFile != nullptr ? pSave->m_ofn.lpstrFile : "";
    if (pAnswer->strPath.empty())
    {
        *pnResult = IDCANCEL;
        return TRUE;
    }
    // strncpy adds no terminator when the path fills the space, so the next line sets the last
    // byte. With a buffer of 260, at most 259 bytes are copied and index 259 becomes zero.
    strncpy(pSave->m_ofn.lpstrFile, pAnswer->strPath.c_str(), pSave->m_ofn.nMaxFile - 1);
    pSave->m_ofn.lpstrFile[pSave->m_ofn.nMaxFile - 1] = '\0';
    *pnResult = IDOK;
    return TRUE;
}

class SettlePageTest : public SheetFixture
{
protected:
    // The assertions here return from this function alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Start(const std::string& strSimOptions, const char* pszMode = "Client Mode=0\r\n")
    {
        ASSERT_NO_FATAL_FAILURE(StartSheet("--settle-format zip " + strSimOptions, pszMode, "", "80001234", 1));
        // The trader's customers.
        g_CustomerList.RemoveAll();
        for (const char* pszNumber : {"800001", "800002"})
        {
            // The record is filled with spaces and the number is copied without a terminator. For
            // "800001" six bytes are written and the rest of the field stays blank.
            TradeCustomer customer;
            memset(&customer, ' ', sizeof(customer));
            memcpy(customer.m_szCustomer, pszNumber, strlen(pszNumber));
            g_CustomerList.AddTail(customer);
        }
        m_recorder.m_pfnDialog = &AnswerSave;
        m_recorder.m_pDialogContext = &m_save;
    }
    void MakeSheet()
    {
        m_pSheet = new CPropertySheet("结帐单");
        m_pPage = new CQSettlePage;
        // The page is added before the sheet is created, so that it has its window when the
        // controls are used below.
        m_pSheet->AddPage(m_pPage);
        ASSERT_TRUE(m_pSheet->Create(NULL, WS_POPUP | WS_CAPTION | WS_SYSMENU));
        m_hint.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 200, 20), m_pSheet, 137);
        // Activation is called by hand, and after the hint button exists, since the page's opening
        // hint is expected on that button. Hint() reads it by the same id, 137.
        m_pPage->OnSetActive();
    }
    void TearDown() override
    {
        // The sheet stays null in tests that use the application's own main sheet. Otherwise the
        // window is destroyed while the sheet and page objects still exist, and the objects are
        // deleted afterwards.
        if (m_pSheet != nullptr)
        {
            m_pSheet->DestroyWindow();
            delete m_pSheet;
            delete m_pPage;
        }
        EndStart();
        g_CustomerList.RemoveAll();
        SheetFixture::TearDown();
    }
    void SetCustomer(const char* pszCustomer) { m_pPage->m_cbCustomer.SetWindowText(pszCustomer); }
    std::wstring Box() const
    {
        CString str;
        m_pPage->GetDlgItemText(IDC_SETTLE_BOX, str);
        return AfxGbkToWide(str);
    }
    std::wstring Hint() const
    {
        CString str;
        m_pSheet->GetDlgItemText(137, str);
        return AfxGbkToWide(str);
    }
    // The space after 22 belongs to the pattern: without it a longer code beginning with 22 would
    // be counted too.
    size_t Queries() const { return m_sim.Lines("LQUERY code=22 ").size(); }
    // Entries that begin with a dot, among them "." and "..", do not count; one other name makes
    // the answer false for good. A folder that cannot be listed, for instance because it does not
    // exist, counts as empty.
    bool SettleFolderEmpty() const
    {
        WIN32_FIND_DATAW info;
        HANDLE h = FindFirstFileW(m_program.File(L"settle\\*").c_str(), &info);
        bool bEmpty = true;
        if (h != INVALID_HANDLE_VALUE)
        {
            do
                bEmpty = bEmpty && info.cFileName[0] == L'.';
            while (FindNextFileW(h, &info));
            FindClose(h);
        }
        return bEmpty;
    }

    CPropertySheet* m_pSheet = nullptr;
    CQSettlePage* m_pPage = nullptr;
    CButton m_hint;
    SaveAnswer m_save;
};
}

TEST_F(SettlePageTest, QueryShowsTheStatementAndLeavesNoFiles)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(MakeSheet());
    EXPECT_EQ(L"本页可以查询帐单", Hint());
    EXPECT_TRUE(::IsWindowEnabled(m_pPage->m_cbCustomer.m_hWnd));
    EXPECT_EQ(2, m_pPage->m_cbCustomer.GetCount());
    SetCustomer(CUSTOMER);
    m_pPage->OnOK();
    EXPECT_NE(std::wstring::npos, Box().find(L"客户号：800001")) << Box().substr(0, 80);
    EXPECT_EQ(L"接收结帐单成功", Hint());
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(SettleFolderEmpty());
    // Today's statement is the latest: no date.
    ASSERT_EQ(1u, m_sim.Lines("SETTLEMENT date= ").size());
    // Every command fetches again.
    m_pPage->OnOK();
    EXPECT_EQ(2u, Queries());
    // An empty path cancels the save dialog. The third query shows that export fetches the
    // statement even when nothing is saved in the end.
    m_save.strPath.clear();
    m_pPage->OnExport();
    EXPECT_EQ(3u, Queries());
}

TEST_F(SettlePageTest, AnUnlistedCustomerIsRefusedBeforeAnyRequest)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(MakeSheet());
    // An unknown number, a listed number behind a path prefix, and no number at all: the page has
    // to match the whole text against the list, since the second one ends in a valid customer.
    for (const char* pszCustomer : {"999999", "..\\800001", ""})
    {
        SetCustomer(pszCustomer);
        m_recorder.m_boxes.clear();
        m_pPage->OnOK();
        m_pPage->OnExport();
        std::string strExpected = std::string("客户：") + pszCustomer + ", 不是本交易员所带的客户！";
        CString strGbk(strExpected.c_str());
        // One box comes from the query and one from the export. The recorder is cleared at the
        // start of the round, so the earlier customers' boxes are not counted.
        EXPECT_EQ(2u, m_recorder.m_boxes.size());
        if (!m_recorder.m_boxes.empty())
        {
            EXPECT_STREQ(strGbk, m_recorder.m_boxes[0].m_strText);
        }
    }
    EXPECT_EQ(0u, Queries());
    EXPECT_EQ(0, m_save.nAsked);
}

TEST_F(SettlePageTest, APageInitialisedYesterdaySendsYesterdaysDate)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    {
        // The page comes up a day earlier.
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        ULARGE_INTEGER li;
        li.LowPart = ft.dwLowDateTime;
        li.HighPart = ft.dwHighDateTime;
        // FILETIME counts units of 100 nanoseconds, 10,000,000 to the second, so a day is
        // 864,000,000,000. The two halves are joined in a 64-bit number first, so that the
        // subtraction borrows from the high half.
        li.QuadPart -= 24ull * 3600 * 10000000;
        ft.dwLowDateTime = li.LowPart;
        ft.dwHighDateTime = li.HighPart;
        CFixedClockSource clock(ft);
        // The clock is a local object and must be taken out again before the block ends. MakeSheet
        // is called without the fatal failure check, so the reset is reached even if an assertion
        // inside it fails.
        AfxSetClockSource(&clock);
        MakeSheet();
        AfxSetClockSource(nullptr);
    }
    // Taken from the page rather than worked out again: the expected date is the one the page kept
    // from its start, although the clock is back to today when the query is sent.
    const std::string strYesterday(m_pPage->m_timeDate.Format("%Y%m%d"));
    SetCustomer(CUSTOMER);
    m_pPage->OnOK();
    EXPECT_EQ(1u, m_sim.Lines(("SETTLEMENT date=" + strYesterday + " ").c_str()).size());
    EXPECT_NE(std::wstring::npos, Box().find(AfxGbkToWide(("日期：" + strYesterday).c_str())));
}

TEST_F(SettlePageTest, ExportWritesTheStatementAndKeepsALongCurrentDirectory)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(MakeSheet());
    // A program folder longer than 200 characters.
    std::wstring strLong = m_program.Path();
    while (strLong.size() < 230)
    {
        // Each round adds 31 characters. A program folder of 60 grows through 91, 122, 153, 184
        // and 215 to 246, where the loop stops.
        strLong += L"\\statements_of_the_trading_desk";
        ASSERT_TRUE(CreateDirectoryW(strLong.c_str(), nullptr));
    }
    ASSERT_TRUE(SetCurrentDirectoryW(strLong.c_str()));
    const std::string strTarget = AfxWideToGbk(m_program.File(L"导出.txt").c_str());
    m_save.strPath = strTarget;
    SetCustomer(CUSTOMER);
    m_pPage->OnExport();
    EXPECT_EQ(1, m_save.nAsked);
    // The proposed name is the customer, an underscore and the page's date as eight digits,
    // without an extension.
    EXPECT_EQ(std::string(CUSTOMER) + "_" + std::string(m_pPage->m_timeDate.Format("%Y%m%d")), m_save.strProposed);
    // The file is read as raw bytes and searched for the title in the client's own GBK encoding,
    // so no conversion can hide a damaged file.
    const std::string strExported = clienttest::ReadFileBytes(m_program.File(L"导出.txt"));
    EXPECT_NE(std::string::npos, strExported.find(std::string(CString("客户交易结算日报"))));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ(CString(("输出到文件 " + strTarget + " 成功").c_str()), m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("信息", m_recorder.m_boxes[0].m_strCaption);
    wchar_t szCurrent[1024];
    GetCurrentDirectoryW(1024, szCurrent);
    // The export has to leave the current directory as it found it, and at this length a short
    // path buffer would show up as a changed or cut path.
    EXPECT_EQ(strLong, std::wstring(szCurrent));
    // A copy that fails.
    m_recorder.m_boxes.clear();
    // The parent folders do not exist, so the dialog is answered normally and it is the writing of
    // the target that fails.
    m_save.strPath = AfxWideToGbk(m_program.File(L"no\\such\\folder.txt").c_str());
    m_pPage->OnExport();
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("输出到文件失败", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("错误", m_recorder.m_boxes[0].m_strCaption);
    // Nothing left in the statements' folder.
    WIN32_FIND_DATAW info;
    // The client works below its current directory, so the statements' folder is looked for under
    // the long path. No match gives INVALID_HANDLE_VALUE.
    HANDLE h = FindFirstFileW((strLong + L"\\settle\\*.txt").c_str(), &info);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    // Windows does not remove a directory that is a process's current one, so the test steps out
    // of the long path.
    SetCurrentDirectoryW(m_program.Path().c_str());
}

TEST_F(SettlePageTest, AStatementThatDoesNotUnpackSaysSoForEveryCommand)
{
    ASSERT_NO_FATAL_FAILURE(Start("--settle-damage on"));
    ASSERT_NO_FATAL_FAILURE(MakeSheet());
    SetCustomer(CUSTOMER);
    m_pPage->OnOK();
    m_pPage->OnPrint();
    m_pPage->OnPreview();
    m_pPage->OnExport();
    // Four commands give four boxes and, below, four queries: a failed statement is reported once
    // per command and is fetched anew by the next one.
    ASSERT_EQ(4u, m_recorder.m_boxes.size()) << ::testing::PrintToString(Boxes());
    for (const auto& box : m_recorder.m_boxes)
    {
        EXPECT_STREQ("您的对账单文件不存在", box.m_strText);
        EXPECT_STREQ("错误", box.m_strCaption);
    }
    EXPECT_EQ(4u, Queries());
    EXPECT_NE(L"接收结帐单成功", Hint());
    EXPECT_TRUE(Box().empty());
    // The export gives up before it asks for a file name.
    EXPECT_EQ(0, m_save.nAsked);
    // The application is ended here so that its log can be read after the exit; clearing
    // m_bStarted records that this has been done.
    m_pApp->ExitInstance();
    m_bStarted = false;
    for (const std::string& strLine : LogLines())
        EXPECT_NE("查询结帐单成功", strLine);
}

TEST_F(SettlePageTest, FontSizeIsKeptAndTheSelfServiceComboIsDisabled)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "Client Mode=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(MakeSheet());
    EXPECT_FALSE(::IsWindowEnabled(m_pPage->m_cbCustomer.m_hWnd));
    EXPECT_EQ(std::string("8"), std::string(m_pPage->m_strFontSize));
    CComboBox* pSizes = static_cast<CComboBox*>(m_pPage->GetDlgItem(IDC_SETTLE_FONT_SIZE));
    ASSERT_EQ(9, pSizes->GetCount());
    // SetCurSel sends the page no selection message, so the page has to read the combo itself when
    // it is left.
    pSizes->SetCurSel(4);
    m_pPage->OnKillActive();
    // Looking into the settings between leaving and returning proves that the size was stored, and
    // not merely kept in the page's member.
    EXPECT_EQ(std::string("12"), std::string(Gf_ReadIniKey("Config", "Print Font Size")));
    m_pPage->OnSetActive();
    EXPECT_EQ(std::string("12"), std::string(m_pPage->m_strFontSize));
}

TEST_F(SettlePageTest, InTheMainSheetTheStatementPageQueriesAndPreviews)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    CCantrelDlg* pSheet = m_pApp->m_pMainDlg;
    ASSERT_NE(nullptr, pSheet);
    ASSERT_TRUE(::IsWindow(pSheet->m_hWnd));
    pSheet->SelectPage(11);
    CQSettlePage& page = pSheet->m_settlePage;
    ASSERT_TRUE(::IsWindow(page.m_hWnd));
    CString strHint;
    pSheet->GetDlgItemText(CANTREL_STATUS_BUTTON, strHint);
    EXPECT_STREQ("本页可以查询帐单", strHint);
    page.m_cbCustomer.SetWindowText(CUSTOMER);
    page.OnOK();
    CString strBox;
    page.GetDlgItemText(IDC_SETTLE_BOX, strBox);
    EXPECT_NE(-1, strBox.Find("客户号：800001"));
    pSheet->GetDlgItemText(CANTREL_STATUS_BUTTON, strHint);
    EXPECT_STREQ("接收结帐单成功", strHint);

    // The preview: the print frame is the main window until the preview ends.
    struct PrinterAnswer
    {
        // A static member can serve as the recorder's plain function pointer. It takes the place
        // of the save dialog's answerer for the rest of the test.
        static BOOL Answer(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
        {
            CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
            if (pPrint == nullptr)
                return FALSE;
            // A memory DC takes the place of a printer's DC, so the preview can be laid out on a
            // machine without one.
            pPrint->m_pd.hDC = ::CreateCompatibleDC(NULL);
            *pnResult = IDOK;
            return TRUE;
        }
    };
    m_recorder.m_pfnDialog = &PrinterAnswer::Answer;
    page.OnPreview();
    EXPECT_NE(static_cast<CWnd*>(pSheet), m_pApp->m_pMainWnd);
    HWND hPreview = ::FindWindowW(NULL, L"打印预览");
    CPrintPreviewWnd* pPreview = nullptr;
    // Other windows may bear the same title, so each match is tested for its class.
    // FromHandlePermanent yields null for a handle with no object attached, and the search then
    // goes on from that window until none is left.
    while (hPreview != NULL && pPreview == nullptr)
    {
        pPreview = DYNAMIC_DOWNCAST(CPrintPreviewWnd, CWnd::FromHandlePermanent(hPreview));
        hPreview = ::FindWindowExW(NULL, hPreview, NULL, L"打印预览");
    }
    ASSERT_NE(nullptr, pPreview);
    EXPECT_GE(pPreview->GetPageCount(), 2u); // the statement's form feed
    pPreview->ClosePreview();
    EXPECT_EQ(static_cast<CWnd*>(pSheet), m_pApp->m_pMainWnd);
    EXPECT_TRUE(pSheet->IsWindowVisible());
    EXPECT_FALSE(::IsIconic(pSheet->m_hWnd));
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    // One query came from the query command and one from the preview, which does not reuse the
    // statement already shown.
    EXPECT_EQ(2u, Queries());
}

namespace
{
TEST_F(SettlePageTest, PreviewWithoutAPrinterSaysItOnceAndGivesTheWindowBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    CCantrelDlg* pSheet = m_pApp->m_pMainDlg;
    ASSERT_NE(nullptr, pSheet);
    // The sheet is made visible first, so that its visibility at the end shows something about the
    // preview's clean-up.
    pSheet->ShowWindow(SW_SHOW);
    pSheet->SelectPage(11);
    CQSettlePage& page = pSheet->m_settlePage;
    page.m_cbCustomer.SetWindowText(CUSTOMER);
    // The print dialog finds no printer.
    struct NoPrinter
    {
        static BOOL Answer(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
        {
            CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
            if (pPrint == nullptr)
                return FALSE;
            // The dialog result alone would look like a user's cancel; the extended error is what
            // tells the two apart.
            pPrint->m_dwExtendedError = PDERR_NODEFAULTPRN;
            *pnResult = IDCANCEL;
            return TRUE;
        }
    };
    m_recorder.m_pfnDialog = &NoPrinter::Answer;
    m_recorder.m_boxes.clear();
    page.OnPreview();
    // Exactly one box: the page must not add its own message to the one about the missing printer.
    ASSERT_EQ(1u, m_recorder.m_boxes.size()) << ::testing::PrintToString(Boxes());
    EXPECT_STREQ("没有可用的打印机。请先安装打印机，然后再打印。", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(static_cast<CWnd*>(pSheet), m_pApp->m_pMainWnd);
    EXPECT_TRUE(pSheet->IsWindowVisible());
    EXPECT_FALSE(::IsIconic(pSheet->m_hWnd));
}
} // namespace
