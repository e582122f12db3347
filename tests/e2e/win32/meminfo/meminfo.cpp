// Test helper for the Windows program, run inside Wine beside it.
//
//   meminfo                   prints "<total page file> <available page file>" in bytes, the
//                             64-bit figures of GlobalMemoryStatusEx
//   meminfo restart-shell C   does to the icon of the window of class C what a restarting
//                             shell does: the icon goes, then "TaskbarCreated" is broadcast
//   meminfo rect C            prints the outer and the client rectangle of the window of class
//                             C on the screen: "<left> <top> <right> <bottom>" each, one line
//   meminfo rect C TEXT       prints the rectangle on the screen of the control with the text
//                             TEXT anywhere inside that window
//   meminfo buttons C         prints the texts of the shown buttons and check boxes inside the
//                             window of class C, one a line: what a screen reader finds
//   meminfo line C PREFIX     for the control whose text starts with PREFIX inside that window:
//                             "<text width> <client width>|<text>", the text's width in the
//                             program's dialog font and the width it is shown in, in pixels
//   meminfo menu              prints the rectangle on the screen of the pop-up menu that is
//                             open, or fails when none is
//   meminfo hold FILE S       opens FILE shared with no one, makes the empty file FILE.held to
//                             say so, and keeps FILE open for S seconds: another program's
//                             open of it fails meanwhile with a sharing violation
//   meminfo controls C        prints the window of class C and every control inside it, one a
//                             line: "<class>|<shown 0/1>|<left> <top> <right> <bottom>|<text>",
//                             rectangles on the screen (the window's outer, then its client
//                             area as a line of class "client"), texts in UTF-8 on one line
//   meminfo dialog TITLE      the same for the system's dialog (a message box) titled TITLE
//   meminfo icons EXE         for each icon resource of EXE, each image its directory lists:
//                             "<id> <width> <height> <bits> <png 0/1> <loaded width> <loaded
//                             bits>", the last two from the icon the system makes of it
//   meminfo manifest EXE      prints EXE's manifest resource
//   meminfo version           prints the system's version as "<major>.<minor>"
//   meminfo strings EXE       prints the strings of EXE's version resource, "<name>=<value>"
//   meminfo hwnd C            prints the handle of the window of class C in 8 hex digits
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <initializer_list>

namespace {

int print_memory_status() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) {
        std::fprintf(stderr, "GlobalMemoryStatusEx failed: %lu\n", GetLastError());
        return 1;
    }
    std::printf("%llu %llu\n", static_cast<unsigned long long>(status.ullTotalPageFile),
                static_cast<unsigned long long>(status.ullAvailPageFile));
    return 0;
}

int restart_shell(const char* window_class) {
    HWND host = FindWindowA(window_class, nullptr);
    if (host == nullptr) {
        std::fprintf(stderr, "no window of class %s\n", window_class);
        return 1;
    }
    NOTIFYICONDATAA icon{};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = host;
    icon.uID = 1;
    Shell_NotifyIconA(NIM_DELETE, &icon);
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    return 0;
}

struct ChildSearch {
    const char* text;
    HWND found;
};

