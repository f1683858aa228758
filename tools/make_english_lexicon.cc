// Makes the default English voice's lexicon from the festlex-cmu
// pronouncing dictionary (cmudict-0.4.out) and the voice's own lists:
//
//   make_english_lexicon [--onset-threshold N] CMUDICT VOICE_DIR OUT_DIR
//
// VOICE_DIR holds fixed_word_ids.txt, function_words.txt and
// contractions.txt (see english_lexicon_maker.h). OUT_DIR receives
// lexicon.txt (combined lexicon, text form), lexicon.bin (compressed
// lexicon, checked against lexicon.txt), lexicon.params (phone definitions,
// features, function words, phonotactics), g2p_pairs.txt (training pairs
// for train_g2p_fst) and NOTICE.cmudict. Prints counts. Exit status 0 on
// success, 1 on failure (with a message), 2 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"
#include "speech/tavo/voice_build/cmudict.h"
#include "speech/tavo/voice_build/english_lexicon_maker.h"

namespace speech {
namespace tavo {
namespace {

// Prefix of every message, and the name passed to the lexicon helpers for their own messages.
const char kTool[] = "make_english_lexicon";

// The dictionary's notice, kept with what is made from it.
const char kNotice[] =
    "lexicon.txt, lexicon.bin, lexicon.params and g2p_pairs.txt in this\n"
    "directory are MODIFIED from the American English lexicon based on\n"
    "CMUDICT 0.4 as distributed in Debian's festlex-cmu package (file\n"
    "cmudict-0.4.out): spellings lower-cased, entries merged by spelling,\n"
    "stress marks moved onto vowels, entries added for the voice's own word\n"
    "ids. Made by Tavo's make_english_lexicon.\n"
    "\n"
    "The original carries this notice:\n"
    "\n"
    "                Centre for Speech Technology Research\n"
    "                     University of Edinburgh, UK\n"
    "                       Copyright (c) 1996,1997\n"
    "                        All Rights Reserved.\n"
    "\n"
    "  Permission is hereby granted, free of charge, to use and distribute\n"
    "  this software and its documentation without restriction, including\n"
    "  without limitation the rights to use, copy, modify, merge, publish,\n"
    "  distribute, sublicense, and/or sell copies of this work, and to\n"
    "  permit persons to whom this work is furnished to do so, subject to\n"
    "  the following conditions:\n"
    "   1. The code must retain the above copyright notice, this list of\n"
    "      conditions and the following disclaimer.\n"
    "   2. Any modifications must be clearly marked as such.\n"
    "   3. Original authors' names are not deleted.\n"
    "   4. The authors' names are not used to endorse or promote products\n"
    "      derived from this software without specific prior written\n"
    "      permission.\n"
    "\n"
    "  THE UNIVERSITY OF EDINBURGH AND THE CONTRIBUTORS TO THIS WORK\n"
    "  DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING\n"
    "  ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT\n"
    "  SHALL THE UNIVERSITY OF EDINBURGH NOR THE CONTRIBUTORS BE LIABLE\n"
    "  FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES\n"
    "  WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN\n"
    "  AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,\n"
    "  ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF\n"
    "  THIS SOFTWARE.\n";

// Returns 2, the bad-arguments status, so callers can return its result directly.
int Usage() {
  fprintf(stderr, "usage: %s [--onset-threshold N] CMUDICT VOICE_DIR OUT_DIR\n",
          kTool);
  return 2;
}

// Read and Write print a message naming the path on failure and return false, so Run can chain
// them with || and stop at the first failure with the reason already printed.
bool Read(const std::string& path, std::string* text) {
  if (ReadWholeFile(path, text)) return true;
  fprintf(stderr, "%s: cannot read %s\n", kTool, path.c_str());
  return false;
}

bool Write(const std::string& path, const std::string& text) {
  if (WriteWholeFile(path, text)) return true;
  fprintf(stderr, "%s: cannot write %s\n", kTool, path.c_str());
  return false;
}

int Run(int argc, char** argv) {
  int threshold = 1;
  int arg = 1;
  // The option is recognised only as the first argument; placed later, it changes the count of
  // positional arguments and the check below rejects it.
  if (arg < argc && std::string(argv[arg]) == "--onset-threshold") {
    if (arg + 1 >= argc) return Usage();
    char* end = nullptr;
    const long value = std::strtol(argv[arg + 1], &end, 10);
    // The empty-string test is needed because strtol on "" leaves end at the terminator and would
    // pass the *end check; the upper bound also keeps the cast to int exact.
    if (*argv[arg + 1] == '\0' || *end != '\0' || value < 1 ||
        value > 1000000) {
      fprintf(stderr, "%s: --onset-threshold wants a count from 1\n", kTool);
      return 2;
    }
    threshold = static_cast<int>(value);
    arg += 2;
  }
  if (argc - arg != 3) return Usage();
  const std::string dict_path = argv[arg], voice_dir = argv[arg + 1],
                    out_dir = argv[arg + 2];

  std::string dict_text, fixed_text, function_text, contractions_text;
  if (!Read(dict_path, &dict_text) ||
      !Read(voice_dir + "/fixed_word_ids.txt", &fixed_text) ||
      !Read(voice_dir + "/function_words.txt", &function_text) ||
      !Read(voice_dir + "/contractions.txt", &contractions_text)) {
    return 1;
  }
  std::vector<DictEntry> entries;
  int skipped = 0;
  // Entries are checked against the maker's phone set; lines the parser drops are counted in
  // skipped and only reported, while a false return rejects the whole file.
  if (!ParseCmudict(dict_text, dict_path, EnglishLexiconMaker::Phones(),
                    &entries, &skipped)) {
    fprintf(stderr, "%s: %s is not a pronouncing dictionary\n", kTool,
            dict_path.c_str());
    return 1;
  }
  // The maker gets the onset threshold at construction, then the dictionary and the three lists
  // with their paths; none of these calls is checked here, and Make's return decides whether the
  // run continues.
  EnglishLexiconMaker maker(threshold);
  maker.AddDictionary(entries);
  maker.ReadFixedIds(fixed_text, voice_dir + "/fixed_word_ids.txt");
  maker.ReadFunctionWords(function_text, voice_dir + "/function_words.txt");
  maker.ReadContractions(contractions_text, voice_dir + "/contractions.txt");
  // Make's own errors are printed before this; the message here only points back to them.
  if (!maker.Make()) {
    fprintf(stderr, "%s: the lexicon is incomplete (see the errors above)\n",
            kTool);
    return 1;
  }

  const std::string lexicon_text = maker.LexiconText();
  std::string binary;
  CombinedLexicon combined;
  // Loading the made text back yields both the binary form and a CombinedLexicon to query; the
  // source is named "the lexicon made" because it never came from a file.
  if (!LoadCombinedLexiconText(lexicon_text, "the lexicon made", kTool, &binary,
                               &combined)) {
    return 1;
  }
  // Every listed id must resolve in what the voice reads.
  for (const std::string& id : maker.FixedIds()) {
    // An id with no pronunciation stops the run before any output file is written.
    if (combined.NumProns(id) < 1) {
      fprintf(stderr, "%s: word ID \"%s\" does not resolve\n", kTool,
              id.c_str());
      return 1;
    }
  }
  MarisaLexiconBuilder::Options options;
  // Words are stored under numeric keys, and the voice's listed ids are passed so that they stay
  // fixed in the compressed file.
  options.numeric_ids = true;
  options.fixed_ids = maker.FixedIds();
  // Files are written in this order and the first failure stops the rest, so earlier files may
  // already exist; lexicon.bin is read back and checked by the helper.
  if (!Write(out_dir + "/lexicon.txt", lexicon_text) ||
      !WriteCheckedCompressedLexicon(combined, options,
                                     out_dir + "/lexicon.bin", kTool) ||
      !Write(out_dir + "/lexicon.params", maker.ParamsText()) ||
      !Write(out_dir + "/g2p_pairs.txt", maker.G2pPairsText()) ||
      !Write(out_dir + "/NOTICE.cmudict", kNotice)) {
    return 1;
  }
  // Counts are printed only after every file has been written.
  const EnglishLexiconMaker::Counts& counts = maker.counts();
  printf("dictionary entries: %d (lines skipped: %d)\n",
         counts.dictionary_entries, skipped);
  printf("spellings (word ids): %d, with variants: %d\n", counts.spellings,
         counts.words_with_variants);
  // %zu matches the size_t from size(); this figure counts the ids handed to the options, which
  // came from maker.FixedIds().
  printf("fixed ids: %d listed, %d function words, %zu kept fixed in all\n",
         counts.fixed_ids, counts.function_words, options.fixed_ids.size());
  printf("contractions: %d\n", counts.contractions);
  printf("list lines skipped: %d\n", counts.bad_lines);
  printf("onset clusters: %d, coda clusters: %d\n", counts.onset_clusters,
         counts.coda_clusters);
  printf("G2P pairs: %d\n", counts.g2p_pairs);
  return 0;
}

}  // namespace
}  // namespace tavo
}  // namespace speech

// Run's return value is the exit status: 0, 1 or 2.
int main(int argc, char** argv) { return speech::tavo::Run(argc, argv); }
