// Defines the header's four process flags; setting this first makes each record this path instead
// of __FILE__.
#define TAVO_FLAG_SOURCE_FILE "speech/portable/compat/commandlineflags"
#include "speech/portable/compat/commandlineflags.h"

TAVO_DEFINE_int32(v, 0, "verbose level");
TAVO_DEFINE_bool(help, false, "show usage information");
TAVO_DEFINE_bool(helpshort, false, "show brief usage information");
TAVO_DEFINE_string(tmpdir, "/tmp/", "temporary directory");
