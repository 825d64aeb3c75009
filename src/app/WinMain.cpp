// Process entry of Q_S40IC.EXE.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int)
{
    (void)hInstance;
    (void)pszCmdLine;
    return 0;
}
