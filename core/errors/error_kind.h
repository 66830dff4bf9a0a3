#pragma once
// What went wrong, in the few kinds a caller can act on: offer Retry, ask
// for the password again, point at the access help, suggest another file.
// The code says where a failure happened and the message what it was; the
// kind is what screens and the CLI branch on, never the words.

namespace vibeloom::inline errors {

enum class ErrorKind {
    notFound,          // no such file or folder, or nothing of the kind in it
    notADatabase,      // there, but not a Messages database (or not a backup)
    damaged,           // damaged or incomplete: it has to be copied again
    lockedOrBusy,      // another program holds it; the same read may work in a moment
    wrongPassword,     // the backup's password does not open it, or none was given
    permissionDenied,  // this user may not read it
    diskError,         // the system could not read it from its drive
    tooLarge,          // beyond any real history or answer: a value, the reading time, a reply
    network,           // the model gateway could not be reached or its answer not received
    modelAnswer,  // the gateway (or its unusable settings) said no, or answered in the wrong shape
    cancelled,    // stopped on request
    other,
};

}  // namespace vibeloom::inline errors
