/*
 * Sets up or migrates the network archive's schema for the command line and prints which of three
 * outcomes happened.
 */
#include "network_commands.hpp"

#include "console.hpp"
#include "network_schema.hpp"

namespace talvori {

int run_archive_init(const std::string& url) {
    try {
        PgConnection db(url, nullptr);
        // The returned version is the one found before migrating: the current version means
        // nothing changed, 0 means the schema was created, and any other number was migrated to
        // the current version.
        const int found = migrate_network_schema(db);
        const std::string version = std::to_string(NETWORK_SCHEMA_VERSION);
        if (found == NETWORK_SCHEMA_VERSION) {
            print("[+] Network archive schema is current (version " + version + ")");
        } else if (found == 0) {
            print("[+] Network archive schema created (version " + version + ")");
        } else {
            print("[+] Network archive schema migrated from version " + std::to_string(found) +
                  " to " + version);
        }
        return 0;
    } catch (const NetworkError& e) {
        print(std::string("[-] ") + e.what());
        // A connection or migration failure prints its message and gives status 1.
        return 1;
    }
}

}  // namespace talvori
