// The line logger of the finite-state code and the codecs.
//
// Each message is one line on the standard error stream: a severity word
// ("INFO", "WARNING", "ERROR" or "FATAL"), ": " and the message. A FATAL line
// ends the process with exit status 1 once the line is written. The forms:
//
//   LOG(ERROR) << "SymbolTable::ReadText: Can't open file " << name;
//   VLOG(2) << "only written when FLAGS_v >= 2";
//   CHECK(ok) << ": more detail";      // "Check failed: ok: more detail"
//   CHECK_LE(size, cache_size_);       // "Check failed: size<=cache_size_
//   9<=4"
//
// This logger is independent of the engine logger and of the host's callback.

#ifndef LOGGING_DECODER_LOGGER_H_
#define LOGGING_DECODER_LOGGER_H_

#include <iostream>
#include <sstream>
#include <string>

#include "speech/portable/compat/commandlineflags.h"

// Lives for the duration of one message: the constructor writes the severity
// word, the caller streams the message, the destructor ends the line.
class DecoderLogger {
 public:
  DecoderLogger(const char* type, bool fatal);
  ~DecoderLogger();

  DecoderLogger(const DecoderLogger&) = delete;
  DecoderLogger& operator=(const DecoderLogger&) = delete;

  std::ostream& stream() { return std::cerr; }

 private:
  bool fatal_;
};

namespace logging_internal {

constexpr bool IsFatalSeverity(const char* type) {
  const char* fatal = "FATAL";
  while (*type != '\0' && *type == *fatal) {
    ++type;
    ++fatal;
  }
  return *type == '\0' && *fatal == '\0';
}

// Swallows a stream expression so that conditional forms have type void.
struct Voidify {
  void operator&(std::ostream&) {}
};

// Builds "<text> <a><op><b>" for a failed comparison.
template <typename A, typename B>
std::string* MakeCheckOpString(const A& a, const B& b, const char* text,
                               const char* op) {
  std::ostringstream out;
  out << text << " " << a << op << b;
  return new std::string(out.str());
}

// Writes the fatal line of a failed comparison; the process ends when the
// object is destroyed.
class CheckOpFailure {
 public:
  explicit CheckOpFailure(std::string* text);
  ~CheckOpFailure() = default;
  std::ostream& stream() { return logger_.stream(); }

 private:
  DecoderLogger logger_;
};

#define TAVO_DEFINE_CHECK_OP_IMPL_(name, op)                               \
  template <typename A, typename B>                                        \
  inline std::string* Check##name##Impl(const A& a, const B& b,            \
                                        const char* text, const char* o) { \
    if (a op b) return nullptr;                                            \
    return MakeCheckOpString(a, b, text, o);                               \
  }
TAVO_DEFINE_CHECK_OP_IMPL_(EQ, ==)
TAVO_DEFINE_CHECK_OP_IMPL_(NE, !=)
TAVO_DEFINE_CHECK_OP_IMPL_(LT, <)
TAVO_DEFINE_CHECK_OP_IMPL_(LE, <=)
TAVO_DEFINE_CHECK_OP_IMPL_(GT, >)
TAVO_DEFINE_CHECK_OP_IMPL_(GE, >=)
#undef TAVO_DEFINE_CHECK_OP_IMPL_

}  // namespace logging_internal

#define LOG(type) \
  DecoderLogger(#type, ::logging_internal::IsFatalSeverity(#type)).stream()

#define VLOG(level) \
  (FLAGS_v < (level)) ? (void)0 : ::logging_internal::Voidify() & LOG(INFO)

#define CHECK(condition)                        \
  (condition) ? (void)0                         \
              : ::logging_internal::Voidify() & \
                    LOG(FATAL) << "Check failed: " #condition

#define TAVO_CHECK_OP_(name, op, a, b)                                        \
  while (std::string* tavo_check_text_ =                                      \
             ::logging_internal::Check##name##Impl((a), (b), #a #op #b, #op)) \
  ::logging_internal::CheckOpFailure(tavo_check_text_).stream()

#define CHECK_EQ(a, b) TAVO_CHECK_OP_(EQ, ==, a, b)
#define CHECK_NE(a, b) TAVO_CHECK_OP_(NE, !=, a, b)
#define CHECK_LT(a, b) TAVO_CHECK_OP_(LT, <, a, b)
#define CHECK_LE(a, b) TAVO_CHECK_OP_(LE, <=, a, b)
#define CHECK_GT(a, b) TAVO_CHECK_OP_(GT, >, a, b)
#define CHECK_GE(a, b) TAVO_CHECK_OP_(GE, >=, a, b)

#endif  // LOGGING_DECODER_LOGGER_H_
