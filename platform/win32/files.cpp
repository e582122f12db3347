#include "platform/win32/files.h"
#include "platform/win32/win32_platform.h"

#include <windows.h>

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

// "Could not replace tarnlow.ini: Access is denied." from `first`, `second` (when not empty)
// and the system's own text of the error.
std::string failure(std::string_view first, std::string_view second, DWORD error) {
    std::string text = second.empty() ? std::string(first) : join({first, " ", second});
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::string_view reason(message, length);
        while (!reason.empty() &&
               (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ')) {
            reason.remove_suffix(1);
        }
        text += ": ";
        text += reason;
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

// A symbolic link named `name` stands for the file it points to, which the save replaces in its
// own folder; anything else stands for itself. Every existing file's final path is asked for,
// not only a reparse point's: Wine shows a Unix symbolic link as a plain file, and resolves it
// here.
std::string link_target(const std::string& name) {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return name;
    }
    FileHandle target(CreateFileA(name.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!target.valid()) {
        return name;  // a link to nothing: replaced as it stands
    }
    char path[MAX_PATH * 4] = {};
    const DWORD length =
        GetFinalPathNameByHandleA(target.get(), path, sizeof path, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof path) {
        return name;
    }
    std::string final_path(path, length);
    // "\\?\C:\..." reads as "C:\..." in messages and works the same.
    if (final_path.starts_with("\\\\?\\") && final_path.size() > 6 && final_path[5] == ':') {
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

std::string too_large(std::string_view name, std::size_t limit) {
    return join({name, " is larger than a settings file can be (",
                 Decimal(static_cast<unsigned long>(limit)), " bytes)."});
}

}  // namespace

std::string replace_file(const std::string& file_name, std::string_view contents) {
    const std::string name = link_target(file_name);
    // The old file is replaced only when it is an ordinary file the user has not marked
    // read-only; its hidden, system and archive marks go to the new file.
    const DWORD old_attributes = GetFileAttributesA(name.c_str());
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (old_attributes != INVALID_FILE_ATTRIBUTES) {
        if ((old_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return join({name, " is not a regular file; it was not replaced."});
        }
        if ((old_attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return join({name, " is read-only; it was not replaced."});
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
    std::string temporary;
    FileHandle file(INVALID_HANDLE_VALUE);
    for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = join({name, ".", Decimal(GetCurrentProcessId()), "-",
                          Decimal(GetTickCount() + attempt), ".tmp"});
        file = FileHandle(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      attributes, nullptr));
        const DWORD error = file.valid() ? 0 : GetLastError();
        if (!file.valid() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return failure("Could not create a temporary file beside", name, error);
        }
    }
    if (!file.valid()) {
        return failure("Could not create a temporary file beside", name, ERROR_FILE_EXISTS);
    }
    const auto give_up = [&](const char* what, DWORD error) {
        file.close();
        DeleteFileA(temporary.c_str());
        return failure(what, name, error);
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
    if (MoveFileExA(temporary.c_str(), name.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        return give_up("Could not replace", GetLastError());
    }
    return {};
}

platform::FileRead read_file(const std::string& name, std::size_t limit) {
    using platform::FileRead;
    FileHandle file(CreateFileA(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {};
        }
        const DWORD attributes = GetFileAttributesA(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return {FileRead::Result::not_regular, {}, join({name, " is not a regular file."})};
        }
        return failed_read(name, error);
    }
    // A device or a pipe under the name is not read: only a file on a disk.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return {FileRead::Result::not_regular, {}, join({name, " is not a regular file."})};
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) != 0 &&
        static_cast<unsigned long long>(size.QuadPart) > limit) {
        return {FileRead::Result::unreadable, {}, too_large(name, limit)};
    }
    FileRead read{FileRead::Result::read, {}, {}};
    read.contents.resize(limit + 1);
    std::size_t have = 0;
    while (have < read.contents.size()) {
        DWORD count = 0;
        if (ReadFile(file.get(), read.contents.data() + have,
                     static_cast<DWORD>(read.contents.size() - have), &count, nullptr) == 0) {
            return failed_read(name, GetLastError());
        }
        if (count == 0) {
            break;
        }
        have += count;
    }
    if (have > limit) {
        return {FileRead::Result::unreadable, {}, too_large(name, limit)};
    }
    read.contents.resize(have);
    return read;
}

platform::SetAside set_file_aside(const std::string& name, const std::string& aside) {
    DWORD error = 0;
    for (int number = 0; number < 100; ++number) {
        const std::string candidate =
            number == 0 ? aside : join({aside, ".", Decimal(static_cast<unsigned long>(number))});
        // Without MOVEFILE_REPLACE_EXISTING the rename never goes over an existing file.
        if (MoveFileExA(name.c_str(), candidate.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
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
void remove_leftovers(const std::string& name) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(join({name, ".*.tmp"}).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string_view whole = name;
    const std::size_t slash = whole.find_last_of("\\/");
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash + 1);
    const std::string_view base = whole.substr(folder.size());
    do {
        const std::string_view entry = found.cFileName;
        const std::string_view middle =
            entry.size() > base.size() + 5
                ? entry.substr(base.size() + 1, entry.size() - base.size() - 5)
                : std::string_view();
        const bool pattern = !middle.empty() &&
                             middle.find_first_not_of("0123456789-") == std::string_view::npos &&
                             middle.find('-') != std::string_view::npos;
        const DWORD skip =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
        if (pattern && (found.dwFileAttributes & skip) == 0) {
            DeleteFileA(join({folder, entry}).c_str());
        }
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
}

}  // namespace

FileHold::~FileHold() {
    if (mutex_ != nullptr) {
        CloseHandle(mutex_);
    }
}

bool FileHold::hold(const std::string& name) {
    if (mutex_ != nullptr) {
        return true;
    }
    // A named mutex lives as long as a process has it open, so it goes with a process that
    // dies. Its name stands for the file's full path, letter case folded as the file system
    // folds it.
    const std::string target = link_target(name);
    char full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameA(target.c_str(), sizeof full, full, nullptr);
    std::string path = length > 0 && length < sizeof full ? std::string(full, length) : target;
    CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : path) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // "Local\\tarnlow.ini " and the hash in 16 hex digits, the last one written first.
    char mutex_name[] = "Local\\tarnlow.ini 0000000000000000";
    for (std::size_t i = sizeof mutex_name - 2; i >= sizeof mutex_name - 17; --i) {
        mutex_name[i] = "0123456789abcdef"[hash & 15];
        hash >>= 4;
    }
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutex_name);
    if (mutex == nullptr) {
        return true;  // nothing to hold it with; the program runs as before
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    mutex_ = mutex;
    remove_leftovers(target);
    return true;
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
