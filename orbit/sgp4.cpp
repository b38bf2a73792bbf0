// SGP4's initialisation (Vallado's initl and sgp4init) and propagation (sgp4), with the same
// constants and order of operations as his code.
#include "sgp4.hpp"

#include <cmath>
#include <numbers>

namespace talvori::orbit {

using namespace sgp4_detail;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWOPI = 2.0 * PI;
constexpr double X2O3 = 2.0 / 3.0;
constexpr double DEG2RAD = PI / 180.0;
// rev/day -> rad/min
constexpr double XPDOTP = 1440.0 / (2.0 * PI);
// Vallado's guard against dividing by 1 + cos(i) at an inclination of 180 degrees.
constexpr double TEMP4 = 1.5e-12;
// Days from the Julian day 0 to SGP4's epoch 1949 December 31 0h.
constexpr double JD_SGP4_EPOCH = 2433281.5;

// Days since 1949 December 31 0h UTC, SGP4's time scale for the epoch. The reference code holds
// the epoch as a Julian date in one double (a resolution of 40 µs) and subtracts; doing the same
// keeps the lunar-solar terms of a very eccentric orbit on the reference's last digits.
double sgp4_epoch_days(EpochTime epoch) {
    using namespace std::chrono;
    // The Julian date of 1970 January 1 0h, the system clock's epoch, which EpochTime counts from.
    constexpr double JD_UNIX_EPOCH = 2440587.5;
    const auto whole_days = floor<days>(epoch);
    const double fraction = duration<double, days::period>(epoch - whole_days).count();
    // The whole days are added first, exactly, and the fraction after, so only one rounding
    // occurs. For example, 2000 January 1 12h gives 10957 whole days and a fraction of 0.5, so
    // julian_date is 2451545.0 and the result is 18263.5 days.
    const double julian_date =
        (JD_UNIX_EPOCH + double(whole_days.time_since_epoch().count())) + fraction;
    return julian_date - JD_SGP4_EPOCH;
}

// Greenwich mean sidereal time of IAU 1982, rad; Vallado's gstime.
double gstime(double jdut1) {
    // Julian centuries of UT1 since JD 2451545.0. At that instant tut1 is 0 and temp is
    // 67310.54841 s, which is 280.46 degrees, or about 4.895 rad.
    const double tut1 = (jdut1 - 2451545.0) / 36525.0;
    double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                  (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;  // s
    // fmod keeps the sign of its argument, so a negative angle is lifted into [0, 2 pi) on the
    // next line.
    temp = std::fmod(temp * DEG2RAD / 240.0, TWOPI);  // 360 degrees / 86400 s = 1/240
    if (temp < 0.0) temp += TWOPI;
    return temp;
}

// fmod(angle, 2 pi), which returns an angle within one turn unchanged: skipping the call then
// gives the same bits sooner.
double wrap(double angle) {
    // A negative angle stays negative, so the results lie in (-2 pi, 2 pi), not [0, 2 pi).
    return std::fabs(angle) < TWOPI ? angle : std::fmod(angle, TWOPI);
}

// The constructor needs these intermediate values from initialisation, but the record does not
// keep them.
struct Initl {
    double ainv, ao, con42, cosio, cosio2, eccsq, omeosq, posq, rp, rteosq, sinio;
};

// Un-Kozai's the mean motion, and the sidereal angle at epoch.
Initl initl(const Gravity& g, double epoch, Record& r) {
    Initl in{};
    in.eccsq = r.ecco * r.ecco;
    in.omeosq = 1.0 - in.eccsq;
    in.rteosq = std::sqrt(in.omeosq);
    in.cosio = std::cos(r.inclo);
    in.cosio2 = in.cosio * in.cosio;

    // The element set's mean motion is Kozai's. ak is the semi-major axis in earth radii from
    // Kepler's third law, and del is the J2 correction at ak. adel refines the axis, del is
    // recomputed at adel, and the mean motion is divided by 1 + del. initl therefore changes
    // r.no_unkozai, and everything the constructor derives from it afterwards sees the un-Kozai'd
    // value.
    const double ak = std::pow(g.xke / r.no_unkozai, X2O3);
    const double d1 = 0.75 * g.j2 * (3.0 * in.cosio2 - 1.0) / (in.rteosq * in.omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    r.no_unkozai = r.no_unkozai / (1.0 + del);

    in.ao = std::pow(g.xke / r.no_unkozai, X2O3);
    in.sinio = std::sin(r.inclo);
    const double po = in.ao * in.omeosq;
    in.con42 = 1.0 - 5.0 * in.cosio2;
    // -(1 - 5 cos^2 i) - 2 cos^2 i reduces to 3 cos^2 i - 1.
    r.con41 = -in.con42 - in.cosio2 - in.cosio2;
    in.ainv = 1.0 / in.ao;
    in.posq = po * po;
    // The perigee radius in earth radii, which the constructor compares with 220 km over the
    // surface.
    in.rp = in.ao * (1.0 - r.ecco);

    if (r.afspc) {  // the Air Force's sidereal time, from days since 1970
        const double ts70 = epoch - 7305.0;
        // The 1e-8 nudge keeps an epoch a hair below a whole day from flooring to the day before.
        // Whole days advance the angle by c1 alone, since a full turn per day adds nothing; the
        // fraction of a day advances it by c1 plus a full turn.
        const double ds70 = std::floor(ts70 + 1.0e-8);
        const double tfrac = ts70 - ds70;
        constexpr double c1 = 1.72027916940703639e-2, thgr70 = 1.7321343856509374,
                         fk5r = 5.07551419432269442e-15;
        const double c1p2p = c1 + TWOPI;
        r.gsto = std::fmod(thgr70 + c1 * ds70 + c1p2p * tfrac + ts70 * ts70 * fk5r, TWOPI);
        if (r.gsto < 0.0) r.gsto = r.gsto + TWOPI;
    } else {
        // gstime takes a Julian date, so SGP4's day count is shifted back. The UTC epoch is used
        // as UT1.
        r.gsto = gstime(epoch + JD_SGP4_EPOCH);
    }
    return in;
}

// The long-period coefficients that depend on the inclination; deep space recomputes them.
void set_long_period(const Gravity& g, double sinip, double cosip, double& aycof, double& xlcof) {
    aycof = -0.5 * g.j3oj2 * sinip;
    // cos i + 1 near zero means an inclination near 180 degrees. The denominator is then replaced
    // so xlcof stays finite; sin i is tiny there as well.
    if (std::fabs(cosip + 1.0) > 1.5e-12)
        xlcof = -0.25 * g.j3oj2 * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
    else
        xlcof = -0.25 * g.j3oj2 * sinip * (3.0 + 5.0 * cosip) / TEMP4;
}

}  // namespace

namespace sgp4_detail {

const Gravity& wgs72() {
    // The function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe. xke is sqrt(mu / R^3) per second times 60. For WGS-72, sqrt(R^3 / mu) is about
    // 806.81 s, so xke is about 0.074367 per minute.
    static const Gravity g = [] {
        Gravity w{};
        w.mu = 398600.8;
        w.radius_km = 6378.135;
        w.xke = 60.0 / std::sqrt(w.radius_km * w.radius_km * w.radius_km / w.mu);
        w.tumin = 1.0 / w.xke;
        w.j2 = 0.001082616;
        w.j3 = -0.00000253881;
        w.j4 = -0.00000165597;
        w.j3oj2 = w.j3 / w.j2;
        return w;
    }();
    return g;
}

}  // namespace sgp4_detail

std::string_view describe(Sgp4Error error) {
    switch (error) {
        case Sgp4Error::none:
            return "no error";
        case Sgp4Error::mean_eccentricity:
            return "mean eccentricity out of range";
        case Sgp4Error::mean_motion:
            return "mean motion not above zero";
        case Sgp4Error::perturbed_eccentricity:
            return "perturbed eccentricity out of range";
        case Sgp4Error::semi_latus_rectum:
            return "semi-latus rectum below zero";
        case Sgp4Error::suborbital_epoch:
            return "epoch elements below the surface";
        case Sgp4Error::decayed:
            return "decayed (below the earth's surface)";
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return "unknown error";
}

// Initialisation order matters. The elements are converted to radians, initl un-Kozais the mean
// motion, the near-earth coefficients are derived from it, deep space adds its terms, and then the
// higher drag terms follow. The closing epoch propagation runs while init_error_ is still none, so
// it computes rather than short-circuits.
Sgp4::Sgp4(const Elements& elements, OperationMode mode) : elements_(elements), mode_(mode) {
    const Gravity& g = wgs72();
    Record& r = record_;
    r.afspc = mode == OperationMode::afspc;
    r.bstar = elements.bstar;
    r.ecco = elements.eccentricity;
    r.argpo = elements.arg_of_perigee_deg * DEG2RAD;
    r.inclo = elements.inclination_deg * DEG2RAD;
    r.mo = elements.mean_anomaly_deg * DEG2RAD;
    // XPDOTP is minutes per day divided by radians per revolution. For example, 15 rev/day /
    // 229.18 gives 0.06545 rad/min.
    r.no_unkozai = elements.mean_motion_rev_per_day / XPDOTP;  // Kozai until initl
    r.nodeo = elements.raan_deg * DEG2RAD;
    const double epoch = sgp4_epoch_days(elements.epoch);

    // The atmosphere's density parameters: 78 and 120 km over the surface, in earth radii.
    const double ss = 78.0 / g.radius_km + 1.0;
    const double qzms2ttemp = (120.0 - 78.0) / g.radius_km;
    // The fourth power of the 42 km between the two heights, in earth radii.
    const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;

    const Initl in = initl(g, epoch, r);

    r.isimp = false;
    // The threshold is about 1.0345 earth radii.
    if (in.rp < 220.0 / g.radius_km + 1.0) r.isimp = true;
    double sfour = ss;
    double qzms24 = qzms2t;
    const double perige = (in.rp - 1.0) * g.radius_km;
    // A perigee below 156 km moves the density's reference height down.
    if (perige < 156.0) {
        // For example, a 120 km perigee gives sfour 42 km and density built from the 78 km gap up
        // to 120 km. Below 98 km, sfour is fixed at 20 km. sfour is then turned into a radius in
        // earth radii.
        sfour = perige - 78.0;
        if (perige < 98.0) sfour = 20.0;
        const double qzms24temp = (120.0 - sfour) / g.radius_km;
        qzms24 = qzms24temp * qzms24temp * qzms24temp * qzms24temp;
        sfour = sfour / g.radius_km + 1.0;
    }
    const double pinvsq = 1.0 / in.posq;

    const double tsi = 1.0 / (in.ao - sfour);
    r.eta = in.ao * r.ecco * tsi;
    const double etasq = r.eta * r.eta;
    const double eeta = r.ecco * r.eta;
    // fabs keeps the base of pow(psisq, 3.5) non-negative when eta exceeds 1; a negative base with
    // a fractional exponent would give NaN.
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4.0);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * r.no_unkozai *
                       (in.ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * g.j2 * tsi / psisq * r.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    r.cc1 = r.bstar * cc2;
    double cc3 = 0.0;
    // cc3 divides by the eccentricity, and xmcof below by eeta. For orbits with e of 1e-4 or less,
    // both stay zero, and so do the terms built on them.
    if (r.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * g.j3oj2 * r.no_unkozai * in.sinio / r.ecco;
    r.x1mth2 = 1.0 - in.cosio2;
    r.cc4 =
        2.0 * r.no_unkozai * coef1 * in.ao * in.omeosq *
        (r.eta * (2.0 + 0.5 * etasq) + r.ecco * (0.5 + 2.0 * etasq) -
         g.j2 * tsi / (in.ao * psisq) *
             (-3.0 * r.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
              0.75 * r.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * r.argpo)));
    r.cc5 = 2.0 * coef1 * in.ao * in.omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
    const double cosio4 = in.cosio2 * in.cosio2;
    const double temp1 = 1.5 * g.j2 * pinvsq * r.no_unkozai;
    const double temp2 = 0.5 * temp1 * g.j2 * pinvsq;
    const double temp3 = -0.46875 * g.j4 * pinvsq * pinvsq * r.no_unkozai;
    r.mdot = r.no_unkozai + 0.5 * temp1 * in.rteosq * r.con41 +
             0.0625 * temp2 * in.rteosq * (13.0 - 78.0 * in.cosio2 + 137.0 * cosio4);
    r.argpdot = -0.5 * temp1 * in.con42 +
                0.0625 * temp2 * (7.0 - 114.0 * in.cosio2 + 395.0 * cosio4) +
                temp3 * (3.0 - 36.0 * in.cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * in.cosio;
    r.nodedot =
        xhdot1 +
        (0.5 * temp2 * (4.0 - 19.0 * in.cosio2) + 2.0 * temp3 * (3.0 - 7.0 * in.cosio2)) * in.cosio;
    const double xpidot = r.argpdot + r.nodedot;
    r.aonv = std::pow(g.xke / r.no_unkozai, X2O3);
    r.sinio = in.sinio;
    r.cosio = in.cosio;
    r.omgcof = r.bstar * cc3 * std::cos(r.argpo);
    r.xmcof = 0.0;
    if (r.ecco > 1.0e-4) r.xmcof = -X2O3 * coef * r.bstar / eeta;
    r.nodecf = 3.5 * in.omeosq * xhdot1 * r.cc1;
    r.t2cof = 1.5 * r.cc1;
    set_long_period(g, in.sinio, in.cosio, r.aycof, r.xlcof);
    // The epoch values of (1 + eta cos M)^3 and sin M are stored so that propagation can subtract
    // them, which makes those drag terms zero at t = 0.
    const double delmotemp = 1.0 + r.eta * std::cos(r.mo);
    r.delmo = delmotemp * delmotemp * delmotemp;
    r.sinmao = std::sin(r.mo);
    r.x7thm1 = 7.0 * in.cosio2 - 1.0;

    // A period of 225 minutes or more: deep space.
    if (TWOPI / r.no_unkozai >= 225.0) {
        r.deep_space = true;
        // Setting isimp here leaves d2 to t5cof at their zero defaults, because the block below is
        // skipped.
        r.isimp = true;
        const double tc = 0.0;
        const DeepSpaceCommon c =
            dscom(epoch, r.ecco, r.argpo, tc, r.inclo, r.nodeo, r.no_unkozai, r.ds);
        // With init set, dpper only sets up; the zero time and the zero tc make the epoch the
        // reference for the lunar-solar terms.
        dpper(r.ds, 0.0, true, r.afspc, r.ecco, r.inclo, r.nodeo, r.argpo, r.mo);
        dsinit(g, c, tc, r.gsto, r.mo, r.mdot, r.no_unkozai, r.nodeo, r.nodedot, xpidot, r.argpo,
               r.ecco, in.eccsq, r.inclo, r.ds);
    }

    // These coefficients stay zero unless they are set here, and propagate_minutes adds them only
    // under the same condition.
    if (!r.isimp) {
        const double cc1sq = r.cc1 * r.cc1;
        r.d2 = 4.0 * in.ao * tsi * cc1sq;
        const double temp = r.d2 * tsi * r.cc1 / 3.0;
        r.d3 = (17.0 * in.ao + sfour) * temp;
        r.d4 = 0.5 * temp * in.ao * tsi * (221.0 * in.ao + 31.0 * sfour) * r.cc1;
        r.t3cof = r.d2 + 2.0 * cc1sq;
        r.t4cof = 0.25 * (3.0 * r.d3 + r.cc1 * (12.0 * r.d2 + 10.0 * cc1sq));
        r.t5cof = 0.2 * (3.0 * r.d4 + 12.0 * r.cc1 * r.d3 + 6.0 * r.d2 * r.d2 +
                         15.0 * cc1sq * (2.0 * r.d2 + cc1sq));
    }

    // An orbit that fails at its own epoch fails everywhere.
    init_error_ = propagate_minutes(0.0).error;
}

double Sgp4::period_minutes() const {
    // For example, 0.06545 rad/min gives a period of about 96 minutes.
    return TWOPI / record_.no_unkozai;
}

Propagation Sgp4::propagate_minutes(double t) const {
    const Gravity& g = wgs72();
    const Record& r = record_;
    const double vkmpersec = g.radius_km * g.xke / 60.0;
    Propagation out;
    // A failing epoch makes every call return that error with a zero state, whatever t is.
    if (init_error_ != Sgp4Error::none) {
        out.error = init_error_;
        return out;
    }

    // Secular gravity and atmospheric drag.
    const double xmdf = r.mo + r.mdot * t;
    const double argpdf = r.argpo + r.argpdot * t;
    const double nodedf = r.nodeo + r.nodedot * t;
    double argpm = argpdf;
    double mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + r.nodecf * t2;
    double tempa = 1.0 - r.cc1 * t;
    double tempe = r.bstar * r.cc4 * t;
    double templ = r.t2cof * t2;

    // The full drag expansion, with cubic and quartic terms, applies only to near-earth orbits
    // whose perigee is at 220 km or above.
    if (!r.isimp) {
        const double delomg = r.omgcof * t;
        const double delmtemp = 1.0 + r.eta * std::cos(xmdf);
        const double delm = r.xmcof * (delmtemp * delmtemp * delmtemp - r.delmo);
        const double temp = delomg + delm;
        mm = xmdf + temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - r.d2 * t2 - r.d3 * t3 - r.d4 * t4;
        tempe = tempe + r.bstar * r.cc5 * (std::sin(mm) - r.sinmao);
        templ = templ + r.t3cof * t3 + t4 * (r.t4cof + t * r.t5cof);
    }

    double nm = r.no_unkozai;
    double em = r.ecco;
    double inclm = r.inclo;
    // dspace replaces the mean elements with those carrying the secular lunar-solar and resonance
    // effects at t.
    if (r.deep_space) {
        MeanElements m{em, argpm, inclm, mm, nm, nodem};
        dspace(r.ds, t, t, r.gsto, r.argpo, r.argpdot, r.no_unkozai, m);
        em = m.em;
        argpm = m.argpm;
        inclm = m.inclm;
        mm = m.mm;
        nm = m.nm;
        nodem = m.nodem;
    }

    // This check comes before xke / nm is raised to a fractional power below, which needs a
    // positive nm.
    if (nm <= 0.0) {
        out.error = Sgp4Error::mean_motion;
        return out;
    }
    // Near earth, nm is still the epoch value, so the precomputed aonv serves. Deep space
    // recomputes the axis from the nm that dspace changed. tempa squared shrinks the axis under
    // drag, and nm is then rederived from it.
    const double am = (r.deep_space ? std::pow(g.xke / nm, X2O3) : r.aonv) * tempa * tempa;
    nm = g.xke / std::pow(am, 1.5);
    em = em - tempe;

    // An eccentricity from -0.001 up to 0 is not an error; the clamp that follows raises it to
    // 1e-6.
    if (em >= 1.0 || em < -0.001) {
        out.error = Sgp4Error::mean_eccentricity;
        return out;
    }
    // Avoid a division by zero below.
    if (em < 1.0e-6) em = 1.0e-6;
    mm = mm + r.no_unkozai * templ;
    // The three angles are wrapped separately, and the mean anomaly is recovered from the wrapped
    // mean longitude so that all three stay consistent.
    double xlm = mm + argpm + nodem;

    nodem = wrap(nodem);
    argpm = wrap(argpm);
    xlm = wrap(xlm);
    mm = wrap(xlm - argpm - nodem);

    // Lunar-solar periodics.
    double ep = em, xincp = inclm, argpp = argpm, nodep = nodem, mp = mm;
    double sinip = r.sinio, cosip = r.cosio;
    double aycof = r.aycof, xlcof = r.xlcof, con41 = r.con41, x1mth2 = r.x1mth2, x7thm1 = r.x7thm1;
    if (r.deep_space) {
        dpper(r.ds, t, false, r.afspc, ep, xincp, nodep, argpp, mp);
        // A negative inclination after the periodics describes the same orbit as its positive
        // value with the node turned by pi and the perigee argument by -pi.
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + PI;
            argpp = argpp - PI;
        }
        if (ep < 0.0 || ep > 1.0) {
            out.error = Sgp4Error::perturbed_eccentricity;
            return out;
        }
        // Deep space changes the inclination, so its sine and cosine and the long-period
        // coefficients are redone. Near earth, the epoch values still hold.
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        set_long_period(g, sinip, cosip, aycof, xlcof);
    }

    // Long-period periodics.
    const double axnl = ep * std::cos(argpp);
    // temp is 1 / p. The J3 long-period terms enter through aynl and xl.
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * aycof;
    const double xl = mp + argpp + nodep + temp * xlcof * axnl;

    // Kepler's equation.
    const double u = wrap(xl - nodep);
    // Newton's method solves u = E - axnl sin E + aynl cos E. It stops once a step falls below
    // 1e-12 or after 10 steps, and each step is capped at 0.95 rad to keep it from overshooting.
    double eo1 = u;
    double tem5 = 9999.9;
    double sineo1 = 0.0, coseo1 = 0.0;
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }

    // Short-period preliminary quantities.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    if (pl < 0.0) {
        out.error = Sgp4Error::semi_latus_rectum;
        return out;
    }
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    // Gives the sine and cosine of the argument of latitude from the eccentric longitude, without
    // a second atan2.
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    // These are the double-angle identities, computed from sinu and cosu.
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * g.j2 * temp;
    const double temp2 = temp1 * temp;

    // The short-period terms below need these three factors at the perturbed inclination, not at
    // the epoch one.
    if (r.deep_space) {
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }

    // Short-period periodics.
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su = su - 0.25 * temp2 * x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / g.xke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / g.xke;

    // Orientation vectors.
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    // uv is the unit vector towards the satellite; vv is the in-plane unit vector perpendicular to
    // it, along the motion.
    const Vec3 uv{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
    const Vec3 vv{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};

    // The model works in earth radii and earth radii per minute. vkmpersec converts the latter:
    // 6378.135 * 0.074367 / 60 is about 7.905 km/s.
    const double mr = mrt * g.radius_km;
    out.teme.position_km = {mr * uv.x, mr * uv.y, mr * uv.z};
    out.teme.velocity_km_s = {(mvt * uv.x + rvdot * vv.x) * vkmpersec,
                              (mvt * uv.y + rvdot * vv.y) * vkmpersec,
                              (mvt * uv.z + rvdot * vv.z) * vkmpersec};

    // Decay is flagged after the state has been filled in, so the caller still receives the
    // position below the surface.
    if (mrt < 1.0) out.error = Sgp4Error::decayed;
    return out;
}

}  // namespace talvori::orbit
