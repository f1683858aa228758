// The core layer including itself: allowed.
#include "speech/tavo/engine/common/core/logger.h"
