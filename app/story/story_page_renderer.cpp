/*
 * Turns a story page into a QML view, draws it in a window tied to a QQuickRenderControl, and
 * encodes the resulting image as PNG. The page type picks both the view's URL and the set of
 * inputs copied from the page, which reach the view as initial properties. The scene keeps the
 * engine, window and compiled components between pages, while the view itself is replaced on each
 * layOut. A successful layOut must come before render, which draws whatever view the scene holds
 * at that moment.
 */
#include "story_page_renderer.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QVariantList>
#include <QVariantMap>
#include <map>

#include <QtQml/QQmlExtensionPlugin>

#include "errors/domain_error.h"
#include "gateway/deployment_settings.h"

// A statically linked QML plugin has to be referenced explicitly, or the linker may drop it and
// the engine would not find the module's types.
Q_IMPORT_QML_PLUGIN(Vibeloom_StoryPlugin)

namespace vibeloom::app {
namespace {

using storypack::StoryPageType;

[[noreturn]] void failRender() {
    throw DomainError(ErrorCode::storyPageRender, ErrorKind::other, "Failed to render image");
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString brandAddress() {
    const std::string& address = deploymentSettings().brandWebAddress;
    return address.empty() ? QStringLiteral("Vibeloom") : qs(address);
}

QVariantList shareRows(const std::vector<ShareRow>& rows) {
    QVariantList out;
    for (const auto& row : rows) {
        // Counts travel as double, the number type of QML's JavaScript, which holds whole numbers
        // exactly up to 2^53.
        out << QVariantMap{
            {"name", qs(row.name)}, {"messages", double(row.messages)}, {"share", row.share}};
    }
    return out;
}

QVariantList ratioRows(const std::vector<RatioRow>& rows) {
    QVariantList out;
    for (const auto& row : rows) {
        out << QVariantMap{{"name", qs(row.name)},
                           {"numerator", double(row.numerator)},
                           {"denominator", double(row.denominator)},
                           {"ratio", row.ratio},
                           {"numeratorLabel", qs(row.numeratorLabel)},
                           {"denominatorLabel", qs(row.denominatorLabel)}};
    }
    return out;
}

QVariantList statTiles(const std::vector<PremiumStat>& stats) {
    QVariantList out;
    for (const auto& stat : stats)
        out << QVariantMap{{"title", qs(stat.title)}, {"subtitle", qs(stat.subtitle)}};
    return out;
}

QVariantList barRows(const std::vector<storypack::StoryBarRow>& rows) {
    QVariantList out;
    for (const auto& row : rows)
        out << QVariantMap{
            {"label", qs(row.label)}, {"value", qs(row.value)}, {"fraction", row.fraction}};
    return out;
}

// The keys must match the property names of the view that viewUrl picks for the same type. A key
// the view does not declare only draws a warning from Qt, while a required property left without a
// value makes creation fail.
QVariantMap viewInputs(const StoryPage& page) {
    QVariantMap inputs{{"chatTitle", qs(page.chatTitle)}, {"brandAddress", brandAddress()}};
    switch (page.type) {
        case StoryPageType::cover:
            inputs["periodLabel"] = qs(page.periodLabel);
            inputs["totalMessages"] = double(page.totalMessages);
            inputs["totalReactions"] = double(page.totalReactions);
            inputs["messageShare"] = shareRows(page.messageShare);
            break;
        case StoryPageType::advanced:
            inputs["stats"] = statTiles(page.stats);
            break;
        case StoryPageType::reaction:
            // Without a kind neither key is added, so the view receives no emoji or label at all.
            if (page.kind) {
                inputs["emoji"] = qs(std::string(reaction_kind::emoji(*page.kind)));
                inputs["label"] = qs(std::string(reaction_kind::label(*page.kind)));
            }
            inputs["given"] = ratioRows(page.given);
            inputs["received"] = ratioRows(page.received);
            break;
        case StoryPageType::year:
            inputs["periodLabel"] = qs(page.periodLabel);
            inputs["symbol"] = qs(page.symbol);
            inputs["title"] = qs(page.title);
            inputs["headline"] = qs(page.headline);
            inputs["bars"] = barRows(page.bars);
            inputs["emojiLabels"] = page.emojiLabels;
            break;
    }
    return inputs;
}

QUrl viewUrl(StoryPageType type) {
    switch (type) {
        case StoryPageType::cover:
            return QUrl(QStringLiteral("qrc:/Vibeloom/Story/qml/StoryCoverPageView.qml"));
        case StoryPageType::advanced:
            return QUrl(QStringLiteral("qrc:/Vibeloom/Story/qml/StoryAdvancedPageView.qml"));
        case StoryPageType::reaction:
            return QUrl(QStringLiteral("qrc:/Vibeloom/Story/qml/StoryReactionPageView.qml"));
        case StoryPageType::year:
            return QUrl(QStringLiteral("qrc:/Vibeloom/Story/qml/StoryYearPageView.qml"));
    }
    // Reached only by a value outside the enumerators above. The empty URL puts the component into
    // its error state, which layOut reports as a failed render.
    return {};
}

}  // namespace

struct StoryPageRenderer::Scene {
    QSize size;
    QQuickRenderControl control;
    // Built from the address of control, so control has to stay declared before it. Members are
    // destroyed in reverse order, which also lets the components go before the engine that
    // compiled them.
    QQuickWindow window{&control};
    QQmlEngine engine;
    std::map<StoryPageType, std::unique_ptr<QQmlComponent>> components;
    std::unique_ptr<QQuickItem> page;

