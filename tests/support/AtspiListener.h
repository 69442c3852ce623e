#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

namespace qf::test {

// A screen reader's view of this process, read over the accessibility bus as any listener reads
// an application: the elements Qt's bridge publishes, their properties, interfaces and actions,
// and the events it sends. For a test running inside an AccessibilityDesktop; it talks on a
// connection of its own and runs the event loop while it waits, so the bridge of this same
// process can answer. Main thread only.
class AtspiListener : public QObject {
    Q_OBJECT

public:
    // An element as the bus knows it.
    struct Element {
        QString service;
        QString path;
    };
    // One event the bridge sent: its interface and member (StateChanged), its kind ("showing")
    // and first detail, and the element it came from.
    struct Event {
        QString member;
        QString kind;
        int detail = 0;
        Element from;
    };

    // Connects to the session's accessibility bus; problem() tells when it could not.
    AtspiListener();
    ~AtspiListener() override;

    const std::string& problem() const { return problem_; }

    // The first element below this process's application, depth first, whose name and role (the
    // bus's role number) are these; waits until the bridge publishes one.
    std::optional<Element> find(const QString& name, std::optional<unsigned> role = std::nullopt);

    QString name(const Element& element);
    QString description(const Element& element);
    unsigned role(const Element& element);
    QStringList interfaces(const Element& element);
    // A property of one of its interfaces ("org.a11y.atspi.Value", "CurrentValue").
    QVariant property(const Element& element, const QString& interface, const QString& property);
    bool setProperty(const Element& element, const QString& interface, const QString& property, const QVariant& value);
    // The names of its actions, in order.
    QStringList actions(const Element& element);
    // Runs the action of that name; whether the element took it.
    bool doAction(const Element& element, const QString& action);

    // Asks the registry for events of this kind ("object:state-changed:showing") and records them.
    bool listenFor(const QString& kind);
    const std::vector<Event>& events() const { return events_; }

    // The bus's role numbers the tests read.
    static constexpr unsigned alertRole = 2;
    static constexpr unsigned sliderRole = 51;
    static constexpr unsigned windowRole = 69;

private slots:
    void heard(const QDBusMessage& message);

private:
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    std::optional<QString> applicationService();
    std::vector<Element> children(const Element& element);
    std::optional<Element> findBelow(const Element& element, const QString& name, std::optional<unsigned> role,
                                     int depth);

    std::string problem_;
    QString connectionName_;
    QDBusConnection bus_;
    std::vector<Event> events_;
};

} // namespace qf::test
