// Command-line options of the program and of the parameter files it reads and writes.
// The tokenizer and the option table are portable (CTrayCmdInfo.cpp); following a parameter file,
// deleting one, and completing the printer identity use the system (CTrayCmdInfo_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CRegKeyHandle;

// Cuts a command text into options: "/" name [decimal length] [blank "quoted value"].
class CTrayCmdTokenizer {
public:
    // Option names are read into a buffer of this many characters (longer names are cut).
    static constexpr int kNameBufferChars = 80;

    CTrayCmdTokenizer() = default;
    virtual ~CTrayCmdTokenizer() = default;

    // Value length of option number index (from 0); fills name and value. -1 when there is no such
    // option or its name or value does not fit; both outputs are then empty.
    int GetToken(int index, wchar_t* pszName, int cchName, wchar_t* pszValue, int cchValue) const;

    std::wstring m_strCmdLine;

protected:
    // Scan state between two options, so that a caller walking every option in order does not
    // re-scan the text from its start for each one. GetToken(index) is NextToken called index + 1
    // times on a fresh cursor.
    struct CCursor {
        size_t nPos = 0;        // next character to look at
        int fOutside = 1;       // 1 outside double quotes
        uint64_t nLength = 0;   // declared length of the most recent option (0: plain form)
    };
    // The same contract as GetToken for the next option after the cursor, which moves past it.
    int NextToken(CCursor& cursor, wchar_t* pszName, int cchName, wchar_t* pszValue, int cchValue) const;
};

// Values of CTrayCmdInfo::m_IconFrom: no /EF, /EF "HKCU" (the user's Run entry), /EF "HKLM" (the machine's).
constexpr int QX_ICONFROM_NONE = 0;
constexpr int QX_ICONFROM_HKCU = 1;
constexpr int QX_ICONFROM_HKLM = 2;

class CTrayCmdInfo : public CTrayCmdTokenizer {
public:
    // All fields at their defaults, empty text, nothing parsed.
    CTrayCmdInfo();
    // All fields at their defaults, then ParseCommandLine() on cmdLine (its result is ignored).
    explicit CTrayCmdInfo(const std::wstring& cmdLine);
    ~CTrayCmdInfo() override = default;

    // Every field back to its default (the text is kept).
    void Reset();
    // Stores one option by the option table; unknown names are ignored.
    void ParseParam(const wchar_t* pszName, const wchar_t* pszValue);
    // 1, or 0 when a named parameter file cannot be used.
    int ParseCommandLine();
    // 1 when driver and port names are known afterwards, 0 otherwise (asks the spooler).
    int CompleteDriverAndPort();
    // 1 when a model ID is known afterwards, 0 otherwise (asks the setup data).
    int CompleteModelID();
    // Nonzero when a file was deleted (at path, else in the temporary directory).
    int DeleteParamFile(const std::wstring& path);
    // Deletes the parameter file that a start-up value of this program names, only when it is one: a
    // full path, or a bare name in the temporary directory (never the current folder), of a file that
    // reads as a parameter file (a disk file of at most QX_MAX_PARAM_FILE_BYTES) and holds at least one
    // option. Any other file named after /F is someone's document and stays. Nonzero when deleted.
    static int DeleteParamFileOfRunValue(const std::wstring& path);

    // Stores every option of m_strCmdLine through ParseParam, stopping at the first one GetToken
    // rejects. With fTakeParamFile, a /FU value goes to m_szParamFile and the result is 1 when the
    // text named a parameter file; without it /FU is ignored and the result is 0. Portable: no file
    // is touched. pnTableOptions, when given, receives how many of the options are in the option
    // table (a nested /FU does not count).
    int ParseOptions(int fTakeParamFile, int* pnTableOptions = nullptr);

    std::wstring m_szTempDir;
    int m_fRemove = 0;
    int m_fS = 0;
    int m_fPref = 0;
    int m_fC = 0;
    int m_fU = 0;
    std::wstring m_szPrinterName;
    std::wstring m_szDriverName;
    std::wstring m_szPortName;
    std::wstring m_szModelID;
    std::wstring m_szParamFile;
    std::wstring m_szJ;
    std::wstring m_szQXM;
    int m_fIconInstall = 0;
    int m_IconFrom = QX_ICONFROM_NONE;   // which start-up entry started the process (/EF)
    int m_fSPL = 0;
    int m_nHWND = 0;
    int m_fDP = 0;
    int m_fA = 0;
    std::wstring m_szT;
    std::wstring m_szL;
    std::wstring m_szN;
    std::wstring m_szIC;
    int m_fPPOP = 0;
    std::wstring m_szX;
    std::wstring m_szPS;
    int m_fBSR = 0;
    std::wstring m_szRP;
    int m_fTD = 0;
    // 1 once the /FU file was read and held an option: only then may it be deleted as ours.
    int m_fParamFileRead = 0;

    // The name of the value in the Run key of the start origin (QX_ICONFROM_HKCU: the user's,
    // QX_ICONFROM_HKLM: the machine's, both registry views) whose command's /FU argument is the whole
    // path paramFile (case ignored); false when there is none.
    static bool FindRunValueOfParamFile(int nIconFrom, const std::wstring& paramFile, std::wstring& valueName);
    // The same in an open Run key: the first value whose command names paramFile and, when pfnAccept
    // is given, that it accepts. Every value is walked to the end: values of other programs that are
    // long, not text or unreadable are passed over, never taken for the end.
    static bool FindValueNamingParamFile(CRegKeyHandle& key, const std::wstring& paramFile, std::wstring& valueName,
                                         bool (*pfnAccept)(const std::wstring& command) = nullptr);

private:
    // Reads the parameter file named by m_szParamFile (at its path, else in the temporary directory)
    // and stores its options; 0 when neither can be read.
    int FollowParamFile();
    // For a start from a start-up entry whose parameter file is gone: the printer named by the value
    // that names the file. 1 when the printer name was taken.
    int TakePrinterFromRunValue();
};
