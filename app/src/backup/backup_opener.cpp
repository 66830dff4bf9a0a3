/*
 * Takes a backup from a chosen or remembered folder to the database in force, one phase at a time.
 * Searching, reading, key derivation and opening run as pool tasks whose results move phase_ on.
 * Each result carries the generation_ it was started under and is dropped once that number has
 * changed, so a newer choice or a cancel wins over a late answer. An encrypted backup is tried
 * with its kept key where one is recorded, else it waits in Password for unlock(); both ways end
 * in finishOpening().
 */
#include "backup/backup_opener.h"

#include <openssl/crypto.h>
#include <QDateTime>
#include <QLocale>

#include "platform/preferences.h"
#include "shell/background_task.h"
#include "shell/database_location.h"
#include "shell/task_pools.h"

namespace vibeloom::app {

// The open backup and the key that opened it (none for an unencrypted one).
struct BackupOpener::Opened {
    std::shared_ptr<const backup::Backup> backup;
    std::shared_ptr<backup::SecretBytes> key;
};

namespace {

BackupOpener::Opened openWith(const backup::LockedBackup& locked,
                              std::shared_ptr<backup::SecretBytes> key) {
    // A braced initializer is evaluated left to right, so key.get() is read before key is moved
    // from. With the two in the other order, open() would be handed a null key.
    return {backup::Backup::open(locked, key.get()), std::move(key)};
}

std::shared_ptr<backup::SecretBytes> secretFrom(const QString& password) {
    QByteArray utf8 = password.toUtf8();
    auto secret = std::make_shared<backup::SecretBytes>(
        reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<size_t>(utf8.size()));
    // The UTF-8 copy is wiped once the secret has been made from it. OPENSSL_cleanse is used
    // because a plain memset on a buffer about to be destroyed may be optimized away.
    OPENSSL_cleanse(utf8.data(), static_cast<size_t>(utf8.size()));
    return secret;
}

}  // namespace

QString backupDisplayName(const backup::BackupSummary& summary) {
    if (!summary.deviceName.empty())
        return QString::fromStdString(summary.deviceName);
    return fromFilesystemPath(summary.folder.filename());
}

QString lastBackupText(const backup::BackupSummary& summary) {
    if (!summary.lastBackupDate)
        return {};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        summary.lastBackupDate->time_since_epoch());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms.count()).toLocalTime();
    const QLocale locale;
    // The order day, month, year is fixed, while the month's name and the form of the time follow
    // the default locale.
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

BackupOpener::BackupOpener(Preferences* preferences, DatabaseLocation* database, TaskPools& pools,
                           QObject* parent)
    : QObject(parent), preferences_(preferences), database_(database), pools_(pools) {
    connect(database_, &DatabaseLocation::sourceChanged, this, &BackupOpener::keyringChanged);
}

BackupOpener::~BackupOpener() {
    // A derivation may still be running on a pool thread; raising its flag lets it end early
    // instead of working on for an object that is gone.
    stopDerivation();
}

void BackupOpener::setKeyring(std::unique_ptr<BackupKeyring> keyring) {
    keyring_ = std::move(keyring);
}

bool BackupOpener::keyRemembered() const {
    // Answers from the list in the preferences, without asking the keyring, whose replies come
    // through callbacks and could not serve a property read.
    return database_->isBackup() &&
           preferences_->rememberedBackupKeys().contains(database_->backupFolderText());
}

void BackupOpener::chooseFolder(const QUrl& folder) {
    // A URL without a scheme, such as a bare "/data/b", does not count as a local file; toString()
    // then gives the path back unchanged.
    const QString local = folder.isLocalFile() ? folder.toLocalFile() : folder.toString();
    if (local.isEmpty())
        return;
    // Taking a new number makes every step still under way stale. If this search runs as 5 and the
    // user picks another folder, generation_ becomes 6 and the result of 5 is ignored on arrival.
    const uint64_t generation = ++generation_;
    const std::filesystem::path path = toFilesystemPath(local);
    locked_.reset();
    found_.clear();
    passwordRejected_ = false;
    deviceName_ = fromFilesystemPath(path.filename());
    setPhase(Opening);
    // Two property lists per backup, and a folder may hold thousands.
    runInBackground(
        pools_.userInitiated(), this, [path] { return backup::findBackups(path); },
        [this, generation](const Outcome<std::vector<backup::BackupSummary>>& outcome) {
            if (generation != generation_)
                return;
            if (!outcome.value)
                return fail(outcome.error);
            found_.set(*outcome.value);
            // A single backup leaves nothing to choose, so Choosing is skipped. select() goes
            // through open(), which takes a generation of its own.
            if (found_.size() == 1)
                return select(0);
            setPhase(Choosing);
        });
}

