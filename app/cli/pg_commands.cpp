/*
 * Connects to the network archive at the URL and brings its schema to PG_SCHEMA_VERSION, printing
 * which of three cases happened.
 */
#include "pg_commands.hpp"

#include "console.hpp"
#include "pg_schema.hpp"

namespace talvori {

int run_archive_init(const std::string& url) {
    try {
        PgConnection db(url, nullptr);
        // The branches below read the returned version as found before migrating: 0 means the
        // schema was created, the current version that nothing changed.
        const int found = migrate_pg_schema(db);
        const std::string version = std::to_string(PG_SCHEMA_VERSION);
        if (found == PG_SCHEMA_VERSION) {
            print("[+] Network archive schema is current (version " + version + ")");
        } else if (found == 0) {
            print("[+] Network archive schema created (version " + version + ")");
        } else {
            print("[+] Network archive schema migrated from version " + std::to_string(found) +
                  " to " + version);
        }
        return 0;
    } catch (const PgError& e) {
        print(std::string("[-] ") + e.what());
        return 1;
    }
}

}  // namespace talvori
