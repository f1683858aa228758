// A directory that no row of the layer table names yet: noted, not checked.
#include "qx/instance.h"
