// Writes the seed corpus of every fuzz target: small valid inputs made with
// the project's own writers (every registered FST type on every arc type it
// is registered for, aligned and not, every compactor; every binary record;
// parameter and project texts; page-message scripts; HMM voices in every
// encoding and their trees; tracks, scale files and lexicons).
//
//   make_fuzz_seeds <dir>    writes <dir>/<target>/<seed> for every target
//
// The committed seeds in fuzz/seeds are this program's output; run it again
// after a writer changes. (The HMM voice seeds are too large to commit; the
// fuzz script writes them afresh for every run.)

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "fuzz/page_fixture.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/sample_fsts_for_test.h"
#include "nlp/fst/lib/standard_compact_fst.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/marisa_dictionary.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"
#include "speech/tavo/voice_build/hts_voice_converter.h"
#include "speech/tavo/voice_build/hts_voice_for_test.h"

namespace {

using nlp_fst::testing::Branching;
using nlp_fst::testing::Linear;
using speech::tavo::FileResource;
using speech::tavo::SimpleFileResource;

// Root directory of the corpus, set by main from its argument before any seed is written; every
// seed path is built as g_root/<target>/<seed>, so the seed functions must run only after main has
// set it.
std::string g_root;

// Errors of the writers, on stderr; their progress lines are dropped.
void ErrorsOnly(speech::tavo::LogLevel level, const char* component,
                const char* message) {
  // The logger hands every message here; only Error and above are printed, so the writers'
  // progress lines are dropped.
  if (level >= speech::tavo::LogLevel::Error) {
    std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", component, message);
  }
}

// Stops the whole run with status 1 on the first failure; seeds already on disk stay there, so a
// failed run can leave a partial corpus.
void Fail(const std::string& what) {
  std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
  std::exit(1);
}

// Creates one directory level under g_root. The mkdir result is ignored so that an existing
// directory is reused; any other mkdir failure shows up later as a failed fopen and a Fail.
std::string TargetDir(const std::string& target) {
  const std::string dir = g_root + "/" + target;
  mkdir(dir.c_str(), 0755);
  return dir;
}

// Replaces any file of the same name ("wb"); a failed open, a short write or a failing close each
// stop the run.
void WriteSeed(const std::string& target, const std::string& name,
               const std::string& bytes) {
  const std::string path = TargetDir(target) + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr ||
      std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    Fail("cannot write " + path);
  }
}

// What `save` writes through a stdio resource, read back.
template <class Save>
std::string Saved(const std::string& target, const std::string& name,
                  Save save) {
  // The record is saved straight into the seed's own path, so the bytes returned are also left on
  // disk as a seed; callers that add a prefix overwrite that file afterwards with WriteSeed.
  const std::string path = TargetDir(target) + "/" + name;
  {
    // The inner scope destroys the resource, closing its file, before the file is read back below;
    // reading inside the scope could miss bytes still held by the resource.
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    if (out == nullptr || !save(out.get())) Fail("cannot save " + path);
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot read " + path);
  std::string bytes;
  char buffer[4096];
  size_t n;
  // Reads 4096 bytes at a time until fread returns 0; end of file and a read error both end the
  // loop.
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes.append(buffer, n);
  }
  std::fclose(file);
  return bytes;
}

