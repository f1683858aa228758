// printf-style formatting into a new string.

#ifndef STRINGS_STRINGPRINTF_H_
#define STRINGS_STRINGPRINTF_H_

#include <cstdarg>
#include <string>

std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
std::string StringPrintfV(const char* format, va_list args);

#endif  // STRINGS_STRINGPRINTF_H_
