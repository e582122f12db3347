#include "platform/win32/files.h"

#include <windows.h>

namespace tarnlow::win32 {

namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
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

// "Could not save tarnlow.ini: Access is denied." from the system's own text of the error.
std::string failure(const std::string& what, const std::string& name, DWORD error) {
    std::string text = what + " " + name;
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::string reason(message, length);
        while (!reason.empty() &&
               (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        text += ": " + reason;
    } else {
        text += " (error " + std::to_string(error) + ")";
    }
    if (message != nullptr) {
        LocalFree(message);
    }
    if (text.back() != '.') {
        text += '.';
    }
    return text;
}

}  // namespace

std::string replace_file(const std::string& name, std::string_view contents) {
    // The new contents go to a file beside the old one, which is swapped in only when they are
    // all on the disk: a crash or a full disk leaves the old file whole.
    const std::string temporary = name + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
    FileHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return failure("Could not create", temporary, GetLastError());
    }
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(left > 0x10000000 ? 0x10000000 : left);
        if (WriteFile(file.get(), data, chunk, &written, nullptr) == 0 || written == 0) {
            const DWORD error = GetLastError();
            file.close();
            DeleteFileA(temporary.c_str());
            return failure("Could not write", temporary, error);
        }
        data += written;
        left -= written;
    }
    if (FlushFileBuffers(file.get()) == 0 || !file.close()) {
        const DWORD error = GetLastError();
        file.close();
        DeleteFileA(temporary.c_str());
        return failure("Could not write", temporary, error);
    }
    if (MoveFileExA(temporary.c_str(), name.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = GetLastError();
        DeleteFileA(temporary.c_str());
        return failure("Could not save", name, error);
    }
    return {};
}

}  // namespace tarnlow::win32
