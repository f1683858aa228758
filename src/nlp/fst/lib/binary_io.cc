/*
 * Non-template helpers declared in binary_io.h: reading and writing length-prefixed strings,
 * reading an int32-to-int32 map through ReadPairs, and measuring how many bytes remain in a
 * seekable stream.
 */
#include "nlp/fst/lib/binary_io.h"

#include <algorithm>

namespace nlp_fst {

std::istream& ReadType(std::istream& strm, std::string* s) {
  s->clear();
  int32_t count = 0;
  ReadRaw(strm, &count);
  if (!strm || count <= 0) return strm;
  if (count > kMaxTypeNameLength) {
    strm.setstate(std::ios::failbit);
    return strm;
  }
  s->resize(static_cast<size_t>(count));
  strm.read(&(*s)[0], count);
  // Shrinks to the bytes that actually arrived, so a stream that ends early gives a truncated
  // string and leaves failbit set.
  s->resize(static_cast<size_t>(std::max<std::streamsize>(strm.gcount(), 0)));
  return strm;
}

std::ostream& WriteType(std::ostream& strm, const std::string& s) {
  const int32_t count = static_cast<int32_t>(s.size());
  WriteRaw(strm, count);
  return strm.write(s.data(), count);
}

std::istream& ReadType(std::istream& strm,
                       std::unordered_map<int32_t, int32_t>* map) {
  return ReadPairs(
      strm, map, [](std::istream& in, int32_t* value) { ReadRaw(in, value); });
}

int64_t StreamBytesLeft(std::istream& strm) {
  if (!strm) return -1;
  const std::streampos here = strm.tellg();
  if (here < 0) return -1;
  strm.seekg(0, std::ios::end);
  const std::streampos end = strm.tellg();
  // Seeking to the end can set error bits; clearing them lets the seek back to `here` work.
  strm.clear();
  strm.seekg(here);
  if (end < 0 || !strm) {
    strm.clear();
    strm.seekg(here);
    return -1;
  }
  return end >= here ? static_cast<int64_t>(end - here) : 0;
}

}  // namespace nlp_fst
