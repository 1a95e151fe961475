// Keeps the desktop of a Wine environment open for a whole test run
// (scripts/wine-env.sh starts it with its output going nowhere).
//
// Wine starts the desktop's process (explorer.exe) for the first window of a
// desktop and ends it shortly after the last program on the desktop has
// ended. Started by a test program, that process inherits the program's
// output pipe and holds it open after the program has ended, so that CTest
// waits for it as long as any other program still uses the desktop. A hidden
// window of this program, made before any test runs, starts the desktop's
// process with nothing to inherit and keeps it for the run.
//   WineDesktopKeeper.exe [ready-file]
// Writes ready-file (a Windows path) once its window exists; ends when its
// Wine environment is stopped (wineserver -k).
#include <windows.h>

int main(int argc, char** argv)
{
    HWND hWnd = CreateWindowExA(0, "STATIC", "WineDesktopKeeper", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
    if (hWnd == NULL)
        return 1;
    if (argc > 1)
    {
        HANDLE hFile = CreateFileA(argv[1], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile == INVALID_HANDLE_VALUE)
            return 2;
        DWORD dwWritten = 0;
        WriteFile(hFile, "ready\n", 6, &dwWritten, NULL);
        CloseHandle(hFile);
    }
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
