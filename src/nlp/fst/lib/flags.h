// Process-wide flags of the finite-state transducer library.
//
// The flags live in the process flag registry with their defaults; library
// code reads the FLAGS_ variables directly when it needs them. Nothing in the
// engine assigns them after start-up.

#ifndef NLP_FST_LIB_FLAGS_H_
#define NLP_FST_LIB_FLAGS_H_

#include "speech/portable/compat/commandlineflags.h"

// Defined with the core FST types.
TAVO_DECLARE_bool(fst_verify_properties);
TAVO_DECLARE_string(fst_weight_separator);
TAVO_DECLARE_string(fst_weight_parentheses);
TAVO_DECLARE_bool(fst_default_cache_gc);
TAVO_DECLARE_int64(fst_default_cache_gc_limit);
TAVO_DECLARE_bool(fst_align);
TAVO_DECLARE_string(save_relabel_ipairs);
TAVO_DECLARE_string(save_relabel_opairs);
TAVO_DECLARE_string(fst_read_mode);

// Defined with the symbol tables.
TAVO_DECLARE_bool(fst_compat_symbols);
TAVO_DECLARE_string(fst_field_separator);

// Whether library errors end the process (see fst_error.h).
TAVO_DECLARE_bool(fst_error_fatal);

// Flags of the grammar tools; registered, read by nothing in the engine.
TAVO_DECLARE_bool(save_symbols);
TAVO_DECLARE_string(indir);
TAVO_DECLARE_string(outdir);

#endif  // NLP_FST_LIB_FLAGS_H_
