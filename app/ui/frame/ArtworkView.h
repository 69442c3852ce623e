#pragma once

#include "core/ArtworkRef.h"

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class QVariantAnimation;

namespace qf {

class ArtworkLoader;

// One square cover. A cover already in the loader's memory is shown in the very first frame;
// otherwise a placeholder shows while it loads. With `settle` the previous cover stays until the
// new one arrives and the new one scales and fades in; without, the placeholder shows at once.
class ArtworkView : public QWidget {
    Q_OBJECT

public:
    // Times a view showed nothing although the cache held its cover (read by the cover-reload
    // benchmark, which resets it).
    static inline int blankWhileCached = 0;

    // Covers are asked for at twice the side in pixels. None for a side that is not finite, is
    // negative or is too large to convert: such a side never reaches the loader.
    static std::optional<int> pixelSide(qreal side);

    ArtworkView(std::optional<ArtworkRef> artwork, qreal side, bool settle, QWidget* parent = nullptr);
    // The same with another loader than the shared one (tests).
    ArtworkView(std::optional<ArtworkRef> artwork, qreal side, bool settle, ArtworkLoader& loader,
                QWidget* parent = nullptr);

    // A new template loads (now when shown, else when next shown); the same template keeps the image.
    void setArtwork(std::optional<ArtworkRef> artwork);
    const std::optional<ArtworkRef>& artwork() const { return artwork_; }

    // The shown image; null while the placeholder shows.
    const QImage& image() const { return image_; }

    // Draws the theme's focus ring over the cover, for a control whose face the cover is.
    void setFocusRing(bool shown);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<QUrl> url() const;
    void startLoad();
    void showImage(QImage image);
    static QCoro::Task<> load(QPointer<ArtworkView> view, std::uint64_t generation, QUrl url, int pixels);

    ArtworkLoader& loader_;
    std::optional<ArtworkRef> artwork_;
    qreal side_;
    bool settle_;
    QImage image_;
    // The image being replaced while a settling change runs.
    QImage leaving_;
    QVariantAnimation* settling_ = nullptr;
    // The template whose load last started, so showing again or an equal template does not restart it.
    std::optional<std::string> loadedTemplate_;
    // Bumped when a load starts or is given up, so a late answer for an older one is dropped.
    std::uint64_t generation_ = 0;
    bool focusRing_ = false;
};

} // namespace qf
