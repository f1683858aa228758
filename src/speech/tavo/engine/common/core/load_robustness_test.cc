// Feeds every loader that reads outside data (parameter text, bit vectors,
// shrunk-array records, trie dictionaries and key-value tries) damaged
// copies of small valid files: every truncation, byte overwrites at every
// position (a seeded sample for larger files), overwritten 32-bit counts,
// garbage and empty input, through in-memory, mapped and stdio resources.
//
// A load may succeed or fail; what it must not do is end the process or set
// off a sanitizer. Whatever a successful load hands out is then used the way
// callers use it, so that a load which accepts damage it cannot carry shows
// up too. Where the format itself makes a damaged copy unloadable (a record
// cut short, a count past the end, a wrong header), the load must fail.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/marisa_dictionary.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage_reads_for_test.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace {

// A small deterministic generator (xorshift64*), the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 2 + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t state_;
};

// Discards what the codecs' line logger writes to std::cerr while it lives.
class SilenceStderr {
 public:
  SilenceStderr() : saved_(std::cerr.rdbuf(&null_)) {}
  ~SilenceStderr() { std::cerr.rdbuf(saved_); }

 private:
  struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
  };
  NullBuffer null_;
  std::streambuf* saved_;
};

// Positions at which single bytes are overwritten: all of them for small
// inputs, a seeded sample otherwise.
constexpr size_t kMaxPositions = 384;
// Every truncation is tried up to this size, a seeded sample beyond it.
constexpr size_t kMaxTruncations = 1024;

// Damaged copies of `base`. `text` adds the characters that matter to the
// parameter syntax as overwrites; binary inputs get 32-bit overwrites at
// every 4-byte-aligned offset, which reach every count and size field.
std::vector<std::string> Mutations(const std::string& base, bool text,
                                   uint64_t seed) {
  Random random(seed);
  std::vector<std::string> out;
  if (base.size() <= kMaxTruncations) {
    for (size_t length = 0; length < base.size(); ++length) {
      out.push_back(base.substr(0, length));
    }
  } else {
    for (size_t i = 0; i < kMaxPositions; ++i) {
      out.push_back(base.substr(0, random.Below(base.size())));
    }
  }
  std::vector<size_t> positions;
  if (base.size() <= kMaxPositions) {
    for (size_t i = 0; i < base.size(); ++i) positions.push_back(i);
  } else {
    for (size_t i = 0; i < kMaxPositions; ++i) {
      positions.push_back(random.Below(base.size()));
    }
  }
  static const char kTextBytes[] = "\"\\;{}$.# \n\t\r";
  for (size_t position : positions) {
    std::vector<uint8_t> values = {
        static_cast<uint8_t>(~static_cast<uint8_t>(base[position])), 0x00, 0xFF,
        0x80, static_cast<uint8_t>(random.Next())};
    // Three of the syntax characters, chosen by the seed.
    for (int k = 0; text && k < 3; ++k) {
      values.push_back(static_cast<uint8_t>(kTextBytes[random.Below(12)]));
    }
    for (uint8_t value : values) {
      std::string mutated = base;
      mutated[position] = static_cast<char>(value);
      out.push_back(mutated);
    }
    // A deleted and a duplicated byte shift everything after it.
    std::string shorter = base;
    shorter.erase(position, 1);
    out.push_back(shorter);
    std::string longer = base;
    longer.insert(position, 1, base[position]);
    out.push_back(longer);
  }
  if (!text) {
    static const uint32_t kWords[] = {0,          1,          0x7FFFFFFF,
                                      0x80000000, 0xFFFFFFFF, 0x10000};
    for (size_t offset = 0; offset + 4 <= base.size(); offset += 4) {
      for (uint32_t word : kWords) {
        std::string mutated = base;
        memcpy(&mutated[offset], &word, 4);
        out.push_back(mutated);
      }
    }
  }
  // Garbage and empty input, and the valid input with trailing garbage.
  out.push_back("");
  for (size_t length : {1, 3, 4, 7, 8, 24, 64, 1000}) {
    std::string garbage;
    for (size_t i = 0; i < length; ++i) {
      garbage.push_back(static_cast<char>(random.Next()));
    }
    out.push_back(garbage);
  }
  out.push_back(std::string(64, '\xFF'));
  out.push_back(std::string(64, '\0'));
  out.push_back(base + base.substr(0, base.size() / 2));
  return out;
}

