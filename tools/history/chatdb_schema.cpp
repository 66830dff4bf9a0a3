/*
 * Assembles the CREATE statements of a Messages database as one SQL string and runs that string on
 * an open connection. The strictness argument decides, while the string is built, whether certain
 * NOT NULL and UNIQUE clauses appear; columns and named indexes are the same either way. Each
 * index comes after its table, because SQLite refuses an index on a table it does not know yet.
 */
#include "chatdb_schema.h"

#include <stdexcept>

namespace vibeloom::history {

// Relaxed drops UNIQUE and NOT NULL from chat.guid and message.guid, NOT NULL from handle.id and
// handle.service, and the pair constraints on handle and chat_handle_join. The constraints of
// attachment and message_attachment_join stay in both modes.
std::string chatDbSchemaSql(SchemaStrictness strictness) {
    const bool mac = strictness == SchemaStrictness::AsOnMac;
    // Both fragments start with a space because they are appended straight after a column type:
    // "guid TEXT" becomes "guid TEXT UNIQUE NOT NULL", or stays as it is when relaxed.
    const std::string notNullUnique = mac ? " UNIQUE NOT NULL" : "";
    const std::string notNull = mac ? " NOT NULL" : "";
    std::string sql;
    sql += "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));\n";
    // The pair (id, service) is the key, not the id alone: one phone number may have an iMessage
    // row and an SMS row.
    sql += "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT" +
           notNull + ", country TEXT, service TEXT" + notNull +
           ", uncanonicalized_id TEXT, person_centric_id TEXT" +
           (mac ? ", UNIQUE (id, service)" : "") + ");\n";
    sql += "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT" + notNullUnique +
           ", style INTEGER, state INTEGER, account_id TEXT, properties BLOB, chat_identifier TEXT,"
           " service_name TEXT, room_name TEXT, account_login TEXT, is_archived INTEGER DEFAULT 0,"
           " last_addressed_handle TEXT, display_name TEXT, group_id TEXT, is_filtered INTEGER "
           "DEFAULT 0,"
           " successful_query INTEGER, engram_id TEXT, server_change_token TEXT,"
           " ck_sync_state INTEGER DEFAULT 0, original_group_id TEXT,"
           " last_read_message_timestamp INTEGER DEFAULT 0, cloudkit_record_id TEXT,"
           " last_addressed_sim_id TEXT, is_blackholed INTEGER DEFAULT 0, syndication_date INTEGER "
           "DEFAULT 0,"
           " syndication_type INTEGER DEFAULT 0, is_recovered INTEGER DEFAULT 0,"
           " is_deleting_incoming_messages INTEGER DEFAULT 0);\n";
    sql +=
        "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT" + notNullUnique +
        ", text TEXT, replace INTEGER DEFAULT 0, service_center TEXT, handle_id INTEGER DEFAULT 0,"
        " subject TEXT, country TEXT, attributedBody BLOB, version INTEGER DEFAULT 0,"
        " type INTEGER DEFAULT 0, service TEXT, account TEXT, account_guid TEXT,"
        " error INTEGER DEFAULT 0, date INTEGER, date_read INTEGER, date_delivered INTEGER,"
        " is_delivered INTEGER DEFAULT 0, is_finished INTEGER DEFAULT 0, is_emote INTEGER DEFAULT "
        "0,"
        " is_from_me INTEGER DEFAULT 0, is_empty INTEGER DEFAULT 0, is_delayed INTEGER DEFAULT 0,"
        " is_auto_reply INTEGER DEFAULT 0, is_prepared INTEGER DEFAULT 0, is_read INTEGER DEFAULT "
        "0,"
        " is_system_message INTEGER DEFAULT 0, is_sent INTEGER DEFAULT 0,"
        " has_dd_results INTEGER DEFAULT 0, is_service_message INTEGER DEFAULT 0,"
        " is_forward INTEGER DEFAULT 0, was_downgraded INTEGER DEFAULT 0, is_archive INTEGER "
        "DEFAULT 0,"
        " cache_has_attachments INTEGER DEFAULT 0, cache_roomnames TEXT,"
        " was_data_detected INTEGER DEFAULT 0, was_deduplicated INTEGER DEFAULT 0,"
        " is_audio_message INTEGER DEFAULT 0, is_played INTEGER DEFAULT 0, date_played INTEGER,"
        " item_type INTEGER DEFAULT 0, other_handle INTEGER DEFAULT 0, group_title TEXT,"
        " group_action_type INTEGER DEFAULT 0, share_status INTEGER DEFAULT 0,"
        " share_direction INTEGER DEFAULT 0, is_expirable INTEGER DEFAULT 0,"
        " expire_state INTEGER DEFAULT 0, message_action_type INTEGER DEFAULT 0,"
        " message_source INTEGER DEFAULT 0, associated_message_guid TEXT,"
        " associated_message_type INTEGER DEFAULT 0, balloon_bundle_id TEXT, payload_data BLOB,"
        " expressive_send_style_id TEXT, associated_message_range_location INTEGER DEFAULT 0,"
        " associated_message_range_length INTEGER DEFAULT 0, time_expressive_send_played INTEGER,"
        " message_summary_info BLOB, ck_sync_state INTEGER DEFAULT 0, ck_record_id TEXT,"
        " ck_record_change_tag TEXT, destination_caller_id TEXT, is_corrupt INTEGER DEFAULT 0,"
        " reply_to_guid TEXT, sort_id INTEGER, is_spam INTEGER DEFAULT 0,"
        " has_unseen_mention INTEGER DEFAULT 0, thread_originator_guid TEXT,"
        " thread_originator_part TEXT, syndication_ranges TEXT, synced_syndication_ranges TEXT,"
        " was_delivered_quietly INTEGER DEFAULT 0, did_notify_recipient INTEGER DEFAULT 0,"
        " date_retracted INTEGER DEFAULT 0, date_edited INTEGER DEFAULT 0,"
        " was_detonated INTEGER DEFAULT 0, part_count INTEGER, is_stewie INTEGER DEFAULT 0,"
        " is_kt_verified INTEGER DEFAULT 0, is_sos INTEGER DEFAULT 0, is_critical INTEGER DEFAULT "
        "0,"
        " bia_reference_id TEXT DEFAULT NULL, fallback_hash TEXT DEFAULT NULL,"
        " associated_message_emoji TEXT DEFAULT NULL);\n";
    // message_date repeats message.date so that a chat can be read in date order from the join
    // table. SQLite acts on the REFERENCES and cascades only on a connection that has foreign keys
    // switched on.
    sql +=
        "CREATE TABLE chat_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,"
        " message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE,"
        " message_date INTEGER DEFAULT 0, PRIMARY KEY (chat_id, message_id));\n";
    // The std::string around the conditional is what makes the + legal; two plain string literals
    // cannot be added.
    sql +=
        "CREATE TABLE chat_handle_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,"
        " handle_id INTEGER REFERENCES handle (ROWID) ON DELETE CASCADE" +
        std::string(mac ? ", UNIQUE(chat_id, handle_id)" : "") + ");\n";
    sql +=
        "CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT "
        "NULL,"
        " created_date INTEGER DEFAULT 0, start_date INTEGER DEFAULT 0, filename TEXT, uti TEXT,"
        " mime_type TEXT, transfer_state INTEGER DEFAULT 0, is_outgoing INTEGER DEFAULT 0,"
        " user_info BLOB, transfer_name TEXT, total_bytes INTEGER DEFAULT 0);\n";
    sql +=
        "CREATE TABLE message_attachment_join (message_id INTEGER REFERENCES message (ROWID) ON "
        "DELETE CASCADE,"
        " attachment_id INTEGER REFERENCES attachment (ROWID) ON DELETE CASCADE,"
        " UNIQUE(message_id, attachment_id));\n";
    // SQLite keeps the text of these CREATE INDEX statements in sqlite_master, from where
    // generateHistory reads, drops and replays them around its bulk insert. The automatic indexes
    // behind UNIQUE and PRIMARY KEY have no such text and are not part of that.
    sql += "CREATE INDEX message_idx_handle ON message(handle_id, date);\n";
    sql += "CREATE INDEX message_idx_date ON message(date);\n";
    sql += "CREATE INDEX message_idx_is_read ON message(is_read, is_from_me, is_finished);\n";
    // A partial index: rows without an associated guid take no space in it, and a lookup by
    // equality can still use it because equality rules out NULL.
    sql +=
        "CREATE INDEX message_idx_associated_message2 ON message(associated_message_guid)"
        " WHERE associated_message_guid IS NOT NULL;\n";
    sql += "CREATE INDEX chat_message_join_idx_message_id_only ON chat_message_join(message_id);\n";
    // The column order lets one chat's messages be walked by date, with the message id at hand,
    // from the index alone.
    sql +=
        "CREATE INDEX chat_message_join_idx_message_date_id_chat_id ON chat_message_join(chat_id, "
        "message_date, message_id);\n";
    sql += "CREATE INDEX chat_handle_join_idx_handle_id ON chat_handle_join(handle_id);\n";
    return sql;
}

// Runs all statements in one call without a transaction of its own, so when one fails the tables
// before it remain. On a database that already has these tables the first CREATE fails.
void createChatDbSchema(sqlite3* db, SchemaStrictness strictness) {
    char* error = nullptr;
    const std::string sql = chatDbSchemaSql(strictness);
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before it is freed and
        // thrown. The pointer can be null, hence the fallback text.
        std::string message = error ? error : "schema creation failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

}  // namespace vibeloom::history
