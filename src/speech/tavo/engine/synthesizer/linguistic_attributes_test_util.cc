/*
 * Fixtures and checks for LinguisticAttributes tests. Parameter text, or the phone_defs.params
 * test file, is loaded into a TreeMap and compiled by Init, optionally after removing phone
 * classes. Utterances are built from a description and given syllable stress and phrase names.
 * CheckFeatures evaluates chosen features on chosen segments and reports each difference as a line
 * of text. CompareFeaturesWithCounts evaluates every feature on every segment twice, once plainly
 * and once with ScopedContextCounts in scope, and pairs the results by position.
 */
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"

#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/synthesizer/context_counts.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace testing_util {

using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

bool LoadParamsText(const std::string& text, TreeMap* params) {
  MemoryResource resource(text.data(), text.size());
  return params->Load(&resource);
}

bool LoadPhoneDefs(TreeMap* params) {
  MemoryResource resource;
  // A missing or unreadable file gives false, so FixtureAttributes then returns null.
  if (!resource.Get(
          std::string(TAVO_TESTDATA_DIR) + "/synthesizer/phone_defs.params",
          FileResource::kRead, FileResource::kNoHint)) {
    return false;
  }
  return params->Load(&resource);
}

std::unique_ptr<LinguisticAttributes> FixtureAttributes(
    const std::vector<std::string>& drop_classes) {
  TreeMap params;
  if (!LoadPhoneDefs(&params)) return nullptr;
  // The fixture's "phone_defs" map is edited in place before Init, so dropped classes never reach
  // the compiled tables. The contains check makes an unknown class name a no-op.
  TreeMap* phone_defs = params["phone_defs"]->tmval;
  for (const std::string& phone_class : drop_classes) {
    if (phone_defs->contains(phone_class))
      EraseFeature(phone_defs, phone_class);
  }
  std::unique_ptr<LinguisticAttributes> attributes(new LinguisticAttributes);
  // A failed Init yields null rather than an uninitialised object.
  if (!attributes->Init(params)) return nullptr;
  return attributes;
}

std::unique_ptr<LinguisticUtterance> StressedUtterance(
    const std::string& description) {
  std::unique_ptr<LinguisticUtterance> utt =
      BuildUtterance(description, SpecMode::kPhones);
  if (utt == nullptr) return nullptr;
  // A silence syllable always gets "sil", replacing any stress the description gave. Other
  // syllables keep a given stress and get "0" only when none was set.
  for (LinguisticItem* syllable : Items(utt->syllables())) {
    if (*(*syllable)["name"]->sval == "sil") {
      syllable->set_val("stress", new Val("sil"));
    } else if (!syllable->contains("stress")) {
      syllable->set_val("stress", new Val("0"));
    }
  }
  return utt;
}

std::unique_ptr<LinguisticUtterance> PhrasedUtterance() {
  std::unique_ptr<LinguisticUtterance> utt = StressedUtterance(
      "sil/sil | the/th-@ pilot/'p-ai.l-@-t | of/@-n a/@ tiny/'t-ai.n-i | "
      "sil/sil");
  if (utt == nullptr) return nullptr;
  // One name for each of the four " | "-separated groups of the description, in order.
  const char* const kPhraseNames[] = {"sil", "P1", "P2", "sil"};
  int i = 0;
  for (LinguisticItem* phrase : Items(utt->phrases())) {
    phrase->set_val("name", new Val(kPhraseNames[i++]));
  }
  // Syllable 3 is l-@-t (0 sil, 1 th-@, 2 'p-ai), so its "0" from StressedUtterance becomes "2".
  ItemAt(utt->syllables(), 3)->set_val("stress", new Val("2"));
  return utt;
}

LinguisticItem* ItemAt(const LinguisticStream& stream, int index) {
  LinguisticItem* item = stream.head();
  // The walk stops at null, so an index past the end gives null, and an index of zero or below
  // gives the head.
  for (int i = 0; i < index && item != nullptr; ++i) item = item->next();
  return item;
}

void EraseFeature(TreeMap* map, const std::string& key) {
  // The pointer is taken before erase so the value can still be deleted once the entry is gone.
  Val* value = (*map)[key];
  map->erase(key);
  delete value;
}

void DropPhrases(LinguisticUtterance* utt) {
  LinguisticItem* holder =
      utt->stream(LinguisticUtterance::kSpareStream).Append();
  // The spare-stream item takes the first and last token as daughters before the phrases are
  // cleared, so the tokens keep a parent.
  holder->first_daughter(utt->tokens().head());
  holder->last_daughter(utt->tokens().tail());
  utt->phrases().clear();
}

std::string CheckFeatures(const LinguisticAttributes& attributes,
                          const LinguisticUtterance& utt,
                          const std::vector<FeatureCase>& cases) {
  std::string differences;
  for (const FeatureCase& c : cases) {
    LogCapture log;
    // "unset" makes a call that fails without writing visible in the message.
    std::string value = "unset";
    const bool ok = attributes.CalculateFeature(
        &utt, c.feature, ItemAt(utt.segments(), c.segment), &value);
    // A case counts as different on failure, on a wrong value, or on any log line even when the
    // value is right.
    if (!ok || value != c.expected || !log.lines().empty()) {
      differences += std::string(c.feature) + " on segment " +
                     std::to_string(c.segment) + ": " + (ok ? "" : "failed, ") +
                     "\"" + value + "\", expected \"" + c.expected + "\"";
      for (const auto& line : log.lines()) differences += " | " + line.text;
      differences += "\n";
    }
  }
  return differences;
}

namespace {

// "name=value" or "name failed" for every feature on every segment.
std::vector<std::string> AllFeatures(const LinguisticAttributes& attributes,
                                     const LinguisticUtterance& utt) {
  std::vector<std::string> values;
  const std::vector<std::string> names = attributes.FeatureNames();
  for (const LinguisticItem* segment = utt.segments().head();
       segment != nullptr; segment = segment->next()) {
    for (const std::string& name : names) {
      std::string out;
      const bool ok = attributes.CalculateFeature(&utt, name, segment, &out);
      values.push_back(name + (ok ? "=" + out : " failed"));
    }
  }
  return values;
}

}  // namespace

std::string CompareFeaturesWithCounts(const LinguisticAttributes& attributes,
                                      const LinguisticUtterance& utt) {
  const std::vector<std::string> walked = AllFeatures(attributes, utt);
  std::vector<std::string> counted;
  {
    // The counts are in force only inside these braces, so the first pass walks the utterance and
    // the second uses the counts.
    ScopedContextCounts counts(&utt, &attributes);
    counted = AllFeatures(attributes, utt);
  }
  if (walked.size() != counted.size()) return "different feature counts\n";
  const size_t per_segment = attributes.FeatureNames().size();
  std::string differences;
  for (size_t i = 0; i < walked.size(); ++i) {
    if (walked[i] == counted[i]) continue;
    // Values are stored segment by segment, each with the full name list, so i / per_segment is
    // the segment. With 72 names, entry 150 falls on segment 2.
    differences += "segment " + std::to_string(i / per_segment) + ": " +
                   counted[i] + " with counts, " + walked[i] + " walked\n";
  }
  return differences;
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
