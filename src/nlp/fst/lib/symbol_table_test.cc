/*
 * Tests SymbolTable through its public calls: key assignment in AddSymbol, lookups both ways, the
 * two 32-byte check sums, Copy, AddTable, the binary and text forms, and CompatSymbols. Expected
 * values are built by small helpers. Entries lists a table in insertion order through GetNthKey
 * and Find. Sum folds bytes into 32 bytes the way the expected sums are laid out. Int32, Int64 and
 * Str produce little-endian binary records for Read. Some tests set the globals FLAGS_v or
 * FLAGS_fst_compat_symbols and set them back afterwards, so later tests see the defaults, and
 * stderr is captured to compare exact log lines.
 */
#include "nlp/fst/lib/symbol_table.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/symbol_table_impl.h"

namespace nlp_fst {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The symbols and keys of a table in insertion order.
std::vector<std::pair<std::string, int64_t>> Entries(const SymbolTable& t) {
  std::vector<std::pair<std::string, int64_t>> entries;
  for (size_t i = 0; i < t.NumSymbols(); ++i) {
    // GetNthKey gives the key of the i-th inserted symbol, and Find maps that key back to a
    // symbol. Where two symbols share a key, Find returns the one the table keeps for it, so a
    // listed entry can repeat a symbol; RoundTrip compares such lists on both sides.
    const int64_t key = t.GetNthKey(static_cast<int>(i));
    entries.emplace_back(t.Find(key), key);
  }
  return entries;
}

using EntryList = std::vector<std::pair<std::string, int64_t>>;

// The value both sums take for a table with no symbols, as NewTableIsEmpty checks.
std::string ZeroSum() { return std::string(32, '\0'); }

// A 32-byte sum holding `bytes` at its start.
std::string Sum(const std::string& bytes) {
  std::string sum = ZeroSum();
  // Each byte is XORed into position i % 32. Up to 32 bytes, the result is the bytes followed by
  // zeros. Longer input wraps around, so byte 32 lands on position 0.
  for (size_t i = 0; i < bytes.size(); ++i) sum[i % 32] ^= bytes[i];
  return sum;
}

// With nothing added, the available key is 0, every lookup misses with -1 or an empty string, and
// GetNthKey(0) is already out of range.
TEST(SymbolTableTest, NewTableIsEmpty) {
  SymbolTable table("empty");
  EXPECT_EQ(table.Name(), "empty");
  EXPECT_EQ(table.NumSymbols(), 0u);
  EXPECT_EQ(table.AvailableKey(), 0);
  EXPECT_EQ(table.CheckSum(), ZeroSum());
  EXPECT_EQ(table.LabeledCheckSum(), ZeroSum());
  EXPECT_EQ(table.GetNthKey(0), -1);
  EXPECT_EQ(table.Find(int64_t{0}), "");
  EXPECT_EQ(table.Find("a"), -1);
}

// With no key given, AddSymbol uses the available key, which starts at 0 and moves to one past the
// key just used. So a, b and c get 0, 1 and 2, and AvailableKey is 3. Positions and keys outside
// 0..2, negatives included, miss.
TEST(SymbolTableTest, SymbolsWithoutKeysAreDense) {
  SymbolTable table;
  EXPECT_EQ(table.AddSymbol("a"), 0);
  EXPECT_EQ(table.AddSymbol("b"), 1);
  EXPECT_EQ(table.AddSymbol("c"), 2);
  EXPECT_EQ(table.AvailableKey(), 3);
  EXPECT_EQ(table.Find(int64_t{1}), "b");
  EXPECT_EQ(table.Find("c"), 2);
  EXPECT_EQ(table.Find(std::string("a")), 0);
  EXPECT_EQ(table.GetNthKey(2), 2);
  EXPECT_EQ(table.GetNthKey(3), -1);
  EXPECT_EQ(table.GetNthKey(-1), -1);
  EXPECT_EQ(table.Find(int64_t{3}), "");
  EXPECT_EQ(table.Find(int64_t{-7}), "");
  EXPECT_EQ(table.Find("d"), -1);
}

// x at 10 moves the available key to 11. y takes 11, moving it to 12. z at 4 lies below and leaves
// it at 12. Entries stay in insertion order, not key order.
TEST(SymbolTableTest, AvailableKeyFollowsLargestKey) {
  SymbolTable table;
  EXPECT_EQ(table.AddSymbol("x", 10), 10);
  EXPECT_EQ(table.AddSymbol("y"), 11);
  EXPECT_EQ(table.AddSymbol("z", 4), 4);
  EXPECT_EQ(table.AvailableKey(), 12);
  EXPECT_EQ(Entries(table), (EntryList{{"x", 10}, {"y", 11}, {"z", 4}}));
}

// Re-adding a present symbol returns its existing key whatever key is given, and changes neither
// the count, the available key nor the labeled sum.
TEST(SymbolTableTest, ExistingSymbolKeepsItsKey) {
  SymbolTable table;
  table.AddSymbol("a");
  table.AddSymbol("b");
  const std::string sum = table.LabeledCheckSum();

  CaptureStderr();
  EXPECT_EQ(table.AddSymbol("a", 9), 0);
  EXPECT_EQ(table.AddSymbol("b", 1), 1);
  EXPECT_EQ(table.AddSymbol("b"), 1);
  EXPECT_EQ(GetCapturedStderr(), "");  // Quiet below verbosity 1.

  // FLAGS_v is a global; it is reset to 0 below so that later tests run quiet.
  FLAGS_v = 1;
  CaptureStderr();
  EXPECT_EQ(table.AddSymbol("a", 9), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "INFO: SymbolTable::AddSymbol: symbol = a already in symbol_map_ "
            "with key = 0 but supplied new key = 9 (ignoring new key)\n");
  FLAGS_v = 0;

  EXPECT_EQ(table.NumSymbols(), 2u);
  EXPECT_EQ(table.AvailableKey(), 2);
  EXPECT_EQ(table.LabeledCheckSum(), sum);
}

// -1 is the no-symbol key: AddSymbol hands it back and stores nothing.
TEST(SymbolTableTest, NoSymbolKeyAddsNothing) {
  SymbolTable table;
  EXPECT_EQ(table.AddSymbol("a", -1), -1);
  EXPECT_EQ(table.NumSymbols(), 0u);
  EXPECT_EQ(table.Find("a"), -1);
}

// A key may carry two symbols. Inside the dense run Find(0) keeps the first one, "a"; for key 7
// outside it, Find returns the later "d". Each symbol still finds its own key.
TEST(SymbolTableTest, SecondSymbolUnderAKey) {
  SymbolTable table;
  table.AddSymbol("a");     // 0, dense
  table.AddSymbol("b", 0);  // Same key inside the dense run.
  table.AddSymbol("c", 7);
  table.AddSymbol("d", 7);  // Same key outside the dense run.
  EXPECT_EQ(table.NumSymbols(), 4u);
  EXPECT_EQ(table.Find(int64_t{0}), "a");
  EXPECT_EQ(table.Find("b"), 0);
  EXPECT_EQ(table.Find(int64_t{7}), "d");
  EXPECT_EQ(table.Find("c"), 7);
}

// A negative key does not move the available key, which only grows past larger keys, so it stays
// 1. The labeled sum reads as before while the plain sum takes in "neg".
TEST(SymbolTableTest, NegativeKeys) {
  SymbolTable table;
  table.AddSymbol("a");
  const std::string labeled = table.LabeledCheckSum();
  const std::string plain = table.CheckSum();
  EXPECT_EQ(table.AddSymbol("neg", -5), -5);
  EXPECT_EQ(table.Find("neg"), -5);
  EXPECT_EQ(table.Find(int64_t{-5}), "neg");
  EXPECT_EQ(table.AvailableKey(), 1);
  EXPECT_EQ(table.LabeledCheckSum(), labeled);
  EXPECT_NE(table.CheckSum(), plain);
}

TEST(SymbolTableTest, CheckSumsFoldBytes) {
  SymbolTable table;
  table.AddSymbol("a");
  table.AddSymbol("b", 5);
  // Worked out: the labeled bytes are "a\t0" + "c\t3" + "b\t5", 9 bytes in all, so Sum leaves them
  // in place followed by 23 zeros.
  table.AddSymbol("c", 3);
  // Symbols each followed by a zero byte.
  EXPECT_EQ(table.CheckSum(), Sum(std::string("a\0b\0c\0", 6)));
  // Dense keys first, then the others by ascending key.
  EXPECT_EQ(table.LabeledCheckSum(), Sum("a\t0c\t3b\t5"));

  // Bytes beyond 32 wrap around.
  SymbolTable wide;
  wide.AddSymbol(std::string(33, 'x'));
  std::string expected(32, 'x');
  expected[0] = 0;
  // 33 'x' bytes: byte 32 folds onto byte 0, and x XOR x is 0, so the sum is 32 'x' bytes with a
  // NUL first.
  EXPECT_EQ(wide.CheckSum(), expected);

  // The same symbols under other keys differ only in the labeled sum.
  SymbolTable other;
  other.AddSymbol("a");
  other.AddSymbol("b", 6);
  other.AddSymbol("c", 3);
  // b moved from key 5 to 6 leaves the plain sum unchanged but alters the labeled one.
  EXPECT_EQ(other.CheckSum(), table.CheckSum());
  EXPECT_NE(other.LabeledCheckSum(), table.LabeledCheckSum());

  // Sums follow later additions.
  table.AddSymbol("d", 9);
  // The sum was already read before d was added, and reading it again yields the new value, so a
  // sum read earlier does not outlive a change.
  EXPECT_EQ(table.LabeledCheckSum(), Sum("a\t0c\t3b\t5d\t9"));
}

TEST(SymbolTableTest, CopyIsSharedUntilChanged) {
  SymbolTable table("t");
  table.AddSymbol("a");
  // The copy starts with the same name and symbols.
  std::unique_ptr<SymbolTable> copy(table.Copy());
  EXPECT_EQ(copy->Name(), "t");
  EXPECT_EQ(copy->Find("a"), 0);

  copy->AddSymbol("b");
  // Adding b through the copy leaves the original at one symbol with its old labeled sum.
  EXPECT_EQ(table.NumSymbols(), 1u);
  EXPECT_EQ(table.Find("b"), -1);
  EXPECT_EQ(copy->NumSymbols(), 2u);
  EXPECT_EQ(table.LabeledCheckSum(), Sum("a\t0"));
  EXPECT_EQ(copy->LabeledCheckSum(), Sum("a\t0b\t1"));

  // The original changes privately too, and outlives nothing shared.
  std::unique_ptr<SymbolTable> second(table.Copy());
  // table is changed while second still shares its contents, and second is then destroyed; table
  // must still hold z afterwards.
  table.AddSymbol("z", 4);
  second.reset();
  EXPECT_EQ(table.Find(int64_t{4}), "z");
}

TEST(SymbolTableTest, AddTableUsesFreshKeys) {
  SymbolTable source;
  source.AddSymbol("a", 5);
  source.AddSymbol("b", 7);
  SymbolTable table;
  table.AddTable(source);
  // Source keys are not kept: each symbol new to the table takes the next available key, so a and
  // b from keys 5 and 7 become 0 and 1.
  EXPECT_EQ(Entries(table), (EntryList{{"a", 0}, {"b", 1}}));

  SymbolTable mixed;
  mixed.AddSymbol("b", 3);
  mixed.AddTable(source);
  // b is already present and keeps 3, which set the available key to 4. a is new and takes 4.
  EXPECT_EQ(Entries(mixed), (EntryList{{"b", 3}, {"a", 4}}));

  // Adding a table to itself or to a handle sharing it changes nothing.
  std::unique_ptr<SymbolTable> copy(mixed.Copy());
  mixed.AddTable(*copy);
  mixed.AddTable(mixed);
  // Every symbol of the source is already present, so each keeps its key.
  EXPECT_EQ(Entries(mixed), (EntryList{{"b", 3}, {"a", 4}}));
}

TEST(DenseSymbolMapTest, GrowsAtThreeQuartersAndFindsEverySymbol) {
  internal::DenseSymbolMap map;
  EXPECT_EQ(map.num_slots(), 16u);
  for (int i = 0; i < 12; ++i) map.InsertOrFind("s" + std::to_string(i));
  // The index starts with 16 slots. Twelve symbols fill exactly three quarters of it, so there is
  // still no growth.
  EXPECT_EQ(map.num_slots(), 16u);
  map.InsertOrFind("s12");
  // A 13th symbol would make 13 of 16 slots full, so InsertOrFind doubles the index to 32 slots
  // first.
  EXPECT_EQ(map.num_slots(), 32u);

  // Bytes above 0x7f and colliding probes still find their symbols.
  SymbolTable table;
  for (int i = 0; i < 2000; ++i) {
    // All 2000 symbols share a two-byte prefix of high bytes. With no explicit keys, the i-th
    // symbol gets key i, which the lookups below rely on.
    table.AddSymbol(std::string("\xe9\x80", 2) + std::to_string(i));
  }
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(table.Find(std::string("\xe9\x80", 2) + std::to_string(i)), i);
  }
  // The bare prefix was never added, so it misses.
  EXPECT_EQ(table.Find(std::string("\xe9\x80", 2)), -1);
}

