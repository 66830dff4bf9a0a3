/*
 * Helps hand a list of files to other programs, as attachment arguments, as the folder they lie in
 * or as mime data, and starts programs detached so that they can outlive the app.
 */
#include "pack_sharing.h"

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vibeloom::app {

ProcessLauncher detachedProcessLauncher() {
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

bool isOnPath(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Each file gets its own flag: a.zip and b.zip become --attach a.zip --attach b.zip.
QStringList emailAttachmentArguments(const QStringList& files) {
    QStringList arguments;
    for (const QString& file : files) arguments << QStringLiteral("--attach") << file;
    return arguments;
}

// Only the first file is looked at, so the files are expected to share one folder.
QString packFolderOf(const QStringList& files) {
    if (files.isEmpty()) return {};
    return QFileInfo(files.first()).absolutePath();
}

std::unique_ptr<QMimeData> fileListMimeData(const QStringList& files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    // The paths as plain text too, one per line, for targets that take no URLs.
    data->setText(files.join(QLatin1Char('\n')));
    return data;
}

}  // namespace vibeloom::app
