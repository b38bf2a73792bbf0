// The polar sky plot's mapping of a direction in the sky to a point on its disc, and its disc in
// the widget.
#include "sky_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace talvori {
namespace {

struct DiscCase {
    const char* name;
    double azimuth, elevation;
    double x, y;  // on a disc centred at (200, 150) with the horizon at radius 90
};

TEST(SkyPlot, DirectionsLieOnTheDiscWithTheZenithInTheMiddleAndNorthUp) {
    const double h = 90 * std::sqrt(0.5);
    const DiscCase cases[] = {
        {"zenith", 0, 90, 200, 150},
        {"zenith from any azimuth", 237, 90, 200, 150},
        {"north on the horizon", 0, 0, 200, 60},
        {"east on the horizon", 90, 0, 290, 150},
        {"south on the horizon", 180, 0, 200, 240},
        {"west on the horizon", 270, 0, 110, 150},
        {"north-east on the horizon", 45, 0, 200 + h, 150 - h},
        {"south at 30 degrees", 180, 30, 200, 210},
        {"west at 60 degrees", 270, 60, 170, 150},
        {"a full turn is north", 360, 0, 200, 60},
        {"below the horizon is on it", 90, -5, 290, 150},
        {"past the zenith is the zenith", 0, 95, 200, 150},
    };
    for (const DiscCase& c : cases) {
        const QPointF p = sky_disc_point({c.azimuth, c.elevation}, {200, 150}, 90);
        EXPECT_NEAR(p.x(), c.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y(), c.y, 1e-9) << c.name;
    }
}

TEST(SkyPlot, DiscFitsTheShorterSideWithRoomForTheCompass) {
    SkyPlot plot(nullptr);
    plot.resize(400, 300);
    EXPECT_EQ(plot.centre(), QPointF(200, 150));
    EXPECT_LT(plot.radius(), 150);
    EXPECT_GT(plot.radius(), 110);
    plot.resize(250, 600);
    EXPECT_EQ(plot.centre(), QPointF(125, 300));
    EXPECT_LT(plot.radius(), 125);
}

}  // namespace
}  // namespace talvori
