// SDP4's deep-space terms: the sun's and the moon's periodics and secular rates, and the
// resonances of 12-hour and 24-hour orbits, as Vallado's dscom, dpper, dsinit and dspace compute
// them (the same constants, the same order of operations, so the results agree to the last bits
// the verification set can see).
#include <cmath>
#include <numbers>

#include "sgp4_record.hpp"

namespace talvori::orbit::sgp4_detail {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWOPI = 2.0 * PI;
// Used by dsinit to raise nm / xke to the power 2/3, which gives aonv; the resonance coefficients
// then multiply aonv in rising powers.
constexpr double X2O3 = 2.0 / 3.0;
// Earth's rotation, rad/min (7.29211514668855e-5 rad/s).
constexpr double RPTIM = 4.37526908801129966e-3;
// Solar and lunar mean motions (rad/min) and eccentricities.
constexpr double ZNS = 1.19459e-5, ZES = 0.01675, ZNL = 1.5835218e-4, ZEL = 0.05490;

}  // namespace

DeepSpaceCommon dscom(double epoch, double ep, double argpp, double tc, double inclp, double nodep,
                      double np, DeepSpace& ds) {
    constexpr double c1ss = 2.9864797e-6, c1l = 4.7968065e-7, zsinis = 0.39785416,
                     zcosis = 0.91744867, zcosgs = 0.1945905, zsings = -0.98088458;
    // Value-initialised, so any field not set below reads zero.
    DeepSpaceCommon c{};
    c.nm = np;
    c.em = ep;
    c.snodm = std::sin(nodep);
    c.cnodm = std::cos(nodep);
    c.sinomm = std::sin(argpp);
    c.cosomm = std::cos(argpp);
    c.sinim = std::sin(inclp);
    c.cosim = std::cos(inclp);
    c.emsq = c.em * c.em;
    const double betasq = 1.0 - c.emsq;
    c.rtemsq = std::sqrt(betasq);

    // Initialise the lunar-solar terms.
    ds.peo = 0.0;
    ds.pinco = 0.0;
    ds.plo = 0.0;
    ds.pgho = 0.0;
    ds.pho = 0.0;
    // tc is in minutes, so dividing by 1440 turns it into days. For example, tc = 0 gives day =
    // epoch + 18261.5.
    c.day = epoch + 18261.5 + tc / 1440.0;
    // std::fmod keeps the sign, so a negative argument leaves xnodce in (-2π, 0] rather than [0,
    // 2π).
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * c.day, TWOPI);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    // zsinil is taken as a non-negative root and divides both zsinhl and zx below.
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    // gam grows linearly with day, and its value is subtracted from the lunar mean anomaly when
    // zmol is set after the loop.
    c.gam = 5.8351514 + 0.0019443680 * c.day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    // atan2 puts the angle in the right quadrant, where atan of the ratio alone could not.
    zx = std::atan2(zx, zy);
    zx = c.gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);

    // Solar terms first, then lunar.
    double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
    double zcosh = c.cnodm, zsinh = c.snodm, cc = c1ss;
    const double xnoi = 1.0 / c.nm;
    // The same formulas run for both bodies, so only the inputs set at the end of the first pass
    // differ between the passes.
    for (int lsflg = 1; lsflg <= 2; ++lsflg) {
        // Terms a1 to a10 combine the body's angles with the satellite's node. Terms a2 and a4 to
        // a6 then bring in the satellite's inclination.
        const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
        const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
        const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
        const double a8 = zsing * zsini;
        const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
        const double a10 = zcosg * zsini;
        const double a2 = c.cosim * a7 + c.sinim * a8;
        const double a4 = c.cosim * a9 + c.sinim * a10;
        const double a5 = -c.sinim * a7 + c.cosim * a8;
        const double a6 = -c.sinim * a9 + c.cosim * a10;

        // The x terms rotate the a terms by the satellite's argument of perigee.
        const double x1 = a1 * c.cosomm + a2 * c.sinomm;
        const double x2 = a3 * c.cosomm + a4 * c.sinomm;
        const double x3 = -a1 * c.sinomm + a2 * c.cosomm;
        const double x4 = -a3 * c.sinomm + a4 * c.cosomm;
        const double x5 = a5 * c.sinomm;
        const double x6 = a6 * c.sinomm;
        const double x7 = a5 * c.cosomm;
        const double x8 = a6 * c.cosomm;

        c.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
        c.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
        c.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
        c.z1 = 3.0 * (a1 * a1 + a2 * a2) + c.z31 * c.emsq;
        c.z2 = 6.0 * (a1 * a3 + a2 * a4) + c.z32 * c.emsq;
        c.z3 = 3.0 * (a3 * a3 + a4 * a4) + c.z33 * c.emsq;
        c.z11 = -6.0 * a1 * a5 + c.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
        c.z12 = -6.0 * (a1 * a6 + a3 * a5) +
                c.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
        c.z13 = -6.0 * a3 * a6 + c.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
        c.z21 = 6.0 * a2 * a5 + c.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
        c.z22 = 6.0 * (a4 * a5 + a2 * a6) +
                c.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
        c.z23 = 6.0 * a4 * a6 + c.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
        // z1 already holds emsq·z31 from above, so this doubling and added betasq·z31 must come
        // after it.
        c.z1 = c.z1 + c.z1 + betasq * c.z31;
        c.z2 = c.z2 + c.z2 + betasq * c.z32;
        c.z3 = c.z3 + c.z3 + betasq * c.z33;
        // Worked example: for a circular orbit (em = 0), rtemsq = 1, so s2 = -s3/2, s4 = s3 and s1
        // = 0. That zeroes se2, se3, ee2 and e3 below.
        c.s3 = cc * xnoi;
        c.s2 = -0.5 * c.s3 / c.rtemsq;
        c.s4 = c.s3 * c.rtemsq;
        c.s1 = -15.0 * c.em * c.s4;
        c.s5 = x1 * x3 + x2 * x4;
        c.s6 = x2 * x3 + x1 * x4;
        c.s7 = x2 * x4 - x1 * x3;

        if (lsflg == 1) {  // keep the solar terms, go on with the lunar ones
            c.ss1 = c.s1;
            c.ss2 = c.s2;
            c.ss3 = c.s3;
            c.ss4 = c.s4;
            c.ss5 = c.s5;
            c.ss6 = c.s6;
            c.ss7 = c.s7;
            c.sz1 = c.z1;
            c.sz2 = c.z2;
            c.sz3 = c.z3;
            c.sz11 = c.z11;
            c.sz12 = c.z12;
            c.sz13 = c.z13;
            c.sz21 = c.z21;
            c.sz22 = c.z22;
            c.sz23 = c.z23;
            c.sz31 = c.z31;
            c.sz32 = c.z32;
            c.sz33 = c.z33;
            zcosg = zcosgl;
            zsing = zsingl;
            zcosi = zcosil;
            zsini = zsinil;
            // Angle-difference identities give the cosine and sine of the satellite's node minus
            // the lunar node angle.
            zcosh = zcoshl * c.cnodm + zsinhl * c.snodm;
            zsinh = c.snodm * zcoshl - c.cnodm * zsinhl;
            cc = c1l;
        }
    }

    // These are mean anomalies at day, reduced by fmod into (-2π, 2π). dpper advances them by
    // ZNS·t and ZNL·t.
    ds.zmol = std::fmod(4.7199672 + 0.22997150 * c.day - c.gam, TWOPI);
    ds.zmos = std::fmod(6.2565837 + 0.017201977 * c.day, TWOPI);

    // Solar terms.
    ds.se2 = 2.0 * c.ss1 * c.ss6;
    ds.se3 = 2.0 * c.ss1 * c.ss7;
    ds.si2 = 2.0 * c.ss2 * c.sz12;
    ds.si3 = 2.0 * c.ss2 * (c.sz13 - c.sz11);
    ds.sl2 = -2.0 * c.ss3 * c.sz2;
    ds.sl3 = -2.0 * c.ss3 * (c.sz3 - c.sz1);
    ds.sl4 = -2.0 * c.ss3 * (-21.0 - 9.0 * c.emsq) * ZES;
    ds.sgh2 = 2.0 * c.ss4 * c.sz32;
    ds.sgh3 = 2.0 * c.ss4 * (c.sz33 - c.sz31);
    ds.sgh4 = -18.0 * c.ss4 * ZES;
    ds.sh2 = -2.0 * c.ss2 * c.sz22;
    ds.sh3 = -2.0 * c.ss2 * (c.sz23 - c.sz21);

    // Lunar terms.
    ds.ee2 = 2.0 * c.s1 * c.s6;
    ds.e3 = 2.0 * c.s1 * c.s7;
    ds.xi2 = 2.0 * c.s2 * c.z12;
    ds.xi3 = 2.0 * c.s2 * (c.z13 - c.z11);
    ds.xl2 = -2.0 * c.s3 * c.z2;
    ds.xl3 = -2.0 * c.s3 * (c.z3 - c.z1);
    ds.xl4 = -2.0 * c.s3 * (-21.0 - 9.0 * c.emsq) * ZEL;
    ds.xgh2 = 2.0 * c.s4 * c.z32;
    ds.xgh3 = 2.0 * c.s4 * (c.z33 - c.z31);
    ds.xgh4 = -18.0 * c.s4 * ZEL;
    ds.xh2 = -2.0 * c.s2 * c.z22;
    ds.xh3 = -2.0 * c.s2 * (c.z23 - c.z21);
    return c;
}