BOOL CALLBACK match_child(HWND child, LPARAM parameter) {
    auto* search = reinterpret_cast<ChildSearch*>(parameter);
    char text[256];
    GetWindowTextA(child, text, sizeof text);
    if (std::strcmp(text, search->text) == 0) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

struct PrefixSearch {
    const char* prefix;
    HWND found;
};

BOOL CALLBACK match_prefix(HWND child, LPARAM parameter) {
    auto* search = reinterpret_cast<PrefixSearch*>(parameter);
    char text[256];
    GetWindowTextA(child, text, sizeof text);
    if (std::strncmp(text, search->prefix, std::strlen(search->prefix)) == 0) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

int print_line(const char* window_class, const char* prefix) {
    HWND window = FindWindowA(window_class, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window of class %s\n", window_class);
        return 1;
    }
    PrefixSearch search{prefix, nullptr};
    EnumChildWindows(window, &match_prefix, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        std::fprintf(stderr, "no control starting %s in %s\n", prefix, window_class);
        return 1;
    }
    char text[256];
    const int length = GetWindowTextA(search.found, text, sizeof text);
    // The control's font handle belongs to the program's process (GDI handles do not cross
    // processes): the same font, the program's dialog font, is made here.
    HDC dc = GetDC(search.found);
    const HFONT font =
        CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                    FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg");
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, length, &extent);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(search.found, dc);
    RECT client{};
    GetClientRect(search.found, &client);
    std::printf("%ld %ld|%s\n", extent.cx, client.right - client.left, text);
    return 0;
}

void print_rect(const RECT& rect) {
    std::printf("%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
}

int print_rect(const char* window_class, const char* control_text) {
    HWND window = FindWindowA(window_class, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window of class %s\n", window_class);
        return 1;
    }
    RECT rect{};
    if (control_text != nullptr) {
        ChildSearch search{control_text, nullptr};
        EnumChildWindows(window, &match_child, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            std::fprintf(stderr, "no control %s in %s\n", control_text, window_class);
            return 1;
        }
        GetWindowRect(search.found, &rect);
        print_rect(rect);
        std::printf("\n");
        return 0;
    }
    GetWindowRect(window, &rect);
    print_rect(rect);
    GetClientRect(window, &rect);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    std::printf(" ");
    print_rect(rect);
    std::printf("\n");
    return 0;
}

// The texts of the window's buttons and check boxes that are shown, as a screen reader finds
// them: one per line.
BOOL CALLBACK print_shown_button(HWND child, LPARAM) {
    char class_name[64];
    GetClassNameA(child, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, "Button") == 0 && IsWindowVisible(child) != 0) {
        char text[256];
        GetWindowTextA(child, text, sizeof text);
        std::printf("%s\n", text);
    }
    return TRUE;
}

int print_shown_buttons(const char* window_class) {
    HWND window = FindWindowA(window_class, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window of class %s\n", window_class);
        return 1;
    }
    EnumChildWindows(window, &print_shown_button, 0);
    return 0;
}

int print_menu() {
    // A pop-up menu's window is of the system's menu class, whichever program opened it; a
    // hidden one may be kept for the next menu.
    HWND menu = nullptr;
    do {
        menu = FindWindowExA(nullptr, menu, "#32768", nullptr);
    } while (menu != nullptr && IsWindowVisible(menu) == 0);
    if (menu == nullptr) {
        std::fprintf(stderr, "no menu is open\n");
        return 1;
    }
    RECT rect{};
    GetWindowRect(menu, &rect);
    print_rect(rect);
    std::printf("\n");
    return 0;
}

int hold_file(const char* name, const char* seconds) {
    HANDLE file =
        CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s: error %lu\n", name, GetLastError());
        return 1;
    }
    const std::string marker = std::string(name) + ".held";
    HANDLE held = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held != INVALID_HANDLE_VALUE) {
        CloseHandle(held);
    }
    Sleep(static_cast<DWORD>(std::strtoul(seconds, nullptr, 10)) * 1000);
    CloseHandle(file);
    return 0;
}

// A text of the system's, UTF-16, as UTF-8 on one line: its line ends are spaces.
void print_utf8(const wchar_t* text) {
    char narrow[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    for (char* c = narrow; *c != '\0'; ++c) {
        if (*c == '\r' || *c == '\n') {
            *c = ' ';
        }
    }
    std::fputs(narrow, stdout);
}

void print_control_line(const wchar_t* class_name, bool shown, const RECT& rect,
                        const wchar_t* text) {
    print_utf8(class_name);
    std::printf("|%d|", shown ? 1 : 0);
    print_rect(rect);
    std::printf("|");
    print_utf8(text);
    std::printf("\n");
}

BOOL CALLBACK print_control(HWND child, LPARAM) {
    wchar_t class_name[64] = {};
    GetClassNameW(child, class_name, 64);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    RECT rect{};
    GetWindowRect(child, &rect);
    print_control_line(class_name, IsWindowVisible(child) != 0, rect, text);
    return TRUE;
}

int print_controls(HWND window) {
    wchar_t class_name[64] = {};
    GetClassNameW(window, class_name, 64);
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    RECT rect{};
    GetWindowRect(window, &rect);
    print_control_line(class_name, IsWindowVisible(window) != 0, rect, text);
    GetClientRect(window, &rect);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    print_control_line(L"client", true, rect, L"");
    EnumChildWindows(window, &print_control, 0);
    return 0;
}

int print_controls(const char* window_class, const char* title) {
    HWND window = FindWindowA(window_class, title);
    if (window == nullptr) {
        std::fprintf(stderr, "no window of class %s\n", window_class);
        return 1;
    }
    return print_controls(window);
}

#pragma pack(push, 2)
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
struct IconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
    IconDirectoryEntry entries[1];
};
#pragma pack(pop)

