# Files of the start-up subsystem are registered here (WinMain.cpp is the executable's own).
