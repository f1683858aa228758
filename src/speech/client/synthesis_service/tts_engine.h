// The engine interface of the synthesis service, its voice description and
// the result codes of the engine and request operations.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_H_

#include <cstdint>
#include <string>

#include "speech/client/synthesis_service/tts_data_receiver.h"

namespace speech_client_synthesis_service {

class TtsRequest;

enum TtsResult {
  kTtsSuccess = 0,
  kTtsFailure = -1,
  kTtsUnsupportedSetting = -2,   // a request property the engine rejects
  kTtsValueOutOfRange = -3,      // rate, pitch or volume outside [0, 1]
  kTtsUnsupportedProperty = -4,  // a property the engine cannot report
};

enum TtsSynthesisType {
  kTtsSynthesisUnspecified = 0,
  kTtsSynthesisParametric = 3,
  kTtsSynthesisUnitSelection = 4,
};

enum TtsGender {
  kTtsGenderUnspecified = 0,
  kTtsGenderMale = 1,
  kTtsGenderFemale = 2,
};

struct TtsVoiceInfo {
  std::string name;
  std::string language;
  std::string engine_name;
  int32_t sample_rate = 0;  // Hz
  int32_t synthesis_type = kTtsSynthesisUnspecified;
  std::string accent;
  int32_t gender = kTtsGenderUnspecified;
};

class TtsEngine {
 public:
  virtual ~TtsEngine() = default;

  // Loads the voice; kTtsSuccess or kTtsFailure.
  virtual int Init() = 0;
  virtual int Shutdown() = 0;
  // Told when a running synthesis was stopped by its receiver.
  virtual int Stop() = 0;
  virtual int GetVoiceCount() const = 0;
  // Null for a voice index that does not exist.
  virtual const TtsVoiceInfo* GetVoiceInfo(int voice) const = 0;
  virtual int GetProperty(int voice, const char* name,
                          const char** value) const = 0;
  virtual int GetSampleRate(int voice) const = 0;
  // Synthesises the request into `buffer` (room for `buffer_frames` mono
  // samples), handing each filled chunk to the receiver; `*frames_out` gets
  // the number of samples produced. kTtsSuccess or an error code.
  virtual int Synthesize(const TtsRequest& request,
                         TtsGenericDataReceiver<short>* receiver, short* buffer,
                         int buffer_frames, int* frames_out) = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_H_
