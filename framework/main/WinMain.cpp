// The program's entry point: runs the application object the program defines
// (one global object of a CWinApp-derived class). A static library, since the
// entry point has to be in the program itself.
#include "WinApp.h"

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow)
{
    // NULL: the framework takes the arguments from the wide command line, in GBK.
    return AfxWinMain(hInstance, hPrevInstance, NULL, nCmdShow);
}