BOOL CALLBACK print_icon_group(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR) {
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    const auto* directory =
        static_cast<const IconDirectory*>(LockResource(LoadResource(module, found)));
    if (directory == nullptr) {
        return TRUE;
    }
    const auto group = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
    for (WORD i = 0; i < directory->count; ++i) {
        const IconDirectoryEntry& entry = directory->entries[i];
        const int width = entry.width == 0 ? 256 : entry.width;
        const int height = entry.height == 0 ? 256 : entry.height;
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
        const bool png = bytes != nullptr && bytes[0] == 0x89 && bytes[1] == 'P' &&
                         bytes[2] == 'N' && bytes[3] == 'G';
        int loaded_width = 0;
        int loaded_bits = 0;
        auto* icon = static_cast<HICON>(
            LoadImageW(module, name, IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
        ICONINFO info{};
        if (icon != nullptr && GetIconInfo(icon, &info) != 0) {
            BITMAP bitmap{};
            if (info.hbmColor != nullptr &&
                GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
                loaded_width = bitmap.bmWidth;
                loaded_bits = bitmap.bmBitsPixel;
            }
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
        std::printf("%u %d %d %u %d %d %d\n", group, width, height, entry.bits, png ? 1 : 0,
                    loaded_width, loaded_bits);
    }
    return TRUE;
}

HMODULE load_data(const char* file) {
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %lu\n", file, GetLastError());
    }
    return module;
}

int print_icons(const char* file) {
    HMODULE module = load_data(file);
    if (module == nullptr) {
        return 1;
    }
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14), &print_icon_group, 0);
    FreeLibrary(module);
    return 0;
}

int print_manifest(const char* file) {
    HMODULE module = load_data(file);
    if (module == nullptr) {
        return 1;
    }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const void* data = found != nullptr ? LockResource(LoadResource(module, found)) : nullptr;
    if (data == nullptr) {
        std::fprintf(stderr, "no manifest in %s\n", file);
        return 1;
    }
    std::fwrite(data, 1, SizeofResource(module, found), stdout);
    FreeLibrary(module);
    return 0;
}

int print_version_strings(const char* file) {
    const DWORD size = GetFileVersionInfoSizeA(file, nullptr);
    if (size == 0) {
        std::fprintf(stderr, "no version resource in %s\n", file);
        return 1;
    }
    auto* data = static_cast<char*>(std::malloc(size));
    if (data == nullptr || GetFileVersionInfoA(file, 0, size, data) == 0) {
        std::free(data);
        return 1;
    }
    for (const char* name :
         {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
          "OriginalFilename", "ProductName", "ProductVersion"}) {
        char path[96];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
        char* value = nullptr;
        UINT length = 0;
        if (VerQueryValueA(data, path, reinterpret_cast<void**>(&value), &length) != 0 &&
            value != nullptr) {
            std::printf("%s=%s\n", name, value);
        }
    }
    std::free(data);
    return 0;
}

int print_version() {
    // RtlGetVersion answers the system's own version, whatever this program's manifest says.
    using GetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto get_version = reinterpret_cast<GetVersionCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (get_version == nullptr || get_version(&version) != 0) {
        return 1;
    }
    std::printf("%lu.%lu\n", version.dwMajorVersion, version.dwMinorVersion);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        return print_memory_status();
    }
    if (argc == 2 && std::strcmp(argv[1], "menu") == 0) {
        return print_menu();
    }
    if (argc == 3 && std::strcmp(argv[1], "restart-shell") == 0) {
        return restart_shell(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "line") == 0) {
        return print_line(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
        return hold_file(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "buttons") == 0) {
        return print_shown_buttons(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "strings") == 0) {
        return print_version_strings(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "hwnd") == 0) {
        HWND window = FindWindowA(argv[2], nullptr);
        std::printf("%08lx\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
        return window != nullptr ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "version") == 0) {
        return print_version();
    }
    if (argc == 3 && std::strcmp(argv[1], "controls") == 0) {
        return print_controls(argv[2], nullptr);
    }
    if (argc == 3 && std::strcmp(argv[1], "dialog") == 0) {
        return print_controls("#32770", argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "icons") == 0) {
        return print_icons(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "manifest") == 0) {
        return print_manifest(argv[2]);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "rect") == 0) {
        return print_rect(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    std::fprintf(stderr,
                 "usage: meminfo [restart-shell WINDOW-CLASS | rect WINDOW-CLASS [TEXT] |"
                 " buttons WINDOW-CLASS | line WINDOW-CLASS PREFIX | menu | hold FILE SECONDS |"
                 " controls WINDOW-CLASS | dialog TITLE | icons EXE | manifest EXE | version |"
                 " hwnd WINDOW-CLASS | strings EXE]\n");
    return 2;
}
