// The plug-in's own progress and error lines: plain text on the standard
// output, one line per call, flushed at once so that they interleave sensibly
// with the other threads' output.

#ifndef SPEECH_TAVO_BRIVO_NORIX_PLUGIN_PRINT_H_
#define SPEECH_TAVO_BRIVO_NORIX_PLUGIN_PRINT_H_

namespace speech_tavo_brivo_norix {

// Prints the formatted text and a line break.
void PluginPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_PLUGIN_PRINT_H_
