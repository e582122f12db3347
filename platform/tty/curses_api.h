// The one place curses is included. Its function-like macros (erase(), move(), clear() ...)
// would break the standard library's members of the same names, so only the functions are used.
#pragma once

#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <curses.h>
