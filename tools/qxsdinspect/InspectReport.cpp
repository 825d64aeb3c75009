/*
 * Turns the results of one inspection into a report, as text for people or as JSON. Each renderer
 * appends its sections to one string in a fixed order, from the file's header down to the menu.
 * Sections with a row per line or record write through CReportWriter, which shares that string
 * and, when the run has an output, hands it over and empties it at the end of a row. The renderers
 * return what is left in the string, so with an output set the caller still has to write that
 * remainder after the pieces.
 */
#include "InspectReport.h"

#include "InspectText.h"

namespace {

std::string U8(std::wstring_view text)
{
    return QxiToUtf8(text);
}

std::string J(std::wstring_view text)
{
    // The result brings its own quotes, so callers put none around it.
    return QxiJsonString(text);
}

std::string Bool(bool f)
{
    return f ? "true" : "false";
}

std::string TypeName(uint32_t type)
{
    // This is the same test by which JsonEntries picks the "text" or "number" key, so the two have
    // to change together.
    return type == QX_REG_SZ ? "text" : "number";
}

// Report parts written straight into the report, for the parts that have a line for each line or record of
// a large file: no text of their own on the way.
class CReportWriter {
public:
    // Output: where the report goes in pieces (see CInspectRun::m_pOutput), or null.
    CReportWriter(std::string& out, CInspectOutput* output) : m_out(out), m_pOutput(output) {}

    // Room a report is made in when it goes to an output in pieces of about this size.
    static constexpr size_t kPiece = 64 * 1024;

    // After a row: what is made so far goes to the output once it is a piece.
    void EndRow()
    {
        // The size is looked at only after a whole row, so a piece can run past kPiece by the row
        // just made; the renderers reserve twice kPiece to leave room for it. Clearing the string
        // makes offsets from Mark() stale, so a mark must not be kept across this call.
        if (m_pOutput != nullptr && m_out.size() >= kPiece) {
            m_pOutput->Write(m_out);
            m_out.clear();
        }
    }

