/*
 * Exercises the centre in two ways. Most tests put it on the session bus and drive it from a
 * second, separately named connection, while the last four build it on an unconnected connection
 * and read its state directly. Both bus connections run on the main thread, so calls are made
 * asynchronously and awaited by pumping events: serveUntil waits for a condition, and spin runs
 * signals and timers for a fixed time. SignalRecorder keeps every PropertiesChanged map, so tests
 * can check what was announced, how often and in what order, against what the properties read
 * back.
 */
#include "platform/mpris/MprisNowPlayingCenter.h"

#include "platform/mpris/MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace qf {
namespace {

// Receives PropertiesChanged on the second connection.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    // One entry per signal, holding its changed-properties map in arrival order; invalidated names
    // are not kept.
    std::vector<QVariantMap> changes;
public slots:
    // The parameters match PropertiesChanged's (s, a{sv}, as), so the SLOT string given to connect
    // resolves. The interface argument is ignored, so changes on every interface land here.
    void propertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
    {
        changes.push_back(changed);
    }
};

// Lets the main loop serve the centre until done() holds, for at most a minute.
bool serveUntil(const std::function<bool()>& done)
{
    // The deadline bounds a hung test at a minute. done() is checked again after the loop, so a
    // condition that turns true just as the deadline passes still counts as success.
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        // Each pass processes events for at most 20 ms. That is how the centre, on the same
        // thread, receives calls and sends replies and signals.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Waits for a call on the second connection while the main loop serves the centre.
QDBusMessage await(const QDBusPendingCall& call)
{
    // Blocking on the call would stall the one event loop, and the centre could never answer;
    // pumping events serves both sides until the reply is in.
    serveUntil([&] { return call.isFinished(); });
    return call.reply();
}

void spin(int milliseconds)
{
    // Unlike serveUntil, spin always runs the full time. It lets signals already sent arrive, or
    // timers such as the settle delay fire.
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

class MprisBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            // GTEST_SKIP in SetUp skips the test body, so the bus tests pass over quietly where no
            // session bus exists.
            GTEST_SKIP() << "no session bus (the test script runs tests under dbus-run-session)";
        }
        // A separately named connection makes each call and signal cross the bus, as they would
        // from a desktop client, rather than coming from the centre's own connection.
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-test-client")));
        ASSERT_TRUE(client->isConnected());
    }
    // The client is disconnected by name, so each test opens a fresh one and matches made by
    // earlier tests go with it.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-client")); }

    QDBusMessage call(const QString& service, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        // Every call goes to the centre's one object path; only the service, interface and method
        // vary.
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, MprisNowPlayingCenter::objectPath, interface, method);
        message.setArguments(arguments);
        return await(client->asyncCall(message));
    }
    QVariant property(const QString& service, const QString& name)
    {
        // Reads a Player property through the properties interface. The single reply argument is a
        // QDBusVariant, unwrapped twice. A map such as Metadata still arrives as a QDBusArgument,
        // hence the qdbus_cast calls in the tests.
        const QDBusMessage reply = call(service, "org.freedesktop.DBus.Properties", "Get",
                                        {QStringLiteral("org.mpris.MediaPlayer2.Player"), name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QDBusMessage setProperty(const QString& service, const QString& name, const QVariant& value)
    {
        // The value is wrapped in QDBusVariant, so it travels with its own D-Bus type. The
        // type-checking tests rely on this by choosing qint32, qint64, quint8, bool, double or
        // text on purpose.
        return call(service, "org.freedesktop.DBus.Properties", "Set",
                    {QStringLiteral("org.mpris.MediaPlayer2.Player"), name, QVariant::fromValue(QDBusVariant(value))});
    }

    // Puts the centre on the bus with one command and records what it announces; its bus name,
    // empty when it could not be heard.
    QString listenTo(MprisNowPlayingCenter& center, SignalRecorder& recorder)
    {
        // Registering a handler is what puts the centre on the bus, so the name is read only after
        // this call.
        center.setHandler(RemoteCommand::play, [](const RemoteCommandEvent&) {});
        const QString name = center.serviceName();
        // The match is made on the bus name the centre took; an empty name or a failed connect
        // gives an empty result, which the callers treat as failure.
        if (name.isEmpty() || !client->connect(name, MprisNowPlayingCenter::objectPath,
                                               "org.freedesktop.DBus.Properties", "PropertiesChanged", &recorder,
                                               SLOT(propertiesChanged(QString, QVariantMap, QStringList)))) {
            return QString();
        }
        // The 50 ms lets the match rule take effect before the test changes anything, so early
        // signals are not missed.
        spin(50);
        return name;
    }

    std::unique_ptr<QDBusConnection> client;
    // The artwork folder is a fresh temporary directory for each test, removed with the fixture.
    QTemporaryDir artwork;
};

NowPlayingInfo sampleInfo()
{
    // A paused track (playbackRate 0) 12 s into 200 s, so Position reads exactly 12,000,000 µs and
    // mpris:length reads 200,000,000.
    NowPlayingInfo info;
    info.title = "Moonlight";
    info.artist = "The Quiet Ones";
    info.album = "Nocturnes";
    info.duration = 200;
    info.elapsed = 12;
    info.playbackRate = 0;
    info.trackIdentity = "catalog:123";
    return info;
}

// The next track while it loads: its length is not known yet.
NowPlayingInfo loadingInfo()
{
    NowPlayingInfo info = sampleInfo();
    // A new identity makes this a new track, so it settles. lengthPending together with duration 0
    // makes the centre keep its metadata back until the length comes.
    info.trackIdentity = "catalog:124";
    info.title = "Daybreak";
    info.duration = 0;
    info.elapsed = 0;
    info.lengthPending = true;
    return info;
}

TEST_F(MprisBusTest, AppearsOnlyOnceCommandsAreRegisteredAndServesControls)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    const QString name = QString::fromLatin1(MprisNowPlayingCenter::baseServiceName);
    // With no handler set yet, the name must not be on the bus.
    EXPECT_FALSE(client->interface()->isServiceRegistered(name).value());

    std::vector<RemoteCommandEvent> received;
    for (RemoteCommand command :
         {RemoteCommand::togglePlayPause, RemoteCommand::play, RemoteCommand::pause, RemoteCommand::nextTrack,
          RemoteCommand::previousTrack, RemoteCommand::changePlaybackPosition}) {
        center.setHandler(command, [&](const RemoteCommandEvent& event) { received.push_back(event); });
    }
    // The bus name is free in a test bus, so the centre takes the base name unchanged.
    ASSERT_EQ(center.serviceName(), name);
    EXPECT_TRUE(client->interface()->isServiceRegistered(name).value());

    SignalRecorder recorder;
    ASSERT_TRUE(client->connect(name, MprisNowPlayingCenter::objectPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &recorder,
                                SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    spin(50);

    NowPlayingInfo info = sampleInfo();
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::red);
    info.artwork = cover;
    center.setNowPlayingInfo(info);
    center.setPlaybackState(NowPlayingPlaybackState::paused);
    // True once any signal has carried Metadata, which happens only after the settle delay.
    const auto announcesMetadata = [&] {
        return std::any_of(recorder.changes.begin(), recorder.changes.end(),
                           [](const QVariantMap& changed) { return changed.contains("Metadata"); });
    };

    EXPECT_TRUE(serveUntil(announcesMetadata));
    EXPECT_EQ(property(name, "PlaybackStatus").toString(), "Paused");
    // Rate reads 1.0 though sampleInfo's playbackRate is 0, so Rate does not follow the paused
    // clock.
    EXPECT_DOUBLE_EQ(property(name, "Rate").toDouble(), 1.0);
    // 12 s of elapsed time becomes 12,000,000 µs; the clock stands while paused, so the value is
    // exact.
    EXPECT_EQ(property(name, "Position").toLongLong(), 12'000'000);

    const QVariant metadataValue = property(name, "Metadata");
    const QVariantMap metadata = qdbus_cast<QVariantMap>(metadataValue.value<QDBusArgument>());
    EXPECT_EQ(metadata.value("xesam:title").toString(), "Moonlight");
    EXPECT_EQ(metadata.value("xesam:album").toString(), "Nocturnes");
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 200'000'000);
    // The track id is the hashed path from trackPath, and the raw identity's digits do not show up
    // in it.
    const QString trackId = qdbus_cast<QDBusObjectPath>(metadata.value("mpris:trackid")).path();
    EXPECT_EQ(trackId, MprisNowPlayingCenter::trackPath("catalog:123").path());
    EXPECT_FALSE(trackId.contains("123"));
    const QString artUrl = metadata.value("mpris:artUrl").toString();
    EXPECT_TRUE(artUrl.startsWith("file://" + artwork.path())) << artUrl.toStdString();

    call(name, "org.mpris.MediaPlayer2.Player", "PlayPause");
    call(name, "org.mpris.MediaPlayer2.Player", "Next");
    call(name, "org.mpris.MediaPlayer2.Player", "SetPosition",
         {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(30'000'000)});
    // A track id other than the current track's gets no event, so five calls below yield four
    // events.
    call(name, "org.mpris.MediaPlayer2.Player", "SetPosition",
         {QVariant::fromValue(MprisNowPlayingCenter::trackPath("catalog:999")), qlonglong(40'000'000)});
    // Position is still 12 s, since the centre does not move it on SetPosition by itself: 12 s −
    // 20 s = −8 s, which lands on 0.
    call(name, "org.mpris.MediaPlayer2.Player", "Seek", {qlonglong(-20'000'000)});

    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].command, RemoteCommand::togglePlayPause);
    EXPECT_EQ(received[1].command, RemoteCommand::nextTrack);
    EXPECT_EQ(received[2].command, RemoteCommand::changePlaybackPosition);
    EXPECT_EQ(received[2].positionTime, 30.0);
    // Seeking back past the start lands on 0.
    EXPECT_EQ(received[3].positionTime, 0.0);
}