// Damage that no loader of a binary record may accept: every strict prefix
// of `record`, and the 32-bit count at each of `count_offsets` (of units of
// `unit` bytes) raised past what the whole record holds.
std::vector<std::string> Unloadable(const std::string& record,
                                    const std::vector<size_t>& count_offsets,
                                    uint32_t unit) {
  std::vector<std::string> out;
  for (size_t length = 0; length < record.size(); ++length) {
    out.push_back(record.substr(0, length));
  }
  for (size_t offset : count_offsets) {
    const uint32_t past = static_cast<uint32_t>(record.size() / unit + 1);
    for (uint32_t word : {past, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      std::string mutated = record;
      memcpy(&mutated[offset], &word, 4);
      out.push_back(mutated);
    }
  }
  return out;
}

// Runs `load` on `bytes` through a caller's block of exactly those bytes
// (so that a read one past the end is an AddressSanitizer report) and, for
// every `file_stride`-th input, through a stdio file and a mapped file.
class Harness {
 public:
  Harness() : file_("") {}

  void Run(const std::vector<std::string>& inputs, size_t file_stride,
           const std::function<void(FileResource*)>& load) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "input " << i);
      const std::string& bytes = inputs[i];
      {
        // Heap blocks are 16-byte aligned, as a mapped file's start is.
        std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + 1]);
        memcpy(block.get(), bytes.data(), bytes.size());
        MemoryFileResourceImpl<SimpleFileResource> memory(block.get(),
                                                          bytes.size());
        load(&memory);
      }
      if (i % file_stride != 0) continue;
      Rewrite(bytes);
      std::unique_ptr<SimpleFileResource> stdio(
          SimpleFileResource::Open(file_.path(), FileResource::kRead));
      ASSERT_NE(stdio, nullptr);
      load(stdio.get());
      // An empty file cannot be mapped.
      if (bytes.empty()) continue;
      std::unique_ptr<MmapFileResource> mapped(
          MmapFileResource::Open(file_.path(), FileResource::kRead));
      ASSERT_NE(mapped, nullptr);
      load(mapped.get());
    }
  }

  // Runs `load` as Run does (through files for every eighth input) and
  // expects it to fail on every input.
  void RunMustFail(const std::vector<std::string>& inputs,
                   const std::function<bool(FileResource*)>& load) {
    Run(inputs, 8, [&](FileResource* resource) {
      EXPECT_FALSE(load(resource))
          << (resource->is_memory_mapped() ? "memory or mapped" : "stdio");
    });
  }

 private:
  void Rewrite(const std::string& bytes) {
    FILE* file = fopen(file_.path().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
  }

  TempFile file_;
};

// What `save` writes through a stdio resource.
std::string Saved(const std::function<bool(FileResource*)>& save) {
  TempFile file("");
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(file.path(), FileResource::kWrite));
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return "";
    EXPECT_TRUE(save(out.get()));
  }
  return file.Read();
}

std::string ReadTestdata(const std::string& name) {
  FILE* file =
      fopen((std::string(TAVO_TESTDATA_DIR) + "/core/" + name).c_str(), "rb");
  EXPECT_NE(file, nullptr) << name;
  std::string contents;
  if (file == nullptr) return contents;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
    contents.append(buffer, n);
  }
  fclose(file);
  return contents;
}

// Load-tests run with the engine log captured (and so not printed), and end
// with no fatal message recorded.
class LoadRobustnessTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& line : log_.lines()) {
      ASSERT_NE(line.level, LogLevel::Fatal) << line.text;
    }
  }

  LogCapture log_;
  SilenceStderr silence_;
  Harness harness_;
};

