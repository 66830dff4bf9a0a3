#pragma once
// Save of the share sheet: copies a built pack's files into a folder the
// user chose, each under its own name.
#include <QString>
#include <QStringList>

namespace vibeloom::app {

// Copies the files in order, each replacing an existing file or symlink of
// the same name as a whole (a symlink's target is never written) and never
// removing a folder in the way. Stops at the first failure and returns its
// text; files copied before it stay. Returns a null string on success.
QString savePackFiles(const QStringList& files, const QString& folder);

}  // namespace vibeloom::app
