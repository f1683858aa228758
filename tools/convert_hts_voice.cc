// Converts an open HMM voice (".htsvoice", 32 kHz US English) into the
// engine's flexible HMM voice:
//
//   convert_hts_voice [--order N] [--alpha A] [--labels VOICE_LABELS_PARAMS]
//                     SOURCE.htsvoice OUT_VOICE
//
// Writes a 16 kHz voice of mel-cepstral order N (default 24) and warping A
// (default 0.42) and prints its dimensions, density counts, the global
// variance leaves chosen and the log-spectral distance of the converted
// mel-cepstra to the source's. The output appears only when the whole
// conversion succeeded. Without --labels the tree questions are kept; with
// it they are rewritten for the engine's labels that the voice-labels
// parameters describe (the function-word list "function_words.txt" beside
// them), and the rewrite is reported per class of mapping.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/voice_build/engine_label_question_rewriter.h"
#include "speech/tavo/voice_build/hts_voice_converter.h"
#include "speech/tavo/voice_build/question_rewrite_report.h"

namespace {

using speech::tavo::FileResource;
using speech::tavo::SimpleFileResource;
namespace vb = speech::tavo::voice_build;

// Error lines of the libraries, without their "[file:line] " prefix; the
// conversion's failure is reported as one message built from them.
std::vector<std::string>& Errors() {
  static std::vector<std::string>* const errors = new std::vector<std::string>;
  return *errors;
}

void CollectErrors(speech::tavo::LogLevel level, const char* /*component*/,
                   const char* message) {
  if (level < speech::tavo::LogLevel::Warn) return;
  std::string text = message;
  if (!text.empty() && text[0] == '[' && text.find("] ") != std::string::npos) {
    text = text.substr(text.find("] ") + 2);
  }
  Errors().push_back(text);
}

// One line: the last error (the one naming the key or block at fault), with
// the lines that led to it in parentheses.
int Failure(const std::string& what) {
  std::string text = what;
  const std::vector<std::string>& errors = Errors();
  if (!errors.empty()) {
    text += ": " + errors.back();
    std::string before;
    for (size_t i = 0; i + 1 < errors.size(); ++i) {
      before += (before.empty() ? "" : "; ") + errors[i];
    }
    if (!before.empty()) text += " (" + before + ")";
  }
  fprintf(stderr, "convert_hts_voice: %s\n", text.c_str());
  return 1;
}

int Usage() {
  fprintf(stderr,
          "usage: convert_hts_voice [--order N] [--alpha A] "
          "[--labels VOICE_LABELS_PARAMS] SOURCE.htsvoice OUT_VOICE\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes->append(buffer, got);
  }
  const bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

std::string Counts(const std::vector<int>& counts) {
  std::string text;
  int total = 0;
  for (int count : counts) {
    text += (text.empty() ? "" : " ") + std::to_string(count);
    total += count;
  }
  return std::to_string(total) + " (" + text + ")";
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  vb::ConversionOptions options;
  std::string labels;
  std::string paths[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    char* end = nullptr;
    if (arg == "--order" && i + 1 < argc) {
      options.order = static_cast<int>(strtol(argv[++i], &end, 10));
      if (*end != '\0' || options.order < 1 || options.order > 100) {
        return Usage();
      }
    } else if (arg == "--alpha" && i + 1 < argc) {
      options.alpha = strtod(argv[++i], &end);
      if (*end != '\0' || !(options.alpha > -1.0 && options.alpha < 1.0)) {
        return Usage();
      }
    } else if (arg == "--labels" && i + 1 < argc) {
      labels = argv[++i];
    } else if (arg[0] != '-' && count < 2) {
      paths[count++] = arg;
    } else {
      return Usage();
    }
  }
  if (count != 2) return Usage();
  speech::tavo::Logger::Instance().SetCallback(&CollectErrors);
  // With --labels the questions are rewritten for the engine's labels.
  std::unique_ptr<vb::EngineLabelQuestionRewriter> engine_labels;
  if (!labels.empty()) {
    engine_labels = vb::EngineLabelQuestionRewriter::FromFile(labels);
    if (engine_labels == nullptr) return Failure("cannot use " + labels);
  }

  std::string bytes;
  if (!ReadFile(paths[0], &bytes)) {
    fprintf(stderr, "convert_hts_voice: cannot read %s: %s\n", paths[0].c_str(),
            strerror(errno));
    return 1;
  }
  vb::HtsVoiceSource source;
  if (!vb::ReadHtsVoice(bytes, &source)) {
    return Failure("cannot convert " + paths[0]);
  }
  // Written under a temporary name and renamed once complete.
  const std::string temporary =
      paths[1] + ".tmp" + std::to_string(static_cast<long>(getpid()));
  // The nodes asking each question, counted before the conversion takes
  // the trees over.
  std::vector<vb::StreamQuestionNodes> nodes;
  if (engine_labels != nullptr) {
    nodes = {vb::CountQuestionNodes("mcp", *source.mcp.trees),
             vb::CountQuestionNodes("lf0", *source.lf0.trees),
             vb::CountQuestionNodes("dur", *source.duration_trees)};
  }
  vb::IdentityQuestionRewriter identity;
  vb::QuestionRewriter* rewriter =
      engine_labels != nullptr
          ? static_cast<vb::QuestionRewriter*>(engine_labels.get())
          : &identity;
  vb::ConversionReport report;
  bool ok = false;
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(temporary, FileResource::kWrite));
    ok = out != nullptr &&
         vb::ConvertHtsVoice(options, rewriter, &source, out.get(), &report);
  }
  if (!ok) {
    remove(temporary.c_str());
    return Failure("cannot convert " + paths[0] + " into " + paths[1]);
  }
  if (rename(temporary.c_str(), paths[1].c_str()) != 0) {
    const std::string reason = strerror(errno);
    remove(temporary.c_str());
    return Failure("cannot rename " + temporary + " to " + paths[1] + ": " +
                   reason);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  printf("source: %d Hz, frame %d, %d states, mcp order %d (alpha %.3f)\n",
         source.sample_rate, source.frame_period, source.num_states,
         report.source_order, source.alpha);
  printf(
      "voice: %d Hz, frame %d, mcp order %d (alpha %.3f), %d windows, "
      "mcp dimension %d, lf0 streams %d\n",
      options.sample_rate, report.frame_period, report.order, options.alpha,
      report.windows, report.windows * (report.order + 1), report.windows);
  printf("densities: duration %d, mcp %s, lf0 %s\n", report.duration_pdfs,
         Counts(report.mcp_pdfs).c_str(), Counts(report.lf0_pdfs).c_str());
  printf("global variance leaves: mcp %d, lf0 %d\n", report.mcp_gv_leaf,
         report.lf0_gv_leaf);
  printf(
      "questions: %d rewritten, %d never true, %d nodes removed, %d densities "
      "dropped\n",
      report.questions, report.never_true, report.nodes_removed,
      report.densities_dropped);
  if (engine_labels != nullptr) {
    printf("%s",
           vb::FormatRewriteReport(engine_labels->questions(), nodes).c_str());
  }
  printf("log-spectral distance 0-%d Hz: mean %.2f dB, max %.2f dB\n",
         options.sample_rate / 2, report.distance_mean_db,
         report.distance_max_db);
  printf("time: %.2f s\n", seconds);
  return 0;
}