// Uses a loaded map the way the engine does: walks and prints it, and asks
// for paths that parameter files name.
void UseTreeMap(const TreeMap& map) {
  const std::string text = map.ToString();
  for (const char* path : {"count", "text_norm.modules", "a.b.c", "ref",
                           "EngineParamsFile", "name", ".", "a..b"}) {
    if (map.dot_contains(path)) {
      EXPECT_NE(map.dot_val(path), nullptr) << path;
    }
    map.flag(path);
  }
}

TEST_F(LoadRobustnessTest, ParameterText) {
  // Long lines cross the line reader's 2048-byte chunks; references copy
  // values and maps.
  const std::string handmade =
      "VirelleFile TreeMap\n"
      "a.b.c 1 ; a.b.d { 1 2 } ; ref $a.b ; copy $a ;\n" +
      std::string("long \"") + std::string(2100, 'x') + "\" ;\n" +
      "list { \"x\" 1 2.5 } ; t true ; s \"q\\\"\\\\\" ;\n";
  const std::pair<std::string, uint64_t> fixtures[] = {
      {ReadTestdata("all_kinds.params"), 1},
      {ReadTestdata("voice/voice.project"), 2},
      {ReadTestdata("voice/engine.params"), 3},
      {handmade, 4},
  };
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.first.substr(0, 40));
    {
      // The unchanged file loads.
      std::unique_ptr<uint8_t[]> block(new uint8_t[fixture.first.size()]);
      memcpy(block.get(), fixture.first.data(), fixture.first.size());
      MemoryFileResourceImpl<SimpleFileResource> memory(block.get(),
                                                        fixture.first.size());
      TreeMap map;
      ASSERT_TRUE(map.Load(&memory));
    }
    harness_.Run(Mutations(fixture.first, true, fixture.second), 16,
                 [](FileResource* resource) {
                   ProjectFile project;
                   if (project.tree_map().Load(resource)) {
                     UseTreeMap(project.tree_map());
                     project.get("EngineParamsFile");
                     project.get_full("RunVoiceFile");
                   }
                   // The token reader of the text voice files.
                   resource->rewind();
                   for (int i = 0; i < 10000 && !resource->eof(); ++i) {
                     file_utils::GetToken(resource);
                   }
                 });
  }
}

TEST_F(LoadRobustnessTest, BitVector) {
  BitVector vector(77, false);
  for (uint32_t i = 0; i < 77; i += 3) vector.set(i);
  const std::string record =
      Saved([&](FileResource* out) { return vector.Save(out); });
  harness_.Run(Mutations(record, false, 11), 3, [](FileResource* resource) {
    BitVector loaded;
    if (loaded.Load(resource)) {
      for (uint32_t i = 0; i < loaded.size(); ++i) loaded.get(i);
      loaded.resize(loaded.size() + 40, true);
    }
    if (!resource->is_memory_mapped()) return;
    resource->rewind();
    BitVector mapped;
    if (mapped.LoadMemoryMapped(resource)) {
      for (uint32_t i = 0; i < mapped.size(); ++i) mapped.get(i);
      BitVector copy(mapped);
      copy.resize(copy.size() + 1, false);
    }
  });
  // The record: word count, bit count, the words. A bit count beyond the
  // words is unloadable too.
  std::vector<std::string> unloadable = Unloadable(record, {0}, 4);
  std::string too_many_bits = record;
  const uint32_t bits = 0xFFFFFFFFu;
  memcpy(&too_many_bits[4], &bits, 4);
  unloadable.push_back(too_many_bits);
  harness_.RunMustFail(unloadable, [](FileResource* resource) {
    BitVector loaded;
    if (loaded.Load(resource)) return true;
    if (!resource->is_memory_mapped()) return false;
    resource->rewind();
    return BitVector().LoadMemoryMapped(resource);
  });
}