// Evaluates the solar and lunar periodics at t. Unless init is set, it adds them to the elements
// passed by reference. With init set, zmos and zmol are used as stored, t is ignored and nothing
// is written. afspc decides whether a negative node is moved into [0, 2π) in the low-inclination
// branch.
void dpper(const DeepSpace& ds, double t, bool init, bool afspc, double& ep, double& inclp,
           double& nodep, double& argpp, double& mp) {
    // Solar.
    double zm = init ? ds.zmos : ds.zmos + ZNS * t;
    // Mean anomaly plus 2e·sin M gives the first-order true anomaly.
    double zf = zm + 2.0 * ZES * std::sin(zm);
    double sinzf = std::sin(zf);
    // f2 lies in [-0.25, 0.25] and f3 equals -0.25·sin 2zf. For example, sinzf = 1 gives f2 = 0.25
    // and f3 = 0.
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = ds.se2 * f2 + ds.se3 * f3;
    const double sis = ds.si2 * f2 + ds.si3 * f3;
    const double sls = ds.sl2 * f2 + ds.sl3 * f3 + ds.sl4 * sinzf;
    const double sghs = ds.sgh2 * f2 + ds.sgh3 * f3 + ds.sgh4 * sinzf;
    const double shs = ds.sh2 * f2 + ds.sh3 * f3;
    // Lunar.
    zm = init ? ds.zmol : ds.zmol + ZNL * t;
    zf = zm + 2.0 * ZEL * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = ds.ee2 * f2 + ds.e3 * f3;
    const double sil = ds.xi2 * f2 + ds.xi3 * f3;
    const double sll = ds.xl2 * f2 + ds.xl3 * f3 + ds.xl4 * sinzf;
    const double sghl = ds.xgh2 * f2 + ds.xgh3 * f3 + ds.xgh4 * sinzf;
    const double shll = ds.xh2 * f2 + ds.xh3 * f3;

    // With init set, ep, inclp, nodep, argpp and mp are left as passed.
    if (init) return;  // at epoch the periodics are only set up

    const double pe = ses + sel - ds.peo;
    const double pinc = sis + sil - ds.pinco;
    const double pl = sls + sll - ds.plo;
    double pgh = sghs + sghl - ds.pgho;
    double ph = shs + shll - ds.pho;
    // Inclination is updated first because the branch test and sinip/cosip below use the new
    // value.
    inclp = inclp + pinc;
    ep = ep + pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);

    // Dividing ph by sinip grows without bound as inclination nears zero, so below 0.2 rad the
    // other branch is used.
    if (inclp >= 0.2) {  // apply the periodics directly
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp = argpp + pgh;
        nodep = nodep + ph;
        mp = mp + pl;
    } else {  // Lyddane's modification for low inclinations
        const double sinop = std::sin(nodep);
        const double cosop = std::cos(nodep);
        double alfdp = sinip * sinop;
        double betdp = sinip * cosop;
        const double dalf = ph * cosop + pinc * cosip * sinop;
        const double dbet = -ph * sinop + pinc * cosip * cosop;
        alfdp = alfdp + dalf;
        betdp = betdp + dbet;
        nodep = std::fmod(nodep, TWOPI);
        if (nodep < 0.0 && afspc) nodep = nodep + TWOPI;
        // xls sums mean anomaly, argument of perigee and cosip·node. The periodics are added to
        // it, and the new argument of perigee is taken back out of it at the end.
        double xls = mp + argpp + cosip * nodep;
        const double dls = pl + pgh - pinc * nodep * sinip;
        xls = xls + dls;
        const double xnoh = nodep;
        // atan2 returns (-π, π]; afspc then shifts negative results up by 2π.
        nodep = std::atan2(alfdp, betdp);
        if (nodep < 0.0 && afspc) nodep = nodep + TWOPI;
        // This keeps the node on the same turn as before. For example, xnoh = 6.2 and a new nodep
        // of 0.1 differ by more than π, so nodep becomes 0.1 + 2π ≈ 6.38.
        if (std::fabs(xnoh - nodep) > PI) {
            if (nodep < xnoh)
                nodep = nodep + TWOPI;
            else
                nodep = nodep - TWOPI;
        }
        mp = mp + pl;
        // This must follow the updates to mp and nodep, because argpp is what remains of xls after
        // them.
        argpp = xls - mp - cosip * nodep;
    }
}