void ParameterSeeds() {
  // All four lines are parsed into the same map, so the written seed holds every kind of value at
  // once: numbers, booleans, an escaped string, lists and dotted paths that share prefixes.
  speech::tavo::TreeMap map;
  for (const char* line :
       {"count 3 ; rate 1.5 ; on true ; name \"voice \\\"a\\\"\" ;",
        "text_norm.modules { \"a\" \"b\" } ; text_norm.ints { 1 2 3 } ;",
        "text_norm.floats { 1.5 -2 } ; text_norm.mixed { \"x\" 1 2.5 } ;",
        "a.b.c 1 ; a.b.d 2 ;"}) {
    if (!speech::tavo::TreeMap::StringToTreeMap(line, &map, nullptr)) {
      Fail(std::string("bad parameter line ") + line);
    }
  }
  // The header line is prepended by hand to ToString's text.
  WriteSeed("params_fuzzer", "written",
            "VirelleFile TreeMap\n# every kind\n" + map.ToString() + "\n");
  // Hand-written and never parsed here, so this seed may hold entries the parser rejects, such as
  // "unset ;" and $ references.
  WriteSeed("params_fuzzer", "references",
            "a.b.c 1 ; a.b.d { 1 2 } ; unset ;\nref $a.b ; copy $a ;\n"
            "text_norm.x \"abc\" ;\ntext_norm.a0 $text_norm ;\n"
            "text_norm.a1 $text_norm ;\n");
  // Names parameter and voice files that no seed of this target provides.
  WriteSeed("project_file_fuzzer", "voice.project",
            "VirelleFile Project\nName \"test voice\" ;\n"
            "EngineParamsFile \"engine.params\" ;\n"
            "RunVoiceFile \"@/abs/run.voice\" ;\nActiveLexicon { \"a\" } ;\n"
            "Language \"en-US\" ; Version 01 ;\n");
}

void BinaryRecordSeeds() {
  // Every third bit of 77 is set: bits 0, 3, ..., 75, which is 26 set bits.
  speech::tavo::BitVector vector(77, false);
  for (uint32_t i = 0; i < 77; i += 3) vector.set(i);
  Saved("bit_vector_fuzzer", "77_bits",
        [&](FileResource* out) { return vector.Save(out); });

  // A profiled array with lexicons and a small unprofiled one, each with
  // its count in front.
  std::vector<uint32_t> profiled;
  // The index is scrambled by an unsigned 32-bit multiply that wraps. Where h % 4 != 0 the value
  // is 0..6, otherwise 1000..1299, or h itself where h % 16 == 0. For example, i = 0 gives h = 0
  // and therefore the value 0.
  for (uint32_t i = 0; i < 300; ++i) {
    const uint32_t h = i * 2654435761u;
    profiled.push_back(h % 4 != 0 ? h % 7 : (h % 16 == 0 ? h : 1000 + h % 300));
  }
  // The flat array repeats one value with a single outlier; the constant array is 40 copies of 7.
  const std::vector<uint32_t> flat = {5, 5, 5, 9, 5, 5};
  const std::vector<uint32_t> constant(40, 7);
  const std::pair<const char*, const std::vector<uint32_t>*> arrays[] = {
      {"profiled", &profiled}, {"flat", &flat}, {"constant", &constant}};
  for (const auto& array : arrays) {
    speech::tavo::ShrunkArrayStorage storage;
    std::vector<uint64_t> words;
    // Fills the storage's decode key and a word vector; the words are then copied into the storage
    // before it is saved.
    ShrunkArray::Write(array.second->data(), array.second->size(), 3,
                       storage.mutable_decode_key(), &words);
    storage.CopyValues(words);
    const std::string record =
        Saved("shrunk_array_fuzzer", array.first,
              [&](FileResource* out) { return storage.Save(out); });
    // The count goes in front as two bytes, low byte first: 300 gives 44 then 1, 6 gives 6 then 0.
    // Only counts below 65536 survive the two bytes intact.
    const uint32_t count = array.second->size();
    // Overwrites the file Saved just wrote at the same path with the prefixed bytes.
    WriteSeed("shrunk_array_fuzzer", array.first,
              std::string(1, static_cast<char>(count & 0xff)) +
                  static_cast<char>(count >> 8) + record);
  }

  // Keys share prefixes ("a", "ab", "abc"; "hello", "help"), and the last one has bytes outside
  // ASCII.
  const std::vector<std::string> keys = {
      "a", "ab", "abc", "b", "bcd", "hello", "help", "world", "x\xC3\xA9"};
  // The local subclass sets pending_keys_ from its constructor, so Build runs over exactly these
  // nine keys.
  struct Dictionary : speech::tavo::MarisaDictionary {
    explicit Dictionary(const std::vector<std::string>& k) {
      pending_keys_ = k;
    }
  } dictionary(keys);
  if (!dictionary.Build(speech::tavo::MarisaDictionary::kDefaultCompression)) {
    Fail("cannot build the dictionary");
  }
  Saved("trie_dictionary_fuzzer", "nine_keys",
        [&](FileResource* out) { return dictionary.Save(out); });

  speech::tavo::MarisaKeyValueTrie<unsigned short> narrow;
  speech::tavo::MarisaKeyValueTrie<unsigned int> wide;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Keys 0, 3 and 6 share the value 7. The other values grow with the index: the narrow trie
    // stores 1000 + i, for example 1001 for i = 1, while the wide trie stores 70000 * i, for
    // example 560000 for i = 8, which does not fit in 16 bits.
    narrow.Add(keys[i], static_cast<unsigned short>(i % 3 == 0 ? 7 : 1000 + i));
    wide.Add(keys[i], static_cast<unsigned int>(i % 3 == 0 ? 7 : 70000 * i));
  }
  if (!narrow.Build(speech::tavo::MarisaDictionary::kDefaultCompression) ||
      !wide.Build(speech::tavo::MarisaDictionary::kDefaultCompression)) {
    Fail("cannot build the key-value tries");
  }
  // key_value_trie_fuzzer reads its first byte's low bit to choose the value width: '\0' (even)
  // selects 16-bit values and '\1' (odd) selects 32-bit values. Saved runs as an argument, so it
  // completes before WriteSeed overwrites its file with the prefixed form.
  WriteSeed("key_value_trie_fuzzer", "16_bit",
            std::string(1, '\0') +
                Saved("key_value_trie_fuzzer", "16_bit",
                      [&](FileResource* out) { return narrow.Save(out); }));
  WriteSeed("key_value_trie_fuzzer", "32_bit",
            std::string(1, '\1') +
                Saved("key_value_trie_fuzzer", "32_bit",
                      [&](FileResource* out) { return wide.Save(out); }));
}

