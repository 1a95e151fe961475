// The forms of the fund transfer, transfer query and reserved-withdrawal pages
// as the main sheet shows them at its default size, at the screen resolution
// the test runs at (scripts/wine-dpi.sh runs it at 120 and 144 dots per inch
// besides the usual 96): every control inside its dialog, none over another,
// every text (labels, buttons, the boxes' longest usual contents, the kinds
// of the drop-down lists) within its control, and the lists below the rows.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "TextConvert.h"
#include "TransferIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cantreltest;

namespace
{
// TransferPagesTest.cpp holds the same three page numbers; a change in the sheet's page order has
// to reach both files.
const int PAGE_TRANSFER = 8;
const int PAGE_TRANSFER_QUERY = 9;
const int PAGE_RESERVED = 10;

std::string ClassName(HWND hWnd)
{
    // The buffer starts zeroed, so a failed call gives an empty name, which matches none of the
    // class names compared below.
    char szClass[64] = {};
    ::GetClassNameA(hWnd, szClass, sizeof(szClass));
    return szClass;
}

std::string Text(HWND hWnd)
{
    // The std::string returned is copied while the CString is still alive.
    CString str;
    CWnd::FromHandle(hWnd)->GetWindowText(str);
    return (LPCTSTR)str;
}

// The size of a text in the control's own font.
CSize TextSize(HWND hControl, const std::string& strText)
{
    HDC hDC = ::GetDC(hControl);
    // A control that was never given a font answers null and draws in the system font, so that
    // font is measured in its place.
    HFONT hFont = (HFONT)::SendMessage(hControl, WM_GETFONT, 0, 0);
    HGDIOBJ hOld = ::SelectObject(hDC, hFont != nullptr ? (HGDIOBJ)hFont : ::GetStockObject(SYSTEM_FONT));
    // Measured as wide characters: 银期转帐 is eight bytes in GBK but four characters, and the byte
    // count would give a wrong width.
    const std::wstring strWide = AfxGbkToWide(strText.c_str());
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, strWide.c_str(), (int)strWide.size(), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hControl, hDC);
    return CSize(size);
}

CRect ClientRectIn(HWND hWnd, HWND hParent)
{
    // The null source window means screen coordinates, and the count of 2 maps both corners of the
    // rectangle, so rectangles of different controls can be compared in one parent's coordinates.
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, hParent, (LPPOINT)&rc, 2);
    return rc;
}

// Names a control in failure messages by class, control number and text. gtest evaluates what is
// streamed after a check only when the check fails, so this costs nothing in a passing run.
std::string Describe(HWND hWnd)
{
    return ClassName(hWnd) + " " + std::to_string(::GetDlgCtrlID(hWnd)) + " \"" + Text(hWnd) + "\"";
}

// The width a text may take in a control: what is left inside its frame, the
// box of a check box, the edit's margins, the arrow of a drop-down list.
int TextRoom(HWND hControl)
{
    CRect rcClient;
    ::GetClientRect(hControl, &rcClient);
    const std::string strClass = ClassName(hControl);
    if (strClass == "Edit")
    {
        // The edit's formatting rectangle already leaves out its border and margins, so nothing
        // more is taken off.
        CRect rcFormat;
        ::SendMessage(hControl, EM_GETRECT, 0, (LPARAM)&rcFormat);
        return rcFormat.Width();
    }
    // The arrow is as wide as a vertical scroll bar. With a client width of 100, a scroll bar of
    // 17 and an edge of 2, the text has 100 - 17 - 4 = 79.
    if (strClass == "ComboBox")
        return rcClient.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 2 * ::GetSystemMetrics(SM_CXEDGE);
    if (strClass == "Button")
    {
        // The button type is a number in the low bits of the style, not a set of flags, so it is
        // masked out and compared whole.
        const LONG nStyle = ::GetWindowLong(hControl, GWL_STYLE) & BS_TYPEMASK;
        if (nStyle == BS_AUTOCHECKBOX || nStyle == BS_CHECKBOX || nStyle == BS_AUTORADIOBUTTON)
            return rcClient.Width() - ::GetSystemMetrics(SM_CXMENUCHECK) - ::GetSystemMetrics(SM_CXEDGE);
        // Two edges are kept free on each side: a button 75 wide with edges of 2 leaves 67 for its
        // text.
        return rcClient.Width() - 4 * ::GetSystemMetrics(SM_CXEDGE);
    }
    return rcClient.Width();
}

