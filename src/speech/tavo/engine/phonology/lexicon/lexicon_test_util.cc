/*
 * Builds the lexicon data the tests need. It reads the fixture text and turns text entries into a
 * loaded CombinedLexicon by way of the binary form. It writes lexicons and trie blocks to scratch
 * files and reads the bytes back, and it splits a compressed file into its header and blocks.
 * Failures are reported with EXPECT checks and answered with empty strings or null pointers, so a
 * test goes on and fails at its own checks. MappedBytes copies bytes into word-sized storage and
 * serves them through an in-memory resource, which it replaces after each bit flip.
 */
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"

#include <cstring>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"

namespace speech {
namespace tavo {
namespace {

// Reads four bytes at `at` in the machine's byte order; memcpy allows any alignment of `at`. The
// caller checks that four bytes remain.
uint32_t ReadU32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + at, sizeof(value));
  return value;
}

}  // namespace

std::string FixtureText() {
  std::unique_ptr<SimpleFileResource> in(SimpleFileResource::Open(
      std::string(TAVO_TESTDATA_DIR) + "/lexicon/fixture.txt",
      FileResource::kRead));
  std::string text;
  // A missing file fails the test but still returns the empty text.
  EXPECT_NE(in, nullptr);
  if (in != nullptr) in->ReadToString(&text, -1);
  return text;
}

std::string TextToBinary(const std::string& text) {
  std::string binary;
  EXPECT_TRUE(CombinedLexiconTextToBinary(text, &binary));
  return binary;
}

std::unique_ptr<CombinedLexicon> LoadCombined(const std::string& binary) {
  // The resource reads the caller's string in place, so `binary` must stay alive while Load runs.
  MemoryFileResourceImpl<SimpleFileResource> memory(binary.data(),
                                                    binary.size());
  std::unique_ptr<CombinedLexicon> lexicon(new CombinedLexicon);
  if (!lexicon->Load(&memory, false)) return nullptr;
  return lexicon;
}

std::unique_ptr<CombinedLexicon> CombinedFromEntries(
    const std::string& entries) {
  std::unique_ptr<CombinedLexicon> lexicon =
      LoadCombined(TextToBinary("header: \"CombinedLexicon\"\n" + entries));
  EXPECT_NE(lexicon, nullptr) << entries;
  return lexicon;
}

std::string SavedBytes(const Lexicon& lexicon) {
  TempFile file("");
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(file.path(), FileResource::kWrite));
    if (out == nullptr || !lexicon.Save(out.get())) return "";
  }
  return file.Read();
}

std::string CompressedBytes(const Lexicon& source,
                            const MarisaLexiconBuilder::Options& options) {
  MarisaLexicon compressed;
  if (!MarisaLexiconBuilder::Build(source, options, &compressed)) return "";
  return SavedBytes(compressed);
}

namespace {

template <typename T>
std::string BlockBytes(const T& block) {
  TempFile file("");
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(file.path(), FileResource::kWrite));
    EXPECT_TRUE(out != nullptr && block.Save(out.get()));
  }
  return file.Read();
}

}  // namespace

std::string KeyValueBlock(
    const std::vector<std::pair<std::string, unsigned int>>& pairs) {
  MarisaKeyValueTrie<unsigned int> trie;
  for (const auto& pair : pairs) trie.Add(pair.first, pair.second);
  EXPECT_TRUE(trie.Build(MarisaDictionary::kDefaultCompression));
  return BlockBytes(trie);
}

std::string DictionaryBlock(const std::vector<std::string>& keys) {
  MarisaDictionary dictionary;
  for (const std::string& key : keys) dictionary.Add(key);
  EXPECT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  return BlockBytes(dictionary);
}

MappedBytes::MappedBytes(const std::string& bytes)
    : size_(bytes.size()), words_(bytes.size() / sizeof(uint64_t) + 1) {
  memcpy(words_.data(), bytes.data(), bytes.size());
  resource_.reset(new MemoryFileResourceImpl<SimpleFileResource>(
      words_.data(), static_cast<int64_t>(size_)));
}

MappedBytes::~MappedBytes() = default;

void MappedBytes::FlipBit(size_t bit) {
  // Bit 10 is byte 1 with mask 1 << 2.
  reinterpret_cast<uint8_t*>(words_.data())[bit / 8] ^=
      static_cast<uint8_t>(1u << (bit % 8));
  // A new resource is made so that reads start again from the first byte; the old one is destroyed
  // here.
  resource_.reset(new MemoryFileResourceImpl<SimpleFileResource>(
      words_.data(), static_cast<int64_t>(size_)));
}

std::string CompressedParts::Join() const {
  std::string bytes = header;
  for (const std::string& block : blocks) bytes += block;
  return bytes;
}

CompressedParts SplitCompressed(const std::string& bytes) {
  CompressedParts parts;
  const std::string kHeader = "VIRELLE lexicon\nFormat 05\n";
  // Bytes that do not begin with the header yield empty parts.
  if (bytes.compare(0, kHeader.size(), kHeader) != 0) return parts;
  size_t at = kHeader.size();
  parts.header = kHeader;
  // Blocks 0 to 2 are key-value tries and blocks 3 to 6 are dictionaries; each begins with a
  // four-byte size. Any block running past the end, or bytes left after the seventh block, yields
  // empty parts.
  for (int i = 0; i < 7; ++i) {
    if (at + 4 > bytes.size()) return CompressedParts();
    size_t size = ReadU32(bytes, at);
    // Key-value trie blocks state their total size, dictionary blocks the
    // size of the trie image before its padding.
    if (i >= 3) size = 4 + size + (4 - size % 4) % 4;
    if (at + size > bytes.size()) return CompressedParts();
    parts.blocks.push_back(bytes.substr(at, size));
    at += size;
  }
  if (at != bytes.size()) return CompressedParts();
  return parts;
}

}  // namespace tavo
}  // namespace speech
