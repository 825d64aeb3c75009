/*
 * Turns loaded setup data into a description of one driver's extension menu and records warnings
 * about values that would not act as written. QxiDescribeMenu settles which driver is meant, and a
 * CMenuBuilder then fills the CMenuInfo that all its steps share. The steps depend on their order:
 * keys first, then the driver values, the ink-order id and the separator list, and last the walk
 * over the entry ids, which reads what the earlier steps stored. Warnings go to the inspector as
 * they are found and are sorted once the builder has finished.
 */
#include "InspectMenu.h"

#include "InspectText.h"
#include "commands/CommandCore.h"
#include "common/QxIds.h"
#include "common/QxString.h"
#include "menu/ExMenuCore.h"
#include "common/RegLayout.h"

#include <unordered_set>

namespace {

std::wstring Quoted(std::wstring_view text)
{
    return L"\"" + std::wstring(text) + L"\"";
}

// True when a text fits one of the program's 260-character buffers.
bool Fits(const std::wstring& text)
{
    // Strictly less, because the terminating null takes one place: 259 characters fit, 260 do not.
    return text.size() < static_cast<size_t>(QX_MAX_PATH);
}

// The length is compared first; without that, a text shorter than the suffix would make the
// subtraction wrap round and substr throw.
bool EndsWithNoCase(const std::wstring& text, std::wstring_view suffix)
{
    return text.size() >= suffix.size() &&
           QxiEqualNoCase(std::wstring_view(text).substr(text.size() - suffix.size()), suffix);
}

// Judges by the ending alone and never looks at the disk: "C:\T\a.exe" passes, "C:\Program" does
// not.
bool LooksLikeProgram(const std::wstring& program)
{
    for (const wchar_t* ext : {L".EXE", L".COM", L".BAT", L".CMD"}) {
        if (EndsWithNoCase(program, ext))
            return true;
    }
    return false;
}

// Keeps references only, so the inspector, request and info must outlive it. Build is meant to run
// once for each info, because it appends entries and counts separators upwards. The driver name
// and the ink-order setting must already be in the info.
class CMenuBuilder {
public:
    CMenuBuilder(CSetupDataInspector& inspector, const CMenuRequest& request, CMenuInfo& info)
        : m_inspector(inspector), m_request(request), m_info(info)
    {}

    void Build();

private:
    // An empty answer stands for a missing value as well as for one defined as a number, so
    // callers treat empty as "not there"; WarnAboutNumbers tells the two apart.
    std::wstring Value(const std::wstring& keyPath, const std::wstring& valueName) const
    {
        return m_inspector.GetReg().LookupValue(keyPath, valueName);
    }
    // Gives the line that a warning should point to, or 0 when the search leaves the entry pointer
    // null because no record answers.
    unsigned EntryLine(const std::wstring& keyPath, const std::wstring& valueName) const
    {
        const CRegPathItem* path = nullptr;
        const CRegEnterItem* entry = nullptr;
        m_inspector.GetReg().FindLookupRecords(keyPath, valueName, path, entry);
        return entry != nullptr ? entry->GetLine() : 0;
    }
    void ReadDriverValues();
    void FindInkOrderEntry();
    void ReadSeparators();
    void Classify(CMenuEntryInfo& entry);
    void WarnAboutEntry(const CMenuEntryInfo& entry);
    void WarnAboutSeparators(int nShown);
    void WarnAboutNumbers();
    void WarnAboutProfile();

