// Where the system keeps its settings: every registry path and value name, in one place.
#pragma once

// HKCU
constexpr const wchar_t* QX_REG_KVZ3 = L"SOFTWARE\\ORVEX\\KVZ3";   // holds the log switch
constexpr const wchar_t* QX_REG_LOG_SWITCH = L"Q_SIC";             // this program's log switch (common/DebugLog.h)
constexpr const wchar_t* QX_REG_RUN = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* QX_REG_KVZDATA = L"Software\\ORVEX\\KVZ3\\KVZData";
constexpr const wchar_t* QX_REG_QXLTARGET = L"Software\\ORVEX\\KVZ3\\KVZData\\QXLTarget";   // printer names
constexpr const wchar_t* QX_REG_QXNTARGET = L"Software\\ORVEX\\KVZ3\\KVZData\\QXNTarget";   // port names
constexpr const wchar_t* QX_VAL_NAME = L"Name";
constexpr const wchar_t* QX_VAL_SETTING = L"Setting";
constexpr const wchar_t* QX_VAL_TIMER = L"Timer";
constexpr const wchar_t* QX_VAL_TRAYICONSELECTED = L"TrayIconSelected";
constexpr const wchar_t* QX_VAL_TRAYICONENABLE = L"TrayIconEnable";

// HKLM, and the same paths in the setup data
constexpr const wchar_t* QX_REG_DRIVER_PREFIX = L"Software\\ORVEX\\KVZ3\\Driver\\";   // + driver name
constexpr const wchar_t* QX_REG_MENU_SUFFIX = L"\\Menu";
constexpr const wchar_t* QX_REG_PROFILE = L"Software\\ORVEX\\KVZ3\\Profile";     // value: model ID
constexpr const wchar_t* QX_REG_IO_URL_FORMAT = L"Software\\ORVEX\\%s IO_URL";   // driver name

// Driver-key values (setup data)
constexpr const wchar_t* QX_VAL_MODELID = L"ModelID";
constexpr const wchar_t* QX_VAL_INSTALLPATH = L"InstallPath";
constexpr const wchar_t* QX_VAL_PROFILE = L"Profile";
constexpr const wchar_t* QX_VAL_Q_SRUN = L"Q_SRUN";
constexpr const wchar_t* QX_VAL_MAPFILENAME = L"MapFileName";
constexpr const wchar_t* QX_VAL_DEPEXE = L"DepExe";
constexpr const wchar_t* QX_VAL_DRIVERUPDATENAME = L"DriverUpdateName";
constexpr const wchar_t* QX_VAL_SEPARATORS = L"Separators";
constexpr const wchar_t* QX_DEFAULT_MONITOR_EXE = L"Q_S20RN1.EXE";

// Profile (INI) keys
constexpr const wchar_t* QX_INI_TRAYICONENDTIME = L"TrayIconEndTime";
constexpr const wchar_t* QX_INI_PRNDLL = L"PrnDll";
constexpr const wchar_t* QX_INI_BMPDLL = L"BmpDll";
constexpr const wchar_t* QX_INI_RESDLL = L"ResDll";
constexpr const wchar_t* QX_INI_UTILITY = L"UTILITY";
constexpr const wchar_t* QX_INI_LANGUAGE = L"Language";

// Spooler printer data
constexpr const wchar_t* QX_PRNDATA_KVZSETTING = L"KVZSetting";

// Driver data file (INI): section and keys
constexpr const wchar_t* QX_DATAFILE_SECTION = L"User Mode Printer Driver Information";
constexpr const wchar_t* QX_DATAFILE_SETUPDATA_KEY = L"SADatI";
constexpr const wchar_t* QX_DATAFILE_HELPERLIB_KEY = L"QXAUDF01";
constexpr const wchar_t* QX_DEFAULT_HELPER_LIB = L"Q_DAUDF1.DLL";
