#pragma once
// Stores a batch of local receptions in the network archive in one transaction: the batch goes
// by COPY into temporary staging tables, then INSERT ... ON CONFLICT DO NOTHING moves it into
// stations, beacons (with their samples) and receptions. A reception or beacon already stored
// is skipped by its unique key, so a batch sent twice (a commit whose answer was lost) stores
// nothing twice. Nothing is stored when it throws.
#include <cstdint>
#include <set>
#include <span>

#include "outbox.hpp"
#include "pg_connection.hpp"

namespace talvori {

class PgClient {
  public:
    // Checks the schema's version and makes the connection's staging tables.
    explicit PgClient(PgConnection& db);

    // Returns how many of the batch's receptions were new to the network archive.
    std::int64_t upload(std::span<const OutboxEntry> batch);

  private:
    void ensure_months(std::span<const OutboxEntry> batch);

    PgConnection& db_;
    std::set<int> months_;  // months (year * 12 + month - 1) whose partition is known to exist
};

}  // namespace talvori
