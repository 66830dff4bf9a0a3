#pragma once
// How the share sheet hands a built pack to the desktop: the pack folder in
// the file manager, the file list on the clipboard, or a new e-mail with the
// files attached (the programs: platform/desktop_launch.h). Programs are
// started with argument lists, never through a shell, so no chat title in a
// file name can become a command.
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
// the caller; onFailure is called later if it fails (a file manager
// without a handler for the folder, no mail program).
using ProcessLauncher = std::function<bool(const QString& program, const QStringList& arguments,
                                           ProcessFailure onFailure)>;

ProcessLauncher watchedProcessLauncher();

// The folder the first file is in; empty without files.
QString packFolderOf(const QStringList& files);

// The files as text/uri-list and as plain text, one path a line.
std::unique_ptr<QMimeData> fileListMimeData(const QStringList& files);

}  // namespace vibeloom::app
