// The grammar manager: a table of named rule FSTs on tropical arcs through
// which strings are rewritten. A loader (a subclass) fills the table once;
// rewriting then only reads it, so one manager serves one thread at a time
// and never changes.
//
//   std::string out;
//   if (manager.RewriteBytes("numbers", "12", &out)) ...
//
// A rewrite composes the input with a safe copy of the rule, optionally as a
// pushdown transducer whose parentheses are the arcs of a second rule (open
// label : close label) and whose stack assignments, for two stacks, are the
// arcs of a third (open label : stack number). Messages go through the FST
// library's line logger.

#ifndef NLP_GRM_LANGUAGE_GRM_MANAGER_H_
#define NLP_GRM_LANGUAGE_GRM_MANAGER_H_

#include <map>
#include <memory>
#include <string>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_grm_language {

class AbstractGrmManager {
 public:
  using Fst = nlp_fst::Fst<nlp_fst::StdArc>;
  using VectorFst = nlp_fst::VectorFst<nlp_fst::StdArc>;
  // Rule name to rule FST, ordered byte by byte. Every rule is input-label
  // sorted.
  using RuleTable = std::map<std::string, std::unique_ptr<const Fst>>;

  AbstractGrmManager() = default;
  virtual ~AbstractGrmManager() = default;
  AbstractGrmManager(const AbstractGrmManager&) = delete;
  AbstractGrmManager& operator=(const AbstractGrmManager&) = delete;

  // Writing the rules out as an archive; subclasses that cannot say so.
  virtual void ExportFar(const std::string& name) const = 0;

  // Composes `input` with the rule into *output: the lattice of all rewrites
  // with their weights, empty when the rule does not accept the input. An
  // empty parentheses (or assignments) rule name means none; assignments
  // without parentheses are looked up but not used. False, after an ERROR
  // line, when a named rule is missing, the parentheses or assignments are
  // unusable, or the composition fails.
  bool Rewrite(const std::string& rule, const Fst& input, VectorFst* output,
               const std::string& pdt_rule = "",
               const std::string& mpdt_rule = "") const;

  // Rewrite, then the best path's output labels as bytes into *out. False
  // (*out unchanged) when Rewrite fails or the input has no rewrite.
  bool RewriteBytes(const std::string& rule, const Fst& input, std::string* out,
                    const std::string& pdt_rule = "",
                    const std::string& mpdt_rule = "") const;

  // The same for the linear acceptor of the input's bytes.
  bool RewriteBytes(const std::string& rule, const std::string& input,
                    std::string* out, const std::string& pdt_rule = "",
                    const std::string& mpdt_rule = "") const;

  // The rule of that name, or null.
  const Fst* GetRule(const std::string& name) const;
  const RuleTable& rules() const { return rules_; }

 protected:
  // Replaces every rule by those of `rules`.
  void SetRules(RuleTable rules) { rules_ = std::move(rules); }

 private:
  // A safe copy of the named rule, or null after the ERROR line
  // `what` + name + " not found.".
  std::unique_ptr<const Fst> SafeCopy(const std::string& name,
                                      const char* what) const;

  RuleTable rules_;
};

}  // namespace nlp_grm_language

#endif  // NLP_GRM_LANGUAGE_GRM_MANAGER_H_
