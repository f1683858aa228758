/*
 * Runs the Virelle voice inside the synthesis service. Init opens the project through the file
 * factory, builds the resource holder, the synthesizer and the text normaliser in that order, and
 * fills the voice description; Release tears them down in the reverse order, after waiting for
 * queued releases. Synthesize copies the request into a VirelleTtsRequest, picks the input, splits
 * a long text into pieces, and hands each piece to SpeakPiece. SpeakPiece normalises the piece,
 * turns it into units and calls Stream, which delivers audio chunk by chunk with volume and timing
 * points applied. The last query text is shared, under a mutex, with the logger callback.
 */
#include "speech/client/synthesis_service/virelle/virelle_tts_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "google/protobuf/text_format.h"
#include "nlp/fst/lib/flags.h"
#include "speech/client/synthesis_service/logging.h"
#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_request.h"
#include "speech/client/synthesis_service/virelle/virelle_text_pieces.h"
#include "speech/client/synthesis_service/virelle/virelle_timepoints.h"
#include "speech/client/synthesis_service/virelle/virelle_tts_request.h"
#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/public/virelle_output_info.pb.h"

namespace speech_client_synthesis_service {
namespace {

using speech::tavo::FileResource;
using speech::tavo::ProjectFile;
using speech::tavo::SynthesisCancelled;
using speech::tavo::SynthesisOutput;
using speech::tavo::SynthesisState;
using speech::tavo::Utf8CaseConverterImpBrivoNorix;

const char kLogFile[] =
    "speech/client/synthesis_service/virelle/virelle_tts_engine";

// ln(10) * 2.5: the volume's gain is e^((volume - 1) * kVolumeExponent).
constexpr double kVolumeExponent = 5.756462732485115;

// The text of the sentence most recently synthesised, for log lines; both
// live for the rest of the process once made.
Mutex* LastQueryMutex() {
  // A function-local static is initialised once, even with several threads calling; Init calls
  // this early so the mutex exists before the logger callback, which takes it, is installed.
  static Mutex* const mutex = new PthreadMutex;
  return mutex;
}
// Null until the first SetLastQuery; read and written only under LastQueryMutex, and LastQuery
// treats null as an empty query.
std::string* global_last_query = nullptr;

// Every engine warning carries the last query: a long one is cut to its
// start, so that the lines of a long text do not grow with it.
constexpr size_t kMaxNotedQueryBytes = 1000;

// The cut is made before taking the lock, so the lock is held only for the move. Example: a
// 2500-byte query is noted as its first 1000 bytes followed by "... (2500 bytes)".
void SetLastQuery(const std::string& query) {
  std::string noted = query;
  if (noted.size() > kMaxNotedQueryBytes) {
    noted.resize(kMaxNotedQueryBytes);
    noted += "... (" + std::to_string(query.size()) + " bytes)";
  }
  ScopedLock lock(LastQueryMutex());
  // Allocated on first use under the lock, so two first calls cannot both allocate.
  if (global_last_query == nullptr) global_last_query = new std::string;
  *global_last_query = std::move(noted);
}

// Returns a copy so that the caller can use it after the lock is released.
std::string LastQuery() {
  ScopedLock lock(LastQueryMutex());
  return global_last_query == nullptr ? std::string() : *global_last_query;
}

// Passes the points of one piece of a long text on, offset to where the
// piece stands in the request.
class OffsetListener : public TtsTimepointListener {
 public:
  // `seconds` is where the piece starts in the request's audio and `value` is how many code points
  // come before it. Example: a point at 0.5 s with value 3, in a piece starting at 2.0 s after 40
  // code points, reaches `listener` as 2.5 s and 43.
  OffsetListener(TtsTimepointListener* listener, float seconds, int value)
      : listener_(listener), seconds_(seconds), value_(value) {}
  void ExpectTimepoint(float seconds, int value) override {
    listener_->ExpectTimepoint(seconds + seconds_, value + value_);
  }

