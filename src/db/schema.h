// The schema: the batch of base tables, the migrations that every start
// attempts in order, and the indexes kept for speed.
#ifndef BROVAN_DB_SCHEMA_H_
#define BROVAN_DB_SCHEMA_H_

#include <array>

extern const char* const kSchemaBatch;
extern const std::array<const char*, 23> kMigrations;
extern const std::array<const char*, 22> kSpeedIndexes;

#endif  // BROVAN_DB_SCHEMA_H_
