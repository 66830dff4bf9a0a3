#pragma once
// What one section of a screen shows: still loading, a failure, or its value.
#include <QString>
#include <utility>

#include "shell/background_task.h"

namespace vibeloom::app {

// Never null, so that a failure without a description is still a failure.
inline QString failureShown(const QString& error) {
    return error.isNull() ? QStringLiteral("") : error;
}

template <typename T>
class SectionState {
  public:
    explicit SectionState(T empty = T(), bool loading = true)
        : empty_(empty), value_(std::move(empty)), loading_(loading) {}

    bool loading() const { return loading_; }
    const QString& error() const { return error_; }
    bool hasError() const { return !error_.isNull(); }
    // What the failure is, for what the section offers with it (a Retry).
    ErrorKind errorKind() const { return errorKind_; }
    const T& value() const { return value_; }

    // The empty value, no failure, loading.
    void reset() {
        value_ = empty_;
        clearError();
        loading_ = true;
    }
    void setValue(T value) { value_ = std::move(value); }
    void setError(const QString& error, ErrorKind kind = ErrorKind::other) {
        error_ = failureShown(error);
        errorKind_ = kind;
    }
    void clearError() {
        error_ = QString();
        errorKind_ = ErrorKind::other;
    }
    void startLoading() { loading_ = true; }
    void stopLoading() { loading_ = false; }
    // The value or the failure of a task, which ends the loading.
    void finish(const Outcome<T>& outcome) {
        if (outcome.value)
            setValue(*outcome.value);
        else
            setError(outcome.error, outcome.errorKind);
        stopLoading();
    }

  private:
    T empty_;
    T value_;
    QString error_;
    ErrorKind errorKind_ = ErrorKind::other;
    bool loading_;
};

}  // namespace vibeloom::app
