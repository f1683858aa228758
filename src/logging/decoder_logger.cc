/*
 * Writes each log line to standard error. The constructor prints the severity word and the
 * destructor ends the line, then exits with status 1 when the line is fatal.
 */
#include "logging/decoder_logger.h"

#include <cstdlib>
#include <memory>

DecoderLogger::DecoderLogger(const char* type, bool fatal) : fatal_(fatal) {
  std::cerr << type << ": ";
}

DecoderLogger::~DecoderLogger() {
  std::cerr << std::endl;  // Ends the line and flushes.
  if (fatal_) exit(1);
}

namespace logging_internal {

CheckOpFailure::CheckOpFailure(std::string* text) : logger_("FATAL", true) {
  // Takes ownership of the text made by MakeCheckOpString and frees it when the constructor ends.
  std::unique_ptr<std::string> owned(text);
  logger_.stream() << "Check failed: " << *owned;
}

}  // namespace logging_internal
