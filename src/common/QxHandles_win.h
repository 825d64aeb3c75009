// Small non-copyable owners for Windows handles. Each closes its handle exactly once; moves transfer
// ownership. Classes that the design makes owners themselves (CRegKeyHandle, CPrinterHandle,
// CTempParamFile) are not wrapped again. Which owner holds what:
//   real registry          CUniqueRegKey (a key opened and closed with the plain calls); CRegKeyHandle
//                          (common/CRegKeyHandle_win.h) where its value helpers are wanted
//   redirected registry    CRedirectRegKey (regredirect/RegRedirect_win.h): the driver's keys, opened and
//                          closed through the helper library while redirection is on
//   printers               CPrinterHandle (common/CPrinterHandle_win.h), the only printer owner
//   kernel objects         CKernelHandle (files, mappings, semaphores, threads, processes); CMappedView
//                          for a view of a mapping; CFindHandle for a file search; CTempParamFile
//                          (launch/CTempParamFile_win.h) for the parameter file with its path and content
//   libraries              CModuleHandle
//   GDI                    CGdiObject (bitmaps, brushes, fonts), CDcHandle (memory DCs), CDcSelect
//   USER                   CMenuHandle, CIconHandle
#pragma once

#include <windows.h>

#include <utility>

// Generic owner: Traits supplies the handle type, the "none" test and the close call.
template <class Traits>
class CUniqueHandle {
public:
    using Handle = typename Traits::Handle;

    CUniqueHandle() noexcept = default;
    explicit CUniqueHandle(Handle h) noexcept : m_h(h) {}
    ~CUniqueHandle() { Reset(); }

    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_h(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const noexcept { return m_h; }
    bool IsValid() const noexcept { return !Traits::IsNone(m_h); }
    explicit operator bool() const noexcept { return IsValid(); }

    // Closes the held handle (if any) and takes h.
    void Reset(Handle h = Traits::None()) noexcept
    {
        if (!Traits::IsNone(m_h))
            Traits::Close(m_h);
        m_h = h;
    }
    // Gives the handle up without closing it.
    Handle Release() noexcept { return std::exchange(m_h, Traits::None()); }
    // Address for APIs that return a handle through an out argument; closes any held handle first.
    Handle* Put() noexcept
    {
        Reset();
        return &m_h;
    }

private:
    Handle m_h = Traits::None();
};

struct QxKernelTraits {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    // Both null and INVALID_HANDLE_VALUE mean "no handle".
    static bool IsNone(Handle h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::CloseHandle(h); }
};
struct QxRegKeyTraits {
    using Handle = HKEY;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::RegCloseKey(h); }
};
struct QxMenuTraits {
    using Handle = HMENU;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::DestroyMenu(h); }
};
struct QxIconTraits {
    using Handle = HICON;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::DestroyIcon(h); }
};
struct QxGdiTraits {
    using Handle = HGDIOBJ;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::DeleteObject(h); }
};
struct QxDcTraits {
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::DeleteDC(h); }
};
struct QxModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::FreeLibrary(h); }
};
struct QxViewTraits {
    using Handle = void*;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle h) { return h == nullptr; }
    static void Close(Handle h) { ::UnmapViewOfFile(h); }
};
struct QxFindTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static bool IsNone(Handle h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::FindClose(h); }
};

using CKernelHandle = CUniqueHandle<QxKernelTraits>;
using CUniqueRegKey = CUniqueHandle<QxRegKeyTraits>;
using CMenuHandle = CUniqueHandle<QxMenuTraits>;
using CIconHandle = CUniqueHandle<QxIconTraits>;
using CGdiObject = CUniqueHandle<QxGdiTraits>;
using CDcHandle = CUniqueHandle<QxDcTraits>;
using CModuleHandle = CUniqueHandle<QxModuleTraits>;
using CMappedView = CUniqueHandle<QxViewTraits>;
using CFindHandle = CUniqueHandle<QxFindTraits>;

// Selects an object into a device context and restores the previous one when it goes out of scope.
class CDcSelect {
public:
    CDcSelect(HDC hdc, HGDIOBJ obj) noexcept : m_hdc(hdc), m_old(::SelectObject(hdc, obj)) {}
    ~CDcSelect()
    {
        if (m_old != nullptr && m_old != HGDI_ERROR)
            ::SelectObject(m_hdc, m_old);
    }
    CDcSelect(const CDcSelect&) = delete;
    CDcSelect& operator=(const CDcSelect&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_old;
};

// True when FindFirstFileW finds something at the path (a file or a directory).
inline bool QxPathExists(const wchar_t* path)
{
    if (path == nullptr || path[0] == L'\0')
        return false;
    WIN32_FIND_DATAW data;
    CFindHandle find(::FindFirstFileW(path, &data));
    return find.IsValid();
}
