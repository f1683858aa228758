/*
 * Parses and checks a voice in the source layout: a text header of KEY:VALUE lines in [GLOBAL],
 * [STREAM] and [POSITION], then raw data after "[DATA]". ReadHtsVoice runs a Reader, which first
 * splits the header into a key map and locates the data start. It then checks the global keys and
 * reads both streams and the durations. Each block is found through its POSITION byte range
 * counted from the data start. Every failure is logged through Fail, and the output is reset. On
 * success a checksum from the first four MD5 bytes is stored.
 */
#include "speech/tavo/voice_build/hts_voice_source.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "digest/md5.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

constexpr char kDataLine[] = "[DATA]";
// The window count is fixed: NUM_WINDOWS must equal it, and it sets each density's layout.
constexpr int kWindows = 3;
constexpr int kMaxStates = 32;
constexpr int kMaxVectorLength = 1000;
constexpr int kMaxWindowWidth = 101;

// Logs "HTS voice: <what>: <message>", the message's first "%s" replaced by
// `a` and its second by `b`; always false.
bool Fail(const std::string& what, const char* message, const std::string& a,
          const std::string& b = "") {
  // The search resumes after the inserted text, so a "%s" inside `a` is never replaced by `b`; a
  // message with fewer markers keeps its surplus arguments unused.
  std::string text = message;
  size_t from = 0;
  for (const std::string* part : {&a, &b}) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, *part);
    from = at + part->size();
  }
  TAVO_ERROR("HTS voice: %s: %s", what.c_str(), text.c_str());
  return false;
}

// A whole decimal integer in [low, high].
bool ParseInt(const std::string& text, long long low, long long high,
              long long* value) {
  // Eighteen characters keep the value far below the long long limit, so the accumulation cannot
  // overflow. A '+' sign, spaces and a lone "-" are rejected.
  if (text.empty() || text.size() > 18) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// A whole finite decimal number.
bool ParseDouble(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = strtod(text.c_str(), &end);
  // The whole text must be consumed. errno catches values out of range, and isfinite rejects inf
  // and nan spellings.
  if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(v)) {
    return false;
  }
  *value = v;
  return true;
}

// Always returns at least one piece: "" yields one empty piece and "a,,b" yields "a", "", "b".
// When `at` is npos, substr takes the rest.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return pieces;
}

// Holds a reference to the input bytes, and data_ points into them, so a Reader must not outlive
// the string it was given.
class Reader {
 public:
  Reader(const std::string& bytes, HtsVoiceSource* voice)
      : bytes_(bytes), voice_(voice) {}

  bool Read() {
    // The order is required: the header fills keys_ and data_, and global comes before the streams
    // because they use num_states. The chain stops at the first failure.
    return ReadHeader() && ReadGlobal() && ReadStream(&voice_->mcp, "MCP") &&
           ReadStream(&voice_->lf0, "LF0") && ReadDurations();
  }

 private:
  // Splits the text before the "[DATA]" line into KEY:VALUE entries.
  bool ReadHeader() {
    // Sections must appear once each and in this order. Blank lines are skipped, and lines before
    // any section are rejected. The data begins right after the "[DATA]" line's newline.
    static const char* const kSections[] = {"[GLOBAL]", "[STREAM]",
                                            "[POSITION]"};
    size_t start = 0;
    int section = -1;
    while (true) {
      const size_t end = bytes_.find('\n', start);
      if (end == std::string::npos) {
        return Fail("header", "no \"%s\" line ends it", kDataLine);
      }
      const std::string line = bytes_.substr(start, end - start);
      start = end + 1;
      if (line == kDataLine) {
        if (section != 2) {
          return Fail("header", "section \"%s\" is missing", kSections[2]);
        }
        break;
      }
      if (line.empty()) continue;
      if (line[0] == '[') {
        // `section + 1 > 2` rejects any section line after [POSITION], including a repeat.
        if (section + 1 > 2 || line != kSections[section + 1]) {
          return Fail("header", "unexpected section line \"%s\"", line);
        }
        ++section;
        continue;
      }
      const size_t colon = line.find(':');
      if (section < 0 || colon == std::string::npos || colon == 0) {
        return Fail("header", "line \"%s\" is not KEY:VALUE in a section",
                    line.substr(0, 80));
      }
      const std::string key = line.substr(0, colon);
      // All sections share one map, so a key repeated in another section is also rejected.
      if (!keys_.emplace(key, line.substr(colon + 1)).second) {
        return Fail(key, "key is repeated", "");
      }
    }
    data_ = bytes_.data() + start;
    data_size_ = bytes_.size() - start;
    return true;
  }

