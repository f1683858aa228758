/*
 * Converts a parsed source voice into the engine's flexible HMM voice in one pass through
 * ConvertHtsVoice. A TreeRewriter takes each block's trees (mcp, lf0, then duration) out of the
 * source, swaps every question for its rewritten form and removes the nodes whose question can
 * never be true. RenumberLeaves then packs the surviving density ids and lists, per tree, which
 * source densities are kept. The per-stream helpers build the density pools from those kept ids,
 * the mel-cepstral ones through a MelCepstrumConversionMatrix. A fixed reference label then picks
 * the global-variance densities, and the voice is written last.
 */
#include "speech/tavo/voice_build/hts_voice_converter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"
#include "speech/tavo/voice_build/mel_cepstrum_conversion_matrix.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

using hmm::PattMatchQuestion;
using hmm::RegularDecisionTreeSet;
using hmm::RegularTreeNode;

// The source patterns of each question name (sorted: a question asks whether
// any pattern matches, and the source writes one question's patterns in
// different orders in different streams) and what they were rewritten to:
// one name gets one pattern list in every stream.
using RewriteCache =
    std::map<std::string,
             std::pair<std::vector<std::string>, std::vector<std::string>>>;

// One instance serves all three tree blocks, so its cache binds each question name to one pattern
// list across the mcp, lf0 and duration trees, and its counters add up in the shared report.
class TreeRewriter {
 public:
  TreeRewriter(QuestionRewriter* rewriter, ConversionReport* report)
      : rewriter_(rewriter), report_(report) {}

  // Moves the trees of `source` into a new set asking the rewritten
  // questions; nodes asking a question rewritten to no pattern are replaced
  // by their "no" child.
  bool Rewrite(const std::string& block, RegularDecisionTreeSet* source,
               std::unique_ptr<RegularDecisionTreeSet>* out) {
    // The new set owns freshly built questions; mapped links each source question object to its
    // replacement, or to null when the rewrite left no pattern, and RewriteTree looks nodes up in
    // it by pointer.
    auto set = std::make_unique<RegularDecisionTreeSet>();
    std::map<const QuestionBase*, const PattMatchQuestion*> mapped;
    for (const PattMatchQuestion* question : source->questions_.list()) {
      const std::vector<std::string>* patterns = Patterns(block, *question);
      // A rewriter refusal, or a clash with an earlier question of the same name, stops the whole
      // conversion; Patterns has already written the error line.
      if (patterns == nullptr) return false;
      if (patterns->empty()) {
        mapped[question] = nullptr;
        continue;
      }
      auto* rewritten = new PattMatchQuestion(question->name(), *patterns);
      // When push_back refuses the new question, the copy is freed and the source question is
      // mapped to the question of that name already in the set.
      if (!set->questions_.push_back(rewritten)) {
        delete rewritten;
        mapped[question] = set->questions_.Find(question->name());
      } else {
        mapped[question] = rewritten;
      }
    }
    // The trees are moved, not copied, and the source list is cleared so the source no longer
    // holds the nodes; this is why the caller's source keeps no trees.
    set->trees_ = std::move(source->trees_);
    source->trees_.clear();
    for (hmm::RegularDecisionTree* tree : set->trees_) {
      if (!RewriteTree(block, mapped, tree)) return false;
    }
    *out = std::move(set);
    return true;
  }