// ---------------------------------------------------------------------------
// Binary form.

std::string Int32(int32_t v) {
  std::string s;
  // Least significant byte first. For example, 20 gives 0x14 followed by three zero bytes.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i))));
  return s;
}

std::string Int64(int64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i))));
  return s;
}

// A 4-byte length followed by the bytes, the record form the binary reader expects for strings.
std::string Str(const std::string& s) { return Int32(s.size()) + s; }

// Table "t": a 0, b 1, c 9 with a stored available key of 20.
std::string TableBytes() {
  // Layout: the four header bytes, the name, the stored available key, the count of entries, then
  // a symbol and a key per entry.
  return "\x74\xfb\xb2\x7e" + Str("t") + Int64(20) + Int64(3) + Str("a") +
         Int64(0) + Str("b") + Int64(1) + Str("c") + Int64(9);
}

std::unique_ptr<SymbolTable> ReadBytes(const std::string& bytes) {
  std::istringstream in(bytes);
  // "src" is the source name passed to Read, which is why it ends the error lines in
  // BadInputFails; Read yields null on failure.
  return std::unique_ptr<SymbolTable>(SymbolTable::Read(in, "src"));
}

TEST(SymbolTableBinaryTest, WriteHasTheByteLayout) {
  SymbolTable table("t");
  table.AddSymbol("a");
  table.AddSymbol("b");
  table.AddSymbol("c", 9);
  std::ostringstream out;
  ASSERT_TRUE(table.Write(out));
  // The stored available key is 10, one past the largest key 9. The entries follow in insertion
  // order with their keys.
  EXPECT_EQ(out.str(), "\x74\xfb\xb2\x7e" + Str("t") + Int64(10) + Int64(3) +
                           Str("a") + Int64(0) + Str("b") + Int64(1) +
                           Str("c") + Int64(9));
}

