// The header that starts every binary FST file.
//
// Layout (little-endian, nothing between fields): the int32 magic number
// 0x7eb2fdd6, the FST type and the arc type (each an int32 byte count and the
// bytes), version (int32), flags (int32), properties (uint64), start state,
// number of states and number of arcs (int64 each). The input symbol table
// (flag kHeaderInputSymbols), the output symbol table (kHeaderOutputSymbols)
// and the body of the FST type follow. With kHeaderAligned the body's aligned
// regions start at multiples of 16 bytes from the start of the stream.

#ifndef NLP_FST_LIB_FST_HEADER_H_
#define NLP_FST_LIB_FST_HEADER_H_

#include <cstdint>
#include <iosfwd>
#include <string>

namespace nlp_fst {

constexpr int32_t kFstMagicNumber = 0x7eb2fdd6;

// Header flag bits; no other bit is set or tested.
constexpr int32_t kHeaderInputSymbols = 0x1;
constexpr int32_t kHeaderOutputSymbols = 0x2;
constexpr int32_t kHeaderAligned = 0x4;

class FstHeader {
 public:
  FstHeader() = default;

  const std::string& FstType() const { return fsttype_; }
  const std::string& ArcType() const { return arctype_; }
  int32_t Version() const { return version_; }
  int32_t GetFlags() const { return flags_; }
  uint64_t Properties() const { return properties_; }
  int64_t Start() const { return start_; }
  int64_t NumStates() const { return numstates_; }
  int64_t NumArcs() const { return numarcs_; }

  void SetFstType(const std::string& type) { fsttype_ = type; }
  void SetArcType(const std::string& type) { arctype_ = type; }
  void SetVersion(int32_t version) { version_ = version; }
  void SetFlags(int32_t flags) { flags_ = flags; }
  void SetProperties(uint64_t properties) { properties_ = properties; }
  void SetStart(int64_t start) { start_ = start; }
  void SetNumStates(int64_t numstates) { numstates_ = numstates; }
  void SetNumArcs(int64_t numarcs) { numarcs_ = numarcs; }

  // Reads one header at the stream's position and leaves the stream after
  // it (or where reading stopped). Neither names, version nor flags are
  // checked here. False after an ERROR line naming `source` when the magic
  // number is wrong or missing, or when the stream failed.
  bool Read(std::istream& strm, const std::string& source);

  // Writes the header at the stream's position. The stream is not tested;
  // callers test it after the whole write. Always true.
  bool Write(std::ostream& strm, const std::string& source) const;

 private:
  std::string fsttype_;
  std::string arctype_;
  int32_t version_ = 0;
  int32_t flags_ = 0;
  uint64_t properties_ = 0;
  int64_t start_ = -1;
  int64_t numstates_ = 0;
  int64_t numarcs_ = 0;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FST_HEADER_H_
