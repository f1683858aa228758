#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "strings/stringprintf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

constexpr size_t kMaxTokenLength = 1023;

// Splits a stream body into tokens. Quotes enclose a token that may hold
// spaces; a comma ends any token, and a comma met first gives an empty token.
class Tokenizer {
 public:
  explicit Tokenizer(FileResource* file) : file_(file) {}

  // The next token; false at the end of the input before any character, or
  // (after an error line) for a token longer than the buffer allows.
  bool Next(std::string* token) {
    token->clear();
    int c = file_->get_char();
    while (c >= 0 && isspace(c)) c = file_->get_char();
    if (c < 0) return false;
    bool single_quoted = false;
    bool double_quoted = false;
    if (c == '\'') {
      single_quoted = true;
      c = file_->get_char();
    }
    if (c == '"') {
      double_quoted = true;
      c = file_->get_char();
    }
    if (c == ',') return true;
    if (c < 0) return true;
    const bool quoted = single_quoted || double_quoted;
    token->push_back(static_cast<char>(c));
    while (true) {
      c = file_->get_char();
      if (c < 0 || c == ',') break;
      if (single_quoted && c == '\'') break;
      if (double_quoted && c == '"') break;
      if (!quoted && (c < '!' || c > '~')) break;
      if (token->size() == kMaxTokenLength) {
        TAVO_ERROR("Tree token longer than %zu characters", kMaxTokenLength);
        failed_ = true;
        return false;
      }
      token->push_back(static_cast<char>(c));
    }
    return true;
  }

  bool failed() const { return failed_; }

  // Reports input that ended inside `what` (unless a token already failed);
  // always false.
  bool Ended(const std::string& what) const {
    if (!failed_) TAVO_ERROR("Tree text ends inside %s", what.c_str());
    return false;
  }

 private:
  FileResource* file_;
  bool failed_ = false;
};