 private:
  // Not owned; the wrapped listener must outlive this object, which lives for one
  // ReportChunkTimepoints call.
  TtsTimepointListener* const listener_;
  const float seconds_;
  const int value_;
};

// What a stopped piece leaves behind: the streaming state goes before the
// utterance it was made from, as when the piece ends in the worker.
struct StoppedPiece {
  // Members are destroyed in reverse order of declaration, so `state` is declared last to make it
  // go first.
  std::unique_ptr<SynthesisOutput> output;
  std::unique_ptr<SynthesisState> state;
};

// True when the request was cancelled, with a log line: the step that gave up
// failed because of the stop, which is no error.
bool Stopped() {
  // Reads the flag that the ScopedCancellationFlag in Synthesize installed for the request.
  if (!SynthesisCancelled()) return false;
  TTS_LOG(kInfo, kLogFile) << "The request was stopped.";
  return true;
}

}  // namespace

// Works in place on `count` samples; a count of zero or less leaves the buffer alone.
void ApplyVolume(float volume, short* samples, int count) {
  // An exact 1.0 skips the loop, so full volume costs nothing and the samples stay bit for bit.
  if (volume == 1.0f) return;
  // Example: volume 0.6 gives e^(-0.4 * 5.756...) = 10^-1 = 0.1, so a sample of 1000 becomes 100.
  // A volume above 1 gives a gain above 1, which the clamp below bounds.
  const double gain =
      volume <= 0.0f ? 0.0 : std::exp((volume - 1.0) * kVolumeExponent);
  for (int i = 0; i < count; ++i) {
    double scaled = gain * samples[i];
    // Clamping comes before the cast because converting a double outside the range of short is
    // undefined behaviour.
    if (scaled > 32767.0) scaled = 32767.0;
    if (scaled < -32768.0) scaled = -32768.0;
    samples[i] = static_cast<short>(scaled);
  }
}

VirelleTtsEngine::VirelleTtsEngine(
    const std::string& project_file, const std::string& prefix,
    std::unique_ptr<speech::tavo::FileResourceFactoryBase> files)
    : project_file_(project_file),
      prefix_(prefix),
      files_(std::move(files)),
      releases_(new ReleaseQueue(&threading_)) {
  // Set here as well as in Init, so GetVoiceInfo names the engine even before Init.
  voice_info_.engine_name = "Virelle";
}

// Release waits for queued stopped pieces before the voice data they may point into is freed.
VirelleTtsEngine::~VirelleTtsEngine() { Release(); }

// Safe to call repeatedly: resetting an empty pointer does nothing. It is called at the start of
// Init, on Init's failure paths, from Shutdown and from the destructor.
void VirelleTtsEngine::Release() {
  // A stopped request's utterance may point into the voice's data.
  releases_->WaitUntilEmpty();
  // The text normaliser and the synthesizer point into the holder, which
  // therefore goes last.
  text_normalizer_.reset();
  synthesizer_.reset();
  resources_.reset();
}

int VirelleTtsEngine::Shutdown() {
  Release();
  return kTtsSuccess;
}

int VirelleTtsEngine::Init() {
  // Creates the mutex now, before the callback that locks it can run.
  LastQueryMutex();
  speech::tavo::Logger::Instance().SetCallback(&TavoLoggerCallback);
  // Voice data must not end the process: FST errors from it are error bits.
  FLAGS_fst_error_fatal = false;
  // A second Init first drops the previous voice; resetting `voice_info_` keeps a failed Init from
  // leaving the old name behind.
  Release();
  voice_info_ = TtsVoiceInfo();
  voice_info_.engine_name = "Virelle";
  TTS_LOG(kInfo, kLogFile) << "Initializing with path '" << project_file_
                           << "'";

  ProjectFile project;
  {
    // Without a factory `file` stays null and the open-failure path is taken.
    std::unique_ptr<FileResource> file(
        files_ == nullptr ? nullptr : files_->Manufacture());
    if (file == nullptr ||
        !file->Get(project_file_, FileResource::kRead, FileResource::kNoHint)) {
      TTS_LOG(kError, kLogFile)
          << "Failed to open qel file \"" << project_file_ << "\"";
      return kTtsFailure;
    }
    // Rewinds to the start before the tree map reads the project.
    file->Seek(FileResource::kBegin, 0);
    if (!project.tree_map().Load(file.get())) {
      std::printf("Failed to load qel file");
      std::fflush(stdout);
      TTS_LOG(kError, kLogFile)
          << "Failed to load qel file \"" << project_file_ << "\"";
      return kTtsFailure;
    }
  }
  // Example: prefix "voices/en" becomes "voices/en/"; an empty prefix stays empty, so data file
  // names are used as they stand.
  project.set_prefix(prefix_.empty() ? std::string() : prefix_ + "/");

  resources_.reset(new speech::tavo::ProjectResourceHolder);
  // The synthesizer is built before the normaliser. A null result returns with `resources_` still
  // held until the next Release; GetVoiceCount then reports zero because it tests `synthesizer_`.
  synthesizer_.reset(speech::tavo::Synthesizer::Create(
      project, true, resources_.get(), files_.get(), files_.get()));
  if (synthesizer_ == nullptr) {
    TTS_LOG(kError, kLogFile) << "Fatal error in loading synthesizer data";
    return kTtsFailure;
  }

  text_normalizer_.reset(new speech::tavo::TextNormalizer);
  if (!text_normalizer_->Init(project, resources_.get(), files_.get(),
                              files_.get())) {
    // Drops the synthesizer too, so a failed Init reports no voice.
    Release();
    TTS_LOG(kError, kLogFile) << "Fatal error in loading text normalizer data";
    return kTtsFailure;
  }
  if (!DescribeVoice(project)) {
    Release();
    return kTtsFailure;
  }
  return kTtsSuccess;
}

// The name is taken from ServerVoiceName, else ServerName, else a non-empty VoiceDescription;
// fields filled before a later failure stay in `voice_info_`.
bool VirelleTtsEngine::DescribeVoice(const ProjectFile& project) {
  namespace typed_params = speech::tavo::typed_params;
  const speech::tavo::TreeMap& project_map = project.tree_map();
  const std::string* description =
      typed_params::String(project_map, "VoiceDescription");
  const std::string* name =
      typed_params::String(project_map, "ServerVoiceName");
  if (name == nullptr) name = typed_params::String(project_map, "ServerName");
  if (name == nullptr) {
    TTS_LOG(kWarning, kLogFile)
        << "ServerName and ServerVoiceName not found in project, "
        << "using VoiceDescription";
    if (description == nullptr || description->empty()) {
      TTS_LOG(kError, kLogFile) << "Neither ServerVoiceName, ServerName, or "
                                << "VoiceDescription found in project";
      return false;
    }
    name = description;
  }
  voice_info_.name = *name;

  // The remaining fields come from the synthesizer's parameters, so this must run after
  // `synthesizer_` is built.
  const speech::tavo::TreeMap& params = *synthesizer_->params();
  const std::string* language = typed_params::String(params, "language_code");
  if (language == nullptr) {
    TTS_LOG(kError, kLogFile)
        << "Failed to find language_code in the configuration data";
    return false;
  }
  voice_info_.language = *language;
  const std::string* accent = typed_params::String(params, "accent");
  if (accent == nullptr) {
    TTS_LOG(kError, kLogFile)
        << "Failed to find accent in the configuration data";
    return false;
  }
  // "RP" is reported as "GB"; any other accent is passed through as it is.
  voice_info_.accent = *accent == "RP" ? "GB" : *accent;
  int64_t rate = 0;
  if (!typed_params::Int(params, "engine_sample_rate", &rate)) {
    TTS_LOG(kError, kLogFile)
        << "Failed to find engine_sample_rate in the configuration data";
    return false;
  }
  // Ensures the cast below loses nothing and the rate is nonzero, since ReportChunkTimepoints
  // divides by it.
  if (rate <= 0 || rate > INT32_MAX) {
    TTS_LOG(kError, kLogFile) << "engine_sample_rate " << rate
                              << " in the configuration data is not a rate";
    return false;
  }
  voice_info_.sample_rate = static_cast<int32_t>(rate);
  // Optional: a missing or unknown gender leaves the default from TtsVoiceInfo().
  if (const std::string* gender = typed_params::String(params, "gender")) {
    if (*gender == "male") {
      voice_info_.gender = kTtsGenderMale;
    } else if (*gender == "female") {
      voice_info_.gender = kTtsGenderFemale;
    } else {
      TTS_LOG(kWarning, kLogFile)
          << "Couldn't parse 'gender' field of config file: got '" << *gender
          << "'";
    }
  }
  // Optional like gender; both "hmm" and "embedded_hmm" count as parametric.
  if (const std::string* method =
          typed_params::String(params, "synthesis_method")) {
    if (*method == "unit_selection") {
      voice_info_.synthesis_type = kTtsSynthesisUnitSelection;
    } else if (*method == "hmm" || *method == "embedded_hmm") {
      voice_info_.synthesis_type = kTtsSynthesisParametric;
    } else {
      TTS_LOG(kWarning, kLogFile)
          << "Couldn't parse 'synthesis_method' field of config file; got '"
          << *method << "'";
    }
  }
  TTS_LOG(kInfo, kLogFile) << "VirelleTtsEngine::Init succeeded for Name: "
                           << voice_info_.name;
  if (description != nullptr && !description->empty()) {
    TTS_LOG(kInfo, kLogFile)
        << "VirelleTtsEngine::Init succeeded for Description: " << *description;
  }
  return true;
}

// Options are copied in a fixed order and the first failing setter's code is returned at once,
// before the voice and sink checks below. `*frames_out` is zeroed first so that every return
// leaves it meaningful.
int VirelleTtsEngine::Synthesize(const TtsRequest& request,
                                 TtsGenericDataReceiver<short>* receiver,
                                 short* buffer, int buffer_frames,
                                 int* frames_out) {
  if (frames_out != nullptr) *frames_out = 0;
  VirelleTtsRequest engine_request;
  int code = kTtsSuccess;
  if (request.engine() != nullptr) {
    code = engine_request.SetVoice(request.engine(), request.voice_index());
    if (code != kTtsSuccess) return code;
  }
  engine_request.SetText(request.text());
  if (request.engine_specific() != nullptr) {
    code = engine_request.SetEngineSpecific(request.engine_specific());
    if (code != kTtsSuccess) return code;
  }
  if (request.rate() != TtsRequest::kNotSet) {
    code = engine_request.SetRate(request.rate());
    if (code != kTtsSuccess) return code;
  }
  if (request.pitch() != TtsRequest::kNotSet) {
    code = engine_request.SetPitch(request.pitch());
    if (code != kTtsSuccess) return code;
  }
  if (request.volume() != TtsRequest::kNotSet) {
    code = engine_request.SetVolume(request.volume());
    if (code != kTtsSuccess) return code;
  }
  for (const auto& property : request.properties()) {
    code = engine_request.SetProperty(property.first.c_str(),
                                      property.second.c_str());
    if (code != kTtsSuccess) return code;
  }
  if (request.timepoint_listener() != nullptr) {
    engine_request.SetTimepointListener(request.timepoint_listener());
  }

  // Checked only after the request has been parsed, so option errors take precedence over a
  // missing voice.
  if (synthesizer_ == nullptr || text_normalizer_ == nullptr) {
    TTS_LOG(kError, kLogFile) << "Synthesize called without a loaded voice";
    return kTtsFailure;
  }
  if (receiver == nullptr || buffer == nullptr || buffer_frames <= 0) {
    TTS_LOG(kError, kLogFile) << "Synthesize called without an audio sink";
    return kTtsFailure;
  }

  // The input: the text, else the sentence of the engine-specific request.
  speech::tavo::markup::Sentence markup;
  std::unique_ptr<speech::tavo::Sentence> tavo2;
  // Input precedence: plain text, then the markup sentence, then the tavo2 sentence; with none of
  // them an empty markup sentence is spoken.
  if (engine_request.text() != nullptr) {
    speech::tavo::markup::Say* say = markup.add_say();
    say->set_text(engine_request.text(), engine_request.text_size());
    if (engine_request.has_voice_mod()) {
      *say->mutable_voicemod() = engine_request.voice_mod();
    }
  } else if (engine_request.markup_sentence() != nullptr) {
    markup = *engine_request.markup_sentence();
  } else if (engine_request.tavo2_sentence() != nullptr) {
    tavo2.reset(new speech::tavo::Sentence(*engine_request.tavo2_sentence()));
  }
  // The same text-format form names the request in log lines and in the logger callback's note.
  std::string query;
  if (tavo2 != nullptr) {
    google::protobuf::TextFormat::PrintToString(*tavo2, &query);
  } else {
    google::protobuf::TextFormat::PrintToString(markup, &query);
  }
  SetLastQuery(query);
  TTS_LOG(kInfo, kLogFile) << "Synthesizing \"" << query << "\"";

  // The engine polls the request's flag in its long loops, and lower-cases
  // with the request's own map.
  const speech::tavo::ScopedCancellationFlag cancellation(
      request.cancellation_flag());
  const speech::tavo::ScopedLowercaseMap lowercase(
      request.has_lowercase_text()
          ? Utf8CaseConverterImpBrivoNorix::RequestLowercaseMap(
                request.text(), request.lowercase_text())
          : nullptr);

  // A long text is spoken piece by piece (virelle_text_pieces.h).
  std::vector<std::string> pieces;
  // Only plain text is split; a markup or tavo2 sentence always goes as one piece.
  if (engine_request.text() != nullptr) {
    pieces = SplitTextIntoPieces(
        std::string(engine_request.text(), engine_request.text_size()),
        kMaxTextPieceBytes);
  }
  // Zero or one piece speaks the whole input as the last piece; `markup` is passed only when there
  // is no tavo2 sentence.
  if (pieces.size() <= 1) {
    return SpeakPiece(&engine_request, tavo2 == nullptr ? &markup : nullptr,
                      tavo2.get(), query, true, receiver, buffer, buffer_frames,
                      frames_out);
  }
  int status = kTtsSuccess;
  // Stops after a failing piece or once the receiver asked to stop during an earlier piece.
  for (size_t i = 0; i < pieces.size() && status == kTtsSuccess &&
                     !engine_request.stopped_by_receiver();
       ++i) {
    // Replaces the text of the single say built above, so its voice modification carries over to
    // every piece.
    markup.mutable_say(0)->set_text(pieces[i]);
    status = SpeakPiece(&engine_request, &markup, nullptr, query,
                        i + 1 == pieces.size(), receiver, buffer, buffer_frames,
                        frames_out);
    // A stopped piece ends the request: nothing follows to offset.
    if (status != kTtsSuccess) break;
    // Runs only after a successful piece, shifting later timing values by the piece's code points.
    // Example: pieces of 40 and 25 code points give the third piece an offset of 65.
    engine_request.AdvancePiece(CodePointCount(pieces[i]));
  }
  return status;
}

// Each failure first asks Stopped, so a cancelled request is not logged as an error and its
// utterance goes through EndPiece to the release queue.
int VirelleTtsEngine::SpeakPiece(VirelleTtsRequest* request,
                                 speech::tavo::markup::Sentence* markup,
                                 speech::tavo::Sentence* tavo2,
                                 const std::string& query, bool last_piece,
                                 TtsGenericDataReceiver<short>* receiver,
                                 short* buffer, int buffer_frames,
                                 int* frames_out) const {
  std::unique_ptr<SynthesisOutput> output(
      text_normalizer_->TokenizeAndSettings(markup, tavo2));
  if (output == nullptr || !text_normalizer_->controller()->Run(output.get())) {
    if (Stopped()) return EndPiece(kTtsFailure, std::move(output), nullptr);
    TTS_LOG(kError, kLogFile)
        << "Failed to perform text normalization for input \"" << query << "\"";
    return kTtsFailure;
  }
  if (!synthesizer_->WordIdsToUnits(output.get())) {
    if (Stopped()) return EndPiece(kTtsFailure, std::move(output), nullptr);
    TTS_LOG(kError, kLogFile)
        << "Failed to convert wordids to units (main synthesis step)"
        << " for input \"" << query << "\"";
    return kTtsFailure;
  }
  // Checked again between unit selection and streaming, so a cancelled request never starts
  // producing audio.
  if (Stopped()) return EndPiece(kTtsFailure, std::move(output), nullptr);
  std::unique_ptr<SynthesisState> state(
      synthesizer_->InitStreaming(output.get()));
  if (state == nullptr) {
    if (Stopped()) return EndPiece(kTtsFailure, std::move(output), nullptr);
    TTS_LOG(kError, kLogFile) << "Failed to initialize streaming synthesis";
    TTS_LOG(kError, kLogFile)
        << "Failed to generate waveform for input \"" << query << "\"";
    return kTtsFailure;
  }
  const int status = Stream(request, output.get(), state.get(), last_piece,
                            receiver, buffer, buffer_frames, frames_out);
  // A failure caused by a stop gets only the info line written by Stopped.
  if (status != kTtsSuccess && !Stopped()) {
    TTS_LOG(kError, kLogFile)
        << "Failed to generate waveform for input \"" << query << "\"";
  }
  return EndPiece(status, std::move(output), std::move(state));
}

// When not cancelled, `output` and `state` are freed on return on the calling thread; a cancelled
// piece's objects are moved into a StoppedPiece and freed on the queue's thread.
int VirelleTtsEngine::EndPiece(int status,
                               std::unique_ptr<SynthesisOutput> output,
                               std::unique_ptr<SynthesisState> state) const {
  if (!SynthesisCancelled()) return status;
  std::unique_ptr<StoppedPiece> stopped(new StoppedPiece);
  stopped->output = std::move(output);
  stopped->state = std::move(state);
  releases_->Release(std::move(stopped));
  return status;
}

int VirelleTtsEngine::Stream(VirelleTtsRequest* request,
                             SynthesisOutput* output, SynthesisState* state,
                             bool last_piece,
                             TtsGenericDataReceiver<short>* receiver,
                             short* buffer, int buffer_frames,
                             int* frames_out) const {
  int status = kTtsSuccess;
  // Starts from the frames of earlier pieces, so `*frames_out` accumulates across a split request.
  int total = frames_out != nullptr ? *frames_out : 0;
  int received = kTtsReceiverContinue;
  ChunkTimepoints timepoints;
  while (state->status != SynthesisState::kFinished &&
         received == kTtsReceiverContinue) {
    const int count = synthesizer_->UnitsToWaveStreamed(
        output, buffer, static_cast<unsigned int>(buffer_frames), state);
    // Tested right after each chunk: a cancelled chunk is neither delivered nor counted, and Done
    // is not called.
    if (SynthesisCancelled()) {
      if (frames_out != nullptr) *frames_out = total;
      return kTtsFailure;
    }
    // `count` is checked against the buffer before it is used as a length anywhere below.
    if (state->status == SynthesisState::kFailed || count < 0 ||
        count > buffer_frames) {
      if (state->status != SynthesisState::kFailed) {
        TTS_LOG(kError, kLogFile)
            << "The synthesizer produced " << count
            << " samples for a buffer of " << buffer_frames;
      }
      if (frames_out != nullptr) *frames_out = total;
      return kTtsFailure;
    }
    // A timing failure marks the piece as failed but streaming goes on.
    if (request->timepoint_listener() != nullptr &&
        !ReportChunkTimepoints(*output,
                               state->status == SynthesisState::kFinished,
                               &timepoints, request)) {
      status = kTtsFailure;
    }
    total += count;
    // Counted before the next chunk's timing points, so their offsets follow the audio already
    // delivered.
    request->AddPieceFrames(count);
    // Volume is applied after the timing points and just before delivery; timing does not depend
    // on sample values.
    ApplyVolume(request->volume(), buffer, count);
    // Delivered as mono at the voice's rate; any value other than continue ends the loop after
    // this chunk.
    received = receiver->Receive(voice_info_.sample_rate, 1, buffer, count);
    if (received == kTtsReceiverError) status = kTtsFailure;
  }
  if (received != kTtsReceiverContinue) request->set_stopped_by_receiver();
  // A nonzero return from Done also fails the request; a middle piece that finished normally does
  // not call Done.
  if ((last_piece || received != kTtsReceiverContinue ||
       status != kTtsSuccess) &&
      receiver->Done() != 0) {
    status = kTtsFailure;
  }
  if (frames_out != nullptr) *frames_out = total;
  return status;
}

bool VirelleTtsEngine::ReportChunkTimepoints(const SynthesisOutput& output,
                                             bool last_chunk,
                                             ChunkTimepoints* timepoints,
                                             VirelleTtsRequest* request) const {
  // The opening point comes first, even when no timing info can be made.
  int last_value = request->last_timepoint_value();
  // Example: 48000 frames before this piece at 24000 Hz shifts every point by 2.0 s.
  OffsetListener listener(
      request->timepoint_listener(),
      static_cast<float>(static_cast<double>(request->frames_before()) /
                         voice_info_.sample_rate),
      request->value_offset());
  const bool made = timepoints->Report(*synthesizer_, output, last_chunk,
                                       &listener, &last_value);
  // Written back even when the report fails, so points already delivered are not repeated.
  request->set_last_timepoint_value(last_value);
  if (!made) {
    TTS_LOG(kError, kLogFile)
        << "Error generating timepoint info: GenerateOutputInfo failed";
  }
  return made;
}

void VirelleTtsEngine::TavoLoggerCallback(speech::tavo::LogLevel level,
                                          const char* /*component*/,
                                          const char* message) {
  // Levels below Warn are dropped; Error and above become service errors, the rest warnings.
  if (level < speech::tavo::Warn) return;
  const std::string query = LastQuery();
  // A null message is treated as empty, so the note about the query can still be logged.
  std::string line = message != nullptr ? message : "";
  // Before the first request (while the voice loads) there is no query to
  // name; the line still goes to the log.
  if (!query.empty()) line += ": NOTE: last query was: " + query;
  if (level >= speech::tavo::Error) {
    TTS_LOG(kError, kLogFile) << line;
  } else {
    TTS_LOG(kWarning, kLogFile) << line;
  }
}

}  // namespace speech_client_synthesis_service
