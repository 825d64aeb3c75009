// One extension entry of the tray popup (ids 920..998). It does not delete its bitmap: the frame does.
#pragma once

#include <windows.h>

#include "common/QxString.h"

class CExMenuItem {
public:
    CExMenuItem() = default;
    virtual ~CExMenuItem() = default;

    UINT m_nID = 0;                          // command id; 0 until the entry is appended
    HBITMAP m_hBitmap = nullptr;             // picture from the bitmap library, or null
    wchar_t m_szMenuName[QX_MAX_PATH] = {};  // its address is the owner-drawn item's data
};