TEST_F(MprisBusTest, ANewTracksMetadataIsAnnouncedOnceAfterItsLengthAndArtworkHaveArrived)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    SignalRecorder recorder;
    const QString name = listenTo(center, recorder);
    ASSERT_FALSE(name.isEmpty());
    // Collects, in order, the demarshalled metadata of each signal that carried Metadata.
    const auto metadataChanges = [&] {
        std::vector<QVariantMap> metadata;
        for (const QVariantMap& changed : recorder.changes) {
            if (changed.contains("Metadata")) {
                metadata.push_back(qdbus_cast<QVariantMap>(changed.value("Metadata").value<QDBusArgument>()));
            }
        }
        return metadata;
    };
    const auto awaitMetadataChanges = [&](std::size_t count) {
        // Waits for at least count metadata signals, then lets anything sent together with them
        // arrive too.
        serveUntil([&] { return metadataChanges().size() >= count; });
        // Anything sent with it has arrived too.
        spin(50);
        return metadataChanges();
    };

    // As on Next: the song's own length, then an unknown preview length, the cover, the preview's length.
    NowPlayingInfo info = sampleInfo();
    // The four updates run back to back with no pass of the event loop, all well inside the settle
    // window.
    info.duration = 286.381;
    center.setNowPlayingInfo(info);
    info.duration = 0;
    center.setNowPlayingInfo(info);
    QImage cover(4, 4, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    info.artwork = cover;
    center.setNowPlayingInfo(info);
    info.duration = 8;
    center.setNowPlayingInfo(info);
    // The settle timer can only fire once control returns to the loop, so exactly one announcement
    // carries the final state: the 8 s length and the cover.
    std::vector<QVariantMap> announced = awaitMetadataChanges(1);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].value("mpris:length").toLongLong(), 8'000'000);
    EXPECT_TRUE(announced[0].contains("mpris:artUrl"));
    // The property is never behind the announcement.
    EXPECT_EQ(qdbus_cast<QVariantMap>(property(name, "Metadata").value<QDBusArgument>()).value("mpris:length"),
              announced[0].value("mpris:length"));

    // Later changes to the same track go out as they come; the next track settles again.
    info.title = "Moonlight (Live)";
    // The same identity means the same track, so a title change goes out without another settle
    // wait.
    center.setNowPlayingInfo(info);
    announced = awaitMetadataChanges(2);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1].value("xesam:title").toString(), "Moonlight (Live)");
    info.trackIdentity = "catalog:124";
    // A new identity starts the settle window again, so the 30 s length set straight after arrives
    // in the one announcement: three signals, not four.
    center.setNowPlayingInfo(info);
    info.duration = 30;
    center.setNowPlayingInfo(info);
    announced = awaitMetadataChanges(3);
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[2].value("mpris:length").toLongLong(), 30'000'000);
}