void BackupOpener::select(int index) {
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= found_.size())
        return;
    open(found_[static_cast<size_t>(index)].folder);
}

void BackupOpener::resumeRemembered() {
    const QString folder = database_->pendingBackupFolder();
    if (!folder.isEmpty())
        open(toFilesystemPath(folder));
}

void BackupOpener::open(const std::filesystem::path& folder) {
    // found_ is left alone here, unlike in chooseFolder(), because the folder may have come from
    // one of its rows.
    const uint64_t generation = ++generation_;
    locked_.reset();
    passwordRejected_ = false;
    deviceName_ = fromFilesystemPath(folder.filename());
    setPhase(Opening);
    runInBackground(
        pools_.userInitiated(), this,
        [folder] {
            return std::make_shared<const backup::LockedBackup>(backup::LockedBackup::read(folder));
        },
        [this, generation](const Outcome<std::shared_ptr<const backup::LockedBackup>>& outcome) {
            if (generation != generation_)
                return;
            if (!outcome.value)
                return fail(outcome.error);
            locked_ = *outcome.value;
            deviceName_ = backupDisplayName(locked_->summary());
            // Without encryption there is no key to find: the null key goes straight on to
            // opening.
            if (!locked_->encrypted())
                return openLocked(generation, nullptr, false, false);
            // The keyring is asked only when the preferences list this folder. The folder is taken
            // from the summary that was read, and finishOpening() stores keys under the opened
            // backup's summary folder in the same text form.
            if (!keyring_ || !preferences_->rememberedBackupKeys().contains(
                                 fromFilesystemPath(locked_->summary().folder))) {
                return setPhase(Password);
            }
            // The keyring's answer is a plain callback that is not tied to this object's lifetime,
            // so the guard must be tested before generation_ is read through it.
            QPointer<BackupOpener> guard(this);
            keyring_->load(
                fromFilesystemPath(locked_->summary().folder),
                [guard, generation](std::shared_ptr<backup::SecretBytes> key, const QString&) {
                    if (!guard || generation != guard->generation_)
                        return;
                    // Any trouble with the keyring: the password still opens it.
                    if (!key)
                        return guard->setPhase(Password);
                    guard->openLocked(generation, std::move(key), false, true);
                });
        });
}

void BackupOpener::unlock(const QString& password, bool remember) {
    // Needs a backup that has been read and is waiting for its password. A second call while the
    // first is deriving finds Unlocking and does nothing.
    if (phase_ != Password || !locked_)
        return;
    const uint64_t generation = ++generation_;
    passwordRejected_ = false;
    setPhase(Unlocking);
    stopDerivation();
    // Each unlock gets a fresh flag, so stopping an older derivation cannot stop this one.
    stopDerivation_ = std::make_shared<std::atomic<bool>>(false);
    runInBackground(
        pools_.userInitiated(), this,
        [locked = locked_, secret = secretFrom(password), stop = stopDerivation_] {
            // The task works on its own shared copies of the locked backup, the secret and the
            // flag, so cancel() may reset the members while it runs.
            auto key = std::make_shared<backup::SecretBytes>(
                locked->deriveKey(*secret, [stop] { return stop->load(); }));
            return openWith(*locked, std::move(key));
        },
        [this, generation, remember](const Outcome<Opened>& outcome) {
            if (generation != generation_)
                return;
            finishOpening(outcome, remember, false);
        });
}

