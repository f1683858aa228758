/*
 * Turns decision-tree questions written against the source voice's label layout into wildcard
 * patterns over the engine's HMM labels. Create reads the voice-label parameters and, for every
 * feature the kMappings table reads, checks that the specification lists it and records the field
 * code the engine writes for it, refusing two features that share one code. Rewrite parses each
 * source pattern, lets RewritePattern turn it into engine patterns by its field's Rule, and merges
 * them into one sorted list without repeats per question, along with the highest MappingClass
 * among its fields. Questions are remembered by name, so a name asked again must yield the same
 * patterns. The function words read by ParseFunctionWords let a part-of-speech category become the
 * list of word_type values it covers.
 */
#include "speech/tavo/voice_build/engine_label_question_rewriter.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/voice_build/function_words.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

// How the values of a source field become engine patterns.
enum class Rule {
  kContext,         // a phone of the quinphone context; arg: its place 0..4
  kValue,           // value for value
  kSegmentsBefore,  // value for value; 0 (no syllable before) is the
                    // utterance's leading silence and first syllable
  kStress,          // 1 is stress 1 or 2
  kAccent,          // stress 1 or 2 in a content word; 0 its negation
  kVowel,           // a vowel name; "novowel" is "sil"
  kPartOfSpeech,    // a category is its function words
  kTone,            // "L-L%" always, every other tone never
};

// The value of a source phone field in the engine's phone set.
std::string EnginePhone(const std::string& phone) {
  // "x" is what the source writes in a phone field beyond the utterance's ends, where the engine's
  // context holds silence. kContext is the only rule that keeps "x", so it lands here; e.g. p1
  // "h#" becomes "<sil^*".
  if (phone == "pau" || phone == "h#" || phone == "brth" || phone == "x") {
    return "sil";
  }
  return phone;
}

// A value as the engine's labels write it, "?" wildcards kept.
std::string EscapePatternValue(const std::string& value) {
  std::string escaped;
  size_t start = 0;
  // Each piece between '?' marks is escaped on its own and the marks are copied back, so a
  // wildcard survives escaping; "1?" gives the escape of "1", then '?', then the escape of the
  // empty tail. A value without '?' is escaped whole in one pass.
  for (;;) {
    const size_t mark = value.find('?', start);
    escaped += HmmLabelGenerator::EscapeValue(
        value.substr(start, mark == std::string::npos ? std::string::npos
                                                      : mark - start),
        false);
    if (mark == std::string::npos) break;
    escaped += '?';
    start = mark + 1;
  }
  return escaped;
}

// The patterns asking for two fields ("*/code:value:*" each) in one label:
// the two may stand in either order.
void BothFields(const std::string& a, const std::string& b,
                std::vector<std::string>* out) {
  out->push_back(a + b.substr(1));
  out->push_back(b + a.substr(1));
}

// The nested map under `key`, or null.
const TreeMap* NestedMap(const TreeMap& map, const std::string& key) {
  if (!map.contains(key)) return nullptr;
  const Val* value = map[key];
  // A key that holds any other type counts as missing, the same as an absent key.
  return value->type == Val::FEATS ? value->tmval : nullptr;
}

// True when the "specification" lists `feature` for `level` and `position`.
bool Specified(const TreeMap& specification, const std::string& level,
               const std::string& position, const std::string& feature) {
  const TreeMap* relation = NestedMap(specification, level);
  if (relation == nullptr || !relation->contains(position)) return false;
  const Val* list = (*relation)[position];
  // A single string counts as a one-element list; a list type without its vector, or any other
  // type, lists nothing.
  if (list->type == Val::STRING) return *list->sval == feature;
  if (list->type != Val::STRING_LIST || list->svval == nullptr) return false;
  return std::find(list->svval->begin(), list->svval->end(), feature) !=
         list->svval->end();
}

const char* const kStress = "stress";
const char* const kWordType = "word_type";
const char* const kPhrasePosition = "forward_position_of_phrase_in_utterance";
// The word type of a silence and of a content word.
const char* const kSilence = "sil";
const char* const kContent = "content";

}  // namespace

