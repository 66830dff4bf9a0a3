#pragma once
// The state of RequestPreviewSheet: the exact request texts a feature would
// send, where they would go and how long they are. Built on the utility pool;
// sends nothing.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <cstdint>

#include "personality/request_preview.h"

namespace vibeloom::app {

class AppContext;

class RequestPreviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The property type must be complete where moc compiles it.
    Q_MOC_INCLUDE("shell/app_context.h")
    Q_PROPERTY(
        vibeloom::app::AppContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY previewChanged)
    Q_PROPERTY(QString error READ error NOTIFY previewChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY previewChanged)
    // [{title, text, charactersText "1,234 characters"}], in sending order.
    Q_PROPERTY(QVariantList requests READ requests NOTIFY previewChanged)
    // The same as rows for a list view, so a long prompt is laid out only
    // where it is on screen: {kind "title", request, title, charactersText}
    // before each request, then {kind "text", text} pieces that join to it.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY previewChanged)
    // Why nothing would be sent; empty when there are requests.
    Q_PROPERTY(QString nothingSent READ nothingSent NOTIFY previewChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY previewChanged)
    // The gateway host and route, or where to set the endpoint when none is usable.
    Q_PROPERTY(QString destination READ destination NOTIFY previewChanged)
    Q_PROPERTY(bool gatewayReady READ gatewayReady NOTIFY previewChanged)

  public:
    explicit RequestPreviewModel(QObject* parent = nullptr);

    AppContext* context() const { return context_; }
    void setContext(AppContext* context);

    bool loading() const { return loading_; }
    QString error() const { return error_; }
    bool hasError() const { return !error_.isNull(); }
    QVariantList requests() const { return requests_; }
    QVariantList rows() const { return rows_; }
    QString nothingSent() const { return nothingSent_; }
    QString summary() const { return summary_; }
    QString destination() const { return destination_; }
    bool gatewayReady() const { return gatewayReady_; }

    // The descriptor prompts of the chat's profiles.
    Q_INVOKABLE void previewProfiles(qint64 chatId);
    // The life-analysis prompt.
    Q_INVOKABLE void previewLifeAnalysis();
    // Puts one request's whole text on the clipboard.
    Q_INVOKABLE void copyRequest(int index) const;

  signals:
    void contextChanged();
    void previewChanged();

  private:
    template <typename Build>
    void build(Build buildPreview);
    void show(const RequestPreview& preview);

    QPointer<AppContext> context_;
    uint64_t generation_ = 0;
    bool loading_ = false;
    QString error_;
    QVariantList requests_;
    QVariantList rows_;
    QString nothingSent_;
    QString summary_;
    QString destination_;
    bool gatewayReady_ = false;
};

}  // namespace vibeloom::app
