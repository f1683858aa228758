/*
 * Implements rule lookup and string rewriting for the grammar manager. Rewrite takes private
 * copies of the named rule and of the optional parentheses and assignments rules. It then either
 * composes the input with the rule directly, or builds parenthesis matchers and a one-stack or
 * two-stack filter from the pairs and stack numbers read off those rules. RewriteBytes runs
 * Rewrite, keeps the single best path, projects it onto its output labels, drops epsilons and
 * prints the labels as bytes. Every failure ends in a log line and a false return, never an exit.
 */
#include "nlp/grm/language/grm_manager.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/compose.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/paren_filter.h"
#include "nlp/fst/lib/paren_matcher.h"
#include "nlp/fst/lib/project.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/rmepsilon.h"
#include "nlp/fst/lib/shortest_path.h"
#include "nlp/fst/lib/string.h"

namespace nlp_grm_language {
namespace {

using nlp_fst::StdArc;
using nlp_fst::TropicalWeight;
using ParenPairs = std::vector<std::pair<int, int>>;

// Comparison delta of the best-path search and epsilon removal.
constexpr float kRewriteDelta = 1.0f / 1024;

// The parenthesis pairs of the arcs of `rule` (open : close), in state and
// arc order. False after an ERROR line on a pair whose labels are equal.
bool ReadParenPairs(const AbstractGrmManager::Fst& rule, ParenPairs* pairs) {
  // Copied into a VectorFst so that the rule's states can be counted and visited by index.
  const nlp_fst::VectorFst<StdArc> fst(rule);
  for (int s = 0; s < fst.NumStates(); ++s) {
    for (nlp_fst::ArcIterator<nlp_fst::Fst<StdArc>> aiter(fst, s);
         !aiter.Done(); aiter.Next()) {
      const StdArc& arc = aiter.Value();
      // An arc with epsilon on both sides is skipped silently. An arc with epsilon on only one
      // side is skipped after a warning, so neither kind adds a pair. For example, the arc 0:5
      // logs "left parenthesis corresponding to 5 is null".
      if (arc.ilabel == 0 && arc.olabel == 0) continue;
      if (arc.ilabel == 0) {
        LOG(WARNING) << "PdtCompose: left parenthesis corresponding to "
                     << arc.olabel << " is null";
        continue;
      }
      if (arc.olabel == 0) {
        LOG(WARNING) << "PdtCompose: right parenthesis corresponding to "
                     << arc.ilabel << " is null";
        continue;
      }
      // Parentheses come from voice data: a bad pair fails the rewrite.
      if (arc.ilabel == arc.olabel) {
        LOG(ERROR) << "PdtCompose: left parenthesis " << arc.ilabel
                   << " is identical to right parenthesis " << arc.olabel;
        return false;
      }
      // Duplicates are kept, and the pairs follow state order, then arc order within a state.
      pairs->emplace_back(arc.ilabel, arc.olabel);
    }
  }
  return true;
}

// The stack number of each pair, from the arcs of `rule` (open : stack).
// False after an ERROR line on a pair without one.
bool ReadAssignments(const AbstractGrmManager::Fst& rule,
                     const ParenPairs& pairs, std::vector<int>* assignments) {
  const nlp_fst::VectorFst<StdArc> fst(rule);
  // Keyed by open label. A later arc for the same open label overwrites the stack number an
  // earlier arc set.
  std::map<int, int> stack_of;
  for (int s = 0; s < fst.NumStates(); ++s) {
    for (nlp_fst::ArcIterator<nlp_fst::Fst<StdArc>> aiter(fst, s);
         !aiter.Done(); aiter.Next()) {
      const StdArc& arc = aiter.Value();
      if (arc.ilabel == 0 && arc.olabel == 0) continue;
      if (arc.ilabel == 0) {
        // The test expectations depend on the exact text of this message and of the one below.
        LOG(WARNING) << "MPdtCompose: left parenthesis"
                     << "corresponding to assignment " << arc.olabel
                     << " is null";
        continue;
      }
      if (arc.olabel == 0) {
        LOG(WARNING) << "MPdtCompose: assignment corresponding"
                     << " to left parenthesis " << arc.ilabel << " is null";
        continue;
      }
      stack_of[arc.ilabel] = arc.olabel;
    }
  }
  // Builds the stack numbers in step with `pairs`: assignments[i] is the stack of pairs[i].first.
  // For example, the pair (1, 2) with the arc 1:1 gives {1}. Open labels that appear in no pair
  // are ignored.
  for (const auto& pair : pairs) {
    const auto it = stack_of.find(pair.first);
    if (it == stack_of.end()) {
      LOG(ERROR) << "MPdtCompose: left parenthesis " << pair.first
                 << " has no stack assignment.";
      return false;
    }
    assignments->push_back(it->second);
  }
  return true;
}

}  // namespace

const AbstractGrmManager::Fst* AbstractGrmManager::GetRule(
    const std::string& name) const {
  // A missing name gives null without logging; SafeCopy adds the log line.
  const auto it = rules_.find(name);
  return it == rules_.end() ? nullptr : it->second.get();
}

std::unique_ptr<const AbstractGrmManager::Fst> AbstractGrmManager::SafeCopy(
    const std::string& name, const char* what) const {
  const Fst* found = GetRule(name);
  if (found == nullptr) {
    LOG(ERROR) << what << name << " not found.";
    return nullptr;
  }
  // The caller owns the copy and the table keeps its original, so the lazy state a composition
  // builds stays inside this call.
  return std::unique_ptr<const Fst>(found->Copy(true));
}

bool AbstractGrmManager::Rewrite(const std::string& rule, const Fst& input,
                                 VectorFst* output, const std::string& pdt_rule,
                                 const std::string& mpdt_rule) const {
  // Safe copies: the lazy caches and matchers of this call share nothing
  // with another call's.
  const std::unique_ptr<const Fst> rule_fst = SafeCopy(rule, "Rule ");
  // The lookups run in order: rule, then parentheses, then assignments, and the first missing one
  // ends the call. Only one ERROR line is written, and nothing is parsed yet.
  if (rule_fst == nullptr) return false;
  std::unique_ptr<const Fst> pdt_fst;
  if (!pdt_rule.empty()) {
    pdt_fst = SafeCopy(pdt_rule, "PDT parentheses rule ");
    if (pdt_fst == nullptr) return false;
  }
  std::unique_ptr<const Fst> mpdt_fst;
  if (!mpdt_rule.empty()) {
    mpdt_fst = SafeCopy(mpdt_rule, "MPDT assignments rule ");
    if (mpdt_fst == nullptr) return false;
  }

  // No parentheses rule: plain composition with the alternative sequence filter, written straight
  // into *output.
  if (pdt_fst == nullptr) {
    nlp_fst::Compose(
        input, *rule_fst, output,
        nlp_fst::ComposeOptions(true, nlp_fst::kComposeAltSequenceFilter));
  } else {
    ParenPairs pairs;
    if (!ReadParenPairs(*pdt_fst, &pairs)) return false;
    // The input matches on output labels and passes parentheses by
    // self-loops; the rule, the pushdown transducer, offers its parenthesis
    // arcs. Only paths whose parentheses balance survive, without them.
    auto* matcher1 = new nlp_fst::StdParenMatcher(input, nlp_fst::kMatchOutput,
                                                  nlp_fst::kParenLoop);
    // Both matchers are heap objects handed to the filter below. Only the failure path that builds
    // no filter deletes them here.
    auto* matcher2 = new nlp_fst::StdParenMatcher(
        *rule_fst, nlp_fst::kMatchInput, nlp_fst::kParenList);
    if (mpdt_fst == nullptr) {
      nlp_fst::StdParenComposeOptions opts;
      opts.filter = new nlp_fst::StdParenFilter(input, *rule_fst, matcher1,
                                                matcher2, &pairs, true, false);
      *output = nlp_fst::ComposeFst<StdArc>(input, *rule_fst, opts);
    } else {
      std::vector<int> assignments;
      if (!ReadAssignments(*mpdt_fst, pairs, &assignments)) {
        // No filter has been built yet to receive the matchers, so they are freed before
        // returning.
        delete matcher1;
        delete matcher2;
        return false;
      }
      nlp_fst::StdMPdtParenComposeOptions opts;
      opts.filter =
          new nlp_fst::StdMPdtParenFilter(input, *rule_fst, matcher1, matcher2,
                                          &pairs, &assignments, true, false);
      *output = nlp_fst::ComposeFst<StdArc>(input, *rule_fst, opts);
    }
    // Trims states that lie on no path from start to a final state, such as the branches the
    // parenthesis filter cuts off.
    nlp_fst::Connect(output);
  }
  // A composition that failed (its error line is written) is no rewrite.
  return output->Properties(nlp_fst::kError, false) == 0;
}

bool AbstractGrmManager::RewriteBytes(const std::string& rule, const Fst& input,
                                      std::string* out,
                                      const std::string& pdt_rule,
                                      const std::string& mpdt_rule) const {
  VectorFst lattice;
  // On failure *out has not been touched yet.
  if (!Rewrite(rule, input, &lattice, pdt_rule, mpdt_rule)) return false;
  VectorFst best;
  // Keeps one cheapest path. An empty lattice gives an empty result, which the printer rejects, so
  // an input with no rewrite returns false and leaves *out as it was.
  nlp_fst::ShortestPath(lattice, &best, 1, false, false, TropicalWeight::Zero(),
                        nlp_fst::kNoStateId);
  nlp_fst::ProjectMapper<StdArc> project(nlp_fst::kProjectOutput);
  // Replaces each input label by its output label, turning the path into an acceptor of the
  // rewritten string.
  nlp_fst::ArcMap(&best, &project);
  best.SetInputSymbols(best.OutputSymbols());
  // Removes the epsilon arcs that epsilon outputs leave behind. For example, "ab" through "eps"
  // becomes x followed by epsilon, and only x must reach the printer.
  nlp_fst::RmEpsilon(&best, true, TropicalWeight::Zero(), nlp_fst::kNoStateId,
                     kRewriteDelta);
  nlp_fst::StringPrinter printer(nlp_fst::kByte);
  // Each label is printed as one byte.
  return printer(best, out);
}

bool AbstractGrmManager::RewriteBytes(const std::string& rule,
                                      const std::string& input,
                                      std::string* out,
                                      const std::string& pdt_rule,
                                      const std::string& mpdt_rule) const {
  const nlp_fst::StringCompiler compiler(nlp_fst::kByte);
  std::vector<int> labels;
  compiler.ConvertStringToLabels(input, &labels);  // Bytes never fail.
  VectorFst fst;
  // A linear acceptor with weight One. An empty input gives a single final start state, so the
  // rule "hello" can rewrite "" to "hi".
  compiler.Compile(labels, &fst, TropicalWeight::One());
  return RewriteBytes(rule, fst, out, pdt_rule, mpdt_rule);
}

}  // namespace nlp_grm_language