// One row of kMappings. Level, position and feature together form the Key under which codes_ holds
// the engine's field code; all three are empty for kContext and kTone, which read no feature.
struct EngineLabelQuestionRewriter::FieldMapping {
  const char* field;  // source field
  Rule rule;
  MappingClass mapping_class;
  const char* level;     // relation of the "specification" ("segment", ...)
  const char* position;  // "this", "prev", "next"
  const char* feature;   // engine feature (kAccent: stress and word_type)
  int arg;               // kContext: the place in the context, 0..4
};

namespace {

typedef EngineLabelQuestionRewriter::FieldMapping Mapping;
const MappingClass kExact = MappingClass::kExact;
const MappingClass kNear = MappingClass::kNear;
const MappingClass kApproximate = MappingClass::kApproximate;
const MappingClass kConstant = MappingClass::kConstant;

// The source fields in label order. Near fields differ where the engine
// counts its silences: the neighbours of a pause's syllable, word or phrase
// are the silence's own in the engine (the source counts none there, "0"
// or "x"), and the utterance's syllable and word counts take in one per
// silence. The stressed syllables before this one leave this one out in the
// source, not in the engine, and the two count distances differently.
// All map value for value: no field differs by a constant offset (the
// utterance's counts differ by the number of pauses).
const Mapping kMappings[] = {
    {"p1", Rule::kContext, kExact, "", "", "", 0},
    {"p2", Rule::kContext, kExact, "", "", "", 1},
    {"p3", Rule::kContext, kExact, "", "", "", 2},
    {"p4", Rule::kContext, kExact, "", "", "", 3},
    {"p5", Rule::kContext, kExact, "", "", "", 4},
    {"p6", Rule::kValue, kExact, "segment", "this",
     "forward_position_of_phoneme_in_syllable", 0},
    {"p7", Rule::kValue, kExact, "segment", "this",
     "backward_position_of_phoneme_in_syllable", 0},
    {"a1", Rule::kStress, kNear, "syllable", "prev", kStress, 0},
    {"a2", Rule::kAccent, kApproximate, "syllable", "prev", "", 0},
    {"a3", Rule::kSegmentsBefore, kNear, "syllable", "prev",
     "num_phonemes_in_syllable", 0},
    {"b1", Rule::kStress, kExact, "syllable", "this", kStress, 0},
    {"b2", Rule::kAccent, kApproximate, "syllable", "this", "", 0},
    {"b3", Rule::kValue, kExact, "syllable", "this", "num_phonemes_in_syllable",
     0},
    {"b4", Rule::kValue, kExact, "syllable", "this",
     "forward_position_of_syllable_in_word", 0},
    {"b5", Rule::kValue, kExact, "syllable", "this",
     "backward_position_of_syllable_in_word", 0},
    {"b6", Rule::kValue, kExact, "syllable", "this",
     "forward_position_of_syllable_in_phrase", 0},
    {"b7", Rule::kValue, kExact, "syllable", "this",
     "backward_position_of_syllable_in_phrase", 0},
    {"b8", Rule::kValue, kNear, "syllable", "this",
     "num_stressed_syllables_before_this_in_phrase", 0},
    {"b9", Rule::kValue, kExact, "syllable", "this",
     "num_stressed_syllables_after_this_in_phrase", 0},
    {"b10", Rule::kValue, kApproximate, "syllable", "this",
     "num_stressed_syllables_before_this_in_phrase", 0},
    {"b11", Rule::kValue, kApproximate, "syllable", "this",
     "num_stressed_syllables_after_this_in_phrase", 0},
    {"b12", Rule::kValue, kNear, "syllable", "this",
     "num_syllables_to_previous_stressed_syllable", 0},
    {"b13", Rule::kValue, kNear, "syllable", "this",
     "num_syllables_to_next_stressed_syllable", 0},
    {"b14", Rule::kValue, kApproximate, "syllable", "this",
     "num_syllables_to_previous_stressed_syllable", 0},
    {"b15", Rule::kValue, kApproximate, "syllable", "this",
     "num_syllables_to_next_stressed_syllable", 0},
    {"b16", Rule::kVowel, kExact, "syllable", "this", "syllable_vowel_name", 0},
    {"c1", Rule::kStress, kNear, "syllable", "next", kStress, 0},
    {"c2", Rule::kAccent, kApproximate, "syllable", "next", "", 0},
    {"c3", Rule::kValue, kNear, "syllable", "next", "num_phonemes_in_syllable",
     0},
    {"d1", Rule::kPartOfSpeech, kApproximate, "word", "prev", kWordType, 0},
    {"d2", Rule::kValue, kNear, "word", "prev", "num_syllables_in_word", 0},
    {"e1", Rule::kPartOfSpeech, kApproximate, "word", "this", kWordType, 0},
    {"e2", Rule::kValue, kExact, "word", "this", "num_syllables_in_word", 0},
    {"e3", Rule::kValue, kExact, "word", "this",
     "forward_position_of_word_in_phrase", 0},
    {"e4", Rule::kValue, kExact, "word", "this",
     "backward_position_of_word_in_phrase", 0},
    {"e5", Rule::kValue, kExact, "word", "this",
     "num_content_words_before_this_in_phrase", 0},
    {"e6", Rule::kValue, kExact, "word", "this",
     "num_content_words_after_this_in_phrase", 0},
    {"e7", Rule::kValue, kNear, "word", "this",
     "num_words_to_previous_content_word", 0},
    {"e8", Rule::kValue, kNear, "word", "this",
     "num_words_to_next_content_word", 0},
    {"f1", Rule::kPartOfSpeech, kApproximate, "word", "next", kWordType, 0},
    {"f2", Rule::kValue, kNear, "word", "next", "num_syllables_in_word", 0},
    {"g1", Rule::kValue, kNear, "phrase", "prev", "num_syllables_in_phrase", 0},
    {"g2", Rule::kValue, kNear, "phrase", "prev", "num_words_in_phrase", 0},
    {"h1", Rule::kValue, kExact, "phrase", "this", "num_syllables_in_phrase",
     0},
    {"h2", Rule::kValue, kExact, "phrase", "this", "num_words_in_phrase", 0},
    {"h3", Rule::kValue, kExact, "phrase", "this",
     "forward_position_of_phrase_in_utterance", 0},
    {"h4", Rule::kValue, kExact, "phrase", "this",
     "backward_position_of_phrase_in_utterance", 0},
    {"h5", Rule::kTone, kConstant, "", "", "", 0},
    {"i1", Rule::kValue, kNear, "phrase", "next", "num_syllables_in_phrase", 0},
    {"i2", Rule::kValue, kNear, "phrase", "next", "num_words_in_phrase", 0},
    {"j1", Rule::kValue, kNear, "utterance", "this",
     "num_syllables_in_utterance", 0},
    {"j2", Rule::kValue, kNear, "utterance", "this", "num_words_in_utterance",
     0},
    {"j3", Rule::kValue, kExact, "utterance", "this",
     "num_phrases_in_utterance", 0},
};

// Joins the three with '+', e.g. "syllable+prev+stress". Rows that share all three, such as b8 and
// b10, share one entry of codes_ and so one field code.
std::string Key(const std::string& level, const std::string& position,
                const std::string& feature) {
  return level + "+" + position + "+" + feature;
}

// The engine features a mapping reads.
std::vector<std::string> FeaturesOf(const Mapping& mapping) {
  // kSegmentsBefore also needs the stress code at its own level and position, because its value 0
  // is rewritten as stress "sil". That rewrite also reads the phrase-position code, which only
  // h3's row registers.
  switch (mapping.rule) {
    case Rule::kContext:
    case Rule::kTone:
      return {};
    case Rule::kAccent:
      return {kStress, kWordType};
    case Rule::kSegmentsBefore:
      return {mapping.feature, kStress};
    default:
      return {mapping.feature};
  }
}

}  // namespace