// With CANTREL_LAYOUT_PICTURES naming a folder, the sheet as it is on
// screen goes there as <name>-<dpi>.bmp, for a person to look at.
void SavePicture(HWND hWnd, const char* pszName)
{
    // Without the variable nothing is drawn or written, and the checks run just the same.
    const char* pszFolder = getenv("CANTREL_LAYOUT_PICTURES");
    if (pszFolder == nullptr)
        return;
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    // The window DC covers caption and frame too, which matches the size taken from GetWindowRect.
    HDC hWindow = ::GetWindowDC(hWnd);
    HDC hMemory = ::CreateCompatibleDC(hWindow);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rc.Width();
    // A positive height makes the bitmap bottom-up, the row order of a BMP file, so the bits can
    // be written out as they lie in memory.
    info.bmiHeader.biHeight = rc.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pBits = nullptr;
    // The DIB section's pixels are read directly through pBits. GDI may still hold drawing calls
    // back, hence the GdiFlush after the copy and before the file is written.
    HBITMAP hBitmap = ::CreateDIBSection(hWindow, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, rc.Width(), rc.Height(), hWindow, 0, 0, SRCCOPY);
    ::GdiFlush();
    HDC hScreen = ::GetDC(nullptr);
    const int nDpi = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(nullptr, hScreen);
    const std::string strPath = std::string(pszFolder) + "\\" + pszName + "-" + std::to_string(nDpi) + ".bmp";
    // Bitmap rows are padded to a multiple of four bytes: 101 pixels take 303 bytes and are stored
    // as 304.
    const DWORD nRow = DWORD((rc.Width() * 3 + 3) & ~3);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // A 24-bit bitmap has no colour table, so the pixels start right after the two headers, at 14
    // + 40 = 54 bytes.
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + nRow * DWORD(rc.Height());
    // A file that cannot be opened is passed over without failing the test, and the GDI objects
    // are still released below.
    if (FILE* f = fopen(strPath.c_str(), "wb"))
    {
        fwrite(&file, sizeof(file), 1, f);
        fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f);
        fwrite(pBits, nRow, size_t(rc.Height()), f);
        fclose(f);
    }
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(hWnd, hWindow);
}

// Every check of one form shown under its tab.
void CheckForm(CWnd& dialog, const char* pszName)
{
    SCOPED_TRACE(pszName);
    // A failed ASSERT leaves only this function; the callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_NE(nullptr, dialog.m_hWnd);
    ASSERT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    // Taken before the layout checks, so the picture is there for a form that fails them.
    SavePicture(::GetAncestor(dialog.m_hWnd, GA_ROOT), pszName);
    // The form inside the tab control that holds it, below its tabs.
    HWND hTab = ::GetParent(dialog.m_hWnd);
    CRect rcTabClient;
    ::GetClientRect(hTab, &rcTabClient);
    const CRect rcDialog = ClientRectIn(dialog.m_hWnd, hTab);
    CRect rcItem;
    ASSERT_TRUE(TabCtrl_GetItemRect(hTab, 0, &rcItem));
    EXPECT_GE(rcDialog.top, rcItem.bottom);
    EXPECT_TRUE(rcTabClient.left <= rcDialog.left && rcDialog.right <= rcTabClient.right &&
                rcTabClient.top <= rcDialog.top && rcDialog.bottom <= rcTabClient.bottom)
        << rcDialog.left << "," << rcDialog.top << "," << rcDialog.right << "," << rcDialog.bottom;

    CRect rcClient;
    dialog.GetClientRect(&rcClient);
    // Only direct children count, judged by their own visible style.
    std::vector<HWND> controls;
    for (HWND h = ::GetWindow(dialog.m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE)
            controls.push_back(h);
    // Keeps the loop below from passing on an empty or half-created form.
    ASSERT_GT(controls.size(), 4u);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const HWND h = controls[i];
        const CRect rc = ClientRectIn(h, dialog.m_hWnd);
        CRect rcInside;
        // The intersection equals the control only when it lies wholly inside: one from 90 to 110
        // in a form 100 wide is cut to 90 to 100 and fails.
        rcInside.IntersectRect(&rc, &rcClient);
        EXPECT_TRUE(rc == rcInside) << Describe(h) << " runs past the form's edge: " << rc.right << "," << rc.bottom
                                    << " in " << rcClient.right << "," << rcClient.bottom;
        // Starting at i + 1 tests each pair once. Controls that merely share an edge do not
        // intersect and pass.
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const CRect rcOther = ClientRectIn(controls[j], dialog.m_hWnd);
            CRect rcBoth;
            EXPECT_FALSE(rcBoth.IntersectRect(&rc, &rcOther)) << Describe(h) << " covers " << Describe(controls[j]);
        }
        const std::string strClass = ClassName(h);
        if (strClass == "SysListView32")
        {
            // A list has room for its header and rows.
            const CSize line = TextSize(h, "8");
            EXPECT_GE(rc.Height(), 3 * line.cy) << Describe(h);
            continue;
        }
        if (strClass == "ComboBox")
        {
            // Each entry is measured, not just the one selected, since a user may choose a longer
            // one.
            const int nCount = (int)::SendMessage(h, CB_GETCOUNT, 0, 0);
            for (int n = 0; n < nCount; ++n)
            {
                char szItem[128] = {};
                ::SendMessageA(h, CB_GETLBTEXT, n, (LPARAM)szItem);
                EXPECT_LE(TextSize(h, szItem).cx, TextRoom(h)) << Describe(h) << " item " << szItem;
            }
            continue;
        }
        const std::string strText = Text(h);
        if (strText.empty())
            continue;
        // The text is measured as a single line, so a label meant to wrap would be reported as
        // cut, and an ampersand marking a shortcut key counts towards the width.
        const CSize size = TextSize(h, strText);
        EXPECT_LE(size.cx, TextRoom(h)) << Describe(h) << " is cut";
        CRect rcText;
        ::GetClientRect(h, &rcText);
        EXPECT_LE(size.cy, rcText.Height()) << Describe(h) << " is cut at the bottom";
    }
}

