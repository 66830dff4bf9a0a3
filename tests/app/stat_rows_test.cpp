// The detail screen's rows as its QML shows them: texts, the kinds' order,
// and the list model that hands them to the views by role name.
#include <QtTest>

#include "app_test_support.h"
#include "detail/stat_rows_for_qml.h"
#include "detail/stat_rows_model.h"
#include "stats/reaction_kind.h"

using namespace vibeloom;
using namespace vibeloom::app;

// Builds share, ratio and kind rows from small fixed inputs and reads the resulting maps back by
// key. The first slots check formatted strings and the section list on their own; the last passes
// share rows through StatRowsModel and reads them by role, by index and after clearing. Each slot
// makes its own data, so no state passes between them, and Qt Test runs shareRowTexts once for
// each row that shareRowTexts_data adds.
class StatRowsTest : public QObject {
    Q_OBJECT

  private slots:
    void shareRowTexts_data() {
        QTest::addColumn<double>("share");
        QTest::addColumn<qint64>("messages");
        QTest::addColumn<QString>("shareText");
        QTest::addColumn<QString>("messagesText");
        // 0.125 is exact in binary, so 12.5 percent is a true tie: rounding half to even would
        // give 12%, not 13%.
        QTest::newRow("half rounds away from zero") << 0.125 << qint64(125) << "13%"
                                                    << "125 msgs";
        QTest::newRow("below one half percent") << 0.004 << qint64(4) << "0%"
                                                << "4 msgs";
        // The count has no digit grouping here, unlike the totals on the story pages.
        QTest::newRow("everything") << 1.0 << qint64(1234567) << "100%"
                                    << "1234567 msgs";
    }
    void shareRowTexts() {
        QFETCH(double, share);
        QFETCH(qint64, messages);
        QFETCH(QString, shareText);
        QFETCH(QString, messagesText);
        const QVariantMap row = shareRowForQml(makeShareRow("Ada", messages, share));
        QCOMPARE(row.value("shareText").toString(), shareText);
        QCOMPARE(row.value("messagesText").toString(), messagesText);
    }

    void ratioRowTexts() {
        const QVariantMap row = ratioRowForQml(makeRatioRow("Ada", 12, 340, "😂 given"));
        // 12 / 340 is 0.0353, shown with two decimals as 0.04.
        QCOMPARE(row.value("ratioText").toString(), QString("0.04"));
        QCOMPARE(row.value("numeratorText").toString(), QString("12 😂 given"));
        QCOMPARE(row.value("denominatorText").toString(), QString("340 msgs"));
        // A zero denominator must give 0.00, not the text of an infinity or NaN.
        QCOMPARE(
            ratioRowForQml(makeRatioRow("Bo", 1, 0, "👍 received")).value("ratioText").toString(),
            QString("0.00"));
    }

    void kindSectionsFollowDisplayOrderAndFillGaps() {
        RatiosByKind given;
        given[ReactionKind::loved] = {makeRatioRow("Ada", 3, 30, "❤️ given")};
        // Only one kind has given rows and the received map is empty, yet all six sections must
        // appear, with empty lists where there is no data.
        const QVariantList sections = kindSectionsForQml(given, {});
        QStringList labels;
        for (const QVariant& section : sections)
            labels << section.toMap().value("label").toString();
        QCOMPARE(labels, (QStringList{"Haha", "Like", "Love", "Emphasize", "Question", "Dislike"}));
        const QVariantMap love = sections.at(2).toMap();
        QCOMPARE(love.value("emoji").toString(), QString::fromUtf8("\u2764\uFE0F"));
        QCOMPARE(love.value("given").toList().size(), 1);
        QCOMPARE(love.value("received").toList().size(), 0);
        QCOMPARE(sections.at(0).toMap().value("given").toList().size(), 0);
    }

    // Each key of a row reaches the views as the role of that name.
    void rowsReachViewsByRoleName() {
        StatRowsModel rows({"name", "shareText"});
        // The spy has to exist before setRows, since it records only signals sent after it
        // connects.
        QSignalSpy count(&rows, &StatRowsModel::countChanged);
        rows.setRows(shareRowsForQml({makeShareRow("Ada", 3, 0.75), makeShareRow("Bo", 1, 0.25)}));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(count.size(), 1);
        const QHash<int, QByteArray> roles = rows.roleNames();
        // Role numbers are the model's own choice, so the test looks them up by name in roleNames.
        QCOMPARE(rows.data(rows.index(1), roles.key("shareText")).toString(), QString("25%"));
        QCOMPARE(rows.data(rows.index(0), roles.key("name")).toString(), QString("Ada"));
        QVERIFY(!rows.data(rows.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(rows.get(1).value("name").toString(), QString("Bo"));
        // With two rows, index 2 is just past the end and must give an empty map.
        QVERIFY(rows.get(2).isEmpty());
        rows.setRows({});
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(count.size(), 2);
    }
};

QTEST_MAIN(StatRowsTest)
#include "stat_rows_test.moc"
