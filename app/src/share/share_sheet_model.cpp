/*
 * Turns a chat's stats or a planned list of pages into a story pack in the background, then offers
 * it for paging, saving and sharing. New input, the sheet appearing and the advanced timeout lead
 * through scheduleGenerate to generateIfNeeded, which starts a build once the input is ready. A
 * successful build goes on to decodePreviews and finishBuild; an error in either step ends in
 * failBuild. isExporting_ spans both steps and holds off a second build, while buildRunning_
 * covers the build alone. The phase, texts and button states are derived from this shared state.
 */
#include "share/share_sheet_model.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "share/pack_saving.h"
#include "share/story_pack_render_build.h"
#include "shell/background_task.h"
#include "shell/database_location.h"
#include "shell/error_explanation.h"
#include "shell/section_state.h"
#include "storypack/story_pack_config.h"
#include "storypack/story_pack_readiness.h"

namespace vibeloom::app {
namespace {

// The page's part of its file name: cover, advanced, then the kinds in pack order.
QString pageName(int page) {
    if (page == 0)
        return QStringLiteral("Cover");
    if (page == 1)
        return QStringLiteral("Advanced");
    // Two fixed pages come first, so page 2 is kinds[0]. A page past the last kind gets an empty
    // name, which pageDescription leaves out.
    const auto kind = static_cast<size_t>(page - 2);
    if (kind >= storypack::kinds.size())
        return {};
    const std::string_view label = reaction_kind::label(storypack::kinds[kind]);
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// A page that cannot be previewed fails the whole build: a pack whose pages
// the user cannot see must not wait on "Generating story pack…" for ever.
// Each page is decoded once here as the proof, one at a time, and only its
// PNG bytes are kept.
std::vector<QByteArray> readPreviewPages(const QStringList& files) {
    std::vector<QByteArray> pages;
    for (qsizetype page = 0; page < files.size(); ++page) {
        QFile file(files[page]);
        QByteArray bytes;
        QString problem;
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            if (reader.read().isNull())
                problem = reader.errorString();
        } else {
            problem = file.errorString();
        }
        if (!problem.isNull()) {
            // The exception ends the loop at the first bad page and comes back to decodePreviews
            // as the outcome's error. Pages count from 1 in the text, so a bad second file is
            // reported as page 2.
            throw std::runtime_error(QStringLiteral("Couldn’t preview page %1: %2")
                                         .arg(page + 1)
                                         .arg(problem)
                                         .toStdString());
        }
        pages.push_back(std::move(bytes));
    }
    return pages;
}

QString localPath(const QVariant& folder) {
    const QUrl url = folder.toUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    return folder.toString();
}

}  // namespace

ShareSheetModel::ShareSheetModel(QObject* parent)
    : QObject(parent),
      canAttachToEmail_(canStartEmailWithAttachments()),
      builder_(storyPackRenderBuilder()),
      planBuilder_(storyPlanRenderBuilder()),
      launcher_(watchedProcessLauncher()) {
    advancedTimer_.setSingleShot(true);
    advancedTimer_.setInterval(kAdvancedTimeout);
    connect(&advancedTimer_, &QTimer::timeout, this, &ShareSheetModel::fireAdvancedTimeout);
    // With one thread, decode jobs run one after another, which limits how many full-size pages
    // are in memory at once.
    decodePool_.setMaxThreadCount(1);
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &ShareSheetModel::discardPack);
    }
}

ShareSheetModel::~ShareSheetModel() {
    // A closed sheet never cancels its build: the build finishes on its own
    // and then goes away with its folder, and its outcome has no effect. A
    // build that has already ended (its previews still decoding) goes with
    // the sheet, and its folder with it.
    if (build_ && buildRunning_) {
        StoryPackBuild* orphan = build_.release();
        // Disconnecting comes first so that no signal reaches a sheet being destroyed. From here
        // the orphan deletes itself on success or failure, and the quit connection covers an
        // application that ends before the build does.
        orphan->disconnect(this);
        connect(orphan, &StoryPackBuild::succeeded, orphan, &QObject::deleteLater);
        connect(orphan, &StoryPackBuild::failed, orphan, &QObject::deleteLater);
        if (QCoreApplication::instance()) {
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, orphan,
                    &QObject::deleteLater);
        }
    }
}

