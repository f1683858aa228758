/*
 * Writes one formatted line per call to standard output, holding the stream lock so that lines
 * from different threads do not mix.
 */
#include "speech/tavo/brivo_norix/plugin_print.h"

#include <cstdarg>
#include <cstdio>

namespace speech_tavo_brivo_norix {

void PluginPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  flockfile(stdout);
  vfprintf(stdout, format, args);
  fputc('\n', stdout);
  fflush(stdout);
  funlockfile(stdout);
  va_end(args);
}

}  // namespace speech_tavo_brivo_norix
