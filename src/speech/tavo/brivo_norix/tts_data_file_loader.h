// Brings the voice data files that the page queued into memory, verified.
//
// Data files are cached in the host's temporary local file system under
// their path: a cached copy of the expected size whose MD5 digest matches is
// read from there; anything else is fetched by URL and written back. Memory
// files are always fetched and never cached; deletion records remove a cached
// file. Every file's bytes are checked against the expected size and MD5
// digest before the listener hears of them.
//
// One load pass works on every record that is not loaded yet, all at once,
// through the host's asynchronous file and URL operations; all callbacks run
// on the host's main thread. A pass ends when no record is in flight any
// more: with OnAllFilesLoaded when all of them are loaded, with OnLoadFailed
// when one failed (the failure is logged; a later pass retries the records
// that failed). A record queued while a pass runs joins that pass. Nothing
// here ends the process.
//
// The bytes of a loaded record stay where they are for the loader's whole
// life: the in-memory file table points into them.

#ifndef SPEECH_TAVO_BRIVO_NORIX_TTS_DATA_FILE_LOADER_H_
#define SPEECH_TAVO_BRIVO_NORIX_TTS_DATA_FILE_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qx/completion_callback.h"
#include "qx/file_io.h"
#include "qx/file_ref.h"
#include "qx/file_system.h"
#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/url_loader.h"
#include "qx/url_request_info.h"

// What the loader tells its owner (the plug-in controller).
class TtsDataFileListener {
 public:
  // Every queued record is loaded.
  virtual void OnAllFilesLoaded() = 0;
  // The whole percent of the pass's expected bytes fetched so far grew.
  virtual void OnProgressUpdate(int percent) = 0;
  // The pass ended and at least one record could not be loaded.
  virtual void OnLoadFailed() = 0;
  virtual ~TtsDataFileListener() = default;
};

// One queued record.
struct TtsDataFileInfo {
  enum Kind { kDataFile = 0, kDeletion = 1, kMemoryFile = 2 };
  enum State { kQueued, kInFlight, kLoaded, kFailed };

  int32_t kind = kDataFile;
  std::string url;
  std::string path;      // Relative; the name in the in-memory file table.
  std::string md5;       // 32 lower-case hexadecimal digits.
  int32_t size = 0;      // Expected length in bytes.
  int32_t position = 0;  // Bytes read from or written to the cache so far.
  std::unique_ptr<std::string> data;  // Null for a deletion.

  State state = kQueued;
  // The cached copy was found bad in this pass and is being fetched again.
  bool refetching = false;

  // Host objects of the operation in flight; released when it settles.
  qx::FileRef file_ref;
  qx::FileIO file_io;
  qx::URLRequestInfo request;
  qx::URLLoader url_loader;
  std::unique_ptr<char[]> buffer;  // kReadPieceBytes.
  QX_FileInfo file_info = {};
};

class TtsDataFileLoader {
 public:
  static constexpr int kMaxFiles = 20;  // Data and memory files.
  static constexpr int64_t kMaxFileBytes = int64_t{1} << 30;
  static constexpr int64_t kMaxTotalBytes = (int64_t{1} << 31) - 1;
  static constexpr int32_t kReadPieceBytes = 65536;
  static constexpr int32_t kWritePieceBytes = 1048576;
  static constexpr int64_t kFileSystemBytes = 100000000;

  TtsDataFileLoader(const qx::InstanceHandle& instance,
                    TtsDataFileListener* listener);
  ~TtsDataFileLoader();

  TtsDataFileLoader(const TtsDataFileLoader&) = delete;
  TtsDataFileLoader& operator=(const TtsDataFileLoader&) = delete;

  // Queues a data or memory file; it takes the place of a record of the
  // same path that is queued or failed. False, with a log line, for a path that
  // could reach outside the cache, a malformed digest, a size outside
  // 0..kMaxFileBytes, a total beyond kMaxTotalBytes, or a 21st file.
  bool AddFile(int32_t kind, const std::string& url, const std::string& path,
               const std::string& md5, int64_t size);
  // Queues the deletion of a cached file; false for an unsafe path.
  bool AddDeletion(const std::string& path);

  // Starts a pass over every record not loaded yet: opens the host's
  // temporary file system and goes on from its completion. False when the
  // open could not even be requested. While a pass runs this does nothing and
  // returns true.
  bool StartLoading();
  bool loading() const { return pass_ != kIdle; }
  // True when some record is not loaded (queued, or failed in a pass).
  bool has_unloaded_files() const;

  // The loaded data and memory files, in queue order.
  int file_count() const;
  const std::string& file_path(int k) const;
  const uint8_t* file_data(int k) const;
  int64_t file_size(int k) const;

  // The whole queue (tests and log lines).
  const std::vector<std::unique_ptr<TtsDataFileInfo>>& files() const {
    return files_;
  }

  // True for a relative path made of non-empty components other than "."
  // and "..", without control characters or backslashes.
  static bool IsSafePath(const std::string& path);
  // True for 32 lower-case hexadecimal digits.
  static bool IsMd5Digest(const std::string& md5);

 private:
  enum Pass { kIdle, kOpening, kRunning };

  void OnOpenFileSystem(int32_t result);
  void StartRecord(int index);
  void OnActionDelete(int32_t result, int index);
  void OnOpen(int32_t result, int index);
  void OnQuery(int32_t result, int index);
  void ReadFromCache(int index);
  void Read(int32_t result, int index);
  // The cached copy cannot be used: deletes it, then fetches the file.
  void DiscardCachedCopy(int index);
  void OnBadFileDelete(int32_t result, int index);
  void LoadFromNetwork(int index);
  void OnUrlOpen(int32_t result, int index);
  void UrlReadBody(int index);
  void OnUrlRead(int32_t result, int index);
  // False when the body grew beyond the expected size.
  bool AppendDataBytes(int index, int32_t count);
  void CreateDirectoryForWritingFile(int index);
  void OpenFileForWriting(int32_t result, int index);
  void OnOpenWrite(int32_t result, int index);
  void WriteNextPiece(int index);
  void Write(int32_t result, int index);
  // True when the record's bytes have the expected size and digest; prints
  // what is wrong otherwise.
  bool CheckMD5Sum(int index);
  void Done(int index);
  void Fail(int index);
  // Releases the host objects of a record whose operations have settled.
  void ReleaseHostObjects(TtsDataFileInfo* info);
  // Ends the pass once no record is in flight.
  void MaybeFinishPass();
  int data_file_count() const;

  const qx::InstanceHandle instance_;
  TtsDataFileListener* const listener_;
  qx::FileSystem file_system_;
  qx::CompletionCallbackFactory<TtsDataFileLoader> callback_factory_;
  std::vector<std::unique_ptr<TtsDataFileInfo>> files_;
  int64_t total_bytes_ = 0;   // Expected bytes of the pass's files.
  int64_t bytes_loaded_ = 0;  // Fetched, or read whole from the cache.
  int last_percent_ = 0;
  int files_done_ = 0;
  Pass pass_ = kIdle;
  bool starting_ = false;  // Inside the loop that starts a pass's records.
};

#endif  // SPEECH_TAVO_BRIVO_NORIX_TTS_DATA_FILE_LOADER_H_