TEST(SymbolTableBinaryTest, RoundTrip) {
  SymbolTable table("round");
  table.AddSymbol("<eps>");
  table.AddSymbol("x", 40);
  table.AddSymbol("y", 2);
  table.AddSymbol("", 7);
  table.AddSymbol("neg", -3);
  table.AddSymbol("dup", 40);
  std::ostringstream out;
  // The written bytes include the -3 entry; only reading them back fails.
  ASSERT_TRUE(table.Write(out));
  // Negative keys are refused on reading; a table without them round-trips.
  EXPECT_EQ(ReadBytes(out.str()), nullptr);

  SymbolTable clean("round");
  clean.AddSymbol("<eps>");
  clean.AddSymbol("x", 40);
  clean.AddSymbol("y", 2);
  clean.AddSymbol("", 7);
  clean.AddSymbol("dup", 40);
  std::ostringstream clean_out;
  ASSERT_TRUE(clean.Write(clean_out));
  std::unique_ptr<SymbolTable> back = ReadBytes(clean_out.str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), "round");
  EXPECT_EQ(Entries(*back), Entries(clean));
  EXPECT_EQ(back->Find(int64_t{40}), "dup");
  // 41 is one past the largest key 40. Reading re-adds x and then dup under 40, and Find(40) gives
  // the later dup, as in SecondSymbolUnderAKey.
  EXPECT_EQ(back->AvailableKey(), 41);
  EXPECT_EQ(back->CheckSum(), clean.CheckSum());
  EXPECT_EQ(back->LabeledCheckSum(), clean.LabeledCheckSum());
}

