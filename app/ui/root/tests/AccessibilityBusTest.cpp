#include "app/engine/Equalizer.h"
#include "app/ui/panels/EqualizerView.h"
#include "app/ui/root/NoticeBanner.h"
#include "app/ui/testing/RecordingStore.h"
#include "app/ui/transport/ProgressLine.h"
#include "tests/support/AccessibilityDesktop.h"
#include "tests/support/AtspiListener.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace qf {
namespace {

using test::AtspiListener;

constexpr double today = 800'000'000;
constexpr int patience = 60000;

// Everything a listener heard that it should not have, as one text; empty when all was right.
struct Problems {
    std::string text;

    void expect(bool holds, const std::string& what)
    {
        if (!holds) {
            text += what + "; ";
        }
    }
};

std::string number(const QVariant& value)
{
    return value.isValid() ? std::to_string(value.toDouble()) : std::string("nothing");
}

bool near(const QVariant& value, double expected)
{
    return value.isValid() && std::abs(value.toDouble() - expected) < 0.001;
}

std::optional<double> lastSeek(const RecordingStore& store)
{
    if (store.sent.empty()) {
        return std::nullopt;
    }
    const auto* seek = std::get_if<Action::Seek>(&store.sent.back().value);
    return seek ? std::optional<double>(seek->seconds) : std::nullopt;
}

// Runs `heard` in a process of its own on a desktop of the test's own with the accessibility bus
// on: Qt's bridge starts with the application, and the headless platform has none.
void onAccessibleDesktop(const std::function<std::string()>& heard)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const test::AccessibilityDesktop desktop;
    ASSERT_EQ(desktop.problem(), "");
    EXPECT_EXIT(
        {
            const std::string problems = heard();
            std::fputs(problems.c_str(), stderr);
            std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The progress line (1:14 of 3:20, paused) and the equalizer (1K at -2.7 dB, preamp at 3 dB) as a
// listener on the bus meets them.
std::string slidersAsHeard()
{
    Problems problems;
    AtspiListener listener;
    if (!listener.problem().empty()) {
        return listener.problem();
    }
    RecordingStore store;
    store.current.playback.current = Track(ItemRef::catalog("c1"), "Song", "Artist", "Album", 200);
    store.current.playback.position = Position{74, today, 0};
    store.current.playback.status = PlaybackStatus::paused;
    QTemporaryDir folder;
    Equalizer eq(folder.filePath(QStringLiteral("settings.ini")));
    eq.set(4, -2.7F);
    eq.setPreamp(3);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new ProgressLine(store, &window, [] { return today; }));
    auto* equalizer = new EqualizerView(eq, &window);
    column->addWidget(equalizer);
    window.show();

    const struct {
        const char* name;
        double current;
        double minimum;
        double maximum;
        double step;
        const char* description;
    } sliders[] = {
        {"Playback position", 74, 0, 200, 10, "1:14 of 3:20"},
        {"1K hertz", -2.7, -12, 12, 1, "-2 decibels"},
        {"Preamp", 3, -12, 12, 1, "3 decibels"},
        {"60 hertz", 0, -12, 12, 1, "0 decibels"},
        {"16K hertz", 0, -12, 12, 1, "0 decibels"},
    };
    const QString value = QStringLiteral("org.a11y.atspi.Value");
    for (const auto& slider : sliders) {
        const std::string name = slider.name;
        const std::optional<AtspiListener::Element> element =
            listener.find(QString::fromUtf8(slider.name), AtspiListener::sliderRole);
        if (!element) {
            problems.expect(false, "no slider named " + name + " on the bus");
            continue;
        }
        problems.expect(listener.interfaces(*element).contains(value), name + " offers no Value interface");
        const QVariant current = listener.property(*element, value, QStringLiteral("CurrentValue"));
        const QVariant minimum = listener.property(*element, value, QStringLiteral("MinimumValue"));
        const QVariant maximum = listener.property(*element, value, QStringLiteral("MaximumValue"));
        const QVariant step = listener.property(*element, value, QStringLiteral("MinimumIncrement"));
        problems.expect(near(current, slider.current), name + " reads " + number(current));
        problems.expect(near(minimum, slider.minimum) && near(maximum, slider.maximum),
                        name + " ranges " + number(minimum) + " to " + number(maximum));
        problems.expect(near(step, slider.step), name + " steps " + number(step));
        const QString description = listener.description(*element);
        problems.expect(description == QString::fromUtf8(slider.description),
                        name + " is described as \"" + description.toStdString() + "\"");
    }

    // Raised, lowered and set from the bus: the line seeks from what it shows, a band moves by a
    // whole decibel and is saved, so what is heard changes with each step.
    if (const auto line = listener.find(QStringLiteral("Playback position"), AtspiListener::sliderRole)) {
        problems.expect(listener.doAction(*line, QStringLiteral("Increase")) && lastSeek(store) == 84.0,
                        "increasing the position did not seek to 84 s");
        problems.expect(listener.doAction(*line, QStringLiteral("Decrease")) && lastSeek(store) == 64.0,
                        "decreasing the position did not seek to 64 s");
        problems.expect(listener.setProperty(*line, value, QStringLiteral("CurrentValue"), 120.0) &&
                            lastSeek(store) == 120.0,
                        "setting the position did not seek to 120 s");
    }
    if (const auto band = listener.find(QStringLiteral("1K hertz"), AtspiListener::sliderRole)) {
        problems.expect(listener.doAction(*band, QStringLiteral("Increase")), "1K hertz cannot be increased");
        const QVariant raised = listener.property(*band, value, QStringLiteral("CurrentValue"));
        problems.expect(near(raised, -1.7) && std::abs(eq.gains()[4] - -1.7F) < 0.001F,
                        "1K hertz increased to " + number(raised) + ", saved " + std::to_string(eq.gains()[4]));
        problems.expect(listener.description(*band) == QStringLiteral("-1 decibels"),
                        "1K hertz increased is described as " + listener.description(*band).toStdString());
        problems.expect(listener.doAction(*band, QStringLiteral("Decrease")) &&
                            listener.doAction(*band, QStringLiteral("Decrease")),
                        "1K hertz cannot be decreased");
        problems.expect(near(listener.property(*band, value, QStringLiteral("CurrentValue")), -3.7),
                        "1K hertz decreased twice does not read -3.7");
        problems.expect(listener.setProperty(*band, value, QStringLiteral("CurrentValue"), 40.0) &&
                            std::abs(eq.gains()[4] - 12.0F) < 0.001F,
                        "1K hertz set past its top is not at 12");
    }
    return problems.text;
}

TEST(AccessibilityBus, TheProgressLineAndEveryBandPublishAValueThatCanBeStepped)
{
    onAccessibleDesktop(slidersAsHeard);
}

// The names of the elements that raised an alert event.
std::vector<QString> alerts;

// A notice as a listener that asked for showing events hears it: an alert that shows, named by
// the notice, and again when another notice takes its place.
std::string noticeAsHeard()
{
    Problems problems;
    AtspiListener listener;
    if (!listener.problem().empty()) {
        return listener.problem();
    }
    RecordingStore store;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Notices"));
    auto* banner = new NoticeBanner(store, &window, [](std::chrono::milliseconds, std::function<void()>) {});
    window.resize(900, 600);
    window.show();
    if (!listener.find(QStringLiteral("Notices"))) {
        return "the window never appeared on the bus";
    }
    if (!listener.listenFor(QStringLiteral("object:state-changed:showing"))) {
        return "the registry took no listener";
    }
    // A question the bridge answers after it has heard of the new listener.
    listener.find(QStringLiteral("Notices"));

    const char* notices[] = {"Song 3 can't be played here.",
                             "Playback stopped after 3 songs in a row could not be played."};
    for (const char* notice : notices) {
        const std::size_t before = listener.events().size();
        store.current.notice = notice;
        banner->refresh();
        std::optional<AtspiListener::Element> shown;
        test::waitUntil(
            [&] {
                for (std::size_t i = before; i < listener.events().size() && !shown; ++i) {
                    // A copy: asking for its name runs the event loop, which may hear more.
                    const AtspiListener::Event event = listener.events()[i];
                    if (event.kind == QStringLiteral("showing") && event.detail == 1 &&
                        listener.name(event.from) == QString::fromUtf8(notice)) {
                        shown = event.from;
                    }
                }
                return shown.has_value();
            },
            patience);
        if (!shown) {
            problems.expect(false, std::string("no element named \"") + notice + "\" was heard showing");
            continue;
        }
        problems.expect(listener.role(*shown) == AtspiListener::alertRole,
                        std::string("\"") + notice + "\" shows with role " + std::to_string(listener.role(*shown)));
    }

    // The alert event itself, which this bridge does not pass on and newer ones announce; the hook
    // takes the bridge's place while it is installed.
    alerts.clear();
    const QAccessible::UpdateHandler bridge = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::Alert && event->accessibleInterface()) {
            alerts.push_back(event->accessibleInterface()->text(QAccessible::Name));
        }
    });
    store.current.notice = "Third";
    banner->refresh();
    banner->refresh();
    store.current.notice = std::nullopt;
    banner->refresh();
    QAccessible::installUpdateHandler(bridge);
    problems.expect(alerts == std::vector<QString>{QStringLiteral("Third")},
                    "a new notice raised " + std::to_string(alerts.size()) + " alert events");
    return problems.text;
}

TEST(AccessibilityBus, ANoticeIsAnAlertHeardShowingEachTimeItsTextIsNew)
{
    onAccessibleDesktop(noticeAsHeard);
}

} // namespace
} // namespace qf
