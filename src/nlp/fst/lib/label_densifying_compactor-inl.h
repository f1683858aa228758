// Template bodies of the label-densifying compactor
// (label_densifying_compactor.h).

#ifndef NLP_FST_LIB_LABEL_DENSIFYING_COMPACTOR_INL_H_
#define NLP_FST_LIB_LABEL_DENSIFYING_COMPACTOR_INL_H_

#include <algorithm>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/label_densifying_compactor.h"
#include "nlp/fst/lib/low_order_compactor-inl.h"
#include "strings/strcat.h"

namespace nlp_fst {
namespace internal {

// Reads an int64 size and that many int32 labels into *table. The table
// grows in steps as the labels arrive, so a damaged size costs no more
// memory than the bytes that are there. False on a negative size, one
// beyond what a 32-bit index can address, or a record cut short.
inline bool ReadLabelTable(std::istream& strm, std::vector<int32_t>* table) {
  // The size is read as an int64 and checked before anything is allocated. A negative value or one
  // above UINT32_MAX is refused outright, with the table left as it was.
  int64_t size = 0;
  if (!ReadRaw(strm, &size) || size < 0 ||
      size > static_cast<int64_t>(UINT32_MAX)) {
    return false;
  }
  // Each step is 65536 labels, or 256 KiB. A size of 1 << 31 backed by only a few bytes therefore
  // allocates one step, fails its read and returns false. The whole two gigabytes are never
  // reserved.
  constexpr int64_t kStep = 1 << 16;
  table->clear();
  for (int64_t done = 0; done < size;) {
    const int64_t n = std::min(kStep, size - done);
    // The resize comes before the read so that data() + done points into owned storage. data() is
    // fetched again on every pass because a resize may move the buffer. A failed read leaves the
    // table partly filled; callers discard it.
    table->resize(static_cast<size_t>(done + n));
    if (!strm.read(reinterpret_cast<char*>(table->data() + done),
                   static_cast<std::streamsize>(n * sizeof(int32_t)))) {
      return false;
    }
    done += n;
  }
  return true;
}

inline void WriteLabelTable(std::ostream& strm,
                            const std::vector<int32_t>& table) {
  // The count goes first, as an int64, then the raw int32 labels in one write. This is the order
  // ReadLabelTable expects. An empty table writes only the eight-byte zero count.
  WriteRaw(strm, static_cast<int64_t>(table.size()));
  strm.write(reinterpret_cast<const char*>(table.data()),
             static_cast<std::streamsize>(table.size() * sizeof(int32_t)));
}

}  // namespace internal

template <class A, class IL, class OL, class W, class S>
LabelDensifyingCompactor<A, IL, OL, W, S>::LabelDensifyingCompactor(
    const std::set<Label>& ilabels, const std::set<Label>& olabels) {
  // The two sides are independent: a label may sit at different dense positions in the input and
  // output tables.
  BuildSide(ilabels, &ilabel_table_, &ilabel_index_);
  BuildSide(olabels, &olabel_table_, &olabel_index_);
}

template <class A, class IL, class OL, class W, class S>
void LabelDensifyingCompactor<A, IL, OL, W, S>::BuildSide(
    const std::set<Label>& labels, std::vector<Label>* table,
    std::unordered_map<Label, Label>* index) {
  // A std::set iterates in ascending order, so position i in the table is the label's rank. For
  // example, {70000, 5, 900} becomes [5, 900, 70000], and 900 maps to 1.
  table->assign(labels.begin(), labels.end());
  index->reserve(table->size());
  for (size_t i = 0; i < table->size(); ++i) {
    // A set holds no duplicates, so every label gets exactly one index entry. The index inverts
    // the table exactly.
    index->emplace((*table)[i], static_cast<Label>(i));
  }
}

template <class A, class IL, class OL, class W, class S>
bool LabelDensifyingCompactor<A, IL, OL, W, S>::Compatible(
    const Fst<A>& fst) const {
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const A& arc = aiter.Value();
      // Both sides run through the same checks. The input side is listed first, so an input misfit
      // is reported ahead of an output misfit on the same arc.
      const struct {
        const char* side;
        Label label;
        const std::unordered_map<Label, Label>* index;
        bool (*fits)(int64_t);
      } sides[] = {
          {"input", arc.ilabel, &ilabel_index_,
           &internal::Unsigned<IL>::IsInRange},
          {"output", arc.olabel, &olabel_index_,
           &internal::Unsigned<OL>::IsInRange},
      };
      for (const auto& side : sides) {
        const auto it = side.index->find(side.label);
        // kNoLabel is refused on arcs even if it appears in a table. A compactor returned by Read
        // has an empty index, so any labelled arc fails here.
        if (side.label == kNoLabel || it == side.index->end()) {
          LOG(ERROR) << "Incompatible " << side.side << " label " << side.label
                     << " (not in the label table) on arc from state " << s
                     << " to state " << arc.nextstate;
          return false;
        }
        // The range check applies to the dense index, not the label. With an 8-bit input field and
        // 256 labels, index 254 fits and index 255 is refused. On the input side, all ones is the
        // final-weight marker that ExpandElement tests for.
        if (!side.fits(it->second)) {
          LOG(ERROR) << "Incompatible " << side.side << " label " << side.label
                     << " (dense index " << it->second
                     << " beyond its field) on arc from state " << s
                     << " to state " << arc.nextstate;
          return false;
        }
      }
      // A weight cut by binary16 only warns; it never makes the arc incompatible.
      internal::WarnIfWeightCut(arc.weight.Value(), s, arc.nextstate);
      // The state is checked after both labels, so a label misfit on the same arc is the one
      // logged.
      if (!internal::Unsigned<S>::IsInRange(arc.nextstate)) {
        LOG(ERROR) << "Incompatible target state id " << arc.nextstate
                   << " on arc from state " << s << " to state "
                   << arc.nextstate;
        return false;
      }
    }
  }
  return true;
}

