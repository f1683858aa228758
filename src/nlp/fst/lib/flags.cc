// Definitions of the FST library's flags.
//
// All fifteen live in this one file so that a program that uses any of them
// (every error report reads fst_error_fatal) links the whole set and so
// registers every flag at start-up; flags defined in an object file of their
// own would be dropped by the linker when nothing reads them. Each flag still
// records the module that owns it. Static initialisers of one file run in
// definition order, which is the order of registration.

#include "nlp/fst/lib/flags.h"

#undef TAVO_FLAG_SOURCE_FILE
#define TAVO_FLAG_SOURCE_FILE "nlp/fst/lib/fst"

TAVO_DEFINE_bool(fst_verify_properties, false,
                 "Verify fst properties queried by TestProperties");
TAVO_DEFINE_string(fst_weight_separator, ",",
                   "Character separator between printed composite weights; "
                   "must be a single character");
TAVO_DEFINE_string(fst_weight_parentheses, "",
                   "Characters enclosing the first weight of a printed "
                   "composite weight (e.g. pair weight, tuple weight and "
                   "derived classes) to ensure proper I/O of nested composite "
                   "weights; must have size 0 (none) or 2 (open and close "
                   "parenthesis)");
TAVO_DEFINE_bool(fst_default_cache_gc, true,
                 "Enable garbage collection of cache");
TAVO_DEFINE_int64(fst_default_cache_gc_limit, 1048576,
                  "Cache byte size that triggers garbage collection");
TAVO_DEFINE_bool(fst_align, false, "Write FST data aligned where appropriate");
TAVO_DEFINE_string(save_relabel_ipairs, "", "Save input relabel pairs to file");
TAVO_DEFINE_string(save_relabel_opairs, "",
                   "Save output relabel pairs to file");
TAVO_DEFINE_string(fst_read_mode, "read",
                   "Default file reading mode for mappable files");

#undef TAVO_FLAG_SOURCE_FILE
#define TAVO_FLAG_SOURCE_FILE "nlp/fst/lib/symbol-table"

TAVO_DEFINE_bool(fst_compat_symbols, true,
                 "Require symbol tables to match when appropriate");
TAVO_DEFINE_string(fst_field_separator, "\t ",
                   "Set of characters used as a separator between printed "
                   "fields");

#undef TAVO_FLAG_SOURCE_FILE
#define TAVO_FLAG_SOURCE_FILE "nlp/fst/lib/util"

TAVO_DEFINE_bool(fst_error_fatal, true,
                 "FST errors are fatal; o.w. return objects flagged as bad:  "
                 "e.g., FSTs - kError prop. true, FST weights - not  a "
                 "Member()");

#undef TAVO_FLAG_SOURCE_FILE
#define TAVO_FLAG_SOURCE_FILE "nlp/grm/language/util/flags"

TAVO_DEFINE_bool(save_symbols, false,
                 "Keep symbol tables associated with generated fsts.");
TAVO_DEFINE_string(indir, "", "The directory with the source files.");
TAVO_DEFINE_string(outdir, "",
                   "The directory in which we'll write the output.");
