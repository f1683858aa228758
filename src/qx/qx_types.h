// Basic types of the host interface: handles, result codes, flags and the
// names of the interfaces a host offers.
//
// Every asynchronous host operation returns at once with either
// QX_OK_COMPLETIONPENDING (its completion callback runs later, exactly once,
// on the main thread) or a final result (an error, or for a callback marked
// optional a result that is already known; the callback then never runs).
// Results are QX_OK for success, other negative values for errors, and
// positive byte counts for reads and writes.

#ifndef QX_QX_TYPES_H_
#define QX_QX_TYPES_H_

#include <cstdint>

// A module instance (one embedding in a page); 0 is no instance.
typedef int32_t QX_Instance;
// A host object (file system, file, loader, audio stream, ...); 0 is none.
typedef int32_t QX_Resource;

enum QX_Result {
  QX_OK = 0,
  QX_OK_COMPLETIONPENDING = -1,
  QX_ERROR_FAILED = -2,
  QX_ERROR_ABORTED = -3,
  QX_ERROR_BADARGUMENT = -4,
  QX_ERROR_BADRESOURCE = -5,
  QX_ERROR_NOINTERFACE = -6,
  QX_ERROR_NOACCESS = -7,
  QX_ERROR_INPROGRESS = -8,
  QX_ERROR_NOTSUPPORTED = -9,
  QX_ERROR_FILENOTFOUND = -10,
  QX_ERROR_FILEEXISTS = -11,
  QX_ERROR_NOTAFILE = -12,
  QX_ERROR_NOSPACE = -13,
};

// A short text for a result code ("QX_ERROR_FILENOTFOUND"), for log lines.
const char* QX_ResultName(int32_t result);

// Names of the interfaces, with their versions, that a host may offer.
#define QXB_CORE_INTERFACE "QXB_Core;1.0"
#define QXB_MESSAGING_INTERFACE "QXB_Messaging;1.0"
#define QXB_FILESYSTEM_INTERFACE "QXB_FileSystem;1.0"
#define QXB_FILEREF_INTERFACE_1_1 "QXB_FileRef;1.1"
#define QXB_FILEREF_INTERFACE_1_0 "QXB_FileRef;1.0"
#define QXB_FILEIO_INTERFACE_1_1 "QXB_FileIO;1.1"
#define QXB_FILEIO_INTERFACE_1_0 "QXB_FileIO;1.0"
#define QXB_URLLOADER_INTERFACE "QXB_URLLoader;1.0"
#define QXB_URLREQUESTINFO_INTERFACE "QXB_URLRequestInfo;1.0"
#define QXB_URLRESPONSEINFO_INTERFACE "QXB_URLResponseInfo;1.0"
#define QXB_AUDIO_INTERFACE "QXB_Audio;1.0"
#define QXB_AUDIOCONFIG_INTERFACE_1_1 "QXB_AudioConfig;1.1"
#define QXB_AUDIOCONFIG_INTERFACE_1_0 "QXB_AudioConfig;1.0"

enum QX_FileSystemType {
  QX_FILESYSTEMTYPE_INVALID = 0,
  QX_FILESYSTEMTYPE_LOCALPERSISTENT = 1,
  QX_FILESYSTEMTYPE_LOCALTEMPORARY = 2,
};

enum QX_FileType {
  QX_FILETYPE_REGULAR = 0,
  QX_FILETYPE_DIRECTORY = 1,
  QX_FILETYPE_OTHER = 2,
};

// Flags of FileIO::Open.
enum QX_FileOpenFlags {
  QX_FILEOPENFLAG_READ = 1 << 0,
  QX_FILEOPENFLAG_WRITE = 1 << 1,
  QX_FILEOPENFLAG_CREATE = 1 << 2,
  QX_FILEOPENFLAG_TRUNCATE = 1 << 3,
  QX_FILEOPENFLAG_EXCLUSIVE = 1 << 4,
};

// Flags of FileRef::MakeDirectory.
enum QX_MakeDirectoryFlags {
  QX_MAKEDIRECTORYFLAG_NONE = 0,
  QX_MAKEDIRECTORYFLAG_WITH_ANCESTORS = 1 << 0,
  QX_MAKEDIRECTORYFLAG_EXCLUSIVE = 1 << 1,
};

// Seconds since the epoch.
typedef double QX_Time;

struct QX_FileInfo {
  int64_t size;
  QX_FileType type;
  QX_FileSystemType system_type;
  QX_Time creation_time;
  QX_Time last_access_time;
  QX_Time last_modified_time;
};

enum QX_URLRequestProperty {
  QX_URLREQUESTPROPERTY_URL = 0,                      // string
  QX_URLREQUESTPROPERTY_METHOD = 1,                   // string
  QX_URLREQUESTPROPERTY_RECORDDOWNLOADPROGRESS = 2,   // bool
  QX_URLREQUESTPROPERTY_ALLOWCROSSORIGINREQUESTS = 3  // bool
};

enum QX_URLResponseProperty {
  QX_URLRESPONSEPROPERTY_URL = 0,         // string: the resolved URL
  QX_URLRESPONSEPROPERTY_STATUSCODE = 1,  // int
  QX_URLRESPONSEPROPERTY_STATUSLINE = 2,  // string
};

enum QX_AudioSampleRate {
  QX_AUDIOSAMPLERATE_NONE = 0,
  QX_AUDIOSAMPLERATE_44100 = 44100,
  QX_AUDIOSAMPLERATE_48000 = 48000,
};

// Bounds of an audio stream's frames per callback.
enum {
  QX_AUDIO_MIN_SAMPLE_FRAME_COUNT = 64,
  QX_AUDIO_MAX_SAMPLE_FRAME_COUNT = 32768,
};

// Fills `buffer_size_in_bytes` bytes of interleaved 16-bit stereo samples.
// Runs on the host's audio thread.
typedef void (*QX_AudioCallback)(void* sample_buffer,
                                 uint32_t buffer_size_in_bytes,
                                 void* user_data);

#endif  // QX_QX_TYPES_H_
