// Building the extension menu from a 1 MB setup-data file: the menu build as the program does it (the
// setup data loaded once for the whole build) against the same reads done one complete lookup each,
// as separate setup-data lookups would do them. Runs under Wine with a test driver installed through
// the spooler; prints milliseconds per build.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MenuTestSupport.h"
#include "QxTestSupport.h"
#include "common/QxHandles_win.h"
#include "common/QxIds.h"
#include "frame/CMainFrame_win.h"
#include "setupdata/CSetupData.h"

namespace {

double NowMs()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

void ResetRecords(CMainFrame& frame)
{
    // A fresh record deletes the bitmap of the one it replaces.
    for (int i = 0; i < frame.m_nExMenuMax; ++i)
        frame.m_pExMenu[i] = CExMenuItem();
}

// The setup-data reads of one menu build, in its order: the ink-ordering program, every id for the
// ink-order test, the driver-update program, the separator list, every entry value, and the
// driver-update test of each shown entry with a picture.
std::vector<std::pair<std::wstring, std::wstring>> MenuBuildReads(int shownWithPicture)
{
    const std::wstring driverKey = std::wstring(L"Software\\ORVEX\\KVZ3\\Driver\\") + menutest::kDriver;
    const std::wstring menuKey = menutest::kMenuKey;
    std::vector<std::pair<std::wstring, std::wstring>> reads = {{driverKey, L"DepExe"}};
    for (UINT nID = ID_EXMENU_FIRST; nID <= ID_EXMENU_LAST; ++nID)
        reads.push_back({menuKey, std::to_wstring(nID)});
    reads.push_back({driverKey, L"DriverUpdateName"});
    reads.push_back({menuKey, L"Separators"});
    for (UINT nID = ID_EXMENU_FIRST; nID <= ID_EXMENU_LAST; ++nID)
        reads.push_back({menuKey, std::to_wstring(nID)});
    for (int i = 0; i < shownWithPicture; ++i)
        reads.push_back({menuKey, L"920"});
    return reads;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}   // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!menutest::Install()) {
        std::printf("cannot install the test driver\n");
        return 1;
    }
    menutest::CSetupValues values;
    values.driver = {{L"DepExe", L"C:\\Program Files\\ORVEX\\KVZ3\\QXINKORD.EXE"},
                     {L"DriverUpdateName", L"C:\\Program Files\\ORVEX\\KVZ3\\QXDRVUPD.EXE"}};
    for (int id : {920, 921, 922, 923, 924, 930, 940, 950, 951})
        values.menu.push_back({std::to_wstring(id), L"C:\\K\\QXEXT" + std::to_wstring(id) + L".EXE /A"});
    values.menu.push_back({L"930", L"%sQXDRVUPD.EXE /UPDATE"});
    values.menu.push_back({L"Separators", L"6,7"});
    const std::string text = menutest::SetupDataText(values, 1024 * 1024);
    if (!QxTestWriteDriverFile(L"3\\QXBENCHT.INF", text) || !QxTestWriteDriverFile(L"QXBENCHT.INF", text)) {
        std::printf("cannot write the setup data\n");
        return 1;
    }
    std::printf("setup-data file: %zu bytes\n", text.size());

    CMainFrame frame;
    QxCopy(frame.m_szPrinterName, QX_MAX_PATH, menutest::kPrinter);
    QxCopy(frame.m_szDriverName, QX_MAX_PATH, menutest::kDriver);
    CModuleHandle res(LoadLibraryW((menutest::KitAppDir() + L"\\QXRESENU.DLL").c_str()));
    CModuleHandle bmp(LoadLibraryW((menutest::KitAppDir() + L"\\QXBMP.DLL").c_str()));
    frame.m_hResDll = std::move(res);
    frame.m_hBmpDll = bmp.Get();

    // Nine entries are shown (940 does not name the ink-ordering program), each with a picture.
    const auto reads = MenuBuildReads(9);
    std::vector<double> once, each;
    int items = 0;
    for (int i = 0; i < runs; ++i) {
        ResetRecords(frame);
        CMenuHandle menu(CreatePopupMenu());
        double t = NowMs();
        frame.AddExMenu(menu.Get());
        once.push_back(NowMs() - t);
        items = GetMenuItemCount(menu.Get());

        t = NowMs();
        CSetupData setupData;
        for (const auto& read : reads)
            setupData.GetRegValue(menutest::kPrinter, read.first, read.second);
        each.push_back(NowMs() - t);
    }
    std::printf("menu items built: %d\n", items);
    std::printf("menu build, setup data loaded once:        median %.1f ms over %d runs\n", Median(once), runs);
    std::printf("same %zu reads, one complete lookup each:  median %.1f ms over %d runs\n", reads.size(), Median(each),
                runs);
    frame.m_hResDll.Reset();
    frame.m_hBmpDll = nullptr;
    ResetRecords(frame);
    menutest::Uninstall();
    return 0;
}