template <class A>
void WriteFst(const nlp_fst::Fst<A>& fst, const std::string& name) {
  // Each FST becomes two seeds, written unaligned and aligned. The seed name comes from the FST's
  // own type and arc type; `name` appears only in the failure message.
  for (const bool align : {false, true}) {
    std::ostringstream strm;
    if (!fst.Write(strm,
                   nlp_fst::FstWriteOptions("seed", true, true, true, align))) {
      Fail("cannot write " + name);
    }
    // Two FSTs of the same type and arc type would overwrite each other's seed, so each call here
    // uses a distinct type.
    WriteSeed("fst_fuzzer",
              fst.Type() + "_" + A::Type() + (align ? "_aligned" : ""),
              strm.str());
  }
}

// The types registered for every arc type.
template <class A>
void CommonFstSeeds() {
  const nlp_fst::VectorFst<A> branching = Branching<A>(true, false);
  WriteFst<A>(branching, "vector");
  // The const FST is converted from the same branching machine as the vector seed.
  WriteFst<A>(nlp_fst::ConstFst<A>(branching), "const");
}

// The standard compactors, registered for the tropical and log arcs.
template <class A>
void CompactFstSeeds() {
  WriteFst<A>(nlp_fst::CompactStringFst<A>(Linear<A>(false)), "string");
  WriteFst<A>(nlp_fst::CompactWeightedStringFst<A>(Linear<A>(true)),
              "weighted string");
  WriteFst<A>(nlp_fst::CompactAcceptorFst<A>(Branching<A>(true, true)),
              "acceptor");
  WriteFst<A>(nlp_fst::CompactUnweightedFst<A>(Branching<A>(false, false)),
              "unweighted");
  WriteFst<A>(
      nlp_fst::CompactUnweightedAcceptorFst<A>(Branching<A>(false, true)),
      "unweighted acceptor");
}

