/*
 * Starts desktop programs for the share sheet and packages file lists for the clipboard. The
 * launcher reports a program that does not start by returning false, and one that fails later
 * through onFailure. A started process is deleted after it finishes, once failureReason has read
 * its standard error.
 */
#include "share/pack_sharing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include "platform/quit_signals.h"

namespace vibeloom::app {

namespace {

QString failureReason(QProcess& process) {
    // A final newline leaves an empty piece after the split, so the search runs backwards past
    // blank pieces. A program that wrote nothing gets a reason made from how it ended.
    const QList<QByteArray> lines = process.readAllStandardError().split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = QString::fromLocal8Bit(*line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return process.program() + QStringLiteral(" crashed");
    return process.program() + QStringLiteral(" ended with status ") +
           QString::number(process.exitCode());
}

}  // namespace

ProcessLauncher watchedProcessLauncher() {
    return [](const QString& program, const QStringList& arguments, ProcessFailure onFailure) {
        // Owned by the application, not the sheet: closing the sheet must not
        // end a file manager or mail program that is still starting.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(program);
        process->setArguments(arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        // Standard error keeps its pipe, because failureReason reads it when the program ends.
        process->setStandardOutputFile(QProcess::nullDevice());
        // The app holds back termination requests; a file manager must not.
        process->setChildProcessModifier(&releaseQuitSignalsInChild);
        process->start();
        // Blocks until the program runs or fails to start. Nothing is connected to the process
        // yet, so it can be deleted directly and onFailure stays uncalled.
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        QObject::connect(process, &QProcess::finished, process,
                         [process, onFailure](int exitCode, QProcess::ExitStatus status) {
                             if ((status != QProcess::NormalExit || exitCode != 0) && onFailure)
                                 onFailure(failureReason(*process));
                             // This runs inside the process's own signal, so the deletion has to
                             // wait for the event loop.
                             process->deleteLater();
                         });
        return true;
    };
}

QString packFolderOf(const QStringList& files) {
    if (files.isEmpty())
        return {};
    return QFileInfo(files.first()).absolutePath();
}

std::unique_ptr<QMimeData> fileListMimeData(const QStringList& files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    data->setText(files.join(QLatin1Char('\n')));
    return data;
}

}  // namespace vibeloom::app