void ShareSheetModel::discardPack() {
    // Deletes the build, and its pack folder goes with it.
    build_.reset();
    buildRunning_ = false;
}

void ShareSheetModel::setPayload(const SharePackPayloadValue& value) {
    const SharePackPayload& next = value.payload();
    // Has to be read before payload_ is replaced, as the comparison at the end needs the old
    // answer.
    const bool hadBaseStats = hasBaseStats();
    // A change in one of these four fields can call for a new attempt; other differences just
    // refresh what is shown.
    const bool changesTrigger =
        hasPayload_ &&
        (payload_.advancedStatsLoaded != next.advancedStatsLoaded ||
         payload_.totalMessages != next.totalMessages ||
         payload_.totalReactions != next.totalReactions || payload_.period != next.period);
    payload_ = next;
    const bool firstPayload = !hasPayload_;
    hasPayload_ = true;
    emit payloadChanged();
    emit stateChanged();
    // The first payload is stored without scheduling a build; that is left to appear, a later
    // change or the advanced timeout.
    if (!firstPayload && (changesTrigger || hadBaseStats != hasBaseStats()))
        scheduleGenerate();
}

void ShareSheetModel::setPlannedPages(const StoryPlanValue& value) {
    if (value.isEmpty() && plan_.empty())
        return;  // a chat's sheet
    plan_ = value.pages();
    emit payloadChanged();
    emit stateChanged();
    // appear sets this flag, so a plan handed over before the sheet appears waits for it.
    if (didStartTimeout_)
        scheduleGenerate();
}

bool ShareSheetModel::hasBaseStats() const {
    // A plan brings its own pages, so the chat's stats are not consulted when there is one.
    return !plan_.empty() || storypack::hasBaseStats(payload_, storypack::kinds);
}

bool ShareSheetModel::isReadyToRender() const {
    // The timeout flag is passed along so that readiness can take into account that the wait for
    // advanced stats is over.
    return !plan_.empty() ||
           storypack::isReadyToRender(payload_, storypack::kinds, advancedTimeoutFired_);
}

bool ShareSheetModel::isEmptyPeriod() const {
    return plan_.empty() && storypack::isEmptyPeriod(payload_, storypack::kinds);
}

void ShareSheetModel::setSelectedPage(int page) {
    // With 8 pages a request for 9 selects 7 and one for -1 selects 0, which the previous and next
    // steps rely on at the ends. Without pages the upper bound would be -1, so it is raised to 0
    // to keep the range valid.
    const int clamped = std::clamp(page, 0, std::max(previewCount() - 1, 0));
    if (clamped == selectedPage_)
        return;
    selectedPage_ = clamped;
    emit selectedPageChanged();
}

QString ShareSheetModel::pageText() const {
    return QStringLiteral("Page %1 of %2").arg(selectedPage_ + 1).arg(previewCount());
}

QString ShareSheetModel::pageDescription() const {
    if (previewCount() == 0)
        return {};
    const QString name = plan_.empty()
                             ? pageName(selectedPage_)
                             : QString::fromStdString(plan_.at(size_t(selectedPage_)).title);
    return name.isEmpty() ? pageText() : pageText() + QStringLiteral(", ") + name;
}

