#pragma once
// What SGP4 keeps between initialisation and propagation: Vallado's "satrec", named as in his
// code so the two can be read side by side. Internal to sgp4.cpp and deep_space.cpp.

namespace talvori::orbit::sgp4_detail {

// WGS-72, the constants the element sets are fitted with.
struct Gravity {
    double mu;         // km³/s²
    double radius_km;  // equatorial radius
    double xke;        // sqrt(mu) in earth radii^1.5 per minute
    double tumin;      // minutes per time unit
    double j2, j3, j4, j3oj2;
};
const Gravity& wgs72();

// The lunar-solar terms (dscom, dpper) and the resonance terms (dsinit, dspace).
struct DeepSpace {
    int irez = 0;  // 0 none, 1 one-day (synchronous), 2 half-day resonance
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0,
           d5421 = 0, d5433 = 0;
    double dedt = 0, del1 = 0, del2 = 0, del3 = 0, didt = 0, dmdt = 0, dnodt = 0, domdt = 0;
    double e3 = 0, ee2 = 0, peo = 0, pgho = 0, pho = 0, pinco = 0, plo = 0;
    double se2 = 0, se3 = 0, sgh2 = 0, sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0, si2 = 0, si3 = 0,
           sl2 = 0, sl3 = 0, sl4 = 0;
    double xfact = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0, xi2 = 0, xi3 = 0, xl2 = 0,
           xl3 = 0, xl4 = 0, xlamo = 0, zmol = 0, zmos = 0;
};

struct Record {
    bool afspc = false;       // operation mode 'a'
    bool deep_space = false;  // Vallado's method 'd'
    bool isimp = false;       // perigee below 220 km (or deep space): the simpler drag terms
    // Elements in radians and radians per minute.
    double bstar = 0, ecco = 0, argpo = 0, inclo = 0, mo = 0, no_unkozai = 0, nodeo = 0;
    double aycof = 0, con41 = 0, cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0, delmo = 0,
           eta = 0, argpdot = 0, omgcof = 0, sinmao = 0, t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0,
           x1mth2 = 0, x7thm1 = 0, mdot = 0, nodedot = 0, xlcof = 0, xmcof = 0, nodecf = 0;
    double gsto = 0;  // Greenwich sidereal angle at epoch, rad
    // Near earth the mean motion and inclination stay as at epoch, and with them these terms.
    double aonv = 0, sinio = 0, cosio = 0;
    DeepSpace ds;
};

// dscom's results that dsinit and the periodics need; computed once at initialisation.
struct DeepSpaceCommon {
    double snodm, cnodm, sinim, cosim, sinomm, cosomm, day, em, emsq, gam, rtemsq;
    double s1, s2, s3, s4, s5, s6, s7, ss1, ss2, ss3, ss4, ss5, ss6, ss7;
    double sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31, sz32, sz33;
    double nm, z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// The mean elements a deep-space step works on.
struct MeanElements {
    double em, argpm, inclm, mm, nm, nodem;
};

// Lunar-solar terms at epoch into ds; the rest returned for dsinit.
DeepSpaceCommon dscom(double epoch, double ep, double argpp, double tc, double inclp, double nodep,
                      double np, DeepSpace& ds);
// Lunar-solar periodics; at initialisation (init) they only set up, as in Vallado's code.
void dpper(const DeepSpace& ds, double t, bool init, bool afspc, double& ep, double& inclp,
           double& nodep, double& argpp, double& mp);
// Secular rates and the resonance terms into ds.
void dsinit(const Gravity& g, const DeepSpaceCommon& c, double tc, double gsto, double mo,
            double mdot, double no, double nodeo, double nodedot, double xpidot, double argpo,
            double ecco, double eccsq, double inclm, DeepSpace& ds);
// Secular effects and the resonance integration from epoch to t.
void dspace(const DeepSpace& ds, double t, double tc, double gsto, double argpo, double argpdot,
            double no, MeanElements& m);

}  // namespace talvori::orbit::sgp4_detail
