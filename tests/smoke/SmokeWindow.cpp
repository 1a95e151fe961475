// Opens a window with a greeting, keeps it up for a moment and exits.
// Run with "/seconds:N" to keep it open N seconds (default 2).
#include "FrameworkDefs.h"
#include <cstdlib>
#include <cstring>

namespace
{

const char kGreeting[] = "行情终端 - 窗口测试";

LRESULT CALLBACK SmokeWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hDC = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        // The window class is registered without a background brush, so this fill is what paints
        // the area behind the text.
        FillRect(hDC, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        SetTextColor(hDC, RGB(255, 255, 0));
        SetBkMode(hDC, TRANSPARENT);
        DrawTextA(hDC, kGreeting, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hWnd, &ps);
        return 0;
    }
    // The timer set in WinMain ends the run: destroying the window brings WM_DESTROY, whose quit
    // message makes GetMessageA return 0 and the loop stop.
    case WM_TIMER:
        DestroyWindow(hWnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    int nSeconds = 2;
    // The 9 skips the length of "/seconds:", so "/seconds:5" gives 5. Text that is no number gives
    // 0, and the window then closes almost at once.
    if (const char* p = strstr(lpCmdLine, "/seconds:"))
        nSeconds = atoi(p + 9);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = SmokeWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "QuovexSmokeWindow";
    // Exit code 1 means the class was not registered, 2 that the window was not created.
    if (!RegisterClassA(&wc))
        return 1;
    HWND hWnd = CreateWindowA(wc.lpszClassName, kGreeting, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 200,
                              nullptr, nullptr, hInstance, nullptr);
    if (!hWnd)
        return 2;
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);
    SetTimer(hWnd, 1, nSeconds * 1000, nullptr);
    MSG msg;
    // GetMessageA returns -1 on an error, so the test for above 0 ends the loop then too.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
