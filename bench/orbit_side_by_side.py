#!/usr/bin/python3
"""The orbit benchmark beside python-sgp4 doing the same work, in one run.

Usage: bench/orbit_side_by_side.py [build/bench/bench_orbit]

Runs bench_orbit (Google Benchmark, CPU time), then the same work with the sgp4 module this
Python imports: one near-earth and one deep-space propagation at a new time each call, seven days
of passes over the same station found the same way (the same steps, bisection, golden section;
the frames written with the same formulas), and every run of the verification set. Debian's
python3-sgp4 is the pure-Python Satrec; where the module has its C++ extension (pip's wheels)
the script says so and uses it, with SatrecArray for a day of propagations in one call.
"""
import json
import math
import os
import subprocess
import sys
import time

from sgp4.api import Satrec, SatrecArray, accelerated
from sgp4.propagation import gstime

VERIFICATION_DIR = "/usr/lib/python3/dist-packages/sgp4"
NEAR_EARTH = ("1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
              "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550")
DEEP_SPACE = ("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
              "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656")
STATION = (38.7, -9.1, 80.0)  # latitude, longitude (deg), height (m)
MU = 398600.8
EARTH_ROTATION = 7.292115146706979e-5
DEG = math.pi / 180.0


def per_call(work, calls):
    """CPU seconds per call of work(i), over at least 0.5 s."""
    total, done = 0.0, 0
    while total < 0.5:
        start = time.process_time()
        for i in range(calls):
            work(i)
        total += time.process_time() - start
        done += calls
    return total / done


def propagation(lines):
    sat = Satrec.twoline2rv(*lines)
    return per_call(lambda i: sat.sgp4_tsince((i * 0.37) % 1440.0), 20000)


def array_propagation(lines):
    """A day of minutes in one SatrecArray call, per propagation."""
    import numpy
    sat = Satrec.twoline2rv(*lines)
    minutes = numpy.arange(0.0, 1440.0, 1.0)
    jd = numpy.full(minutes.shape, sat.jdsatepoch)
    fr = sat.jdsatepochF + minutes / 1440.0
    array = SatrecArray([sat])
    return per_call(lambda i: array.sgp4(jd, fr), 100) / len(minutes)


class Sky:
    """The station's view: the same formulas as orbit/frames.cpp."""

    def __init__(self, sat, lat, lon, height_m):
        self.sat = sat
        self.epoch_ms = ((sat.jdsatepoch - 2440587.5) + sat.jdsatepochF) * 86400000.0
        la, lo = lat * DEG, lon * DEG
        f = 1.0 / 298.257223563
        e2 = f * (2.0 - f)
        n = 6378.137 / math.sqrt(1.0 - e2 * math.sin(la) ** 2)
        h = height_m / 1000.0
        self.ecef = ((n + h) * math.cos(la) * math.cos(lo), (n + h) * math.cos(la) * math.sin(lo),
                     (n * (1.0 - e2) + h) * math.sin(la))
        self.east = (-math.sin(lo), math.cos(lo), 0.0)
        self.north = (-math.sin(la) * math.cos(lo), -math.sin(la) * math.sin(lo), math.cos(la))
        self.up = (math.cos(la) * math.cos(lo), math.cos(la) * math.sin(lo), math.sin(la))

    def at(self, unix_ms):
        """(elevation deg, azimuth deg, bound on the elevation's rise rad/s)"""
        error, r, v = self.sat.sgp4_tsince((unix_ms - self.epoch_ms) / 60000.0)
        if error:
            raise RuntimeError("SGP4 error %d" % error)
        theta = gstime(unix_ms / 86400000.0 + 2440587.5)
        c, s = math.cos(theta), math.sin(theta)
        x, y, z = c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]
        rho = (x - self.ecef[0], y - self.ecef[1], z - self.ecef[2])
        e = sum(a * b for a, b in zip(rho, self.east))
        n = sum(a * b for a, b in zip(rho, self.north))
        u = sum(a * b for a, b in zip(rho, self.up))
        azimuth = math.degrees(math.atan2(e, n)) % 360.0
        elevation = math.degrees(math.atan2(u, math.hypot(e, n)))
        rn = math.sqrt(sum(a * a for a in r))
        hv = (r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0])
        h = math.sqrt(sum(a * a for a in hv))
        energy = sum(a * a for a in v) / 2.0 - MU / rn
        rate = 0.0
        if energy < 0.0 and h > 0.0:
            a = -MU / (2.0 * energy)
            ecc = math.sqrt(max(0.0, 1.0 - h * h / (MU * a)))
            rate = h / (a * (1.0 - ecc)) ** 2 + EARTH_ROTATION
        return elevation, azimuth, rate


