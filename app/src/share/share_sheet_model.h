#pragma once
// The state of ShareSheet: waits until the payload's statistics are complete
// (or the advanced ones are no longer waited for), builds the story pack once,
// keeps the pages as their encoded PNGs (a decoded page is 8 MB, its PNG a
// fraction of that), and saves or shares the written files.
// Every trigger runs on the UI thread as a queued attempt.
#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/desktop_launch.h"
#include "share/pack_sharing.h"
#include "share/share_pack_payload_value.h"
#include "share/story_pack_build.h"
#include "share/story_plan_value.h"

namespace vibeloom::app {

class ShareSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vibeloom::app::SharePackPayloadValue payload READ payload WRITE setPayload NOTIFY
                   payloadChanged)
    // Pages planned already (the year pack): drawn instead of the payload's,
    // with nothing to wait for.
    Q_PROPERTY(vibeloom::app::StoryPlanValue plannedPages READ plannedPages WRITE setPlannedPages
                   NOTIFY payloadChanged)
    Q_PROPERTY(bool hasBaseStats READ hasBaseStats NOTIFY payloadChanged)
    Q_PROPERTY(bool isReadyToRender READ isReadyToRender NOTIFY stateChanged)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(bool hasProgressText READ hasProgressText NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY stateChanged)
    Q_PROPERTY(bool hasLastError READ hasLastError NOTIFY stateChanged)
    // The technical text behind lastError when lastError explains it in plain words.
    Q_PROPERTY(QString lastErrorDetail READ lastErrorDetail NOTIFY stateChanged)
    Q_PROPERTY(QList<QUrl> renderedURLs READ renderedURLs NOTIFY stateChanged)
    Q_PROPERTY(int previewCount READ previewCount NOTIFY stateChanged)
    Q_PROPERTY(int selectedPage READ selectedPage WRITE setSelectedPage NOTIFY selectedPageChanged)
    Q_PROPERTY(QString pageText READ pageText NOTIFY selectedPageChanged)
    Q_PROPERTY(QString pageDescription READ pageDescription NOTIFY selectedPageChanged)
    Q_PROPERTY(bool didStartTimeout READ didStartTimeout NOTIFY stateChanged)
    Q_PROPERTY(bool advancedTimeoutFired READ advancedTimeoutFired NOTIFY stateChanged)
    Q_PROPERTY(bool canShare READ canShare NOTIFY stateChanged)
    Q_PROPERTY(bool showsPages READ showsPages NOTIFY stateChanged)
    // Something is still on its way: not for a period without messages, nor
    // after a failed build (until the next trigger).
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY stateChanged)
    Q_PROPERTY(QString previewPlaceholderText READ previewPlaceholderText NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString shareButtonText READ shareButtonText NOTIFY payloadChanged)
    Q_PROPERTY(bool canAttachToEmail READ canAttachToEmail CONSTANT)
    Q_PROPERTY(QUrl defaultSaveFolder READ defaultSaveFolder CONSTANT)

  public:
    // Collecting: not ready. Starting: ready, no build has run yet (or the
    // built files could not be previewed). Failed: the last build failed.
    enum class Phase { Collecting, Starting, Building, Failed, Built };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds kAdvancedTimeout{10000};

    explicit ShareSheetModel(QObject* parent = nullptr);
    ~ShareSheetModel() override;

    // Where builds come from; the default renders real pages.
    void setBuilder(StoryPackBuilder builder) { builder_ = std::move(builder); }
    void setPlanBuilder(StoryPlanBuilder builder) { planBuilder_ = std::move(builder); }
    void setProcessLauncher(ProcessLauncher launcher) { launcher_ = std::move(launcher); }
    void setAdvancedTimeout(std::chrono::milliseconds timeout) {
        advancedTimer_.setInterval(timeout);
    }

    SharePackPayloadValue payload() const { return SharePackPayloadValue(payload_); }
    void setPayload(const SharePackPayloadValue& value);
    void setPayload(const SharePackPayload& payload) { setPayload(SharePackPayloadValue(payload)); }
    StoryPlanValue plannedPages() const { return StoryPlanValue(plan_); }
    void setPlannedPages(const StoryPlanValue& value);

    bool hasBaseStats() const;
    bool isReadyToRender() const;
    bool isExporting() const { return isExporting_; }
    QString progressText() const { return progressText_; }
    bool hasProgressText() const { return !progressText_.isNull(); }
    QString lastError() const { return lastError_; }
    bool hasLastError() const { return !lastError_.isNull(); }
    QString lastErrorDetail() const { return lastErrorDetail_; }
    // The written files in page order.
    QList<QUrl> renderedURLs() const;
    const QStringList& renderedPaths() const { return renderedPaths_; }
    int previewCount() const { return static_cast<int>(previewPages_.size()); }
    // The page decoded and scaled to `pixels` (its aspect ratio kept within
    // them); nothing of it is kept here. Null for a page out of range.
    QImage previewImage(int page, QSize pixels) const;
    // Identifies the built pages: a cached decode of another build is stale.
    const void* previewIdentity(int page) const;
    int selectedPage() const { return selectedPage_; }
    void setSelectedPage(int page);
    QString pageText() const;
    // What a screen reader says of the shown page: "Page 2 of 8, Advanced".
    QString pageDescription() const;
    bool didStartTimeout() const { return didStartTimeout_; }
    bool advancedTimeoutFired() const { return advancedTimeoutFired_; }
    bool canShare() const;
    bool showsPages() const;
    bool showsSpinner() const;
    QString previewPlaceholderText() const;
    QString statusText() const;
    Phase phase() const;
    QString shareButtonText() const;
    bool canAttachToEmail() const { return canAttachToEmail_; }
    // Where the folder chooser starts: the Pictures folder, else home.
    QUrl defaultSaveFolder() const;

    // The sheet was shown: starts the advanced-stats timer once, then tries to build.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void showPreviousPage();
    Q_INVOKABLE void showNextPage();
    // The built files' names that folder already holds, which a save would replace.
    Q_INVOKABLE QStringList namesAlreadyIn(const QVariant& folder) const;
    // Copies the built files into folder (a local file URL or path).
    Q_INVOKABLE void saveTo(const QVariant& folder);
    Q_INVOKABLE void openPackFolder();
    Q_INVOKABLE void copyFilePaths();
    Q_INVOKABLE void attachToEmail();

  public slots:
    void generateIfNeeded();

  signals:
    void payloadChanged();
    void stateChanged();
    void selectedPageChanged();

  private:
    bool isEmptyPeriod() const;
    void scheduleGenerate();
    void fireAdvancedTimeout();
    void startBuild();
    void showProgress(const QString& text);
    void decodePreviews(const QStringList& files);
    void finishBuild(const QStringList& files, std::vector<QByteArray> previews);
    void failBuild(const QString& message);
    void setLastError(const QString& text, const QString& detail = QString());
    void clearLastError();
    // The pack folder holds member names: it goes when the app quits, even
    // with the sheet open or a build running.
    void discardPack();
    void launch(const DesktopCommand& command, const QString& failurePrefix);

    SharePackPayload payload_;
    bool hasPayload_ = false;
    std::vector<StoryPage> plan_;
    bool isExporting_ = false;
    QString progressText_;
    QString lastError_;
    QString lastErrorDetail_;
    QString savedFolder_;  // where the last save put the pages
    QStringList renderedPaths_;
    std::vector<QByteArray> previewPages_;
    int selectedPage_ = 0;
    bool didStartTimeout_ = false;
    bool advancedTimeoutFired_ = false;
    bool canAttachToEmail_ = false;
    StoryPackBuilder builder_;
    StoryPlanBuilder planBuilder_;
    ProcessLauncher launcher_;
    std::unique_ptr<StoryPackBuild> build_;
    bool buildRunning_ = false;  // started, and neither succeeded nor failed yet
    QTimer advancedTimer_;
    // Last, so it is destroyed first: a running decode finishes before the rest goes.
    QThreadPool decodePool_;
};

}  // namespace vibeloom::app
