// The core layer including the host layer above it: the check fails here.
#include "qx/instance.h"
