// COM for the user's side of the program: the shell that opens the driver update, the stock icons of
// the popup, and the utility libraries that commands run in this process. Bringing the icon up needs
// none of it. At a logon every instance starts at the same moment, and COM (its libraries and the
// apartment's window) costs each of them processor time and server round trips before its icon, so
// it waits until the user first reaches the icon (docs/performance-logon.md).
#pragma once

// Initialises COM on the calling thread (apartment-threaded, no OLE1/DDE), once per thread: later calls
// do nothing. 1 when COM is in place, 0 when it could not be had (logged; the caller goes on without it).
int QxEnsureCom();

// Undoes the initialisation when this thread made it.
void QxReleaseCom();
