// Tests may include any layer.
#include "qx/instance.h"
