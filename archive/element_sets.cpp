/*
 * Writes and reads element-set rows in the archive. keep_element_set opens its own connection on
 * each call and inserts with INSERT OR IGNORE. element_sets reads one object's rows, sorted by
 * epoch, through a Database the caller already holds.
 */
#include "element_sets.hpp"

#include "schema.hpp"

namespace talvori {

bool keep_element_set(const std::filesystem::path& path, const ElementSetRow& set) {
    const std::unique_ptr<Database> db = open_archive(path);
    Statement insert(*db,
                     "INSERT OR IGNORE INTO element_set (object, epoch_ns, origin, text) "
                     "VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, set.object).bind(2, set.epoch_ns).bind(3, set.origin).bind(4, set.text).run();
    // Zero changes means a row with the same key was already there, so the stored text is kept.
    return db->changes() > 0;
}

std::vector<ElementSetRow> element_sets(Database& db, std::int64_t object) {
    Statement q(db,
                "SELECT object, epoch_ns, origin, text FROM element_set WHERE object = ?1 "
                "ORDER BY epoch_ns");
    q.bind(1, object);
    std::vector<ElementSetRow> out;
    while (q.step())
        out.push_back({.object = q.column_int(0),
                       .epoch_ns = q.column_int(1),
                       .origin = q.column_text(2),
                       .text = q.column_text(3)});
    return out;
}

}  // namespace talvori
