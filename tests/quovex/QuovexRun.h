#pragma once
// Running the assembled terminal (the program folder <build>/Quovex) from a
// test or the demo driver: a copy of the folder with its settings for an
// automatic login, the main window found by its class, pixels of a child
// window captured from the screen, and a 24-bit BMP of a window.
#include <windows.h>
#include <commctrl.h>
#include <wchar.h>

#include <map>
#include <string>
#include <vector>

namespace quovexrun
{
// Copies a folder with its subfolders; false when a file could not be copied.
inline bool CopyFolder(const std::wstring& strFrom, const std::wstring& strTo)
{
    CreateDirectoryW(strTo.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((strFrom + L"\\*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = true;
    do
    {
        const std::wstring strName = data.cFileName;
        if (strName == L"." || strName == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            bOk = CopyFolder(strFrom + L"\\" + strName, strTo + L"\\" + strName) && bOk;
        else
            bOk = CopyFileW((strFrom + L"\\" + strName).c_str(), (strTo + L"\\" + strName).c_str(), FALSE) && bOk;
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
    return bOk;
}

// The system settings of an automatic login of the user at the server's port,
// without the login video.
inline bool WriteLoginSettings(const std::wstring& strProgramDir, int nPort, const char* pszUser = "demo")
{
    const std::wstring strIni = strProgramDir + L"\\Data\\Quovex.ini";
    const std::wstring strUser(pszUser, pszUser + strlen(pszUser));
    return WritePrivateProfileStringW(L"login", L"Server20", L"127.0.0.1", strIni.c_str()) &&
           WritePrivateProfileStringW(L"login", L"UsrID20", strUser.c_str(), strIni.c_str()) &&
           WritePrivateProfileStringW(L"login", L"Port", std::to_wstring(nPort).c_str(), strIni.c_str()) &&
           WritePrivateProfileStringW(L"login", L"AutoLogin", L"1", strIni.c_str()) &&
           WritePrivateProfileStringW(L"login", L"LoginAVI", L"0", strIni.c_str());
}

// The framework's settings of the program in the registry go, so a run starts
// from its defaults.
inline void ClearProgramRegistryKey()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Local AppWizard-Generated Applications\\Quovex");
}

// A run folder made ready: the built program copied into it, its settings for an
// automatic login to the simulator's port written, and the framework's settings
// of an earlier run gone from the registry; false when any step failed.
inline bool PrepareProgramFolder(const std::wstring& strProgram, const std::wstring& strFolder, int nPort)
{
    if (strProgram.empty() || !CopyFolder(strProgram, strFolder) || !WriteLoginSettings(strFolder, nPort))
        return false;
    ClearProgramRegistryKey();
    return true;
}

// Real input as the display gives it: a key pressed and let go; a button pressed
// and let go where the pointer is; the pointer moved to a point of the screen and
// a button pressed and let go there.
inline void SendKey(WORD wVk)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = wVk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}
inline void SendMouseClick(bool bRight = false)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = bRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = bRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}
// The button pressed and let go at the point itself: each of the two events
// carries the point. A cursor put somewhere by SetCursorPos does not stay
// there: asked for the cursor a moment after its last move, Wine reads the
// display's own pointer, which did not follow, and puts the cursor back there
// (the middle of the screen), so a click made "where the cursor is" can land
// on another window.
inline void ClickAt(POINT pt, bool bRight = false)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[2] = {};
    for (INPUT& input : in)
    {
        input.type = INPUT_MOUSE;
        // Normalised to 0..65535, rounded up so that the point maps back to itself.
        input.mi.dx = (LONG)(((LONGLONG)pt.x * 65536 + cx - 1) / cx);
        input.mi.dy = (LONG)(((LONGLONG)pt.y * 65536 + cy - 1) / cy);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    in[0].mi.dwFlags |= bRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags |= bRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

// The text of a pane of a status bar window of another process (SB_GETTEXTW into
// a buffer of that process); empty when it cannot be read.
inline std::wstring StatusPaneText(HWND hStatus, DWORD dwProcessId, int nPane)
{
    if (hStatus == nullptr)
        return std::wstring();
    HANDLE hProcess = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, dwProcessId);
    if (hProcess == nullptr)
        return std::wstring();
    std::wstring strText;
    const SIZE_T nBytes = 512 * sizeof(WCHAR);
    void* pRemote = VirtualAllocEx(hProcess, nullptr, nBytes, MEM_COMMIT, PAGE_READWRITE);
    if (pRemote != nullptr)
    {
        const DWORD dwLength = LOWORD(SendMessageW(hStatus, SB_GETTEXTLENGTHW, nPane, 0));
        if (dwLength < 511)
        {
            DWORD_PTR dwResult = 0;
            std::vector<WCHAR> buffer(512, 0);
            SIZE_T nRead = 0;
            if (SendMessageTimeoutW(hStatus, SB_GETTEXTW, nPane, reinterpret_cast<LPARAM>(pRemote), SMTO_BLOCK, 2000,
                                    &dwResult) != 0 &&
                ReadProcessMemory(hProcess, pRemote, buffer.data(), nBytes, &nRead))
                strText.assign(buffer.data(), dwLength);
        }
        VirtualFreeEx(hProcess, pRemote, 0, MEM_RELEASE);
    }
    CloseHandle(hProcess);
    return strText;
}

// A visible top-level window of the process with the window class given, NULL
// while there is none.
inline HWND FindProcessWindow(DWORD dwProcessId, LPCWSTR pszClass)
{
    struct Search
    {
        DWORD dwProcessId;
        LPCWSTR pszClass;
        HWND hFound;
    } search{dwProcessId, pszClass, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            Search* p = reinterpret_cast<Search*>(lParam);
            DWORD dwPid = 0;
            GetWindowThreadProcessId(hWnd, &dwPid);
            WCHAR szClass[64] = {};
            GetClassNameW(hWnd, szClass, 64);
            if (dwPid == p->dwProcessId && lstrcmpW(szClass, p->pszClass) == 0 && IsWindowVisible(hWnd))
            {
                p->hFound = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The terminal's main window of the process, NULL while there is none.
inline HWND FindMainWindow(DWORD dwProcessId)
{
    return FindProcessWindow(dwProcessId, L"QuovexClassName");
}

// Cuts a rectangle of screen coordinates to the screen: only that part can be
// read (a maximized frame starts a few pixels left of and above the screen,
// and the screen gives nothing for a source that leaves it). FALSE when
// nothing is left.
inline bool ClipToScreen(RECT& rc)
{
    const RECT rcDisplay = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return IntersectRect(&rc, &rc, &rcDisplay) != FALSE;
}

// The pixels (0x00RRGGBB, row by row) of a rectangle of the screen, cut to the
// screen; empty when nothing of it is on the screen.
inline std::vector<DWORD> CaptureScreenRect(RECT rcScreen, int* pcx = nullptr, int* pcy = nullptr)
{
    std::vector<DWORD> pixels;
    if (!ClipToScreen(rcScreen))
        return pixels;
    const int cx = rcScreen.right - rcScreen.left, cy = rcScreen.bottom - rcScreen.top;
    HDC hWindowDC = GetDC(nullptr);
    HDC hMemDC = CreateCompatibleDC(hWindowDC);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hWindowDC, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap != nullptr)
    {
        HGDIOBJ hOld = SelectObject(hMemDC, hBitmap);
        BitBlt(hMemDC, 0, 0, cx, cy, hWindowDC, rcScreen.left, rcScreen.top, SRCCOPY);
        GdiFlush();
        const DWORD* p = static_cast<const DWORD*>(pBits);
        pixels.assign(p, p + (size_t)cx * cy);
        for (DWORD& d : pixels)
            d &= 0x00FFFFFF;
        SelectObject(hMemDC, hOld);
        DeleteObject(hBitmap);
    }
    DeleteDC(hMemDC);
    ReleaseDC(nullptr, hWindowDC);
    if (pcx != nullptr)
        *pcx = cx;
    if (pcy != nullptr)
        *pcy = cy;
    return pixels;
}

// The pixels (0x00RRGGBB, row by row) of a window's client area as the screen
// shows it (read from the screen: a window of another process is read there).
inline std::vector<DWORD> CapturePixels(HWND hWnd, int* pcx = nullptr, int* pcy = nullptr)
{
    RECT rc;
    if (hWnd == nullptr || !GetClientRect(hWnd, &rc) || rc.right <= 0 || rc.bottom <= 0)
        return std::vector<DWORD>();
    POINT ptOrigin = {0, 0};
    ClientToScreen(hWnd, &ptOrigin);
    return CaptureScreenRect({ptOrigin.x, ptOrigin.y, ptOrigin.x + rc.right, ptOrigin.y + rc.bottom}, pcx, pcy);
}

// The commonest colour of a picture (its background); 0 for an empty one.
inline DWORD CommonestColour(const std::vector<DWORD>& pixels)
{
    std::map<DWORD, size_t> counts;
    for (DWORD d : pixels)
        counts[d]++;
    DWORD dwBack = 0;
    size_t nMost = 0;
    for (const auto& count : counts)
        if (count.second > nMost)
            dwBack = count.first, nMost = count.second;
    return dwBack;
}

// Writes the window (with its frame) as a 24-bit BMP; false when it cannot.
inline bool WriteWindowBitmap(HWND hWnd, const std::wstring& strPath)
{
    RECT rc;
    if (hWnd == nullptr || !GetWindowRect(hWnd, &rc) || !ClipToScreen(rc))
        return false;
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (cx <= 0 || cy <= 0)
        return false;
    HDC hScreen = GetDC(nullptr);
    HDC hMemDC = CreateCompatibleDC(hScreen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    bool bOk = false;
    if (hBitmap != nullptr)
    {
        HGDIOBJ hOld = SelectObject(hMemDC, hBitmap);
        BitBlt(hMemDC, 0, 0, cx, cy, hScreen, rc.left, rc.top, SRCCOPY);
        GdiFlush();
        const DWORD dwStride = ((DWORD)cx * 3 + 3) & ~3u;
        const DWORD dwImage = dwStride * (DWORD)cy;
        BITMAPFILEHEADER bfh = {};
        bfh.bfType = 0x4D42;
        bfh.bfOffBits = sizeof(bfh) + sizeof(BITMAPINFOHEADER);
        bfh.bfSize = bfh.bfOffBits + dwImage;
        HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            DWORD dw = 0;
            bOk = WriteFile(hFile, &bfh, sizeof(bfh), &dw, nullptr) &&
                  WriteFile(hFile, &bmi.bmiHeader, sizeof(bmi.bmiHeader), &dw, nullptr) &&
                  WriteFile(hFile, pBits, dwImage, &dw, nullptr) && dw == dwImage;
            CloseHandle(hFile);
        }
        SelectObject(hMemDC, hOld);
        DeleteObject(hBitmap);
    }
    DeleteDC(hMemDC);
    ReleaseDC(nullptr, hScreen);
    return bOk;
}

// The first visible grid window (class "MFCGridCtrl") under a window: the
// quote list of the page; NULL when there is none.
inline HWND FindQuoteGrid(HWND hMain)
{
    HWND hFound = nullptr;
    EnumChildWindows(
        hMain,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            WCHAR szClass[64] = {};
            GetClassNameW(hWnd, szClass, 64);
            if (lstrcmpW(szClass, L"MFCGridCtrl") != 0 || !IsWindowVisible(hWnd))
                return TRUE;
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// A pane form of the page: a dialog-class window of a pane's control id, shown.
inline bool IsPaneWindow(HWND hWnd)
{
    const int nId = GetDlgCtrlID(hWnd);
    WCHAR szClass[64] = {};
    GetClassNameW(hWnd, szClass, 64);
    return nId >= 0xE900 && nId <= 0xE9FF && lstrcmpW(szClass, L"#32770") == 0 && IsWindowVisible(hWnd);
}

// The chart pane of the page: a pane form with no child window, unlike the
// quote list's pane; NULL when there is none.
inline HWND FindChartPane(HWND hMain)
{
    HWND hFound = nullptr;
    EnumChildWindows(
        hMain,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            if (!IsPaneWindow(hWnd) || GetWindow(hWnd, GW_CHILD) != nullptr)
                return TRUE;
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// The window shows what it painted: more than two colours in its client area
// (a window not painted yet shows its background alone).
inline bool Painted(HWND hWnd)
{
    const std::vector<DWORD> pixels = CapturePixels(hWnd);
    std::vector<DWORD> colours;
    for (DWORD d : pixels)
    {
        bool bKnown = false;
        for (DWORD c : colours)
            bKnown = bKnown || c == d;
        if (!bKnown)
            colours.push_back(d);
        if (colours.size() > 2)
            return true;
    }
    return false;
}

// The program's start is over: the main window's caption names the page file it
// opened (the untitled page shown before it is put away with its panes), and that
// page's quote list and chart have painted. Input given before then may reach
// panes that are about to go, or a program still busy starting.
inline bool StartPageShown(HWND hMain)
{
    WCHAR szCaption[256] = {};
    GetWindowTextW(hMain, szCaption, 256);
    if (wcsstr(szCaption, L".pag") == nullptr)
        return false;
    HWND hGrid = FindQuoteGrid(hMain), hChart = FindChartPane(hMain);
    return hGrid != nullptr && hChart != nullptr && Painted(hGrid) && Painted(hChart);
}

// A text of a window made printable in a test's report, as UTF-8.
inline std::string Narrow(const std::wstring& str)
{
    if (str.empty())
        return std::string();
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, str.data(), (int)str.size(), nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return std::string();
    std::string strResult((size_t)nBytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, str.data(), (int)str.size(), &strResult[0], nBytes, nullptr, nullptr);
    return strResult;
}

// A message box as a test reports it: its caption and its text.
inline std::string BoxReport(const std::wstring& strCaption, const std::wstring& strText)
{
    return "[" + Narrow(strCaption) + "] " + Narrow(strText);
}
} // namespace quovexrun