// A track that ended by itself is followed by one still loading: the desktop hears of the new
// track once, when its length has come, and of the status only when it changes.
TEST_F(MprisBusTest, ALoadingTrackIsAnnouncedOnceWithItsLengthAndTheStatusOnlyWhenItChanges)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    SignalRecorder recorder;
    const QString name = listenTo(center, recorder);
    ASSERT_FALSE(name.isEmpty());
    const auto announced = [&](const QString& property) {
        std::vector<QVariant> values;
        for (const QVariantMap& changed : recorder.changes) {
            if (changed.contains(property)) {
                values.push_back(changed.value(property));
            }
        }
        return values;
    };
    const auto lengths = [&] {
        std::vector<qlonglong> values;
        for (const QVariant& value : announced("Metadata")) {
            values.push_back(
                qdbus_cast<QVariantMap>(value.value<QDBusArgument>()).value("mpris:length", -1).toLongLong());
        }
        return values;
    };
    const auto statuses = [&] {
        std::vector<QString> values;
        for (const QVariant& value : announced("PlaybackStatus")) {
            values.push_back(value.toString());
        }
        return values;
    };

    NowPlayingInfo playing = sampleInfo();
    playing.playbackRate = 1;
    center.setNowPlayingInfo(playing);
    // The first track is playing and announced once; its length, 200 s, is the first entry of
    // lengths().
    center.setPlaybackState(NowPlayingPlaybackState::playing);
    ASSERT_TRUE(serveUntil([&] { return lengths().size() == 1; }));
    // Elapsed updates of the same track with an unchanged status add nothing: Position emits no
    // change signal and the status is sent only when it differs, as the final lists show.
    for (double elapsed : {13.0, 14.0, 15.0}) {
        playing.elapsed = elapsed;
        center.setNowPlayingInfo(playing);
        center.setPlaybackState(NowPlayingPlaybackState::playing);
    }

    NowPlayingInfo next = loadingInfo();
    center.setNowPlayingInfo(next);
    center.setPlaybackState(NowPlayingPlaybackState::paused);
    // The new track's Paused status goes out even while its metadata waits for its length.
    ASSERT_TRUE(serveUntil([&] { return statuses().size() == 2; }));
    // Past the time a new track settles in, it still waits for its length.
    spin(2 * MprisNowPlayingCenter::newTrackSettleMilliseconds);
    EXPECT_EQ(lengths().size(), 1u);

    // With the length in and lengthPending cleared, the held metadata is announced with 8,000,000
    // µs.
    next.duration = 8;
    next.lengthPending = false;
    center.setNowPlayingInfo(next);
    center.setPlaybackState(NowPlayingPlaybackState::paused);
    ASSERT_TRUE(serveUntil([&] { return lengths().size() == 2; }));
    center.setPlaybackState(NowPlayingPlaybackState::playing);
    ASSERT_TRUE(serveUntil([&] { return statuses().size() == 3; }));
    EXPECT_EQ(lengths(), (std::vector<qlonglong>{200'000'000, 8'000'000}));

    // Loaded again (played after a relaunch, say), it is announced again once its new length has come.
    next.duration = 0;
    // The same identity going back to lengthPending counts as loading again, so it waits once more
    // and is announced once the 30 s length comes.
    next.lengthPending = true;
    center.setNowPlayingInfo(next);
    next.duration = 30;
    next.lengthPending = false;
    center.setNowPlayingInfo(next);
    ASSERT_TRUE(serveUntil([&] { return lengths().size() == 3; }));
    EXPECT_EQ(lengths().back(), 30'000'000);

    // One that stops loading without a length is announced without one.
    NowPlayingInfo failed = next;
    // A fresh identity that never gets a length: clearing lengthPending with duration still 0
    // releases the metadata without mpris:length.
    failed.trackIdentity = "catalog:125";
    failed.duration = 0;
    failed.lengthPending = true;
    center.setNowPlayingInfo(failed);
    center.setPlaybackState(NowPlayingPlaybackState::paused);
    ASSERT_TRUE(serveUntil([&] { return statuses().size() == 4; }));
    failed.lengthPending = false;
    center.setNowPlayingInfo(failed);
    ASSERT_TRUE(serveUntil([&] { return lengths().size() == 4; }));
    spin(50);
    EXPECT_EQ(lengths(), (std::vector<qlonglong>{200'000'000, 8'000'000, 30'000'000, -1}));
    // Four statuses in all: repeated Playing or Paused calls between them sent nothing.
    EXPECT_EQ(statuses(), (std::vector<QString>{"Playing", "Paused", "Playing", "Paused"}));
}