void FstSeeds() {
  using nlp_fst::StdArc;
  nlp_fst::SymbolTable isyms("in");
  // The input table has a gap: keys 0 and 1, then 100. The output table holds only key 2 and no
  // epsilon symbol.
  isyms.AddSymbol("<eps>", 0);
  isyms.AddSymbol("a", 1);
  isyms.AddSymbol("far", 100);
  nlp_fst::SymbolTable osyms("out");
  osyms.AddSymbol("x", 2);
  nlp_fst::VectorFst<StdArc> with_tables = Branching<StdArc>(true, false);
  // The tables are attached by pointer; isyms and osyms stay in scope until the write below has
  // finished.
  with_tables.SetInputSymbols(&isyms);
  with_tables.SetOutputSymbols(&osyms);
  std::ostringstream tables;
  if (!with_tables.Write(tables, nlp_fst::FstWriteOptions("seed"))) {
    Fail("cannot write the FST with symbol tables");
  }
  WriteSeed("fst_fuzzer", "vector_with_symbol_tables", tables.str());

  CommonFstSeeds<StdArc>();
  CommonFstSeeds<nlp_fst::LogArc>();
  CommonFstSeeds<nlp_fst::Log64Arc>();
  CompactFstSeeds<StdArc>();
  CompactFstSeeds<nlp_fst::LogArc>();
  const nlp_fst::VectorFst<StdArc> low_order = Branching<StdArc>(true, false);
  // Low-order compact types are written only for the tropical arc.
  WriteFst<StdArc>(nlp_fst::StdCompactLowOrderFst(low_order), "low order");
  WriteFst<StdArc>(nlp_fst::StdCompactLowOrderShrunkArrayFst(low_order),
                   "low order shrunk array");

  // Each table is written in both binary and text form, named after the table: "in.binary",
  // "in.txt", "out.binary", "out.txt".
  for (const nlp_fst::SymbolTable* table : {&isyms, &osyms}) {
    std::ostringstream binary;
    std::ostringstream text;
    if (!table->Write(binary) ||
        !table->WriteText(text, nlp_fst::SymbolTableTextOptions())) {
      Fail("cannot write a symbol table");
    }
    WriteSeed("symbol_table_fuzzer", table->Name() + ".binary", binary.str());
    WriteSeed("symbol_table_fuzzer", table->Name() + ".txt", text.str());
  }
}

// Grammar archives: rules of several FST types, one key twice.
void GrammarArchiveSeeds() {
  using nlp_fst::StdArc;
  const nlp_fst::VectorFst<StdArc> branching = Branching<StdArc>(true, false);
  const nlp_fst::ConstFst<StdArc> constant(branching);
  const nlp_fst::CompactStringFst<StdArc> string(Linear<StdArc>(false));
  std::ostringstream strm;
  // The key "branching" appears twice, the second time with the const FST, so the archive carries
  // a duplicate key with a different FST type.
  if (!speech::tavo::compat::WriteGrammarArchive({{"branching", &branching},
                                                  {"const", &constant},
                                                  {"string", &string},
                                                  {"branching", &constant}},
                                                 &strm)) {
    Fail("cannot write the grammar archive");
  }
  WriteSeed("grammar_archive_fuzzer", "three_rules", strm.str());
}

// A long request text: a bound of 4 + 40 bytes (the first byte), then
// sentences, a long word and a UTF-8 text cut short.
void TextPiecesSeeds() {
  WriteSeed("text_pieces_fuzzer", "sentences_and_a_long_word",
            "(One. Two three! Four\nfive " + std::string(90, 'x') +
                " caf\xc3\xa9 \xe2\x82\xac\x80\x80");
}