 private:
  // The first time a name is seen, the rewriter runs on the patterns as written and the counters
  // go up. Later sightings, such as the same question in the lf0 and duration blocks, must list
  // the same patterns in any order, and they reuse the cached result. The returned pointer points
  // into a std::map node, so it stays valid while further names are inserted.
  const std::vector<std::string>* Patterns(const std::string& block,
                                           const PattMatchQuestion& question) {
    // The sorted copy is used only for comparison; the rewriter still receives the source order.
    // For example, {"*-m+*","*-a+*"} and {"*-a+*","*-m+*"} sort alike and count as one question.
    std::vector<std::string> sorted = question.patterns();
    std::sort(sorted.begin(), sorted.end());
    auto found = cache_.find(question.name());
    if (found == cache_.end()) {
      std::vector<std::string> patterns;
      if (!rewriter_->Rewrite(question.name(), question.patterns(),
                              &patterns)) {
        TAVO_ERROR("HTS voice: %s: question \"%s\" cannot be rewritten",
                   block.c_str(), question.name().c_str());
        return nullptr;
      }
      ++report_->questions;
      // never_true counts names, not nodes; nodes_removed counts the nodes that ask them.
      if (patterns.empty()) ++report_->never_true;
      found = cache_
                  .emplace(question.name(),
                           std::make_pair(std::move(sorted), patterns))
                  .first;
    } else if (found->second.first != sorted) {
      TAVO_ERROR(
          "HTS voice: %s: question \"%s\" differs from the one of that name "
          "in an earlier tree block",
          block.c_str(), question.name().c_str());
      return nullptr;
    }
    return &found->second.second;
  }

  // Walks the tree with a stack of slots, the addresses of the pointers that hold each node, so a
  // node can be replaced in its parent, or at the root, without knowing the parent.
  bool RewriteTree(
      const std::string& block,
      const std::map<const QuestionBase*, const PattMatchQuestion*>& mapped,
      hmm::RegularDecisionTree* tree) {
    std::vector<DecisionTreeNodeBase**> slots = {&tree->root_};
    while (!slots.empty()) {
      DecisionTreeNodeBase** slot = slots.back();
      slots.pop_back();
      DecisionTreeNodeBase* node = *slot;
      // Null slots and leaves need no work; only internal nodes ask a question.
      if (node == nullptr || node->is_leaf()) continue;
      // Each internal node must ask a question from this set's list and have both children, or the
      // tree cannot be kept.
      const auto found = mapped.find(node->question_);
      if (found == mapped.end() || node->left_ == nullptr ||
          node->right_ == nullptr) {
        TAVO_ERROR("HTS voice: %s: a tree node lacks a question or a child",
                   block.c_str());
        return false;
      }
      // A never-true question always answers "no", so the right child takes the node's place. The
      // left subtree is destroyed, and the node is detached from both children before it is
      // deleted. The slot is pushed again because the promoted child may ask a removed question
      // too; a chain of two such nodes collapses to the second one's right child in two rounds.
      if (found->second == nullptr) {
        DestroyTree(node->left_);
        *slot = node->right_;
        node->left_ = nullptr;
        node->right_ = nullptr;
        delete node;
        ++report_->nodes_removed;
        slots.push_back(slot);
        continue;
      }
      node->question_ = found->second;
      // Right is pushed before left, so the left subtree is handled first.
      slots.push_back(&node->right_);
      slots.push_back(&node->left_);
    }
    // Internal nodes numbered again, root 0 and then -1, -2, … in preorder,
    // so that the written text reads back whatever was removed.
    int next_id = 0;
    // This second pass visits in preorder, left before right, because the right child is pushed
    // first. It resets every node's previous_ link and the tree's newest_node_.
    std::vector<RegularTreeNode*> pending = {tree->root()};
    tree->newest_node_ = nullptr;
    while (!pending.empty()) {
      RegularTreeNode* node = pending.back();
      pending.pop_back();
      node->previous_ = nullptr;
      if (node->is_leaf()) continue;
      // Post-decrement: the root gets 0, the next internal node -1. If the root's left and right
      // children are both internal and the left one has no internal descendants, they get -1 and
      // -2.
      node->id_ = next_id--;
      pending.push_back(node->right());
      pending.push_back(node->left());
    }
    return true;
  }

  // Neither pointer is owned here; both must outlive this object.
  QuestionRewriter* rewriter_;
  ConversionReport* report_;
  // Keyed by question name; the value pairs the sorted source patterns with the rewriter's result.
  RewriteCache cache_;
};

