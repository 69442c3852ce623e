/*
 * Declares the two Qt D-Bus adaptors that export the MPRIS root and player interfaces for the
 * now-playing center. Each Q_PROPERTY becomes a D-Bus property and each public slot a D-Bus
 * method. Each adaptor is a child of the center object, so it is exported when the center
 * registers its object path with ExportAdaptors. Properties that never change are answered inline,
 * and everything else is read from or passed to the center.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace qf {

// Only pointers to the center are held here, so a forward declaration is enough.
class MprisNowPlayingCenter;

// org.mpris.MediaPlayer2: the application itself, named by its installed desktop entry.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The center constructs this with itself as both arguments, so the exported object and the
    // center it forwards to are one.
    MprisRootAdaptor(MprisNowPlayingCenter* center, QObject* parent);

    bool canQuit() const;
    bool canRaise() const;
    // No TrackList interface is exported, so clients are told not to look for one.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Quillfern"); }
    QString desktopEntry() const;
    // Both lists are empty: no URI scheme or MIME type is offered for opening, in line with
    // OpenUri below doing nothing.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    // Not owned: the center is this adaptor's parent and deletes it, so the pointer stays valid
    // for the adaptor's whole life.
    MprisNowPlayingCenter* center_;
};

// org.mpris.MediaPlayer2.Player: the transport and the current track. Its description is written
// out because Position, read on demand, announces no changes, which the bus must be told.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.mpris.MediaPlayer2.Player\">\n"
                "    <method name=\"Next\"/>\n"
                "    <method name=\"Previous\"/>\n"
                "    <method name=\"Pause\"/>\n"
                "    <method name=\"PlayPause\"/>\n"
                "    <method name=\"Stop\"/>\n"
                "    <method name=\"Play\"/>\n"
                "    <method name=\"Seek\">\n"
                "      <arg name=\"Offset\" type=\"x\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"SetPosition\">\n"
                "      <arg name=\"TrackId\" type=\"o\" direction=\"in\"/>\n"
                "      <arg name=\"Position\" type=\"x\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"OpenUri\">\n"
                "      <arg name=\"Uri\" type=\"s\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <signal name=\"Seeked\">\n"
                "      <arg name=\"Position\" type=\"x\"/>\n"
                "    </signal>\n"
                "    <property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"LoopStatus\" type=\"s\" access=\"readwrite\"/>\n"
                "    <property name=\"Rate\" type=\"d\" access=\"readwrite\"/>\n"
                "    <property name=\"Shuffle\" type=\"b\" access=\"readwrite\"/>\n"
                "    <property name=\"Metadata\" type=\"a{sv}\" access=\"read\">\n"
                "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" value=\"QVariantMap\"/>\n"
                "    </property>\n"
                "    <property name=\"Volume\" type=\"d\" access=\"readwrite\"/>\n"
                "    <property name=\"Position\" type=\"x\" access=\"read\">\n"
                "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>\n"
                "    </property>\n"
                "    <property name=\"MinimumRate\" type=\"d\" access=\"read\"/>\n"
                "    <property name=\"MaximumRate\" type=\"d\" access=\"read\"/>\n"
                "    <property name=\"CanGoNext\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanPlay\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanPause\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanSeek\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanControl\" type=\"b\" access=\"read\"/>\n"
                "  </interface>\n")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    // Same pairing as the root adaptor: the center is also the parent.
    MprisPlayerAdaptor(MprisNowPlayingCenter* center, QObject* parent);

    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    // MPRIS forbids a rate of 0; a halt shows through the status and a standing position.
    double rate() const { return 1.0; }
    // Only the one rate plays; a rate of 0 pauses, as MPRIS asks, and other rates are ignored.
    void setRate(double rate);
    // The value changes only after the application reports new modes through the center's
    // setPlaybackModes, which also signals the change.
    bool shuffle() const;
    // Passes the request on to the registered shuffle handler; the property itself is not changed
    // here.
    void setShuffle(bool shuffle);
    QVariantMap metadata() const;
    double volume() const;
    // The center ignores NaN, clamps to 0–1 and signals only a real change.
    void setVolume(double volume);
    // In microseconds: estimated from the last reported elapsed time, the playback rate and the
    // wall time since that report.
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    // Fixed true; whether each command has any effect is reported through the Can* properties.
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Relative offset in microseconds; SetPosition below takes an absolute position instead.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    // Any URI is accepted and ignored, in line with the empty supported lists.
    void OpenUri(const QString&) {}

signals:
    // Declared so the interface lists the signal; the center builds and sends the Seeked message
    // itself on the connection.
    void Seeked(qlonglong position);

private:
    MprisNowPlayingCenter* center_;
};

} // namespace qf
