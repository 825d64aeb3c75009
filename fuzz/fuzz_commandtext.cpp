// The texts the commands build for other programs and the values they take apart: what is formatted
// must read back as the same values through the option reader (or the value is one that the format
// cannot carry), and every split must give pieces that make up its input again.
#include "launch/CTrayCmdInfo.h"
#include "commands/CommandCore.h"
#include "menu/ExMenuCore.h"

#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Values are C strings on the way in (never a zero character); a few characters of the syntax are
// made likely.
std::wstring ConsumeValue(FuzzedDataProvider& fdp)
{
    static const wchar_t kSyntax[] = {L'"', L'/', L' ', L'\n', L'\r', L'\t', L'%', L's',
                                      L'U', L'P', L'1', L':',  L'\\', L'.',  L'-'};
    return QxFuzzText(fdp, fdp.ConsumeBool() ? 12 : 300, kSyntax);
}

bool Holds(const std::wstring& text, const wchar_t* pszAny)
{
    return text.find_first_of(pszAny) != std::wstring::npos;
}

// The option reader takes values of at most 259 characters.
bool FitsOption(const std::wstring& value)
{
    return value.size() < 260;
}

// Length-prefixed values carry any character: every value that fits comes back whole.
void MonitorParamsReadBack(FuzzedDataProvider& fdp)
{
    const std::wstring printer = ConsumeValue(fdp);
    const std::wstring port = ConsumeValue(fdp);
    const std::wstring model = ConsumeValue(fdp);
    const bool fPref = fdp.ConsumeBool();
    CTrayCmdInfo info;
    info.m_strCmdLine = QxFormatMonitorParams(printer, port, model, fPref);
    info.ParseOptions(0);
    if (!FitsOption(printer) || !FitsOption(port) || !FitsOption(model))
        return;
    QX_FUZZ_CHECK(info.m_szPrinterName == printer && info.m_szPortName == port && info.m_szModelID == model);
    QX_FUZZ_CHECK(info.m_fPref == (fPref ? 1 : 0));
}

// Plain quoted values cannot carry a double quote or a line break, and the launch refuses such a
// value (QxIsPlainOptionValue); every value it lets through comes back. The arguments line in front is
// the driver's own text and holds no option of its own here.
void ExtensionParamsReadBack(FuzzedDataProvider& fdp)
{
    const std::wstring arguments = ConsumeValue(fdp);
    const std::wstring printer = ConsumeValue(fdp);
    const std::wstring model = ConsumeValue(fdp);
    const std::wstring driver = ConsumeValue(fdp);
    const std::wstring port = ConsumeValue(fdp);
    CTrayCmdInfo info;
    info.m_strCmdLine = QxFormatExtensionParams(arguments, printer, model, driver, port);
    info.ParseOptions(0);
    if (Holds(arguments, L"\"/"))
        return;
    for (const std::wstring* value : {&printer, &model, &driver, &port}) {
        if (!QxIsPlainOptionValue(*value) || !FitsOption(*value))
            return;
    }
    QX_FUZZ_CHECK(info.m_szPrinterName == printer && info.m_szModelID == model && info.m_szDriverName == driver &&
                  info.m_szPortName == port);
}

void FuCommandLineReadsBack(FuzzedDataProvider& fdp)
{
    const std::wstring program = ConsumeValue(fdp);
    const std::wstring file = ConsumeValue(fdp);
    CTrayCmdInfo info;
    info.m_strCmdLine = QxFormatFuCommandLine(program, file);
    const int named = info.ParseOptions(1);
    if (Holds(program, L"\"/") || Holds(file, L"\"\n") || !FitsOption(file) || file.empty())
        return;
    QX_FUZZ_CHECK(named == 1 && info.m_szParamFile == file);
}

void SplitsMakeUpTheirInput(FuzzedDataProvider& fdp)
{
    const std::wstring value = ConsumeValue(fdp);

    std::wstring program;
    std::wstring arguments;
    if (QxSplitAtFirstBlank(value, program, arguments))
        QX_FUZZ_CHECK(program + L" " + arguments == value && !Holds(program, L" "));
    else
        QX_FUZZ_CHECK(program == value && arguments.empty() && !Holds(value, L" "));

    std::wstring library;
    int number = -1;
    if (QxParseUtilityValue(value, library, number))
        QX_FUZZ_CHECK(value.compare(0, library.size() + 3, library + L" /U") == 0 &&
                      library.find(L" /U") == std::wstring::npos);
    else
        QX_FUZZ_CHECK(library.empty() && number == 0 && value.find(L" /U") == std::wstring::npos);

    // A utility entry made of a library and a number reads back as both.
    const int n = fdp.ConsumeIntegral<int32_t>();
    if (value.find(L" /U") == std::wstring::npos) {
        std::wstring lib2;
        int n2 = 0;
        QX_FUZZ_CHECK(QxParseUtilityValue(value + L" /U" + std::to_wstring(n), lib2, n2) && lib2 == value && n2 == n);
    }

    CSplitPath parts;
    if (QxSplitPath(value, parts)) {
        QX_FUZZ_CHECK(parts.drive + parts.dir + parts.name + parts.ext == value);
        QX_FUZZ_CHECK(!Holds(parts.name + parts.ext, L"\\/") && (parts.ext.empty() || parts.ext[0] == L'.'));
        // The extension starts at the last dot of the file name: one dot, or none at all.
        QX_FUZZ_CHECK(parts.ext.empty() ? !Holds(parts.name, L".") : !Holds(parts.ext.substr(1), L"."));
        QX_FUZZ_CHECK(parts.drive.size() <= QX_SPLIT_MAX_DRIVE && parts.dir.size() <= QX_SPLIT_MAX_PART &&
                      parts.name.size() <= QX_SPLIT_MAX_PART && parts.ext.size() <= QX_SPLIT_MAX_PART);
    } else {
        QX_FUZZ_CHECK(value.size() > QX_SPLIT_MAX_PART);
    }

    const std::wstring after = QxTextAfterLastBackslash(value);
    const size_t slash = value.rfind(L'\\');
    QX_FUZZ_CHECK(slash == std::wstring::npos ? after.empty() : after == value.substr(slash + 1));

    // A decimal number written out reads back.
    const std::wstring digits = std::to_wstring(n);
    bool fOverflow = true;
    QX_FUZZ_CHECK(QxParseDecimalLong(digits.c_str(), digits.size(), &fOverflow) == n && !fOverflow);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    switch (fdp.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        MonitorParamsReadBack(fdp);
        break;
    case 1:
        ExtensionParamsReadBack(fdp);
        break;
    case 2:
        FuCommandLineReadsBack(fdp);
        break;
    default:
        SplitsMakeUpTheirInput(fdp);
        break;
    }
    return 0;
}
