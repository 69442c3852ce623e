#pragma once

#include "app/ui/frame/ToolWindow.h"

#include <QVariantAnimation>

namespace qf {

class NotchModel;

// The notch player's window: frameless, above other windows, never taking the focus. Its mask is
// the black shape, so the pointer entering the band opens the card, leaving the card closes it,
// and clicks anywhere else pass through to what lies below. Main thread only.
class NotchHostView : public ToolWindow {
    Q_OBJECT

public:
    explicit NotchHostView(NotchModel& model);

    // How far the shape is between collapsed (0) and expanded (1).
    double progress() const { return progress_; }

signals:
    void progressChanged(double progress);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveTowards(bool expanded);
    void setProgress(double progress);
    // While it opens, the whole card keeps it open; while it closes, only what is still drawn.
    void updateMask();

    NotchModel& model_;
    QVariantAnimation animation_;
    double progress_ = 0;
};

} // namespace qf
