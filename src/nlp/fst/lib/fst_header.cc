/*
 * Reads and writes an FstHeader field by field in the layout's order through the binary_io
 * helpers. Read checks the magic number at once but tests the stream only once, after all the
 * other fields. Each failure logs one ERROR line naming the source and returns false. Write checks
 * nothing and leaves stream testing to its caller.
 */
#include "nlp/fst/lib/fst_header.h"

#include <istream>
#include <ostream>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"

namespace nlp_fst {

bool FstHeader::Read(std::istream& strm, const std::string& source) {
  // Starts at zero so that a stream too short for four bytes fails the magic comparison; the tests
  // expect an empty stream to report "Bad FST header".
  int32_t magic = 0;
  ReadRaw(strm, &magic);
  if (magic != kFstMagicNumber) {
    LOG(ERROR) << "FstHeader::Read: Bad FST header: " << source;
    return false;
  }
  // Reads on a stream that has already failed do nothing, so one test after the last field catches
  // a failure anywhere in the names or counts.
  ReadType(strm, &fsttype_);
  ReadType(strm, &arctype_);
  ReadRaw(strm, &version_);
  ReadRaw(strm, &flags_);
  ReadRaw(strm, &properties_);
  ReadRaw(strm, &start_);
  ReadRaw(strm, &numstates_);
  ReadRaw(strm, &numarcs_);
  if (!strm) {
    LOG(ERROR) << "FstHeader::Read: read failed: " << source;
    return false;
  }
  return true;
}

bool FstHeader::Write(std::ostream& strm, const std::string& source) const {
  (void)source;
  WriteRaw(strm, kFstMagicNumber);
  WriteType(strm, fsttype_);
  WriteType(strm, arctype_);
  WriteRaw(strm, version_);
  WriteRaw(strm, flags_);
  WriteRaw(strm, properties_);
  WriteRaw(strm, start_);
  WriteRaw(strm, numstates_);
  WriteRaw(strm, numarcs_);
  // True even when the stream failed; FST writers test the stream after the body as well.
  return true;
}

}  // namespace nlp_fst
