/*
 * Shows a list of text lines in a plain window and blocks until that window is gone.
 * KitExitDelayMs decides first whether a window is wanted and for how long; KitShowInfoWindow then
 * creates it and runs the message loop, while InfoWndProc paints the lines. The timer, the user
 * and an outside WM_CLOSE all end the same way: the window is destroyed, WM_DESTROY posts the quit
 * message and the loop returns.
 */
#include "KitInfoWindow.h"

#include "KitLog.h"

#include <cwchar>

namespace {

constexpr UINT_PTR kExitTimer = 1;
const wchar_t kClassName[] = L"QxKitInfoWindow";

struct CInfoText {
    std::vector<std::wstring> m_lines;
};

LRESULT CALLBACK InfoWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        // The pointer is set in WM_CREATE and refers to a local of KitShowInfoWindow, which stays
        // alive until the message loop has ended.
        auto* pText = reinterpret_cast<CInfoText*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(hdc, TRANSPARENT);
        int y = 10;
        if (pText != nullptr) {
            for (const auto& line : pText->m_lines) {
                TextOutW(hdc, 12, y, line.c_str(), static_cast<int>(line.size()));
                y += 20;
            }
        }
        SelectObject(hdc, oldFont);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kExitTimer) {
            // A window timer keeps firing until it is killed, so it is stopped before the close is
            // posted.
            KillTimer(hWnd, kExitTimer);
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

}   // namespace

int KitExitDelayMs()
{
    if (!KitHasEnv(L"QX_KIT_EXIT_MS"))
        return -1;
    // Text that is no number reads as 0, as does a variable set to nothing, so both suppress the
    // window. "1500" gives 1500 and "-5" gives 0.
    std::wstring value = KitGetEnv(L"QX_KIT_EXIT_MS");
    long ms = std::wcstol(value.c_str(), nullptr, 10);
    return ms < 0 ? 0 : static_cast<int>(ms);
}

int KitShowInfoWindow(HINSTANCE hInstance, const std::wstring& title, const std::vector<std::wstring>& lines)
{
    int delay = KitExitDelayMs();
    if (delay == 0)
        return 0;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = InfoWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);

    CInfoText text{lines};
    // Lines are painted 20 pixels apart from y = 10, so the height grows with them: three lines
    // give 130.
    int height = 70 + 20 * static_cast<int>(lines.size());
    HWND hWnd = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 460,
                                height, nullptr, nullptr, hInstance, &text);
    if (hWnd == nullptr)
        return -1;
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);
    if (delay > 0)
        SetTimer(hWnd, kExitTimer, static_cast<UINT>(delay), nullptr);

    MSG msg;
    // GetMessageW returns 0 for the quit message and -1 on an error; both must end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 1;
}