TEST(SymbolTableBinaryTest, ReadKeepsLargerStoredAvailableKey) {
  std::unique_ptr<SymbolTable> table = ReadBytes(TableBytes());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Name(), "t");
  // The stored 20 exceeds 10, one past the largest key 9, and the larger value is the one kept.
  EXPECT_EQ(table->AvailableKey(), 20);
  EXPECT_EQ(Entries(*table), (EntryList{{"a", 0}, {"b", 1}, {"c", 9}}));

  // A magic number is not required.
  std::string other = TableBytes();
  other[0] = 'X';
  // Only the first header byte is changed; the rest still parses.
  EXPECT_NE(ReadBytes(other), nullptr);
}

TEST(SymbolTableBinaryTest, EveryTruncationFails) {
  const std::string bytes = TableBytes();
  for (size_t size = 0; size < bytes.size(); ++size) {
    CaptureStderr();
    // Every prefix, down to the empty one, gives null and the same single error line; no partly
    // read table comes back.
    EXPECT_EQ(ReadBytes(bytes.substr(0, size)), nullptr) << size;
    EXPECT_EQ(GetCapturedStderr(), "ERROR: SymbolTable::Read: read failed\n")
        << size;
  }
}

TEST(SymbolTableBinaryTest, BadInputFails) {
  // Header, name "t" and a stored available key of 0; each case appends a count and its entries.
  const std::string head = "\x74\xfb\xb2\x7e" + Str("t") + Int64(0);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"huge count, short stream",
       head + Int64(INT64_MAX) + Str("a") + Int64(0),
       "ERROR: SymbolTable::Read: read failed\n"},
      {"huge symbol length", head + Int64(1) + Int32(INT32_MAX) + "abc",
       "ERROR: SymbolTable::Read: read failed\n"},
      {"negative symbol length",
       head + Int64(1) + Int32(-4) + "abcd" + Int64(0),
       "ERROR: SymbolTable::Read: read failed\n"},
      {"negative key", head + Int64(1) + Str("a") + Int64(-2),
       "ERROR: SymbolTable::Read: Negative key -2 for symbol \"a\": src\n"},
      {"no-symbol key", head + Int64(1) + Str("a") + Int64(-1),
       "ERROR: SymbolTable::Read: Negative key -1 for symbol \"a\": src\n"},
      {"duplicate symbol",
       head + Int64(2) + Str("a") + Int64(0) + Str("a") + Int64(3),
       "ERROR: SymbolTable::Read: Symbol \"a\" given key 3 after key 0: src\n"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    EXPECT_EQ(ReadBytes(c.bytes), nullptr) << c.what;
    // Each case must fail with exactly its own message, and nothing else in the log.
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
  }
  // A repeated entry with the same key is harmless.
  EXPECT_NE(
      ReadBytes(head + Int64(2) + Str("a") + Int64(0) + Str("a") + Int64(0)),
      nullptr);
}

