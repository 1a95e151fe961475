// The splash and progress window, the notice viewer and the user-data copy,
// worked through the modal seam on their real windows.
#include "DlgCopyUserData.h"
#include "DlgShowNotice.h"
#include "EmpetyDialog.h"
#include "ModalAnswerer.h"
#include "PortvaleTestSupport.h"
#include "Profile.h"
#include "WindowsTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace PortvaleWindows;
using namespace portvaletest;

namespace
{
// Runs a dialog with a function that works it once its window exists; the
// function's result: TRUE ends it with *pnResult, FALSE lets its loop run.
// Message boxes are answered and recorded.
class DialogWorker
{
public:
    // Set by each test before its dialog runs; while it is empty, dialogs simply run their own
    // loop. The functions capture test variables by reference, so they must not be called after
    // those variables are gone.
    std::function<BOOL(CDialog*, INT_PTR*)> m_work;
    CModalRecorder m_recorder;
    DialogWorker()
    {
        // The lambda captures nothing, which lets it serve as a plain function pointer. The worker
        // comes back through the context pointer instead.
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
        {
            DialogWorker* pSelf = (DialogWorker*)pContext;
            return pSelf->m_work ? pSelf->m_work((CDialog*)pDialog, pnResult) : FALSE;
        };
        // The recorder keeps this address, so a worker must stay where it was built: a copy would
        // still call into the first one.
        m_recorder.m_pDialogContext = this;
    }
};

// Measures the whole window with any frame. The splash tests compare it directly with the
// picture's size, so a border on that window would make them fail.
SIZE WindowSize(HWND hWnd)
{
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// The three channels differ, so a picture painted with red and blue swapped is noticed.
const COLORREF PICTURE = RGB(30, 160, 90);
} // namespace

// With the bar the window is 20 pixels taller than the 200-pixel picture; without it the heights
// are equal. The width is 300 both times.
TEST(Splash, PictureSizeWithAndWithoutTheBar)
{
    // Declared before the dialogs so that the folder with the picture outlives them.
    ProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(WriteWholeFile(folder / L"splsh16.bmp", MakePlainPicture(300, 200, PICTURE)));
    DialogWorker worker;
    CModalAnswerScope scope(&worker.m_recorder);
    for (int bBar = 1; bBar >= 0; --bBar)
    {
        CEmpetydialog splash("splsh16.bmp", bBar);
        SIZE size = {0, 0};
        // Taken while the window exists but examined after DoModal has returned, hence the
        // pointer.
        Capture* pShot = NULL;
        worker.m_work = [&](CDialog* pDialog, INT_PTR*)
        {
            size = WindowSize(pDialog->GetSafeHwnd());
            pDialog->ShowWindow(SW_SHOW);
            // Forces the painting at once; the capture follows before the dialog's loop has
            // handled any message.
            pDialog->UpdateWindow();
            pShot = new Capture(pDialog->GetSafeHwnd(), true);
            // A click anywhere ends it with 1.
            pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
            // FALSE leaves the ending to the click itself, so the 1 from DoModal is the dialog's
            // own result.
            return FALSE;
        };
        EXPECT_EQ(1, splash.DoModal());
        EXPECT_EQ(300, size.cx);
        EXPECT_EQ(bBar ? 220 : 200, size.cy);
        ASSERT_NE(nullptr, pShot);
        EXPECT_EQ(PICTURE, pShot->At(5, 5));
        if (bBar)
        {
            // The bar (or the black band behind it) fills the bottom 20 pixels.
            EXPECT_EQ(RGB(0, 0, 0), pShot->At(pShot->Width() / 2, pShot->Height() - 2));
        }
        delete pShot;
    }
}

TEST(Splash, CoverPicturePaintsOnlyWhileSplsh16Exists)
{
    ProgramFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / L"cover.dat", MakePlainPicture(120, 80, PICTURE)));
    DialogWorker worker;
    CModalAnswerScope scope(&worker.m_recorder);
    // The pass without the file has to come first, because the second pass writes it and it then
    // stays. Its tiny, nearly black picture only needs to exist: the colour looked for is that of
    // cover.dat.
    for (int bSplash = 0; bSplash <= 1; ++bSplash)
    {
        if (bSplash)
        {
            ASSERT_TRUE(WriteWholeFile(folder / L"Splsh16.bmp", MakePlainPicture(10, 10, RGB(1, 1, 1))));
        }
        CEmpetydialog about("cover.dat", 0);
        // No real colour has this value, so a capture that never happens cannot pass for the
        // picture in the second pass.
        COLORREF cr = CLR_INVALID;
        worker.m_work = [&](CDialog* pDialog, INT_PTR* pnResult)
        {
            pDialog->ShowWindow(SW_SHOW);
            pDialog->UpdateWindow();
            // The point is the centre of the 120 by 80 picture.
            cr = Capture(pDialog->GetSafeHwnd(), true).At(60, 40);
            *pnResult = IDOK;
            return TRUE;
        };
        about.DoModal();
        EXPECT_EQ(bSplash == 1, cr == PICTURE) << "Splsh16.bmp present: " << bSplash;
    }
}

