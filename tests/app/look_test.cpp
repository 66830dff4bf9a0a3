// The app's look: continuous corners, tinted icons, palettes and fonts.
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "shell/app_appearance.h"
#include "shell/continuous_rectangle.h"
#include "shell/icon_image_provider.h"

// The icons are resources of the QML module.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;

// Checks the visual building blocks by calling them directly, with no window: corner paths, icon
// tinting, palettes and the choice of font families. The corner and font tests are driven by
// tables, where a function ending in _data supplies rows and Qt Test runs its partner once per
// row. The icon test needs the QML module's resources linked in, since the icons are read from
// there.
class LookTest : public QObject {
    Q_OBJECT

  private slots:
    void continuousCornersStayInsideTheRect_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("card") << QRectF(0, 0, 300, 120) << qreal(14);
        QTest::newRow("radius larger than the shape") << QRectF(10, 10, 40, 20) << qreal(50);
        QTest::newRow("square corners") << QRectF(0, 0, 50, 50) << qreal(0);
    }
    // The path has to reach all four sides of the rectangle and still leave the corners out, so
    // both its bounds and single points are tested.
    void continuousCornersStayInsideTheRect() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        const QPainterPath path = continuousRoundedRect(rect, radius);
        const QRectF bounds = path.boundingRect();
        // Compares the distance in both directions, so a path that falls short fails like one that
        // sticks out. The tolerance absorbs rounding in the curves.
        QVERIFY(qAbs(bounds.left() - rect.left()) < 0.01 &&
                qAbs(bounds.right() - rect.right()) < 0.01);
        QVERIFY(qAbs(bounds.top() - rect.top()) < 0.01 &&
                qAbs(bounds.bottom() - rect.bottom()) < 0.01);
        QVERIFY(path.contains(rect.center()));
        // Probes half a unit inside the top left corner. With radius 14 even a plain circular
        // corner, centred at (14, 14), leaves that point about 19.1 away and so outside; with
        // radius 0 it must be inside.
        QCOMPARE(path.contains(rect.topLeft() + QPointF(0.5, 0.5)), radius <= 0);
    }

    void iconsAreTintedAndNamesChecked() {
        const QByteArray svg = tintedIconSvg("chevron-right", "ff3b30");
        QVERIFY(svg.contains("#ff3b30"));
        QVERIFY(!svg.contains("currentColor"));
        // Eight digits carry the alpha first, as in Qt's own colour names. The leading 80 must be
        // gone from the colour, leaving 0a84ff.
        QVERIFY(tintedIconSvg("id-card", "800a84ff").contains("#0a84ff"));
        QVERIFY(tintedIconSvg("no-such-icon", "000000").isEmpty());
        // This path leads back to an icon that exists, so the empty result shows that the name
        // itself is refused, not that a file is absent.
        QVERIFY(tintedIconSvg("../icons/id-card", "000000").isEmpty());
        IconImageProvider provider;
        QSize size;
        // The id is the icon name and the colour with a slash between them; the provider reports
        // the image's size through the pointer.
        const QImage image =
            provider.requestImage("message-circle-fill/007aff", &size, QSize(32, 32));
        QCOMPARE(size, QSize(32, 32));
        // The middle of a filled shape is fully covered, so no edge blending changes the colour
        // there.
        QCOMPARE(image.pixelColor(16, 16).rgb(), QColor("#007aff").rgb());
    }

    void palettesContrast() {
        for (ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
            const QPalette palette = paletteFor(scheme);
            const int window = palette.color(QPalette::Window).lightness();
            const int text = palette.color(QPalette::WindowText).lightness();
            QVERIFY2(qAbs(window - text) > 150, "text must stand out from the window");
            // Lightness runs from 0 to 255. The contrast check alone would also pass with the two
            // schemes swapped; this one ties the dark window to the dark scheme.
            QCOMPARE(window < 128, scheme == ColorScheme::Dark);
        }
    }

    void fontFamiliesKeepEmojiInColour_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("families");
        QTest::newRow("cantarell beside dejavu")
            << QStringList{"DejaVu Sans", "Cantarell", "Noto Color Emoji"}
            << QStringList{"Cantarell", "Noto Color Emoji"};
        QTest::newRow("inter before cantarell")
            << QStringList{"Cantarell", "Inter"} << QStringList{"Inter", "Noto Color Emoji"};
        QTest::newRow("noto sans for its tabular digits, symbols before emoji")
            << QStringList{"Inter", "Noto Color Emoji", "Noto Sans Symbols", "Noto Sans",
                           "DejaVu Sans"}
            << QStringList{"Noto Sans", "Noto Sans Symbols", "Noto Color Emoji"};
        QTest::newRow("only dejavu")
            << QStringList{"DejaVu Sans"} << QStringList{"Noto Color Emoji"};
    }
    void fontFamiliesKeepEmojiInColour() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, families);
        // The order counts as well as the content. With Inter and Noto Sans both installed only
        // Noto Sans is taken, the symbols font comes next, and the emoji font closes the list even
        // in rows where it is not installed. DejaVu Sans is left out of each result, including the
        // row where it is the only font.
        QCOMPARE(appFontFamilies(installed), families);
    }
};

QTEST_MAIN(LookTest)
#include "look_test.moc"
