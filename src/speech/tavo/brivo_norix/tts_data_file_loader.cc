/*
 * Loads the voice's data files for an instance. The page queues records with AddFile and
 * AddDeletion. A data file is cached in the local file system, a memory file is only held in
 * memory, and a deletion removes a cached path. StartLoading opens the file system, and
 * OnOpenFileSystem starts every queued or failed record. A data file is read from the cache when
 * its size and MD5 match; otherwise it is fetched from its URL, checked and written back. Each
 * record ends in Done or Fail, and MaybeFinishPass tells the listener once nothing is queued or in
 * flight. Callbacks carry an index into files_, which is why records are replaced in place.
 */
#include "speech/tavo/brivo_norix/tts_data_file_loader.h"

#include <algorithm>
#include <cstdio>

#include "digest/md5.h"
#include "qx/var.h"
#include "speech/tavo/brivo_norix/plugin_print.h"

using speech_tavo_brivo_norix::PluginPrint;

namespace {

// At most 1000 bytes of the start of `data`, up to the first zero byte, with
// control characters other than line breaks and tabs shown as '?' so that a
// binary file cannot drive the terminal.
std::string FirstBytes(const std::string& data) {
  // Stops at 1000 bytes or the first zero byte, so "ab", a zero byte, then "cd" shows "ab". Bytes
  // below 0x20 other than newline and tab, and 0x7f, become '?'; so a carriage return does too.
  std::string shown;
  for (size_t i = 0; i < data.size() && i < 1000 && data[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    shown += (c < 0x20 && c != '\n' && c != '\t') || c == 0x7f
                 ? '?'
                 : static_cast<char>(c);
  }
  return shown;
}

std::string Md5Hex(const std::string& data) {
  MD5_CTX ctx;
  MD5_init(&ctx);
  for (size_t done = 0; done < data.size();) {
    // Passing pieces of at most kWritePieceBytes keeps each length within the uint32_t that
    // MD5_update takes. The digest does not depend on how the data is split.
    const size_t piece = std::min<size_t>(data.size() - done,
                                          TtsDataFileLoader::kWritePieceBytes);
    MD5_update(&ctx, data.data() + done, static_cast<uint32_t>(piece));
    done += piece;
  }
  const uint8_t* digest = MD5_final(&ctx);
  std::string hex;
  char byte[3];
  for (int i = 0; i < MD5_DIGEST_SIZE; ++i) {
    snprintf(byte, sizeof(byte), "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

}  // namespace

TtsDataFileLoader::TtsDataFileLoader(const qx::InstanceHandle& instance,
                                     TtsDataFileListener* listener)
    : instance_(instance), listener_(listener), callback_factory_(this) {}

// Cancels the callbacks from callback_factory_ that have not yet run, so none of them runs on a
// destroyed loader.
TtsDataFileLoader::~TtsDataFileLoader() { callback_factory_.CancelAll(); }

// Accepts only relative paths whose '/'-separated components are non-empty, not "." and not "..".
// The path must also contain no control character, DEL or backslash. "voice/a.dat" passes; "/a",
// "a/", "a//b", "./a" and "a\b" fail.
bool TtsDataFileLoader::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  // Each pass takes the text up to the next '/' or the end. After the last component, start
  // becomes size + 1 and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") {
      return false;
    }
    start = end + 1;
  }
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') {
      return false;
    }
  }
  return true;
}

