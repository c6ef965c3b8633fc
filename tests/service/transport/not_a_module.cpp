// A library in the network module's place that is no Qt plugin at all, for the loader's
// tests. Like the foreign module, it says so if it is ever loaded.
#include "planted_marker.h"
