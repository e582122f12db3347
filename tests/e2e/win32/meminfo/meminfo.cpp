// Test helper for the Windows program, run inside Wine beside it.
//
//   meminfo                   prints "<total page file> <available page file>" in bytes, the
//                             64-bit figures of GlobalMemoryStatusEx
//   meminfo restart-shell C   does to the icon of the window of class C what a restarting
//                             shell does: the icon goes, then "TaskbarCreated" is broadcast
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        return print_memory_status();
    }
    if (argc == 3 && std::strcmp(argv[1], "restart-shell") == 0) {
        return restart_shell(argv[2]);
    }
    std::fprintf(stderr, "usage: meminfo [restart-shell WINDOW-CLASS]\n");
    return 2;
}