// Numbers the leaves of every tree of `set` again so that the densities they
// name are 1 … count in their old order, and returns per tree the old ids
// (from 1) kept, in the new order. A density no leaf names any longer (its
// leaves were below removed nodes) is dropped.
std::vector<std::vector<int>> RenumberLeaves(RegularDecisionTreeSet* set) {
  // Each tree is renumbered on its own, so kept has one entry per tree, in the set's tree order.
  std::vector<std::vector<int>> kept;
  for (hmm::RegularDecisionTree* tree : set->trees_) {
    std::vector<RegularTreeNode*> leaves;
    // Leaves are collected in preorder, left first; a leaf naming the same id twice is listed
    // twice.
    std::vector<RegularTreeNode*> pending = {tree->root()};
    while (!pending.empty()) {
      RegularTreeNode* node = pending.back();
      pending.pop_back();
      if (node == nullptr) continue;
      if (node->is_leaf()) {
        leaves.push_back(node);
      } else {
        pending.push_back(node->right());
        pending.push_back(node->left());
      }
    }
    std::vector<int> ids;
    for (const RegularTreeNode* leaf : leaves) ids.push_back(leaf->pdf_id_);
    // Suppose the leaves name 1, 4, 2, 4. The unique sorted ids are {1, 2, 4}, so 1 stays 1, 2
    // stays 2 and 4 becomes 3, and the tree's kept list is {1, 2, 4}. Position i of that list
    // holds the old id of new id i + 1.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::map<int, int> new_ids;
    for (size_t i = 0; i < ids.size(); ++i) {
      new_ids[ids[i]] = static_cast<int>(i) + 1;
    }
    for (RegularTreeNode* leaf : leaves) {
      const int id = new_ids[leaf->pdf_id_];
      // A leaf whose id is unchanged keeps its name untouched.
      if (id == leaf->pdf_id_) continue;
      leaf->pdf_id_ = id;
      // Only the text after the last underscore is replaced, so a name ending "_4" ends "_3"
      // afterwards. A name with no underscore becomes just the number, because npos + 1 wraps to
      // 0.
      leaf->pdf_name_ =
          leaf->pdf_name_.substr(0, leaf->pdf_name_.rfind('_') + 1) +
          std::to_string(id);
    }
    kept.push_back(std::move(ids));
  }
  return kept;
}

// The leaf the single tree of `set` gives for `label`.
bool FindLeaf(const RegularDecisionTreeSet& set, const std::string& label,
              int* leaf) {
  // FindPdfId needs a registry, and an empty one is passed. State 0 is asked, and the id it
  // returns is the 1-based one the callers subtract 1 from.
  hmm::RegularDecisionTreeRegistry unused;
  unsigned int id = 0;
  if (!set.FindPdfId(unused, label, 0, id)) return false;
  *leaf = static_cast<int>(id);
  return true;
}

std::vector<double> Doubles(const float* values, int count) {
  return std::vector<double>(values, values + count);
}

std::vector<hmm::OneDimPdf> Pdfs(const std::vector<double>& means,
                                 const std::vector<double>& variances) {
  std::vector<hmm::OneDimPdf> pdfs;
  for (size_t i = 0; i < means.size(); ++i) {
    // A negative variance coming out of the conversion is clamped to zero, so no written variance
    // is negative.
    pdfs.push_back({static_cast<float>(means[i]),
                    static_cast<float>(std::max(0.0, variances[i]))});
  }
  return pdfs;
}

using Densities = std::vector<std::vector<std::vector<hmm::OneDimPdf>>>;

// Durations: per state, one density for every kept source density.
Densities CopyDurations(const HtsVoiceSource& source,
                        const std::vector<int>& kept,
                        ConversionReport* report) {
  // Each source duration density holds n means followed by n variances, so state s takes pdf[s]
  // and pdf[n + s]; with 5 states, state 3's variance is pdf[8]. Kept ids are 1-based, hence old -
  // 1.
  const int n = source.num_states;
  Densities durations(n);
  report->duration_pdfs = static_cast<int>(kept.size());
  // What is dropped is the source's density count minus the number kept.
  report->densities_dropped +=
      source.durations.num_pdfs(0) - report->duration_pdfs;
  for (int old : kept) {
    const float* pdf = source.durations.pdf(0, old - 1);
    for (int s = 0; s < n; ++s) durations[s].push_back({{pdf[s], pdf[n + s]}});
  }
  return durations;
}