// A client that reads the properties sees what one that follows the signals sees: the track
// before, until the new one has been announced.
TEST_F(MprisBusTest, PropertiesReadAsTheirLastSignalWhileATrackSettlesAndLoads)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    // A seek command on top of the play handler, so CanSeek is compared on a centre that can seek.
    center.setHandler(RemoteCommand::changePlaybackPosition, [](const RemoteCommandEvent&) {});
    SignalRecorder recorder;
    const QString name = listenTo(center, recorder);
    ASSERT_FALSE(name.isEmpty());
    const auto signalled = [&](const QString& property) {
        // The last signalled value of a property, keeping the earlier one through signals that
        // lack it; it stays invalid if the property was never signalled.
        QVariant last;
        for (const QVariantMap& changed : recorder.changes) {
            last = changed.value(property, last);
        }
        return last;
    };
    const auto titleOf = [](const QVariant& metadata) {
        return qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>()).value("xesam:title").toString();
    };
    const auto expectPropertiesAsSignalled = [&](const QString& title, const QString& status, const char* when) {
        EXPECT_EQ(titleOf(property(name, "Metadata")), title) << when;
        EXPECT_EQ(titleOf(signalled("Metadata")), title) << when;
        EXPECT_EQ(property(name, "PlaybackStatus").toString(), status) << when;
        EXPECT_EQ(signalled("PlaybackStatus").toString(), status) << when;
        EXPECT_EQ(property(name, "CanSeek").toBool(), signalled("CanSeek").toBool()) << when;
    };

    NowPlayingInfo playing = sampleInfo();
    playing.playbackRate = 1;
    center.setNowPlayingInfo(playing);
    center.setPlaybackState(NowPlayingPlaybackState::playing);
    ASSERT_TRUE(serveUntil([&] { return signalled("Metadata").isValid(); }));
    spin(50);
    expectPropertiesAsSignalled("Moonlight", "Playing", "first track");

    NowPlayingInfo next = loadingInfo();
    center.setNowPlayingInfo(next);
    center.setPlaybackState(NowPlayingPlaybackState::paused);
    // Straight after the change both the metadata and the status still show the old track, since
    // the status settles with the new track.
    expectPropertiesAsSignalled("Moonlight", "Playing", "settling");
    spin(2 * MprisNowPlayingCenter::newTrackSettleMilliseconds);
    // After the settle window the Paused status has gone out, while the metadata still shows the
    // old title because the new track's length is missing.
    expectPropertiesAsSignalled("Moonlight", "Paused", "loading");

    next.duration = 8;
    next.lengthPending = false;
    center.setNowPlayingInfo(next);
    ASSERT_TRUE(serveUntil([&] { return titleOf(signalled("Metadata")) == "Daybreak"; }));
    expectPropertiesAsSignalled("Daybreak", "Paused", "loaded");
    // The length read back matches the announced 8 s, as 8,000,000 µs.
    EXPECT_EQ(qdbus_cast<QVariantMap>(property(name, "Metadata").value<QDBusArgument>()).value("mpris:length"),
              8'000'000);
}

