#pragma once

#include "core/PlaybackStatus.h"
#include "core/Track.h"

#include <QWidget>

#include <optional>
#include <string>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace qf {

class AmbientField;
class ArtworkView;
class ElidedLabel;
class EqualizerView;
class MilkdropToggle;
class MonoLabel;
class QueueView;
class SpectrumView;
class StageGlow;
class UiStore;

// The now-playing page: the current track's artwork on its glow with the titles over the ambient
// background, then the spectrum with the equalizer and MilkDrop buttons for local files (an ambient
// note otherwise); the queue column on the right. The artwork blooms in once per opening.
class NowPlayingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int bloomMilliseconds = 1000;
    static constexpr int reducedBloomMilliseconds = 150;

    // The MilkDrop controller the page's button toggles; the shell installs the shared one.
    static void useMilkdrop(MilkdropToggle* milkdrop);

    explicit NowPlayingView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    bool isBloomed() const { return bloomed_; }
    // Where the bloom stands: the artwork's scale and opacity.
    qreal artworkScale() const;
    qreal artworkOpacity() const;
    QVariantAnimation& bloomAnimation() const { return *bloom_; }

    AmbientField& ambient() const { return *ambient_; }
    QLabel& nothingPlaying() const { return *nothing_; }
    ArtworkView* artwork() const { return artwork_; }
    qreal artworkSide() const { return artworkSide_; }
    // The side the artwork is drawn at: its side, or less where the page is too small for it.
    int shownArtworkSide() const { return shownSide_; }
    // The content column's title, artist and visual, for checking what they cover.
    QWidget& titles() const { return *titles_; }
    // Where the keyboard lands as the page opens: the playing song's titles, else "Nothing playing".
    QWidget& heading() const;
    ElidedLabel& titleLabel() const { return *title_; }
    ElidedLabel& artistLabel() const { return *artist_; }
    MonoLabel& contextLabel() const { return *context_; }
    SpectrumView& spectrum() const { return *spectrum_; }
    QPushButton& equalizerButton() const { return *eqButton_; }
    QPushButton& milkdropButton() const { return *milkdropButton_; }
    EqualizerView* equalizer() const { return equalizer_; }
    MonoLabel& ambientNote() const { return *ambientNote_; }
    QueueView& queue() const { return *queue_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        std::optional<Track> current;
        std::optional<std::string> context;
        PlaybackStatus status;
        bool showEQ;
        bool operator==(const Shown&) const = default;
    };

    QWidget* buildContent(QWidget* stage);
    void apply(const Shown& shown);
    void placeArtwork(const std::optional<Track>& current, bool local);
    // Shrinks the artwork where the column is too narrow or too low for it beside the titles and visual.
    void fitArtwork();
    void applyBloom();
    void placeGlow();
    void toggleEqualizer();
    void toggleMilkdrop();

    UiStore& store_;
    AmbientField* ambient_;
    StageGlow* glow_;
    QLabel* nothing_;
    QWidget* content_ = nullptr;
    QWidget* artworkHolder_ = nullptr;
    QGraphicsOpacityEffect* artworkFade_ = nullptr;
    ArtworkView* artwork_ = nullptr;
    qreal artworkSide_ = 360;
    int shownSide_ = 360;
    ElidedLabel* title_ = nullptr;
    ElidedLabel* artist_ = nullptr;
    MonoLabel* context_ = nullptr;
    QWidget* titles_ = nullptr;
    QWidget* localVisual_ = nullptr;
    QVBoxLayout* localColumn_ = nullptr;
    SpectrumView* spectrum_ = nullptr;
    QPushButton* eqButton_ = nullptr;
    QPushButton* milkdropButton_ = nullptr;
    EqualizerView* equalizer_ = nullptr;
    MonoLabel* ambientNote_ = nullptr;
    QueueView* queue_;
    QVariantAnimation* bloom_;
    bool bloomed_ = false;
    qreal bloomProgress_ = 0;
    bool showEQ_ = false;
    std::optional<Shown> shown_;
};

} // namespace qf
