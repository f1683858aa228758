/*
 * Test helpers: a temporary directory owned by ScratchDir, an MD5 digest in hex, and repeatable
 * pseudo-random contents.
 */
#include "speech/tavo/brivo_norix/plugin_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "digest/md5.h"

namespace speech_tavo_brivo_norix {
namespace testing_util {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern =
      (fs::temp_directory_path() / "tavo_plugin_XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the pattern becomes the created
  // path. If it cannot create one, the test process aborts.
  if (mkdtemp(&pattern[0]) == nullptr) abort();
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, error);
}

void ScratchDir::Write(const std::string& name,
                       const std::string& bytes) const {
  const fs::path file = fs::path(path_) / name;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), bytes.size());
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  return fs::exists(fs::path(path_) / name);
}

void ScratchDir::Remove(const std::string& name) const {
  std::error_code error;
  fs::remove(fs::path(path_) / name, error);
}

std::string Md5Hex(const std::string& bytes) {
  uint8_t digest[MD5_DIGEST_SIZE];
  MD5_hash(bytes.data(), static_cast<uint32_t>(bytes.size()), digest);
  std::string hex;
  char byte[3];
  for (uint8_t b : digest) {
    // Each digest byte gives two lower-case hex digits, and the 3-byte buffer holds them and the
    // terminator.
    snprintf(byte, sizeof(byte), "%02x", b);
    hex += byte;
  }
  return hex;
}

std::string Bytes(size_t size, int seed) {
  std::string bytes(size, '\0');
  // The seed is mixed into a fixed start value. Each byte is the top 8 bits of the 32-bit state
  // after a multiply-and-add step, so the same size and seed always give the same bytes.
  uint32_t state = 2166136261u ^ static_cast<uint32_t>(seed);
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix
