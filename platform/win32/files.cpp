#include "platform/win32/files.h"
#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace tarnlow::win32 {

namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool close() {
        const bool closed = !valid() || CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// The messages here are built by these two rather than by chains of std::string `+` and
// std::to_string: each chain is inlined with a temporary string per step, which in the static
// Windows program costs more than the file operations themselves.

// The parts one after the other.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

// A number in decimal, by the C formatter that the program links anyway.
class Decimal {
  public:
    explicit Decimal(unsigned long number)
        : length_(std::snprintf(text_, sizeof text_, "%lu", number)) {}
    operator std::string_view() const { return {text_, static_cast<std::size_t>(length_)}; }

  private:
    char text_[16];
    int length_;
};

// "Could not replace C:\...\tarnlow.ini: Access is denied." from `first`, `second` (when not
// empty) and the system's own text of the error, asked for in UTF-16 so that a system whose
// language is not its ANSI code page's still reads right.
std::string failure(std::string_view first, std::string_view second, DWORD error) {
    std::string text = second.empty() ? std::string(first) : join({first, " ", second});
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::wstring_view reason(message, length);
        while (!reason.empty() &&
               (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' ')) {
            reason.remove_suffix(1);
        }
        text += ": ";
        text += to_utf8(reason);
    } else {
        text += join({" (error ", Decimal(error), ")"});
    }
    if (message != nullptr) {
        LocalFree(message);
    }
    if (text.back() != '.') {
        text += '.';
    }
    return text;
}

// The full path of `name` as the system spells it, for messages and the mutex's name.
std::wstring full_path(const std::wstring& name) {
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH * 4, full, nullptr);
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : name;
}

// A symbolic link named `name` stands for the file it points to, which the save replaces in its
// own folder; anything else stands for itself, by its full path. Every existing file's final
// path is asked for, not only a reparse point's: Wine shows a Unix symbolic link as a plain
// file, and resolves it here. In UTF-16 throughout: the ANSI form of a final path turns every
// letter outside the ANSI code page into '?', a path that names nothing.
std::wstring link_target(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return full_path(name);
    }
    FileHandle target(CreateFileW(name.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!target.valid()) {
        return full_path(name);  // a link to nothing: replaced as it stands
    }
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length =
        GetFinalPathNameByHandleW(target.get(), path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= MAX_PATH * 4) {
        return full_path(name);
    }
    std::wstring final_path(path, length);
    // "\\?\C:\..." reads as "C:\..." in messages and works the same.
    if (final_path.starts_with(L"\\\\?\\") && final_path.size() > 6 && final_path[5] == L':') {
        final_path.erase(0, 4);
    }
    return final_path;
}

// Only a missing permission proves that the file cannot be read; any other failure (a sharing
// or lock violation of another program, too many open files, no memory, a device error) may
// pass, and the file is then neither set aside nor replaced.
platform::FileRead failed_read(std::string_view name, DWORD error) {
    using platform::FileRead;
    if (error == ERROR_ACCESS_DENIED) {
        return {FileRead::Result::unreadable, {}, failure(name, "could not be read", error)};
    }
    return {FileRead::Result::unavailable, {}, failure(name, "cannot be read now", error)};
}

// The folder part of a full path, without its last backslash.
std::wstring_view folder_of(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? std::wstring_view() : path.substr(0, slash);
}

// A folder the user may not write to (a read-only share, Program Files, a CD) gets what to do.
std::string unwritable_folder(const std::wstring& name) {
    return join({"The folder ", to_utf8(folder_of(name)),
                 " cannot be written to, so tarnlow.ini cannot be saved there.\r\n"
                 "Start Tarnlow from a folder you can write to, such as Documents, or set the "
                 "shortcut's Start in folder."});
}

std::string too_large(std::string_view name, std::size_t limit) {
    return join({name, " is larger than a settings file can be (",
                 Decimal(static_cast<unsigned long>(limit)), " bytes)."});
}

}  // namespace

std::wstring to_wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                    nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

