#pragma once
// Termination requests (the session ending, Ctrl+C, the terminal closing)
// quit the app through its event loop like closing its window, so what the
// app removes when it quits (story pack folders) goes then too.
class QCoreApplication;

namespace vibeloom::app {

// Call first in main, before any thread starts: the requests are held back
// in every thread, to be read on the UI thread instead.
void holdQuitSignals();

// Reads the held requests on the event loop; each one quits the application.
void quitOnSignals(QCoreApplication& app);

// For a child process between fork and exec (async-signal-safe): programs
// the app starts get the requests as usual.
void releaseQuitSignalsInChild();

}  // namespace vibeloom::app