// Mel-cepstra: every window block of the means through T, of the variances
// through T∘T; the log-spectral distance of the static means measured.
Densities ConvertMelCepstra(const HtsVoiceSource& source,
                            const std::vector<std::vector<int>>& kept,
                            const MelCepstrumConversionMatrix& matrix,
                            const MelCepstrumShape& from,
                            const MelCepstrumShape& to,
                            ConversionReport* report) {
  // Each source density is `windows` blocks of `length` means followed by as many blocks of
  // variances. Every block is converted separately, and the results are appended window by window,
  // static first. With 3 windows, each converted to order 24, that makes 75 values, matching the
  // dimension the pool is filled with.
  const int length = source.mcp.vector_length;
  const int windows = static_cast<int>(source.mcp.windows.size());
  Densities mcp(source.num_states);
  double distance_sum = 0;
  int distance_count = 0;
  for (int s = 0; s < source.num_states; ++s) {
    report->mcp_pdfs.push_back(static_cast<int>(kept[s].size()));
    report->densities_dropped +=
        source.mcp.pdfs.num_pdfs(s) - report->mcp_pdfs.back();
    for (int old : kept[s]) {
      const float* pdf = source.mcp.pdfs.pdf(s, old - 1);
      std::vector<hmm::OneDimPdf> converted;
      for (int w = 0; w < windows; ++w) {
        const std::vector<double> means =
            matrix.Apply(Doubles(pdf + w * length, length));
        // The offset (windows + w) × length skips all the mean blocks; with 3 windows of length
        // 45, window 1's variances start at 180.
        const std::vector<double> variances =
            matrix.Apply(Doubles(pdf + (windows + w) * length, length), 2);
        for (const hmm::OneDimPdf& value : Pdfs(means, variances)) {
          converted.push_back(value);
        }
      }
      std::vector<float> new_static;
      // The first to.order + 1 converted means are window 0's static coefficients. They are
      // compared with the source's first `length` means, up to half the target rate.
      for (int i = 0; i <= to.order; ++i) {
        new_static.push_back(converted[i].mean);
      }
      const double distance = LogSpectralDistance(
          new_static, to, std::vector<float>(pdf, pdf + length), from,
          to.sample_rate / 2.0);
      distance_sum += distance;
      ++distance_count;
      report->distance_max_db = std::max(report->distance_max_db, distance);
      mcp[s].push_back(std::move(converted));
    }
  }
  // With no densities at all, the mean stays 0 instead of dividing by zero.
  report->distance_mean_db =
      distance_count > 0 ? distance_sum / distance_count : 0.0;
  return mcp;
}

// Log F0: per window (mean, variance), voiced when the weight is above 0.5.
std::vector<std::vector<hmm::F0Pdf>> CopyLogF0(
    const HtsVoiceSource& source, const std::vector<std::vector<int>>& kept,
    ConversionReport* report) {
  // Each source lf0 density is `windows` means, then `windows` variances, then the voiced weight;
  // with 3 windows the weight sits at pdf[6].
  const int windows = static_cast<int>(source.lf0.windows.size());
  std::vector<std::vector<hmm::F0Pdf>> f0(source.num_states);
  for (int s = 0; s < source.num_states; ++s) {
    report->lf0_pdfs.push_back(static_cast<int>(kept[s].size()));
    report->densities_dropped +=
        source.lf0.pdfs.num_pdfs(s) - report->lf0_pdfs.back();
    for (int old : kept[s]) {
      const float* pdf = source.lf0.pdfs.pdf(s, old - 1);
      hmm::F0Pdf density;
      for (int w = 0; w < windows; ++w) {
        density.streams.push_back({pdf[w], pdf[windows + w]});
      }
      density.voiced_weight = pdf[2 * windows];
      // A weight of exactly 0.5 counts as unvoiced.
      density.voiced = density.voiced_weight > 0.5f;
      f0[s].push_back(density);
    }
  }
  return f0;
}

}  // namespace

