// Process-wide flags with defaults, kept in one registry per value type.
//
// A flag is a global variable FLAGS_<name> holding its default from start-up.
// Defining one with TAVO_DEFINE_<type>(name, default, help) also enters its
// description into the registry of its value type during static
// initialisation. Nothing in the engine parses a command line, so every flag
// keeps its default.

#ifndef SPEECH_PORTABLE_COMPAT_COMMANDLINEFLAGS_H_
#define SPEECH_PORTABLE_COMPAT_COMMANDLINEFLAGS_H_

#include <cstdint>
#include <map>
#include <string>

namespace speech_portable {

// What the registry knows about one flag.
template <typename T>
struct FlagDescription {
  T* address;
  const char* doc_string;
  const char* type_text;
  const char* source_file;
  T default_value;
};

// All flags of value type T, ordered by name.
template <typename T>
class FlagRegister {
 public:
  using Map = std::map<std::string, FlagDescription<T>>;

  // Enters a flag under `name`. The first registration of a name wins.
  static void SetDescription(const std::string& name,
                             const FlagDescription<T>& desc) {
    Map& flags = Registry();
    flags.emplace(name, desc);
  }

  // The flags of this type registered so far.
  static const Map& GetRegister() { return Registry(); }

  // Looks up a flag; returns null when no flag of this type has the name.
  static const FlagDescription<T>* Find(const std::string& name) {
    const Map& flags = Registry();
    auto it = flags.find(name);
    return it == flags.end() ? nullptr : &it->second;
  }

 private:
  // Created on first use and never destroyed, so registration from any
  // translation unit's static initialiser is safe.
  static Map& Registry() {
    if (!register_init_) {
      register_ = new Map;
      register_init_ = true;
    }
    return *register_;
  }

  static Map* register_;
  static bool register_init_;
};

template <typename T>
typename FlagRegister<T>::Map* FlagRegister<T>::register_ = nullptr;
template <typename T>
bool FlagRegister<T>::register_init_ = false;

// Registers a flag description during static initialisation.
template <typename T>
class FlagRegisterer {
 public:
  FlagRegisterer(const std::string& name, const FlagDescription<T>& desc) {
    FlagRegister<T>::SetDescription(name, desc);
  }
};

}  // namespace speech_portable

#define TAVO_DEFINE_FLAG_(type, type_text, name, value, doc)              \
  type FLAGS_##name = value;                                              \
  static ::speech_portable::FlagRegisterer<type> name##_flags_registerer( \
      #name, ::speech_portable::FlagDescription<type>{                    \
                 &FLAGS_##name, doc, type_text, TAVO_FLAG_SOURCE_FILE, value})

// The path the flag records as its defining file; a defining source file may
// set it before including this header.
#ifndef TAVO_FLAG_SOURCE_FILE
#define TAVO_FLAG_SOURCE_FILE __FILE__
#endif

#define TAVO_DEFINE_bool(name, value, doc) \
  TAVO_DEFINE_FLAG_(bool, "bool", name, value, doc)
#define TAVO_DEFINE_string(name, value, doc) \
  TAVO_DEFINE_FLAG_(std::string, "string", name, value, doc)
#define TAVO_DEFINE_int32(name, value, doc) \
  TAVO_DEFINE_FLAG_(int32_t, "int32", name, value, doc)
#define TAVO_DEFINE_int64(name, value, doc) \
  TAVO_DEFINE_FLAG_(int64_t, "int64", name, value, doc)

#define TAVO_DECLARE_bool(name) extern bool FLAGS_##name
#define TAVO_DECLARE_string(name) extern std::string FLAGS_##name
#define TAVO_DECLARE_int32(name) extern int32_t FLAGS_##name
#define TAVO_DECLARE_int64(name) extern int64_t FLAGS_##name

// The process flags.
TAVO_DECLARE_int32(v);
TAVO_DECLARE_bool(help);
TAVO_DECLARE_bool(helpshort);
TAVO_DECLARE_string(tmpdir);

#endif  // SPEECH_PORTABLE_COMPAT_COMMANDLINEFLAGS_H_
