#pragma once
// The desktop's programs that take over a built story pack: the file
// manager showing a folder, a mail program with files attached. Each is a
// program with its argument list (never a shell command line), started by
// the share sheet's launcher; the programs themselves are named in one file
// per platform.
#include <QString>
#include <QStringList>

namespace vibeloom::app {

struct DesktopCommand {
    QString program;
    QStringList arguments;
};

// Shows the folder in the desktop's file manager.
DesktopCommand showFolderCommand(const QString& folder);

// Starts a new e-mail with the files attached.
DesktopCommand emailWithAttachmentsCommand(const QStringList& files);

// Whether the desktop has the program emailWithAttachmentsCommand names.
bool canStartEmailWithAttachments();

}  // namespace vibeloom::app
