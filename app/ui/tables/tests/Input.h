/*
 * Test helpers that deliver synthetic key and mouse events to a widget through
 * QCoreApplication::sendEvent, so the widget handles each event before the call returns, and a
 * recorder for the change signals a model emits. Tests drive a widget with keyClick, typeText,
 * mouse or doubleClick, then read a ModelLog created before the action to see which rows the model
 * reported as changed, inserted or removed, and how many resets it sent.
 */
#pragma once

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace qf::test {

// Key and mouse input delivered straight to a widget, as the window system would.
inline void keyClick(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&widget, &release);
}

inline void typeText(QWidget& widget, const QString& text)
{
    // Each character is sent as the key code of its upper-case form, with the character itself as
    // the event text, so 'a' arrives as Qt::Key_A carrying "a".
    for (const QChar c : text)
        keyClick(widget, c.toUpper().unicode(), {}, QString(c));
}

inline void mouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, const QPoint& position)
{
    // A release reports no buttons held, while a press or double-click reports the acting button
    // as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void doubleClick(QWidget& widget, const QPoint& position)
{
    // The order is press, release, double-click, release, so a widget sees a normal click before
    // the double-click event.
    mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, position);
    mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, position);
    mouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, position);
    mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, position);
}

// What a model told its views.
struct ModelLog {
    explicit ModelLog(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             changed.push_back({a, b});
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                         [this](const QModelIndex&, int first, int last) {
                             inserted.push_back({first, last});
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
                         [this](const QModelIndex&, int first, int last) {
                             removed.push_back({first, last});
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [this] { ++resets; });
    }

    // Empties every record and the reset count but keeps the connections, so one log can measure
    // several steps in turn.
    void clear()
    {
        changed.clear();
        inserted.clear();
        removed.clear();
        resets = 0;
    }

    // Context object for every connection: Qt drops the connections when it is destroyed with the
    // log, so the lambdas never run on a destroyed log.
    QObject context;
    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
    std::vector<std::pair<int, int>> inserted;
    std::vector<std::pair<int, int>> removed;
    int resets = 0;
};

} // namespace qf::test
