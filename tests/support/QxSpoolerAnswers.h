// Chosen answers of the spooler for the printer checks of settings/PrinterPresence_win.h, for failures a
// test machine's spooler cannot give (one that does not answer, refuses access, or still lists a
// printer it cannot open, or one that does not answer for a long time). While an object lives, opening a printer named in it fails with the error
// chosen for that name; every other printer is opened by the real spooler. The list of printers is
// the real one plus the names chosen to stay listed, or cannot be read at all; the list of installed
// drivers is the real one, or cannot be read at all.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One failure answer of the spooler for a printer: the open's error, whether the list of printers
// still holds the name, and the list's own error (ERROR_SUCCESS: it can be read). fGone: whether this
// answer proves the printer gone.
struct CSpoolerFailure {
    const char* what;
    DWORD dwOpenError;
    bool fListed;
    DWORD dwListError;
    bool fGone;
};
// The failure answers every printer check is tested with; only the first proves a printer gone.
const std::vector<CSpoolerFailure>& QxSpoolerFailures();

class CSpoolerAnswers {
public:
    CSpoolerAnswers();
    ~CSpoolerAnswers();   // the real spooler answers again
    CSpoolerAnswers(const CSpoolerAnswers&) = delete;
    CSpoolerAnswers& operator=(const CSpoolerAnswers&) = delete;

    // Opening name (case ignored) fails with dwError; the list of printers holds it exactly when fListed.
    void FailOpen(const std::wstring& name, DWORD dwError, bool fListed = false);
    // The spooler answers the first nAnswered opens of the name (counted since the object was made),
    // then fails every later one, and the lists of printers and of drivers, with dwError: it stopped in
    // the middle of the work.
    void StopAnswering(const std::wstring& name, int nAnswered, DWORD dwError);
    // The answer of one row of QxSpoolerFailures for the name (and for the list).
    void Fail(const std::wstring& name, const CSpoolerFailure& failure);
    // The name opens through the real spooler again.
    void Answer(const std::wstring& name);
    // The list of printers cannot be read (dwError), or can again (ERROR_SUCCESS).
    void FailList(DWORD dwError);
    // The list of installed drivers cannot be read (dwError), or can again (ERROR_SUCCESS).
    void FailDriverList(DWORD dwError);
    // How often the open was asked for the name (case ignored) since the object was made.
    int OpenCount(const std::wstring& name) const;
    // The next open of the name does not answer, as the open of a connection whose server cannot be
    // reached: it waits until Release(name), the object's end, or dwMs pass, then answers as chosen
    // for the name otherwise. Later opens answer at once.
    void BlockNextOpen(const std::wstring& name, DWORD dwMs = INFINITE);
    void Release(const std::wstring& name);
    // How many opens of the name wait right now.
    int WaitingCount(const std::wstring& name) const;
};