const char* MappingClassName(MappingClass mapping_class) {
  switch (mapping_class) {
    case MappingClass::kExact:
      return "exact";
    case MappingClass::kNear:
      return "near";
    case MappingClass::kApproximate:
      return "approximate";
    case MappingClass::kConstant:
      return "constant";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

bool ParseFunctionWords(const std::string& text, const std::string& name,
                        FunctionWords* words) {
  // Lines go into a local map that reaches *words only after every line has parsed, so a failed
  // parse leaves the caller's map untouched. Within a category words keep file order; a repeated
  // word is kept twice, and Rewrite's removal of repeats absorbs it.
  FunctionWords read;
  // Each content line comes with its number, which the error message reports.
  for (const auto& line : ContentLines(text)) {
    std::string word;
    std::string category;
    if (!SplitFunctionWordLine(line.second, &word, &category)) {
      TAVO_ERROR("%s:%d: not \"word category\" with a known category: %s",
                 name.c_str(), line.first, line.second.c_str());
      return false;
    }
    read[category].push_back(word);
  }
  *words = std::move(read);
  return true;
}

std::unique_ptr<EngineLabelQuestionRewriter>
EngineLabelQuestionRewriter::Create(const TreeMap& voice_labels,
                                    const FunctionWords& function_words) {
  std::string unit_type;
  // A missing key, a non-string value and a diphone unit type all fail here.
  if (!voice_labels.contains("unit_type") ||
      voice_labels["unit_type"]->type != Val::STRING ||
      *voice_labels["unit_type"]->sval == "diphone") {
    TAVO_ERROR("Voice labels: \"unit_type\" must name phone units");
    return nullptr;
  }
  // The kContext patterns address five context places, which presumes labels carrying the
  // quinphone context.
  if (!voice_labels.flag("hmm_quinphone_context")) {
    TAVO_ERROR("Voice labels: \"hmm_quinphone_context\" must be true");
    return nullptr;
  }
  const TreeMap* hts_features = NestedMap(voice_labels, "hts_features");
  const TreeMap* specification = NestedMap(voice_labels, "specification");
  if (hts_features == nullptr || specification == nullptr) {
    TAVO_ERROR("Voice labels: \"hts_features\" or \"specification\" missing");
    return nullptr;
  }
  std::unique_ptr<EngineLabelQuestionRewriter> rewriter(
      new EngineLabelQuestionRewriter);
  // Each code maps back to the first key that took it, so two features that would be written under
  // one code are caught and both named, rather than answering each other's questions.
  std::map<std::string, std::string> owner;  // field code to its key
  for (const Mapping& mapping : kMappings) {
    rewriter->mappings_[mapping.field] = &mapping;
    for (const std::string& feature : FeaturesOf(mapping)) {
      const std::string key = Key(mapping.level, mapping.position, feature);
      // A key already coded was checked when an earlier row first read it.
      if (rewriter->codes_.count(key)) continue;
      // The feature needs a non-empty string code in hts_features; the value "phone_defs" is
      // refused as a code.
      if (!hts_features->contains(feature) ||
          (*hts_features)[feature]->type != Val::STRING ||
          (*hts_features)[feature]->sval->empty() ||
          *(*hts_features)[feature]->sval == "phone_defs") {
        TAVO_ERROR("Voice labels: no code for feature \"%s\"", feature.c_str());
        return nullptr;
      }
      if (!Specified(*specification, mapping.level, mapping.position,
                     feature)) {
        TAVO_ERROR("Voice labels: the specification lacks %s.%s \"%s\"",
                   mapping.level, mapping.position, feature.c_str());
        return nullptr;
      }
      // A rewritten pattern finds this code in a label as "/code:", so the code must match what
      // the label generator writes for the same level, position and hts code.
      const std::string code = HmmLabelGenerator::FieldCode(
          mapping.level, mapping.position, *(*hts_features)[feature]->sval);
      auto inserted = owner.emplace(code, key);
      if (!inserted.second) {
        TAVO_ERROR("Voice labels: \"%s\" and \"%s\" share the code \"%s\"",
                   inserted.first->second.c_str(), key.c_str(), code.c_str());
        return nullptr;
      }
      rewriter->codes_[key] = code;
    }
  }
  rewriter->function_words_ = function_words;
  // Every known category gets an entry even without words, so kPartOfSpeech finds it and asks for
  // no words instead of failing it as unknown; a question only on such a category ends with no
  // patterns and becomes kConstant in Rewrite.
  for (const std::string& category : FunctionWordCategories()) {
    rewriter->function_words_[category];  // known even without words
  }
  return rewriter;
}

std::unique_ptr<EngineLabelQuestionRewriter>
EngineLabelQuestionRewriter::FromFile(const std::string& voice_labels_path) {
  // The function words are read from "function_words.txt" beside the voice labels: "a/b.params"
  // gives "a/function_words.txt", and a path without a slash gives the bare name, relative to the
  // working directory.
  const size_t slash = voice_labels_path.rfind('/');
  const std::string words_path =
      (slash == std::string::npos ? std::string()
                                  : voice_labels_path.substr(0, slash + 1)) +
      "function_words.txt";
  std::unique_ptr<SimpleFileResource> labels(
      SimpleFileResource::Open(voice_labels_path, FileResource::kRead));
  TreeMap params;
  // A file that cannot be opened and one that does not load give the same error.
  if (labels == nullptr || !params.Load(labels.get())) {
    TAVO_ERROR("Cannot read the voice labels %s", voice_labels_path.c_str());
    return nullptr;
  }
  std::unique_ptr<SimpleFileResource> words(
      SimpleFileResource::Open(words_path, FileResource::kRead));
  std::string text;
  FunctionWords function_words;
  // A negative count from ReadToString is failure; ParseFunctionWords logs its own bad line before
  // this message.
  if (words == nullptr || words->ReadToString(&text, -1) < 0 ||
      !ParseFunctionWords(text, words_path, &function_words)) {
    TAVO_ERROR("Cannot read the function words %s", words_path.c_str());
    return nullptr;
  }
  return Create(params, function_words);
}

// Create refused any code shared by two keys, so the sorted list holds each distinct code once.
std::vector<std::string> EngineLabelQuestionRewriter::Codes() const {
  std::vector<std::string> codes;
  for (const auto& entry : codes_) codes.push_back(entry.second);
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::string EngineLabelQuestionRewriter::Field(const std::string& code,
                                               const std::string& value) const {
  return "*/" + code + ":" + EscapePatternValue(value) + ":*";
}

bool EngineLabelQuestionRewriter::RewritePattern(const SourcePattern& pattern,
                                                 RewrittenQuestion* result,
                                                 std::string* error) const {
  // at() throws if the parsed field has no row in kMappings.
  const Mapping& mapping = *mappings_.at(pattern.field->name);
  const std::string& value = pattern.value;
  // The question keeps the greatest MappingClass of any of its patterns, so one pattern of a
  // higher class lifts the whole question, whatever order the patterns come in.
  result->mapping_class =
      std::max(result->mapping_class, mapping.mapping_class);
  std::vector<std::string>& out = result->patterns;
  // Outside the phone context "x" has no engine pattern, so it is only counted; in a context place
  // it becomes "sil" through EnginePhone.
  if (value == "x" && mapping.rule != Rule::kContext) {
    ++result->dropped_patterns;
    return true;
  }
  auto code = [&](const char* feature) {
    return codes_.at(Key(mapping.level, mapping.position, feature));
  };
  switch (mapping.rule) {
    case Rule::kContext: {
      // Place 2 with "ax" gives "*-ax+*"; place 0 gives "<ax^*", which has no leading wildcard and
      // so must match at the label's start; place 4 gives "*=ax>*".
      static const char* const kBefore[] = {"<", "*^", "*-", "*+", "*="};
      static const char* const kAfter[] = {"^*", "-*", "+*", "=*", ">*"};
      out.push_back(kBefore[mapping.arg] +
                    EscapePatternValue(EnginePhone(value)) +
                    kAfter[mapping.arg]);
      return true;
    }
    case Rule::kValue:
      out.push_back(Field(code(mapping.feature), value));
      return true;
    case Rule::kSegmentsBefore: {
      // Any count other than 0 is asked value for value.
      if (value != "0") {
        out.push_back(Field(code(mapping.feature), value));
        return true;
      }
      // A syllable has segments, so 0 says there is no syllable before:
      // the source writes it on the utterance's leading pause and first
      // syllable. The engine's previous syllable there is its leading
      // silence (no other silence is followed by one, nor is any other
      // syllable after a silence in the first phrase).
      BothFields(Field(code(kStress), kSilence),
                 Field(codes_.at(Key("phrase", "this", kPhrasePosition)), "1"),
                 &out);
      return true;
    }
    case Rule::kStress:
      out.push_back(Field(code(kStress), value));
      // Source stress 1 covers engine stress 1 and 2, so "1" asks for both; any other value is
      // asked as it is.
      if (value == "1") out.push_back(Field(code(kStress), "2"));
      return true;
    case Rule::kVowel:
      out.push_back(
          Field(code(mapping.feature), value == "novowel" ? kSilence : value));
      return true;
    case Rule::kAccent: {
      const std::string stress = code(kStress);
      const std::string word_type = code(kWordType);
      // Each stressed level paired with a content word, in both field orders: four patterns for
      // "1".
      if (value == "1") {
        for (const char* level : {"1", "2"}) {
          BothFields(Field(stress, level), Field(word_type, kContent), &out);
        }
        return true;
      }
      if (value == "0") {
        // Not (stressed and content): unstressed, silence, or a function
        // word.
        result->negated = true;
        out.push_back(Field(stress, "0"));
        out.push_back(Field(stress, kSilence));
        out.push_back(Field(word_type, kSilence));
        // The word_type field is matched against each word of every category, so any function word
        // answers.
        for (const auto& category : function_words_) {
          for (const std::string& word : category.second) {
            out.push_back(Field(word_type, word));
          }
        }
        return true;
      }
      *error = "accent \"" + value + "\" is neither 0 nor 1";
      return false;
    }
    case Rule::kPartOfSpeech: {
      const std::string word_type = code(kWordType);
      // "0" means no word at that place, asked as the word type of a silence.
      if (value == "0") {
        out.push_back(Field(word_type, kSilence));
      } else if (value == kContent) {
        out.push_back(Field(word_type, kContent));
      } else {
        // An unknown category is an error; a known category without words adds nothing.
        auto words = function_words_.find(value);
        if (words == function_words_.end()) {
          *error = "part of speech \"" + value + "\" is no known category";
          return false;
        }
        for (const std::string& word : words->second) {
          out.push_back(Field(word_type, word));
        }
      }
      return true;
    }
    case Rule::kTone:
      // Every phrase is taken to end in L-L%.
      if (value == "L-L%") {
        // Rewrite then replaces every pattern of the question with "*".
        result->always_true = true;
      } else {
        // Any other tone never holds, so its pattern adds nothing to the question.
        ++result->dropped_patterns;
      }
      return true;
  }
  // Reached only if a Rule has no case above.
  return true;
}

bool EngineLabelQuestionRewriter::Rewrite(
    const std::string& name, const std::vector<std::string>& patterns,
    std::vector<std::string>* out) {
  // The patterns, counts and flags of every source pattern of the question collect in this one
  // result.
  RewrittenQuestion result;
  for (const std::string& text : patterns) {
    SourcePattern pattern;
    std::string error;
    // The first failing pattern stops the question: questions_ is not updated and *out is left
    // untouched.
    if (!ParseSourcePattern(text, &pattern, &error) ||
        !RewritePattern(pattern, &result, &error)) {
      TAVO_ERROR("Question \"%s\": %s", name.c_str(), error.c_str());
      return false;
    }
  }
  // One list for the question however the source ordered its patterns.
  std::vector<std::string>& rewritten = result.patterns;
  // "*" matches every label, so it stands alone in place of whatever else was collected.
  if (result.always_true) rewritten.assign(1, "*");
  // Sorting makes the list independent of the source's pattern order, and the repeat check below
  // depends on that; removing repeats folds patterns that two source patterns yield alike.
  std::sort(rewritten.begin(), rewritten.end());
  rewritten.erase(std::unique(rewritten.begin(), rewritten.end()),
                  rewritten.end());
  // With every pattern dropped (all "x", other tones, or empty categories), the question answers
  // alike on every label.
  if (rewritten.empty()) result.mapping_class = MappingClass::kConstant;
  // Both limits make the whole question fail rather than be cut short.
  if (rewritten.size() > kMaxPatterns) {
    TAVO_ERROR("Question \"%s\": %zu patterns, more than %zu", name.c_str(),
               rewritten.size(), kMaxPatterns);
    return false;
  }
  for (const std::string& pattern : rewritten) {
    if (pattern.size() > kMaxPatternBytes) {
      TAVO_ERROR("Question \"%s\": the pattern \"%s\" is longer than %zu bytes",
                 name.c_str(), pattern.c_str(), kMaxPatternBytes);
      return false;
    }
  }
  auto stored = questions_.find(name);
  // A name asked again must give identical patterns; when it does, the stored result is replaced
  // with the new one.
  if (stored != questions_.end() && stored->second.patterns != rewritten) {
    TAVO_ERROR("Question \"%s\" asks for other patterns than before",
               name.c_str());
    return false;
  }
  *out = rewritten;
  questions_[name] = std::move(result);
  return true;
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
