/*
 * Tests the diagnostic helpers. It covers finding a switch's value on the command line, deciding
 * whether the arguments make a measurement run, and when Checks passes and how its SELFTEST line
 * reads. It also checks how waitUntil treats its time bound under an injected clock, and how
 * findView searches a widget tree by type or object name.
 */
#include "app/diagnostics/SelfTest.h"
#include "app/diagnostics/MeasurementRun.h"
#include "app/diagnostics/ResultLine.h"

#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(SelfTest, ArgumentIsWhatFollowsTheFirstOccurrence)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> value;
    };
    // argument returns the word after the first exact, case-sensitive match of the switch, even
    // when that word is itself a switch. It returns nullopt when there is no match, when the first
    // match is the last word, or when only a "--switch=value" form is given.
    const std::vector<Case> cases{
        {{"quillfern"}, std::nullopt},
        {{"quillfern", "--selftest"}, std::nullopt},
        {{"quillfern", "--selftest", "menubar", "--selftest", "queue"}, QString("menubar")},
        {{"quillfern", "--selftest", "--selftest", "queue"}, QString("--selftest")},
        // A trailing switch has no value, but only the first one is looked at.
        {{"quillfern", "--selftest", "queue", "--selftest"}, QString("queue")},
        {{"quillfern", "--bench", "--selftest"}, std::nullopt},
        {{"quillfern", "--selftest=queue"}, std::nullopt},
        {{"quillfern", "--SelfTest", "queue"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelfTest::argument(c.arguments, "--selftest"), c.value) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(SelfTest::argument({"quillfern", "--bench", "controls", "--bench", "search"}, "--bench"),
              QString("controls"));
}

TEST(MeasurementRun, IsABenchOrSelfTestWithAValueOrAFirstFrameExit)
{
    struct Case {
        QStringList arguments;
        bool measurement;
    };
    // Only "--first-frame-exit" counts on its own; "--bench" and "--selftest" count only with a
    // value. A switch without a value does not cancel another switch that has one.
    const std::vector<Case> cases{
        {{"quillfern"}, false},
        {{"quillfern", "--first-frame-exit"}, true},
        {{"quillfern", "--bench"}, false},
        {{"quillfern", "--bench", "search"}, true},
        {{"quillfern", "--selftest", "queue"}, true},
        {{"quillfern", "--selftest"}, false},
        {{"quillfern", "--shots", "/tmp/shots"}, false},
        // "--bench" last has no value, but "--selftest" still counts.
        {{"quillfern", "--selftest", "queue", "--bench"}, true},
        {{"quillfern", "--bench", "x", "--bench"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasurementRun::isMeasurementRun(c.arguments), c.measurement) << c.arguments.join(' ').toStdString();
    }
}

TEST(SelfTest, PassesOnlyWhenItRecordedChecksAndAllHeld)
{
    // With nothing recorded there is nothing that held, so the run does not pass.
    SelfTest::Checks none;
    EXPECT_FALSE(none.pass());

    SelfTest::Checks mixed;
    mixed.check("first", true);
    mixed.check("second", false);
    EXPECT_FALSE(mixed.pass());

    SelfTest::Checks good;
    good.check("b", true);
    good.check("a", true);
    good.notes.push_back("n\"1");
    EXPECT_TRUE(good.pass());
    // Records keep the order they were made in; keys are sorted.
    EXPECT_EQ(ResultLine::text("SELFTEST ", SelfTest::result("queue", good)),
              "SELFTEST {\"checks\":[{\"check\":\"b\",\"ok\":true},{\"check\":\"a\",\"ok\":true}],"
              "\"notes\":[\"n\\\"1\"],\"pass\":true,\"test\":\"queue\"}\n");
}

TEST(SelfTest, UnknownTestLine)
{
    SelfTest::Checks checks;
    checks.check("known test with enough library songs", false);
    // A failed check still shows in the line, and the notes array is written even when it is
    // empty.
    EXPECT_EQ(ResultLine::text("SELFTEST ", SelfTest::result("queue", checks)),
              "SELFTEST {\"checks\":[{\"check\":\"known test with enough library songs\",\"ok\":false}],"
              "\"notes\":[],\"pass\":false,\"test\":\"queue\"}\n");
}

// A clock that moves one second at every reading.
struct SteppingClock {
    double now = 0;
    // The clock advances before it returns, so its first reading is 1, not 0.
    double operator()() { return now += 1; }
};

TEST(SelfTest, WaitUntilTakesALastLookAtTheBound)
{
    // std::ref hands waitUntil this clock rather than a copy, so the predicate sees the same now
    // that waitUntil advances.
    SteppingClock clock;
    int looks = 0;
    // False at every look inside the bound, true at the one after it.
    const bool held = QCoro::waitFor(SelfTest::waitUntil(
        3,
        [&] {
            ++looks;
            return clock.now >= 4;
        },
        std::ref(clock)));
    EXPECT_TRUE(held);
    // Start at 1; looks at 2 and 3 inside the bound; the last look at 4.
    EXPECT_EQ(looks, 3);

    // With a bound of 0, no reading lies inside it, yet the predicate is still looked at once.
    looks = 0;
    EXPECT_FALSE(QCoro::waitFor(SelfTest::waitUntil(
        0,
        [&] {
            ++looks;
            return false;
        },
        SteppingClock{})));
    EXPECT_EQ(looks, 1);

    // A predicate that holds inside the bound ends the wait at once: the second look succeeds and
    // no third follows.
    looks = 0;
    EXPECT_TRUE(QCoro::waitFor(SelfTest::waitUntil(
        10,
        [&] {
            ++looks;
            return looks == 2;
        },
        SteppingClock{})));
    EXPECT_EQ(looks, 2);
}

TEST(SelfTest, FindViewSearchesDepthFirstInChildOrder)
{
    QWidget root;
    auto* left = new QFrame(&root);
    auto* deep = new QPushButton(new QWidget(left));
    auto* right = new QPushButton(&root);
    auto* label = new QLabel(&root);

    // The search is pre-order and starts with the root itself, which is why right finds itself
    // below. deep, nested under left, comes before right.
    EXPECT_EQ(SelfTest::findView<QPushButton>(&root), deep);
    EXPECT_EQ(SelfTest::findView<QAbstractButton>(&root), deep);
    EXPECT_EQ(SelfTest::findView<QPushButton>(right), right);
    // A QLabel is a QFrame too, but the frame on the left comes first.
    EXPECT_EQ(SelfTest::findView<QFrame>(&root), left);
    EXPECT_EQ(SelfTest::findView<QLabel>(&root), label);
    EXPECT_EQ(SelfTest::findView<QLabel>(left), nullptr);
    EXPECT_EQ(SelfTest::findView<QLabel>(nullptr), nullptr);

    // Name matches are exact and case-sensitive, and the first widget in pre-order wins when two
    // share a name.
    deep->setObjectName(QStringLiteral("queue"));
    right->setObjectName(QStringLiteral("queue"));
    EXPECT_EQ(SelfTest::findView(QStringLiteral("queue"), &root), deep);
    EXPECT_EQ(SelfTest::findView(QStringLiteral("queue"), right), right);
    EXPECT_EQ(SelfTest::findView(QStringLiteral("Queue"), &root), nullptr);
    EXPECT_EQ(SelfTest::findView(QStringLiteral("queue"), nullptr), nullptr);
}

} // namespace
} // namespace qf