// Page-message scripts, one message a line: a load that succeeds and a
// speak, and commands with arguments of every shape.
void PageSeeds() {
  std::string load;
  // Each line reads command:source path:destination:digest:size. The digest and size are computed
  // from the same fixture bytes that page_message_fuzzer places in its source directory, so the
  // adds can succeed. Only en/memory.dat goes through addMemoryFile.
  for (const tavo_fuzz::PageFile& file : tavo_fuzz::PageFiles()) {
    const bool memory = std::string(file.path) == "en/memory.dat";
    load += std::string(memory ? "addMemoryFile" : "addDataFile") + ":src/" +
            file.path + ":" + file.path + ":" +
            speech_tavo_brivo_norix::testing_util::Md5Hex(file.bytes) + ":" +
            std::to_string(file.bytes.size()) + "\n";
  }
  // The load is five messages. load_and_speak adds five more and load_and_remove four, both within
  // the target's limit of 16 messages per input.
  load += "setProjectFileAndPrefix:en/voice.project:en\nstartService\n";
  WriteSeed("page_message_fuzzer", "load_and_speak",
            load +
                "speak:1:1:1:7:100:\nstatus\nstop\n"
                "speak:2.5:0.5:0:8:2000:en\nstopService\n");
  WriteSeed("page_message_fuzzer", "load_and_remove",
            load +
                "removeDataFile:en/params\ncloseAudioChannel\n"
                "startService\nstopService\n");
  // Covers numbers out of range, an escaped colon, relative and absolute paths, a negative size,
  // an unknown command, missing and extra arguments. The trailing "\n\n" makes the target send
  // empty messages at the end.
  WriteSeed("page_message_fuzzer", "odd_arguments",
            "speak:nan:inf:1e308:2147483648:a\\:b:\n"
            "addDataFile:../x:/abs:ABCDEF:-1\nnoSuchCommand:1:2\n"
            "setProjectFileAndPrefix\nstatus:extra\n\n");
}

}  // namespace

// Track files of 3 frames and 2 channels, with and without voicing bytes;
// scale files for the models of pole_scale_file_fuzzer's utterance.
void TrackAndScaleSeeds() {
  // The body follows the header: three frame times, then one voicing byte per frame (only when
  // voicing is enabled), then 3 frames × 2 channel floats. The floats are copied in the host's
  // byte order.
  for (const bool voicing : {true, false}) {
    std::string bytes =
        "EST_File Track\nDataType binary2\nNumFrames 3\nNumChannels 2\n"
        "FrameShift 0.005\n";
    bytes += voicing ? "VoicingEnabled true\n" : "";
    bytes += "EST_Header_End\n";
    const float times[] = {0.0f, 0.005f, 0.01f};
    bytes.append(reinterpret_cast<const char*>(times), sizeof(times));
    if (voicing) bytes.append("\1\0\1", 3);
    const float values[] = {1.0f, -2.0f, 3.5f, 0.0f, 120.0f, 0.25f};
    bytes.append(reinterpret_cast<const char*>(values), sizeof(values));
    WriteSeed("track_fuzzer", voicing ? "voiced" : "plain", bytes);
  }
  // Lines cover a value pair, trailing text with CRLF, nan, inf, a negative state index and a line
  // that is not a scale at all.
  WriteSeed("pole_scale_file_fuzzer", "scales",
            "{xxxxxxsil-a+m -s0}=1.5,2\n"
            "{xxxxxxsil-a+m -s2}=0.25 trailing\r\n"
            "{xxxxxxa-m+i -s1}=nan,3\n"
            "{xxxxxxa-m+i -s4}=inf\n"
            "{xxxxxxa-m+i -s-1}=4\n"
            "not a scale line\n");
}

// The binary combined form of a lexicon text.
std::string LexiconBinary(const std::string& text) {
  std::string binary;
  // Any text the converter rejects stops the run.
  if (!speech::tavo::CombinedLexiconTextToBinary(text, &binary)) {
    Fail("bad lexicon text");
  }
  return binary;
}

// The lexicon of `text` compressed by the builder, as seed `name`.
void SaveCompressedLexicon(const std::string& text, const char* name) {
  namespace tavo = speech::tavo;
  const std::string binary = LexiconBinary(text);
  tavo::MemoryFileResourceImpl<SimpleFileResource> memory(binary.data(),
                                                          binary.size());
  tavo::CombinedLexicon combined;
  tavo::MarisaLexicon compressed;
  // The combined form is parsed from memory and fed to the builder; only the compressed result is
  // saved as a seed.
  if (!combined.Load(&memory, false) ||
      !tavo::MarisaLexiconBuilder::Build(
          combined, tavo::MarisaLexiconBuilder::Options(), &compressed)) {
    Fail(std::string("cannot build the lexicon ") + name);
  }
  Saved("lexicon_fuzzer", name,
        [&compressed](FileResource* out) { return compressed.Save(out); });
}

