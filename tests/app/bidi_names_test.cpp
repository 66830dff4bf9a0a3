// Right-to-left names inside composed texts: on screen each name is its own
// bidirectional run, so the text around it keeps its left-to-right order;
// the texts themselves (what the CLI prints) stay exactly as defined.
#include <QGuiApplication>
#include <QTextLayout>
#include <QtTest>

#include "stats/advanced_stat_rules.h"
#include "store/chat_thread.h"
#include "text/name_insertion.h"

using namespace vibeloom;

namespace {

const QString kIsolateStart = QStringLiteral("\u2068");
const QString kIsolateEnd = QStringLiteral("\u2069");

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Where the caret before `index` is drawn on one unwrapped line.
qreal xOf(const QString& text, qsizetype index) {
    QTextLayout layout(text, QGuiApplication::font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    return line.cursorToX(static_cast<int>(index));
}

QString withoutIsolates(QString text) {
    return text.remove(kIsolateStart).remove(kIsolateEnd);
}

}  // namespace

class BidiNamesTest : public QObject {
    Q_OBJECT

  private slots:
    void namesAreIsolatedInComposedTexts_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("plainTitle");
        QTest::addColumn<QString>("tail");  // composed text after the last shown name

        QTest::newRow("Hebrew first, more than four")
            << QStringList{"ליאור פטל", "Ada", "Bo", "Cy", "Di", "Ed", "Flo"}
            << "ליאור פטל, Ada, Bo, Cy, +3"
            << ", +3";
        QTest::newRow("Arabic last of four")
            << QStringList{"Ada", "Bo", "Cy", "سارة الأحمد"} << "Ada, Bo, Cy, سارة الأحمد"
            << "";
        QTest::newRow("only right-to-left names")
            << QStringList{"דנה", "سارة", "נועה", "ليلى", "רון"} << "דנה, سارة, נועה, ليلى, +1"
            << ", +1";
        QTest::newRow("number with a counter, Hebrew after")
            << QStringList{"+15550002004 (1)", "ליאור", "Bo", "Cy", "Di"}
            << "+15550002004 (1), ליאור, Bo, Cy, +1"
            << ", +1";
        QTest::newRow("emoji and a long name")
            << QStringList{"🦄 Uni", "Maximiliana Konstantinopoulou-Vandenberghe", "Bo"}
            << "🦄 Uni, Maximiliana Konstantinopoulou-Vandenberghe, Bo"
            << "";
    }
    void namesAreIsolatedInComposedTexts() {
        QFETCH(QStringList, names);
        QFETCH(QString, plainTitle);
        QFETCH(QString, tail);
        std::vector<std::string> list;
        for (const QString& name : names) list.push_back(name.toStdString());

        QCOMPARE(qt(titleFrom({}, list)), plainTitle);
        const QString shown = qt(titleFrom({}, list, text::isolatedName));
        QCOMPARE(withoutIsolates(shown), plainTitle);
        for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 4); ++i) {
            QVERIFY2(shown.contains(kIsolateStart + names[i] + kIsolateEnd), qPrintable(names[i]));
        }
        // Left-to-right around the names: the first name is drawn leftmost and
        // the "+N" tail rightmost.
        QVERIFY(!shown.isRightToLeft());
        if (!tail.isEmpty()) {
            const qsizetype tailAt = shown.lastIndexOf(tail);
            QVERIFY(xOf(shown, tailAt) > xOf(shown, 1));
        }

        // A verdict that starts with the first name: its numbers stay after it.
        CountsByName messages{{list.front(), 3}};
        CountsByName given{{list.front(), 15}};
        const std::string plainVerdict =
            advanced_stat_rules::silentWatcherStat(messages, 100, 4, given).subtitle;
        QCOMPARE(qt(plainVerdict), names.front() + " (3 msgs, 15 reactions)");
        const QString verdict =
            qt(advanced_stat_rules::silentWatcherStat(messages, 100, 4, given, text::isolatedName)
                   .subtitle);
        QCOMPARE(verdict, kIsolateStart + names.front() + kIsolateEnd + " (3 msgs, 15 reactions)");
        QVERIFY(!verdict.isRightToLeft());
        QVERIFY(xOf(verdict, verdict.indexOf(" (3 msgs")) > xOf(verdict, 1));
    }
};

QTEST_MAIN(BidiNamesTest)
#include "bidi_names_test.moc"