// Decimal integer at the start of `text` (after white space), saturated to
// the int range; 0 without digits.
int ParseInt(const char* text) {
  const long long value = strtoll(text, nullptr, 10);
  return static_cast<int>(
      std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// A child token made of digits and "-" only names an internal node.
bool IsNodeId(const std::string& token) {
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// The PDF id after the last "_" of a leaf name; 0 when there is no
// underscore followed by a digit.
int LeafPdfId(const std::string& name) {
  const size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore + 1 >= name.size() ||
      !isdigit(static_cast<unsigned char>(name[underscore + 1]))) {
    return 0;
  }
  return std::max(0, ParseInt(name.c_str() + underscore + 1));
}

// Reads a tree's nodes and makes sure each internal node is expanded once.
class TreeReader {
 public:
  TreeReader(Tokenizer* tokens, const PattMatchQuestions& questions,
             RegularDecisionTree* tree)
      : tokens_(tokens), questions_(questions), tree_(tree) {}

  RegularTreeNode* NewNode(int id) {
    auto* node = new RegularTreeNode;
    node->id_ = id;
    node->previous_ = tree_->newest_node_;
    tree_->newest_node_ = node;
    return node;
  }

  // A leaf, or null after an error line for an unusable name.
  RegularTreeNode* NewLeaf(const std::string& name) {
    const int pdf_id = LeafPdfId(name);
    if (pdf_id <= 0) {
      TAVO_ERROR("Leaf \"%s\" has no PDF id (\"_<number>\" from 1)",
                 name.c_str());
      return nullptr;
    }
    RegularTreeNode* leaf = NewNode(0);
    leaf->pdf_id_ = pdf_id;
    leaf->pdf_name_ = name;
    return leaf;
  }

  RegularTreeNode* NewInternal(int id) {
    RegularTreeNode* node = NewNode(id);
    pending_[id] = node;  // The newest node of an id is the one expanded.
    ++unexpanded_;
    return node;
  }

  // The lines between the braces, up to and including "}".
  bool ReadNodeLines() {
    std::string token;
    while (true) {
      if (!tokens_->Next(&token)) return tokens_->Ended("a tree");
      if (token == "}") break;
      auto it = pending_.find(ParseInt(token.c_str()));
      if (it == pending_.end() || it->second->left_ != nullptr) {
        TAVO_ERROR("Failed to load tree!");
        return false;
      }
      RegularTreeNode* node = it->second;
      std::string no;
      std::string yes;
      if (!tokens_->Next(&token) || !tokens_->Next(&no) ||
          !tokens_->Next(&yes)) {
        return tokens_->Ended("a tree");
      }
      const PattMatchQuestion* question = questions_.Find(token);
      if (question == nullptr) {
        TAVO_ERROR("Failed to load tree!");
        return false;
      }
      node->question_ = question;
      node->right_ = MakeChild(no, true);
      if (node->right_ == nullptr) return false;
      node->left_ = MakeChild(yes, false);
      if (node->left_ == nullptr) return false;
      --unexpanded_;
    }
    if (unexpanded_ != 0) {
      TAVO_ERROR("Tree of state %d has %d internal node(s) without a line",
                 tree_->state_, unexpanded_);
      return false;
    }
    return true;
  }

 private:
  RegularTreeNode* MakeChild(const std::string& token, bool no_child) {
    if (IsNodeId(token)) return NewInternal(ParseInt(token.c_str()));
    RegularTreeNode* leaf = NewLeaf(token);
    if (leaf != nullptr && no_child && tree_->leaf_prefix_.empty()) {
      tree_->leaf_prefix_ = token.substr(0, token.find('_'));
    }
    return leaf;
  }

  Tokenizer* tokens_;
  const PattMatchQuestions& questions_;
  RegularDecisionTree* tree_;
  std::unordered_map<int, RegularTreeNode*> pending_;
  int unexpanded_ = 0;
};

// Reads a question after "QS"; false after an error line.
bool ReadQuestion(Tokenizer* tokens, RegularDecisionTreeSet* set) {
  std::string name;
  std::string token;
  if (!tokens->Next(&name) || !tokens->Next(&token)) {
    return tokens->Ended("a question");
  }
  auto question = std::make_unique<PattMatchQuestion>();
  question->set_name(name);
  if (token == "{") {
    while (true) {
      if (!tokens->Next(&token)) {
        return tokens->Ended("question \"" + name + "\"");
      }
      if (token == "}") break;
      if (!token.empty()) question->add_pattern(token);
    }
  } else {
    TAVO_WARN("Question \"%s\" has no pattern list in braces", name.c_str());
  }
  if (!set->questions_.push_back(question.get())) {
    TAVO_WARN("Question already exists: '%s'", name.c_str());
    return true;
  }
  question.release();  // The set's collection owns its questions.
  return true;
}

// Reads a tree from its head token `head`; `*is_head` is false when the
// token is no head after all. False after an error line.
bool ReadTree(Tokenizer* tokens, const std::string& head,
              RegularDecisionTreeSet* set, bool* is_head) {
  *is_head = false;
  std::string joined = head;
  std::string token;
  while (joined.back() != ']') {
    if (!tokens->Next(&token)) {
      return tokens->Ended("the head \"" + joined + "\"");
    }
    joined += "," + token;
  }
  std::vector<int> streams;
  const std::string suffix = string_utils::after(joined, ".");
  if (!suffix.empty()) {
    std::string list = string_utils::after(suffix, "[");
    list = list.substr(0, list.find(']'));
    for (const std::string& piece : string_utils::SplitString(list, ',')) {
      streams.push_back(ParseInt(piece.c_str()));
    }
    if (streams.empty()) return true;
  }
  *is_head = true;
  const size_t open = head.find('[');
  const size_t close = head.rfind(']');
  auto tree = std::make_unique<RegularDecisionTree>();
  tree->state_ = ParseInt(head.substr(open + 1, close - open - 1).c_str());
  tree->streams_ = std::move(streams);
  TreeReader reader(tokens, set->questions_, tree.get());
  if (!tokens->Next(&token)) return tokens->Ended("a tree");
  if (token != "{") {
    RegularTreeNode* leaf = reader.NewLeaf(token);
    if (leaf == nullptr) return false;
    tree->root_ = leaf;
  } else {
    tree->root_ = reader.NewInternal(0);
    if (!reader.ReadNodeLines()) return false;
  }
  set->trees_.push_back(tree.release());
  return true;
}

bool IsHead(const std::string& token) {
  const size_t open = token.find('[');
  return open != std::string::npos &&
         token.find(']', open + 1) != std::string::npos;
}

// "0, -1, -2, ..., then positive ids upward".
bool NodeComparatorLessThan(int a, int b) {
  if (a <= 0 && b <= 0) return a > b;
  return a < b;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool LoadHts(FileResource* file, const std::string& end_tag,
             RegularDecisionTreeSet* set) {
  if (!set->questions_.owns_questions()) {
    TAVO_ERROR("Trees must be read into a set that owns its questions");
    return false;
  }
  Tokenizer tokens(file);
  std::string token;
  while (tokens.Next(&token)) {
    if (!end_tag.empty() && token == end_tag) break;
    if (token == "QS") {
      if (!ReadQuestion(&tokens, set)) return false;
    } else if (IsHead(token)) {
      bool is_head = false;
      if (!ReadTree(&tokens, token, set, &is_head)) return false;
    }
  }
  if (tokens.failed()) return false;
  if (set->trees_.empty()) {
    TAVO_ERROR("No trees loaded!");
    return false;
  }
  return true;
}

bool SaveHts(FileResource* file, const RegularDecisionTreeSet* set,
             bool write_streams) {
  std::string text;
  const auto& questions = set->questions_.list();
  if (!questions.empty()) {
    if (file == nullptr) {
      TAVO_ERROR("Failed to save questions");
      return false;
    }
    for (auto it = questions.rbegin(); it != questions.rend(); ++it) {
      text += "QS " + (*it)->name() + " { ";
      const auto& patterns = (*it)->patterns();
      for (size_t i = 0; i < patterns.size(); ++i) {
        if (i > 0) text += ",";
        text += Quoted(patterns[i]);
      }
      text += " }\n";
    }
    text += "\n";
  }
  if (set->trees_.empty()) {
    TAVO_ERROR("No trees found in the tree set");
    return false;
  }
  for (const RegularDecisionTree* tree : set->trees_) {
    if (tree == nullptr) continue;
    text += StringPrintf("{*}[%d]", tree->state_);
    if (!tree->streams_.empty() && write_streams) {
      std::vector<std::string> numbers;
      for (int stream : tree->streams_)
        numbers.push_back(std::to_string(stream));
      text += ".stream[" + string_utils::ToString(numbers, ",") + "]";
    }
    const RegularTreeNode* root = tree->root();
    if (root == nullptr || root->is_leaf()) {
      text += "\n " + Quoted(root != nullptr ? root->pdf_name_ : "") + "\n";
      continue;
    }
    // Internal nodes by id; a later node of an id replaces an earlier one.
    std::map<int, const RegularTreeNode*, bool (*)(int, int)> nodes(
        &NodeComparatorLessThan);
    std::vector<const RegularTreeNode*> pending = {root};
    while (!pending.empty()) {
      const RegularTreeNode* node = pending.back();
      pending.pop_back();
      if (node->left_ == nullptr) continue;
      nodes[node->id_] = node;
      if (node->right_ != nullptr) pending.push_back(node->right());
      pending.push_back(node->left());
    }
    text += "\n{\n";
    for (const auto& entry : nodes) {
      const RegularTreeNode* node = entry.second;
      const std::string name =
          node->question_ != nullptr ? node->question_->GetName() : "";
      text += StringPrintf("%3d %-45s ", node->id_, name.c_str());
      const RegularTreeNode* no = node->right();
      if (no != nullptr && no->is_leaf()) {
        text += " " + Quoted(no->pdf_name_) + " ";
      } else {
        text += StringPrintf("  %5d    ", no != nullptr ? no->id_ : 0);
      }
      const RegularTreeNode* yes = node->left();
      if (yes->is_leaf()) {
        text += " " + Quoted(yes->pdf_name_);
      } else {
        text += StringPrintf("  %5d", yes->id_);
      }
      text += "\n";
    }
    text += "}\n\n";
  }
  if (file == nullptr ||
      file->write(text.data(), 1, static_cast<int64_t>(text.size())) !=
          static_cast<int64_t>(text.size())) {
    TAVO_ERROR("Failed to write the trees");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
