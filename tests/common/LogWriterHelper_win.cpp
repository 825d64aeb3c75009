// Test helper: one process that writes debug-log lines from two threads at once.
//   app_logwriter.exe <log path> <switch value name> <tag> <lines per thread> [<start event name>]
// Each thread writes lines "<tag><a|b> <n> <filler>|" (see QxTestLogLineBody in LogTestSupport.h); the process
// waits for the start event first, so that several copies write at the same moment. Writers wait for
// their turn as long as it takes.
#include "common/DebugLog.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <thread>

#include "LogTestSupport.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5)
        return 2;
    if (!LogInit(argv[1], argv[2]))
        return 3;
    LogSetTurnWait(120000);   // whole lines are checked, not how fast a loaded machine hands out turns
    const std::wstring tag = argv[3];
    const int lines = _wtoi(argv[4]);
    if (argc > 5) {
        HANDLE hStart = ::OpenEventW(SYNCHRONIZE, FALSE, argv[5]);
        if (hStart == nullptr)
            return 4;
        const DWORD wait = ::WaitForSingleObject(hStart, 30000);
        ::CloseHandle(hStart);
        if (wait != WAIT_OBJECT_0)
            return 5;
    }
    int failures[2] = {0, 0};
    auto writer = [&](int thread) {
        const std::wstring threadTag = tag + (thread == 0 ? L"a" : L"b");
        for (int n = 0; n < lines; ++n) {
            if (LogWrite(QxTestLogLineBody(threadTag, n).c_str()) != 1)
                ++failures[thread];
        }
    };
    std::thread other(writer, 1);
    writer(0);
    other.join();
    LogClose();
    return failures[0] + failures[1] == 0 ? 0 : 1;
}