// Sets irez and the secular rates dedt, didt, dmdt, domdt and dnodt from dscom's terms. For
// resonant orbits it also sets the resonance coefficients, xlamo and xfact, which dspace uses.
void dsinit(const Gravity& g, const DeepSpaceCommon& c, double tc, double gsto, double mo,
            double mdot, double no, double nodeo, double nodedot, double xpidot, double argpo,
            double ecco, double eccsq, double inclm, DeepSpace& ds) {
    constexpr double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7,
                     root22 = 1.7891679e-6, root44 = 7.3636953e-9, root54 = 2.1765803e-9,
                     root32 = 3.7393792e-7, root52 = 1.1428639e-7;

    // Resonance: one day (synchronous) or half a day with a high eccentricity.
    ds.irez = 0;
    // The two bands do not overlap in nm, so at most one test can set irez. The half-day band also
    // needs em of at least 0.5.
    if (c.nm < 0.0052359877 && c.nm > 0.0034906585) ds.irez = 1;
    if (c.nm >= 8.26e-3 && c.nm <= 9.24e-3 && c.em >= 0.5) ds.irez = 2;

    // Solar terms.
    const double ses = c.ss1 * ZNS * c.ss5;
    const double sis = c.ss2 * ZNS * (c.sz11 + c.sz13);
    const double sls = -ZNS * c.ss3 * (c.sz1 + c.sz3 - 14.0 - 6.0 * c.emsq);
    const double sghs = c.ss4 * ZNS * (c.sz31 + c.sz33 - 6.0);
    double shs = -ZNS * c.ss2 * (c.sz21 + c.sz23);
    // The node is undefined near inclinations 0 and 180 degrees.
    if (inclm < 5.2359877e-2 || inclm > PI - 5.2359877e-2) shs = 0.0;
    // An inclination whose sine is exactly zero leaves shs undivided rather than dividing by zero.
    if (c.sinim != 0.0) shs = shs / c.sinim;
    const double sgs = sghs - c.cosim * shs;

    // Lunar terms.
    ds.dedt = ses + c.s1 * ZNL * c.s5;
    ds.didt = sis + c.s2 * ZNL * (c.z11 + c.z13);
    ds.dmdt = sls - ZNL * c.s3 * (c.z1 + c.z3 - 14.0 - 6.0 * c.emsq);
    const double sghl = c.s4 * ZNL * (c.z31 + c.z33 - 6.0);
    double shll = -ZNL * c.s2 * (c.z21 + c.z23);
    if (inclm < 5.2359877e-2 || inclm > PI - 5.2359877e-2) shll = 0.0;
    ds.domdt = sgs + sghl;
    ds.dnodt = shs;
    if (c.sinim != 0.0) {
        ds.domdt = ds.domdt - c.cosim / c.sinim * shll;
        ds.dnodt = ds.dnodt + shll / c.sinim;
    }

    // Resonance terms.
    if (ds.irez == 0) return;

    // theta is the sidereal angle gsto advanced by Earth's rotation over tc minutes.
    const double theta = std::fmod(gsto + tc * RPTIM, TWOPI);
    const double aonv = std::pow(c.nm / g.xke, X2O3);
    if (ds.irez == 2) {  // geopotential resonance for 12-hour orbits
        const double cosisq = c.cosim * c.cosim;
        const double em = ecco, emsq = eccsq;
        const double eoc = em * emsq;
        const double g201 = -0.306 - (em - 0.64) * 0.440;
        double g211, g310, g322, g410, g422, g520, g521, g532, g533;
        // The polynomials are chosen by eccentricity: the break is at 0.65, with g520 split again
        // at 0.715 and g533, g521 and g532 at 0.7. They use ecco and eccsq, not c.em.
        if (em <= 0.65) {
            g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
            g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
            g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
            g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
            g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
            g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
        } else {
            g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
            g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
            if (em > 0.715)
                g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
            else
                g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
        }
        if (em < 0.7) {
            g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
            g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
        } else {
            g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
            g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
        }

        const double sini2 = c.sinim * c.sinim;
        const double f220 = 0.75 * (1.0 + 2.0 * c.cosim + cosisq);
        const double f221 = 1.5 * sini2;
        const double f321 = 1.875 * c.sinim * (1.0 - 2.0 * c.cosim - 3.0 * cosisq);
        const double f322 = -1.875 * c.sinim * (1.0 + 2.0 * c.cosim - 3.0 * cosisq);
        const double f441 = 35.0 * sini2 * f220;
        const double f442 = 39.3750 * sini2 * sini2;
        const double f522 = 9.84375 * c.sinim *
                            (sini2 * (1.0 - 2.0 * c.cosim - 5.0 * cosisq) +
                             0.33333333 * (-2.0 + 4.0 * c.cosim + 6.0 * cosisq));
        const double f523 = c.sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * c.cosim + 10.0 * cosisq) +
                                       6.56250012 * (1.0 + 2.0 * c.cosim - 3.0 * cosisq));
        const double f542 =
            29.53125 * c.sinim *
            (2.0 - 8.0 * c.cosim + cosisq * (-12.0 + 8.0 * c.cosim + 10.0 * cosisq));
        const double f543 =
            29.53125 * c.sinim *
            (-2.0 - 8.0 * c.cosim + cosisq * (12.0 + 8.0 * c.cosim - 10.0 * cosisq));

        // temp1 starts at 3n²·aonv² and gains one factor of aonv for each higher degree. So the
        // 3xx terms use aonv³, the 4xx terms aonv⁴ and the 5xx terms aonv⁵.
        const double xno2 = c.nm * c.nm;
        const double ainv2 = aonv * aonv;
        double temp1 = 3.0 * xno2 * ainv2;
        double temp = temp1 * root22;
        ds.d2201 = temp * f220 * g201;
        ds.d2211 = temp * f221 * g211;
        temp1 = temp1 * aonv;
        temp = temp1 * root32;
        ds.d3210 = temp * f321 * g310;
        ds.d3222 = temp * f322 * g322;
        temp1 = temp1 * aonv;
        // The d44 and d54 terms carry an extra factor of 2.
        temp = 2.0 * temp1 * root44;
        ds.d4410 = temp * f441 * g410;
        ds.d4422 = temp * f442 * g422;
        temp1 = temp1 * aonv;
        temp = temp1 * root52;
        ds.d5220 = temp * f522 * g520;
        ds.d5232 = temp * f523 * g532;
        temp = 2.0 * temp1 * root54;
        ds.d5421 = temp * f542 * g521;
        ds.d5433 = temp * f543 * g533;
        // For the half-day case, the resonant angle is M + 2Ω - 2θ. xfact is its rate minus no, so
        // that xni + xfact gives its full rate in dspace.
        ds.xlamo = std::fmod(mo + nodeo + nodeo - theta - theta, TWOPI);
        ds.xfact = mdot + ds.dmdt + 2.0 * (nodedot + ds.dnodt - RPTIM) - no;
    }
    if (ds.irez == 1) {  // synchronous resonance
        const double g200 = 1.0 + c.emsq * (-2.5 + 0.8125 * c.emsq);
        const double g310 = 1.0 + 2.0 * c.emsq;
        const double g300 = 1.0 + c.emsq * (-6.0 + 6.60937 * c.emsq);
        const double f220 = 0.75 * (1.0 + c.cosim) * (1.0 + c.cosim);
        const double f311 =
            0.9375 * c.sinim * c.sinim * (1.0 + 3.0 * c.cosim) - 0.75 * (1.0 + c.cosim);
        double f330 = 1.0 + c.cosim;
        f330 = 1.875 * f330 * f330 * f330;
        // del1 first holds the common factor, which del2 and del3 use before del1 is overwritten
        // with its own term.
        ds.del1 = 3.0 * c.nm * c.nm * aonv * aonv;
        ds.del2 = 2.0 * ds.del1 * f220 * g200 * q22;
        ds.del3 = 3.0 * ds.del1 * f330 * g300 * q33 * aonv;
        ds.del1 = ds.del1 * f311 * g310 * q31 * aonv;
        // For the synchronous case, the resonant angle is M + Ω + ω - θ.
        ds.xlamo = std::fmod(mo + nodeo + argpo - theta, TWOPI);
        ds.xfact = mdot + xpidot - RPTIM + ds.dmdt + ds.domdt + ds.dnodt - no;
    }
}

