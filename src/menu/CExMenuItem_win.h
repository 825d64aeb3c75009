// One extension entry of the tray popup (ids 920..998). Its bitmap is held by its owner type; the frame's
// destructor deletes every bitmap before the records go.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cwchar>
#include <utility>

#include "common/QxHandles_win.h"
#include "common/QxString.h"

class CExMenuItem {
public:
    CExMenuItem() = default;
    virtual ~CExMenuItem() = default;
    CExMenuItem(const CExMenuItem&) = delete;
    CExMenuItem& operator=(const CExMenuItem&) = delete;
    CExMenuItem(CExMenuItem&& other) noexcept { *this = std::move(other); }
    CExMenuItem& operator=(CExMenuItem&& other) noexcept
    {
        if (this != &other) {
            m_nID = other.m_nID;
            m_hBitmap = std::move(other.m_hBitmap);
            std::wmemcpy(m_szMenuName, other.m_szMenuName, QX_MAX_PATH);
            m_nDriverUpdate = other.m_nDriverUpdate;
            // The header names this record's own copy of the name, never the other record's.
            m_MsaaInfo = other.m_MsaaInfo;
            if (m_MsaaInfo.pszWText != nullptr)
                m_MsaaInfo.pszWText = m_szMenuName;
        }
        return *this;
    }

    UINT m_nID = 0;                           // command id; 0 until the entry is appended
    CGdiObject m_hBitmap;                     // picture from the bitmap library, or none
    wchar_t m_szMenuName[QX_MAX_PATH] = {};   // name from the resource library
    // Whether the entry is the driver-update entry, remembered when the menu is built so that drawing
    // does not read the setup data again: 1 yes, 0 no, -1 not known yet.
    int m_nDriverUpdate = -1;
    // The owner-drawn item's data: the header by which assistive technology (screen readers) finds the
    // name of an item whose text the system does not know. Filled when the entry is appended.
    MSAAMENUINFO m_MsaaInfo = {};
};