    CSetupDataInspector& m_inspector;
    const CMenuRequest& m_request;
    CMenuInfo& m_info;
    // Filled by ReadSeparators and then walked by the cursor in Build.
    CSeparatorSlots m_slots{};
};

void CMenuBuilder::Build()
{
    m_info.m_szDriverKey = std::wstring(QX_REG_DRIVER_PREFIX) + m_info.m_szDriver;
    m_info.m_szMenuKey = m_info.m_szDriverKey + QX_REG_MENU_SUFFIX;
    // Checking the longer of the two keys covers both, since the driver key is its beginning.
    if (!Fits(m_info.m_szMenuKey)) {
        m_info.m_fAvailable = false;
        m_info.m_szUnavailable = L"the menu key is longer than 259 characters: the program shows no extension entry";
        return;
    }
    m_info.m_fAvailable = true;
    ReadDriverValues();
    // Needs the upper-cased file name that ReadDriverValues derives.
    FindInkOrderEntry();
    ReadSeparators();
    // Comes before the exit below, so that numbers are reported even when an overlong separator
    // list stops the menu.
    WarnAboutNumbers();
    if (!m_info.m_fSeparatorsRead)
        return;

    CSeparatorCursor cursor(m_slots);
    int nShown = 0;
    for (unsigned id = ID_EXMENU_FIRST; id <= ID_EXMENU_LAST; ++id) {
        const std::wstring valueName = std::to_wstring(id);
        CMenuEntryInfo entry;
        entry.m_szValue = Value(m_info.m_szMenuKey, valueName);
        // An id without a value takes no position: with values at 920 and 925 only, the entries
        // get positions 1 and 2.
        if (entry.m_szValue.empty())
            continue;
        entry.m_nID = id;
        entry.m_nLine = EntryLine(m_info.m_szMenuKey, valueName);
        entry.m_fInkOrder = id == m_info.m_nInkOrderID;
        // A hidden ink-order entry is still described but keeps position 0 and is not counted.
        // With 920, 921 and 922 defined and 921 hidden, the positions are 1, 0 and 2, and
        // separators follow that count.
        entry.m_fShown = !(entry.m_fInkOrder && !m_info.m_fInkOrderEnabled);
        if (entry.m_fShown) {
            entry.m_nPosition = ++nShown;
            // The cursor moves on through the list as it is asked, so it must be asked once for
            // each shown entry, in rising order.
            entry.m_fSeparatorBefore = cursor.TakeBefore(nShown);
            if (entry.m_fSeparatorBefore)
                ++m_info.m_nSeparatorsPlaced;
        }
        // Must precede WarnAboutEntry, which reads the kind, the split program and the shield flag
        // set here.
        Classify(entry);
        WarnAboutEntry(entry);
        m_info.m_entries.push_back(std::move(entry));
    }
    // These last two checks need the final counts and the classified entries, so they cannot move
    // into the loop.
    WarnAboutSeparators(nShown);
    WarnAboutProfile();
}

void CMenuBuilder::WarnAboutProfile()
{
    if (!m_info.m_szProfile.empty() && Fits(m_info.m_szProfile))
        return;
    std::wstring ids;
    for (const CMenuEntryInfo& entry : m_info.m_entries) {
        if (entry.m_fUtilityMarker)
            ids += (ids.empty() ? L"" : L", ") + std::to_wstring(entry.m_nID);
    }
    if (!ids.empty())
        m_inspector.AddWarning(0, "no-profile",
                               L"entries " + ids +
                                   L" look like utility calls, but the setup data gives no usable "
                                   L"\"Profile\" under the driver key, so the program never makes a utility call");
}

// The derived names are stored only when both the source text and the result can be used.
// Otherwise they stay empty, which switches off the ink-order search or the driver-update and
// shield tests.
void CMenuBuilder::ReadDriverValues()
{
    m_info.m_szModelID = Value(m_info.m_szDriverKey, QX_VAL_MODELID);
    m_info.m_szProfile = Value(m_info.m_szDriverKey, QX_VAL_PROFILE);
    m_info.m_szDepExe = Value(m_info.m_szDriverKey, QX_VAL_DEPEXE);
    if (!m_info.m_szDepExe.empty() && Fits(m_info.m_szDepExe)) {
        // "C:\Tools\Dep.exe" becomes "DEP.EXE".
        const std::wstring name = QxUpperAscii(QxTextAfterLastBackslash(m_info.m_szDepExe));
        if (Fits(name))
            m_info.m_szDepExeName = name;
    }
    m_info.m_szDriverUpdateName = Value(m_info.m_szDriverKey, QX_VAL_DRIVERUPDATENAME);
    CSplitPath parts;
    if (!m_info.m_szDriverUpdateName.empty() && QxSplitPath(m_info.m_szDriverUpdateName, parts)) {
        const std::wstring file = QxUpperAscii(parts.name + parts.ext);
        const std::wstring folder = parts.drive + parts.dir;
        // File and folder are stored together or not at all, so a driver-update entry never has
        // its file name matched without a folder that fits.
        if (Fits(file) && Fits(folder)) {
            m_info.m_szDriverUpdateFile = file;
            m_info.m_szDriverUpdateFolder = folder;
        }
    }
}

// The lowest matching id wins and the search ends there. Without a match the id stays 0, which no
// entry can equal. The search also runs when ink ordering is off, since Build must know which
// entry to hide.
void CMenuBuilder::FindInkOrderEntry()
{
    if (m_info.m_szDepExeName.empty())
        return;
    for (unsigned id = ID_EXMENU_FIRST; id <= ID_EXMENU_LAST; ++id) {
        const std::wstring value = Value(m_info.m_szMenuKey, std::to_wstring(id));
        if (!value.empty() && Fits(value) && QxIsInkOrderValue(value, m_info.m_szDepExeName)) {
            m_info.m_nInkOrderID = id;
            return;
        }
    }
}

void CMenuBuilder::ReadSeparators()
{
    m_info.m_szSeparators = Value(m_info.m_szMenuKey, QX_VAL_SEPARATORS);
    m_info.m_fSeparatorsRead = QxParseSeparatorList(m_info.m_szSeparators, m_slots);
    if (!m_info.m_fSeparatorsRead) {
        m_inspector.AddWarning(EntryLine(m_info.m_szMenuKey, QX_VAL_SEPARATORS), "separators-too-long",
                               L"the Separators list is longer than 259 characters: the program stops building "
                               L"the menu and shows no extension entry");
        return;
    }
    // Without this exit the count below would start at 1 and record a position for an empty list,
    // which would then be reported as ignored.
    if (m_info.m_szSeparators.empty())
        return;
    // There is one piece more than there are commas: "3,5" gives 2, and "3," also gives 2, the
    // second being empty.
    size_t pieces = 1;
    for (const wchar_t c : m_info.m_szSeparators)
        pieces += c == L',' ? 1 : 0;
    // Pieces past the limit are left out of the positions and so are not reported either.
    if (pieces > static_cast<size_t>(QX_SEPARATOR_PIECES))
        pieces = QX_SEPARATOR_PIECES;
    m_info.m_separatorPositions.assign(m_slots.begin(), m_slots.begin() + static_cast<long>(pieces));
}

// Tests in a fixed order: utility call, then driver update, then plain program. A value that meets
// several tests gets the first kind, while the marker and shield flags are set independently of it
// and feed the warnings.
void CMenuBuilder::Classify(CMenuEntryInfo& entry)
{
    const std::wstring& value = entry.m_szValue;
    entry.m_fUtilityMarker = QxParseUtilityValue(value, entry.m_szLibrary, entry.m_nUtilityNumber);
    if (entry.m_fUtilityMarker) {
        const char* exportName = QxUtilityExportName(entry.m_nUtilityNumber);
        if (exportName != nullptr)
            entry.m_szExport = QxiFromUtf8(exportName);
        // Having an export is not enough: a number may have a name here and still be one that the
        // program does not call.
        entry.m_fUtilityCalled = exportName != nullptr && QxIsCalledUtility(entry.m_nUtilityNumber);
    }
    // The utility test needs a profile named by the setup data and the profile's UTILITY text.
    const bool fProfile = !m_info.m_szProfile.empty() && Fits(m_info.m_szProfile);
    bool fUtility = false;
    // The text must not be empty, because find would match an empty one in every value. When no
    // text was given, the kind is left uncertain only for a marked entry with a usable profile;
    // such an entry is classified by the remaining tests and gets a note.
    if (m_request.m_fUtilityGiven)
        fUtility =
            fProfile && !m_request.m_szUtility.empty() && value.find(m_request.m_szUtility) != std::wstring::npos;
    else
        entry.m_fKindCertain = !(fProfile && entry.m_fUtilityMarker);

    const std::wstring& updateFile = m_info.m_szDriverUpdateFile;
    // This test takes the value as written, while the shield test compares it in capitals. With
    // the update file "UPD.EXE", the value "C:\T\Upd.exe" gets the shield but is no driver update,
    // which leads to the shield-mismatch warning.
    const bool fDriverUpdate = !updateFile.empty() && value.find(updateFile) != std::wstring::npos;
    entry.m_fShield = !updateFile.empty() && Fits(value) && QxUpperValueContains(value, updateFile);

    if (fUtility) {
        entry.m_nKind = EMenuEntryKind::Utility;
    } else if (fDriverUpdate) {
        entry.m_nKind = EMenuEntryKind::DriverUpdate;
        // The folder is put in before the split, so program and parameters come from the finished
        // command.
        entry.m_szCommand = QxSubstituteFolder(value, m_info.m_szDriverUpdateFolder);
        QxSplitDriverUpdateCommand(entry.m_szCommand, entry.m_szProgram, entry.m_szParameters);
    } else {
        entry.m_nKind = EMenuEntryKind::Program;
        entry.m_fParamFile = QxSplitAtFirstBlank(value, entry.m_szProgram, entry.m_szParameters);
    }
    if (!entry.m_fKindCertain)
        entry.m_notes.push_back(L"a utility call instead if the profile's UTILITY text occurs in the value "
                                L"(give it with --utility)");
    if (entry.m_fInkOrder)
        entry.m_notes.push_back(L"the ink-order entry: shown only while HKEY_LOCAL_MACHINE\\Software\\ORVEX\\" +
                                m_info.m_szDriver + L" IO_URL exists");
    if (entry.m_fShield)
        entry.m_notes.push_back(L"drawn with the shield (when the bitmap library has its picture)");
}

void CMenuBuilder::WarnAboutEntry(const CMenuEntryInfo& entry)
{
    const unsigned line = entry.m_nLine;
    const std::wstring id = std::to_wstring(entry.m_nID);
    // The missing marker is tested first, since the utility number means nothing without it; an
    // entry gets at most one of these two warnings.
    if (entry.m_nKind == EMenuEntryKind::Utility && !entry.m_fUtilityMarker)
        m_inspector.AddWarning(line, "utility-no-marker",
                               L"entry " + id + L" is a utility call but has no \" /U\" and a number: nothing runs");
    else if (entry.m_nKind == EMenuEntryKind::Utility && !entry.m_fUtilityCalled)
        m_inspector.AddWarning(line, "utility-not-called",
                               L"entry " + id + L" asks for utility " + std::to_wstring(entry.m_nUtilityNumber) +
                                   L", which the program never calls (it calls 1, 2, 3 and 11): the entry does "
                                   L"nothing");
    if (entry.m_fShield && entry.m_nKind == EMenuEntryKind::Program)
        m_inspector.AddWarning(line, "shield-mismatch",
                               L"entry " + id +
                                   L" is drawn with the shield but started as a program: the "
                                   L"driver-update file name must appear in capitals (" +
                                   m_info.m_szDriverUpdateFile + L") to open it as the driver update");
    // "C:\Program Files\A.EXE" splits into "C:\Program" and "Files\A.EXE"; the first part has no
    // program ending, so it is reported. "C:\A.EXE /x" splits as well but raises nothing.
    if (entry.m_nKind == EMenuEntryKind::Program && entry.m_fParamFile && !LooksLikeProgram(entry.m_szProgram))
        m_inspector.AddWarning(line, "program-split-at-blank",
                               L"entry " + id + L" is split at its first blank, so the program started is " +
                                   Quoted(entry.m_szProgram) + L" and " + Quoted(entry.m_szParameters) +
                                   L" goes into the parameter file");
}

void CMenuBuilder::WarnAboutSeparators(int nShown)
{
    const unsigned line = EntryLine(m_info.m_szMenuKey, QX_VAL_SEPARATORS);
    const std::vector<int32_t>& positions = m_info.m_separatorPositions;
    if (!positions.empty() && positions[0] == 1 && nShown > 0)
        m_inspector.AddWarning(line, "separator-first",
                               L"position 1 puts a separator before the first entry, right below the separator "
                               L"that always follows the fixed items");
    // Positions are used up in list order, so the number placed is also the index of the first one
    // that was not. An empty list ends here too, which keeps the index below valid.
    if (m_info.m_nSeparatorsPlaced >= positions.size())
        return;
    const int32_t blocked = positions[m_info.m_nSeparatorsPlaced];
    std::wstring message = L"position " + std::to_wstring(blocked) + L" (piece " +
                           std::to_wstring(m_info.m_nSeparatorsPlaced + 1) + L" of the list) ";
    // With five shown entries, "2,9" stops at 9, which lies beyond the last. "3,2" stops at 2,
    // because three entries were already shown when its turn came.
    if (blocked > nShown)
        message += L"lies beyond the last of the " + std::to_wstring(nShown) + L" shown entries";
    else
        message += L"is not larger than the number of entries shown when its turn came (positions are taken in "
                   L"list order; a piece without digits reads as 0)";
    if (m_info.m_nSeparatorsPlaced + 1 < positions.size())
        message += L"; no later position takes effect";
    m_inspector.AddWarning(line, "separator-ignored", message);
}

// Looks up the records themselves instead of using Value, whose empty answer could not tell a
// number from a missing entry.
void CMenuBuilder::WarnAboutNumbers()
{
    std::vector<std::pair<std::wstring, std::wstring>> asked = {
        {m_info.m_szDriverKey, QX_VAL_MODELID},          {m_info.m_szDriverKey, QX_VAL_INSTALLPATH},
        {m_info.m_szDriverKey, QX_VAL_PROFILE},          {m_info.m_szDriverKey, QX_VAL_Q_SRUN},
        {m_info.m_szDriverKey, QX_VAL_MAPFILENAME},      {m_info.m_szDriverKey, QX_VAL_DEPEXE},
        {m_info.m_szDriverKey, QX_VAL_DRIVERUPDATENAME}, {m_info.m_szMenuKey, QX_VAL_SEPARATORS},
    };
    for (unsigned id = ID_EXMENU_FIRST; id <= ID_EXMENU_LAST; ++id)
        asked.emplace_back(m_info.m_szMenuKey, std::to_wstring(id));
    for (const auto& [keyPath, valueName] : asked) {
        const CRegPathItem* path = nullptr;
        const CRegEnterItem* entry = nullptr;
        m_inspector.GetReg().FindLookupRecords(keyPath, valueName, path, entry);
        if (entry != nullptr && entry->GetType() == QX_REG_DWORD)
            m_inspector.AddWarning(entry->GetLine(), "number-never-answered",
                                   Quoted(valueName) + L" is defined as a number, but the program asks for it as "
                                                       L"text and gets an empty answer");
    }
}

// Accepts a driver key or its menu key and gives the bare driver name for both; any other path
// gives an empty text.
std::wstring DriverFromKeyPath(std::wstring_view path)
{
    const std::wstring_view prefix = QX_REG_DRIVER_PREFIX;
    if (!QxiStartsWithNoCase(path, prefix))
        return std::wstring();
    std::wstring_view rest = path.substr(prefix.size());
    const std::wstring_view menu = std::wstring_view(QX_REG_MENU_SUFFIX);
    // Strictly longer, so that at least one character is left for the name once the suffix is cut.
    if (rest.size() > menu.size() && QxiEqualNoCase(rest.substr(rest.size() - menu.size()), menu))
        rest = rest.substr(0, rest.size() - menu.size());
    // A backslash still left means a deeper key, which names no driver of its own.
    if (rest.empty() || rest.find(L'\\') != std::wstring_view::npos)
        return std::wstring();
    return std::wstring(rest);
}

}   // namespace

