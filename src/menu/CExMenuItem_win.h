// One extension entry of the tray popup (ids 920..998). Its bitmap is held by its owner type; the frame's
// destructor deletes every bitmap before the records go.
#pragma once

#include <windows.h>

#include "common/QxHandles_win.h"
#include "common/QxString.h"

class CExMenuItem {
public:
    CExMenuItem() = default;
    virtual ~CExMenuItem() = default;
    CExMenuItem(const CExMenuItem&) = delete;
    CExMenuItem& operator=(const CExMenuItem&) = delete;
    CExMenuItem(CExMenuItem&&) = default;
    CExMenuItem& operator=(CExMenuItem&&) = default;

    UINT m_nID = 0;                           // command id; 0 until the entry is appended
    CGdiObject m_hBitmap;                     // picture from the bitmap library, or none
    wchar_t m_szMenuName[QX_MAX_PATH] = {};   // its address is the owner-drawn item's data
    // Whether the entry is the driver-update entry, remembered when the menu is built so that drawing
    // does not read the setup data again: 1 yes, 0 no, -1 not known yet.
    int m_nDriverUpdate = -1;
};