bool TtsDataFileLoader::IsMd5Digest(const std::string& md5) {
  // Upper-case digests are refused, not folded to lower case.
  if (md5.size() != 32) return false;
  for (char c : md5) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Counts data and memory file records in every state; deletions do not count toward kMaxFiles.
int TtsDataFileLoader::data_file_count() const {
  int count = 0;
  for (const auto& info : files_) {
    if (info->kind != TtsDataFileInfo::kDeletion) ++count;
  }
  return count;
}

// Checks the kind, path, digest and size, then the byte and file limits, before touching files_.
// Each refusal prints a reason and returns false with nothing changed.
bool TtsDataFileLoader::AddFile(int32_t kind, const std::string& url,
                                const std::string& path, const std::string& md5,
                                int64_t size) {
  if (kind != TtsDataFileInfo::kDataFile &&
      kind != TtsDataFileInfo::kMemoryFile) {
    PluginPrint("Refusing file of unknown kind %d", kind);
    return false;
  }
  if (!IsSafePath(path)) {
    PluginPrint(
        "Refusing file path '%s': it must be relative, without '.' "
        "or '..' components",
        path.c_str());
    return false;
  }
  if (!IsMd5Digest(md5)) {
    PluginPrint(
        "Refusing file %s: the MD5 digest '%s' is not 32 lower-case "
        "hexadecimal digits",
        path.c_str(), md5.c_str());
    return false;
  }
  if (size < 0 || size > kMaxFileBytes) {
    PluginPrint("Refusing file %s: size %lld is outside 0 to %lld bytes",
                path.c_str(), static_cast<long long>(size),
                static_cast<long long>(kMaxFileBytes));
    return false;
  }
  // A record of the same path that is not loaded or in flight (one that
  // failed, say) is replaced, so that the page can queue a good copy.
  TtsDataFileInfo* replaced = nullptr;
  // If several records of the path qualify, the last one found is replaced. A loaded or in-flight
  // copy is never replaced, so a second record of the path is appended.
  for (const auto& info : files_) {
    if (info->kind != TtsDataFileInfo::kDeletion && info->path == path &&
        (info->state == TtsDataFileInfo::kQueued ||
         info->state == TtsDataFileInfo::kFailed)) {
      replaced = info.get();
    }
  }
  // The total counts every other record whatever its state, so loaded and failed files keep their
  // share of kMaxTotalBytes.
  int64_t queued_bytes = 0;
  for (const auto& info : files_) {
    if (info.get() != replaced) queued_bytes += info->size;
  }
  if (queued_bytes + size > kMaxTotalBytes) {
    PluginPrint("Refusing file %s: the files would total more than %lld bytes",
                path.c_str(), static_cast<long long>(kMaxTotalBytes));
    return false;
  }
  // A replacement reuses its slot, so only a new record is held to kMaxFiles.
  if (replaced == nullptr && data_file_count() >= kMaxFiles) {
    PluginPrint(
        "Refusing file %s: at most %d data and memory files can be "
        "served",
        path.c_str(), kMaxFiles);
    return false;
  }
  int index = static_cast<int>(files_.size());
  if (replaced != nullptr) {
    PluginPrint("Replacing the queued file %s", path.c_str());
    // In place: the indices of the other records' callbacks stay valid.
    for (size_t i = 0; i < files_.size(); ++i) {
      if (files_[i].get() == replaced) index = static_cast<int>(i);
    }
    // The fresh record drops the old one's buffers and host objects.
    files_[index].reset(new TtsDataFileInfo);
  } else {
    files_.emplace_back(new TtsDataFileInfo);
  }
  TtsDataFileInfo* info = files_[index].get();
  info->kind = kind;
  info->url = url;
  info->path = path;
  info->md5 = md5;
  info->size = static_cast<int32_t>(size);
  // Starts with an empty string that the cache and network readers append to.
  info->data.reset(new std::string);
  // A pass in flight takes the new file along.
  if (pass_ == kRunning) StartRecord(index);
  return true;
}

// Only the path is checked. Each call appends a new record, so one path can be queued for deletion
// more than once.
bool TtsDataFileLoader::AddDeletion(const std::string& path) {
  if (!IsSafePath(path)) {
    PluginPrint(
        "Refusing to delete '%s': the path must be relative, without "
        "'.' or '..' components",
        path.c_str());
    return false;
  }
  std::unique_ptr<TtsDataFileInfo> info(new TtsDataFileInfo);
  info->kind = TtsDataFileInfo::kDeletion;
  info->path = path;
  files_.push_back(std::move(info));
  if (pass_ == kRunning) StartRecord(static_cast<int>(files_.size()) - 1);
  return true;
}

// Failed records and deletions count as unloaded until they reach kLoaded.
bool TtsDataFileLoader::has_unloaded_files() const {
  for (const auto& info : files_) {
    if (info->state != TtsDataFileInfo::kLoaded) return true;
  }
  return false;
}

int TtsDataFileLoader::file_count() const {
  int count = 0;
  for (const auto& info : files_) {
    if (info->kind != TtsDataFileInfo::kDeletion &&
        info->state == TtsDataFileInfo::kLoaded) {
      ++count;
    }
  }
  return count;
}

namespace {

// Index k counts only loaded data and memory files, in files_ order. The file at a given k
// therefore changes when an earlier record finishes loading later.
const TtsDataFileInfo* LoadedFile(
    const std::vector<std::unique_ptr<TtsDataFileInfo>>& files, int k) {
  int count = 0;
  for (const auto& info : files) {
    if (info->kind == TtsDataFileInfo::kDeletion ||
        info->state != TtsDataFileInfo::kLoaded) {
      continue;
    }
    if (count++ == k) return info.get();
  }
  PluginPrint("Trying to access invalid file index %d", k);
  return nullptr;
}

}  // namespace

const std::string& TtsDataFileLoader::file_path(int k) const {
  // Returned for an invalid index. It is allocated once and never deleted, so the returned
  // reference stays valid.
  static const std::string* const empty = new std::string;
  const TtsDataFileInfo* info = LoadedFile(files_, k);
  return info == nullptr ? *empty : info->path;
}

const uint8_t* TtsDataFileLoader::file_data(int k) const {
  const TtsDataFileInfo* info = LoadedFile(files_, k);
  return info == nullptr ? nullptr
                         : reinterpret_cast<const uint8_t*>(info->data->data());
}

int64_t TtsDataFileLoader::file_size(int k) const {
  const TtsDataFileInfo* info = LoadedFile(files_, k);
  return info == nullptr ? 0 : info->size;
}

bool TtsDataFileLoader::StartLoading() {
  // While a pass is opening or running, this returns true and does nothing. The counters are reset
  // only for a new pass.
  if (pass_ != kIdle) return true;
  total_bytes_ = 0;
  bytes_loaded_ = 0;
  last_percent_ = 0;
  files_done_ = 0;
  file_system_ = qx::FileSystem(instance_, QX_FILESYSTEMTYPE_LOCALTEMPORARY);
  const int32_t result = file_system_.Open(
      kFileSystemBytes,
      callback_factory_.NewCallback(&TtsDataFileLoader::OnOpenFileSystem));
  // Any result other than pending, even QX_OK, is treated as failure, because the pass only
  // proceeds from OnOpenFileSystem.
  if (result != QX_OK_COMPLETIONPENDING) {
    PluginPrint("ERROR: Could not open local persistent file system.");
    file_system_ = qx::FileSystem();
    return false;
  }
  pass_ = kOpening;
  return true;
}

void TtsDataFileLoader::OnOpenFileSystem(int32_t result) {
  PluginPrint("OnOpenFileSystem result=%d", result);
  if (result != QX_OK) {
    PluginPrint("ERROR: Opening local persistent file system failed.");
    pass_ = kIdle;
    file_system_ = qx::FileSystem();
    listener_->OnLoadFailed();
    return;
  }
  pass_ = kRunning;
  // Records that fail at once must not end the pass before all have started.
  starting_ = true;
  for (size_t i = 0; i < files_.size(); ++i) {
    const TtsDataFileInfo::State state = files_[i]->state;
    if (state == TtsDataFileInfo::kQueued ||
        state == TtsDataFileInfo::kFailed) {
      StartRecord(static_cast<int>(i));
    }
  }
  starting_ = false;
  // The pass can end here if every record finished at once or none needed starting. If files_ is
  // empty, MaybeFinishPass returns early: the pass stays running and the listener hears nothing.
  MaybeFinishPass();
}

// Marks the record in flight and adds its size to total_bytes_ for progress. A failed record that
// is retried starts again with empty data at position 0.
void TtsDataFileLoader::StartRecord(int index) {
  TtsDataFileInfo& info = *files_[index];
  info.state = TtsDataFileInfo::kInFlight;
  info.refetching = false;
  info.position = 0;
  if (info.kind != TtsDataFileInfo::kDeletion) {
    total_bytes_ += info.size;
    info.data->clear();
  }
  // Records live under the file system root, so "voice/a.dat" becomes "/voice/a.dat".
  const std::string fs_path = "/" + info.path;
  switch (info.kind) {
    case TtsDataFileInfo::kMemoryFile:
      LoadFromNetwork(index);
      break;
    case TtsDataFileInfo::kDeletion: {
      info.file_ref = qx::FileRef(file_system_, fs_path.c_str());
      const int32_t result = info.file_ref.Delete(callback_factory_.NewCallback(
          &TtsDataFileLoader::OnActionDelete, index));
      // A result other than pending goes straight to the handler, so an immediate result takes the
      // same path as a callback. Later steps follow the same pattern.
      if (result != QX_OK_COMPLETIONPENDING) OnActionDelete(result, index);
      break;
    }
    default: {
      info.file_ref = qx::FileRef(file_system_, fs_path.c_str());
      info.file_io = qx::FileIO(instance_);
      PluginPrint("Open %d", index);
      const int32_t result = info.file_io.Open(
          info.file_ref, QX_FILEOPENFLAG_READ,
          callback_factory_.NewCallback(&TtsDataFileLoader::OnOpen, index));
      PluginPrint("  result %d", result);
      if (result != QX_OK_COMPLETIONPENDING) OnOpen(result, index);
      break;
    }
  }
}

void TtsDataFileLoader::OnActionDelete(int32_t result, int index) {
  PluginPrint("OnActionDelete %d result=%d", index, result);
  if (result != QX_OK) {
    // A failed deletion is only printed. The record still ends in Done, so a deletion never fails
    // the pass.
    PluginPrint("Unable to delete %s", files_[index]->path.c_str());
  }
  Done(index);
}

void TtsDataFileLoader::OnOpen(int32_t result, int index) {
  PluginPrint("OnOpen %d result=%d", index, result);
  TtsDataFileInfo& info = *files_[index];
  if (result != QX_OK) {
    // A cached copy that cannot be opened is fetched from the network without trying to delete it
    // first.
    LoadFromNetwork(index);
    return;
  }
  PluginPrint("CheckFileInfo %d", index);
  const int32_t query = info.file_io.Query(
      &info.file_info,
      callback_factory_.NewCallback(&TtsDataFileLoader::OnQuery, index));
  PluginPrint("CheckFileInfo %d Done", index);
  if (query != QX_OK_COMPLETIONPENDING) OnQuery(query, index);
}

void TtsDataFileLoader::OnQuery(int32_t result, int index) {
  PluginPrint("OnQuery %d result=%d", index, result);
  TtsDataFileInfo& info = *files_[index];
  // The cache is used only when the query succeeds and the stored size equals the announced size.
  // Any other outcome deletes the copy and fetches the file again.
  if (result == QX_OK && info.file_info.size == info.size) {
    ReadFromCache(index);
    return;
  }
  PluginPrint("File %d not on disk, deleting file.", index);
  DiscardCachedCopy(index);
}

void TtsDataFileLoader::ReadFromCache(int index) {
  PluginPrint("ReadFileFromDisk %d", index);
  TtsDataFileInfo& info = *files_[index];
  info.position = 0;
  info.data->clear();
  info.data->reserve(info.size);
  if (info.buffer == nullptr) info.buffer.reset(new char[kReadPieceBytes]);
  // An empty file needs no read: Read(0, ...) finds position equal to size and goes straight to
  // the MD5 check.
  if (info.size == 0) {
    Read(0, index);
    return;
  }
  const int32_t result = info.file_io.Read(
      0, info.buffer.get(), std::min(info.size, kReadPieceBytes),
      callback_factory_.NewCallback(&TtsDataFileLoader::Read, index));
  if (result != QX_OK_COMPLETIONPENDING) {
    PluginPrint("Error trying to schedule file read for file %d.", index);
    DiscardCachedCopy(index);
  }
}

void TtsDataFileLoader::Read(int32_t result, int index) {
  TtsDataFileInfo& info = *files_[index];
  // wanted is the length of the read just issued, worked out from the position before this result.
  // A result of zero, an error or more than was asked treats the cached copy as damaged.
  const int32_t wanted = std::min(info.size - info.position, kReadPieceBytes);
  if (info.size > 0 && (result <= 0 || result > wanted)) {
    PluginPrint("Error reading from file %d after reading %d bytes", index,
                info.position);
    DiscardCachedCopy(index);
    return;
  }
  if (result > 0) {
    info.data->append(info.buffer.get(), result);
    info.position += result;
  }
  if (info.position == info.size) {
    PluginPrint("FinishedRead %d", index);
    if (!CheckMD5Sum(index)) {
      PluginPrint("Cached copy of file %d is damaged, deleting file.", index);
      DiscardCachedCopy(index);
      return;
    }
    // Cached bytes are added only once the whole file is verified. They send no progress update
    // themselves but raise later percentages.
    bytes_loaded_ += info.size;
    Done(index);
    return;
  }
  const int32_t next = info.file_io.Read(
      info.position, info.buffer.get(),
      std::min(info.size - info.position, kReadPieceBytes),
      callback_factory_.NewCallback(&TtsDataFileLoader::Read, index));
  if (next != QX_OK_COMPLETIONPENDING) {
    PluginPrint("Error trying to schedule file read for file %d.", index);
    DiscardCachedCopy(index);
  }
}

void TtsDataFileLoader::DiscardCachedCopy(int index) {
  TtsDataFileInfo& info = *files_[index];
  info.refetching = true;
  info.data->clear();
  info.file_io.Close();
  info.file_io = qx::FileIO();
  const int32_t result = info.file_ref.Delete(callback_factory_.NewCallback(
      &TtsDataFileLoader::OnBadFileDelete, index));
  if (result != QX_OK_COMPLETIONPENDING) OnBadFileDelete(result, index);
}

void TtsDataFileLoader::OnBadFileDelete(int32_t result, int index) {
  PluginPrint("OnDelete %d result=%d", index, result);
  // The delete's result is only printed; the file is fetched again whether or not the delete
  // worked.
  LoadFromNetwork(index);
}

void TtsDataFileLoader::LoadFromNetwork(int index) {
  TtsDataFileInfo& info = *files_[index];
  PluginPrint("LoadFromNetwork %d", index);
  PluginPrint("Url: %s", info.url.c_str());
  // Closes a file that was opened for reading, such as a cached copy that failed the checks,
  // before the network load.
  if (!info.file_io.is_null()) {
    info.file_io.Close();
    info.file_io = qx::FileIO();
  }
  info.data->clear();
  if (info.buffer == nullptr) info.buffer.reset(new char[kReadPieceBytes]);
  info.request = qx::URLRequestInfo(instance_);
  info.request.SetURL(info.url);
  info.request.SetMethod("GET");
  info.request.SetRecordDownloadProgress(true);
  info.request.SetAllowCrossOriginRequests(true);
  info.url_loader = qx::URLLoader(instance_);
  const int32_t result = info.url_loader.Open(
      info.request,
      callback_factory_.NewCallback(&TtsDataFileLoader::OnUrlOpen, index));
  if (result == QX_OK_COMPLETIONPENDING) {
    PluginPrint("** Completion pending");
  } else {
    PluginPrint("** Completion NOT pending");
    OnUrlOpen(result, index);
  }
}

void TtsDataFileLoader::OnUrlOpen(int32_t result, int index) {
  PluginPrint("OnUrlOpen %d result=%d", index, result);
  TtsDataFileInfo& info = *files_[index];
  if (result != QX_OK) {
    PluginPrint("Could not fetch from url %s", info.url.c_str());
    Fail(index);
    return;
  }
  // AppendDataBytes never lets the body grow past the announced size, so this reservation is
  // enough.
  info.data->reserve(info.size);
  UrlReadBody(index);
}

// Reads that return bytes at once are appended and the loop asks for more. It returns when a read
// is pending, when the body ends or fails, or when AppendDataBytes fails the record.
void TtsDataFileLoader::UrlReadBody(int index) {
  for (;;) {
    TtsDataFileInfo& info = *files_[index];
    const int32_t result = info.url_loader.ReadResponseBody(
        info.buffer.get(), kReadPieceBytes,
        callback_factory_.NewOptionalCallback(&TtsDataFileLoader::OnUrlRead,
                                              index));
    if (result == QX_OK_COMPLETIONPENDING) return;
    if (result <= 0) {
      OnUrlRead(result, index);
      return;
    }
    if (!AppendDataBytes(index, result)) return;
  }
}

void TtsDataFileLoader::OnUrlRead(int32_t result, int index) {
  TtsDataFileInfo& info = *files_[index];
  if (result > 0) {
    // After a piece arrives through the callback, reading resumes in the loop.
    if (AppendDataBytes(index, result)) UrlReadBody(index);
    return;
  }
  if (result < 0) {
    PluginPrint("Read error");
    Fail(index);
    return;
  }
  // A zero result means the body has ended; the buffer and the loader are no longer needed.
  info.buffer.reset();
  info.url_loader.Close();
  PluginPrint("FinishedNetworkLoad %d", index);
  // Also catches a body shorter than announced; a longer one was already refused in
  // AppendDataBytes.
  if (!CheckMD5Sum(index)) {
    Fail(index);
    return;
  }
  if (info.kind == TtsDataFileInfo::kMemoryFile) {
    Done(index);
  } else {
    // A data file is Done only once it has been written to the cache.
    CreateDirectoryForWritingFile(index);
  }
}

bool TtsDataFileLoader::AppendDataBytes(int index, int32_t count) {
  if (count < 1) return true;
  if (count > kReadPieceBytes) count = kReadPieceBytes;
  TtsDataFileInfo& info = *files_[index];
  // A body longer than announced is refused before it is buffered.
  if (static_cast<int64_t>(info.data->size()) + count > info.size) {
    PluginPrint("Incorrect file size for: %s", info.path.c_str());
    PluginPrint("Expected %d, got at least %lld bytes.", info.size,
                static_cast<long long>(info.data->size()) + count);
    PluginPrint("First few bytes of file: <<<%s>>>",
                FirstBytes(*info.data).c_str());
    Fail(index);
    return false;
  }
  info.data->append(info.buffer.get(), count);
  bytes_loaded_ += count;
  // A total of 0, for example when only deletions run, would divide by zero, so no progress is
  // reported.
  if (total_bytes_ <= 0) return true;
  // 512 of 2048 bytes gives 25. Each percentage is reported once, only when it rises, so repeats
  // and lower values are not sent.
  const int percent =
      static_cast<int>(static_cast<uint64_t>(bytes_loaded_) * 100 /
                       static_cast<uint64_t>(total_bytes_));
  if (percent > last_percent_) {
    last_percent_ = percent;
    PluginPrint("%d percent", percent);
    listener_->OnProgressUpdate(percent);
  }
  return true;
}

void TtsDataFileLoader::CreateDirectoryForWritingFile(int index) {
  PluginPrint("CreateDirectoryForWritingFile %d", index);
  TtsDataFileInfo& info = *files_[index];
  qx::FileRef parent = info.file_ref.GetParent();
  const std::string parent_path = parent.GetPath().AsString();
  // A parent path of fewer than 2 characters, such as "/", needs no directory, so the file is
  // opened at once.
  if (parent_path.size() < 2) {
    OpenFileForWriting(QX_OK, index);
    return;
  }
  PluginPrint("Creating directory (incl ancestors): %s", parent_path.c_str());
  const int32_t result =
      parent.MakeDirectory(QX_MAKEDIRECTORYFLAG_WITH_ANCESTORS,
                           callback_factory_.NewCallback(
                               &TtsDataFileLoader::OpenFileForWriting, index));
  if (result != QX_OK_COMPLETIONPENDING) OpenFileForWriting(result, index);
}

// The result of making the directory is ignored; a failure shows up when opening the file for
// writing fails.
void TtsDataFileLoader::OpenFileForWriting(int32_t /*result*/, int index) {
  PluginPrint("OpenFileForWriting %d", index);
  TtsDataFileInfo& info = *files_[index];
  info.file_io = qx::FileIO(instance_);
  // Truncating keeps an older, longer file from leaving a tail.
  const int32_t result = info.file_io.Open(
      info.file_ref,
      QX_FILEOPENFLAG_WRITE | QX_FILEOPENFLAG_CREATE | QX_FILEOPENFLAG_TRUNCATE,
      callback_factory_.NewCallback(&TtsDataFileLoader::OnOpenWrite, index));
  if (result != QX_OK_COMPLETIONPENDING) OnOpenWrite(result, index);
}

void TtsDataFileLoader::OnOpenWrite(int32_t result, int index) {
  PluginPrint("OnOpenWrite %d", index);
  TtsDataFileInfo& info = *files_[index];
  if (result != QX_OK) {
    PluginPrint("Error opening file %d for writing.", index);
    PluginPrint("Error %d", result);
    PluginPrint("File %s", info.path.c_str());
    Fail(index);
    return;
  }
  info.position = 0;
  // An empty file is created, but nothing is written to it.
  if (info.size == 0) {
    Done(index);
    return;
  }
  WriteNextPiece(index);
}

void TtsDataFileLoader::WriteNextPiece(int index) {
  TtsDataFileInfo& info = *files_[index];
  // Each write covers at most kWritePieceBytes from the current position. The next write is issued
  // from the Write callback, so writes never overlap.
  const int32_t n = std::min(info.size - info.position, kWritePieceBytes);
  PluginPrint("  Bytes to write %d", n);
  const int32_t result = info.file_io.Write(
      info.position, info.data->data() + info.position, n,
      callback_factory_.NewCallback(&TtsDataFileLoader::Write, index));
  // Any result other than pending fails the record; an immediate result is not passed to Write.
  if (result != QX_OK_COMPLETIONPENDING) {
    PluginPrint("Error trying to schedule file write for file %d.", index);
    Fail(index);
  }
}

void TtsDataFileLoader::Write(int32_t result, int index) {
  PluginPrint("Write file=%d result=%d", index, result);
  TtsDataFileInfo& info = *files_[index];
  // A zero, negative or too-long result fails the record. A short write continues from the new
  // position.
  if (result <= 0 || result > info.size - info.position) {
    PluginPrint("Error writing to file %d after writing %d bytes", index,
                info.position);
    Fail(index);
    return;
  }
  info.position += result;
  PluginPrint("  pos=%d size=%d", info.position, info.size);
  if (info.position == info.size) {
    Done(index);
  } else {
    WriteNextPiece(index);
  }
}

bool TtsDataFileLoader::CheckMD5Sum(int index) {
  PluginPrint("CheckMD5Sum %d", index);
  const TtsDataFileInfo& info = *files_[index];
  // The size is checked before hashing, so a short or long body reports its size rather than a
  // digest mismatch.
  if (static_cast<int64_t>(info.data->size()) != info.size) {
    PluginPrint("Incorrect file size for: %s", info.path.c_str());
    PluginPrint("Expected %d, got %lld bytes.", info.size,
                static_cast<long long>(info.data->size()));
    PluginPrint("First few bytes of file: <<<%s>>>",
                FirstBytes(*info.data).c_str());
    return false;
  }
  const std::string actual = Md5Hex(*info.data);
  if (actual == info.md5) return true;
  PluginPrint("MD5 sums do not match for: %s", info.path.c_str());
  PluginPrint("Actual: %s", actual.c_str());
  PluginPrint("Expected: %s", info.md5.c_str());
  PluginPrint("First few bytes of file: <<<%s>>>",
              FirstBytes(*info.data).c_str());
  return false;
}

// The data string is left alone, so a loaded file's bytes stay available through file_data.
void TtsDataFileLoader::ReleaseHostObjects(TtsDataFileInfo* info) {
  if (!info->file_io.is_null()) info->file_io.Close();
  if (!info->url_loader.is_null()) info->url_loader.Close();
  info->file_io = qx::FileIO();
  info->url_loader = qx::URLLoader();
  info->request = qx::URLRequestInfo();
  info->file_ref = qx::FileRef();
  info->buffer.reset();
}

void TtsDataFileLoader::Done(int index) {
  PluginPrint("File %d done.", index);
  TtsDataFileInfo& info = *files_[index];
  info.state = TtsDataFileInfo::kLoaded;
  ReleaseHostObjects(&info);
  // Counts Done calls in this pass; StartLoading resets it.
  ++files_done_;
  MaybeFinishPass();
}

void TtsDataFileLoader::Fail(int index) {
  TtsDataFileInfo& info = *files_[index];
  PluginPrint("Loading file %d (%s) failed.", index, info.path.c_str());
  info.state = TtsDataFileInfo::kFailed;
  // Clearing and shrinking frees a partly fetched body. Records without a data string are skipped.
  if (info.data != nullptr) {
    info.data->clear();
    info.data->shrink_to_fit();
  }
  ReleaseHostObjects(&info);
  MaybeFinishPass();
}

void TtsDataFileLoader::MaybeFinishPass() {
  // The pass ends only when it is running, outside the start loop in OnOpenFileSystem, with
  // records present, and with none queued or in flight. Any failed record then fails the whole
  // pass, and a later StartLoading retries it.
  if (pass_ != kRunning || starting_ || files_.empty()) return;
  int failed = 0;
  for (const auto& info : files_) {
    if (info->state == TtsDataFileInfo::kInFlight ||
        info->state == TtsDataFileInfo::kQueued) {
      return;
    }
    if (info->state == TtsDataFileInfo::kFailed) ++failed;
  }
  pass_ = kIdle;
  // The file system handle is dropped at the end of every pass, and the next StartLoading opens it
  // again.
  file_system_ = qx::FileSystem();
  if (failed > 0) {
    PluginPrint("Loading failed: %d of %d files could not be loaded.", failed,
                static_cast<int>(files_.size()));
    listener_->OnLoadFailed();
    return;
  }
  PluginPrint("Finished all %d files!", static_cast<int>(files_.size()));
  listener_->OnAllFilesLoaded();
}
