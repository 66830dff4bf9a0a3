#pragma once
// Runs a core call on a pool and hands its outcome back to the UI thread
// with a queued call. The hand-back is dropped when the receiver (a screen's
// state object) has been destroyed in the meantime.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <optional>
#include <utility>

#include "errors/error.h"

namespace vibeloom::app {

template <typename T>
struct Outcome {
    std::optional<T> value;
    QString error;                           // the description screens show when value is absent
    ErrorKind errorKind = ErrorKind::other;  // what a screen may offer for it
};

// Calls work(), turning any exception into its description and kind.
template <typename Work>
auto attempt(Work&& work) -> Outcome<decltype(work())> {
    try {
        return {work(), {}};
    } catch (const Error& e) {
        return {std::nullopt, QString::fromUtf8(e.what()), e.kind()};
    } catch (const std::exception& e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    } catch (...) {
        return {std::nullopt, QStringLiteral("Unknown error")};
    }
}

// work runs on `pool` and returns Outcome<T>; deliver(Outcome<T>) runs on the
// UI thread only while `receiver` still exists.
template <typename Work, typename Deliver>
void runInBackground(QThreadPool& pool, QObject* receiver, Work work, Deliver deliver) {
    QPointer<QObject> guard(receiver);
    pool.start([guard, work, deliver]() {
        auto outcome = attempt(work);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, deliver, outcome]() {
                if (guard)
                    deliver(outcome);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace vibeloom::app
