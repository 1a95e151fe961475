// The terminal's three language libraries: the same dialog, menu and strings
// in Simplified Chinese, Traditional Chinese and English, found through the
// resource chain once a library is the current resource module.
#include "Dialog.h"
#include "FrameWnd.h"
#include "FrameworkStrings.h"
#include "Menu.h"
#include "ResourceChain.h"
#include "StatusBar.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"
#include "../../terminal/lang/LangIds.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
struct Language
{
    const wchar_t* pszLibrary;
    const wchar_t* pszAboutCaption;
    const wchar_t* pszOkButton;
    const wchar_t* pszFileMenu;
    const wchar_t* pszIdleMessage;
    const wchar_t* pszFrameTitle;
    LANGID wLanguage;
};

const Language kLanguages[] = {
    {L"QuovexChinese.dll", L"关于Pelmar财讯", L"确定", L"系统(&S)", L"就绪", L"Pelmar财讯",
     MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
    {L"QuovexTaiWan.dll", L"關於Pelmar財訊", L"確定", L"系統(&S)", L"就緒", L"Pelmar財訊",
     MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL)},
    {L"QuovexEnglish.dll", L"About Pelmar Finance", L"OK", L"&System", L"Ready", L"Pelmar Finance",
     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
};

// The libraries lie beside the test program, as they lie beside the terminal.
std::wstring BesideProgram(const wchar_t* pszName)
{
    wchar_t szPath[MAX_PATH] = {};
    DWORD nLen = ::GetModuleFileNameW(NULL, szPath, MAX_PATH);
    std::wstring strPath(szPath, nLen);
    return strPath.substr(0, strPath.find_last_of(L"\\/") + 1) + pszName;
}

// Loads a library and makes it the current resource module for a scope.
class LanguageScope
{
public:
    explicit LanguageScope(const wchar_t* pszLibrary)
        : m_hLibrary(::LoadLibraryW(BesideProgram(pszLibrary).c_str())), m_hOld(AfxGetResourceHandle())
    {
        if (m_hLibrary != NULL)
            AfxSetResourceHandle(m_hLibrary);
    }
    ~LanguageScope()
    {
        AfxSetResourceHandle(m_hOld);
        if (m_hLibrary != NULL)
            ::FreeLibrary(m_hLibrary);
    }
    HINSTANCE Library() const { return m_hLibrary; }

private:
    HINSTANCE m_hLibrary;
    HINSTANCE m_hOld;
};

std::wstring ChainString(UINT nID)
{
    CString strText;
    AfxLoadChainString(nID, strText);
    return AfxGbkToWide(strText);
}
} // namespace

TEST(LanguageDll, TheSameDialogShowsEachLanguagesCaption)
{
    for (const Language& language : kLanguages)
    {
        LanguageScope scope(language.pszLibrary);
        ASSERT_NE(scope.Library(), (HINSTANCE)NULL) << AfxWideToGbk(language.pszLibrary);
        // The template comes from the library.
        LPCDLGTEMPLATE lpTemplate = NULL;
        DWORD cbTemplate = 0;
        EXPECT_EQ(AfxFindDialogTemplate(MAKEINTRESOURCE(IDD_ABOUTBOX), &lpTemplate, &cbTemplate), scope.Library());

        CDialog dialog(IDD_ABOUTBOX);
        ASSERT_TRUE(dialog.Create(IDD_ABOUTBOX, NULL)) << AfxWideToGbk(language.pszLibrary);
        EXPECT_EQ(WindowTest::WideText(dialog.m_hWnd), language.pszAboutCaption);
        EXPECT_EQ(WindowTest::WideText(::GetDlgItem(dialog.m_hWnd, IDOK)), language.pszOkButton);
        // Every control the About box's code addresses is there.
        for (int nID : {IDC_ABOUT_WEBSITE, IDC_ABOUT_PICTURE, IDC_ABOUT_VERSION, IDC_ABOUT_FREEMEM, IDC_ABOUT_TOTALMEM,
                        IDC_ABOUT_BLANK, IDC_ABOUT_EXTRA, IDC_ABOUT_VERSIONLIST})
            EXPECT_NE(::GetDlgItem(dialog.m_hWnd, nID), (HWND)NULL) << nID;
        dialog.DestroyWindow();
        WindowTest::DrainMessages();
    }
}