TEST(Splash, ProgressMessagesAndTexts)
{
    ProgramFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / L"splsh16.bmp", MakePlainPicture(300, 200, PICTURE)));
    DialogWorker worker;
    CModalAnswerScope scope(&worker.m_recorder);
    CEmpetydialog splash("splsh16.bmp", 1);
    worker.m_work = [&](CDialog* pDialog, INT_PTR* pnResult)
    {
        // The new position travels in the last parameter. SendMessage returns only after the
        // handler has run, so the result can be read on the next line.
        pDialog->SendMessage(WM_USER + 701, 0, 37);
        EXPECT_EQ(37, splash.m_progress.m_nPos);
        splash.SetProgressBarText("初始化数据");
        EXPECT_EQ(CString("初始化数据"), splash.m_progress.m_strText);
        // Setting a text also starts the bar over: the position falls from 37 to 0.
        EXPECT_EQ(0, splash.m_progress.m_nPos);
        *pnResult = IDOK;
        return TRUE;
    };
    splash.DoModal();

    // Without the bar both are ignored.
    CEmpetydialog plain("splsh16.bmp", 0);
    worker.m_work = [&](CDialog* pDialog, INT_PTR* pnResult)
    {
        // IsWindowVisible also gives FALSE for a null handle, so this holds whether the bar is
        // hidden or was never made.
        EXPECT_FALSE(::IsWindowVisible(plain.m_progress.GetSafeHwnd()));
        pDialog->SendMessage(WM_USER + 701, 0, 37);
        plain.SetProgressBarText("x");
        EXPECT_EQ(0, plain.m_progress.m_nPos);
        EXPECT_TRUE(plain.m_progress.m_strText.IsEmpty());
        *pnResult = IDOK;
        return TRUE;
    };
    plain.DoModal();
}

TEST(Splash, BrokenOrMissingPictureKeepsTheTemplateSize)
{
    ProgramFolder folder;
    std::vector<BYTE> broken = MakePlainPicture(300, 200, PICTURE);
    // The header at the front still announces 300 by 200, but half of the data is gone, so the
    // size in the header must not be believed on its own.
    broken.resize(broken.size() / 2);
    ASSERT_TRUE(WriteWholeFile(folder / L"broken.bmp", broken));
    DialogWorker worker;
    CModalAnswerScope scope(&worker.m_recorder);
    SIZE sizes[2] = {};
    const char* const files[] = {"missing.bmp", "broken.bmp"};
    for (int i = 0; i < 2; ++i)
    {
        CEmpetydialog splash(files[i], 1);
        worker.m_work = [&](CDialog* pDialog, INT_PTR* pnResult)
        {
            sizes[i] = WindowSize(pDialog->GetSafeHwnd());
            // The template size is in dialog units. MapDialogRect turns it into pixels with the
            // dialog's own font, so the check does not depend on the machine's font or scaling.
            CRect rc(0, 0, 187, 138);
            pDialog->MapDialogRect(&rc);
            CRect rcClient;
            pDialog->GetClientRect(&rcClient);
            EXPECT_EQ(rc.Size(), rcClient.Size()) << files[i];
            EXPECT_FALSE(splash.m_bDibValid);
            // Painting is forced here as well, so the paint code runs once without a valid
            // picture.
            pDialog->ShowWindow(SW_SHOW);
            pDialog->UpdateWindow();
            *pnResult = IDOK;
            return TRUE;
        };
        splash.DoModal();
    }
    // A missing file and a damaged one end in the same window size.
    EXPECT_EQ(sizes[0].cx, sizes[1].cx);
    EXPECT_EQ(sizes[0].cy, sizes[1].cy);
}