TEST_F(MprisBusTest, PositionIsDescribedAsAnnouncingNoChangesAndEveryPropertyIsDescribed)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    center.setHandler(RemoteCommand::play, [](const RemoteCommandEvent&) {});
    const QDBusMessage reply = call(center.serviceName(), "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    const QString xml = reply.arguments().value(0).toString();
    // The Player interface's block is cut out of the introspection XML, from its opening tag to
    // the next closing tag.
    const qsizetype player = xml.indexOf(QStringLiteral("<interface name=\"org.mpris.MediaPlayer2.Player\">"));
    ASSERT_GE(player, 0);
    const QString playerXml = xml.mid(player, xml.indexOf(QStringLiteral("</interface>"), player) - player);
    const qsizetype position = playerXml.indexOf(QStringLiteral("<property name=\"Position\""));
    ASSERT_GE(position, 0);
    const QString positionXml =
        playerXml.mid(position, playerXml.indexOf(QStringLiteral("</property>"), position) - position);
    // Position must carry EmitsChangedSignal false, telling clients not to wait for
    // PropertiesChanged on it.
    EXPECT_TRUE(positionXml.contains(
        QStringLiteral("name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"")))
        << positionXml.toStdString();

    // Each property and method the player serves is in the description.
    const QMetaObject& adaptor = MprisPlayerAdaptor::staticMetaObject;
    // Every property the player adaptor declares itself, from propertyOffset on, must appear in
    // the description.
    for (int index = adaptor.propertyOffset(); index < adaptor.propertyCount(); ++index) {
        const QString name = QString::fromLatin1(adaptor.property(index).name());
        EXPECT_TRUE(playerXml.contains(QStringLiteral("<property name=\"%1\"").arg(name))) << name.toStdString();
    }
    for (int index = adaptor.methodOffset(); index < adaptor.methodCount(); ++index) {
        const QMetaMethod method = adaptor.method(index);
        const QString kind =
            method.methodType() == QMetaMethod::Signal ? QStringLiteral("signal") : QStringLiteral("method");
        // Only slots and signals are exported as D-Bus methods and signals; other meta-methods are
        // skipped.
        if (method.methodType() == QMetaMethod::Slot || method.methodType() == QMetaMethod::Signal) {
            EXPECT_TRUE(
                playerXml.contains(QStringLiteral("<%1 name=\"%2\"").arg(kind, QString::fromLatin1(method.name()))))
                << method.methodSignature().toStdString();
        }
    }
}

TEST_F(MprisBusTest, RateVolumeLoopStatusAndShuffleCanBeSet)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    std::vector<RemoteCommandEvent> received;
    for (RemoteCommand command :
         {RemoteCommand::pause, RemoteCommand::changeRepeatMode, RemoteCommand::changeShuffleMode}) {
        center.setHandler(command, [&](const RemoteCommandEvent& event) { received.push_back(event); });
    }
    const QString name = center.serviceName();
    ASSERT_FALSE(name.isEmpty());
    center.setNowPlayingInfo(sampleInfo());
    // Repeat one maps to LoopStatus "Track", and shuffle on maps to true.
    center.setPlaybackModes(NowPlayingRepeatMode::one, true);
    EXPECT_EQ(property(name, "LoopStatus").toString(), "Track");
    EXPECT_TRUE(property(name, "Shuffle").toBool());

    const auto set = [&](const QString& property, const QVariant& value) {
        const QDBusMessage reply = setProperty(name, property, value);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage)
            << property.toStdString() << ": " << reply.errorMessage().toStdString();
    };
    set("Rate", 1.5);
    // Matching is exact, so lowercase "none" and the empty text are refused like any other unknown
    // value.
    for (const char* notALoopStatus : {"Sometimes", "Garbage", "none", ""}) {
        EXPECT_EQ(setProperty(name, "LoopStatus", QString::fromLatin1(notALoopStatus)).errorName(),
                  "org.freedesktop.DBus.Error.InvalidArgs")
            << notALoopStatus;
    }
    EXPECT_EQ(property(name, "LoopStatus").toString(), "Track");
    EXPECT_TRUE(received.empty());
    EXPECT_DOUBLE_EQ(property(name, "Rate").toDouble(), 1.0);

    set("Rate", 0.0);
    set("LoopStatus", "Playlist");
    set("LoopStatus", "None");
    set("Shuffle", false);
    // Four events from four writes: pause, repeat all ("Playlist"), repeat off ("None") and
    // shuffle off.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].command, RemoteCommand::pause);
    EXPECT_EQ(received[1].command, RemoteCommand::changeRepeatMode);
    EXPECT_EQ(received[1].repeatMode, NowPlayingRepeatMode::all);
    EXPECT_EQ(received[2].repeatMode, NowPlayingRepeatMode::off);
    EXPECT_EQ(received[3].command, RemoteCommand::changeShuffleMode);
    EXPECT_EQ(received[3].shuffle, false);
}

// A value of another type than the property's is refused and changes nothing, whatever it would
// convert to: the text "no" or the integer 7 would turn Shuffle on, the text "0.1" set Volume.
TEST_F(MprisBusTest, EveryWritablePropertyRefusesAValueOfTheWrongType)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    std::vector<RemoteCommandEvent> received;
    for (RemoteCommand command :
         {RemoteCommand::pause, RemoteCommand::changeRepeatMode, RemoteCommand::changeShuffleMode}) {
        center.setHandler(command, [&](const RemoteCommandEvent& event) { received.push_back(event); });
    }
    std::vector<double> volumes;
    // Raise and quit do nothing here; the volume handler records what reaches the application.
    center.setApplicationHandlers({[] {}, [] {}, [&](double volume) { volumes.push_back(volume); }});
    const QString name = center.serviceName();
    ASSERT_FALSE(name.isEmpty());
    center.setNowPlayingInfo(sampleInfo());
    center.setPlaybackModes(NowPlayingRepeatMode::one, false);
    const auto set = [&](const QString& property, const QVariant& value) { return setProperty(name, property, value); };

    // Each wrong value is tried on each writable property, except one whose type is the property's
    // own; for example, true is skipped for Shuffle and 0.0 is skipped for Volume and Rate.
    const QVariantList wrongValues = {QStringLiteral("no"),
                                      QStringLiteral("nonsense"),
                                      QStringLiteral("0.1"),
                                      QStringLiteral("Playlist"),
                                      QVariant::fromValue(qint32{7}),
                                      QVariant::fromValue(qint32{0}),
                                      QVariant::fromValue(qint64{0}),
                                      QVariant::fromValue(quint8{1}),
                                      true,
                                      0.0,
                                      QStringList{QStringLiteral("Track")}};
    const QMetaObject& adaptor = MprisPlayerAdaptor::staticMetaObject;
    int writable = 0;
    for (int index = adaptor.propertyOffset(); index < adaptor.propertyCount(); ++index) {
        const QMetaProperty property = adaptor.property(index);
        if (!property.isWritable()) {
            continue;
        }
        ++writable;
        const QString propertyName = QString::fromLatin1(property.name());
        // The value before the writes, compared afterwards to show that no refused write changed
        // anything.
        const QVariant before = this->property(name, propertyName);
        for (const QVariant& value : wrongValues) {
            if (value.metaType() == property.metaType()) {
                continue;
            }
            const QDBusMessage reply = set(propertyName, value);
            EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs")
                << propertyName.toStdString() << " = " << value.toString().toStdString() << " (" << value.typeName()
                << ")";
        }
        EXPECT_EQ(this->property(name, propertyName), before) << propertyName.toStdString();
    }
    // Four writable Player properties; Rate, LoopStatus, Shuffle and Volume are the ones written
    // in these tests.
    EXPECT_EQ(writable, 4);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(volumes.empty());

    // The right type still goes through; a read-only property and an unknown one are refused.
    EXPECT_NE(set("Shuffle", true).type(), QDBusMessage::ErrorMessage);
    EXPECT_NE(set("Volume", 0.1).type(), QDBusMessage::ErrorMessage);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].shuffle, true);
    EXPECT_EQ(volumes, std::vector<double>{0.1});
    // A read-only property is refused with PropertyReadOnly; an unknown name on a known interface
    // is refused with UnknownProperty.
    EXPECT_EQ(set("PlaybackStatus", QStringLiteral("Playing")).errorName(),
              "org.freedesktop.DBus.Error.PropertyReadOnly");
    EXPECT_EQ(set("Loudness", 0.5).errorName(), "org.freedesktop.DBus.Error.UnknownProperty");

    // The bus still describes the properties interface once.
    const QString xml = call(name, "org.freedesktop.DBus.Introspectable", "Introspect").arguments().value(0).toString();
    // The custom properties adaptor gives no description of its own, so the properties interface
    // appears exactly once.
    EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.Properties\">")), 1)
        << xml.toStdString();
}

