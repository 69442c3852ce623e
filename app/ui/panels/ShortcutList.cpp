/*
 * Builds a fixed panel listing keyboard shortcuts, one row of key text and meaning each. rows
 * turns each shortcut's portable key string into the platform's native spelling and joins
 * alternatives with two spaces. The constructor measures the widest key text in the mono font and
 * fixes every key label to that width. It then lays out each row as keys followed by a description
 * that never wraps.
 */
#include "app/ui/panels/ShortcutList.h"

#include "app/ui/frame/KeyShortcuts.h"
#include "app/ui/frame/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace qf {
namespace {

constexpr int margin = 24;
constexpr int columnSpacing = 24;
constexpr int rowSpacing = 6;

// Parsing as PortableText and printing as NativeText makes a key written once in KeyShortcuts read
// in the local platform's notation.
QString keyText(std::initializer_list<const char*> portableKeys)
{
    QStringList keys;
    for (const char* portable : portableKeys) {
        keys << QKeySequence(QString::fromLatin1(portable), QKeySequence::PortableText)
                    .toString(QKeySequence::NativeText);
    }
    return keys.join(QStringLiteral("  "));
}

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so key strings are shown literally and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

std::vector<ShortcutList::Row> ShortcutList::rows()
{
    using Keys = KeyShortcuts;
    return {
        {keyText({Keys::playPause}), QStringLiteral("Play or pause")},
        {keyText({Keys::searchKey, Keys::search}), QStringLiteral("Search")},
        {keyText({Keys::queue}), QStringLiteral("Queue")},
        {keyText({Keys::next, Keys::previous}), QStringLiteral("Next, previous")},
        {keyText({Keys::shuffle, Keys::repeat}), QStringLiteral("Shuffle, repeat")},
        {keyText({Keys::playRow, Keys::playRowNext}), QStringLiteral("Play, play next")},
        {keyText({Keys::home, Keys::library, Keys::nowPlaying}), QStringLiteral("Home, Library, Now Playing")},
        {keyText({Keys::back}), QStringLiteral("Back")},
        {keyText({Keys::miniPlayer}), QStringLiteral("Mini Player")},
        {keyText({Keys::shortcuts}), QStringLiteral("This list")},
    };
}

ShortcutList::ShortcutList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcuts"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::canvas());
    setPalette(palette);

    const QFont keyFont = Theme::Fonts::mono(11);
    const QFont descriptionFont = Theme::Fonts::system(13);
    const std::vector<Row> all = rows();
    // The key column is as wide as its widest key text, so every description starts at one edge.
    int keyColumn = 0;
    for (const Row& row : all) {
        // Measures with the key font itself and adds one pixel beyond the widest advance.
        keyColumn = std::max(keyColumn, QFontMetrics(keyFont).horizontalAdvance(row.keys) + 1);
    }

    auto* list = new QVBoxLayout(this);
    list->setContentsMargins(margin, margin, margin, margin);
    list->setSpacing(rowSpacing);
    for (const Row& row : all) {
        auto* line = new QWidget(this);
        // The row carries a single accessible name such as "<keys>, Search", so it reads as one
        // item.
        line->setAccessibleName(row.keys + QStringLiteral(", ") + row.description);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(columnSpacing);
        QLabel* keys = label(row.keys, keyFont, Theme::muted(), line);
        keys->setFixedWidth(keyColumn);
        QLabel* description = label(row.description, descriptionFont, Theme::text(), line);
        // One line each: the panel widens to the longest meaning rather than wrapping it.
        description->setMinimumWidth(description->sizeHint().width());
        cells->addWidget(keys, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Stretch 1 gives any spare width to the description, not to the keys.
        cells->addWidget(description, 1);
        list->addWidget(line);
    }
    // The trailing stretch keeps the rows packed at the top when the panel is taller than they
    // need.
    list->addStretch(1);
}

} // namespace qf