// A compressed lexicon of 160 words over "abc" (sharing prefixes and
// suffixes), enough for its tries to have tails and nested tries.
void CompressedManyWordsSeed() {
  const char* const kPhones[] = {"ae", "b", "k"};
  std::string text = "header: \"CombinedLexicon\"\n";
  for (int i = 0; i < 160; ++i) {
    std::string spelling;
    std::string pron;
    // The spelling is the base-3 digits of i + 3, least significant first, mapped to a/b/c,
    // followed by a suffix that depends on the parity of i. For i = 0: n = 3 gives 'a', then n = 1
    // gives 'b', so the spelling is "ab" + "bac" = "abbac" with pron "ae b". Starting at i + 3
    // guarantees at least two digits.
    for (int n = i + 3; n > 0; n /= 3) {
      spelling += static_cast<char>('a' + n % 3);
      pron += std::string(pron.empty() ? "" : " ") + kPhones[n % 3];
    }
    spelling += i % 2 == 0 ? "bac" : "cab";
    text += "w { id: \"" + spelling + "_n\" p { id: \"en-us\" v: \"" + pron +
            "\" } s { id: \"s0\" v: \"" + spelling +
            "\" } c: \"\" syn: CONTENT }\n";
  }
  SaveCompressedLexicon(text, "compressed_many");
}

// A small lexicon in the combined form and compressed by the builder.
void LexiconSeeds() {
  // "read" is the spelling of two word ids, and "Read" is a second spelling of one of them. "the"
  // and "tomato" each carry two pronunciations. The spellings and ids match the fixed queries in
  // lexicon_fuzzer.
  const std::string text =
      "header: \"CombinedLexicon\"\n"
      "w { id: \"the_det\" p { id: \"en-us\" v: \"dh ax\" } "
      "p { id: \"en-us.1\" v: \"dh iy1\" } s { id: \"s0\" v: \"the\" } "
      "c: \"\" syn: FUNCTION }\n"
      "w { id: \"read_present\" p { id: \"en-us\" v: \"r iy1 d\" } "
      "s { id: \"s0\" v: \"read\" } s { id: \"s1\" v: \"Read\" } "
      "c: \"present tense\" syn: CONTENT }\n"
      "w { id: \"read_past\" p { id: \"en-us\" v: \"r eh1 d\" } "
      "s { id: \"s0\" v: \"read\" } c: \"past tense\" syn: CONTENT }\n"
      "w { id: \"tomato_n\" p { id: \"en-us\" v: \"t ax . m ey1 . t ow\" } "
      "p { id: \"en-gb\" v: \"t ax . m aa1 . t ow\" } "
      "s { id: \"s0\" v: \"tomato\" } c: \"\" syn: CONTENT }\n";
  WriteSeed("lexicon_fuzzer", "combined", LexiconBinary(text));
  SaveCompressedLexicon(text, "compressed");
  CompressedManyWordsSeed();
}