TEST(SymbolTableBinaryTest, WriteToFailedStreamFails) {
  SymbolTable table;
  table.AddSymbol("a");
  std::ostringstream out;
  out.setstate(std::ios_base::badbit);
  CaptureStderr();
  // The stream is already bad before writing, so Write reports failure and logs one line.
  EXPECT_FALSE(table.Write(out));
  EXPECT_EQ(GetCapturedStderr(), "ERROR: SymbolTable::Write: write failed\n");
}

// ---------------------------------------------------------------------------
// Text form.

class SymbolTableTextTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& contents) {
    // counter_ gives each call its own file under TempDir. Binary mode keeps \r and NUL bytes
    // exactly as given.
    const std::string path = ::testing::TempDir() + "symbol_table_test_" +
                             std::to_string(counter_++) + ".txt";
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // Reads `contents` from a file; `log` receives what was written to stderr.
  std::unique_ptr<SymbolTable> Read(
      const std::string& contents, std::string* log,
      const SymbolTableTextOptions& opts = SymbolTableTextOptions()) {
    // path_ is kept so that tests can compare it with Name() and put it into expected messages.
    path_ = WriteFile(contents);
    CaptureStderr();
    std::unique_ptr<SymbolTable> table(SymbolTable::ReadText(path_, opts));
    *log = GetCapturedStderr();
    return table;
  }

  std::string path_;
  int counter_ = 0;
};