TEST(Splash, GlobalWindowIsMadeAndDestroyedAgain)
{
    ProgramFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder / L"splsh16.bmp", MakePlainPicture(300, 200, PICTURE)));
    // The rounds reuse one global object. Create can work again only if DestroyWindow has detached
    // the old handle, which the last check of each round confirms.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(g_EmpetyDlg.Create(5005, NULL));
        // Create leaves the window hidden; showing it is up to the caller.
        EXPECT_FALSE(::IsWindowVisible(g_EmpetyDlg.GetSafeHwnd()));
        // 200 pixels of picture and 20 for the bar, so the global window has the bar switched on.
        EXPECT_EQ(220, WindowSize(g_EmpetyDlg.GetSafeHwnd()).cy);
        g_EmpetyDlg.DestroyWindow();
        EXPECT_EQ((HWND)NULL, g_EmpetyDlg.GetSafeHwnd());
    }
}

// The stored value is the opposite of the check box: checked means 0, unchecked means 1. With no
// key in the file the box opens checked.
TEST(Notice, RepeateKeyAndCheckBox)
{
    ProgramFolder folder;
    std::string strIni = folder.Path() + "\\user.ini";
    DialogWorker worker;
    CModalAnswerScope scope(&worker.m_recorder);
    {
        // Unchecking and closing writes "1".
        CDlgShowNotice notice;
        notice.SetIniFile(strIni.c_str());
        notice.m_strNotice = "今日公告";
        worker.m_work = [&](CDialog* pDialog, INT_PTR*)
        {
            EXPECT_EQ(BST_CHECKED, notice.m_chkNoRepeat.GetCheck());
            EXPECT_EQ(CString("今日公告"),
                      [&]
                      {
                          CString s;
                          pDialog->GetDlgItemText(5027, s);
                          return s;
                      }());
            // BM_CLICK is sent, not posted, so the click's handler has already updated m_nRepeat
            // when the next line reads it.
            notice.m_chkNoRepeat.SendMessage(BM_CLICK);
            EXPECT_EQ(1, notice.m_nRepeat);
            pDialog->SendMessage(WM_CLOSE);
            return FALSE;
        };
        EXPECT_EQ(1, notice.DoModal());
        // The default "none" tells a key that was never written from a stored value.
        EXPECT_EQ(CString("1"), AfxGetProfileStringFromFile(strIni.c_str(), "NetNotice", "Repeate", "none"));
    }
    {
        // "1" opens unchecked; Esc writes nothing.
        AfxWriteProfileStringToFile(strIni.c_str(), "NetNotice", "Repeate", "1");
        CDlgShowNotice notice;
        notice.SetIniFile(strIni.c_str());
        worker.m_work = [&](CDialog* pDialog, INT_PTR*)
        {
            EXPECT_EQ(BST_UNCHECKED, notice.m_chkNoRepeat.GetCheck());
            // The click checks the box again and sets m_nRepeat to 0. Since the dialog is then
            // cancelled, the file must still say "1".
            notice.m_chkNoRepeat.SendMessage(BM_CLICK);
            EXPECT_EQ(0, notice.m_nRepeat);
            // The command a dialog receives when Esc is pressed.
            pDialog->SendMessage(WM_COMMAND, IDCANCEL);
            return FALSE;
        };
        EXPECT_EQ(IDCANCEL, notice.DoModal());
        EXPECT_EQ(CString("1"), AfxGetProfileStringFromFile(strIni.c_str(), "NetNotice", "Repeate", "none"));
    }
}