std::string replace_file(const std::string& file_name, std::string_view contents) {
    const std::wstring name = link_target(to_wide(file_name));
    const std::string shown = to_utf8(name);
    // The old file is replaced only when it is an ordinary file the user has not marked
    // read-only; its hidden, system and archive marks go to the new file.
    const DWORD old_attributes = GetFileAttributesW(name.c_str());
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (old_attributes != INVALID_FILE_ATTRIBUTES) {
        if ((old_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return join({shown, " is not a regular file; it was not replaced."});
        }
        if ((old_attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return join({shown, " is read-only; it was not replaced."});
        }
        const DWORD kept = old_attributes &
                           (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        if (kept != 0) {
            attributes = kept;
        }
    }
    // The new contents go to a file of a name no one else uses (CREATE_NEW never opens what
    // is already there), swapped in only when they are all on the disk: a crash or a full disk
    // leaves the old file whole, and instances ending together never share a name.
    std::wstring temporary;
    FileHandle file(INVALID_HANDLE_VALUE);
    for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = name + to_wide(join({".", Decimal(GetCurrentProcessId()), "-",
                                         Decimal(GetTickCount() + attempt), ".tmp"}));
        file = FileHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      attributes, nullptr));
        const DWORD error = file.valid() ? 0 : GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
            return unwritable_folder(name);
        }
        if (!file.valid() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return failure("Could not create a temporary file beside", shown, error);
        }
    }
    if (!file.valid()) {
        return failure("Could not create a temporary file beside", shown, ERROR_FILE_EXISTS);
    }
    const auto give_up = [&](const char* what, DWORD error) {
        file.close();
        DeleteFileW(temporary.c_str());
        return failure(what, shown, error);
    };
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(left > 0x10000000 ? 0x10000000 : left);
        if (WriteFile(file.get(), data, chunk, &written, nullptr) == 0 || written == 0) {
            return give_up("Could not write", GetLastError());
        }
        data += written;
        left -= written;
    }
    if (FlushFileBuffers(file.get()) == 0) {
        return give_up("Could not flush", GetLastError());
    }
    if (!file.close()) {
        return give_up("Could not write", GetLastError());
    }
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk.
    if (MoveFileExW(temporary.c_str(), name.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        return give_up("Could not replace", GetLastError());
    }
    return {};
}

platform::FileRead read_file(const std::string& file_name, std::size_t limit) {
    using platform::FileRead;
    const std::wstring name = to_wide(file_name);
    const std::string shown = to_utf8(full_path(name));
    FileHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {};
        }
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return {FileRead::Result::not_regular, {}, join({shown, " is not a regular file."})};
        }
        return failed_read(shown, error);
    }
    // A device or a pipe under the name is not read: only a file on a disk.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return {FileRead::Result::not_regular, {}, join({shown, " is not a regular file."})};
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) != 0 &&
        static_cast<unsigned long long>(size.QuadPart) > limit) {
        return {FileRead::Result::unreadable, {}, too_large(shown, limit)};
    }
    FileRead read{FileRead::Result::read, {}, {}};
    // The size seen and a byte more (which tells a file that grew while read), grown as it
    // fills, up to the limit and that byte.
    read.contents.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t have = 0;
    while (have < limit + 1) {
        if (have == read.contents.size()) {
            read.contents.resize(std::min(limit + 1, have * 2));
        }
        DWORD count = 0;
        if (ReadFile(file.get(), read.contents.data() + have,
                     static_cast<DWORD>(read.contents.size() - have), &count, nullptr) == 0) {
            return failed_read(shown, GetLastError());
        }
        if (count == 0) {
            break;
        }
        have += count;
    }
    if (have > limit) {
        return {FileRead::Result::unreadable, {}, too_large(shown, limit)};
    }
    read.contents.resize(have);
    return read;
}

