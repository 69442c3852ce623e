#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace qf::test {

// A desktop of a test's own with a screen reader's bus on it: an X server on a free display, a
// session bus, and the accessibility bus that at-spi-bus-launcher starts for that session. While
// it stands, the environment points there with Qt's accessibility bridge always on, so a process
// the test starts (a death test's child included) meets it as a desktop with accessibility turned
// on. A child started that way that makes a desktop of its own gets an empty one: the
// environment already names the one it is on. Every process it starts ends with the test.
class AccessibilityDesktop {
public:
    AccessibilityDesktop();
    ~AccessibilityDesktop();
    AccessibilityDesktop(const AccessibilityDesktop&) = delete;
    AccessibilityDesktop& operator=(const AccessibilityDesktop&) = delete;

    // What could not be started; empty when everything stands.
    const std::string& problem() const { return problem_; }

private:
    void start();
    void setEnvironment(const char* name, const QByteArray& value);

    std::string problem_;
    QTemporaryDir runtime_;
    QProcess display_;
    QProcess sessionBus_;
    QProcess launcher_;
    // The variables this desktop set, with their earlier values to put back.
    std::vector<std::pair<const char*, std::pair<bool, QByteArray>>> replaced_;
};

} // namespace qf::test
