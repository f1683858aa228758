// Raw binary fields of the FST library's file formats.
//
// Integers and floating-point values are stored as their little-endian bytes
// with nothing between fields; the readers and writers here copy those bytes
// straight to and from memory, so they assume a little-endian host, as the
// constant-FST body (whose records are used as stored) does anyway.

#ifndef NLP_FST_LIB_BINARY_IO_H_
#define NLP_FST_LIB_BINARY_IO_H_

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace nlp_fst {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The FST file formats are read and written on little-endian hosts only"
#endif

// Reads sizeof(T) bytes into *value. A short read leaves the stream failed;
// the bytes that did arrive are stored and the rest of *value is unchanged.
template <typename T>
std::istream& ReadRaw(std::istream& strm, T* value) {
  static_assert(std::is_trivially_copyable<T>::value, "raw fields only");
  return strm.read(reinterpret_cast<char*>(value), sizeof(T));
}

template <typename T>
std::ostream& WriteRaw(std::ostream& strm, const T& value) {
  static_assert(std::is_trivially_copyable<T>::value, "raw fields only");
  return strm.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Longest type name a reader accepts. The names of the library are well
// under 100 bytes; a longer count can only come from a damaged file.
constexpr int32_t kMaxTypeNameLength = 4096;

// Reads a string stored as an int32 byte count followed by the bytes. A count
// of 0 or less gives the empty string and consumes only the count. A count
// above kMaxTypeNameLength fails the stream; otherwise the string holds the
// bytes that arrived, and a stream that ends early is left failed.
std::istream& ReadType(std::istream& strm, std::string* s);

// Writes the string in the form ReadType reads.
std::ostream& WriteType(std::ostream& strm, const std::string& s);

// Reads an int64 count and then that many pairs of an int32 key and a value
// that read_value(strm, &value) reads, keeping the first value read for a
// key. The map is emptied first. A count of 0 or less reads nothing more;
// reading stops once the stream has failed, and the caller tests the stream.
// Nothing is reserved by the count, so a damaged count costs no memory.
template <typename V, typename ReadValue>
std::istream& ReadPairs(std::istream& strm, std::unordered_map<int32_t, V>* map,
                        ReadValue read_value) {
  map->clear();
  int64_t count = 0;
  ReadRaw(strm, &count);
  for (int64_t i = 0; i < count && strm; ++i) {
    int32_t key = 0;
    V value = V();
    ReadRaw(strm, &key);
    read_value(strm, &value);
    if (strm) map->emplace(key, value);
  }
  return strm;
}

// ReadPairs with int32 values.
std::istream& ReadType(std::istream& strm,
                       std::unordered_map<int32_t, int32_t>* map);

// The number of bytes between the stream's read position and its end, or -1
// when the stream cannot tell (it is not seekable or has failed). The read
// position is restored.
int64_t StreamBytesLeft(std::istream& strm);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_BINARY_IO_H_
