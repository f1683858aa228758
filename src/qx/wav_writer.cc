/*
 * Writes 16-bit PCM WAV files. Open writes a 44-byte header with a data size of zero. Write
 * appends samples little-endian and counts their bytes. Close seeks back to rewrite the header
 * with the final size. ok_ records a failed header or write; Close reports it and resets it, and
 * the destructor calls Close.
 */
#include "qx/wav_writer.h"

#include <vector>

namespace qx {
namespace {

void PutLe32(uint32_t value, unsigned char* out) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutLe16(uint16_t value, unsigned char* out) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
}

// The largest data chunk a WAV header can describe.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sample_rate, int channels) {
  // Finishes any file already open first, rewriting its header.
  Close();
  if (sample_rate <= 0 || channels <= 0) return false;
  file_ = fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  sample_rate_ = sample_rate;
  channels_ = channels;
  data_bytes_ = 0;
  ok_ = WriteHeader();
  return ok_;
}

bool WavWriter::WriteHeader() {
  // Clamps the size so that 36 + data fits the 32-bit RIFF size field; a longer recording gets a
  // header that understates its length.
  const uint64_t data =
      data_bytes_ > kMaxDataBytes ? kMaxDataBytes : data_bytes_;
  unsigned char header[44];
  const unsigned char* riff = reinterpret_cast<const unsigned char*>("RIFF");
  const unsigned char* wave =
      reinterpret_cast<const unsigned char*>("WAVEfmt ");
  const unsigned char* data_tag =
      reinterpret_cast<const unsigned char*>("data");
  for (int i = 0; i < 4; ++i) header[i] = riff[i];
  PutLe32(static_cast<uint32_t>(36 + data), header + 4);
  for (int i = 0; i < 8; ++i) header[8 + i] = wave[i];
  PutLe32(16, header + 16);  // fmt chunk size
  PutLe16(1, header + 20);   // PCM
  PutLe16(static_cast<uint16_t>(channels_), header + 22);
  PutLe32(static_cast<uint32_t>(sample_rate_), header + 24);
  // Example: 48000 Hz stereo gives a byte rate of 48000 * 2 * 2 = 192000 and a block align of 4.
  PutLe32(static_cast<uint32_t>(sample_rate_ * channels_ * 2), header + 28);
  PutLe16(static_cast<uint16_t>(channels_ * 2), header + 32);
  PutLe16(16, header + 34);  // bits per sample
  for (int i = 0; i < 4; ++i) header[36 + i] = data_tag[i];
  PutLe32(static_cast<uint32_t>(data), header + 40);
  return fwrite(header, 1, sizeof(header), file_) == sizeof(header);
}

bool WavWriter::Write(const int16_t* samples, size_t count) {
  if (file_ == nullptr) return false;
  // Each sample becomes two bytes, low byte first. The cast to uint16_t keeps the two's-complement
  // bits, so -2 is written as FE FF.
  std::vector<unsigned char> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) {
    PutLe16(static_cast<uint16_t>(samples[i]), &bytes[2 * i]);
  }
  // A failed write is not counted, and ok_ goes false so that Close skips rewriting the header.
  if (fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    ok_ = false;
    return false;
  }
  data_bytes_ += bytes.size();
  return true;
}

bool WavWriter::Close() {
  // With no file open there is nothing to finish, and ok_ is returned as it stands.
  if (file_ == nullptr) return ok_;
  // The header is rewritten only when nothing has failed. The file is closed in every case, and
  // ok_ is reset to true for the next Open.
  bool ok = ok_ && fseek(file_, 0, SEEK_SET) == 0 && WriteHeader();
  ok = (fclose(file_) == 0) && ok;
  file_ = nullptr;
  ok_ = true;
  return ok;
}

}  // namespace qx