    CReportWriter& operator<<(std::string_view ascii)
    {
        m_out += ascii;
        return *this;
    }
    CReportWriter& operator<<(char c)
    {
        m_out.push_back(c);
        return *this;
    }
    CReportWriter& Number(uint64_t n)
    {
        // The largest 64-bit number has 20 digits, so 24 places are enough. Digits are filled in
        // from the back: 405 puts '5', '0' and '4' at places 23, 22 and 21, and the three
        // characters from 21 on are appended. The loop tests at its end so that 0 still gives one
        // digit.
        char digits[24];
        size_t i = sizeof(digits);
        do {
            digits[--i] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        m_out.append(digits + i, sizeof(digits) - i);
        return *this;
    }
    CReportWriter& SignedNumber(int64_t n)
    {
        if (n < 0) {
            m_out.push_back('-');
            // The sign is removed in unsigned arithmetic because the lowest int64_t has no
            // positive counterpart and negating it would overflow. For -5 the cast gives 2^64 - 5,
            // and 0 minus that wraps round to 5.
            return Number(0 - static_cast<uint64_t>(n));
        }
        return Number(static_cast<uint64_t>(n));
    }
    CReportWriter& Utf8(std::wstring_view text)
    {
        QxiAppendUtf8(m_out, text);
        return *this;
    }
    CReportWriter& Utf8(const CInspectText& text)
    {
        // Bytes below 0x80 are their own characters and their own UTF-8.
        if (!text.m_fChars && IsAscii(text.m_bytes)) {
            m_out += text.m_bytes;
            return *this;
        }
        return Utf8(Widened(text));
    }
    CReportWriter& Json(std::wstring_view text)
    {
        QxiAppendJsonString(m_out, text);
        return *this;
    }
    CReportWriter& Json(const CInspectText& text) { return Json(Widened(text)); }
    // A record's text as the file's bytes.
    CReportWriter& Utf8Bytes(std::string_view bytes)
    {
        CInspectText text;
        text.m_bytes = bytes;
        return Utf8(text);
    }
    CReportWriter& JsonBytes(std::string_view bytes)
    {
        CInspectText text;
        text.m_bytes = bytes;
        return Json(text);
    }
    // An entry's string datum, widened into the writer's own room.
    CReportWriter& Utf8String(const CRegEnterItem& entry)
    {
        // AppendString adds to what is there, so without the clear the text of the entry before
        // would come out in front of this one.
        m_szScratch.clear();
        entry.AppendString(m_szScratch);
        return Utf8(m_szScratch);
    }
    CReportWriter& JsonString(const CRegEnterItem& entry)
    {
        m_szScratch.clear();
        entry.AppendString(m_szScratch);
        return Json(m_szScratch);
    }
    // The report up to here padded with blanks, or cut, to width characters from mark.
    CReportWriter& Column(size_t mark, size_t width)
    {
        m_out.resize(mark + width, ' ');
        return *this;
    }
    size_t Mark() const { return m_out.size(); }

private:
    static bool IsAscii(std::string_view bytes)
    {
        // The bytes are joined by OR, so the top bit survives if one byte has it: 0x41 and 0xE4
        // give 0xE5, which is not below 0x80. Empty text leaves 0 and counts as ASCII.
        unsigned char seen = 0;
        for (const char c : bytes)
            seen |= static_cast<unsigned char>(c);
        return seen < 0x80;
    }
    std::wstring_view Widened(const CInspectText& text)
    {
        // The view points either into the text itself or into m_szScratch. In the second case it
        // holds only until the scratch is next filled, so use it at once, as Utf8 and Json do.
        if (text.m_fChars)
            return text.m_chars;
        text.WidenInto(m_szScratch);
        return m_szScratch;
    }

    // Belongs to the renderer, which goes on appending to it directly, and must outlive the
    // writer.
    std::string& m_out;
    // Null keeps the whole report in m_out.
    CInspectOutput* m_pOutput;
    // Kept between rows so that widening a record can reuse room already allocated.
    std::wstring m_szScratch;
};

// ---- text ----------------------------------------------------------------------------------------

void TextHeader(const CInspectRun& run, std::string& out)
{
    // The inspector is used without a test for null here and in the other sections, so it has to
    // be set before a run is rendered.
    const CSetupDataInspector& in = *run.m_pInspector;
    out += "Setup data  " + U8(run.m_szFile) + "\n";
    if (!run.m_szInstalledDriver.empty())
        out += "Driver      " + U8(run.m_szInstalledDriver) + " (installed)\n";
    out += "Platform    " + U8(run.m_szPlatformLabel) + ", " + std::to_string(run.m_nBuildBits) + "-bit build\n";
    out += "Folders     driver " + U8(run.m_szDriverDir) + "; system " + U8(run.m_szSystemDir) + "\n";
    if (in.IsLoaded()) {
        out += "Result      loaded: " + std::to_string(in.GetReg().GetPathTable().GetCount()) + " paths, " +
               std::to_string(in.GetReg().GetEntryTable().GetCount()) + " entries\n";
    } else {
        out += "Result      NOT LOADED: the program loads nothing from this file, every lookup answers empty\n";
    }
    for (const ESetupDataNote note : in.GetFileNotes())
        out += "            - " + U8(CSetupDataInspector::DescribeNote(note)) + "\n";
}

void TextLines(const CInspectRun& run, std::string& out)
{
    const CSetupDataInspector& in = *run.m_pInspector;
    out += "\nREGPATH and REGENTER lines";
    if (in.GetSectionLine() != 0) {
        out += " ([Install] at line " + std::to_string(in.GetSectionLine());
        out += in.GetSectionEndLine() != 0 ? ", ends at line " + std::to_string(in.GetSectionEndLine()) + ")"
                                           : ", runs to the end)";
    }
    out += "\n";
    if (in.GetLines().empty())
        out += "  (none)\n";
    // The writer takes over the string with the header already in it, so the header leaves with
    // the first piece, ahead of the rows.
    CReportWriter w(out, run.m_pOutput);
    for (const CInspectLine& line : in.GetLines()) {
        // Taken anew for each row, because EndRow may have emptied the string after the last one.
        const size_t mark = w.Mark();
        (w << "  line ").Number(line.m_nLine).Column(mark, 13);
        (w << (line.m_fRegEnter ? "REGENTER  " : "REGPATH   ")).Utf8(line.m_szReason) << "\n             ";
        // The text report shows one form of a line, its value or, when it was not read, its text;
        // JsonLines gives both.
        w.Utf8(line.m_nVerdict != EInspectVerdict::NotRead ? in.LineValue(line) : in.LineText(line)) << '\n';
        w.EndRow();
    }
}

void TextTables(const CInspectRun& run, std::string& out)
{
    // Each table is walked once under its lock.
    const CSetupDataReg& reg = run.m_pInspector->GetReg();
    CReportWriter w(out, run.m_pOutput);
    out += "\nPath table (as the program holds it)\n";
    if (reg.GetPathTable().GetCount() == 0)
        out += "  (empty)\n";
    reg.GetPathTable().ForEach([&](const CRegPathItem& p) {
        (((w << "  line ").Number(p.GetLine()) << "  ").Utf8Bytes(p.GetNameBytes()) << " = ")
                .Utf8Bytes(p.GetPathBytes())
            << '\n';
        // This runs inside the walk, so a piece is written to the output while the table is still
        // locked.
        w.EndRow();
    });
    out += "\nEntry table (as the program holds it; lookups take the first match)\n";
    if (reg.GetEntryTable().GetCount() == 0)
        out += "  (empty)\n";
    reg.GetEntryTable().ForEach([&](const CRegEnterItem& e) {
        (((w << "  line ").Number(e.GetLine()) << "  ").Utf8Bytes(e.GetNameBytes()) << " \"")
                .Utf8Bytes(e.GetValueNameBytes())
            << "\" = ";
        // The type decides which accessor is used: the string is fetched only for QX_REG_SZ, the
        // number for the rest.
        if (e.GetType() == QX_REG_SZ)
            (w << '"').Utf8String(e) << "\"\n";
        else
            (w << "number ").SignedNumber(e.GetNumber()) << '\n';
        w.EndRow();
    });
}

void TextWarnings(const CInspectRun& run, std::string& out)
{
    const std::vector<CInspectWarning>& warnings = run.m_pInspector->GetWarnings();
    out += "\nWarnings (" + std::to_string(warnings.size()) + ")\n";
    CReportWriter w(out, run.m_pOutput);
    for (const CInspectWarning& warning : warnings) {
        if (warning.m_nLine == 0)
            w << "  file";
        else
            (w << "  line ").Number(warning.m_nLine);
        (w << " [" << warning.m_szCode << "] ").Utf8(warning.m_szMessage) << '\n';
        w.EndRow();
    }
}

void TextLookups(const CInspectRun& run, std::string& out)
{
    if (run.m_lookups.empty())
        return;
    out += "\nLookups\n";
    // Lookups are added without EndRow, so they stay in the string and are part of what the
    // renderer returns, as is the menu after them.
    for (const CInspectLookup& l : run.m_lookups) {
        out += "  " + U8(l.m_szKeyPath) + " : \"" + U8(l.m_szValueName) + "\"\n";
        // Real answers are put in quotes and the placeholder is not, so an answer that reads
        // (empty) can still be told from no answer.
        out += "    answer  " + (l.m_szAnswer.empty() ? std::string("(empty)") : "\"" + U8(l.m_szAnswer) + "\"") + "\n";
        out += "    why     " + U8(l.m_szExplanation) + "\n";
    }
}

void TextMenuEntry(const CMenuEntryInfo& e, std::string& out)
{
    if (e.m_fSeparatorBefore)
        out += "  ----------------------------------------  (separator)\n";
    // The head is brought to 12 characters so that the kind begins in the same column as the pad
    // of the following lines. ID 5 at position 2 gives "  5 #2" and six blanks; a longer head
    // would be cut.
    std::string head = "  " + std::to_string(e.m_nID);
    head += e.m_fShown ? " #" + std::to_string(e.m_nPosition) : " hidden";
    head.resize(12, ' ');
    // A question mark after the kind says that the kind is a guess.
    out += head + QxiKindName(e.m_nKind) + (e.m_fKindCertain ? "" : "?") + "  \"" + U8(e.m_szValue) + "\" (line " +
           std::to_string(e.m_nLine) + ")\n";
    const std::string pad = "            ";
    // The kinds are tested before m_fParamFile, so that flag decides only between the two forms of
    // a plain program start.
    if (e.m_nKind == EMenuEntryKind::Utility) {
        out += pad + "library " + U8(e.m_szLibrary);
        if (e.m_fUtilityMarker) {
            out += ", utility " + std::to_string(e.m_nUtilityNumber) + " -> " +
                   (e.m_szExport.empty() ? std::string("no export") : U8(e.m_szExport)) +
                   (e.m_fUtilityCalled ? " (called)" : " (never called)");
        }
        out += "\n";
    } else if (e.m_nKind == EMenuEntryKind::DriverUpdate) {
        out += pad + "shell open \"" + U8(e.m_szProgram) + "\" with parameters \"" + U8(e.m_szParameters) + "\"\n";
    } else if (e.m_fParamFile) {
        out += pad + "starts \"" + U8(e.m_szProgram) + "\" /FU <parameter file>, arguments \"" + U8(e.m_szParameters) +
               "\"\n";
    } else {
        out += pad + "starts \"" + U8(e.m_szProgram) + "\" without a parameter file\n";
    }
    // An entry can carry the utility marker and still be listed as another kind. While that kind
    // is a guess, the other reading is shown as well; once it is certain, this line is left out.
    if (e.m_fUtilityMarker && e.m_nKind != EMenuEntryKind::Utility && !e.m_fKindCertain)
        out += pad + "as a utility call: utility " + std::to_string(e.m_nUtilityNumber) + " -> " +
               (e.m_szExport.empty() ? std::string("no export") : U8(e.m_szExport)) +
               (e.m_fUtilityCalled ? " (called)" : " (never called)") + "\n";
    for (const std::wstring& note : e.m_notes)
        out += pad + U8(note) + "\n";
}

void TextMenu(const CInspectRun& run, std::string& out)
{
    // No menu at all leaves the section out, while a menu that is not available still gets its
    // heading and the reason.
    if (run.m_pMenu == nullptr)
        return;
    const CMenuInfo& m = *run.m_pMenu;
    out += "\nExtension menu";
    if (!m.m_szDriver.empty())
        out += " of \"" + U8(m.m_szDriver) + "\"" + (m.m_fDriverInferred ? " (the driver the REGPATH lines name)" : "");
    out += "\n";
    if (!m.m_fAvailable) {
        out += "  " + U8(m.m_szUnavailable) + "\n";
        return;
    }
    out += "  menu key      " + U8(m.m_szMenuKey) + "\n";
    out += "  Profile       " + (m.m_szProfile.empty() ? std::string("(none: no utility calls)") : U8(m.m_szProfile)) +
           "\n";
    out += "  UTILITY       " +
           (m.m_fUtilityGiven ? "\"" + U8(m.m_szUtility) + "\""
                              : std::string("not given (--utility): utility calls are guessed from \" /U\"")) +
           "\n";
    // The brackets around each choice are needed, as + binds tighter than ?: and would pull the
    // label into the condition. An ink-order ID of 0 means that there is no such entry, and
    // nothing is added after the name.
    out += "  DepExe        " +
           (m.m_szDepExeName.empty() ? std::string("(none: no ink-order entry)") : U8(m.m_szDepExeName)) +
           (m.m_nInkOrderID != 0
                ? ", ink-order entry " + std::to_string(m.m_nInkOrderID) +
                      (m.m_fInkOrderEnabled ? " (ink ordering assumed enabled)" : " (hidden: --no-ink-order)")
                : std::string()) +
           "\n";
    // Inside the brackets the folder belongs to the second choice only, so "(none)" stands without
    // one.
    out += "  DriverUpdate  " +
           (m.m_szDriverUpdateFile.empty() ? std::string("(none)")
                                           : U8(m.m_szDriverUpdateFile) + " in " + U8(m.m_szDriverUpdateFolder)) +
           "\n";
    out += "  Separators    " + (m.m_szSeparators.empty() ? std::string("(none)") : "\"" + U8(m.m_szSeparators) + "\"");
    // The section goes on after this remark, and the entries in m_entries are still listed.
    if (!m.m_fSeparatorsRead)
        out += " too long: the program stops here and shows no extension entry";
    out += "\n  (every entry is assumed to have a name in the resource library; an entry without one is not\n"
           "   shown and the entries after it move up a position)\n";
    out += "  ----------------------------------------  (separator below the fixed items)\n";
    if (m.m_entries.empty())
        out += "  (no extension entry)\n";
    for (const CMenuEntryInfo& e : m.m_entries)
        TextMenuEntry(e, out);
}

// ---- JSON ----------------------------------------------------------------------------------------

void JsonLines(const CSetupDataInspector& in, CReportWriter& w)
{
    // The separator is written in front of each item, not after it: the row before may already
    // have gone to the output, so a trailing comma could not be taken back. Two rows give "[",
    // newline, row, comma, newline, row, newline, "  ]"; with no rows the result is "[]". The
    // other row lists below are built the same way.
    w << '[';
    bool first = true;
    for (const CInspectLine& l : in.GetLines()) {
        w << (first ? "\n" : ",\n");
        first = false;
        (w << "    {\"line\": ").Number(l.m_nLine);
        w << ", \"key\": " << (l.m_fRegEnter ? "\"REGENTER\"" : "\"REGPATH\"") << ", \"verdict\": \""
          << QxiVerdictName(l.m_nVerdict) << "\", \"reason\": ";
        ((w.Json(l.m_szReason) << ", \"value\": ").Json(in.LineValue(l)) << ", \"text\": ").Json(in.LineText(l));
        // The key is there for replaced lines only, so a script has to treat it as optional.
        if (l.m_nVerdict == EInspectVerdict::Replaced)
            (w << ", \"replacedBy\": ").Number(l.m_nOtherLine);
        w << '}';
        w.EndRow();
    }
    w << (first ? "]" : "\n  ]");
}

void JsonPaths(const CSetupDataReg& reg, CReportWriter& w)
{
    w << '[';
    // Captured by reference, so the change made for the first record is seen by the following
    // ones.
    bool first = true;
    reg.GetPathTable().ForEach([&](const CRegPathItem& p) {
        (w << (first ? "\n" : ",\n") << "    {\"line\": ").Number(p.GetLine());
        ((w << ", \"name\": ").JsonBytes(p.GetNameBytes()) << ", \"path\": ").JsonBytes(p.GetPathBytes()) << '}';
        first = false;
        w.EndRow();
    });
    w << (first ? "]" : "\n  ]");
}

void JsonEntries(const CSetupDataReg& reg, CReportWriter& w)
{
    w << '[';
    bool first = true;
    reg.GetEntryTable().ForEach([&](const CRegEnterItem& e) {
        (w << (first ? "\n" : ",\n") << "    {\"line\": ").Number(e.GetLine());
        ((w << ", \"name\": ").JsonBytes(e.GetNameBytes()) << ", \"valueName\": ").JsonBytes(e.GetValueNameBytes());
        w << ", \"type\": \"" << TypeName(e.GetType()) << "\", ";
        // The key follows the type, and a number goes out bare: "type": "number", "number": -1. A
        // script should read the type first.
        if (e.GetType() == QX_REG_SZ)
            (w << "\"text\": ").JsonString(e);
        else
            (w << "\"number\": ").SignedNumber(e.GetNumber());
        w << '}';
        first = false;
        w.EndRow();
    });
    w << (first ? "]" : "\n  ]");
}

void JsonWarnings(const CSetupDataInspector& in, CReportWriter& w)
{
    w << '[';
    bool first = true;
    // A warning about the whole file keeps its line as 0 here, where the text report writes
    // "file".
    for (const CInspectWarning& warning : in.GetWarnings()) {
        (w << (first ? "\n" : ",\n") << "    {\"line\": ").Number(warning.m_nLine);
        (w << ", \"code\": \"" << warning.m_szCode << "\", \"message\": ").Json(warning.m_szMessage) << '}';
        first = false;
        w.EndRow();
    }
    w << (first ? "]" : "\n  ]");
}

std::string JsonLookup(const CInspectLookup& l)
{
    return "{\"keyPath\": " + J(l.m_szKeyPath) + ", \"valueName\": " + J(l.m_szValueName) +
           ", \"answer\": " + J(l.m_szAnswer) + ", \"pathLine\": " + std::to_string(l.m_nPathLine) +
           ", \"pathName\": " + J(l.m_szPathName) + ", \"entryLine\": " + std::to_string(l.m_nEntryLine) +
           ", \"why\": " + J(l.m_szExplanation) + "}";
}

std::string JsonMenuEntry(const CMenuEntryInfo& e)
{
    std::string out = "{\"id\": " + std::to_string(e.m_nID) + ", \"value\": " + J(e.m_szValue) +
                      ", \"line\": " + std::to_string(e.m_nLine) + ", \"shown\": " + Bool(e.m_fShown) +
                      ", \"position\": " + std::to_string(e.m_nPosition) +
                      ", \"separatorBefore\": " + Bool(e.m_fSeparatorBefore) + ", \"kind\": \"" +
                      QxiKindName(e.m_nKind) + "\", \"kindCertain\": " + Bool(e.m_fKindCertain) +
                      ", \"inkOrder\": " + Bool(e.m_fInkOrder) + ", \"shield\": " + Bool(e.m_fShield);
    // This depends on the marker and not on the kind, so an entry listed as a program can have a
    // "utility" object beside its "program" key.
    if (e.m_fUtilityMarker)
        out += ", \"utility\": {\"library\": " + J(e.m_szLibrary) +
               ", \"number\": " + std::to_string(e.m_nUtilityNumber) + ", \"export\": " + J(e.m_szExport) +
               ", \"called\": " + Bool(e.m_fUtilityCalled) + "}";
    if (e.m_nKind == EMenuEntryKind::DriverUpdate)
        out += ", \"command\": " + J(e.m_szCommand) + ", \"program\": " + J(e.m_szProgram) +
               ", \"parameters\": " + J(e.m_szParameters);
    // The same field, m_szParameters, is called "arguments" here and "parameters" for a driver
    // update, so a script has to look at the kind first.
    if (e.m_nKind == EMenuEntryKind::Program)
        out += ", \"program\": " + J(e.m_szProgram) + ", \"arguments\": " + J(e.m_szParameters) +
               ", \"parameterFile\": " + Bool(e.m_fParamFile);
    std::string notes = "[";
    for (size_t i = 0; i < e.m_notes.size(); ++i)
        notes += (i ? ", " : "") + J(e.m_notes[i]);
    return out + ", \"notes\": " + notes + "]}";
}

std::string JsonMenu(const CMenuInfo& m)
{
    std::string out = "{\"available\": " + Bool(m.m_fAvailable);
    // The object is closed here with the reason alone; the other keys exist only when "available"
    // is true.
    if (!m.m_fAvailable)
        return out + ", \"why\": " + J(m.m_szUnavailable) + "}";
    // A utility that was not given becomes null, which a script can tell from one given as an
    // empty string.
    out += ", \"driver\": " + J(m.m_szDriver) + ", \"driverInferred\": " + Bool(m.m_fDriverInferred) +
           ", \"menuKey\": " + J(m.m_szMenuKey) + ", \"driverKey\": " + J(m.m_szDriverKey) +
           ", \"modelId\": " + J(m.m_szModelID) + ", \"profile\": " + J(m.m_szProfile) +
           ", \"utility\": " + (m.m_fUtilityGiven ? J(m.m_szUtility) : std::string("null")) +
           ", \"depExe\": " + J(m.m_szDepExeName) + ", \"inkOrderId\": " + std::to_string(m.m_nInkOrderID) +
           ", \"inkOrderEnabled\": " + Bool(m.m_fInkOrderEnabled) +
           ", \"driverUpdateFile\": " + J(m.m_szDriverUpdateFile) +
           ", \"driverUpdateFolder\": " + J(m.m_szDriverUpdateFolder) + ", \"separators\": " + J(m.m_szSeparators) +
           ", \"separatorsRead\": " + Bool(m.m_fSeparatorsRead) + ", \"separatorPositions\": [";
    for (size_t i = 0; i < m.m_separatorPositions.size(); ++i)
        out += (i ? ", " : "") + std::to_string(m.m_separatorPositions[i]);
    out += "], \"separatorsPlaced\": " + std::to_string(m.m_nSeparatorsPlaced) + ", \"entries\": [";
    // The std::string is needed: without it two character pointers would be added, which does not
    // compile.
    for (size_t i = 0; i < m.m_entries.size(); ++i)
        out += std::string(i ? ",\n" : "\n") + "    " + JsonMenuEntry(m.m_entries[i]);
    return out + (m.m_entries.empty() ? "]}" : "\n  ]}");
}

}   // namespace

const char* QxiVerdictName(EInspectVerdict verdict)
{
    // There is no default case, so a compiler can warn when a new verdict is left out; the empty
    // string below is for a value outside the enumeration. The names go into the JSON, so changing
    // one changes what scripts have to match.
    switch (verdict) {
    case EInspectVerdict::Accepted:
        return "accepted";
    case EInspectVerdict::Dropped:
        return "dropped";
    case EInspectVerdict::Replaced:
        return "replaced";
    case EInspectVerdict::NotRead:
        return "not read";
    }
    return "";
}

const char* QxiKindName(EMenuEntryKind kind)
{
    // Both reports use these names, the text one with a question mark after a guessed kind.
    switch (kind) {
    case EMenuEntryKind::Utility:
        return "utility";
    case EMenuEntryKind::DriverUpdate:
        return "driver-update";
    case EMenuEntryKind::Program:
        return "program";
    }
    return "";
}

std::string QxiRenderText(const CInspectRun& run)
{
    // About two report lines of up to 100 bytes per line looked at, and one per table record: room once,
    // instead of growing copy by copy (room never written costs no memory); a piece and its last row when
    // the report goes out in pieces.
    const CSetupDataInspector& in = *run.m_pInspector;
    std::string out;
    // This is an estimate and no limit, as the string grows if it falls short. For 1000 lines and
    // 300 records it comes to 4096 + 200000 + 30000 = 234096 bytes; with an output it is 131072
    // whatever the size of the file.
    out.reserve(run.m_pOutput != nullptr
                    ? 2 * CReportWriter::kPiece
                    : 4096 + 200 * in.GetLines().size() +
                          100 * (in.GetReg().GetPathTable().GetCount() + in.GetReg().GetEntryTable().GetCount()));
    TextHeader(run, out);
    TextLines(run, out);
    TextTables(run, out);
    TextWarnings(run, out);
    TextLookups(run, out);
    TextMenu(run, out);
    return out;
}

std::string QxiRenderJson(const CInspectRun& run)
{
    // As for the text: room once for a line of each kind per line and record (room never written costs no
    // memory).
    const CSetupDataInspector& in = *run.m_pInspector;
    std::string out;
    out.reserve(run.m_pOutput != nullptr
                    ? 2 * CReportWriter::kPiece
                    : 4096 + 400 * in.GetLines().size() + 200 * in.GetWarnings().size() +
                          200 * (in.GetReg().GetPathTable().GetCount() + in.GetReg().GetEntryTable().GetCount()));
    out += "{\n  \"file\": " + J(run.m_szFile) + ",\n";
    // An optional key: its comma can follow it because "platform" comes next in each case.
    if (!run.m_szInstalledDriver.empty())
        out += "  \"installedDriver\": " + J(run.m_szInstalledDriver) + ",\n";
    out += "  \"platform\": {\"name\": " + J(run.m_szPlatformName) + ", \"label\": " + J(run.m_szPlatformLabel) +
           ", \"build\": " + std::to_string(run.m_nBuildBits) + ", \"driverDir\": " + J(run.m_szDriverDir) +
           ", \"systemDir\": " + J(run.m_szSystemDir) + "},\n";
    out += "  \"loaded\": " + Bool(in.IsLoaded()) + ",\n  \"fileNotes\": [";
    for (size_t i = 0; i < in.GetFileNotes().size(); ++i)
        out += (i ? ", " : "") + J(CSetupDataInspector::DescribeNote(in.GetFileNotes()[i]));
    // Both numbers go out as they are, with 0 where the text report leaves the section out or says
    // that it runs to the end.
    out += "],\n  \"installSection\": {\"line\": " + std::to_string(in.GetSectionLine()) +
           ", \"endLine\": " + std::to_string(in.GetSectionEndLine()) + "},\n";
    // The writer holds a reference to out, so keys added directly and rows added through w fall in
    // the right order with nothing to flush between them.
    CReportWriter w(out, run.m_pOutput);
    out += "  \"lines\": ";
    JsonLines(in, w);
    out += ",\n  \"paths\": ";
    JsonPaths(in.GetReg(), w);
    out += ",\n  \"entries\": ";
    JsonEntries(in.GetReg(), w);
    out += ",\n  \"warnings\": ";
    JsonWarnings(in, w);
    out += ",\n";
    out += "  \"lookups\": [";
    for (size_t i = 0; i < run.m_lookups.size(); ++i)
        out += std::string(i ? ",\n" : "\n") + "    " + JsonLookup(run.m_lookups[i]);
    out += run.m_lookups.empty() ? "]" : "\n  ]";
    // The comma stands in front of this last, optional member, so the object is also valid JSON
    // when there is no menu.
    if (run.m_pMenu != nullptr)
        out += ",\n  \"menu\": " + JsonMenu(*run.m_pMenu);
    return out + "\n}\n";
}
