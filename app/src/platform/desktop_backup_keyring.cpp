/*
 * Stores, reads and deletes backup keys in the desktop keyring through QtKeychain, with one entry
 * per backup folder under a shared service name. Each operation builds a job, names the folder as
 * its entry and passes it to a common step that starts it; the answer comes later through the
 * caller's callback. An empty error string means that nothing failed, and any other is wording
 * that describes the failure.
 */
#include <openssl/crypto.h>
#include <qt6keychain/keychain.h>
#include <QObject>
#include <QPointer>

#include "backup/backup_keyring.h"

namespace vibeloom::app {
namespace {

// Entries are found by this name, so changing it would leave keys already stored out of reach.
const QString kService = QStringLiteral("Vibeloom iPhone backup keys");

// QtKeychain says "Unknown error" when no keyring service answers at all,
// which is the usual case on a desktop without one.
QString describeFailure(const QKeychain::Job& job) {
    const QString reason = job.errorString().trimmed();
    const bool informative = !reason.isEmpty() && reason != QStringLiteral("Unknown error");
    // A missing or "Unknown error" text counts as no service whatever the error code; a useful
    // text is kept, in brackets when there is no backend and after "refused" otherwise.
    if (job.error() == QKeychain::NoBackendAvailable || job.error() == QKeychain::NotImplemented ||
        !informative) {
        return informative ? QStringLiteral("no desktop keyring service is running (") + reason +
                                 QStringLiteral(")")
                           : QStringLiteral("no desktop keyring service is running");
    }
    return QStringLiteral("the desktop keyring refused: ") + reason;
}

// Jobs belong to this object, so none outlives the keyring (nor calls back
// into what owns it).
class DesktopBackupKeyring : public QObject, public BackupKeyring {
  public:
    // The key's bytes are copied before this returns, so the caller's key need not live until done
    // is called.
    void store(const QString& backupFolder, const backup::SecretBytes& key, Done done) override {
        auto* job = new QKeychain::WritePasswordJob(kService, this);
        job->setKey(backupFolder);
        {
            QByteArray bytes(reinterpret_cast<const char*>(key.data()),
                             static_cast<qsizetype>(key.size()));
            job->setBinaryData(bytes);
            // Our copy only; the job's own goes with the job.
            OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
        }
        run(job, [done](const QKeychain::Job& finished) {
            done(finished.error() == QKeychain::NoError ? QString() : describeFailure(finished));
        });
    }

    // Three answers are possible: a key with no error, no key with no error when the folder has no
    // entry, and no key with a message on failure.
    void load(const QString& backupFolder, Loaded loaded) override {
        auto* job = new QKeychain::ReadPasswordJob(kService, this);
        job->setKey(backupFolder);
        // The job is captured as well because binaryData() belongs to the read job, not to the
        // base type the handler receives.
        run(job, [loaded, job](const QKeychain::Job& finished) {
            // Tested before the general error check, which would otherwise report a missing entry
            // as a failure.
            if (finished.error() == QKeychain::EntryNotFound)
                return loaded(nullptr, QString());
            if (finished.error() != QKeychain::NoError)
                return loaded(nullptr, describeFailure(finished));
            QByteArray bytes = job->binaryData();
            auto key = std::make_shared<backup::SecretBytes>(
                reinterpret_cast<const unsigned char*>(bytes.constData()),
                static_cast<size_t>(bytes.size()));
            OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
            loaded(std::move(key), QString());
        });
    }

    void forget(const QString& backupFolder, Done done) override {
        auto* job = new QKeychain::DeletePasswordJob(kService, this);
        job->setKey(backupFolder);
        run(job, [done](const QKeychain::Job& finished) {
            // An entry that was not there is as good as deleted, so forgetting a folder twice
            // succeeds both times.
            const bool gone = finished.error() == QKeychain::NoError ||
                              finished.error() == QKeychain::EntryNotFound;
            done(gone ? QString() : describeFailure(finished));
        });
    }

  private:
    template <typename Finish>
    void run(QKeychain::Job* job, Finish finish) {
        // Never the plain-text file QtKeychain falls back to when asked.
        job->setInsecureFallback(false);
        // The job deletes itself after finishing, so callers of run() must not delete it or keep
        // the pointer.
        job->setAutoDelete(true);
        // Connected before start() so that the finish cannot be missed.
        QObject::connect(job, &QKeychain::Job::finished, this,
                         [finish](QKeychain::Job* finished) { finish(*finished); });
        job->start();
    }
};

}  // namespace

// The caller owns the keyring; destroying it early means that callbacks still pending are never
// called.
std::unique_ptr<BackupKeyring> desktopBackupKeyring() {
    return std::make_unique<DesktopBackupKeyring>();
}

}  // namespace vibeloom::app
