#include "MenuTestSupport.h"

#include "QxTestSupport.h"

namespace menutest {

// Each test program that uses this driver compiles it under its own name, so that two can run at once.
#ifndef QX_MENUTEST_NAME
#define QX_MENUTEST_NAME L"QX Menu Test"
#define QX_MENUTEST_FILE "QXMENUT"
#endif
#define QX_MENUTEST_WIDEN2(x) L##x
#define QX_MENUTEST_WIDEN(x) QX_MENUTEST_WIDEN2(x)
#define QX_MENUTEST_WFILE QX_MENUTEST_WIDEN(QX_MENUTEST_FILE)

const wchar_t kDriver[] = QX_MENUTEST_NAME L" Driver";
const wchar_t kPrinter[] = QX_MENUTEST_NAME L" Printer";
const wchar_t kPort[] = L"LPT2:";
const wchar_t kMenuKey[] = L"Software\\ORVEX\\KVZ3\\Driver\\" QX_MENUTEST_NAME L" Driver\\Menu";
const wchar_t kInkOrderKey[] = L"Software\\ORVEX\\" QX_MENUTEST_NAME L" Driver IO_URL";

namespace {

const char kDataFile[] = "[User Mode Printer Driver Information]\r\nSADatI=" QX_MENUTEST_FILE ".INF\r\n";

std::string Ascii(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

}   // namespace

bool Install()
{
    static bool s_fInstalled = false;
    if (s_fInstalled)
        return true;
    if (!QxTestWriteDriverFile(QX_MENUTEST_WFILE L"DRV.DLL", "not a real driver") ||
        !QxTestWriteDriverFile(QX_MENUTEST_WFILE L"UI.TXT", "no configuration library") ||
        !QxTestWriteDriverFile(QX_MENUTEST_WFILE L".INI", kDataFile) ||
        !QxTestWriteDriverFile(L"3\\" QX_MENUTEST_WFILE L".INI", kDataFile) || !WriteSetupData(CSetupValues()))
        return false;
    if (!QxTestAddDriver(kDriver, QX_MENUTEST_WFILE L"DRV.DLL", QX_MENUTEST_WFILE L".INI",
                         QX_MENUTEST_WFILE L"UI.TXT") ||
        !QxTestAddPrinter(kPrinter, kDriver, kPort))
        return false;
    s_fInstalled = true;
    return true;
}

void Uninstall()
{
    QxTestDeletePrinter(kPrinter);
    QxTestDeleteDriver(kDriver);
    QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\ORVEX\\KVZ3\\Driver\\") + kDriver).c_str());
    QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, kInkOrderKey);
}

std::string SetupDataText(const CSetupValues& values, size_t cbMin)
{
    std::string text = "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[Install]\r\n";
    text += "REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\ORVEX\\KVZ3\\Driver\\" + Ascii(kDriver) + "\"\r\n";
    text += "REGPATH = MENU, \"HKEY_LOCAL_MACHINE\\" + Ascii(kMenuKey) + "\"\r\n";
    // A quoted datum must follow its comma directly, or a comma inside it would split it.
    for (const auto& v : values.driver)
        text += "REGENTER = DRV, \"" + Ascii(v.first) + "\",\"" + Ascii(v.second) + "\"\r\n";
    for (const auto& v : values.menu)
        text += "REGENTER = MENU, \"" + Ascii(v.first) + "\",\"" + Ascii(v.second) + "\",WINNT\r\n";
    // A table needs one accepted entry, even for a model without values.
    text += "REGENTER = DRV, \"ModelID\", \"KVZMENU1\"\r\n";
    // Padding of a large file: values of other keys, each a line the interpreter evaluates and keeps.
    for (int n = 0; text.size() < cbMin; ++n) {
        const std::string number = std::to_string(n);
        text += "REGENTER = PAD" + std::to_string(n % 7) + ", \"Value" + number + "\",\"Text of padding value " +
                number + "\",WINNT\r\n";
    }
    return text;
}

bool WriteSetupData(const CSetupValues& values)
{
    return QxTestWriteDriverFile(L"3\\" QX_MENUTEST_WFILE L".INF", SetupDataText(values)) &&
           QxTestWriteDriverFile(QX_MENUTEST_WFILE L".INF", SetupDataText(values));
}

std::wstring KitAppDir()
{
    return QxTestBuildDir() + L"\\kit\\app";
}

}   // namespace menutest
