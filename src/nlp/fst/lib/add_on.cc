/*
 * Keeps a reference-counted pair of label reachability data and reads and writes it as a stream.
 * The constructor takes a reference on each non-null data, and the destructor releases both
 * through ReleaseData. Write and Read mirror each other: each data is preceded by one presence
 * byte, and both are templated on the index type A, instantiated here for 8-, 16- and 32-bit
 * indices.
 */
#include "nlp/fst/lib/add_on.h"

#include <memory>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"

namespace nlp_fst {

AddOnPair::AddOnPair(Data* first, Data* second)
    : first_(first), second_(second) {
  if (first_ != nullptr) first_->IncrRefCount();
  if (second_ != nullptr) second_->IncrRefCount();
}

AddOnPair::~AddOnPair() {
  grm_utils::internal::ReleaseData(first_);
  grm_utils::internal::ReleaseData(second_);
}

template <class A>
bool AddOnPair::Write(std::ostream& strm) const {
  // Both slots are always written in the same order, so Read can rely on two presence bytes even
  // when a data is null.
  for (const Data* data : {first_, second_}) {
    WriteRaw(strm, static_cast<uint8_t>(data != nullptr ? 1 : 0));
    if (data != nullptr && !data->Write<A>(strm)) return false;
  }
  // This also reports a failure of the presence-byte writes, which are not checked one by one.
  return static_cast<bool>(strm);
}

template <class A>
AddOnPair* AddOnPair::Read(std::istream& strm, const std::string& source) {
  // Each slot releases its data on every early return, so a failure while reading the second data
  // does not leak the first.
  std::unique_ptr<Data, void (*)(Data*)> data[2] = {
      {nullptr, &grm_utils::internal::ReleaseData},
      {nullptr, &grm_utils::internal::ReleaseData}};
  for (auto& slot : data) {
    uint8_t present = 0;
    if (!ReadRaw(strm, &present)) {
      LOG(ERROR) << "AddOnPair::Read: Cut before a data: " << source;
      return nullptr;
    }
    // A zero byte leaves the slot null; any other value means a data follows.
    if (present == 0) continue;
    slot.reset(Data::Read<A>(strm, source));
    if (slot == nullptr) return nullptr;
  }
  // The pair takes its own references; the slots drop the readers' ones.
  return new AddOnPair(data[0].get(), data[1].get());
}

template bool AddOnPair::Write<uint8_t>(std::ostream&) const;
template bool AddOnPair::Write<uint16_t>(std::ostream&) const;
template bool AddOnPair::Write<uint32_t>(std::ostream&) const;
template AddOnPair* AddOnPair::Read<uint8_t>(std::istream&, const std::string&);
template AddOnPair* AddOnPair::Read<uint16_t>(std::istream&,
                                              const std::string&);
template AddOnPair* AddOnPair::Read<uint32_t>(std::istream&,
                                              const std::string&);

}  // namespace nlp_fst
