#pragma once
// SGP4 and its deep-space part SDP4 as Vallado, Crawford, Hujsak and Kelso revised them in 2006
// ("Revisiting Spacetrack Report #3", AIAA 2006-6753), with the WGS-72 constants the element
// sets are fitted with. Positions and velocities come out in the TEME frame of the element set's
// epoch, in km and km/s.
//
// An Sgp4 is initialised once from its elements and is then read-only: propagate() keeps no state
// between calls, so one object serves any number of threads. The deep-space resonance integrator
// therefore restarts from the epoch on every call (Vallado's code keeps its last step instead;
// its steps fall on the same 720-minute grid either way, so the results are the same).
#include <string_view>

#include "elements.hpp"
#include "orbit_time.hpp"
#include "sgp4_record.hpp"
#include "vec3.hpp"

namespace talvori::orbit {

// 'a': as the US Air Force Space Command's code computes (its sidereal time at epoch, its angle
// wrapping); 'i': the improved computation. Element sets from the catalogue are fitted with 'a';
// 'i' is Vallado's recommendation for everything else.
enum class OperationMode { afspc, improved };

// Vallado's error codes. 5 (epoch elements below the surface) is kept for its number only: the
// revision left that judgement to 6, which propagation reports.
enum class Sgp4Error {
    none = 0,
    mean_eccentricity = 1,       // mean eccentricity outside [0, 1) (below -0.001)
    mean_motion = 2,             // mean motion not above zero
    perturbed_eccentricity = 3,  // eccentricity with the lunar-solar periodics outside [0, 1]
    semi_latus_rectum = 4,       // semi-latus rectum below zero
    suborbital_epoch = 5,        // never reported
    decayed = 6,                 // radius below one earth radius
};

// "mean eccentricity out of range", ... for messages.
std::string_view describe(Sgp4Error error);

struct TemeState {
    Vec3 position_km;
    Vec3 velocity_km_s;
};

// The state, or the error that stopped it (then the state is what the model computed before it
// stopped: zero for codes 1 to 4, the position below the surface for 6).
struct Propagation {
    Sgp4Error error = Sgp4Error::none;
    TemeState teme;

    bool ok() const { return error == Sgp4Error::none; }
};

class Sgp4 {
  public:
    explicit Sgp4(const Elements& elements, OperationMode mode = OperationMode::improved);

    // none, or the error the orbit already has at its epoch; every propagation then reports it.
    Sgp4Error init_error() const { return init_error_; }
    const Elements& elements() const { return elements_; }
    OperationMode mode() const { return mode_; }
    // Orbital period of at least 225 minutes: the deep-space part is in use.
    bool deep_space() const { return record_.deep_space; }
    // The period from the un-Kozai'd mean motion, minutes.
    double period_minutes() const;

    Propagation propagate_minutes(double minutes_since_epoch) const;
    Propagation propagate(UtcTime t) const {
        return propagate_minutes(minutes_since(elements_.epoch, t));
    }

  private:
    Elements elements_;
    OperationMode mode_;
    sgp4_detail::Record record_;
    Sgp4Error init_error_ = Sgp4Error::none;
};

}  // namespace talvori::orbit
