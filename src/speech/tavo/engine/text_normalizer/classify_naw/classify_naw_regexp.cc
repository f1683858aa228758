/*
 * Classifies tokens with configured regular expressions. Setup reads the ordered class list from
 * the "text_norm.class_regexp" parameter block and compiles each class's patterns; Run matches
 * them against text rebuilt from the token names and trailing fillers. LabelMatch maps each match
 * back onto a whole run of tokens and labels it, and classes tried earlier claim tokens before
 * later ones. Run then lets lexicon words leave the "lseq" class and gives every still-unlabelled
 * non-standard word the "verbatim" class. class_order_ and classes_ are filled only by Setup;
 * without it Run finds no classes.
 */
#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_regexp.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_tokens_basic.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

namespace speech {
namespace tavo {
namespace {

using token_features::SetInt;

// The class definition `id` of the parameter block, or null.
const TreeMap* Definition(const TreeMap& block, const std::string& id) {
  if (!block.contains(id)) return nullptr;
  const Val* value = block[id];
  // A value of any other type under `id` counts as no definition.
  return value->type == Val::FEATS ? value->tmval : nullptr;
}

}  // namespace

// Stops at the first fault in a class. Classes built before it remain in classes_, but
// class_order_ already holds every id, so LabelTokensWithRegexps later meets the missing class and
// returns false.
bool ClassifyNAWRegexp::Setup() {
  const TreeMap* block =
      params_ == nullptr
          ? nullptr
          : typed_params::Map(*params_, "text_norm.class_regexp");
  if (block == nullptr) {
    TAVO_ERROR(
        "Error - params does not contain \"text_norm\".\"class_regexp\"\n");
    return false;
  }
  const std::string* language = typed_params::String(*params_, "language");
  language_ = language == nullptr ? std::string() : *language;
  const std::vector<std::string>* ids =
      typed_params::StringList(*block, "regexp_ids");
  if (ids != nullptr) {
    class_order_ = *ids;
    // For "en-GB" the two date classes trade places. For example, ["date_us", "x", "date_uk"]
    // becomes ["date_uk", "x", "date_us"]. Since earlier classes claim tokens first, this decides
    // which reading wins an ambiguous date.
    if (language_ == "en-GB") {
      auto us = std::find(class_order_.begin(), class_order_.end(), "date_us");
      auto uk = std::find(class_order_.begin(), class_order_.end(), "date_uk");
      if (us != class_order_.end() && uk != class_order_.end()) {
        std::iter_swap(us, uk);
      }
    }
    for (const std::string& id : class_order_) {
      const TreeMap* def = Definition(*block, id);
      const std::vector<std::string>* patterns =
          def == nullptr ? nullptr : typed_params::StringList(*def, "regexps");
      // A listed id without a definition block, or without "regexps", fails the whole setup.
      if (patterns == nullptr) {
        TAVO_ERROR(
            "Error - Regexp class %s has no defined regular expressions eg: "
            "textnorm.%s.regexps = {\"foo\", ... \"baa\"}",
            id.c_str(), id.c_str());
        return false;
      }
      Class klass;
      int32_t groups = 0;
      for (const std::string& pattern : *patterns) {
        auto regexp = std::make_unique<Regexp>();
        if (!regexp->Compile(pattern)) {
          TAVO_ERROR("Error compiling regexp '%s' for class %s",
                     pattern.c_str(), id.c_str());
          return false;
        }
        // All patterns of a class must have the same number of groups, because one "subexps" list
        // names the groups of every pattern; patterns with 2 and 3 groups are refused.
        if (!klass.regexps.empty() && regexp->num_groups() != groups) {
          TAVO_ERROR(
              "Error - number of subexpressions in regular expression '%s' "
              "for class %s does not match the others in same class (%d vs "
              "%d)",
              pattern.c_str(), id.c_str(), groups, regexp->num_groups());
          return false;
        }
        groups = regexp->num_groups();
        klass.regexps.push_back(std::move(regexp));
      }
      // With an empty "regexps" list the group-name checks are skipped and the class has no group
      // names.
      if (!klass.regexps.empty()) {
        const std::vector<std::string>* names =
            typed_params::StringList(*def, "subexps");
        if (names != nullptr) {
          klass.group_names = *names;
        } else if (groups != 0) {
          TAVO_ERROR(
              "Error - no defined ids for subexpressions, class %s should "
              "have %d subexpression ids",
              id.c_str(), groups);
          return false;
        }
        if (static_cast<int32_t>(klass.group_names.size()) != groups) {
          TAVO_ERROR(
              "Error - number of subexpressions in regexps for class %s does "
              "not match number of defined subexpression ids (%d vs %d)",
              id.c_str(), groups,
              static_cast<int32_t>(klass.group_names.size()));
          return false;
        }
      }
      // A "tag_only" name must be one of the group names. For a class without groups, any
      // "tag_only" fails setup.
      const std::string* tag_only = typed_params::String(*def, "tag_only");
      if (tag_only != nullptr &&
          std::find(klass.group_names.begin(), klass.group_names.end(),
                    *tag_only) == klass.group_names.end()) {
        TAVO_ERROR(
            "regexp %s marked as \"tag_only\" subexp/field %s,but no such "
            "subexp is defined in text_norm.class_regexp.%s.subexps",
            id.c_str(), tag_only->c_str(), id.c_str());
        return false;
      }
      // A repeated id rebuilds the same entry while class_order_ keeps both copies, so that class
      // is tried twice.
      classes_[id] = std::move(klass);
    }
  }
  const std::vector<std::string>* forced =
      typed_params::StringList(*block, "force_lseq");
  // Names listed here are compared in UnLetterSequence exactly as written, not lowercased.
  if (forced != nullptr) force_lseq_.insert(forced->begin(), forced->end());
  return true;
}

// Later sources override earlier ones: the default under
// "text_norm.verbalize.default_style.<class>", then the class's "preferred_style", then the
// utterance feature "style.<class>". For example, default "long" with utterance "short" gives
// "short", and with none set the result is empty. params_ is dereferenced; Setup fails on null
// params_ before any class exists.
std::string ClassifyNAWRegexp::Style(const std::string& semiotic_class,
                                     const TreeMap& def,
                                     const LinguisticUtterance& utt) const {
  std::string style;
  const std::string default_path =
      "text_norm.verbalize.default_style." + semiotic_class;
  if (params_->dot_contains(default_path)) {
    const std::string* found = typed_params::String(*params_, default_path);
    if (found != nullptr) style = *found;
  }
  const std::string* preferred = typed_params::String(def, "preferred_style");
  if (preferred != nullptr) style = *preferred;
  const std::string request_path = "style." + semiotic_class;
  if (utt.features().dot_contains(request_path)) {
    const std::string* found =
        typed_params::String(utt.features(), request_path);
    if (found != nullptr) style = *found;
  }
  return style;
}

// Labels the token run whose text is exactly the match, or its "tag_only" group. It returns
// without marking anything when the span cuts into a token, covers an empty token, or touches a
// token that already has a status or a different class.
void ClassifyNAWRegexp::LabelMatch(const std::string& id, const TreeMap& def,
                                   const Class& klass, const RegMatch& match,
                                   const std::vector<LinguisticItem*>& tokens,
                                   const std::vector<int64_t>& starts,
                                   const std::vector<int64_t>& ends,
                                   LinguisticUtterance* utt) const {
  int64_t start = match.start;
  int64_t end = match.end;
  const std::string* tag_only = typed_params::String(def, "tag_only");
  // With "tag_only" only the named group's span is labelled, and tokens elsewhere in the match
  // stay unlabelled. The captures of every group still go into "re_match".
  if (tag_only != nullptr) {
    const std::vector<std::string>* names =
        typed_params::StringList(def, "subexps");
    // The group is looked up only while the definition still lists "subexps"; otherwise the fault
    // is logged for this match and nothing is labelled.
    const auto found = names == nullptr
                           ? klass.group_names.end()
                           : std::find(klass.group_names.begin(),
                                       klass.group_names.end(), *tag_only);
    if (found == klass.group_names.end()) {
      TAVO_ERROR(
          "regexp %s marked as \"tag_only\" subexp/field %s,but no such "
          "subexp is defined in text_norm.class_regexp.%s.subexps",
          id.c_str(), tag_only->c_str(), id.c_str());
      return;
    }
    const size_t group = found - klass.group_names.begin();
    if (group >= match.group_starts.size() || match.group_starts[group] < 0) {
      return;  // The group took no part: nothing to label.
    }
    start = match.group_starts[group];
    end = match.group_ends[group];
  }
  // The first token starting at the match's start (token 0 is the opening
  // phrase break), then the token ending exactly at its end. Empty tokens
  // never start a match and never belong to one.
  // Token starts never decrease: a binary search finds the first one.
  size_t first = static_cast<size_t>(
      std::lower_bound(starts.begin() + (starts.empty() ? 0 : 1), starts.end(),
                       start) -
      starts.begin());
  // Skips zero-length tokens at the match's start. With a token at [2, 2) followed by one at [2,
  // 4), a match at offset 2 lands on the second.
  while (first < tokens.size() && starts[first] == start &&
         ends[first] <= start) {
    ++first;
  }
  // A match starting inside a token, or past the last token, is not labelled.
  if (first < tokens.size() && starts[first] != start) return;
  if (first >= tokens.size()) return;
  size_t last = first;
  while (last + 1 < tokens.size() && ends[last] < end) ++last;
  if (ends[last] != end) return;
  const std::string* configured = typed_params::String(def, "semiotic_class");
  // Without a configured "semiotic_class", the class id itself is the class name.
  const std::string semiotic_class = configured == nullptr ? id : *configured;
  for (size_t i = first; i <= last; ++i) {
    if (starts[i] == ends[i]) return;
    // A status means an earlier match, class or module has claimed the token, so classes earlier
    // in class_order_ win. A token already carrying this same class may be relabelled.
    if (tokens[i]->contains("status")) return;
    const std::string claimed =
        token_features::String(*tokens[i], "semiotic_class");
    if (tokens[i]->contains("semiotic_class") && claimed != semiotic_class) {
      return;
    }
  }
  LinguisticItem* head = tokens[first];
  // The first token carries the reading: status "say" and the "re_match" map. The other tokens get
  // status "skip" below.
  head->set("status", "say");
  const std::string style = Style(semiotic_class, def, *utt);
  // A match with neither groups nor a style leaves no "re_match" map. Captures beyond the number
  // of group names are dropped.
  if (match.num_groups > 0 || !style.empty()) {
    TreeMap* re_match = token_features::Map(head, "re_match");
    for (size_t g = 0; g < match.groups.size() && g < klass.group_names.size();
         ++g) {
      re_match->set_val(klass.group_names[g], new Val(match.groups[g]));
    }
    if (!style.empty()) re_match->set_val("style", new Val(style));
  }
  const int64_t span = static_cast<int64_t>(last - first + 1);
  for (size_t i = first; i <= last; ++i) {
    LinguisticItem* token = tokens[i];
    token->set("semiotic_class", semiotic_class);
    SetInt(token, "semiotic_pos", static_cast<int64_t>(i - first + 1));
    SetInt(token, "semiotic_span", span);
    token->set("type", "NAW");
    if (i > first) token->set("status", "skip");
  }
}

// Returns false when a class in class_order_ has no compiled entry or no definition block, leaving
// the classes after it untried. Tokens labelled by earlier classes keep their labels.
bool ClassifyNAWRegexp::LabelTokensWithRegexps(LinguisticUtterance* utt) const {
  if (utt == nullptr) return true;
  // The joined text and each token's byte span in it; the tokens keep the
  // tokenizer's own "start_char" and "end_char".
  std::string text;
  std::vector<LinguisticItem*> tokens;
  std::vector<int64_t> starts;
  std::vector<int64_t> ends;
  // Offsets index this joined text, so fillers count toward the gap between tokens. If "12" starts
  // at 0 with filler "/" and is followed by "05", the text reads "12/05" and "05" spans [3, 5).
  for (LinguisticItem* token = utt->tokens().head(); token != nullptr;
       token = token->next()) {
    tokens.push_back(token);
    starts.push_back(static_cast<int64_t>(text.size()));
    text += token_features::String(*token, "name");
    ends.push_back(static_cast<int64_t>(text.size()));
    text += token_features::String(*token, "trailing_filler");
  }
  // Classes run in class_order_, then each class's patterns in order, then each pattern's matches
  // in order. Because LabelMatch refuses tokens that have a status, the first match to claim a
  // token keeps it.
  for (const std::string& id : class_order_) {
    const auto klass = classes_.find(id);
    if (klass == classes_.end()) return false;
    const TreeMap* def =
        typed_params::Map(*params_, "text_norm.class_regexp." + id);
    if (def == nullptr) return false;
    for (const std::unique_ptr<Regexp>& regexp : klass->second.regexps) {
      std::vector<RegMatch> matches;
      regexp->GetAllMatches(text, &matches);
      for (const RegMatch& match : matches) {
        LabelMatch(id, *def, klass->second, match, tokens, starts, ends, utt);
      }
    }
  }
  return true;
}

void ClassifyNAWRegexp::UnLetterSequence(LinguisticItem* token) const {
  const std::string name = token_features::String(*token, "name");
  const std::string lower = string_utils::ToLower(name);
  // A one-character name (after lowercasing), a name forced as a letter sequence, or a missing
  // lexicon leaves the token as it is.
  if (lower.size() == 1 || force_lseq_.count(name) > 0 || lexicon_ == nullptr) {
    return;
  }
  // Only word ids with a pronunciation for the language count, as in token
  // classification.
  const std::vector<std::string> ids =
      ClassifyTokensBasic::UsableWordIds(*lexicon_, lower, language_);
  // The lowercased name is looked up, so "NASA" is looked up as "nasa". One usable word id makes
  // the token a plain word, several make it a homograph with the ids listed, and none but a valid
  // spelling makes it "EXL". Otherwise the token is left unchanged.
  if (ids.size() == 1) {
    token->set("type", "WORD");
  } else if (ids.size() > 1) {
    token->set("type", "HOM");
    token->set_val("homographs", new Val(ids));
    token->set("spelling", lower);
  } else if (lexicon_->IsValidSpelling(lower)) {
    token->set("type", "EXL");
    token->set("spelling", lower);
  }
}

bool ClassifyNAWRegexp::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  const bool labelled = LabelTokensWithRegexps(output->utterance_);
  LinguisticItem* head = output->utterance_->tokens().head();
  // Starts after the head, the opening phrase break.
  for (LinguisticItem* token = head == nullptr ? nullptr : head->next();
       token != nullptr; token = token->next()) {
    // Letter sequences are checked before the type test, so a token turned into WORD, HOM or EXL
    // here also escapes the verbatim fallback.
    if (token_features::String(*token, "semiotic_class") == "lseq") {
      UnLetterSequence(token);
    }
    if (token_features::String(*token, "type") != "NAW") continue;
    // Tokens with both a class and a status, whether from a match or from earlier, keep their
    // labels. Any other non-standard word, including one with a class but no status, is relabelled
    // verbatim.
    if (token->contains("semiotic_class") && token->contains("status")) {
      continue;
    }
    // A verbatim token covers just itself and stores its own name under "parse.verbatim".
    token->set("semiotic_class", "verbatim");
    token_features::Map(token, "parse")
        ->set_val("verbatim", new Val(token_features::String(*token, "name")));
    token->set("status", "say");
    SetInt(token, "semiotic_span", 1);
    SetInt(token, "semiotic_pos", 1);
  }
  // The fallback runs even when regexp labelling failed, but that failure is still reported.
  return labelled;
}

}  // namespace tavo
}  // namespace speech