platform::SetAside set_file_aside(const std::string& file_name, const std::string& aside) {
    const std::wstring name = to_wide(file_name);
    DWORD error = 0;
    for (int number = 0; number < 100; ++number) {
        const std::string candidate =
            number == 0 ? aside : join({aside, ".", Decimal(static_cast<unsigned long>(number))});
        // Without MOVEFILE_REPLACE_EXISTING the rename never goes over an existing file.
        if (MoveFileExW(name.c_str(), to_wide(candidate).c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            return {candidate, {}};
        }
        error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return {{}, failure("It could not be renamed to", aside, error)};
}

namespace {

// A save killed midway leaves its temporary file ("tarnlow.ini.PID-TICKS.tmp"). Once the file
// is held no save of another instance can be under way, so plain files of that name pattern go.
void remove_leftovers(const std::wstring& name) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((name + L".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::wstring_view whole = name;
    const std::size_t slash = whole.find_last_of(L"\\/");
    const std::wstring_view folder =
        slash == std::wstring_view::npos ? std::wstring_view() : whole.substr(0, slash + 1);
    const std::wstring_view base = whole.substr(folder.size());
    do {
        const std::wstring_view entry = found.cFileName;
        const std::wstring_view middle =
            entry.size() > base.size() + 5
                ? entry.substr(base.size() + 1, entry.size() - base.size() - 5)
                : std::wstring_view();
        const bool pattern = !middle.empty() &&
                             middle.find_first_not_of(L"0123456789-") == std::wstring_view::npos &&
                             middle.find(L'-') != std::wstring_view::npos;
        const DWORD skip =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
        if (pattern && (found.dwFileAttributes & skip) == 0) {
            DeleteFileW((std::wstring(folder) += entry).c_str());
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
}

// The holder's process id, where a second instance finds it: a small named mapping beside the
// mutex, of the same name but for its last word.
struct HolderRecord {
    DWORD process_id;
};

// The program's main window of process `process_id`, when it is shown.
struct ShownWindowSearch {
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK match_shown_window(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ShownWindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[32] = {};
    GetClassNameW(window, class_name, 32);
    if (owner == search->process_id && IsWindowVisible(window) != 0 &&
        std::wstring_view(class_name) == L"TarnlowForm1") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

FileHold::~FileHold() {
    if (record_ != nullptr) {
        CloseHandle(record_);
    }
    if (mutex_ != nullptr) {
        CloseHandle(mutex_);
    }
}

bool FileHold::hold(const std::string& file_name) {
    if (mutex_ != nullptr) {
        return true;
    }
    // A named mutex lives as long as a process has it open, so it goes with a process that
    // dies. Its name stands for the file's full path, letter case folded as the file system
    // folds it, hashed in UTF-8 (so that an ASCII path gives the name it always gave).
    const std::wstring target = link_target(to_wide(file_name));
    std::wstring folded = target;
    CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : to_utf8(folded)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // "Local\\tarnlow.ini " and the hash in 16 hex digits, the last one written first.
    wchar_t mutex_name[] = L"Local\\tarnlow.ini 0000000000000000";
    constexpr std::size_t digits_end = sizeof mutex_name / sizeof mutex_name[0] - 1;
    for (std::size_t i = digits_end - 1; i >= digits_end - 16; --i) {
        mutex_name[i] = L"0123456789abcdef"[hash & 15];
        hash >>= 4;
    }
    const std::wstring record_name = std::wstring(mutex_name) + L" holder";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name);
    if (mutex == nullptr) {
        return true;  // nothing to hold it with; the program runs as before
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        find_holder(record_name);
        return false;
    }
    mutex_ = mutex;
    record_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 sizeof(HolderRecord), record_name.c_str());
    if (record_ != nullptr) {
        if (void* view = MapViewOfFile(record_, FILE_MAP_WRITE, 0, 0, sizeof(HolderRecord))) {
            static_cast<HolderRecord*>(view)->process_id = GetCurrentProcessId();
            UnmapViewOfFile(view);
        }
    }
    remove_leftovers(target);
    return true;
}

void FileHold::find_holder(const std::wstring& record_name) {
    HANDLE record = OpenFileMappingW(FILE_MAP_READ, FALSE, record_name.c_str());
    if (record == nullptr) {
        return;
    }
    if (const void* view = MapViewOfFile(record, FILE_MAP_READ, 0, 0, sizeof(HolderRecord))) {
        holder_process_ = static_cast<const HolderRecord*>(view)->process_id;
        UnmapViewOfFile(view);
    }
    CloseHandle(record);
}

void FileHold::bring_holder_forward() const {
    if (holder_process_ == 0) {
        return;
    }
    // A window in the tray stays there: the user put it away.
    ShownWindowSearch search{holder_process_, nullptr};
    EnumWindows(&match_shown_window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
        if (IsIconic(search.found) != 0) {
            ShowWindow(search.found, SW_RESTORE);
        }
        // This process was started by the user and has the foreground to give away.
        SetForegroundWindow(search.found);
    }
}

std::string Win32Platform::replace_file(const std::string& name, std::string_view contents) {
    return win32::replace_file(name, contents);
}

platform::FileRead Win32Platform::read_file(const std::string& name, std::size_t limit) {
    return win32::read_file(name, limit);
}

platform::SetAside Win32Platform::set_file_aside(const std::string& name,
                                                 const std::string& aside) {
    return win32::set_file_aside(name, aside);
}

bool Win32Platform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

}  // namespace tarnlow::win32