    QQmlComponent& component(StoryPageType type) {
        auto& slot = components[type];
        // Each type is compiled on first use and then reused. A component that failed to compile
        // stays in its slot too, so later pages of that type fail without another attempt.
        // Synchronous loading matters because layOut checks for errors at once and does not wait
        // for a status change.
        if (!slot)
            slot = std::make_unique<QQmlComponent>(&engine, viewUrl(type),
                                                   QQmlComponent::PreferSynchronous);
        return *slot;
    }
};

void useSoftwareSceneGraph() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

StoryPageRenderer::StoryPageRenderer(QSize storySize) : scene_(std::make_unique<Scene>()) {
    scene_->size = storySize;
    // Lets the engine resolve module imports from the resources, where the views live under
    // qrc:/Vibeloom/Story.
    scene_->engine.addImportPath(QStringLiteral("qrc:/"));
    scene_->window.setGeometry(0, 0, storySize.width(), storySize.height());
    scene_->window.setColor(Qt::white);
    // The software scene graph draws straight into the grabbed image; only the
    // hardware ones need their graphics stack set up.
    const bool software = QQuickWindow::sceneGraphBackend() == QLatin1String("software");
    if (!software && !scene_->control.initialize())
        failRender();
}

// Defined here because the header only forward-declares Scene, and unique_ptr needs the complete
// type to delete it.
StoryPageRenderer::~StoryPageRenderer() {
    // The page goes before the window whose content item holds it.
    scene_->page.reset();
}

void StoryPageRenderer::layOut(const StoryPage& page) {
    // Dropping the old view first means that a failure below leaves no page, so render throws
    // instead of drawing the previous one.
    scene_->page.reset();
    QQmlComponent& component = scene_->component(page.type);
    if (component.isError()) {
        qWarning("%s", qPrintable(component.errorString()));
        failRender();
    }
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties(viewInputs(page), scene_->engine.rootContext()));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    // The cast also yields null for a null object, so this catches both a failed creation and a
    // root that is not a visual item. In the second case the unique_ptr still deletes the object.
    if (!item) {
        if (component.isError())
            qWarning("%s", qPrintable(component.errorString()));
        failRender();
    }
    object.release();
    scene_->page.reset(item);
    // This sets only the visual parent, which puts the item in the window's scene; the scene's
    // unique_ptr remains its owner.
    item->setParentItem(scene_->window.contentItem());
    item->setSize(scene_->size);
    // No render loop drives this window, so pending layout work is run explicitly once the final
    // size is known.
    scene_->control.polishItems();
}

QImage StoryPageRenderer::render() {
    if (!scene_->page)
        failRender();
    QImage image = scene_->window.grabWindow();
    // The size is compared in pixels: for a 1080 by 1920 story, a grab at device pixel ratio 2
    // would be 2160 by 3840 and be refused.
    if (image.isNull() || image.size() != scene_->size)
        failRender();
    return image;
}

QByteArray encodePNG(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The checks run left to right, so the buffer is open before save writes through it into
    // bytes; any of the three failing gives the same error.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw DomainError(ErrorCode::storyPageEncode, ErrorKind::other, "Failed to encode PNG");
    return bytes;
}

QByteArray renderPagePNG(const StoryPage& page, QSize storySize) {
    StoryPageRenderer renderer(storySize);
    renderer.layOut(page);
    return encodePNG(renderer.render());
}

}  // namespace vibeloom::app