TEST(LanguageDll, MenusAndStringsFollowTheLibrary)
{
    for (const Language& language : kLanguages)
    {
        LanguageScope scope(language.pszLibrary);
        ASSERT_NE(scope.Library(), (HINSTANCE)NULL);
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
        CString strFile;
        menu.GetMenuString(0, strFile, MF_BYPOSITION);
        EXPECT_EQ(AfxGbkToWide(strFile), language.pszFileMenu);
        EXPECT_NE(menu.GetMenuState(ID_FRAME_EXIT, MF_BYCOMMAND), (UINT)-1);

        // The library translates the framework's own texts as well.
        EXPECT_EQ(ChainString(AFX_IDS_IDLEMESSAGE), language.pszIdleMessage);
        EXPECT_EQ(AfxGbkToWide(AfxLoadFrameworkString(AFX_IDS_IDLEMESSAGE)), language.pszIdleMessage);
        EXPECT_EQ(ChainString(IDS_LANG_VERSION), L"1.0");
        // The title is the first field of the main frame's string.
        std::wstring strDocString = ChainString(IDR_MAINFRAME);
        EXPECT_EQ(strDocString.substr(0, strDocString.find(L'\n')), language.pszFrameTitle);
        // The strings the shell formats keep their place holders.
        EXPECT_NE(ChainString(IDS_PAGE_SAVE_PROMPT).find(L"%s"), std::wstring::npos);
        EXPECT_NE(ChainString(IDS_PAGE_READ_FAILED).find(L"%1"), std::wstring::npos);

        // Each library says which language it is.
        HRSRC hRes = ::FindResourceExW(scope.Library(), MAKEINTRESOURCEW(5) /* RT_DIALOG */,
                                       MAKEINTRESOURCEW(IDD_ABOUTBOX), language.wLanguage);
        EXPECT_NE(hRes, (HRSRC)NULL);
    }
}

TEST(LanguageDll, FrameAndStatusBarSpeakTheLibrarysLanguage)
{
    for (const Language& language : kLanguages)
    {
        LanguageScope scope(language.pszLibrary);
        ASSERT_NE(scope.Library(), (HINSTANCE)NULL);
        // The main frame's menu and title come from the library.
        CFrameWnd* pFrame = new CFrameWnd;
        ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        HWND hWndFrame = pFrame->m_hWnd;
        EXPECT_EQ(WindowTest::WideText(hWndFrame), language.pszFrameTitle);
        CStatusBar statusBar;
        ASSERT_TRUE(statusBar.Create(pFrame));
        const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 2));
        pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
        EXPECT_EQ(AfxGbkToWide(statusBar.GetPaneText(0)), language.pszIdleMessage);
        // A command's prompt in the library's language.
        pFrame->SetMessageText(ID_APP_EXIT);
        std::wstring strPrompt = AfxGbkToWide(statusBar.GetPaneText(0));
        std::wstring strString = ChainString(ID_APP_EXIT);
        EXPECT_FALSE(strPrompt.empty());
        EXPECT_EQ(strPrompt, strString.substr(0, strString.find(L'\n')));
        pFrame->DestroyWindow();
        WindowTest::DrainMessages();
    }
}

TEST(LanguageDll, LibrariesHoldResourcesOnly)
{
    for (const Language& language : kLanguages)
    {
        // Loaded as data the libraries show the same resources: nothing in them needs to run.
        HMODULE hData = ::LoadLibraryExW(BesideProgram(language.pszLibrary).c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(hData, (HMODULE)NULL);
        wchar_t szText[64] = {};
        EXPECT_GT(::LoadStringW(hData, AFX_IDS_IDLEMESSAGE, szText, 64), 0);
        EXPECT_STREQ(szText, language.pszIdleMessage);
        ::FreeLibrary(hData);

        HMODULE hModule = ::LoadLibraryW(BesideProgram(language.pszLibrary).c_str());
        ASSERT_NE(hModule, (HMODULE)NULL);
        const BYTE* pBase = reinterpret_cast<const BYTE*>(hModule);
        const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
        const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
        EXPECT_EQ(pNt->OptionalHeader.AddressOfEntryPoint, 0u);
        // No library to import: the import table, when there is one, ends at once.
        const IMAGE_DATA_DIRECTORY& imports = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.Size != 0)
        {
            const IMAGE_IMPORT_DESCRIPTOR* pFirst =
                reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
            EXPECT_EQ(pFirst->Name, 0u);
        }
        ::FreeLibrary(hModule);
    }
}