namespace
{
// The member order matters: the scope points at the worker's recorder, so the worker is built
// before it and destroyed after it. The folder comes first and goes last.
struct CopyFixture
{
    ProgramFolder folder;
    DialogWorker worker;
    CModalAnswerScope scope{&worker.m_recorder};
    CopyFixture()
    {
        folder.MakeDirs(L"Data\\Sub1\\Sub2");
        folder.MakeDirs(L"CFG\\zhang\\Data");
        folder.MakeDirs(L"CFG\\li\\Data");
        // Another user's file, there to show that cleaning up after a failed copy leaves the
        // neighbours alone.
        folder.Write(L"CFG\\li\\Data\\mine.txt", "neighbour");
    }
    // One file on each level of the tree, so a copy that stops at the first or second level is
    // noticed.
    void ThreeFiles()
    {
        folder.Write(L"Data\\a.txt", "first file");
        folder.Write(L"Data\\Sub1\\b.dat", std::string(5000, 'b'));
        folder.Write(L"Data\\Sub1\\Sub2\\c.ini", "[x]\r\ny=1\r\n");
    }
    std::string Path(const char* pszRelative) const { return folder.Path() + "\\" + pszRelative; }
};
} // namespace

TEST(CopyUserData, CopiesATreeStepByStep)
{
    CopyFixture f;
    f.ThreeFiles();
    CDlgCopyUserData dlg;
    // The destination comes first, then the source.
    dlg.SetPath(f.Path("CFG\\zhang\\Data").c_str(), f.Path("Data").c_str());
    // Read inside the worker to show that the files are counted before the copying starts; -1
    // would mean the worker never ran.
    int nUpper = -1;
    f.worker.m_work = [&](CDialog* pDialog, INT_PTR*)
    {
        nUpper = dlg.m_progress.m_nUpper;
        EXPECT_EQ(0, dlg.m_progress.m_nLower);
        EXPECT_EQ(1, dlg.m_progress.m_nStep);
        EXPECT_EQ(pDialog->GetSafeHwnd(), ::GetCapture());
        // The keyboard cannot end it.
        pDialog->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        pDialog->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        return FALSE;
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(3, nUpper);
    // One step per file brings the position to the upper limit of 3.
    EXPECT_EQ(3, dlg.m_progress.m_nPos);
    EXPECT_EQ(1, dlg.m_nResult);
    const wchar_t* const files[] = {L"a.txt", L"Sub1\\b.dat", L"Sub1\\Sub2\\c.ini"};
    for (const wchar_t* pszFile : files)
    {
        bool bSource = false, bCopy = false;
        std::vector<BYTE> source = ReadWholeFile(f.folder / (std::wstring(L"Data\\") + pszFile), &bSource);
        std::vector<BYTE> copy = ReadWholeFile(f.folder / (std::wstring(L"CFG\\zhang\\Data\\") + pszFile), &bCopy);
        ASSERT_TRUE(bSource && bCopy);
        // Two empty results would compare equal, so the source must have content for the next
        // check to mean anything.
        EXPECT_FALSE(source.empty());
        EXPECT_EQ(source, copy);
    }
}

TEST(CopyUserData, FailedCopyRemovesOnlyTheUserDirectory)
{
    CopyFixture f;
    f.ThreeFiles();
    // The destination already has one of the subfolders: making it fails.
    f.folder.MakeDirs(L"CFG\\zhang\\Data\\Sub1");
    CDlgCopyUserData dlg;
    dlg.SetPath(f.Path("CFG\\zhang\\Data").c_str(), f.Path("Data").c_str());
    // No work function is set here, so the dialog runs by itself until the failure ends it.
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(0, dlg.m_nResult);
    // The whole user folder goes, one level above the destination, while the neighbour, the source
    // and CFG itself stay.
    EXPECT_FALSE(PathExists(f.folder / L"CFG\\zhang"));
    EXPECT_TRUE(PathExists(f.folder / L"CFG\\li\\Data\\mine.txt"));
    EXPECT_TRUE(PathExists(f.folder / L"Data\\Sub1\\b.dat"));
    EXPECT_TRUE(PathExists(f.folder / L"CFG"));
}

// The copy fails for the same reason as above, but no CFG folder stands above the destination, so
// nothing may be deleted.
TEST(CopyUserData, DestinationOutsideCfgIsNotRemoved)
{
    CopyFixture f;
    f.ThreeFiles();
    f.folder.MakeDirs(L"Other\\Data\\Sub1");
    CDlgCopyUserData dlg;
    dlg.SetPath(f.Path("Other\\Data").c_str(), f.Path("Data").c_str());
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(PathExists(f.folder / L"Other\\Data\\Sub1"));
}

TEST(CopyUserData, EmptySourceEndsAtOnce)
{
    CopyFixture f;
    CDlgCopyUserData dlg;
    // The innermost folder exists but holds no files. That is a success with nothing to do, so the
    // range and the position stay at 0.
    dlg.SetPath(f.Path("CFG\\zhang\\Data").c_str(), f.Path("Data\\Sub1\\Sub2").c_str());
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(0, dlg.m_progress.m_nUpper);
    EXPECT_EQ(0, dlg.m_progress.m_nPos);
    // Only files count: the two nested folders under Data add nothing.
    EXPECT_EQ(0, CDlgCopyUserData::CountFiles(f.Path("Data").c_str()));
}

TEST(CopyUserData, AnimationRunsWhileTheCopyRuns)
{
    CopyFixture f;
    f.ThreeFiles();
    CDlgCopyUserData dlg;
    dlg.SetPath(f.Path("CFG\\zhang\\Data").c_str(), f.Path("Data").c_str());
    std::vector<COLORREF> frames;
    f.worker.m_work = [&](CDialog*, INT_PTR*)
    {
        EXPECT_TRUE(dlg.m_picture.IsLoaded());
        EXPECT_TRUE(dlg.m_picture.IsAnimating());
        EXPECT_GE(dlg.m_picture.GetFrameCount(), 2);
        int nFirst = dlg.m_picture.GetCurrentFrame();
        frames.push_back(dlg.m_picture.GetPicturePixel(5, 5));
        // Only the picture's timer runs: the copy's messages wait for the dialog's loop.
        HWND hPicture = dlg.m_picture.GetSafeHwnd();
        DWORD dwStart = ::GetTickCount();
        // The limit of 5 seconds turns a stuck animation into a failed check instead of an endless
        // wait. The unsigned subtraction stays right even when the tick counter wraps round.
        while (dlg.m_picture.GetCurrentFrame() == nFirst && ::GetTickCount() - dwStart < 5000)
        {
            MSG msg;
            // The filter takes only this window's timer messages off the queue. An unfiltered read
            // could dispatch the copy's messages before the dialog's loop starts.
            if (::PeekMessageW(&msg, hPicture, WM_TIMER, WM_TIMER, PM_REMOVE))
                ::DispatchMessageW(&msg);
            else
                ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_TIMER);
        }
        frames.push_back(dlg.m_picture.GetPicturePixel(5, 5));
        return FALSE;
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    // Stops the test before indexing when the worker did not deliver both colours.
    ASSERT_EQ(2u, frames.size());
    EXPECT_NE(frames[0], frames[1]);
}

// The offsets assume 4-byte window handles, so a 64-bit build stops at the assertions. The sum is
// 4 for the handle, 260 for the destination and 260 for the source: 524.
TEST(CopyUserData, ParameterBlockLayout)
{
    static_assert(offsetof(COPY_THREAD_PARAM, m_szDestDir) == 4, "window handle first, 4 bytes");
    static_assert(offsetof(COPY_THREAD_PARAM, m_szSrcDir) == 264, "then the destination");
    EXPECT_EQ(524u, sizeof(COPY_THREAD_PARAM));
}

TEST(CopyUserData, OnlyAUserDirectoryUnderCfgIsEverRemoved)
{
    struct Case
    {
        const char* m_pszDest;
        const char* m_pszRemoved;
    };
    // The user folder is given only when it stands directly under a folder named exactly CFG, in
    // upper or lower case, and a trailing backslash does no harm. A name like xCFG, a user part of
    // "..", or a path without a user level gives an empty result, meaning nothing to remove.
    const Case cases[] = {
        {"C:\\Quovex\\CFG\\zhang\\Data", "C:\\Quovex\\CFG\\zhang"},
        {"C:\\Quovex\\cfg\\张三\\Data\\", "C:\\Quovex\\cfg\\张三"},
        {"C:\\Quovex\\Other\\Data", ""},
        {"C:\\Quovex\\xCFG\\zhang\\Data", ""},
        {"C:\\Quovex\\CFG\\..\\Data", ""},
        {"C:\\Quovex\\CFG\\Data", ""},
        {"Data", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.m_pszRemoved), CDlgCopyUserData::UserDirToRemove(c.m_pszDest)) << c.m_pszDest;
}
