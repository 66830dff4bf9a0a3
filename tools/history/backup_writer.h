#pragma once
// Writes a Messages history as a local iPhone backup folder, laid out as
// idevicebackup2, Finder and iTunes lay one out: Info.plist, Manifest.plist,
// Status.plist, Manifest.db and each file under <first two characters of its
// fileID>/<fileID>. The history's chat.db becomes HomeDomain's
// Library/SMS/sms.db (with its -wal and -shm when they exist), and an address
// book naming most of the history's handles becomes
// Library/AddressBook/AddressBook.sqlitedb.
//
// With a password the backup is encrypted as iOS encrypts one: a keybag whose
// class keys are wrapped with the key derived from the password, Manifest.db
// and every file in AES-256-CBC under keys of their own. Keys are random, so
// two encrypted backups of the same history differ in every encrypted byte.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history_generator.h"

namespace vibeloom::history {

struct BackupOptions {
    std::optional<std::string> password;  // encrypted when set
    // PBKDF2 rounds: iOS uses 10,000,000 for the password step (SHA-256)
    // and 10,000 for the second (SHA-1); tests use small counts.
    uint32_t passwordRounds = 10'000'000;
    uint32_t keyRounds = 10'000;
    std::string deviceName = "Vibeloom Test iPhone";
    int64_t lastBackupUnix = 1751328000;  // 2025-07-01 00:00 UTC
    bool addressBook = true;
    // The address book's people; without them, one invented person for most
    // handles of the history.
    std::optional<std::vector<ContactCard>> cards;
};

// Writes the backup into `folder`, which must not exist; on failure nothing
// is left behind. Throws std::runtime_error.
void writeBackup(const std::filesystem::path& folder, const std::filesystem::path& chatDb,
                 const BackupOptions& options);

}  // namespace vibeloom::history
