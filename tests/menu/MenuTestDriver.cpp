/*
 * Builds the files of a test printer driver, registers driver and printer through the QxTest
 * helpers and removes them again. Install writes default setup data, and WriteSetupData can
 * replace it later with the values a test needs. The data file names QXMENUT.INF, the same name
 * WriteSetupData writes, so the two must change together.
 */
#include "MenuTestDriver.h"

#include "QxTestSupport.h"

namespace menutest {

const wchar_t kDriver[] = L"QX Menu Test Driver";
const wchar_t kPrinter[] = L"QX Menu Test Printer";
const wchar_t kPort[] = L"LPT2:";
const wchar_t kMenuKey[] = L"Software\\ORVEX\\KVZ3\\Driver\\QX Menu Test Driver\\Menu";
const wchar_t kInkOrderKey[] = L"Software\\ORVEX\\QX Menu Test Driver IO_URL";

namespace {

const char kDataFile[] = "[User Mode Printer Driver Information]\r\nSADatI=QXMENUT.INF\r\n";

std::string Ascii(const std::wstring& text)
{
    // Narrows each character on its own, so only ASCII text keeps its meaning.
    return std::string(text.begin(), text.end());
}

}  // namespace

bool Install()
{
    static bool s_fInstalled = false;
    if (s_fInstalled)
        return true;
    // The files must exist before the driver is registered with their names. The flag is set only
    // after the last step, so a failed call is tried again in full by the next one.
    if (!QxTestWriteDriverFile(L"QXMENUTDRV.DLL", "not a real driver") ||
        !QxTestWriteDriverFile(L"QXMENUTUI.TXT", "no configuration library") ||
        !QxTestWriteDriverFile(L"QXMENUT.INI", kDataFile) || !QxTestWriteDriverFile(L"3\\QXMENUT.INI", kDataFile) ||
        !WriteSetupData(CSetupValues()))
        return false;
    if (!QxTestAddDriver(kDriver, L"QXMENUTDRV.DLL", L"QXMENUT.INI", L"QXMENUTUI.TXT") ||
        !QxTestAddPrinter(kPrinter, kDriver, kPort))
        return false;
    s_fInstalled = true;
    return true;
}

void Uninstall()
{
    // The printer goes first, since the spooler refuses to delete a driver that a printer still
    // uses.
    QxTestDeletePrinter(kPrinter);
    QxTestDeleteDriver(kDriver);
    QxTestRegDeleteTree(HKEY_LOCAL_MACHINE, L"Software\\ORVEX\\KVZ3\\Driver\\QX Menu Test Driver");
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
    // Whole lines are added, so the text can end up longer than cbMin; with 0 nothing is added.
    while (text.size() < cbMin)
        text += "// padding of a large setup-data file: comments are read and skipped line by line\r\n";
    return text;
}

bool WriteSetupData(const CSetupValues& values)
{
    return QxTestWriteDriverFile(L"3\\QXMENUT.INF", SetupDataText(values)) &&
           QxTestWriteDriverFile(L"QXMENUT.INF", SetupDataText(values));
}

std::wstring KitAppDir()
{
    return QxTestBuildDir() + L"\\kit\\app";
}

}  // namespace menutest