template <class A, class IL, class OL, class W, class S>
const std::string& LabelDensifyingCompactor<A, IL, OL, W, S>::Type() {
  // The heap string is built once on the first call and never destroyed, so the returned reference
  // stays valid. For the field types uint16_t, uint8_t, uint16_t and uint32_t, the name ends in
  // "2124".
  static const std::string* const type = new std::string(
      StrCat("low_order_label_densifying_", static_cast<int32_t>(sizeof(IL)),
             static_cast<int32_t>(sizeof(OL)), static_cast<int32_t>(sizeof(W)),
             static_cast<int32_t>(sizeof(S))));
  return *type;
}

template <class A, class IL, class OL, class W, class S>
bool LabelDensifyingCompactor<A, IL, OL, W, S>::Write(
    std::ostream& strm) const {
  // The write order (version, input table, output table) must match the read order in Read.
  WriteRaw(strm, kFileVersion);
  internal::WriteLabelTable(strm, ilabel_table_);
  internal::WriteLabelTable(strm, olabel_table_);
  // The stream's state reports whether any of the three writes failed.
  return static_cast<bool>(strm);
}

template <class A, class IL, class OL, class W, class S>
LabelDensifyingCompactor<A, IL, OL, W, S>*
LabelDensifyingCompactor<A, IL, OL, W, S>::Read(std::istream& strm) {
  int32_t version = 0;
  // A version cut short logs the same "Failed to read label tables" line as a damaged table.
  if (!ReadRaw(strm, &version)) {
    LOG(ERROR) << "LabelDensifyingCompactor::Read: Failed to read label "
                  "tables";
    return nullptr;
  }
  if (version != kFileVersion) {
    LOG(ERROR) << "LabelDensifyingCompactor::Read: wrong file version: "
               << version << ", expecting: " << kFileVersion;
    return nullptr;
  }
  // The unique_ptr frees the partly read compactor on every early return. Ownership passes to the
  // caller only on success.
  std::unique_ptr<LabelDensifyingCompactor> compactor(
      new LabelDensifyingCompactor);
  // Only the tables are filled; both indexes stay empty. The result can expand elements, but
  // Compatible and the Compact of a labelled arc will not find any label.
  if (!internal::ReadLabelTable(strm, &compactor->ilabel_table_) ||
      !internal::ReadLabelTable(strm, &compactor->olabel_table_)) {
    LOG(ERROR) << "LabelDensifyingCompactor::Read: Failed to read label "
                  "tables";
    return nullptr;
  }
  return compactor.release();
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LABEL_DENSIFYING_COMPACTOR_INL_H_