def find_passes(sky, start_ms, stop_ms):
    """orbit/pass_search.cpp's search with a minimum elevation of 0: (aos, tca, los) in Unix ms."""
    up_step = min(max(round(2.0 * math.pi / sky.sat.no_kozai * 60000.0 / 300.0), 1000), 300000)

    def crossing(a, b, ea):
        rising = ea < 0.0
        while b - a > 1:
            mid = a + (b - a) // 2
            if (sky.at(mid)[0] >= 0.0) == rising:
                b = mid
            else:
                a = mid
        return b if rising else a

    def highest(a, b):
        g = 0.3819660112501051
        x1 = a + round(g * (b - a))
        x2 = b - (x1 - a)
        e1, e2 = sky.at(x1)[0], sky.at(x2)[0]
        while b - a > 3:
            if e1 < e2:
                a, x1, e1 = x1, x2, e2
                x2 = a + round((1.0 - g) * (b - a))
                e2 = sky.at(x2)[0]
            else:
                b, x2, e2 = x2, x1, e1
                x1 = a + round(g * (b - a))
                e1 = sky.at(x1)[0]
            if x2 <= x1:
                break
        return (x1, e1) if e1 >= e2 else (x2, e2)

    passes = []
    t, (el, _, rate) = start_ms, sky.at(start_ms)
    rise = t if el >= 0.0 else None
    best = (t, el)
    before = None
    while t < stop_ms:
        step = up_step
        if el < 0.0 and rate > 0.0:
            step = max(step, round(0.8 * -el * DEG / rate * 1000.0))
        nt = min(t + step, stop_ms)
        nel, _, nrate = sky.at(nt)
        if rise is None and nel >= 0.0:
            rise = crossing(t, nt, el)
            best = (nt, nel)
        if rise is not None:
            if nel >= best[1]:
                best = (nt, nel)
            if nel < 0.0:
                los = crossing(t, nt, el)
                top = highest(max(rise, best[0] - up_step), min(los, best[0] + up_step))
                passes.append((rise, top[0], los))
                rise = None
        elif (before is not None and el < 0.0 and el > before[1] and el > nel
              and (t - before[0] <= up_step or nt - t <= up_step)):
            top = highest(before[0], nt)
            if top[1] >= 0.0:
                passes.append((crossing(before[0], top[0], before[1]), top[0],
                               crossing(top[0], nt, top[1])))
        before = (t, el)
        t, el, rate = nt, nel, nrate
    return passes


def seven_days_of_passes():
    sat = Satrec.twoline2rv(*NEAR_EARTH)
    sky = Sky(sat, *STATION)
    start = math.floor(sky.epoch_ms)
    found = []

    def work(i):
        found[:] = find_passes(sky, start, start + 7 * 86400000)
    return per_call(work, 1), len(found)


def verification_set():
    with open(os.path.join(VERIFICATION_DIR, "SGP4-VER.TLE")) as f:
        lines = [line.rstrip("\r\n") for line in f if line[:2] in ("1 ", "2 ")]
    runs = []
    for line1, line2 in zip(lines[0::2], lines[1::2]):
        start, stop, step = (float(x) for x in line2[69:].split())
        runs.append((line1, line2, start, stop, step))

    def work(i):
        for line1, line2, start, stop, step in runs:
            sat = Satrec.twoline2rv(line1, line2)
            if sat.sgp4_tsince(0.0)[0]:
                continue
            t = start
            while t <= stop:
                if sat.sgp4_tsince(t)[0]:
                    break
                t += step
    return per_call(work, 1)


def cpp_figures(executable):
    out = subprocess.run([executable, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        results[b["name"]] = (b["cpu_time"] * scale, b.get("passes"))
    return results


def show(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, unit)
    return "%.3g ns" % (seconds / 1e-9)


def main():
    executable = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench_orbit"
    cpp = cpp_figures(executable)
    print("python-sgp4 %s (%s), CPU time per unit of work"
          % ("with its C++ extension" if accelerated else "pure Python", Satrec.__module__))
    rows = [("near-earth propagation", "BM_PropagateNearEarth", propagation(NEAR_EARTH)),
            ("deep-space propagation", "BM_PropagateDeepSpace", propagation(DEEP_SPACE))]
    passes_time, passes = seven_days_of_passes()
    rows.append(("passes of seven days (%d passes)" % passes, "BM_PassesSevenDays", passes_time))
    rows.append(("the verification set", "BM_VerificationSet", verification_set()))
    print("%-36s %14s %14s %10s" % ("work", "talvori_orbit", "python-sgp4", "ratio"))
    for label, name, python in rows:
        ours = cpp[name][0]
        print("%-36s %14s %14s %9.1fx" % (label, show(ours), show(python), python / ours))
    if cpp["BM_PassesSevenDays"][1] != passes:
        print("passes differ: bench_orbit found %s" % cpp["BM_PassesSevenDays"][1])
    if accelerated:
        print("%-36s %14s %14s" % ("near-earth, SatrecArray, per step", "",
                                   show(array_propagation(NEAR_EARTH))))


if __name__ == "__main__":
    main()
