#pragma once
// How the share sheet hands a built pack to the Linux desktop: the pack
// folder in the file manager, the file list on the clipboard, or a new
// e-mail with the files attached. Programs are started with argument lists,
// never through a shell, so no chat title in a file name can become a command.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMimeData;

namespace vibeloom::app {

// Called on the UI thread when a started program ends in failure, with its
// last line on standard error (or its exit status when it wrote none).
using ProcessFailure = std::function<void(const QString& reason)>;

// Starts a program; false when it could not be started. The program outlives
// the caller; onFailure is called later if it fails (xdg-open without a
// handler for the folder, xdg-email without a mail program).
using ProcessLauncher =
    std::function<bool(const QString& program, const QStringList& arguments, ProcessFailure onFailure)>;

ProcessLauncher watchedProcessLauncher();

// Whether a program of that name is on PATH.
bool isOnPath(const QString& program);

// "--attach F1 --attach F2 …" for xdg-email.
QStringList emailAttachmentArguments(const QStringList& files);

// The folder the first file is in; empty without files.
QString packFolderOf(const QStringList& files);

// The files as text/uri-list and as plain text, one path a line.
std::unique_ptr<QMimeData> fileListMimeData(const QStringList& files);

}  // namespace vibeloom::app