  bool Value(const std::string& key, std::string* value) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return Fail(key, "required key is missing", "");
    *value = found->second;
    return true;
  }

  bool Expect(const std::string& key, const std::string& expected) {
    std::string value;
    if (!Value(key, &value)) return false;
    if (value != expected) {
      return Fail(key, "value \"%s\" is not \"%s\"", value, expected);
    }
    return true;
  }

  // The range is checked on the long long before narrowing, so the cast cannot overflow for ranges
  // that fit in int.
  bool Int(const std::string& key, long long low, long long high, int* out) {
    std::string value;
    long long v = 0;
    if (!Value(key, &value)) return false;
    if (!ParseInt(value, low, high, &v)) {
      return Fail(key, "value \"%s\" is not a whole number in range", value);
    }
    *out = static_cast<int>(v);
    return true;
  }

  bool ReadGlobal() {
    if (!Expect("HTS_VOICE_VERSION", "1.0") ||
        !Expect("STREAM_TYPE", "MCP,LF0") ||
        !Expect("FULLCONTEXT_FORMAT", "HTS_TTS_ENG") ||
        !Int("SAMPLING_FREQUENCY", 1, 1000000, &voice_->sample_rate) ||
        !Int("FRAME_PERIOD", 1, 1000000, &voice_->frame_period) ||
        !Int("NUM_STATES", 1, kMaxStates, &voice_->num_states)) {
      return false;
    }
    // NUM_STREAMS is optional, but if present it must be "2".
    if (keys_.count("NUM_STREAMS") != 0 && !Expect("NUM_STREAMS", "2")) {
      return false;
    }
    std::string option;
    if (!Value("OPTION[MCP]", &option)) return false;
    // "ALPHA=0.45" gives 0.45; the negated comparison rejects 1, -1 and anything beyond them.
    if (option.compare(0, 6, "ALPHA=") != 0 ||
        !ParseDouble(option.substr(6), &voice_->alpha) ||
        !(std::fabs(voice_->alpha) < 1.0)) {
      return Fail("OPTION[MCP]", "\"%s\" is not ALPHA=<warping in (-1, 1)>",
                  option);
    }
    return true;
  }

  // The block of the inclusive range "a-b" counted from the data's start.
  bool Range(const std::string& key, const std::string& text,
             std::string* block) {
    // For example, "100-139" gives the 40 bytes at data_ + 100. Both ends must be non-negative,
    // and first <= last, so a block is never empty.
    const size_t dash = text.find('-');
    long long first = 0;
    long long last = 0;
    if (dash == std::string::npos ||
        !ParseInt(text.substr(0, dash), 0, LLONG_MAX / 4, &first) ||
        !ParseInt(text.substr(dash + 1), 0, LLONG_MAX / 4, &last) ||
        first > last) {
      return Fail(key, "\"%s\" is not a byte range a-b", text);
    }
    // Because last < data_size_ and first <= last, the whole copy lies inside the data.
    if (static_cast<unsigned long long>(last) >= data_size_) {
      return Fail(key, "range \"%s\" runs past the data's %s bytes", text,
                  std::to_string(data_size_));
    }
    block->assign(data_ + first, static_cast<size_t>(last - first + 1));
    return true;
  }

  bool Block(const std::string& key, std::string* block) {
    std::string value;
    return Value(key, &value) && Range(key, value, block);
  }

  // Callers must ensure that offset + 4 does not exceed the block's size.
  static int32_t Int32At(const std::string& block, size_t offset) {
    int32_t value;
    memcpy(&value, block.data() + offset, 4);  // The data is little-endian.
    return value;
  }

  // Reads `count` floats at `offset` of `block` into `out`, checking them.
  static bool Floats(const std::string& key, const std::string& block,
                     size_t offset, size_t count, std::vector<float>* out) {
    // Bounds rest on the caller; Densities checks the block size before calling this.
    out->resize(count);
    if (count > 0) memcpy(out->data(), block.data() + offset, 4 * count);
    for (float value : *out) {
      if (!std::isfinite(value)) {
        return Fail(key, "holds a value that is not a finite number", "");
      }
    }
    return true;
  }

  // Densities of `states` states; `counts` PDFs each, `per_pdf` floats each,
  // after a header of `header` bytes. The block's size must match exactly.
  static bool Densities(const std::string& key, const std::string& block,
                        size_t header, const std::vector<long long>& counts,
                        int per_pdf, HtsDensities* out) {
    // Example: MCP with 5 states of 4 densities each gives 20 + 5 × 4 × 270 × 4 = 21620 bytes. The
    // size must match exactly, so trailing bytes fail too.
    unsigned long long expected = header;
    for (long long count : counts) {
      expected += static_cast<unsigned long long>(count) * per_pdf * 4;
    }
    if (expected != block.size()) {
      return Fail(key, "counts ask for %s bytes but the block holds %s",
                  std::to_string(expected), std::to_string(block.size()));
    }
    // Each state's vector holds counts[s] × per_pdf floats back to back.
    out->floats_per_pdf = per_pdf;
    out->states.resize(counts.size());
    size_t offset = header;
    for (size_t s = 0; s < counts.size(); ++s) {
      const size_t floats = static_cast<size_t>(counts[s]) * per_pdf;
      if (!Floats(key, block, offset, floats, &out->states[s])) return false;
      offset += 4 * floats;
    }
    return true;
  }

  // A block of a positive int32 count then its densities.
  static bool CountedDensities(const std::string& key, const std::string& block,
                               int per_pdf, HtsDensities* out) {
    // Yields a single-state container, so callers read its density count as num_pdfs(0).
    if (block.size() < 4)
      return Fail(key, "block is shorter than its count", "");
    const int32_t count = Int32At(block, 0);
    if (count <= 0) {
      return Fail(key, "count %s is not positive", std::to_string(count));
    }
    return Densities(key, block, 4, {count}, per_pdf, out);
  }

  // Negative variances: `variances` values from `first` in every density.
  static bool CheckVariances(const std::string& key, const HtsDensities& pdfs,
                             int first, int variances) {
    for (size_t s = 0; s < pdfs.states.size(); ++s) {
      for (int p = 0; p < pdfs.num_pdfs(s); ++p) {
        const float* pdf = pdfs.pdf(s, p);
        // Checks indices [first, first + variances). For MCP of length 45 that is 135 to 269. For
        // LF0 it is 3 to 5, leaving the weight at 6 unchecked here.
        for (int i = first; i < first + variances; ++i) {
          if (pdf[i] < 0.0f) return Fail(key, "holds a negative variance", "");
        }
      }
    }
    return true;
  }

  bool ReadWindows(HtsStream* stream, const std::string& key) {
    std::string value;
    if (!Value(key, &value)) return false;
    const std::vector<std::string> ranges = Split(value, ',');
    // POSITION must list exactly three comma-separated ranges, one per window.
    if (ranges.size() != kWindows) {
      return Fail(key, "%s ranges for %s windows",
                  std::to_string(ranges.size()), std::to_string(kWindows));
    }
    for (const std::string& range : ranges) {
      std::string text;
      if (!Range(key, range, &text)) return false;
      std::string spaced = text;
      // Newlines, carriage returns and tabs count as spaces, and the empty tokens from repeated
      // spaces are dropped.
      for (char& c : spaced) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      }
      std::vector<std::string> tokens;
      for (const std::string& token : Split(spaced, ' ')) {
        if (!token.empty()) tokens.push_back(token);
      }
      long long width = 0;
      // "3 -0.5 0.0 0.5" passes: width 3 and three coefficients. A width outside 1 to 101, or a
      // token count other than width + 1, fails.
      if (tokens.empty() || !ParseInt(tokens[0], 1, kMaxWindowWidth, &width) ||
          tokens.size() != static_cast<size_t>(width) + 1) {
        return Fail(key, "window \"%s\" is not a count and that many numbers",
                    text.substr(0, 80));
      }
      std::vector<float> window;
      for (size_t i = 1; i < tokens.size(); ++i) {
        double coefficient = 0;
        if (!ParseDouble(tokens[i], &coefficient)) {
          return Fail(key, "window coefficient \"%s\" is not a number",
                      tokens[i]);
        }
        window.push_back(static_cast<float>(coefficient));
      }
      stream->windows.push_back(window);
    }
    return true;
  }

  // Reads tree text; `counts` the densities of each tree in order (one entry
  // for a single tree that every state shares).
  bool ReadTrees(const std::string& key, const std::vector<long long>& counts,
                 std::unique_ptr<hmm::RegularDecisionTreeSet>* out) {
    std::string text;
    if (!Block(key, &text)) return false;
    MemoryFileResourceImpl<SimpleFileResource> resource(
        text.data(), static_cast<int64_t>(text.size()));
    auto set = std::make_unique<hmm::RegularDecisionTreeSet>();
    if (!hmm::LoadHts(&resource, "", set.get())) {
      return Fail(key, "tree text cannot be read", "");
    }
    // Streams need one tree per state; durations and GV need exactly one tree.
    if (set->trees_.size() != counts.size()) {
      return Fail(key, "holds %s trees instead of %s",
                  std::to_string(set->trees_.size()),
                  std::to_string(counts.size()));
    }
    for (size_t t = 0; t < counts.size(); ++t) {
      const hmm::RegularDecisionTree* tree = set->trees_[t];
      // Tree t must be headed {*}[t + 2] with no stream list, so the first is {*}[2].
      if (tree->state_ != static_cast<int>(t) + 2 || !tree->streams_.empty()) {
        return Fail(key, "tree %s is not headed {*}[%s]", std::to_string(t + 1),
                    std::to_string(t + 2));
      }
      std::vector<bool> named(static_cast<size_t>(counts[t]), false);
      // An explicit stack walks the tree depth first; null children are skipped.
      std::vector<const DecisionTreeNodeBase*> pending = {tree->root_};
      while (!pending.empty()) {
        const auto* node =
            static_cast<const hmm::RegularTreeNode*>(pending.back());
        pending.pop_back();
        if (node == nullptr) continue;
        if (!node->is_leaf()) {
          pending.push_back(node->left_);
          pending.push_back(node->right_);
          continue;
        }
        // Each leaf must name a density from 1 to the count, and every density must be named by
        // some leaf, so none is left unreachable.
        if (node->pdf_id_ < 1 || node->pdf_id_ > counts[t]) {
          return Fail(key, "leaf \"%s\" names no density of the %s",
                      node->pdf_name_, std::to_string(counts[t]));
        }
        named[node->pdf_id_ - 1] = true;
      }
      for (size_t p = 0; p < named.size(); ++p) {
        if (!named[p]) {
          return Fail(key, "density %s of tree %s is named by no leaf",
                      std::to_string(p + 1), std::to_string(t + 1));
        }
      }
    }
    *out = std::move(set);
    return true;
  }

  bool ReadStream(HtsStream* stream, const std::string& name) {
    const std::string suffix = "[" + name + "]";
    // LF0 is the only MSD stream, and its vector length is fixed at 1; MCP may have up to 1000.
    const bool is_msd = name == "LF0";
    stream->name = name;
    stream->is_msd = is_msd;
    if (!Expect("IS_MSD" + suffix, is_msd ? "1" : "0") ||
        !Expect("NUM_WINDOWS" + suffix, std::to_string(kWindows)) ||
        !Int("VECTOR_LENGTH" + suffix, 1, is_msd ? 1 : kMaxVectorLength,
             &stream->vector_length) ||
        !ReadWindows(stream, "STREAM_WIN" + suffix)) {
      return false;
    }
    const int length = stream->vector_length;
    const int n = voice_->num_states;
    // Densities: N counts, then the densities of each state.
    const std::string pdf_key = "STREAM_PDF" + suffix;
    std::string block;
    if (!Block(pdf_key, &block)) return false;
    // The block starts with n int32 counts, 4 bytes each, so a shorter block cannot hold them.
    if (block.size() < 4u * n) {
      return Fail(pdf_key, "block is shorter than its %s counts",
                  std::to_string(n));
    }
    std::vector<long long> counts;
    for (int s = 0; s < n; ++s) {
      const int32_t count = Int32At(block, 4u * s);
      if (count <= 0) {
        return Fail(pdf_key, "count %s of a state is not positive",
                    std::to_string(count));
      }
      counts.push_back(count);
    }
    // MSD densities have 7 floats: 3 means, 3 variances and the weight. Otherwise the count is 2 ×
    // L × 3, for example 270 when L = 45.
    const int per_pdf = is_msd ? 2 * kWindows + 1 : 2 * length * kWindows;
    if (!Densities(pdf_key, block, 4u * n, counts, per_pdf, &stream->pdfs) ||
        !CheckVariances(pdf_key, stream->pdfs,
                        is_msd ? kWindows : length * kWindows,
                        is_msd ? kWindows : length * kWindows)) {
      return false;
    }
    if (is_msd) {
      for (int s = 0; s < n; ++s) {
        for (int p = 0; p < stream->pdfs.num_pdfs(s); ++p) {
          // The weight is the last float, index 6; values outside [0, 1] fail.
          const float weight = stream->pdfs.pdf(s, p)[2 * kWindows];
          if (!(weight >= 0.0f && weight <= 1.0f)) {
            return Fail(pdf_key, "voiced weight %s is outside [0, 1]",
                        std::to_string(weight));
          }
        }
      }
    }
    // Trees are read after the densities, because their leaves are checked against these counts.
    if (!ReadTrees("STREAM_TREE" + suffix, counts, &stream->trees)) {
      return false;
    }
    // Global variance: a count, then per density L means and L variances.
    const std::string gv_key = "GV_PDF" + suffix;
    // Each GV density is L means then L variances, so the variances start at index L.
    if (!Block(gv_key, &block) ||
        !CountedDensities(gv_key, block, 2 * length, &stream->gv_pdfs) ||
        !CheckVariances(gv_key, stream->gv_pdfs, length, length)) {
      return false;
    }
    // The GV tree is a single tree whose leaves must cover every GV density.
    return ReadTrees("GV_TREE" + suffix, {stream->gv_pdfs.num_pdfs(0)},
                     &stream->gv_trees);
  }

  bool ReadDurations() {
    const int n = voice_->num_states;
    std::string block;
    // Each duration density is n means then n variances, so the variances occupy [n, 2n).
    return Block("DURATION_PDF", &block) &&
           CountedDensities("DURATION_PDF", block, 2 * n, &voice_->durations) &&
           CheckVariances("DURATION_PDF", voice_->durations, n, n) &&
           ReadTrees("DURATION_TREE", {voice_->durations.num_pdfs(0)},
                     &voice_->duration_trees);
  }

  const std::string& bytes_;
  HtsVoiceSource* voice_;
  std::map<std::string, std::string> keys_;
  const char* data_ = nullptr;
  size_t data_size_ = 0;
};

}  // namespace

bool ReadHtsVoice(const std::string& bytes, HtsVoiceSource* voice) {
  *voice = HtsVoiceSource();
  if (!Reader(bytes, voice).Read()) {
    *voice = HtsVoiceSource();
    return false;
  }
  MD5_CTX context;
  MD5_init(&context);
  // The digest is fed in pieces so that files above 4 GiB stay correct.
  for (size_t at = 0; at < bytes.size(); at += 1u << 30) {
    // Each piece is at most 1 GiB, which fits the uint32 size; a 2.5 GiB input is fed as 1, 1 and
    // 0.5 GiB.
    const size_t size = std::min(bytes.size() - at, size_t{1} << 30);
    MD5_update(&context, bytes.data() + at, static_cast<uint32_t>(size));
  }
  const uint8_t* digest = MD5_final(&context);
  // The first four digest bytes are packed low byte first: bytes 01 02 03 04 give 0x04030201.
  voice->checksum = static_cast<uint32_t>(digest[0]) |
                    static_cast<uint32_t>(digest[1]) << 8 |
                    static_cast<uint32_t>(digest[2]) << 16 |
                    static_cast<uint32_t>(digest[3]) << 24;
  return true;
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
