#pragma once
// The polar sky plot of the passes page: the sky seen from the station as a disc, the zenith in
// the middle and the horizon at the rim, north up and east to the right (as on a map); elevation
// rings at 0, 30 and 60 degrees. It draws the chosen pass's track with its AOS and LOS marks,
// each heard beacon of the pass as a dot on the track, and the satellite's place while it is up.
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

namespace talvori {

// A direction in the sky, in degrees.
struct SkyDirection {
    double azimuth_deg = 0;    // from north through east
    double elevation_deg = 0;  // below the horizon counts as on it
};

// Where a direction lies on a disc of the sky with its centre (the zenith) at centre and the
// horizon at radius: the distance from the centre grows with the zenith angle.
QPointF sky_disc_point(SkyDirection direction, QPointF centre, double radius);

class SkyPlot final : public QWidget {
    Q_OBJECT
  public:
    explicit SkyPlot(QWidget* parent);

    // The compass letters for north, east, south and west.
    void set_compass(const std::array<QString, 4>& letters);
    // The pass's track from AOS to LOS; empty shows empty_text in the middle instead.
    void set_track(std::vector<SkyDirection> track);
    void set_heard(std::vector<SkyDirection> heard);
    void set_live(std::optional<SkyDirection> live);
    void set_empty_text(const QString& text);

    // The disc's centre and radius in the widget as it is now.
    QPointF centre() const;
    double radius() const;

    const std::vector<SkyDirection>& track() const { return track_; }
    const std::vector<SkyDirection>& heard() const { return heard_; }
    const std::optional<SkyDirection>& live() const { return live_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<QString, 4> compass_{QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("S"),
                                    QStringLiteral("W")};
    std::vector<SkyDirection> track_;
    std::vector<SkyDirection> heard_;
    std::optional<SkyDirection> live_;
    QString empty_text_;
};

}  // namespace talvori