// The line toolbar's line-editing button (its mode erases the line clicked and
// otherwise asks which kinds of lines go): its tip names the dialog it opens.
TEST(LanguageDll, TheLineEditingTipNamesTheDialogItOpens)
{
    for (const Language& language : kLanguages)
    {
        LanguageScope scope(language.pszLibrary);
        ASSERT_NE(scope.Library(), (HINSTANCE)NULL);
        const std::wstring strPrompt = ChainString(ID_GRAPH_LINE_EDIT);
        const size_t nBreak = strPrompt.find(L'\n');
        ASSERT_NE(std::wstring::npos, nBreak) << AfxWideToGbk(language.pszLibrary);
        CDialog dialog(IDD_GRAPH_ITEM);
        ASSERT_TRUE(dialog.Create(IDD_GRAPH_ITEM, NULL)) << AfxWideToGbk(language.pszLibrary);
        EXPECT_EQ(WindowTest::WideText(dialog.m_hWnd), strPrompt.substr(nBreak + 1))
            << AfxWideToGbk(language.pszLibrary);
        dialog.DestroyWindow();
        WindowTest::DrainMessages();
    }
}

namespace
{
// A control's text as the control paints it: in its own font, mnemonic marks
// left out; the width in pixels.
int TextWidthOf(HWND hControl)
{
    std::wstring strText = WindowTest::WideText(hControl);
    std::wstring strShown;
    for (size_t i = 0; i < strText.size(); i++)
        if (strText[i] != L'&' || (i + 1 < strText.size() && strText[++i] == L'&'))
            strShown += strText[i];
    HDC hDC = ::GetDC(hControl);
    HGDIOBJ hOld = ::SelectObject(hDC, (HFONT)::SendMessageW(hControl, WM_GETFONT, 0, 0));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, strShown.c_str(), (int)strShown.size(), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hControl, hDC);
    return size.cx;
}
} // namespace

// The chart dialogs whose buttons and check boxes carry their own texts: in
// every language each text fits its control (a check box's text beside its
// box), and no two buttons lie over each other.
TEST(LanguageDll, TheChartDialogsShowEveryTextWhole)
{
    const UINT kDialogs[] = {IDD_INDICATOR_PARAMS, IDD_LINE_COLORS, IDD_LINE_PEN_STYLES, IDD_GRAPH_ITEM};
    for (const Language& language : kLanguages)
    {
        LanguageScope scope(language.pszLibrary);
        ASSERT_NE(scope.Library(), (HINSTANCE)NULL);
        for (UINT nDialog : kDialogs)
        {
            SCOPED_TRACE(AfxWideToGbk(language.pszLibrary) + " dialog " + std::to_string(nDialog));
            CDialog dialog(nDialog);
            ASSERT_TRUE(dialog.Create(nDialog, NULL));
            dialog.ShowWindow(SW_SHOWNA);
            RECT rcClient;
            ::GetClientRect(dialog.m_hWnd, &rcClient);
            std::vector<RECT> buttons;
            for (HWND hChild = ::GetWindow(dialog.m_hWnd, GW_CHILD); hChild != NULL;
                 hChild = ::GetWindow(hChild, GW_HWNDNEXT))
            {
                wchar_t szClass[32] = {};
                ::GetClassNameW(hChild, szClass, 32);
                if (lstrcmpiW(szClass, L"Button") != 0)
                    continue;
                RECT rc;
                ::GetWindowRect(hChild, &rc);
                ::MapWindowPoints(NULL, dialog.m_hWnd, reinterpret_cast<LPPOINT>(&rc), 2);
                const LONG nType = ::GetWindowLongW(hChild, GWL_STYLE) & BS_TYPEMASK;
                const bool bCheck = nType == BS_AUTOCHECKBOX || nType == BS_CHECKBOX || nType == BS_AUTORADIOBUTTON ||
                                    nType == BS_RADIOBUTTON;
                // A check box paints its box and a gap before the text.
                const int nRoom = (rc.right - rc.left) - (bCheck ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 4);
                const std::string strName = AfxWideToGbk(WindowTest::WideText(hChild).c_str());
                EXPECT_LE(TextWidthOf(hChild), nRoom) << strName << ": the text is cut";
                EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= rcClient.right && rc.bottom <= rcClient.bottom)
                    << strName << ": outside the dialog";
                if (bCheck)
                    continue;
                for (const RECT& other : buttons)
                {
                    RECT rcBoth;
                    EXPECT_FALSE(::IntersectRect(&rcBoth, &rc, &other)) << strName << ": over another button";
                }
                buttons.push_back(rc);
            }
            dialog.DestroyWindow();
            WindowTest::DrainMessages();
        }
    }
}