void BackupOpener::openLocked(uint64_t generation, std::shared_ptr<backup::SecretBytes> key,
                              bool remember, bool fromKeyring) {
    // Opening with a kept key shows as Unlocking too, although no derivation takes place.
    setPhase(locked_->encrypted() ? Unlocking : Opening);
    runInBackground(
        pools_.userInitiated(), this, [locked = locked_, key] { return openWith(*locked, key); },
        [this, generation, remember, fromKeyring](const Outcome<Opened>& outcome) {
            // The generation is the caller's, not a new one: this continues the same step, and a
            // cancel in between still makes it stale.
            if (generation != generation_)
                return;
            finishOpening(outcome, remember, fromKeyring);
        });
}

void BackupOpener::finishOpening(const Outcome<Opened>& outcome, bool remember, bool fromKeyring) {
    if (!outcome.value && outcome.errorKind == ErrorKind::wrongPassword) {
        // A kept key that no longer fits (the backup's password was changed)
        // is asked for afresh, without blaming the user.
        passwordRejected_ = !fromKeyring;
        // locked_ is kept, so the next unlock() can try another password without reading the
        // backup again.
        return setPhase(Password);
    }
    if (!outcome.value)
        return fail(outcome.error);
    const Opened& attempt = *outcome.value;
    const QString folder = fromFilesystemPath(attempt.backup->summary().folder);
    // The list of backups stays until the next folder: its rows must not be
    // destroyed while the closing sheet lays them out (Qt 6.4 crashes there).
    locked_.reset();
    // The database is switched before the phase becomes Closed, so whoever reacts to the closing
    // already finds the new backup in force.
    database_->useBackup(attempt.backup);
    setPhase(Closed);
    // Only unlock() can pass remember as true; a key that came from the keyring is not stored
    // again.
    if (remember && attempt.key)
        this->remember(folder, *attempt.key);
}

void BackupOpener::remember(const QString& folder, const backup::SecretBytes& key) {
    if (!keyring_)
        return;
    QPointer<BackupOpener> guard(this);
    keyring_->store(folder, key, [guard, folder](const QString& error) {
        if (!guard)
            return;
        if (error.isEmpty()) {
            // The folder is recorded only after the keyring has confirmed the store, so a failed
            // store does not make keyRemembered() true.
            guard->preferences_->setBackupKeyRemembered(folder, true);
            guard->keyringProblem_.clear();
            emit guard->keyringChanged();
            return;
        }
        // Said only when the user is not busy with another backup meanwhile.
        if (guard->phase_ != Closed)
            return;
        guard->message_ =
            QStringLiteral(
                "The backup is open, but Vibeloom couldn’t remember it on this computer: ") +
            error + QStringLiteral(". You’ll be asked for the password next time.");
        guard->setPhase(Notice);
    });
}

void BackupOpener::forgetRememberedKey() {
    if (!database_->isBackup() || !keyring_)
        return;
    const QString folder = database_->backupFolderText();
    QPointer<BackupOpener> guard(this);
    keyring_->forget(folder, [guard, folder](const QString& error) {
        if (!guard)
            return;
        if (error.isEmpty()) {
            guard->preferences_->setBackupKeyRemembered(folder, false);
            guard->keyringProblem_.clear();
        } else {
            // The folder stays in the preferences after a failure, so keyRemembered() does not
            // change and the user can try again.
            guard->keyringProblem_ = QStringLiteral("The key couldn’t be forgotten: ") + error;
        }
        emit guard->keyringChanged();
    });
}

void BackupOpener::cancel() {
    // Raising the number comes first: stopping only asks the derivation to end, and whatever it or
    // another step still delivers is then dropped.
    ++generation_;
    stopDerivation();
    found_.clear();
    locked_.reset();
    setPhase(Closed);
}

void BackupOpener::stopDerivation() {
    if (stopDerivation_)
        stopDerivation_->store(true);
    // Only this object's share of the flag is let go. The running task holds its own and can still
    // read the true stored above.
    stopDerivation_.reset();
}

void BackupOpener::fail(const QString& message) {
    message_ = message;
    setPhase(Failed);
}

void BackupOpener::setPhase(Phase phase) {
    phase_ = phase;
    emit changed();
}

}  // namespace vibeloom::app