// One flexible HMM voice written by `write` as "flexible_<name>", then
// re-encoded by each encoding's voice class ("<encoding>_<name>", the 16-bit
// one only with `with_16bit`: its level tables make the file large); its
// trees are the seeds of decision_tree_fuzzer, behind that target's form
// byte, as text and compiled.
template <class Write>
void HmmVoiceSeeds(const std::string& name, bool with_16bit, Write write) {
  namespace hmm = speech::tavo::hmm;
  const std::string target = "hmm_voice_file_fuzzer";
  // The flexible file is written first and then reopened. VoiceInfo must accept its header before
  // source.Load runs on the same resource; either failure stops the run.
  Saved(target, "flexible_" + name, write);
  hmm::SpecializedHmmVoice<hmm::StandardHmmVoiceTraits> source;
  {
    std::unique_ptr<SimpleFileResource> in(SimpleFileResource::Open(
        TargetDir(target) + "/flexible_" + name, FileResource::kRead));
    if (in == nullptr ||
        speech::tavo::VoiceInfo().Load(in.get()) ==
            speech::tavo::VoiceInfo::kUnknown ||
        !source.Load(in.get(), nullptr)) {
      Fail("cannot read the flexible voice " + name + " back");
    }
  }
  hmm::SpecializedHmmVoice<hmm::BinaryHmmVoiceTraits> lossless;
  hmm::SpecializedHmmVoice<hmm::QuantizedHmmVoiceTraits<uint16_t>> q16;
  hmm::SpecializedHmmVoice<hmm::QuantizedHmmVoiceTraits<uint8_t>> q8;
  // A null voice means the 16-bit encoding is skipped. Each remaining voice is compressed from the
  // flexible source and saved under "<encoding>_<name>".
  const std::pair<const char*, hmm::HmmVoice*> encodings[] = {
      {"lossless_", &lossless},
      {"16bit_", with_16bit ? &q16 : nullptr},
      {"8bit_", &q8}};
  for (const auto& encoding : encodings) {
    if (encoding.second == nullptr) continue;
    Saved(target, encoding.first + name,
          [&encoding, &source](FileResource* out) {
            return encoding.second->CompressFrom(source) &&
                   encoding.second->Save(out);
          });
  }
  // Writes the one-byte form selector that decision_tree_fuzzer reads first: 0 for the text trees
  // of the source, 1 for the compact trees.
  auto form_byte = [](FileResource* out, char form) {
    return out->write(&form, 1, 1) == 1;
  };
  Saved("decision_tree_fuzzer", "text_" + name, [&](FileResource* out) {
    return form_byte(out, 0) &&
           source.tree_registry().Save(out, source.model_types());
  });
  // Uses the lossless voice, which is always in the encodings list, so CompressFrom has already
  // run on it in the loop above.
  Saved("decision_tree_fuzzer", "compact_" + name, [&](FileResource* out) {
    return form_byte(out, 1) &&
           lossless.tree_registry().Save(out, lossless.model_types());
  });
}

// The synthetic test voice (with band aperiodicities) and the small open
// voice source converted at a low order. Larger seeds would make every
// input as large and the fuzzing slow.
void HmmVoiceSeeds() {
  namespace hmm = speech::tavo::hmm;
  namespace vb = speech::tavo::voice_build;
  // The test voice skips the 16-bit encoding; the small HTS voice includes it.
  HmmVoiceSeeds("test", false, [](FileResource* out) {
    return hmm::WriteTestHmmVoice(hmm::TestHmmVoiceOptions(), out);
  });
  HmmVoiceSeeds("small_hts", true, [](FileResource* out) {
    vb::HtsVoiceSource source;
    // If the generated HTS source cannot be read back, the lambda returns false and Saved stops
    // the run.
    if (!vb::ReadHtsVoice(vb::WriteHtsSource(vb::SmallHtsSource()), &source)) {
      return false;
    }
    vb::ConversionOptions options;
    // The order is set to 4 to keep the converted voice small.
    options.order = 4;
    vb::IdentityQuestionRewriter identity;
    vb::ConversionReport report;
    return vb::ConvertHtsVoice(options, &identity, &source, out, &report);
  });
}

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: make_fuzz_seeds <dir>");
  g_root = argv[1];
  // The callback is installed before any writer runs, so only errors are printed from the start.
  speech::tavo::Logger::Instance().SetCallback(&ErrorsOnly);
  // TargetDir creates only one directory level, so the root has to exist before the first seed;
  // parents of the root are not created.
  mkdir(g_root.c_str(), 0755);
  ParameterSeeds();
  BinaryRecordSeeds();
  FstSeeds();
  GrammarArchiveSeeds();
  PageSeeds();
  TextPiecesSeeds();
  HmmVoiceSeeds();
  TrackAndScaleSeeds();
  LexiconSeeds();
  // The HTS source text is written as-is, with no conversion.
  WriteSeed("hts_voice_fuzzer", "small",
            speech::tavo::voice_build::WriteHtsSource(
                speech::tavo::voice_build::SmallHtsSource()));
  return 0;
}
