// Writes 16-bit PCM samples to a WAV file. The sizes in the header are
// filled in when the file is closed.

#ifndef QX_WAV_WRITER_H_
#define QX_WAV_WRITER_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace qx {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();

  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or truncates) the file and writes a header for the format.
  bool Open(const std::string& path, int sample_rate, int channels);
  // Appends interleaved samples.
  bool Write(const int16_t* samples, size_t count);
  // Completes the header and closes the file; true when all went well.
  bool Close();

  bool is_open() const { return file_ != nullptr; }

 private:
  bool WriteHeader();

  FILE* file_ = nullptr;
  int sample_rate_ = 0;
  int channels_ = 0;
  uint64_t data_bytes_ = 0;
  bool ok_ = true;
};

}  // namespace qx

#endif  // QX_WAV_WRITER_H_
