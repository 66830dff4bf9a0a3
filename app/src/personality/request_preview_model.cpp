/*
 * Turns a RequestPreview into the lists and texts the sheet binds to. Both entry points go through
 * build(), which clears the old preview, gathers the new one on the utility pool and lets show()
 * fill the fields back on this object. A generation number lets only the latest build deliver.
 */
#include "personality/request_preview_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include "contacts/contact_name_cache.h"
#include "personality/gateway_setup.h"
#include "personality/text_pieces.h"
#include "shell/app_context.h"
#include "shell/background_task.h"
#include "shell/section_state.h"

namespace vibeloom::app {
namespace {

// Counts code points, not UTF-16 units: an emoji stored as a surrogate pair counts as 1, not 2.
qsizetype characterCount(const QString& text) {
    return text.toUcs4().size();
}

QString charactersText(qsizetype count) {
    return QLocale().toString(count) +
           (count == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
}

// The length is passed on because a string_view need not end in a null character.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

}  // namespace

RequestPreviewModel::RequestPreviewModel(QObject* parent) : QObject(parent) {}

void RequestPreviewModel::setContext(AppContext* context) {
    if (context_ == context)
        return;
    context_ = context;
    emit contextChanged();
}

void RequestPreviewModel::previewProfiles(qint64 chatId) {
    build([chatId](const DisplayNames& names, const MessagesSource& database) {
        return profilesRequestPreview(chatId, names, database);
    });
}

void RequestPreviewModel::previewLifeAnalysis() {
    build([](const DisplayNames& names, const MessagesSource& database) {
        return lifeAnalysisRequestPreview(names, database);
    });
}

// The template can live in this source file because its only callers, the two preview methods, are
// here too.
template <typename Build>
void RequestPreviewModel::build(Build buildPreview) {
    if (!context_)
        return;
    // Raised on each build, so when a second preview is asked for before the first is done, the
    // first result is ignored.
    const uint64_t generation = ++generation_;
    loading_ = true;
    // Must be a null string, not just an empty one: hasError() tests isNull().
    error_ = QString();
    requests_.clear();
    rows_.clear();
    nothingSent_.clear();
    summary_.clear();
    emit previewChanged();
    const auto database = context_->database()->source();
    runInBackground(
        context_->pools().utility(), this,
        [buildPreview, database] {
            return buildPreview(ContactNameCache::shared().snapshot(), database);
        },
        [this, generation](const Outcome<RequestPreview>& outcome) {
            if (generation != generation_)
                return;
            loading_ = false;
            if (outcome.value) {
                show(*outcome.value);
            } else {
                error_ = failureShown(outcome.error);
            }
            emit previewChanged();
        });
}

// Appends to requests_ and rows_, so it relies on build() having cleared them.
void RequestPreviewModel::show(const RequestPreview& preview) {
    qsizetype total = 0;
    for (const PreviewRequest& request : preview.requests) {
        const QString prompt = QString::fromStdString(request.text);
        const qsizetype count = characterCount(prompt);
        total += count;
        const QString title = QString::fromStdString(request.title);
        // The size is read before this request is appended below, so it is the request's own
        // index: 0 for the first, and the number copyRequest() expects.
        rows_.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("title")},
                                 {QStringLiteral("request"), requests_.size()},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("displayTitle"), isolateRightToLeftRuns(title)},
                                 {QStringLiteral("charactersText"), charactersText(count)}});
        // Each piece is kept twice: unchanged as text, and with direction marks as displayText, so
        // the marks stay out of the prompt itself.
        for (const QString& piece : textPieces(prompt))
            rows_.append(
                QVariantMap{{QStringLiteral("kind"), QStringLiteral("text")},
                            {QStringLiteral("text"), piece},
                            {QStringLiteral("displayText"), isolateRightToLeftRuns(piece)}});
        requests_.append(QVariantMap{{QStringLiteral("title"), title},
                                     {QStringLiteral("text"), prompt},
                                     {QStringLiteral("charactersText"), charactersText(count)}});
    }
    nothingSent_ = QString::fromStdString(preview.nothingSent);
    const qsizetype requestCount = requests_.size();
    if (requestCount > 0) {
        // Two requests of 1,000 and 234 characters give "2 requests · 1,234 characters in all" in
        // an English locale.
        summary_ = QStringLiteral("%1 · %2 in all")
                       .arg(requestCount == 1 ? QStringLiteral("1 request")
                                              : QStringLiteral("%1 requests").arg(requestCount),
                            charactersText(total));
    }

    const DeploymentSettings& settings = deploymentSettings();
    const std::optional<QString> problem = gatewaySetupProblem(settings);
    // Says only that the settings are usable; no connection is tried.
    gatewayReady_ = !problem;
    const QString route =
        QStringLiteral("route \"%1\", model %2").arg(text(preview.route), text(preview.model));
    // The problem text is joined on with +, so a percent sign in it cannot be taken for a
    // placeholder.
    destination_ =
        problem ? *problem + QStringLiteral(". Until then nothing can be sent (") + route +
                      QStringLiteral(").")
                : QStringLiteral("Goes to %1 (%2).").arg(gatewayHost(settings.gateway), route);
}

void RequestPreviewModel::copyRequest(int index) const {
    // The index comes from QML and may no longer fit after a rebuild; such a call does nothing.
    if (index < 0 || index >= requests_.size())
        return;
    // The cast yields null when the application object is not a GUI one, and then there is no
    // clipboard to use.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(
            requests_.at(index).toMap().value(QStringLiteral("text")).toString());
}

}  // namespace vibeloom::app