QList<QUrl> ShareSheetModel::renderedURLs() const {
    QList<QUrl> urls;
    for (const QString& path : renderedPaths_) urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// The requested size is a box to fit into, not the exact result: a page of 1000 by 2000 asked for
// at 300 by 300 comes back as 150 by 300. An unknown page, an empty size or unreadable bytes give
// a null image.
QImage ShareSheetModel::previewImage(int page, QSize pixels) const {
    if (page < 0 || page >= previewCount() || pixels.isEmpty())
        return {};
    QByteArray bytes = previewPages_[static_cast<size_t>(page)];  // shared, not copied
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (!full.isValid())
        return {};
    // The PNG reader averages the page's rows into the smaller image as it
    // reads them: the 8 MB page is never decoded whole, and its text does not
    // alias as a page drawn straight into a few hundred pixels would.
    reader.setScaledSize(full.scaled(pixels, Qt::KeepAspectRatio));
    return reader.read();
}

const void* ShareSheetModel::previewIdentity(int page) const {
    if (page < 0 || page >= previewCount())
        return nullptr;
    // The address of the page's stored bytes stands for its identity. It holds only as long as
    // previewPages_ keeps those bytes, so it is for comparing, not for keeping.
    return previewPages_[static_cast<size_t>(page)].constData();
}

bool ShareSheetModel::canShare() const {
    return isReadyToRender() && !isExporting_ && !renderedPaths_.isEmpty();
}

bool ShareSheetModel::showsPages() const {
    return isReadyToRender() && !isExporting_ && !previewPages_.empty();
}

bool ShareSheetModel::showsSpinner() const {
    return !showsPages() && !isEmptyPeriod() && phase() != Phase::Failed;
}

namespace {
const QString kEmptyPeriod = QStringLiteral("No messages in this period.");
}

QString ShareSheetModel::previewPlaceholderText() const {
    if (isEmptyPeriod())
        return kEmptyPeriod;
    if (!isReadyToRender()) {
        return hasBaseStats() ? QStringLiteral("Still collecting advanced stats…")
                              : QStringLiteral("Still collecting stats…");
    }
    return hasProgressText() ? progressText_ : QStringLiteral("Rendering…");
}

// The checks follow the order in which a pack comes about and the first match wins, so a saved
// folder is mentioned only when previews exist and no export is under way.
QString ShareSheetModel::statusText() const {
    if (isEmptyPeriod())
        return kEmptyPeriod;
    if (!hasBaseStats())
        return QStringLiteral("Still collecting stats…");
    if (plan_.empty() && !payload_.advancedStatsLoaded && !advancedTimeoutFired_)
        return QStringLiteral("Still collecting advanced stats…");
    if (isExporting_ || previewPages_.empty())
        return QStringLiteral("Generating story pack…");
    if (!savedFolder_.isEmpty())
        return QStringLiteral("Saved %1 to %2.")
            .arg(renderedPaths_.size() == 1 ? QStringLiteral("1 page")
                                            : QStringLiteral("%1 pages").arg(renderedPaths_.size()),
                 savedFolder_);
    return QStringLiteral("Ready.");
}

ShareSheetModel::Phase ShareSheetModel::phase() const {
    if (!isReadyToRender())
        return Phase::Collecting;
    if (isExporting_)
        return Phase::Building;
    // Tested before the error because lastError_ also carries save and launch failures: a pack
    // whose saving failed is still Built, not Failed.
    if (!previewPages_.empty() && !renderedPaths_.isEmpty())
        return Phase::Built;
    if (hasLastError())
        return Phase::Failed;
    return Phase::Starting;
}

QString ShareSheetModel::shareButtonText() const {
    return QStringLiteral("Share Story Pack (%1 pages)")
        .arg(plan_.empty() ? storypack::pageCount(storypack::kinds.size())
                           : static_cast<int>(plan_.size()));
}

QUrl ShareSheetModel::defaultSaveFolder() const {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system can name a pictures folder that does not exist, in which case the home folder is
    // used.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}

void ShareSheetModel::appear() {
    // The timeout starts with the first appearance. Later calls leave the timer alone and just ask
    // for another build attempt.
    if (!didStartTimeout_) {
        didStartTimeout_ = true;
        advancedTimer_.start();
        emit stateChanged();
    }
    scheduleGenerate();
}

void ShareSheetModel::scheduleGenerate() {
    // The queued call runs after the current setter and its signals are done. Several requests may
    // pile up, but while a build is under way the later ones return at the isExporting_ check.
    QMetaObject::invokeMethod(this, &ShareSheetModel::generateIfNeeded, Qt::QueuedConnection);
}

void ShareSheetModel::fireAdvancedTimeout() {
    if (advancedTimeoutFired_)
        return;
    advancedTimeoutFired_ = true;
    emit stateChanged();
    scheduleGenerate();
}

void ShareSheetModel::generateIfNeeded() {
    // A failed build leaves both lists empty and isExporting_ false, so the next scheduled call
    // tries again.
    if (!isReadyToRender() || isExporting_)
        return;
    if (!previewPages_.empty() && !renderedPaths_.isEmpty())
        return;  // built once, for good
    startBuild();
}

void ShareSheetModel::startBuild() {
    // Set before the builder checks below, because failBuild ignores calls made while this is
    // false and their message would be lost.
    isExporting_ = true;
    lastError_ = QString();
    progressText_ = QStringLiteral("Preparing pages…");
    emit stateChanged();
    if (!builder_) {
        failBuild(QStringLiteral("Story pages cannot be drawn in this build."));
        return;
    }
    if (!plan_.empty() && !planBuilder_) {
        failBuild(QStringLiteral("Story pages cannot be drawn in this build."));
        return;
    }
    // Replacing build_ also deletes the build of an earlier failed attempt.
    build_ = plan_.empty() ? builder_(payload_) : planBuilder_(plan_);
    buildRunning_ = true;
    // Slots run in the order they were connected, so these two clear buildRunning_ before
    // decodePreviews or failBuild runs. The destructor then sees a build that has ended, even
    // while its previews are still decoding.
    connect(build_.get(), &StoryPackBuild::succeeded, this, [this] { buildRunning_ = false; });
    connect(build_.get(), &StoryPackBuild::failed, this, [this] { buildRunning_ = false; });
    connect(build_.get(), &StoryPackBuild::progress, this, &ShareSheetModel::showProgress);
    connect(build_.get(), &StoryPackBuild::succeeded, this, &ShareSheetModel::decodePreviews);
    connect(build_.get(), &StoryPackBuild::failed, this, &ShareSheetModel::failBuild);
    // Started after all connections are made, so that a signal sent during start is not missed.
    build_->start();
}

void ShareSheetModel::showProgress(const QString& text) {
    // Progress that arrives after the export has ended must not overwrite the final text.
    if (!isExporting_)
        return;
    progressText_ = text;
    emit stateChanged();
}

void ShareSheetModel::decodePreviews(const QStringList& files) {
    if (!isExporting_)
        return;
    // PNG decoding of eight full pages takes long enough to stall the sheet.
    runInBackground(
        decodePool_, this, [files] { return readPreviewPages(files); },
        [this, files](const Outcome<std::vector<QByteArray>>& outcome) {
            if (!outcome.value) {
                failBuild(outcome.error);
                return;
            }
            finishBuild(files, *outcome.value);
        });
}

void ShareSheetModel::finishBuild(const QStringList& files, std::vector<QByteArray> previews) {
    isExporting_ = false;
    progressText_ = QStringLiteral("Ready.");
    // Both lists are filled together: generateIfNeeded and phase treat a pack as built only when
    // neither is empty.
    renderedPaths_ = files;
    previewPages_ = std::move(previews);
    selectedPage_ = 0;
    emit stateChanged();
    // Sent even if the index was 0 before, because the text built from it changes with the page
    // count: Page 1 of 0 becomes Page 1 of 8.
    emit selectedPageChanged();
}

void ShareSheetModel::failBuild(const QString& message) {
    if (!isExporting_)
        return;
    isExporting_ = false;
    // The pack lists are not touched, so phase turns to Failed when no earlier pack is there.
    lastError_ = failureShown(message);
    emit stateChanged();
}

void ShareSheetModel::setLastError(const QString& text, const QString& detail) {
    lastError_ = text;
    lastErrorDetail_ = detail;
    emit stateChanged();
}

void ShareSheetModel::clearLastError() {
    // Without an error there is nothing to clear, and returning here spares the views a needless
    // stateChanged.
    if (lastError_.isNull() && lastErrorDetail_.isEmpty())
        return;
    setLastError(QString());
}

void ShareSheetModel::showPreviousPage() {
    setSelectedPage(selectedPage_ - 1);
}

void ShareSheetModel::showNextPage() {
    setSelectedPage(selectedPage_ + 1);
}

QStringList ShareSheetModel::namesAlreadyIn(const QVariant& folder) const {
    const QString path = localPath(folder);
    QStringList names;
    if (path.isEmpty())
        return names;
    for (const QString& file : renderedPaths_) {
        const QString name = QFileInfo(file).fileName();
        // The error code keeps the lookup from throwing. A path that cannot be examined does not
        // report not_found, so its name is listed as in the way.
        std::error_code ignored;
        // A dangling symlink is in the way too.
        if (std::filesystem::symlink_status(toFilesystemPath(QDir(path).filePath(name)), ignored)
                .type() != std::filesystem::file_type::not_found)
            names.append(name);
    }
    return names;
}

void ShareSheetModel::saveTo(const QVariant& folder) {
    if (!canShare())
        return;
    const QString path = localPath(folder);
    if (path.isEmpty())
        return;
    clearLastError();  // an earlier failure is stale once the user acts again
    // The copying runs within this call, so the outcome is known before it returns.
    const QString failure = savePackFiles(renderedPaths_, path);
    if (!failure.isNull()) {
        // Forgets an earlier successful save, so that statusText does not go on naming that folder
        // beside the new error.
        savedFolder_.clear();
        setLastError(failure);
        return;
    }
    savedFolder_ = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    emit stateChanged();
}

void ShareSheetModel::openPackFolder() {
    if (!canShare())
        return;
    clearLastError();
    launch(showFolderCommand(packFolderOf(renderedPaths_)),
           QStringLiteral("Couldn’t open the pack folder"));
}

void ShareSheetModel::copyFilePaths() {
    if (!canShare())
        return;
    clearLastError();
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(fileListMimeData(renderedPaths_).release());
}

void ShareSheetModel::attachToEmail() {
    if (!canShare() || !canAttachToEmail_)
        return;
    clearLastError();
    launch(emailWithAttachmentsCommand(renderedPaths_),
           QStringLiteral("Couldn’t attach the pages to an e-mail"));
}

void ShareSheetModel::launch(const DesktopCommand& command, const QString& failurePrefix) {
    // The program can fail long after the sheet has closed; the guarded pointer is then null and
    // the callback does nothing.
    QPointer<ShareSheetModel> sheet(this);
    auto onFailure = [sheet, failurePrefix](const QString& reason) {
        if (!sheet)
            return;
        const ExplainedError explained = explainError(reason);
        // Without a detail the raw reason follows the prefix, as in "Couldn’t open the pack
        // folder: no handler". Otherwise the summary is shown and the detail is kept apart.
        if (explained.detail.isEmpty())
            sheet->setLastError(failurePrefix + QStringLiteral(": ") + reason);
        else
            sheet->setLastError(failurePrefix + QStringLiteral(". ") + explained.summary,
                                explained.detail);
    };
    // Covers a missing launcher and a program that did not start; a failure after the start
    // arrives through onFailure instead.
    if (!launcher_ || !launcher_(command.program, command.arguments, onFailure)) {
        setLastError(QStringLiteral("Couldn’t start ") + command.program + ".");
    }
}

}  // namespace vibeloom::app
