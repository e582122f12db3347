// The C++ runtime's error paths, kept small for the static Windows program.
//
// Quirk of the static mingw-w64 build: every standard container calls into one runtime object
// holding all of std::__throw_*; linking it drags in std::logic_error and its family, and with
// them both std::string implementations, about 84 KB of the program. These paths only run when
// memory runs out or a container is misused, so here each raises std::bad_alloc, which is a
// std::exception like the errors it stands for and costs almost nothing. Defined in our own
// object, they are taken before the runtime library's.
#include <new>

namespace std {

[[noreturn]] void __throw_bad_alloc() {
    throw bad_alloc();
}
[[noreturn]] void __throw_bad_array_new_length() {
    throw bad_alloc();
}
[[noreturn]] void __throw_length_error(const char*) {
    throw bad_alloc();
}
[[noreturn]] void __throw_logic_error(const char*) {
    throw bad_alloc();
}
[[noreturn]] void __throw_out_of_range(const char*) {
    throw bad_alloc();
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
    throw bad_alloc();
}
[[noreturn]] void __throw_invalid_argument(const char*) {
    throw bad_alloc();
}
[[noreturn]] void __throw_bad_function_call() {
    throw bad_alloc();
}

}  // namespace std