// Adds the secular rates times t to m. For resonant orbits it also integrates the mean motion and
// resonant angle from epoch and replaces m.nm and m.mm. Each call restarts at atime 0, so the work
// grows with |t| / 720.
void dspace(const DeepSpace& ds, double t, double tc, double gsto, double argpo, double argpdot,
            double no, MeanElements& m) {
    constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087, g22 = 5.7686396,
                     g32 = 0.95240898, g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898;
    // The resonance integrator's step (minutes) and half its square.
    constexpr double stepp = 720.0, stepn = -720.0, step2 = 259200.0;

    double dndt = 0.0;
    const double theta = std::fmod(gsto + tc * RPTIM, TWOPI);
    m.em = m.em + ds.dedt * t;
    m.inclm = m.inclm + ds.didt * t;
    m.argpm = m.argpm + ds.domdt * t;
    m.nodem = m.nodem + ds.dnodt * t;
    m.mm = m.mm + ds.dmdt * t;
    // For a non-resonant orbit, m.nm is left as passed.
    if (ds.irez == 0) return;

    // Euler-Maclaurin integration from epoch in steps of 720 minutes, then a Taylor step to t.
    double atime = 0.0, xni = no, xli = ds.xlamo;
    // The step sign follows t. At t = 0 it is -720, but the loop leaves before any step.
    const double delt = t > 0.0 ? stepp : stepn;
    double ft = 0.0, xndt = 0.0, xldot = 0.0, xnddt = 0.0;
    // Each pass evaluates the derivatives at the current xli and xni, then either stops within a
    // step of t or advances one step.
    for (;;) {
        if (ds.irez != 2) {  // near-synchronous
            xndt = ds.del1 * std::sin(xli - fasx2) + ds.del2 * std::sin(2.0 * (xli - fasx4)) +
                   ds.del3 * std::sin(3.0 * (xli - fasx6));
            xldot = xni + ds.xfact;
            xnddt = ds.del1 * std::cos(xli - fasx2) +
                    2.0 * ds.del2 * std::cos(2.0 * (xli - fasx4)) +
                    3.0 * ds.del3 * std::cos(3.0 * (xli - fasx6));
            // The chain rule gives the time derivative: dxndt/dxli · xldot.
            xnddt = xnddt * xldot;
        } else {  // near half-day
            // The argument of perigee is advanced linearly to the current integration time.
            const double xomi = argpo + argpdot * atime;
            const double x2omi = xomi + xomi;
            const double x2li = xli + xli;
            xndt = ds.d2201 * std::sin(x2omi + xli - g22) + ds.d2211 * std::sin(xli - g22) +
                   ds.d3210 * std::sin(xomi + xli - g32) + ds.d3222 * std::sin(-xomi + xli - g32) +
                   ds.d4410 * std::sin(x2omi + x2li - g44) + ds.d4422 * std::sin(x2li - g44) +
                   ds.d5220 * std::sin(xomi + xli - g52) + ds.d5232 * std::sin(-xomi + xli - g52) +
                   ds.d5421 * std::sin(xomi + x2li - g54) + ds.d5433 * std::sin(-xomi + x2li - g54);
            xldot = xni + ds.xfact;
            xnddt =
                ds.d2201 * std::cos(x2omi + xli - g22) + ds.d2211 * std::cos(xli - g22) +
                ds.d3210 * std::cos(xomi + xli - g32) + ds.d3222 * std::cos(-xomi + xli - g32) +
                ds.d5220 * std::cos(xomi + xli - g52) + ds.d5232 * std::cos(-xomi + xli - g52) +
                2.0 * (ds.d4410 * std::cos(x2omi + x2li - g44) + ds.d4422 * std::cos(x2li - g44) +
                       ds.d5421 * std::cos(xomi + x2li - g54) +
                       ds.d5433 * std::cos(-xomi + x2li - g54));
            xnddt = xnddt * xldot;
        }
        // Worked example: t = 1500 steps to 720, then to 1440, and then stops with ft = 60.
        if (std::fabs(t - atime) < stepp) {
            ft = t - atime;
            break;
        }
        // step2 = 720²/2, so each step is a second-order Taylor step using derivatives from the
        // start of the step.
        xli = xli + xldot * delt + xndt * step2;
        xni = xni + xndt * delt + xnddt * step2;
        atime = atime + delt;
    }

    // The final partial step from atime to t uses the same second-order Taylor form with ft.
    m.nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    // Mean anomaly is recovered by removing the node and sidereal terms that xlamo added: 2Ω - 2θ
    // for half-day orbits, and Ω + ω - θ for synchronous ones.
    if (ds.irez != 1) {
        m.mm = xl - 2.0 * m.nodem + 2.0 * theta;
        dndt = m.nm - no;
    } else {
        m.mm = xl - m.nodem - m.argpm + theta;
        dndt = m.nm - no;
    }
    m.nm = no + dndt;
}

}  // namespace talvori::orbit::sgp4_detail
