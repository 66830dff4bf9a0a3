/*
 * Formats values for display and prepares text for mixed emoji and UI fonts. Numbers and dates
 * look up the environment's locale on each call, so no locale is cached here. For text,
 * needsEmojiMarkup is the test that decides whether markup is worth using, and markup then escapes
 * the text and wraps the emoji.
 */
#include "story_format.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QRawFont>
#include <cstdlib>
#include <memory>

#include "stats/stat_text_format.h"
#include "text/name_insertion.h"

namespace vibeloom::app {
namespace {

const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

QString stripEncoding(QString name) {
    // Drops modifier and charset: "de_DE.UTF-8@euro" becomes "de_DE".
    name = name.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    return name;
}

}  // namespace

QString environmentLocaleName(const char* category) {
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            const QString name = stripEncoding(QString::fromLocal8Bit(value));
            // Ends the search rather than trying the next variable: LC_ALL=C with LANG=de_DE gives
            // en_US.
            if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
                break;
            return name;
        }
    }
    return QStringLiteral("en_US");
}

QString StoryFormat::groupedInteger(double value) {
    const QLocale locale(environmentLocaleName("LC_NUMERIC"));
    // The cast drops the fraction, so 1234.9 is shown as 1,234 in en_US.
    return locale.toString(static_cast<qlonglong>(value));
}

QString StoryFormat::percent(double share) {
    return QString::number(stat_text::percent(share));
}

QString StoryFormat::isolated(const QString& name) {
    return QString::fromStdString(text::isolatedName(name.toStdString()));
}

QString StoryFormat::ratio(double value) {
    return QString::asprintf("%.2f", value);
}

QString StoryFormat::today() {
    const icu::Locale locale(environmentLocaleName("LC_TIME").toUtf8().constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    // ICU returns null when it cannot create the format; Qt's short date stands in.
    if (!format)
        return QLocale(environmentLocaleName("LC_TIME"))
            .toString(QDate::currentDate(), QLocale::ShortFormat);
    icu::UnicodeString text;
    format->format(icu::Calendar::getNow(), text);
    // This constructor copies the characters, so the result outlives the local ICU string.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString StoryFormat::markup(const QString& plainText) {
    // Escaping comes before the spans are added, so the text's own angle brackets cannot act as
    // tags.
    const QString escaped = plainText.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size() + 16);
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // One code point (one or two UTF-16 units) followed by U+FE0F.
        const qsizetype length = escaped.at(i).isHighSurrogate() && i + 1 < escaped.size() ? 2 : 1;
        if (i + length < escaped.size() && escaped.at(i + length) == QChar(0xFE0F)) {
            out += QStringLiteral("<span style=\"font-family:'") + kEmojiFamily +
                   QStringLiteral("'\">") + escaped.mid(i, length + 1) + QStringLiteral("</span>");
            // Together with the loop's own increment this steps past the character and its
            // selector.
            i += length;
            continue;
        }
        out += escaped.mid(i, length);
        i += length - 1;
    }
    return out;
}

bool StoryFormat::needsEmojiMarkup(const QString& plainText) {
    const qsizetype selector = plainText.indexOf(QChar(0xFE0F));
    if (selector < 0)
        return false;
    QFont uiFont = QGuiApplication::font();
    // Keeps just the first family, so that a fallback family is not the one tested.
    uiFont.setFamilies({uiFont.families().value(0, uiFont.family())});
    // The font file itself, not the font with its fallbacks.
    const QRawFont raw = QRawFont::fromFont(uiFont);
    // Whole code points make the entry before a selector a full character, even one that takes two
    // UTF-16 units.
    const QList<uint> codePoints = plainText.toUcs4();
    for (qsizetype i = 1; i < codePoints.size(); ++i) {
        if (codePoints[i] == 0xFE0F && raw.supportsCharacter(codePoints[i - 1]))
            return true;
    }
    return false;
}

}  // namespace vibeloom::app