// The longest texts the boxes usually show.
const char* const RECEIPT = "本地发送请求成功!流水号：2026121700012345";
const char* const BANK_STATE = "金额：1000000.00,处理状态：处理成功,处理结果：转帐成功";
const char* const AMOUNT = "1000000000.00";
const char* const ACCOUNT = "6222000011112222333";
} // namespace

class TransferLayoutTest : public SheetFixture
{
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns here as usual, so it has to be asked
        // for before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The resolution the run was started for, when one was named.
        if (const char* pszDpi = getenv("CANTREL_TEST_DPI"))
        {
            HDC hScreen = ::GetDC(nullptr);
            const int nDpi = ::GetDeviceCaps(hScreen, LOGPIXELSY);
            ::ReleaseDC(nullptr, hScreen);
            // Without this stop a run meant for 120 dots per inch could pass on a screen at 96,
            // having checked the wrong layout.
            ASSERT_EQ(atoi(pszDpi), nDpi);
        }
    }
    void TearDown() override
    {
        EndStart();
        SheetFixture::TearDown();
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartSheet("--rights ABCQY", "Client Mode=0\r\nYQZZWaitingTime=50\r\n"));
        Pump();
    }
};

TEST_F(TransferLayoutTest, TransferFormsHoldAtTheScreensResolution)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Sheet()->SetActivePage(PAGE_TRANSFER);
    Pump();
    CZZ& page = Sheet()->m_transferPage;
    for (int nTab = 0; nTab < 2; ++nTab)
    {
        page.SelectTab(nTab);
        Pump();
        // The cast gives both branches one type; the control numbers then come from the form's
        // m_ids, so the same lines fill either tab.
        CTransferDlg& form = nTab == 0 ? static_cast<CTransferDlg&>(page.m_bankDlg) : page.m_securitiesDlg;
        // CheckForm skips empty texts, so the boxes are filled first; otherwise their widths would
        // go unchecked.
        form.SetLocalInfo(RECEIPT);
        if (nTab == 0)
            page.m_bankDlg.SetBankInfo(BANK_STATE);
        else
            page.m_securitiesDlg.SetSecuritiesInfo(BANK_STATE);
        form.SetDlgItemText(form.m_ids.nWithdrawable, AMOUNT);
        form.SetDlgItemText(form.m_ids.nAmount, AMOUNT);
        form.SetDlgItemText(form.m_ids.nBankAccount, ACCOUNT);
        form.SetDlgItemText(form.m_ids.nCustomer, "80001234");
        Pump();
        ASSERT_NO_FATAL_FAILURE(CheckForm(form, nTab == 0 ? "银期转帐" : "证期转帐"));
    }
}

TEST_F(TransferLayoutTest, TransferQueryFormsHoldAtTheScreensResolution)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Sheet()->SetActivePage(PAGE_TRANSFER_QUERY);
    Pump();
    CCXZZPage& page = Sheet()->m_transferQueryPage;
    for (int nTab = 0; nTab < 2; ++nTab)
    {
        page.SelectTab(nTab);
        Pump();
        CWnd& form = nTab == 0 ? static_cast<CWnd&>(page.m_bankQueryDlg) : page.m_securitiesQueryDlg;
        ASSERT_NO_FATAL_FAILURE(CheckForm(form, nTab == 0 ? "查询银期转帐" : "查询证期转帐"));
    }
}

TEST_F(TransferLayoutTest, ReservedWithdrawalFormsHoldAtTheScreensResolution)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Sheet()->SetActivePage(PAGE_RESERVED);
    Pump();
    CYYCJPage& page = Sheet()->m_reservedPage;
    page.SelectTab(0);
    Pump();
    // Filled as on the transfer forms, with the longest usual contents; the query form below is
    // checked with what it shows by itself.
    page.m_applyDlg.SetDlgItemText(IDC_YYA_WITHDRAWABLE, AMOUNT);
    page.m_applyDlg.SetDlgItemText(IDC_YYA_AMOUNT, AMOUNT);
    page.m_applyDlg.SetDlgItemText(IDC_YYA_BANK_ACCOUNT, ACCOUNT);
    page.m_applyDlg.SetDlgItemText(IDC_YYA_CUSTOMER, "80001234");
    Pump();
    ASSERT_NO_FATAL_FAILURE(CheckForm(page.m_applyDlg, "预约出金"));
    page.SelectTab(1);
    Pump();
    ASSERT_NO_FATAL_FAILURE(CheckForm(page.m_queryDlg, "查询预约出金"));
}
