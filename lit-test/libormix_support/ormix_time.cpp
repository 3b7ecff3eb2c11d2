// ormix_time.cpp - storage for the compiled program's timeline cursor.
#include "ormix_personality.h"

// Zero-initialised; compiled code reads and writes it directly.
int64_t now;
