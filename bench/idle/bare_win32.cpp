// The Win32 toolkit's own idle cost, for comparison with tarnlow.exe: a bare window with a
// 500 ms and a 100 ms timer whose handlers find their text unchanged and so send nothing.
// `bare-win32.exe --slow-only` keeps only the 500 ms timer; `--scroll` turns a ticker-long
// caption by one character on every 100 ms tick instead, as a scrolling ticker does.
// `--memory` (with `--slow-only`: Tarnlow's own work) also reads the memory status on every
// 500 ms tick and sets the caption to the page file in use, only when that text changes.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT_PTR sample_timer = 1;
constexpr UINT_PTR ticker_timer = 2;
constexpr char caption[] = "  12.5 Mb";
char ticker[137] =
    " Current size: 12.5 Mb -- Minimum Size: 3.2 Mb  -- Maximum Size: 48.5 Mb  -- Record Min: "
    "3.2 Mb  -- Record Max: 48.5 Mb >>";

bool scroll = false;
bool memory = false;
char shown[32] = "";

void show_page_file(HWND window) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) {
        return;
    }
    const unsigned long long used = status.ullTotalPageFile - status.ullAvailPageFile;
    char text[32];
    std::snprintf(text, sizeof text, "%6.1f Mb", static_cast<double>(used) / 1048576.0);
    if (std::strcmp(text, shown) != 0) {
        std::strcpy(shown, text);
        SetWindowTextA(window, text);
    }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_TIMER:
            if (memory && wparam == sample_timer) {
                show_page_file(window);
            }
            if (scroll && wparam == ticker_timer) {
                const char first = ticker[0];
                std::memmove(ticker, ticker + 1, sizeof ticker - 2);
                ticker[sizeof ticker - 2] = first;
                SetWindowTextA(window, ticker);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
    const bool slow_only = std::strstr(command_line, "--slow-only") != nullptr;
    scroll = std::strstr(command_line, "--scroll") != nullptr;
    memory = std::strstr(command_line, "--memory") != nullptr;
    for (char& c : ticker) {
        c = c == '\0' ? ' ' : c;  // padded with blanks to the ticker's length
    }
    ticker[sizeof ticker - 1] = '\0';

    WNDCLASSA window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = "BareWin32";
    RegisterClassA(&window_class);

    HWND window = CreateWindowExA(
        0, "BareWin32", caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        CW_USEDEFAULT, CW_USEDEFAULT, 240, 88, nullptr, nullptr, instance, nullptr);
    CreateWindowExA(0, "STATIC", "Min:    3.2 Mb   Max:   48.5 Mb",
                    WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 20, 240, 20, window, nullptr, instance,
                    nullptr);
    SetTimer(window, sample_timer, 500, nullptr);
    if (!slow_only) {
        SetTimer(window, ticker_timer, 100, nullptr);
    }
    ShowWindow(window, show);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