std::vector<std::wstring> QxiDriverNames(const CSetupDataReg& reg)
{
    // Every driver key of a large file may name a driver of its own: the names seen are kept in a set
    // (in capitals, as they compare), so that the walk stays linear.
    std::vector<std::wstring> names;
    std::unordered_set<std::wstring> seen;
    reg.GetPathTable().ForEach([&](const CRegPathItem& path) {
        std::wstring name = DriverFromKeyPath(path.GetPath());
        // The second member of insert's result is true only for a new name, so the first spelling
        // met is the one kept: "Abc" followed by "ABC" gives just "Abc".
        if (!name.empty() && seen.insert(QxiUpperAscii(name)).second)
            names.push_back(std::move(name));
    });
    return names;
}

CMenuInfo QxiDescribeMenu(CSetupDataInspector& inspector, const CMenuRequest& request)
{
    CMenuInfo info;
    info.m_fUtilityGiven = request.m_fUtilityGiven;
    info.m_szUtility = request.m_szUtility;
    info.m_fInkOrderEnabled = request.m_fInkOrderEnabled;
    // The request's settings are copied before this, so they are present in the result even when
    // it ends early. Early results leave m_fAvailable false and carry a reason.
    if (!inspector.IsLoaded()) {
        info.m_szUnavailable = L"the program loads nothing from this file, so it shows no extension entry";
        return info;
    }
    info.m_szDriver = request.m_szDriver;
    // A name given in the request is taken as it is, without checking it against the path table.
    // Only an empty one is inferred, and only when exactly one candidate exists.
    if (info.m_szDriver.empty()) {
        const std::vector<std::wstring> names = QxiDriverNames(inspector.GetReg());
        if (names.size() != 1) {
            info.m_szUnavailable = names.empty()
                                       ? L"no REGPATH line names a driver key; give the driver name with --driver"
                                       : L"REGPATH lines name several drivers; choose one with --driver";
            return info;
        }
        info.m_szDriver = names[0];
        info.m_fDriverInferred = true;
    }
    CMenuBuilder(inspector, request, info).Build();
    // Warnings arrive in the order of the checks, so sorting has to wait until the builder is
    // done.
    inspector.SortWarnings();
    return info;
}
