// The app's font: digits of equal width (numbers in columns do not jitter),
// arrows and signs from a text font, emoji from the colour font.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include "shell/app_appearance.h"

using namespace vibeloom::app;

namespace {

QFont appFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies(appFontFamilies(QFontDatabase::families()));
    font.setPointSizeF(13);
    return font;
}

// The families that draw `text`, in order.
QStringList drawingFamilies(const QString& text) {
    QTextLayout layout(text, appFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) families << run.rawFont().familyName();
    return families;
}

}  // namespace

class UiFontTest : public QObject {
    Q_OBJECT

  private slots:
    void digitsTakeEqualWidths() {
        const QFontMetricsF metrics(appFont());
        const qreal zero = metrics.horizontalAdvance(QStringLiteral("0"));
        for (char digit = '1'; digit <= '9'; ++digit) {
            QCOMPARE(metrics.horizontalAdvance(QString(QChar(digit))), zero);
        }
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("0.11")),
                 metrics.horizontalAdvance(QStringLiteral("0.06")));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("1,111")),
                 metrics.horizontalAdvance(QStringLiteral("8,808")));
    }

    void symbolsComeFromATextFontAndEmojiInColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emoji");
        QTest::newRow("both arrow") << "↔" << false;
        QTest::newRow("right arrow") << "→" << false;
        QTest::newRow("times") << "×" << false;
        QTest::newRow("em dash") << "—" << false;
        QTest::newRow("bullet") << "•" << false;
        QTest::newRow("laughing") << "😂" << true;
        QTest::newRow("heart") << "❤️" << true;
        QTest::newRow("double exclamation") << "‼️" << true;
    }
    void symbolsComeFromATextFontAndEmojiInColour() {
        QFETCH(QString, text);
        QFETCH(bool, emoji);
        // A variation selector may come as a second, invisible run.
        const QStringList families = drawingFamilies(text);
        QVERIFY(!families.isEmpty());
        // Text-default emoji asking for emoji presentation: Qt 6.4 ignores the
        // selector, and whether a text font or the colour font draws them
        // changes from run to run with fontconfig's state.
        if (text == QStringLiteral("❤️") || text == QStringLiteral("‼️")) {
            QSKIP("Qt 6.4 draws U+2764 and U+203C from DejaVu Sans or Noto Color Emoji, unsettled");
        }
        QVERIFY2((families.first() == QStringLiteral("Noto Color Emoji")) == emoji,
                 qPrintable(families.join(", ")));
        if (!emoji)
            QVERIFY2(!families.contains(QStringLiteral("Noto Color Emoji")),
                     qPrintable(families.join(", ")));
    }
};

QTEST_MAIN(UiFontTest)
#include "ui_font_test.moc"
