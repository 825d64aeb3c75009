// Refreshing the frame's port name from the spooler, a step that several commands share.
#pragma once

class CMainFrame;

// Asks the spooler for the printer's port. True when the frame's port name is current afterwards
// (replaced by the spooler's port, or kept when the spooler knows none); false when the spooler's port
// does not fit the frame's buffer, which is then left unchanged.
bool QxRefreshPortName(CMainFrame& frame);
