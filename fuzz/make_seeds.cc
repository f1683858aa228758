// Writes the seed corpus of every fuzz target: small valid inputs made with
// the project's own writers (every registered FST type on every arc type it
// is registered for, aligned and not, every compactor; every binary record;
// parameter and project texts; page-message scripts).
//
//   make_fuzz_seeds <dir>    writes <dir>/<target>/<seed> for every target
//
// The committed seeds in fuzz/seeds are this program's output; run it again
// after a writer changes.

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
#include "speech/tavo/engine/common/core/marisa_dictionary.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/voice_build/hts_voice_for_test.h"

namespace {

using nlp_fst::testing::Branching;
using nlp_fst::testing::Linear;
using speech::tavo::FileResource;
using speech::tavo::SimpleFileResource;

std::string g_root;

void Fail(const std::string& what) {
  std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
  std::exit(1);
}

std::string TargetDir(const std::string& target) {
  const std::string dir = g_root + "/" + target;
  mkdir(dir.c_str(), 0755);
  return dir;
}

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
  const std::string path = TargetDir(target) + "/" + name;
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    if (out == nullptr || !save(out.get())) Fail("cannot save " + path);
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot read " + path);
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes.append(buffer, n);
  }
  std::fclose(file);
  return bytes;
}

void ParameterSeeds() {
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
  WriteSeed("params_fuzzer", "written",
            "VirelleFile TreeMap\n# every kind\n" + map.ToString() + "\n");
  WriteSeed("params_fuzzer", "references",
            "a.b.c 1 ; a.b.d { 1 2 } ; unset ;\nref $a.b ; copy $a ;\n"
            "text_norm.x \"abc\" ;\ntext_norm.a0 $text_norm ;\n"
            "text_norm.a1 $text_norm ;\n");
  WriteSeed("project_file_fuzzer", "voice.project",
            "VirelleFile Project\nName \"test voice\" ;\n"
            "EngineParamsFile \"engine.params\" ;\n"
            "RunVoiceFile \"@/abs/run.voice\" ;\nActiveLexicon { \"a\" } ;\n"
            "Language \"en-US\" ; Version 01 ;\n");
}

void BinaryRecordSeeds() {
  speech::tavo::BitVector vector(77, false);
  for (uint32_t i = 0; i < 77; i += 3) vector.set(i);
  Saved("bit_vector_fuzzer", "77_bits",
        [&](FileResource* out) { return vector.Save(out); });

  // A profiled array with lexicons and a small unprofiled one, each with
  // its count in front.
  std::vector<uint32_t> profiled;
  for (uint32_t i = 0; i < 300; ++i) {
    const uint32_t h = i * 2654435761u;
    profiled.push_back(h % 4 != 0 ? h % 7 : (h % 16 == 0 ? h : 1000 + h % 300));
  }
  const std::vector<uint32_t> flat = {5, 5, 5, 9, 5, 5};
  const std::vector<uint32_t> constant(40, 7);
  const std::pair<const char*, const std::vector<uint32_t>*> arrays[] = {
      {"profiled", &profiled}, {"flat", &flat}, {"constant", &constant}};
  for (const auto& array : arrays) {
    speech::tavo::ShrunkArrayStorage storage;
    std::vector<uint64_t> words;
    ShrunkArray::Write(array.second->data(), array.second->size(), 3,
                       storage.mutable_decode_key(), &words);
    storage.CopyValues(words);
    const std::string record =
        Saved("shrunk_array_fuzzer", array.first,
              [&](FileResource* out) { return storage.Save(out); });
    const uint32_t count = array.second->size();
    WriteSeed("shrunk_array_fuzzer", array.first,
              std::string(1, static_cast<char>(count & 0xff)) +
                  static_cast<char>(count >> 8) + record);
  }

  const std::vector<std::string> keys = {
      "a", "ab", "abc", "b", "bcd", "hello", "help", "world", "x\xC3\xA9"};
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
    narrow.Add(keys[i], static_cast<unsigned short>(i % 3 == 0 ? 7 : 1000 + i));
    wide.Add(keys[i], static_cast<unsigned int>(i % 3 == 0 ? 7 : 70000 * i));
  }
  if (!narrow.Build(speech::tavo::MarisaDictionary::kDefaultCompression) ||
      !wide.Build(speech::tavo::MarisaDictionary::kDefaultCompression)) {
    Fail("cannot build the key-value tries");
  }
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
  for (const bool align : {false, true}) {
    std::ostringstream strm;
    if (!fst.Write(strm,
                   nlp_fst::FstWriteOptions("seed", true, true, true, align))) {
      Fail("cannot write " + name);
    }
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
  isyms.AddSymbol("<eps>", 0);
  isyms.AddSymbol("a", 1);
  isyms.AddSymbol("far", 100);
  nlp_fst::SymbolTable osyms("out");
  osyms.AddSymbol("x", 2);
  nlp_fst::VectorFst<StdArc> with_tables = Branching<StdArc>(true, false);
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
  WriteFst<StdArc>(nlp_fst::StdCompactLowOrderFst(low_order), "low order");
  WriteFst<StdArc>(nlp_fst::StdCompactLowOrderShrunkArrayFst(low_order),
                   "low order shrunk array");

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
  if (!speech::tavo::compat::WriteGrammarArchive({{"branching", &branching},
                                                  {"const", &constant},
                                                  {"string", &string},
                                                  {"branching", &constant}},
                                                 &strm)) {
    Fail("cannot write the grammar archive");
  }
  WriteSeed("grammar_archive_fuzzer", "three_rules", strm.str());
}

// Page-message scripts, one message a line: a load that succeeds and a
// speak, and commands with arguments of every shape.
void PageSeeds() {
  std::string load;
  for (const tavo_fuzz::PageFile& file : tavo_fuzz::PageFiles()) {
    const bool memory = std::string(file.path) == "en/memory.dat";
    load += std::string(memory ? "addMemoryFile" : "addDataFile") + ":src/" +
            file.path + ":" + file.path + ":" +
            speech_tavo_brivo_norix::testing_util::Md5Hex(file.bytes) + ":" +
            std::to_string(file.bytes.size()) + "\n";
  }
  load += "setProjectFileAndPrefix:en/voice.project:en\nstartService\n";
  WriteSeed("page_message_fuzzer", "load_and_speak",
            load +
                "speak:1:1:1:7:100:\nstatus\nstop\n"
                "speak:2.5:0.5:0:8:2000:en\nstopService\n");
  WriteSeed("page_message_fuzzer", "load_and_remove",
            load +
                "removeDataFile:en/params\ncloseAudioChannel\n"
                "startService\nstopService\n");
  WriteSeed("page_message_fuzzer", "odd_arguments",
            "speak:nan:inf:1e308:2147483648:a\\:b:\n"
            "addDataFile:../x:/abs:ABCDEF:-1\nnoSuchCommand:1:2\n"
            "setProjectFileAndPrefix\nstatus:extra\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: make_fuzz_seeds <dir>");
  g_root = argv[1];
  mkdir(g_root.c_str(), 0755);
  ParameterSeeds();
  BinaryRecordSeeds();
  FstSeeds();
  GrammarArchiveSeeds();
  PageSeeds();
  WriteSeed("hts_voice_fuzzer", "small",
            speech::tavo::voice_build::WriteHtsSource(
                speech::tavo::voice_build::SmallHtsSource()));
  return 0;
}
