#pragma once

#include "core/Track.h"

#include <QAbstractButton>

#include <optional>

namespace qf {

class ArtworkView;

// The transport bar's summary of the current track: its cover, the title and the artist on one
// line each, 260 wide. A click opens the now-playing page.
class NowPlayingSummary : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int labelWidth = 260;

    explicit NowPlayingSummary(QWidget* parent = nullptr);

    void setTrack(const std::optional<Track>& track);
    // The two lines as shown: "Not playing" and a blank line without a track.
    QString titleLine() const;
    QString artistLine() const;

    ArtworkView& artwork() const { return *artwork_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<Track> track_;
    ArtworkView* artwork_;
};

} // namespace qf