TEST_F(MprisBusTest, TheApplicationIsNamedRaisedQuitAndSetsItsVolume)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    int raised = 0;
    int quit = 0;
    std::vector<double> volumes;
    center.setApplicationHandlers(
        {[&] { ++raised; }, [&] { ++quit; }, [&](double volume) { volumes.push_back(volume); }});
    center.setHandler(RemoteCommand::play, [](const RemoteCommandEvent&) {});
    const QString name = center.serviceName();
    ASSERT_FALSE(name.isEmpty());
    const auto rootProperty = [&](const QString& property) {
        const QDBusMessage reply =
            call(name, "org.freedesktop.DBus.Properties", "Get", {QStringLiteral("org.mpris.MediaPlayer2"), property});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    };
    EXPECT_EQ(rootProperty("DesktopEntry").toString(), "com.tolvane.quillfern");
    EXPECT_TRUE(rootProperty("CanRaise").toBool());
    EXPECT_TRUE(rootProperty("CanQuit").toBool());

    // Each runs after its call has been answered.
    EXPECT_NE(call(name, "org.mpris.MediaPlayer2", "Raise").type(), QDBusMessage::ErrorMessage);
    EXPECT_NE(call(name, "org.mpris.MediaPlayer2", "Quit").type(), QDBusMessage::ErrorMessage);
    // The handlers run in a later pass of the event loop, after each call has been answered, so
    // they are awaited here.
    serveUntil([&] { return raised != 0 && quit != 0; });
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(quit, 1);

    SignalRecorder recorder;
    ASSERT_TRUE(client->connect(name, MprisNowPlayingCenter::objectPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &recorder,
                                SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    EXPECT_DOUBLE_EQ(property(name, "Volume").toDouble(), 1.0);
    // Out-of-range values are clamped: -3 gives 0 and 7 gives 1, and both still reach the
    // application.
    for (const double volume : {0.25, -3.0, 7.0, 0.5}) {
        setProperty(name, QStringLiteral("Volume"), volume);
    }
    EXPECT_DOUBLE_EQ(property(name, "Volume").toDouble(), 0.5);
    EXPECT_EQ(volumes, (std::vector<double>{0.25, 0.0, 1.0, 0.5}));
    // Each of the four writes sends one PropertiesChanged, clamped ones included, the last
    // carrying 0.5.
    serveUntil([&] { return recorder.changes.size() >= 4; });
    ASSERT_EQ(recorder.changes.size(), 4u);
    EXPECT_DOUBLE_EQ(recorder.changes.back().value("Volume").toDouble(), 0.5);
}

TEST_F(MprisBusTest, WithoutApplicationHandlersItNeitherRaisesNorQuits)
{
    MprisNowPlayingCenter center(QDBusConnection::sessionBus(), artwork.path());
    center.setHandler(RemoteCommand::play, [](const RemoteCommandEvent&) {});
    const QDBusMessage reply = call(center.serviceName(), "org.freedesktop.DBus.Properties", "GetAll",
                                    {QStringLiteral("org.mpris.MediaPlayer2")});
    // GetAll answers with an a{sv} map, demarshalled here as a whole.
    const QVariantMap root = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    EXPECT_FALSE(root.value("CanRaise").toBool());
    EXPECT_FALSE(root.value("CanQuit").toBool());
    EXPECT_EQ(root.value("Identity").toString(), "Quillfern");
}

TEST(MprisNowPlayingCenter, TrackNumberAndLocationAreShownWhenKnown)
{
    // An unconnected connection: the centre never reaches a bus, and its current metadata and
    // position are read directly.
    MprisNowPlayingCenter center(QDBusConnection(QStringLiteral("not-connected")), QString());
    NowPlayingInfo info = sampleInfo();
    center.setNowPlayingInfo(info);
    // Without a track number or a file location, neither key is in the metadata.
    EXPECT_FALSE(center.metadata().contains("xesam:trackNumber"));
    EXPECT_FALSE(center.metadata().contains("xesam:url"));

    info.trackNumber = 4;
    info.fileUrl = "file:///music/a.flac";
    center.setNowPlayingInfo(info);
    EXPECT_EQ(center.metadata().value("xesam:trackNumber").toInt(), 4);
    EXPECT_EQ(center.metadata().value("xesam:url").toString(), "file:///music/a.flac");
}

TEST(MprisNowPlayingCenter, ArtworkFileIsReplacedAndRemoved)
{
    QTemporaryDir folder;
    QString firstFile;
    {
        MprisNowPlayingCenter center(QDBusConnection(QStringLiteral("not-connected")), folder.path());
        NowPlayingInfo info = sampleInfo();
        QImage cover(4, 4, QImage::Format_RGB32);
        cover.fill(Qt::blue);
        info.artwork = cover;
        center.setNowPlayingInfo(info);
        // The artUrl is a file URL, turned back into a local path to check the file.
        firstFile = QUrl(center.metadata().value("mpris:artUrl").toString()).toLocalFile();
        EXPECT_TRUE(QFile::exists(firstFile));

        cover.fill(Qt::green);
        info.artwork = cover;
        center.setNowPlayingInfo(info);
        const QString secondFile = QUrl(center.metadata().value("mpris:artUrl").toString()).toLocalFile();
        // A different image gets a new file name, and the old file is removed.
        EXPECT_NE(firstFile, secondFile);
        EXPECT_FALSE(QFile::exists(firstFile));
        EXPECT_TRUE(QFile::exists(secondFile));

        // Dropping the artwork removes both the file and the artUrl key.
        info.artwork.reset();
        center.setNowPlayingInfo(info);
        EXPECT_FALSE(QFile::exists(secondFile));
        EXPECT_FALSE(center.metadata().contains("mpris:artUrl"));
    }
    // Nothing is left in the folder once the centre is gone.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(MprisNowPlayingCenter, PositionStandsWhilePausedAndRunsWhilePlaying)
{
    MprisNowPlayingCenter center(QDBusConnection(QStringLiteral("not-connected")), QString());
    NowPlayingInfo info = sampleInfo();
    center.setNowPlayingInfo(info);
    spin(60);
    // Rate 0 keeps the clock still, so after 60 ms the position is still exactly 12 s.
    EXPECT_EQ(center.positionMicroseconds(), 12'000'000);

    info.playbackRate = 1;
    center.setNowPlayingInfo(info);
    spin(60);
    // With rate 1 the clock runs from the moment the info was set; 60 ms of spinning must add at
    // least 40 ms, which leaves margin for timer slack.
    EXPECT_GT(center.positionMicroseconds(), 12'040'000);

    info.elapsed = 1e9;
    center.setNowPlayingInfo(info);
    // An elapsed time past the end is capped at the track's 200 s length.
    EXPECT_EQ(center.positionMicroseconds(), 200'000'000);
}

TEST(MprisNowPlayingCenter, SeeksAsFarAsAnOffsetGoesWithoutOverflowing)
{
    MprisNowPlayingCenter center(QDBusConnection(QStringLiteral("not-connected")), QString());
    std::vector<RemoteCommandEvent> received;
    for (RemoteCommand command : {RemoteCommand::nextTrack, RemoteCommand::changePlaybackPosition}) {
        center.setHandler(command, [&](const RemoteCommandEvent& event) { received.push_back(event); });
    }
    center.setNowPlayingInfo(sampleInfo());
    // The largest offset goes past the 200 s end and becomes the next-track command, with no
    // overflow in the sum.
    center.seekBy(std::numeric_limits<qint64>::max());
    // The smallest offset lands on the start, 0, rather than wrapping around.
    center.seekBy(std::numeric_limits<qint64>::min());
    ASSERT_EQ(received.size(), 2u);
    // Past the end is the next track; before the start is the start.
    EXPECT_EQ(received[0].command, RemoteCommand::nextTrack);
    EXPECT_EQ(received[1].command, RemoteCommand::changePlaybackPosition);
    EXPECT_EQ(received[1].positionTime, 0.0);

    // A track still loading has no end yet to seek past.
    center.setNowPlayingInfo(loadingInfo());
    // A loading track has duration 0, so a 30 s seek from 0 moves to 30 s instead of counting as
    // past the end.
    center.seekBy(30'000'000);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].command, RemoteCommand::changePlaybackPosition);
    EXPECT_EQ(received[2].positionTime, 30.0);
}

} // namespace
} // namespace qf

#include "MprisNowPlayingCenterTest.moc"
