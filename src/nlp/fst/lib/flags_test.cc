/*
 * Checks that each flag of the library is registered under its name with the expected variable,
 * type text, defining source, doc string and default, and that the variable still holds that
 * default. It then checks both ways an FSTERROR() report ends: as an error line on stderr when
 * fst_error_fatal is false, and as a process exit otherwise. The tests share the global flag
 * variables, so a test that changes one must restore it before it ends, or the registry test and
 * the death test would see the changed value.
 */
#include "nlp/fst/lib/flags.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_error.h"

namespace {

using speech_portable::FlagDescription;
using speech_portable::FlagRegister;

// One expected registry entry: address is the FLAGS_ variable the entry must point at, value is
// both its default and its current value, and source is the defining file path as the registry
// records it.
template <typename T>
struct FlagCase {
  const char* name;
  T* address;
  T value;
  const char* type_text;
  const char* source;
  const char* doc;
};

template <typename T>
void ExpectRegistered(const FlagCase<T>& c) {
  // Labels each failure below with the flag name, since all cases run inside one test body.
  SCOPED_TRACE(c.name);
  const FlagDescription<T>* desc = FlagRegister<T>::Find(c.name);
  // ASSERT returns only from this helper, so a missing flag skips its remaining checks and the
  // caller goes on with the next case.
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->address, c.address);
  EXPECT_EQ(desc->default_value, c.value);
  // The current value must still equal the default, so a test that leaves a flag changed makes
  // this check fail.
  EXPECT_EQ(*c.address, c.value);
  EXPECT_STREQ(desc->type_text, c.type_text);
  EXPECT_STREQ(desc->source_file, c.source);
  EXPECT_STREQ(desc->doc_string, c.doc);
}

// Expected source_file strings of the registry entries, one per file that defines flags.
constexpr char kFst[] = "nlp/fst/lib/fst";
constexpr char kSymbols[] = "nlp/fst/lib/symbol-table";
constexpr char kUtil[] = "nlp/fst/lib/util";
constexpr char kGrm[] = "nlp/grm/language/util/flags";

TEST(FstFlagsTest, RegisteredWithTheirDefaults) {
  const FlagCase<bool> bools[] = {
      {"fst_verify_properties", &FLAGS_fst_verify_properties, false, "bool",
       kFst, "Verify fst properties queried by TestProperties"},
      {"fst_default_cache_gc", &FLAGS_fst_default_cache_gc, true, "bool", kFst,
       "Enable garbage collection of cache"},
      {"fst_align", &FLAGS_fst_align, false, "bool", kFst,
       "Write FST data aligned where appropriate"},
      {"fst_compat_symbols", &FLAGS_fst_compat_symbols, true, "bool", kSymbols,
       "Require symbol tables to match when appropriate"},
      {"fst_error_fatal", &FLAGS_fst_error_fatal, true, "bool", kUtil,
       "FST errors are fatal; o.w. return objects flagged as bad:  e.g., FSTs "
       "- kError prop. true, FST weights - not  a Member()"},
      {"save_symbols", &FLAGS_save_symbols, false, "bool", kGrm,
       "Keep symbol tables associated with generated fsts."},
  };
  for (const auto& c : bools) ExpectRegistered(c);

  const FlagCase<std::string> strings[] = {
      {"fst_weight_separator", &FLAGS_fst_weight_separator, ",", "string", kFst,
       "Character separator between printed composite weights; must be a "
       "single character"},
      {"fst_weight_parentheses", &FLAGS_fst_weight_parentheses, "", "string",
       kFst,
       "Characters enclosing the first weight of a printed composite weight "
       "(e.g. pair weight, tuple weight and derived classes) to ensure proper "
       "I/O of nested composite weights; must have size 0 (none) or 2 (open "
       "and close parenthesis)"},
      {"save_relabel_ipairs", &FLAGS_save_relabel_ipairs, "", "string", kFst,
       "Save input relabel pairs to file"},
      {"save_relabel_opairs", &FLAGS_save_relabel_opairs, "", "string", kFst,
       "Save output relabel pairs to file"},
      {"fst_read_mode", &FLAGS_fst_read_mode, "read", "string", kFst,
       "Default file reading mode for mappable files"},
      {"fst_field_separator", &FLAGS_fst_field_separator, "\t ", "string",
       kSymbols,
       "Set of characters used as a separator between printed fields"},
      {"indir", &FLAGS_indir, "", "string", kGrm,
       "The directory with the source files."},
      {"outdir", &FLAGS_outdir, "", "string", kGrm,
       "The directory in which we'll write the output."},
  };
  for (const auto& c : strings) ExpectRegistered(c);

  ExpectRegistered(FlagCase<int64_t>{
      "fst_default_cache_gc_limit", &FLAGS_fst_default_cache_gc_limit, 1048576,
      "int64", kFst, "Cache byte size that triggers garbage collection"});
}

TEST(FstErrorTest, NonFatalErrorIsAnErrorLine) {
  FLAGS_fst_error_fatal = false;
  testing::internal::CaptureStderr();
  FSTERROR() << "VectorFst::SetStart: bad state: " << 7;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: VectorFst::SetStart: bad state: 7\n");
  // Restores the default. EXPECT failures above do not return, so this line runs even when the
  // check fails, and the death test then finds the flag true.
  FLAGS_fst_error_fatal = true;
}

TEST(FstErrorDeathTest, FatalByDefault) {
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  // Requires exit code 1 and a stderr that matches a single FATAL line; the anchors reject any
  // other output.
  EXPECT_EXIT(FSTERROR() << "boom " << 3, testing::ExitedWithCode(1),
              "^FATAL: boom 3\n$");
}

}  // namespace