TEST_F(LoadRobustnessTest, ShrunkArrayStorage) {
  // A profiled array with lexicons, and a small unprofiled one.
  std::vector<uint32_t> profiled;
  for (uint32_t i = 0; i < 300; ++i) {
    const uint32_t h = i * 2654435761u;
    profiled.push_back(h % 4 != 0 ? h % 7 : (h % 16 == 0 ? h : 1000 + h % 300));
  }
  const std::vector<uint32_t> flat = {5, 5, 5, 9, 5, 5};
  uint64_t seed = 20;
  for (const std::vector<uint32_t>* values :
       std::vector<const std::vector<uint32_t>*>{&profiled, &flat}) {
    ShrunkArrayStorage storage;
    std::vector<uint64_t> words;
    ShrunkArray::Write(values->data(), values->size(), 3,
                       storage.mutable_decode_key(), &words);
    storage.CopyValues(words);
    const std::string record =
        Saved([&](FileResource* out) { return storage.Save(out); });
    const uint32_t count = values->size();
    harness_.Run(Mutations(record, false, ++seed), 5,
                 [count](FileResource* resource) {
                   LoadAndReadEveryValue(resource, count);
                 });
    // The record: the decode key (16 bytes), the word count, the words.
    harness_.RunMustFail(Unloadable(record, {16}, 8),
                         [](FileResource* resource) {
                           return ShrunkArrayStorage().Load(resource);
                         });
  }
}

std::vector<std::string> SampleKeys() {
  return {"a", "ab", "abc", "b", "bcd", "hello", "help", "world", "x\xC3\xA9"};
}

TEST_F(LoadRobustnessTest, MarisaDictionary) {
  struct Keys : MarisaDictionary {
    explicit Keys(const std::vector<std::string>& keys) {
      pending_keys_ = keys;
    }
  } dictionary(SampleKeys());
  ASSERT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  const std::string record =
      Saved([&](FileResource* out) { return dictionary.Save(out); });
  harness_.Run(Mutations(record, false, 30), 9, [](FileResource* resource) {
    // The trie library checks the sizes of its arrays against the bytes
    // but not the links inside them, so a damaged trie that maps is not
    // searched here.
    MarisaDictionary loaded;
    if (loaded.Load(resource)) loaded.num_keys();
  });
  // The record: the trie's byte count, the trie (which starts with the trie
  // library's own header), padding to four bytes. A damaged header is
  // unloadable too.
  std::vector<std::string> unloadable = Unloadable(record, {0}, 1);
  for (size_t position : {4, 8}) {
    std::string bad_header = record;
    bad_header[position] = static_cast<char>(~bad_header[position]);
    unloadable.push_back(bad_header);
  }
  harness_.RunMustFail(unloadable, [](FileResource* resource) {
    return MarisaDictionary().Load(resource);
  });
}

template <typename T>
void KeyValueTrieCase(Harness* harness, uint64_t seed) {
  MarisaKeyValueTrie<T> trie;
  const std::vector<std::string> keys = SampleKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    trie.Add(keys[i], static_cast<T>(i % 3 == 0 ? 7 : 1000 + 37 * i));
  }
  ASSERT_TRUE(trie.Build(MarisaDictionary::kDefaultCompression));
  const std::string record =
      Saved([&](FileResource* out) { return trie.Save(out); });
  harness->Run(Mutations(record, false, seed), 9, [](FileResource* resource) {
    // As for the dictionary, a damaged trie that maps is not searched.
    MarisaKeyValueTrie<T> loaded;
    if (loaded.Load(resource)) loaded.num_keys();
  });
  // The dictionary's record, then the values' shrunk-array record.
  harness->RunMustFail(Unloadable(record, {0}, 1), [](FileResource* resource) {
    return MarisaKeyValueTrie<T>().Load(resource);
  });
}

TEST_F(LoadRobustnessTest, MarisaKeyValueTrie) {
  KeyValueTrieCase<unsigned short>(&harness_, 40);
  KeyValueTrieCase<unsigned int>(&harness_, 41);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
