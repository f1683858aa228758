/*
 * Fills the grammar manager's rule table from an archive read through a standard stream over a
 * file resource. Every entry is moved into a local table by key. Only if the reader then reports
 * no error are rules that do not record an input-label sort swapped for arc-sorted vector copies.
 * The whole table then goes to SetRules, so any failure leaves the manager's rules as they were.
 * Exporting is refused with an ERROR line.
 */
#include "speech/tavo/engine/common/compat/grm_manager.h"

#include <istream>
#include <memory>
#include <string>
#include <utility>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/resource_stream_buffer.h"
#include "speech/tavo/engine/common/compat/sttable_reader.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace compat {

bool GrmManagerSpec::LoadArchive(FileResource* resource) {
  if (resource == nullptr) {
    TAVO_ERROR("No resource to load an FST archive from");
    return false;
  }
  const std::string name = resource->filename();
  TAVO_INFO("Loading FST archive from \"%s\" ...", name.c_str());
  ResourceStreamBuffer buffer(resource);
  std::istream strm(&buffer);
  STTableFarStreamReader reader(new STTableStreamReader(&strm));
  if (reader.Error()) {
    TAVO_ERROR("Unable to open FAR from \"%s\"", name.c_str());
    return false;
  }
  // Into a new table: a damaged entry fails the load and keeps the rules
  // there were.
  // The reader stands on the first entry already: each rule is read once.
  RuleTable rules;
  for (; !reader.Done(); reader.Next()) {
    // The table takes the FST that ReleaseFst hands over; for a repeated key, reset drops the
    // earlier entry's FST.
    rules[reader.GetKey()].reset(reader.reader()->ReleaseFst());
  }
  if (reader.Error()) {
    TAVO_ERROR("Unable to load FAR from \"%s\"", name.c_str());
    return false;
  }
  for (auto& rule : rules) {
    // With false the property is only looked up, not computed, so an FST that is sorted without
    // recording it is copied as well.
    if (rule.second->Properties(nlp_fst::kInputLabelSorted, false)) continue;
    VLOG(1) << "Updating FST " << rule.second.get()
            << " with input label sorted version.";
    auto* sorted = new nlp_fst::VectorFst<nlp_fst::StdArc>(*rule.second);
    nlp_fst::ArcSortMapper<nlp_fst::StdArc,
                           nlp_fst::ILabelCompare<nlp_fst::StdArc>>
        mapper(*sorted, nlp_fst::ILabelCompare<nlp_fst::StdArc>());
    nlp_fst::StateMap(sorted, &mapper);
    rule.second.reset(sorted);
  }
  SetRules(std::move(rules));
  return true;
}

void GrmManagerSpec::ExportFar(const std::string& name) const {
  (void)name;
  TAVO_ERROR("We don't export FARs through this interface!");
}

}  // namespace compat
}  // namespace tavo
}  // namespace speech