TEST_F(SymbolTableTextTest, ReadsEntriesBetweenSeparators) {
  std::string log;
  std::unique_ptr<SymbolTable> table =
      Read("\n<eps>\t0\n  a \t\t 1  \n\t\n\nb 5\nc\t+7", &log);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(log, "");
  EXPECT_EQ(table->Name(), path_);
  EXPECT_EQ(Entries(*table),
            (EntryList{{"<eps>", 0}, {"a", 1}, {"b", 5}, {"c", 7}}));
  // One past the largest key, 7.
  EXPECT_EQ(table->AvailableKey(), 8);
}

TEST_F(SymbolTableTextTest, MalformedLinesFail) {
  struct Case {
    const char* contents;
    const char* message;  // After "ERROR: SymbolTable::ReadText: ".
  } cases[] = {
      {"a 0\n\nb 1 extra\n",
       "Bad number of columns (3), file = %s, line = 3:<b>"},
      {"  lone\n", "Bad number of columns (1), file = %s, line = 1:<>"},
      {"a 12a\n", "Bad non-negative integer \"12a\", file = %s, line = 1"},
      {"a 0\nb -5\n", "Bad non-negative integer \"-5\", file = %s, line = 2"},
      {"a +\n", "Bad non-negative integer \"+\", file = %s, line = 1"},
      {"a 99999999999999999999\n",
       "Bad non-negative integer \"99999999999999999999\", file = %s, line = "
       "1"},
      {"a 1\r\n", "Bad non-negative integer \"1\r\", file = %s, line = 1"},
      {"a 0\nb 1\na 2\n",
       "Symbol \"a\" given key 2 after key 0, file = %s, line = 3"},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(Read(c.contents, &log), nullptr) << c.contents;
    std::string expected = c.message;
    // The file name differs per call, so it is put in after reading.
    expected.replace(expected.find("%s"), 2, path_);
    EXPECT_EQ(log, "ERROR: SymbolTable::ReadText: " + expected + "\n")
        << c.contents;
  }
}

TEST_F(SymbolTableTextTest, NegativeKeysWhenAllowed) {
  SymbolTableTextOptions opts;
  opts.negative_keys_allowed = true;
  std::string log;
  std::unique_ptr<SymbolTable> table = Read("a -5\n", &log, opts);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Find("a"), -5);
  // -1 stays the no-symbol key even when negative keys are allowed.
  EXPECT_EQ(Read("a -1\n", &log, opts), nullptr);
  EXPECT_NE(log.find("Bad non-negative integer \"-1\""), std::string::npos);
}

TEST_F(SymbolTableTextTest, CarriageReturnAsSeparator) {
  SymbolTableTextOptions opts;
  opts.field_separators = "\t \r";
  std::string log;
  // With \r among the separators, CRLF line ends split off as an empty field and are read as
  // usual.
  std::unique_ptr<SymbolTable> table = Read("a 1\r\nb 2\r\n", &log, opts);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Entries(*table), (EntryList{{"a", 1}, {"b", 2}}));
}

TEST_F(SymbolTableTextTest, LineLengthLimit) {
  // 8095 characters fit the reader's buffer, with or without a newline.
  const std::string fits = std::string(8093, 's') + " 1";
  std::string log;
  std::unique_ptr<SymbolTable> table = Read("a 0\n" + fits + "\n", &log);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Find(int64_t{1}), std::string(8093, 's'));
  EXPECT_NE(Read("a 0\n" + fits, &log), nullptr);

  // One more is an error, not a table cut short at that line.
  EXPECT_EQ(Read("a 0\ns" + fits + "\nb 2\n", &log), nullptr);
  EXPECT_EQ(log,
            "ERROR: SymbolTable::ReadText: Line too long or read error, "
            "file = " +
                path_ + ", line = 2\n");
}

TEST_F(SymbolTableTextTest, NulByteInLineFails) {
  std::string log;
  // The length 13 keeps the NUL and "junk" inside the string. Without it the string would end at
  // the NUL.
  EXPECT_EQ(Read(std::string("a 0\nb 1\0junk\n", 13), &log), nullptr);
  EXPECT_EQ(log, "ERROR: SymbolTable::ReadText: NUL byte in line, file = " +
                     path_ + ", line = 2\n");
}

TEST_F(SymbolTableTextTest, MissingFile) {
  CaptureStderr();
  // A path that cannot be opened gives null and names the path in the error.
  EXPECT_EQ(SymbolTable::ReadText("/nonexistent/x.syms"), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: SymbolTable::ReadText: Can't open file "
            "/nonexistent/x.syms\n");
}