std::string GlobalVarianceReferenceLabel() {
  return "xx^xx-xx+xx=xx@xx_xx/A:xx_xx_xx/B:xx-xx-xx@xx-xx&xx-xx#xx-xx$xx-xx!"
         "xx-xx;xx-xx|xx/C:xx+xx+xx/D:xx_xx/E:xx+xx@xx+xx&xx+xx#xx+xx/F:xx_xx/"
         "G:xx_xx/H:xx=xx^xx=xx|xx/I:xx_xx/J:11+8-1";
}

// The steps run in a fixed order. Shapes and the matrix come first, then the trees, whose
// renumbering decides which densities are kept, then the densities, then the global variance, and
// the write last. The report is reset first, so a failure leaves only the counts gathered up to
// that point.
bool ConvertHtsVoice(const ConversionOptions& options,
                     QuestionRewriter* rewriter, HtsVoiceSource* source,
                     FileResource* out, ConversionReport* report) {
  *report = ConversionReport();
  // All five tree sets are used below; without any one of them, nothing is written.
  if (source->mcp.trees == nullptr || source->lf0.trees == nullptr ||
      source->duration_trees == nullptr || source->mcp.gv_trees == nullptr ||
      source->lf0.gv_trees == nullptr) {
    TAVO_ERROR("HTS voice: the source voice holds no trees");
    return false;
  }
  const int n = source->num_states;
  const int windows = static_cast<int>(source->mcp.windows.size());
  const long long scaled =
      static_cast<long long>(source->frame_period) * options.sample_rate;
  // The target frame period is frame_period × target rate / source rate, and it must be a whole
  // number. For example, 160 samples at 32000 Hz become 80 at 16000 Hz, while 161 would give 80.5
  // and is refused. The rate check also keeps the modulus off zero, and the 64-bit product cannot
  // overflow.
  if (source->sample_rate <= 0 || scaled % source->sample_rate != 0) {
    TAVO_ERROR(
        "HTS voice: FRAME_PERIOD: %d samples at %d Hz is no whole "
        "number of samples at %d Hz",
        source->frame_period, source->sample_rate, options.sample_rate);
    return false;
  }
  // The source order is the coefficient count minus one, so 45 coefficients give order 44.
  const MelCepstrumShape from{source->mcp.vector_length - 1, source->alpha,
                              static_cast<double>(source->sample_rate)};
  const MelCepstrumShape to{options.order, options.alpha,
                            static_cast<double>(options.sample_rate)};
  MelCepstrumConversionMatrix matrix;
  if (!matrix.Init(from, to)) return false;
  const int length = source->mcp.vector_length;
  report->source_order = from.order;
  report->order = options.order;
  report->windows = windows;
  report->frame_period = static_cast<int>(scaled / source->sample_rate);

  hmm::BaseSectionsVoice voice;
  hmm::VoiceBuilder builder(&voice);
  hmm::VoiceHeader header;
  header.voice_type = 0;
  header.sample_rate = static_cast<uint32_t>(options.sample_rate);
  header.frame_period = static_cast<uint32_t>(report->frame_period);
  header.frequency_warping = static_cast<float>(options.alpha);
  header.mgc_gamma_stage = 0;
  header.f0_box_cox_lambda = 0.0f;
  // Only the checksum is carried over from the source; voice type, gamma stage and Box-Cox lambda
  // are fixed values.
  header.checksum = source->checksum;
  builder.SetHeader(header);
  builder.SetWindows(hmm::MCP, source->mcp.windows);
  builder.SetWindows(hmm::LF0, source->lf0.windows);

  // Trees in the order mcp, lf0, dur, through the rewriter.
  TreeRewriter trees(rewriter, report);
  hmm::RegularDecisionTreeRegistry registry;
  struct TreeBlock {
    hmm::ModelType stream;
    const char* key;
    RegularDecisionTreeSet* set;
  };
  const TreeBlock blocks[] = {
      {hmm::MCP, "STREAM_TREE[MCP]", source->mcp.trees.get()},
      {hmm::LF0, "STREAM_TREE[LF0]", source->lf0.trees.get()},
      {hmm::DUR, "DURATION_TREE", source->duration_trees.get()}};
  // Per block and tree, the source densities still named, in order.
  std::vector<std::vector<int>> kept[3];
  // Index b matches kept[b]: 0 is mcp, 1 is lf0, 2 is duration. Because the rewriter is shared, a
  // question first seen in the mcp block fixes its patterns for lf0 and duration too.
  for (int b = 0; b < 3; ++b) {
    std::unique_ptr<RegularDecisionTreeSet> set;
    if (!trees.Rewrite(blocks[b].key, blocks[b].set, &set)) return false;
    kept[b] = RenumberLeaves(set.get());
    // release hands the rewritten set to the registry, so it is not freed when set goes out of
    // scope.
    registry.Replace(blocks[b].stream, set.release());
  }

  hmm::StandardPdfPools pools;
  pools.num_states = n;
  const int lf0_windows = static_cast<int>(source->lf0.windows.size());
  // Durations use the single duration tree's kept ids; mcp and lf0 take one kept list per tree,
  // indexed by state. The || chain runs durations, then mcp, then lf0, and stops at the first
  // failure, so the report is filled only up to that point.
  if (!hmm::FillPool(1, CopyDurations(*source, kept[2][0], report),
                     &pools.durations) ||
      !hmm::FillPool(
          windows * (options.order + 1),
          ConvertMelCepstra(*source, kept[0], matrix, from, to, report),
          &pools.mcp) ||
      !hmm::FillF0Pool(lf0_windows, CopyLogF0(*source, kept[1], report), false,
                       &pools.f0)) {
    TAVO_ERROR("HTS voice: converted densities have uneven dimensions");
    return false;
  }
  pools.mcp_dimension = static_cast<uint32_t>(windows * (options.order + 1));
  pools.f0_stream_count = static_cast<uint32_t>(lf0_windows);

  // Global variance: the densities the reference sentence selects.
  const std::string label = GlobalVarianceReferenceLabel();
  // The reference label goes through each source GV tree; the leaf ids are 1-based, hence the - 1
  // below.
  if (!FindLeaf(*source->mcp.gv_trees, label, &report->mcp_gv_leaf) ||
      !FindLeaf(*source->lf0.gv_trees, label, &report->lf0_gv_leaf)) {
    TAVO_ERROR("HTS voice: GV_TREE: no leaf for the reference sentence");
    return false;
  }
  const float* mcp_gv = source->mcp.gv_pdfs.pdf(0, report->mcp_gv_leaf - 1);
  // A GV density holds `length` means followed by `length` variances. The means go through the
  // same Apply(…, 2) as density variances, and their variances through Apply(…, 4). The
  // one-dimensional lf0 GV is copied unchanged.
  builder.SetGlobalVariance(hmm::MCP, matrix.Apply(Doubles(mcp_gv, length), 2),
                            matrix.Apply(Doubles(mcp_gv + length, length), 4));
  const float* lf0_gv = source->lf0.gv_pdfs.pdf(0, report->lf0_gv_leaf - 1);
  builder.SetGlobalVariance(hmm::LF0, Doubles(lf0_gv, 1),
                            Doubles(lf0_gv + 1, 1));

  // `out` is touched only here, so every earlier failure returns before anything reaches it.
  if (!hmm::WriteFlexibleVoice(voice, registry, pools, out)) {
    TAVO_ERROR("HTS voice: the converted voice cannot be written");
    return false;
  }
  return true;
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
