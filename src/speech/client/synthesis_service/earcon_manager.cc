/*
 * Mixes earcons into the host's buffer: each playing earcon adds its next frames with 16-bit
 * saturation and stops once its position reaches its length.
 */
#include "speech/client/synthesis_service/earcon_manager.h"

#include <cstdlib>

#include "speech/client/synthesis_service/logging.h"

namespace speech_client_synthesis_service {
namespace {

const char kLogFile[] = "speech/client/synthesis_service/earcon_manager";

}  // namespace

void EarconManager::Mix(short* buffer, int num_frames, int num_channels) {
  if (num_channels != channels) {
    TTS_LOG(kError, kLogFile)
        << "Fatal: EarconManager was initialized with " << channels
        << " channels, but FillAudioBuffer is requesting " << num_channels
        << " channels.";
    // A channel mismatch ends the process.
    exit(-1);
  }
  for (Earcon& earcon : earcons) {
    if (!earcon.playing) continue;
    int frames = earcon.length - earcon.position;
    if (frames > num_frames) frames = num_frames;
    // Clamped to the range 0 to num_frames. For example, length 3, position 2 and 2 frames asked
    // give 1 frame.
    if (frames < 0) frames = 0;
    const short* source = &earcon.samples[earcon.position * channels];
    for (int i = 0; i < frames * channels; ++i) {
      int sum = buffer[i] + source[i];
      if (sum > 32767) sum = 32767;
      // Sums are formed in int; 10000 + 30000 = 40000 is clamped to 32767.
      if (sum < -32768) sum = -32768;
      buffer[i] = static_cast<short>(sum);
    }
    earcon.position += frames;
    if (earcon.position >= earcon.length) earcon.playing = false;
  }
}

void EarconManager::StopAll() {
  for (Earcon& earcon : earcons) earcon.playing = false;
}

}  // namespace speech_client_synthesis_service