TEST_F(SymbolTableTextTest, WriteAndReadBack) {
  SymbolTable table;
  table.AddSymbol("<eps>");
  table.AddSymbol("x", 17);
  table.AddSymbol("y", 3);
  std::ostringstream out;
  ASSERT_TRUE(table.WriteText(out, SymbolTableTextOptions()));
  // By default each line holds the symbol, a tab and the key, in insertion order, so x at 17 comes
  // before y at 3.
  EXPECT_EQ(out.str(), "<eps>\t0\nx\t17\ny\t3\n");

  std::string log;
  std::unique_ptr<SymbolTable> back = Read(out.str(), &log);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Entries(*back), Entries(table));
  EXPECT_EQ(back->LabeledCheckSum(), table.LabeledCheckSum());
}

TEST_F(SymbolTableTextTest, WriteOptions) {
  SymbolTable table;
  table.AddSymbol("a", -2);
  table.AddSymbol("b", -3);
  table.AddSymbol("c", 4);

  SymbolTableTextOptions none;
  none.field_separators = "";
  std::ostringstream empty;
  CaptureStderr();
  // Without a separator, nothing is written and WriteText fails.
  EXPECT_FALSE(table.WriteText(empty, none));
  EXPECT_EQ(GetCapturedStderr(), "ERROR: Missing required field separator\n");
  EXPECT_EQ(empty.str(), "");

  SymbolTableTextOptions spaced;
  spaced.field_separators = " \t";
  std::ostringstream out;
  CaptureStderr();
  EXPECT_TRUE(table.WriteText(out, spaced));
  EXPECT_EQ(GetCapturedStderr(),
            "WARNING: Negative symbol table entry when not allowed\n");
  // The first separator, a space, is used. Two negative keys draw only one warning, and the write
  // still succeeds.
  EXPECT_EQ(out.str(), "a -2\nb -3\nc 4\n");

  spaced.negative_keys_allowed = true;
  CaptureStderr();
  // The same stream is written again; only the log is checked this time.
  EXPECT_TRUE(table.WriteText(out, spaced));
  EXPECT_EQ(GetCapturedStderr(), "");
}

// ---------------------------------------------------------------------------
// Compatibility of two tables.

TEST(CompatSymbolsTest, Cases) {
  SymbolTable ab;
  ab.AddSymbol("a");
  ab.AddSymbol("b");
  std::unique_ptr<SymbolTable> same(ab.Copy());
  SymbolTable rekeyed;  // Same symbols in the same order, other keys.
  rekeyed.AddSymbol("a");
  rekeyed.AddSymbol("b", 5);
  // rekeyed matches ab in the plain sum but not in the labeled one, so the failing case below is
  // decided by the labeled sums.
  ASSERT_EQ(rekeyed.CheckSum(), ab.CheckSum());

  const char* kFirst =
      "WARNING: CompatSymbols: first symbol table present but second "
      "missing\n";
  const char* kSecond =
      "WARNING: CompatSymbols: second symbol table present but first "
      "missing\n";
  const char* kSums =
      "WARNING: CompatSymbols: Symbol table check sums do not match\n";
  struct Case {
    bool compat_flag;
    const SymbolTable* first;
    const SymbolTable* second;
    bool result;
    const char* log;
  } cases[] = {
      {true, nullptr, nullptr, true, ""},   {true, &ab, nullptr, false, kFirst},
      {true, nullptr, &ab, false, kSecond}, {true, &ab, same.get(), true, ""},
      {true, &ab, &rekeyed, false, kSums},  {false, &ab, nullptr, true, ""},
      {false, nullptr, &ab, true, ""},      {false, &ab, &rekeyed, true, ""},
  };
  for (const Case& c : cases) {
    FLAGS_fst_compat_symbols = c.compat_flag;
    CaptureStderr();
    // With the flag on, only a missing table on one side or differing sums fail, each with its own
    // warning. With it off, every pair passes and nothing is logged.
    EXPECT_EQ(CompatSymbols(c.first, c.second, true), c.result);
    EXPECT_EQ(GetCapturedStderr(), c.log);
  }
  // Restores the global's default for the tests that follow.
  FLAGS_fst_compat_symbols = true;
}

}  // namespace
}  // namespace nlp_fst
